#include "traceview.h"

#include "move.h"
#include "reading.h"

#include <algorithm>
#include <cmath>

namespace dravix {
namespace {
// Narrower than a reading's interval is of no use; wider than days neither.
constexpr qint64 kNarrowest = kNanosPerMilli;
constexpr qint64 kWidest = qint64{7} * 24 * 3600 * kNanosPerSecond;

[[nodiscard]] qint64 spanNanos(TraceView::Span span)
{
    switch (span) {
    case TraceView::Span::Last10s:
        return 10 * kNanosPerSecond;
    case TraceView::Span::Last1min:
        return 60 * kNanosPerSecond;
    case TraceView::Span::Last10min:
        return 600 * kNanosPerSecond;
    case TraceView::Span::WholeRun:
        break;
    }
    return kNanosPerSecond;
}
// A tenth of the move's time either side, and never narrower than this.
constexpr double kMoveMargin = 0.1;
constexpr qint64 kNarrowestMove = 200 * kNanosPerMilli;
} // namespace

TimeRange moveSpan(const Move& move, double dwellSeconds)
{
    qint64 end = move.lastNanos;
    if (move.settledNanos) {
        // The settled part after it shown as long as its dwell, or half the move's time.
        const qint64 took = *move.settledNanos - move.markNanos;
        const auto dwell = static_cast<qint64>(dwellSeconds * double(kNanosPerSecond));
        end = std::min(end, *move.settledNanos + std::max(dwell, took / 2));
    }
    const qint64 width = std::max(end - move.markNanos, kNarrowestMove);
    const auto margin = static_cast<qint64>(kMoveMargin * double(width));
    return {move.markNanos - margin, move.markNanos + width + margin};
}

void TraceView::setSpan(Span span)
{
    m_span = span;
    m_following = true;
}

TimeRange TraceView::range(qint64 first, qint64 last) const
{
    if (!m_following)
        return m_fixed;
    if (m_span == Span::WholeRun) {
        // From the run's start until readings were dropped, then from the oldest kept.
        const qint64 from = first > 0 ? first : 0;
        return {from, std::max(last, from + kNanosPerSecond)};
    }
    // A young run grows from the left edge; an older one scrolls.
    const qint64 width = spanNanos(m_span);
    const qint64 to = std::max(last, width);
    return {to - width, to};
}

void TraceView::zoom(qint64 first, qint64 last, double anchor, double factor)
{
    const TimeRange shown = range(first, last);
    const double at = static_cast<double>(shown.from) + anchor * static_cast<double>(shown.width());
    const double width = std::clamp(static_cast<double>(shown.width()) * factor,
                                    static_cast<double>(kNarrowest), static_cast<double>(kWidest));
    const auto from = static_cast<qint64>(std::llround(at - anchor * width));
    m_fixed = {from, from + static_cast<qint64>(std::llround(width))};
    m_following = false;
}

void TraceView::pan(qint64 first, qint64 last, qint64 nanos)
{
    const TimeRange shown = range(first, last);
    m_fixed = {shown.from + nanos, shown.to + nanos};
    m_following = false;
}

} // namespace dravix

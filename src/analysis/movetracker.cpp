#include "movetracker.h"

#include "reading.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dravix {
namespace {

constexpr double kCountsPerUnit = 100.0;
// A slow drive puts two or three readings in a dwell, and those can agree by chance half-way
// through a swing: a dwell reaches back to hold at least this many.
constexpr std::size_t kFewestDwellReadings = 5;
constexpr double kHalfCount = 0.5;

[[nodiscard]] double seconds(qint64 nanos)
{
    return double(nanos) / kNanosPerSecond;
}

} // namespace

MoveTracker::MoveTracker(qint64 markNanos, QString command, Start start)
    : m_mark(markNanos), m_command(std::move(command)), m_start(start)
{
}

void MoveTracker::add(Sample sample)
{
    const std::size_t i = m_samples.size();
    m_maxGap = std::max(m_maxGap, sample.nanos - (i > 0 ? m_samples[i - 1].nanos : m_mark));
    m_samples.push_back(sample);
    const auto counts = [this](std::size_t k) { return m_samples[k].counts; };
    if (m_highs.empty() || sample.counts > counts(m_highs.back()))
        m_highs.push_back(i);
    if (m_lows.empty() || sample.counts < counts(m_lows.back()))
        m_lows.push_back(i);
    // Each index goes in and out once: constant time a reading on average.
    while (!m_lastHighs.empty() && counts(m_lastHighs.back()) <= sample.counts)
        m_lastHighs.pop_back();
    m_lastHighs.push_back(i);
    while (!m_lastLows.empty() && counts(m_lastLows.back()) >= sample.counts)
        m_lastLows.pop_back();
    m_lastLows.push_back(i);
}

qint64 MoveTracker::interpolated(std::size_t i, double level, double from, bool smooth) const
{
    const Sample reached = m_samples[i];
    double y0 = from;
    qint64 t0 = m_mark;
    if (i > 0 && m_samples[i - 1].nanos >= m_mark) {
        y0 = m_samples[i - 1].counts;
        t0 = m_samples[i - 1].nanos;
    }
    const double y1 = reached.counts;
    if (reached.nanos <= t0 || y1 == y0)
        return std::max(reached.nanos, m_mark);
    const auto span = double(reached.nanos - t0);
    double share = std::clamp((level - y0) / (y1 - y0), 0.0, 1.0);
    // On a smooth curve the reading after bends the line into a parabola, which follows a
    // curve sampled only a few times across its rise much closer than a chord does.
    if (smooth && i + 1 < m_samples.size() && m_samples[i + 1].nanos > reached.nanos) {
        const double u2 = double(m_samples[i + 1].nanos - t0) / span; // > 1
        const double y2 = m_samples[i + 1].counts;
        // y(u) = y0 + b u + c u^2 through (0, y0), (1, y1), (u2, y2).
        const double c = ((y2 - y0) / u2 - (y1 - y0)) / (u2 - 1);
        const double b = (y1 - y0) - c;
        const double a = c;
        const double target = level - y0;
        std::optional<double> root;
        if (std::abs(a) < 1e-12 * std::abs(b)) {
            root = target / b;
        } else if (const double d = b * b + 4 * a * target; d >= 0) {
            for (const double r : {(-b + std::sqrt(d)) / (2 * a), (-b - std::sqrt(d)) / (2 * a)})
                if (r >= 0 && r <= 1 && (!root || r < *root))
                    root = r;
        }
        // Only a parabola that stays one way between the two readings is believed.
        const double turn = -b / (2 * a);
        if (root && *root >= 0 && *root <= 1 && (a == 0 || turn <= 0 || turn >= 1))
            share = *root;
    }
    return t0 + qint64(std::llround(share * span));
}

std::optional<qint64> MoveTracker::crossing(double level, bool upwards, double from) const
{
    const std::vector<std::size_t>& records = upwards ? m_highs : m_lows;
    const auto at = std::partition_point(records.begin(), records.end(), [&](std::size_t k) {
        return upwards ? m_samples[k].counts < level : m_samples[k].counts > level;
    });
    if (at == records.end())
        return std::nullopt;
    return interpolated(*at, level, from, true);
}

std::optional<std::size_t> MoveTracker::lastAbove(double level) const
{
    // Values fall from the bottom of the stack to its top.
    const auto end =
        std::partition_point(m_lastHighs.begin(), m_lastHighs.end(),
                             [&](std::size_t k) { return m_samples[k].counts > level; });
    if (end == m_lastHighs.begin())
        return std::nullopt;
    return *(end - 1);
}

std::optional<std::size_t> MoveTracker::lastBelow(double level) const
{
    const auto end = std::partition_point(m_lastLows.begin(), m_lastLows.end(), [&](std::size_t k) {
        return m_samples[k].counts < level;
    });
    if (end == m_lastLows.begin())
        return std::nullopt;
    return *(end - 1);
}

MoveTracker::LastDwell MoveTracker::lastDwell(qint64 dwell) const
{
    const qint64 last = m_samples.back().nanos;
    const auto first =
        std::partition_point(m_samples.begin(), m_samples.end(),
                             [&](const Sample& s) { return s.nanos < last - dwell; });
    const std::size_t fewest =
        m_samples.size() > kFewestDwellReadings ? m_samples.size() - kFewestDwellReadings : 0;
    m_scratch.clear();
    for (auto k = std::min(std::size_t(first - m_samples.begin()), fewest); k < m_samples.size();
         ++k)
        m_scratch.push_back(m_samples[k].counts);
    // The lower middle one of an even count, so the final position is always a reading.
    const auto middle = m_scratch.begin() + qsizetype(m_scratch.size() - 1) / 2;
    std::nth_element(m_scratch.begin(), middle, m_scratch.end());
    const auto [low, high] = std::minmax_element(m_scratch.begin(), m_scratch.end());
    return {double(*middle), double(*low), double(*high)};
}

std::optional<std::size_t> MoveTracker::departure(double from, double band) const
{
    const auto firstPast = [&](const std::vector<std::size_t>& records, bool upwards) {
        const auto at = std::partition_point(records.begin(), records.end(), [&](std::size_t k) {
            return upwards ? m_samples[k].counts <= from + band
                           : m_samples[k].counts >= from - band;
        });
        return at == records.end() ? m_samples.size() : *at;
    };
    const std::size_t first = std::min(firstPast(m_highs, true), firstPast(m_lows, false));
    if (first == m_samples.size())
        return std::nullopt;
    return first;
}

std::size_t MoveTracker::insideFrom(double to, double band) const
{
    const auto above = lastAbove(to + band);
    const auto below = lastBelow(to - band);
    return std::max(above ? *above + 1 : 0, below ? *below + 1 : 0);
}

void MoveTracker::measureOvershoot(Move& move, double to, double distance) const
{
    const bool upwards = distance > 0;
    const double peak = m_samples[upwards ? m_highs.back() : m_lows.back()].counts;
    const double past = upwards ? peak - to : to - peak;
    move.overshootPercent = past > 0 ? 100.0 * past / std::abs(distance) : 0.0;
}

std::optional<qint64> MoveTracker::entry(double to, double band, double from) const
{
    const std::size_t inside = insideFrom(to, band);
    if (inside == m_samples.size())
        return std::nullopt;
    // Entered where the last reading outside crossed the band's edge.
    const double outside = inside > 0 ? m_samples[inside - 1].counts : from;
    if (std::abs(outside - to) <= band)
        return m_samples[inside].nanos;
    return interpolated(inside, outside > to ? to + band : to - band, from, true);
}

bool MoveTracker::restsAt(double to, qint64 dwell) const
{
    // Every reading of two dwells within the noise of the final position (a drive with none
    // holds it to the count), so a swing slower than a dwell has died out before its final
    // position is believed.
    const std::size_t resting = insideFrom(to, std::max(m_start.noise, kHalfCount));
    return resting < m_samples.size() && m_samples.size() - resting >= 2 * kFewestDwellReadings &&
           m_samples[resting].nanos <= m_samples.back().nanos - 2 * dwell;
}

Move MoveTracker::row(const AnalysisSettings& settings, bool closed) const
{
    Move move;
    move.markNanos = m_mark;
    move.command = m_command;
    move.readings = int(m_samples.size());
    move.maxGapNanos = m_maxGap;
    move.overlap = m_start.overlap;
    move.lastNanos = m_samples.empty() ? m_mark : m_samples.back().nanos;
    if (m_samples.empty()) {
        move.from = m_start.counts.value_or(0) / kCountsPerUnit;
        move.to = move.from;
        return move;
    }
    const double from = m_start.counts.value_or(m_samples.front().counts);
    const auto dwell = qint64(std::llround(settings.dwellSeconds * kNanosPerSecond));
    const LastDwell final = lastDwell(dwell);
    const double to = final.median;
    const double distance = to - from;
    // Never finer than the drive's own noise: a band it cannot hold at rest says nothing.
    const double floor = std::max(settings.bandMin * kCountsPerUnit, m_start.noise);
    const double band = std::max(std::abs(distance) * settings.bandPercent / 100.0, floor);
    move.from = from / kCountsPerUnit;
    move.to = to / kCountsPerUnit;
    move.distance = distance / kCountsPerUnit;
    move.band = band / kCountsPerUnit;

    const auto departed = departure(from, band);
    if (!departed)
        return move; // no move
    const double left = m_samples[*departed].counts > from ? from + band : from - band;
    // Linear: the readings before the departure lie before the drive's onset, a kink no
    // parabola follows.
    move.deadTime = seconds(interpolated(*departed, left, from, false) - m_mark);
    if (distance != 0) {
        move.level10Nanos = crossing(from + 0.1 * distance, distance > 0, from);
        move.level90Nanos = crossing(from + 0.9 * distance, distance > 0, from);
        if (move.level10Nanos && move.level90Nanos)
            move.riseTime = seconds(*move.level90Nanos - *move.level10Nanos);
    }
    if (const auto entered = entry(to, band, from)) {
        move.settledNanos = entered;
        move.settlingTime = seconds(*entered - m_mark);
    }
    const bool settled = final.low >= to - band && final.high <= to + band &&
                         m_samples.back().nanos - m_mark >= dwell;
    const bool atRest = restsAt(to, dwell);
    // Past where it came to rest; until it has, the newest readings of a move still under
    // way would count as overshoot. A move inside its own band has no overshoot to speak of.
    if ((settled || atRest) && std::abs(distance) > band)
        measureOvershoot(move, to, distance);
    move.status = atRest    ? MoveStatus::AtRest
                  : closed  ? MoveStatus::Interrupted
                  : settled ? MoveStatus::Settled
                            : MoveStatus::Moving;
    return move;
}

} // namespace dravix

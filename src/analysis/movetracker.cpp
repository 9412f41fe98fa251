#include "movetracker.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dravix {
namespace {

constexpr double kCountsPerUnit = 100.0;
constexpr double kNanosPerSecond = 1e9;
constexpr std::size_t kFewestDwellReadings = 5;

[[nodiscard]] double seconds(qint64 nanos)
{
    return double(nanos) / kNanosPerSecond;
}

} // namespace

MoveTracker::MoveTracker(qint64 markNanos, QString command, std::optional<Sample> before)
    : m_mark(markNanos), m_command(std::move(command)), m_before(before)
{
}

void MoveTracker::add(Sample sample)
{
    const std::size_t i = m_samples.size();
    if (const auto prior = previous(i))
        m_maxGap = std::max(m_maxGap, sample.nanos - prior->nanos);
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

std::optional<MoveTracker::Sample> MoveTracker::previous(std::size_t i) const
{
    if (i > 0)
        return m_samples[i - 1];
    return m_before;
}

std::optional<qint64> MoveTracker::crossing(double level, bool upwards) const
{
    const std::vector<std::size_t>& records = upwards ? m_highs : m_lows;
    const auto at = std::partition_point(records.begin(), records.end(), [&](std::size_t k) {
        return upwards ? m_samples[k].counts < level : m_samples[k].counts > level;
    });
    if (at == records.end())
        return std::nullopt;
    const Sample reached = m_samples[*at];
    const std::optional<Sample> prior = previous(*at);
    if (!prior || prior->counts == reached.counts)
        return reached.nanos;
    // Linear between the two readings around the level; equal times give the later one.
    const double share = (level - prior->counts) / double(reached.counts - prior->counts);
    return prior->nanos + qint64(std::llround(share * double(reached.nanos - prior->nanos)));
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

MoveTracker::LastDwell MoveTracker::lastDwell(qint64 dwell)
{
    const qint64 last = m_samples.back().nanos;
    while (m_samples[m_dwellStart].nanos < last - dwell)
        ++m_dwellStart;
    // A slow drive puts two or three readings in a dwell, and those can agree by chance
    // half-way through a swing: the dwell reaches back to hold at least a few.
    const std::size_t fewest =
        m_samples.size() > kFewestDwellReadings ? m_samples.size() - kFewestDwellReadings : 0;
    m_scratch.clear();
    for (std::size_t k = std::min(m_dwellStart, fewest); k < m_samples.size(); ++k)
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

std::optional<std::size_t> MoveTracker::settledFrom(double to, double band) const
{
    const auto above = lastAbove(to + band);
    const auto below = lastBelow(to - band);
    const std::size_t first = std::max(above ? *above + 1 : 0, below ? *below + 1 : 0);
    if (first == m_samples.size())
        return std::nullopt;
    return first;
}

void MoveTracker::measureOvershoot(Move& move, double to, double distance) const
{
    const bool upwards = distance > 0;
    const Sample peak = m_samples[upwards ? m_highs.back() : m_lows.back()];
    const double past = upwards ? peak.counts - to : to - peak.counts;
    move.overshootPercent = past > 0 ? 100.0 * past / std::abs(distance) : 0.0;
    if (past > 0) {
        move.peakPosition = peak.counts / kCountsPerUnit;
        move.peakNanos = peak.nanos;
    }
}

Move MoveTracker::row(const AnalysisSettings& settings, bool closed)
{
    Move move;
    move.markNanos = m_mark;
    move.command = m_command;
    move.readings = int(m_samples.size());
    move.maxGapNanos = m_maxGap;
    move.lastNanos = m_samples.empty() ? m_mark : m_samples.back().nanos;
    if (m_samples.empty()) {
        move.from = m_before ? m_before->counts / kCountsPerUnit : 0;
        move.to = move.from;
        return move;
    }
    const double from = m_before ? m_before->counts : m_samples.front().counts;
    const auto dwell = qint64(std::llround(settings.dwellSeconds * kNanosPerSecond));
    const LastDwell final = lastDwell(dwell);
    const double to = final.median;
    const double distance = to - from;
    const double band = std::max(std::abs(distance) * settings.bandPercent / 100.0,
                                 settings.bandMin * kCountsPerUnit);
    move.from = from / kCountsPerUnit;
    move.to = to / kCountsPerUnit;
    move.distance = distance / kCountsPerUnit;
    move.band = band / kCountsPerUnit;

    const auto departed = departure(from, band);
    if (!departed)
        return move; // no move
    move.deadTime = seconds(m_samples[*departed].nanos - m_mark);
    if (distance != 0) {
        move.level10Nanos = crossing(from + 0.1 * distance, distance > 0);
        move.level90Nanos = crossing(from + 0.9 * distance, distance > 0);
        if (move.level10Nanos && move.level90Nanos)
            move.riseTime = seconds(*move.level90Nanos - *move.level10Nanos);
    }
    if (const auto settledAt = settledFrom(to, band)) {
        move.settledNanos = m_samples[*settledAt].nanos;
        move.settlingTime = seconds(*move.settledNanos - m_mark);
    }
    const bool settled = final.low >= to - band && final.high <= to + band &&
                         m_samples.back().nanos - m_mark >= dwell;
    // Past where it came to rest; until it has, the newest readings of a move still under
    // way would count as overshoot.
    if (settled && distance != 0)
        measureOvershoot(move, to, distance);
    move.status = settled  ? MoveStatus::Settled
                  : closed ? MoveStatus::Interrupted
                           : MoveStatus::Moving;
    return move;
}

} // namespace dravix

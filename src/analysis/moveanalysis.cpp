/*
 * Turns time-ordered readings and command marks into one measured Move per command. Every reading
 * enters a window of recent samples and, after the first mark, the open MoveTracker. Each mark
 * closes the open tracker into a fixed row and opens the next, starting from the window's middle
 * reading and spread, or from the newest reading when the previous move was interrupted.
 */
#include "moveanalysis.h"

#include "reading.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dravix {
namespace {

// The window holds at least this many readings however old, so a drive that reports slowly still
// has a spread and a middle.
constexpr std::size_t kFewestRestReadings = 5;

} // namespace

MoveAnalysis::MoveAnalysis(AnalysisSettings settings) : m_settings(settings) {}

void MoveAnalysis::clear()
{
    m_closed.clear();
    m_open.reset();
    m_openRow.reset();
    m_recent.clear();
    m_noise = 0;
}

void MoveAnalysis::setSettings(const AnalysisSettings& settings)
{
    m_settings = settings;
    m_openRow.reset();
}

void MoveAnalysis::addReading(qint64 nanos, std::int32_t counts)
{
    const MoveTracker::Sample sample{nanos, counts};
    m_recent.push_back(sample);
    const auto dwell = qint64(std::llround(m_settings.dwellSeconds * kNanosPerSecond));
    while (m_recent.size() > kFewestRestReadings && m_recent.front().nanos < nanos - dwell)
        m_recent.pop_front();
    if (m_open) {
        m_open->add(sample);
        m_openRow.reset();
    }
}

void MoveAnalysis::addMark(qint64 nanos, const QString& command)
{
    MoveTracker::Start start;
    if (m_open) {
        m_closed.push_back(m_open->row(m_settings, true));
        const MoveStatus before = m_closed.back().status;
        // A closed row is only at rest, interrupted or no move, so this is true only for an
        // interrupted one.
        start.overlap = before != MoveStatus::AtRest && before != MoveStatus::NoMove;
    }
    if (!m_recent.empty()) {
        std::vector<std::int32_t> counts;
        for (const MoveTracker::Sample& s : m_recent)
            counts.push_back(s.counts);
        const auto [low, high] = std::minmax_element(counts.begin(), counts.end());
        if (start.overlap) {
            // Still moving: where it was when the command went out, and the noise it had at rest.
            start.counts = m_recent.back().counts;
        } else {
            m_noise = double(*high - *low);
            // The lower middle of an even count: with 6 readings, index 2 after the partial sort,
            // so the start is always an actual reading.
            const auto middle = counts.begin() + qsizetype(counts.size() - 1) / 2;
            std::nth_element(counts.begin(), middle, counts.end());
            start.counts = *middle;
        }
    }
    start.noise = m_noise;
    m_open.emplace(nanos, command, start);
    m_openRow.reset();
}

Move MoveAnalysis::move(std::size_t index) const
{
    if (index < m_closed.size())
        return m_closed[index];
    if (!m_openRow)
        m_openRow = m_open->row(m_settings, false);
    return *m_openRow;
}

std::vector<Move> MoveAnalysis::moves() const
{
    std::vector<Move> all;
    all.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        all.push_back(move(i));
    return all;
}

} // namespace dravix

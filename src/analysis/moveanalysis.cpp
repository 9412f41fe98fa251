#include "moveanalysis.h"

namespace dravix {

MoveAnalysis::MoveAnalysis(AnalysisSettings settings) : m_settings(settings) {}

void MoveAnalysis::clear()
{
    m_closed.clear();
    m_open.reset();
    m_openRow.reset();
    m_last.reset();
}

void MoveAnalysis::setSettings(const AnalysisSettings& settings)
{
    m_settings = settings;
    m_openRow.reset();
}

void MoveAnalysis::addReading(qint64 nanos, std::int32_t counts)
{
    m_last = MoveTracker::Sample{nanos, counts};
    if (m_open) {
        m_open->add(*m_last);
        m_openRow.reset();
    }
}

void MoveAnalysis::addMark(qint64 nanos, const QString& command)
{
    if (m_open)
        m_closed.push_back(m_open->row(m_settings, true));
    m_open.emplace(nanos, command, m_last);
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

#include "readinghistory.h"

#include <algorithm>

namespace dravix {

void ReadingHistory::add(const Reading& reading)
{
    // Shift from the highest slot down so nothing is overwritten before it is copied.
    std::move_backward(m_slots.begin(), m_slots.end() - 1, m_slots.end());
    std::move_backward(m_values.begin(), m_values.end() - 1, m_values.end());
    m_slots.front() = readingOf(reading.chars);
    m_values.front() = reading.value;
}

void ReadingHistory::clear()
{
    m_slots.fill(QByteArray());
    m_values.fill(0);
}

} // namespace dravix

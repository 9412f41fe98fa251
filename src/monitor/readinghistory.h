#pragma once

#include "reading.h"

#include <QByteArray>

#include <array>
#include <cstdint>

namespace dravix {

inline constexpr int kHistorySlots = 10;

// The last ten readings of one monitor run, newest in slot 0; an unused slot is empty and
// stands for 0.
class ReadingHistory final
{
public:
    void add(const Reading& reading);
    void clear();

    // Three blanks and the eight characters, or empty.
    [[nodiscard]] const QByteArray& slot(int k) const { return m_slots.at(k); }
    [[nodiscard]] std::int32_t value(int k) const { return m_values.at(k); }

private:
    std::array<QByteArray, kHistorySlots> m_slots;
    std::array<std::int32_t, kHistorySlots> m_values{};
};

} // namespace dravix

#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace dravix {

// The local wall time for each row, cheaply: the offset is looked up once a minute, since
// asking for local time makes the C library read the time zone file each time.
class LocalClock final
{
public:
    // Now, at the offset local time has now.
    [[nodiscard]] QDateTime now();

private:
    qint64 m_minute = -1;
    QTimeZone m_offset;
};

} // namespace dravix

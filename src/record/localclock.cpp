#include "localclock.h"

namespace dravix {
namespace {

constexpr qint64 kMillisPerMinute = 60'000;

} // namespace

QDateTime LocalClock::now()
{
    // Offsets change only on a whole minute, so the minute's offset serves all its rows.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 minute = now / kMillisPerMinute;
    if (minute != m_minute) {
        m_minute = minute;
        m_offset = QTimeZone(QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc());
    }
    return QDateTime::fromMSecsSinceEpoch(now, m_offset);
}

} // namespace dravix

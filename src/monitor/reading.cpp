/*
 * Builds a Reading from eight received characters, decoding their value once, and reads the steady
 * clock that times readings and commands.
 */
#include "reading.h"

#include <chrono>

namespace dravix {

Reading makeReading(const std::array<unsigned char, kReadingLength>& chars, qint64 monotonicNanos)
{
    const QByteArrayView text(reinterpret_cast<const char*>(chars.data()), qsizetype(chars.size()));
    return {chars, readingValue(text), monotonicNanos};
}

qint64 monotonicNanos()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace dravix

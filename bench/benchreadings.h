#pragma once

// What the in-process benchmarks share: readings made at a given time, and the calling
// thread's CPU time.

#include "conversion.h"
#include "reading.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <string>

namespace dravix::bench {

inline constexpr qint64 kReadingNanos = 4'584'000; // 8 characters of 11 bits at 19200 baud

[[nodiscard]] inline std::int64_t threadNanos()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

[[nodiscard]] inline Reading readingAt(qint64 nanos, std::int32_t value)
{
    const std::string text = readingText(value);
    std::array<unsigned char, kReadingLength> chars{};
    std::copy_n(text.begin(), kReadingLength, chars.begin());
    return makeReading(chars, nanos);
}

} // namespace dravix::bench

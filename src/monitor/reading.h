#pragma once

#include "conversion.h"

#include <QtGlobal>

#include <array>
#include <cstdint>

namespace dravix {

// One reading as it was taken: the eight characters, the value the decimal list shows (read
// once, here) and when the eighth character was taken, on the monotonic clock.
struct Reading
{
    std::array<unsigned char, kReadingLength> chars{};
    std::int32_t value = 0;
    qint64 monotonicNanos = 0;
};

[[nodiscard]] Reading makeReading(const std::array<unsigned char, kReadingLength>& chars,
                                  qint64 monotonicNanos);

// Nanoseconds on the clock that readings and commands are timed with; it never steps back.
[[nodiscard]] qint64 monotonicNanos();

// The clock's unit against seconds and milliseconds, for every program and file.
inline constexpr qint64 kNanosPerSecond = 1'000'000'000;
inline constexpr qint64 kNanosPerMilli = 1'000'000;

} // namespace dravix

/*
 * Takes a reading only once eight characters wait, one input call per character, and times it
 * after the eighth; an empty read raises PortError.
 */
#include "takereading.h"

#include "porterror.h"
#include "serialport.h"

namespace dravix {

std::optional<Reading> takeReading(SerialPort& port)
{
    if (port.inBufferCount() < kReadingLength)
        return std::nullopt;
    std::array<unsigned char, kReadingLength> chars{};
    for (unsigned char& c : chars) {
        const auto taken = characterOfRead(port.input());
        if (!taken)
            throw PortError(PortErrorCode::EmptyRead);
        c = *taken;
    }
    return makeReading(chars, monotonicNanos());
}

} // namespace dravix

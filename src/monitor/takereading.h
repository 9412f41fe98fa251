#pragma once

#include "reading.h"

#include <optional>

namespace dravix {

class SerialPort;

// The next reading, taken off the port one read each and timed as its eighth character is
// taken; empty while fewer than eight wait. A read that returns nothing raises PortError.
[[nodiscard]] std::optional<Reading> takeReading(SerialPort& port);

} // namespace dravix

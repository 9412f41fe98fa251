#pragma once

#include "openfailureexplanation.h"

namespace dravix {

class SerialPort;

// Opens the port on its device; when the driver refuses, raises CannotOpenPort with the reason
// and what to do about it, the program holding the device named where it can be found.
void openPort(SerialPort& port);

} // namespace dravix

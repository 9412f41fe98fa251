#pragma once

#include <QString>

namespace dravix {

class SerialPort;

// Opens the port as the console tools do: the terminal's line settings, one character a
// read, port 1 or 2 (as the buttons map them) or any device. Empty once it is open; else
// one line for standard error: "Comm Port 1 did not open: ...".
[[nodiscard]] QString openConsolePort(SerialPort& port, int portNumber, const QString& device);

} // namespace dravix

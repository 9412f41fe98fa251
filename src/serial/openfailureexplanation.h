#pragma once

#include "porterror.h"
#include "portlisting.h"

#include <QSerialPort>
#include <QString>

namespace dravix {

// "Comm Port 1 did not open: /dev/ttyUSB0: in use by process 4711 (picocom); close it there
// first": one line for standard error, `what` naming the port as the user chose it.
[[nodiscard]] QString didNotOpen(const QString& what, const PortError& error);

// Why an open failed, with the fix for the common cases.
[[nodiscard]] QString explainOpenFailure(QSerialPort::SerialPortError error, const QString& path,
                                         const QString& qtReason, const QString& holder,
                                         const PortNaming& naming = platformPortNaming());

// Who else has the device open, as "process 1234 (picocom)"; empty when nobody or unknown.
[[nodiscard]] QString deviceHolder(const QString& path);

} // namespace dravix

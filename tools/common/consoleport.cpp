/*
 * Prepares a SerialPort the way the console tools need it. Settings and a one-character read
 * length are set before the device is chosen and opened. Any PortError from these steps becomes
 * the single line returned for standard error.
 */
#include "consoleport.h"

#include "linesettings.h"
#include "portdevices.h"
#include "portopening.h"
#include "serialport.h"

namespace dravix {

QString openConsolePort(SerialPort& port, int portNumber, const QString& device)
{
    try {
        port.setSettings(QString::fromLatin1(kDesignSettings));
        port.setInputLen(1);
        // An empty device picks the path that choosePort gives for the port number. A given device
        // is used as typed.
        port.setDevicePath(device.isEmpty() ? choosePort(portNumber).path : device);
        openPort(port);
    } catch (const PortError& error) {
        // The reason names the device already.
        return didNotOpen(device.isEmpty() ? QStringLiteral("Comm Port %1").arg(portNumber)
                                           : QStringLiteral("the device"),
                          error);
    }
    return {};
}

} // namespace dravix

/*
 * Opens through setPortOpen(true) and turns a driver refusal into CannotOpenPort with an
 * explanation and the holding process; any other PortError propagates unchanged.
 */
#include "portopening.h"

#include "serialport.h"

namespace dravix {

void openPort(SerialPort& port)
{
    try {
        port.setPortOpen(true);
    } catch (const PortError& error) {
        if (!error.refusal())
            throw;
        const QString path = port.devicePath();
        throw PortError(PortErrorCode::CannotOpenPort,
                        explainOpenFailure(error.refusal()->error, path, error.refusal()->reason,
                                           deviceHolder(path)));
    }
}

} // namespace dravix

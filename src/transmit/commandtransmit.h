#pragma once

#include "command.h"

namespace dravix {

class SerialPort;

// Fire-and-forget writes of commands to the device. A refused write raises PortError and
// nothing of it is sent.
class CommandTransmit final
{
public:
    explicit CommandTransmit(SerialPort& port) : m_port(port) {}

    // Queues the command's parts back to back, after whatever is still queued.
    void send(const Command& command);
    // Drops what earlier sends have not yet transmitted.
    void dropUnsent();

private:
    SerialPort& m_port;
};

} // namespace dravix

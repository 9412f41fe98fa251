/*
 * Puts a command's wire parts on the serial port in order, or clears the port's unsent output.
 */
#include "commandtransmit.h"

#include "serialport.h"

namespace dravix {

void CommandTransmit::send(const Command& command)
{
    for (const QString& part : command.wire())
        m_port.output(part);
}

void CommandTransmit::dropUnsent()
{
    m_port.setOutBufferCount(0);
}

} // namespace dravix

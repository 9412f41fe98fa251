#pragma once

// The ports in one include: listing them, choosing the device behind each button, and the
// texts shown about them.
#include "portchoice.h"
#include "portlisting.h"
#include "porttexts.h"

namespace dravix {

// Kept only while TerminalSession and dravix-log's Recorder, being rewritten beside this, still
// call them: choosePort(n, present, pins) with isPortPresent, and choosePort(n).path, replace them.
struct PortTarget
{
    PortChoice choice;
    bool present = false;
};
[[nodiscard]] inline PortTarget portTarget(int portNumber, const PortPins& pins = {})
{
    const QList<SerialDevice> present = presentSerialDevices();
    const PortChoice choice = choosePort(portNumber, present, pins);
    return {choice, isPortPresent(choice.path, present)};
}
[[nodiscard]] inline QString portDevicePath(int portNumber)
{
    return choosePort(portNumber).path;
}

} // namespace dravix

#include "portchoice.h"

namespace dravix {
namespace {

// The choice when a pin fixes the device; none when the port is automatic.
[[nodiscard]] std::optional<PortChoice> pinnedChoice(int portNumber, const PortPins& pins,
                                                     const PortNaming& naming)
{
    // "Automatic" chosen in the menu sets the weaker pins aside.
    if (pins.menu)
        return pins.menu->isEmpty()
                   ? std::nullopt
                   : std::optional(
                         PortChoice{normalisedPortPath(*pins.menu, naming), PortSource::Menu});
    if (!pins.commandLine.isEmpty())
        return PortChoice{normalisedPortPath(pins.commandLine, naming), PortSource::CommandLine};
    const QByteArray pinned = qgetenv(portNumber == 1 ? "DRAVIX_PORT1" : "DRAVIX_PORT2");
    if (!pinned.isEmpty())
        return PortChoice{normalisedPortPath(QString::fromLocal8Bit(pinned), naming),
                          PortSource::Environment};
    return std::nullopt;
}

// The one decision for both ways of asking; `present` lists the ports, called only when
// nothing pins the port, since asking the system takes time.
template <typename Present>
[[nodiscard]] PortChoice decide(int portNumber, const PortPins& pins, const PortNaming& naming,
                                const Present& present)
{
    if (portNumber != 1 && portNumber != 2)
        return {};
    if (auto pinned = pinnedChoice(portNumber, pins, naming))
        return *pinned;
    const QList<SerialDevice> ports = present();
    if (ports.size() >= portNumber)
        return {arrangedPorts(ports, naming).at(portNumber - 1).path, PortSource::Automatic};
    return {portNumber == 1 ? naming.fallback1 : naming.fallback2, PortSource::Automatic};
}

} // namespace

PortChoice choosePort(int portNumber, const QList<SerialDevice>& present, const PortPins& pins,
                      const PortNaming& naming)
{
    return decide(portNumber, pins, naming, [&present] { return present; });
}

PortChoice choosePort(int portNumber, const PortPins& pins)
{
    return decide(portNumber, pins, platformPortNaming(), presentSerialDevices);
}

} // namespace dravix

#pragma once

#include "portlisting.h"

#include <QList>
#include <QString>

#include <optional>

namespace dravix {

// How the device behind a port button was chosen.
enum class PortSource { Automatic, Menu, CommandLine, Environment };

// What fixes the device behind a port button, strongest first: a choice in the window's menu,
// then --port1 or --port2, then DRAVIX_PORT1 or DRAVIX_PORT2; automatic when none does.
struct PortPins
{
    std::optional<QString> menu; // a device, or empty for "Automatic" chosen in the menu
    QString commandLine;
};

// The device behind a port button: what a click on it opens, and how that was chosen.
struct PortChoice
{
    QString path;
    PortSource source = PortSource::Automatic;
};

// The device behind port 1 or 2 given the ports present, in any order: the pinned one when
// set, else the first and second present port, falling back to the naming's fallbacks. Empty
// for any other port number.
[[nodiscard]] PortChoice choosePort(int portNumber, const QList<SerialDevice>& present,
                                    const PortPins& pins,
                                    const PortNaming& naming = platformPortNaming());
// The same choice now, the system asked for its ports only when nothing pins the port.
[[nodiscard]] PortChoice choosePort(int portNumber, const PortPins& pins = {});

} // namespace dravix

#pragma once

#include "portchoice.h"
#include "portlisting.h"

#include <QList>
#include <QString>

#include <array>

namespace dravix {

// "automatic", "chosen in the menu", "--port1", "DRAVIX_PORT1".
[[nodiscard]] QString portSourceName(PortSource source, int portNumber);

// A port as a menu names it: "COM5 — USB Serial Port (FTDI 0403:6001, serial A1B2C3)".
[[nodiscard]] QString portTitle(const SerialDevice& device,
                                const PortNaming& naming = platformPortNaming());

// The `--list-ports` text: each present port with what identifies it and its button.
[[nodiscard]] QString portListing(const QList<SerialDevice>& present,
                                  const PortNaming& naming = platformPortNaming(),
                                  const std::array<PortPins, 2>& pins = {});

} // namespace dravix

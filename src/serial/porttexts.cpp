/*
 * Builds the text users read about ports: how a port was chosen, a port's menu title, and the
 * --list-ports listing. portListing arranges the ports itself and asks choosePort for each button
 * with the given pins, so the arrows it prints match what a click opens.
 */
#include "porttexts.h"

#include <algorithm>

namespace dravix {
namespace {

[[nodiscard]] QString hex4(quint16 id)
{
    // Pads to four lowercase hex digits, so 0x403 becomes "0403".
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

// "USB", "Bluetooth", "onboard", "virtual"; empty when unknown.
[[nodiscard]] QString kindName(PortKind kind)
{
    switch (kind) {
    case PortKind::Unknown:
        // Unknown leaves the switch and reaches the empty return.
        break;
    case PortKind::Onboard:
        return QStringLiteral("onboard");
    case PortKind::Usb:
        return QStringLiteral("USB");
    case PortKind::Bluetooth:
        return QStringLiteral("Bluetooth");
    case PortKind::Virtual:
        return QStringLiteral("virtual");
    }
    return {};
}

} // namespace

QString portSourceName(PortSource source, int portNumber)
{
    switch (source) {
    case PortSource::Automatic:
        // Automatic leaves the switch for the text after it, which also covers any value outside
        // the enumerators.
        break;
    case PortSource::Menu:
        return QStringLiteral("chosen in the menu");
    case PortSource::CommandLine:
        return QStringLiteral("--port%1").arg(portNumber);
    case PortSource::Environment:
        return QStringLiteral("DRAVIX_PORT%1").arg(portNumber);
    }
    return QStringLiteral("automatic");
}

QString portTitle(const SerialDevice& device, const PortNaming& naming)
{
    QStringList traits;
    const PortKind kind = portKind(device, naming);
    // Both IDs are dereferenced only here, since portKind returns Usb only when both are set.
    if (kind == PortKind::Usb) {
        QString usb = device.manufacturer.isEmpty() ? QString() : device.manufacturer + u' ';
        traits.append(usb +
                      QStringLiteral("%1:%2").arg(hex4(*device.vendorId), hex4(*device.productId)));
    } else if (kind != PortKind::Unknown) {
        traits.append(kindName(kind));
    }
    if (!device.serialNumber.isEmpty())
        traits.append(QStringLiteral("serial ") + device.serialNumber);
    // Normalised here too, so a device that never passed through arrangedPorts still reads as the
    // naming writes it.
    QString title = normalisedPortPath(device.path, naming);
    if (!device.description.isEmpty())
        title += QStringLiteral(" \u2014 ") + device.description;
    if (!traits.isEmpty())
        title += QStringLiteral(" (") + traits.join(QStringLiteral(", ")) + u')';
    return title;
}

QString portListing(const QList<SerialDevice>& present, const PortNaming& naming,
                    const std::array<PortPins, 2>& pins)
{
    const QList<SerialDevice> ports = arrangedPorts(present, naming);
    QString text = ports.isEmpty() ? QStringLiteral("No serial ports found.\n") : QString();
    for (const SerialDevice& device : ports) {
        text += device.path;
        // USB ports show their IDs further on and unknown kinds have no name, so only the other
        // kinds get a word here.
        if (const PortKind kind = portKind(device, naming);
            kind != PortKind::Usb && kind != PortKind::Unknown)
            text += QStringLiteral("  ") + kindName(kind);
        if (!device.description.isEmpty())
            text += QStringLiteral("  ") + device.description;
        if (device.vendorId && device.productId)
            text +=
                QStringLiteral("  USB %1:%2").arg(hex4(*device.vendorId), hex4(*device.productId));
        if (!device.serialNumber.isEmpty())
            text += QStringLiteral("  serial ") + device.serialNumber;
        if (!device.byIdPath.isEmpty())
            text += QStringLiteral("  ") + device.byIdPath;
        for (const int n : {1, 2}) {
            // A port shows both arrows when both buttons resolve to it, for example when both are
            // pinned to the same path.
            if (choosePort(n, ports, pins.at(n - 1), naming).path == device.path)
                text += QStringLiteral("  -> Comm Port %1").arg(n);
        }
        text += u'\n';
    }
    for (const int n : {1, 2}) {
        // A pinned path or a fallback such as /dev/ttyS0 may match no listed port, so the user
        // still learns where a click goes; with no ports and no pins, both lines name the naming's
        // fallbacks.
        const QString path = choosePort(n, ports, pins.at(n - 1), naming).path;
        const bool listed = std::any_of(ports.begin(), ports.end(),
                                        [&](const SerialDevice& d) { return d.path == path; });
        if (!listed)
            text += QStringLiteral("Comm Port %1 opens %2, which is not listed\n").arg(n).arg(path);
    }
    return text;
}

} // namespace dravix

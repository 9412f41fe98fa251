#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace dravix {

// A serial port the machine has now, as a newcomer needs to recognise it.
struct SerialDevice
{
    QString portName; // ttyUSB0, COM3
    QString path;     // /dev/ttyUSB0, COM3
    QString description;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
    QString serialNumber;
    QString byIdPath; // a /dev/serial/by-id link to it, stable across replugging
    QString manufacturer;
};

// What a port is, as far as the system tells.
enum class PortKind { Unknown, Onboard, Usb, Bluetooth, Virtual };

// How a platform names its serial ports and hands them out, as far as ports 1 and 2 and the
// reasons one did not open depend on it.
struct PortNaming
{
    // Ports whose name starts so are onboard and come before adapters; empty when none do.
    QString onboardPrefix;
    // Dropped from a path, so that a port is named as its users write it (\\.\COM3 is COM3).
    QString namespacePrefix;
    // Names are written in capitals, since the system ignores case in them.
    bool ignoresCase = false;
    // What ports 1 and 2 open when fewer ports are present.
    QString fallback1;
    QString fallback2;
    // A port opens for one program at a time and the next is told "access denied".
    bool deniedMeansInUse = false;
};

// Linux and the other POSIX systems: onboard ttyS ports first, else /dev/ttyS0 and /dev/ttyS1.
[[nodiscard]] PortNaming posixPortNaming();
// Windows: COM ports by number, else COM1 and COM2.
[[nodiscard]] PortNaming windowsPortNaming();
// The naming of the system this program runs on.
[[nodiscard]] PortNaming platformPortNaming();

// A path as the naming writes it: \\.\COM3 and com3 are COM3 on Windows.
[[nodiscard]] QString normalisedPortPath(const QString& path, const PortNaming& naming);

[[nodiscard]] PortKind portKind(const SerialDevice& device, const PortNaming& naming);

// Ports in the order ports 1 and 2 take them: onboard ports first, then the rest by name and
// number (COM2, COM3, COM10; ttyS0, ttyUSB0, ttyUSB1), Bluetooth and other virtual ports
// last, each path as the naming writes it.
[[nodiscard]] QList<SerialDevice> arrangedPorts(QList<SerialDevice> devices,
                                                const PortNaming& naming);

// The ports present now (Qt lists only those that exist), arranged.
[[nodiscard]] QList<SerialDevice> presentSerialDevices();

// Whether a device path is there now: listed, or (off Windows) a file such as a
// pseudo-terminal or a by-id link, which Qt does not list.
[[nodiscard]] bool isPortPresent(const QString& path, const QList<SerialDevice>& present);

} // namespace dravix

/*
 * Lists the serial ports present, classifies each one and sorts them into the order ports 1 and 2
 * take them. presentSerialDevices gathers Qt's port info plus a by-id link, then arrangedPorts
 * normalises each path and sorts by orderKey, which calls portKind. The naming functions supply
 * the prefixes, case rule and fallbacks that all of these read. isPortPresent checks a chosen path
 * against such a list.
 */
#include "portlisting.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <tuple>

namespace dravix {
namespace {

// Real ports before virtual ones, onboard ports first; then ttyS10 after ttyS2 and COM10 after
// COM2: the name's letters, then its number.
[[nodiscard]] std::tuple<bool, bool, QString, qlonglong, QString>
orderKey(const SerialDevice& device, const PortNaming& naming)
{
    const QString& name = device.portName;
    // digits ends where the trailing number starts. For "ttyUSB10" it stops at 6, giving "ttyUSB"
    // and 10, so ttyUSB2 sorts before ttyUSB10; with no trailing digits the empty rest converts to
    // 0.
    qsizetype digits = name.size();
    while (digits > 0 && name.at(digits - 1).isDigit())
        --digits;
    const PortKind kind = portKind(device, naming);
    const bool isVirtual = kind == PortKind::Bluetooth || kind == PortKind::Virtual;
    const bool onboard = !naming.onboardPrefix.isEmpty() && name.startsWith(naming.onboardPrefix);
    // Tuples compare in order and false sorts first, so real ports come before virtual ones and
    // onboard before the rest; the full name breaks ties such as ttyS01 against ttyS1.
    return {isVirtual, !onboard, name.left(digits), name.mid(digits).toLongLong(), name};
}

[[nodiscard]] QString byIdLinkTo(const QString& path)
{
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files)) {
        // Matches only when the link resolves to exactly the location Qt reported; with no such
        // directory the list is empty and the result stays empty.
        if (link.canonicalFilePath() == path)
            return link.filePath();
    }
    return {};
}

} // namespace

PortKind portKind(const SerialDevice& device, const PortNaming& naming)
{
    // Tests run in a fixed order: a Bluetooth description wins even over USB IDs, and USB IDs win
    // over an onboard name.
    const QString& text = device.description;
    // Windows names its Bluetooth serial links "Standard Serial over Bluetooth link", Linux
    // its RFCOMM devices rfcomm0; Intel AMT's serial-over-LAN port is a "- SOL" device.
    if (text.contains(QStringLiteral("Bluetooth"), Qt::CaseInsensitive) ||
        device.portName.startsWith(QStringLiteral("rfcomm")))
        return PortKind::Bluetooth;
    if (text.contains(QStringLiteral("virtual"), Qt::CaseInsensitive) ||
        text.contains(QStringLiteral("Active Management Technology")) ||
        text.contains(QStringLiteral("Serial Over LAN"), Qt::CaseInsensitive))
        return PortKind::Virtual;
    // Both IDs must be set; either one alone does not make a USB port.
    if (device.vendorId && device.productId)
        return PortKind::Usb;
    // With an empty onboardPrefix, as in the Windows naming, only the description can mark a port
    // onboard.
    if ((!naming.onboardPrefix.isEmpty() && device.portName.startsWith(naming.onboardPrefix)) ||
        text == QStringLiteral("Communications Port"))
        return PortKind::Onboard;
    return PortKind::Unknown;
}

PortNaming posixPortNaming()
{
    // In field order: onboard prefix, no namespace prefix, case kept, two fallbacks, and a denied
    // open read as a permission problem.
    return {QStringLiteral("ttyS"),       {},   false, QStringLiteral("/dev/ttyS0"),
            QStringLiteral("/dev/ttyS1"), false};
}

PortNaming windowsPortNaming()
{
    // A USB adapter is often the only port, on COM3 or higher: every COM port counts alike.
    return {{},  QStringLiteral("\\\\.\\"), true, QStringLiteral("COM1"), QStringLiteral("COM2"),
            true};
}

PortNaming platformPortNaming()
{
#ifdef Q_OS_WIN
    return windowsPortNaming();
#else
    return posixPortNaming();
#endif
}

QString normalisedPortPath(const QString& path, const PortNaming& naming)
{
    QString normalised = path;
    // The prefix is matched regardless of case, so "\\.\com3" becomes "com3", then "COM3" when
    // ignoresCase is set.
    if (!naming.namespacePrefix.isEmpty() &&
        normalised.startsWith(naming.namespacePrefix, Qt::CaseInsensitive))
        normalised.remove(0, naming.namespacePrefix.size());
    return naming.ignoresCase ? normalised.toUpper() : normalised;
}

QList<SerialDevice> arrangedPorts(QList<SerialDevice> devices, const PortNaming& naming)
{
    for (SerialDevice& device : devices)
        device.path = normalisedPortPath(device.path, naming);
    // std::sort is not stable, so the key's full name keeps equal letters and numbers in a fixed
    // order.
    std::sort(devices.begin(), devices.end(),
              [&naming](const SerialDevice& a, const SerialDevice& b) {
                  return orderKey(a, naming) < orderKey(b, naming);
              });
    return devices;
}

QList<SerialDevice> presentSerialDevices()
{
    QList<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialDevice device{info.portName(),
                            info.systemLocation(),
                            info.description(),
                            {},
                            {},
                            info.serialNumber(),
                            byIdLinkTo(info.systemLocation()),
                            info.manufacturer()};
        if (info.hasVendorIdentifier())
            device.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            device.productId = info.productIdentifier();
        devices.append(device);
    }
    return arrangedPorts(devices, platformPortNaming());
}

bool isPortPresent(const QString& path, const QList<SerialDevice>& present)
{
    const bool listed = std::any_of(present.begin(), present.end(), [&](const SerialDevice& d) {
        // Matches the full path or the bare port name, so "ttyUSB0" and "/dev/ttyUSB0" find the
        // same device.
        return d.path == path || d.portName == path;
    });
#ifdef Q_OS_WIN
    return listed;
#else
    // A file Qt does not list, such as a pseudo-terminal, still counts as present.
    return listed || QFileInfo::exists(path);
#endif
}

} // namespace dravix

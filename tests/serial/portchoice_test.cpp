/*
 * Tests choosePort, which picks the path for Comm Port 1 or 2 from the serial devices present, the
 * pins set by menu or command line, and the platform naming. devicesNamed builds the device list
 * from short strings. The first table checks the automatic order with no pins; the second checks
 * that pins override it and which source is reported. The automatic tests skip when
 * portPinnedHere, because a pin in the environment would override the choice.
 */
#include "portchoice.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace dravix::test {
namespace {

// Ports as Qt lists them: on Windows the path is in the device namespace (\\.\COM3); a
// description may follow a '|'.
[[nodiscard]] QList<SerialDevice> devicesNamed(const QStringList& names, const PortNaming& naming)
{
    QList<SerialDevice> devices;
    for (const QString& entry : names) {
        // Text before '|' is the port name; text after it is the description, which is empty when
        // there is no '|'.
        const QString name = entry.section(u'|', 0, 0);
        // The port name is the text after the last backslash, so \\.\COM3 gives COM3. With no
        // backslash, lastIndexOf returns -1 and mid(0) keeps the whole name.
        const QString portName = name.mid(name.lastIndexOf(u'\\') + 1);
        // POSIX naming has an empty namespace prefix, so "ttyUSB0" becomes /dev/ttyUSB0. On
        // Windows the string as written is the path.
        const QString path =
            naming.namespacePrefix.isEmpty() ? QStringLiteral("/dev/") + name : name;
        // Only name, path and description are set; the other five fields stay default.
        devices.append({portName, path, entry.section(u'|', 1), {}, {}, {}, {}, {}});
    }
    return devices;
}

struct MappingRow
{
    const char* name;
    PortNaming (*naming)();
    QStringList present; // in the order the system lists them
    const char* port1;
    const char* port2;
};

void PrintTo(const MappingRow& row, std::ostream* os)
{
    *os << row.name;
}

class PortNumbers : public ::testing::TestWithParam<MappingRow>
{
};

TEST_P(PortNumbers, takeTheFirstAndSecondPortsPresent)
{
    if (portPinnedHere())
        GTEST_SKIP() << "a port is pinned in this environment";
    const PortNaming naming = GetParam().naming();
    const QList<SerialDevice> present = devicesNamed(GetParam().present, naming);
    EXPECT_EQ(choosePort(1, present, {}, naming).path, QString::fromLatin1(GetParam().port1));
    EXPECT_EQ(choosePort(2, present, {}, naming).path, QString::fromLatin1(GetParam().port2));
    // Port numbers other than 1 and 2 give an empty path.
    EXPECT_TRUE(choosePort(0, present, {}, naming).path.isEmpty());
    EXPECT_TRUE(choosePort(3, present, {}, naming).path.isEmpty());
}

// With nothing present, the ports fall back to ttyS0 and ttyS1, or COM1 and COM2. A single device
// takes port 1 while port 2 keeps its fallback. Onboard ttyS ports come before ACM, and ACM before
// USB. Numbers sort by value, so ttyS2 precedes ttyS10 and COM2 precedes COM10. Bluetooth,
// serial-over-LAN and rfcomm ports come last. An onboard COM1 stays ahead of a USB adapter.
INSTANTIATE_TEST_SUITE_P(
    PresentPorts, PortNumbers,
    ::testing::Values(
        MappingRow{
            "noneFallsBackToTheLegacyPorts", &posixPortNaming, {}, "/dev/ttyS0", "/dev/ttyS1"},
        MappingRow{
            "oneAdapterIsPortOne", &posixPortNaming, {"ttyUSB0"}, "/dev/ttyUSB0", "/dev/ttyS1"},
        MappingRow{"onboardPortsComeFirst",
                   &posixPortNaming,
                   {"ttyUSB0", "ttyS0"},
                   "/dev/ttyS0",
                   "/dev/ttyUSB0"},
        MappingRow{"adaptersByName",
                   &posixPortNaming,
                   {"ttyUSB1", "ttyUSB0", "ttyACM0"},
                   "/dev/ttyACM0",
                   "/dev/ttyUSB0"},
        MappingRow{
            "numbersInOrder", &posixPortNaming, {"ttyS10", "ttyS2"}, "/dev/ttyS2", "/dev/ttyS10"},
        MappingRow{"windowsNoneFallsBackToCom1AndCom2", &windowsPortNaming, {}, "COM1", "COM2"},
        MappingRow{
            "windowsOneAdapterIsPortOne", &windowsPortNaming, {R"(\\.\COM3)"}, "COM3", "COM2"},
        MappingRow{"windowsComPortsByNumberNotByText",
                   &windowsPortNaming,
                   {R"(\\.\COM10)", R"(\\.\COM3)", R"(\\.\COM2)"},
                   "COM2",
                   "COM3"},
        MappingRow{
            "windowsPlainNamesToo", &windowsPortNaming, {"COM12", R"(\\.\COM4)"}, "COM4", "COM12"},
        // Virtual ports the system names as such come last; real ones keep their order.
        MappingRow{"windowsBluetoothPortsComeLast",
                   &windowsPortNaming,
                   {R"(\\.\COM3|Standard Serial over Bluetooth link)",
                    R"(\\.\COM4|Standard Serial over Bluetooth link)",
                    R"(\\.\COM5|USB Serial Port)"},
                   "COM5",
                   "COM3"},
        MappingRow{"windowsOnboardCom1StaysPortOne",
                   &windowsPortNaming,
                   {R"(\\.\COM7|USB Serial Port)",
                    R"(\\.\COM3|Standard Serial over Bluetooth link)",
                    R"(\\.\COM1|Communications Port)"},
                   "COM1",
                   "COM7"},
        MappingRow{"windowsSerialOverLanIsVirtual",
                   &windowsPortNaming,
                   {R"(\\.\COM3|Intel(R) Active Management Technology - SOL)",
                    R"(\\.\COM4|USB Serial Port)"},
                   "COM4",
                   "COM3"},
        MappingRow{"bluetoothRfcommLast",
                   &posixPortNaming,
                   {"rfcomm0", "ttyUSB0"},
                   "/dev/ttyUSB0",
                   "/dev/rfcomm0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OverrideRow
{
    const char* name;
    PortNaming (*naming)();
    const char* pinned; // DRAVIX_PORT2
    // The first slot is the menu pin and the second the command-line pin. nullopt means no pin,
    // while an empty string in the menu slot means automatic was chosen there, which sets the
    // other pins aside.
    PortPins pins;
    QStringList present;
    const char* port2;
    PortSource source;
};

void PrintTo(const OverrideRow& row, std::ostream* os)
{
    *os << row.name;
}

class PortOverride : public ::testing::TestWithParam<OverrideRow>
{
};

TEST_P(PortOverride, winsOverThePortsPresent)
{
    const OverrideRow& row = GetParam();
    // Holds the DRAVIX_PORT2 value while the choice is made; rows without menu or command-line
    // pins expect it to win as the environment source.
    const test::PortMapping pinned(2, QString::fromLatin1(row.pinned));
    const PortChoice choice =
        choosePort(2, devicesNamed(row.present, row.naming()), row.pins, row.naming());
    EXPECT_EQ(choice.path, QString::fromLatin1(row.port2));
    EXPECT_EQ(choice.source, row.source);
}

// A Windows pin is reported as users name the port, so \\.\com12 comes back as COM12.
INSTANTIATE_TEST_SUITE_P(
    Pinned, PortOverride,
    ::testing::Values(OverrideRow{"byIdLink",
                                  &posixPortNaming,
                                  "/dev/serial/by-id/usb-FTDI_A1B2-if00",
                                  {},
                                  {"ttyUSB0", "ttyUSB1"},
                                  "/dev/serial/by-id/usb-FTDI_A1B2-if00",
                                  PortSource::Environment},
                      // Written as Qt lists it and in any case, it is still named as users do.
                      OverrideRow{"windowsComPort",
                                  &windowsPortNaming,
                                  R"(\\.\com12)",
                                  {},
                                  {R"(\\.\COM3)", R"(\\.\COM4)"},
                                  "COM12",
                                  PortSource::Environment},
                      OverrideRow{"commandLineWinsOverTheVariable",
                                  &windowsPortNaming,
                                  "COM12",
                                  {std::nullopt, QStringLiteral("com7")},
                                  {R"(\\.\COM3)", R"(\\.\COM4)"},
                                  "COM7",
                                  PortSource::CommandLine},
                      OverrideRow{"menuWinsOverBoth",
                                  &windowsPortNaming,
                                  "COM12",
                                  {QStringLiteral("COM3"), QStringLiteral("COM7")},
                                  {R"(\\.\COM3)", R"(\\.\COM4)"},
                                  "COM3",
                                  PortSource::Menu},
                      OverrideRow{"automaticChosenInTheMenuSetsThePinsAside",
                                  &windowsPortNaming,
                                  "COM12",
                                  {QString(), QStringLiteral("COM7")},
                                  {R"(\\.\COM3)", R"(\\.\COM4)"},
                                  "COM4",
                                  PortSource::Automatic}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dravix::test

/*
 * Tests the port texts. portListing writes one line per device in the order chosen for the ports,
 * with its identifying details and the Comm Port button that opens it, and adds a line for each
 * button whose port is absent. portTitle gives a one-line label for a single device. The listing
 * test skips when a port is pinned in the environment, because the button assignments then differ.
 */
#include "porttexts.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace dravix::test {
namespace {

struct ListingRow
{
    const char* name;
    PortNaming (*naming)();
    // The fields are name, path, description, the two USB ids, serial, a by-id link and a maker.
    // Fields left empty are omitted from the text.
    QList<SerialDevice> present; // as Qt lists them
    const char* expected;
};

void PrintTo(const ListingRow& row, std::ostream* os)
{
    *os << row.name;
}

class PortListing : public ::testing::TestWithParam<ListingRow>
{
};

TEST_P(PortListing, namesEachPortWhatIdentifiesItAndItsButton)
{
    if (portPinnedHere())
        GTEST_SKIP() << "a port is pinned in this environment";
    const PortNaming naming = GetParam().naming();
    EXPECT_EQ(portListing(GetParam().present, naming), QString::fromLatin1(GetParam().expected));
}

// Lines follow the port order, not Qt's order: COM1, then COM10, then the Bluetooth COM3. Fields
// are separated by two spaces, ids print as four hex digits each (0x0403 becomes 0403), onboard
// and Bluetooth ports are tagged, and a device with no button gets no arrow.
INSTANTIATE_TEST_SUITE_P(
    Listings, PortListing,
    ::testing::Values(
        ListingRow{"usbAdapter",
                   &posixPortNaming,
                   {{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"),
                     QStringLiteral("FT232R USB UART"), 0x0403, 0x6001, QStringLiteral("A1B2C3"),
                     QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"),
                     QStringLiteral("FTDI")}},
                   "/dev/ttyUSB0  FT232R USB UART  USB 0403:6001  serial A1B2C3  "
                   "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0  "
                   "-> Comm Port 1\n"
                   "Comm Port 2 opens /dev/ttyS1, which is not listed\n"},
        ListingRow{"none",
                   &posixPortNaming,
                   {},
                   "No serial ports found.\n"
                   "Comm Port 1 opens /dev/ttyS0, which is not listed\n"
                   "Comm Port 2 opens /dev/ttyS1, which is not listed\n"},
        // Qt names the path in the device namespace; the listing names the port as users do.
        ListingRow{"windowsComPorts",
                   &windowsPortNaming,
                   {{QStringLiteral("COM10"),
                     QStringLiteral(R"(\\.\COM10)"),
                     QStringLiteral("USB Serial Port"),
                     0x0403,
                     0x6001,
                     QStringLiteral("A1B2C3"),
                     {},
                     QStringLiteral("FTDI")},
                    {QStringLiteral("COM3"),
                     QStringLiteral(R"(\\.\COM3)"),
                     QStringLiteral("Standard Serial over Bluetooth link"),
                     std::nullopt,
                     std::nullopt,
                     {},
                     {},
                     {}},
                    {QStringLiteral("COM1"),
                     QStringLiteral(R"(\\.\COM1)"),
                     QStringLiteral("Communications Port"),
                     std::nullopt,
                     std::nullopt,
                     {},
                     {},
                     {}}},
                   "COM1  onboard  Communications Port  -> Comm Port 1\n"
                   "COM10  USB Serial Port  USB 0403:6001  serial A1B2C3  -> Comm Port 2\n"
                   "COM3  Bluetooth  Standard Serial over Bluetooth link\n"},
        ListingRow{"windowsNone",
                   &windowsPortNaming,
                   {},
                   "No serial ports found.\n"
                   "Comm Port 1 opens COM1, which is not listed\n"
                   "Comm Port 2 opens COM2, which is not listed\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The title is the port name, an em dash and the description, then the maker, ids and serial in
// parentheses. A Bluetooth port is tagged "Bluetooth" instead, and a device with no description is
// titled by its name alone.
TEST(PortTitle, namesThePortWithWhatIdentifiesIt)
{
    const struct
    {
        SerialDevice device;
        const char* expected;
    } cases[] = {
        {{QStringLiteral("COM5"),
          QStringLiteral(R"(\\.\COM5)"),
          QStringLiteral("USB Serial Port"),
          0x0403,
          0x6001,
          QStringLiteral("A1B2C3"),
          {},
          QStringLiteral("FTDI")},
         "COM5 \u2014 USB Serial Port (FTDI 0403:6001, serial A1B2C3)"},
        {{QStringLiteral("COM3"),
          QStringLiteral(R"(\\.\COM3)"),
          QStringLiteral("Standard Serial over Bluetooth link"),
          std::nullopt,
          std::nullopt,
          {},
          {},
          {}},
         "COM3 \u2014 Standard Serial over Bluetooth link (Bluetooth)"},
        {{QStringLiteral("COM9"),
          QStringLiteral("COM9"),
          {},
          std::nullopt,
          std::nullopt,
          {},
          {},
          {}},
         "COM9"},
    };
    // Every case uses Windows naming, so the title shows COM5 and not the \\.\COM5 path.
    for (const auto& c : cases)
        EXPECT_EQ(portTitle(c.device, windowsPortNaming()), QString::fromUtf8(c.expected));
}

} // namespace
} // namespace dravix::test

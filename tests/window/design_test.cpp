// The window as a user sees it: each control's caption and colour, captions that fit, the
// title, size and colours. Geometry and fonts are the design table's to state.

#include "windowharness.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <optional>

namespace dravix::test {
namespace {

using test::WindowHarness;

// What a user sees of every control.
struct ControlRow
{
    const char* name;
    const char* caption;
    std::optional<QColor> background; // empty: the toolkit's own colour
};

const QColor kGrey(128, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kBlue(0, 0, 255);

// Whether anything is drawn in the last column or row of a caption's picture, as it is when
// the caption does not fit its box: cut off at the right, or wrapped past the bottom.
[[nodiscard]] bool inkOnRightOrBottomEdge(const QImage& picture, const QColor& background)
{
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    for (int y = 0; y <= bottom; ++y) {
        if (picture.pixelColor(right, y) != background)
            return true;
    }
    for (int x = 0; x <= right; ++x) {
        if (picture.pixelColor(x, bottom) != background)
            return true;
    }
    return false;
}

void PrintTo(const ControlRow& row, std::ostream* os)
{
    *os << row.name;
}

class WindowDesign : public ::testing::TestWithParam<ControlRow>
{
};

TEST_P(WindowDesign, showsItsCaptionInItsColour)
{
    const ControlRow& row = GetParam();
    const WindowHarness harness;
    auto* control = harness.control<QWidget>(row.name);
    ASSERT_NE(control, nullptr) << row.name;

    const QString caption = QString::fromLatin1(row.caption);
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        EXPECT_EQ(label->text(), caption);
    } else if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        EXPECT_EQ(box->title(), caption);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        EXPECT_EQ(button->text(), caption);
    }

    if (row.background) {
        // The colour the widget actually fills its background with.
        EXPECT_EQ(control->palette().color(control->backgroundRole()), *row.background);
    }
    if (row.background &&
        (qobject_cast<const QLabel*>(control) || qobject_cast<const QRadioButton*>(control))) {
        // The caption fits in the designed size with the fonts this platform draws it with.
        EXPECT_FALSE(inkOnRightOrBottomEdge(control->grab().toImage(), *row.background));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, WindowDesign,
    ::testing::Values(
        ControlRow{"Label1", "Test Terminal Functions, Serial Communications with Dravix Devices",
                   kBlue},
        ControlRow{"Frame1", "Command String Transmit", kGrey},
        ControlRow{"Label2", "Enter string to xmit  here                  (up to 16 characters)",
                   kGrey},
        ControlRow{"Text1", "", kWhite}, ControlRow{"Command1", "SEND", std::nullopt},
        ControlRow{"Frame3", "Received Characters Monitor", kGrey},
        ControlRow{
            "Label3",
            "Last 10 8-character ASCII strings returned.  Each represents a 32-bit number in "
            "hex format.  Listed in descending order of reception",
            kGrey},
        ControlRow{"Command3", "CLEAR", std::nullopt},
        ControlRow{"Label5", "Hexadecimal (base16)", kGrey}, ControlRow{"List1", "", kWhite},
        ControlRow{"Label6", "Decimal (base10)", kGrey}, ControlRow{"List2", "", kWhite},
        ControlRow{"Frame2", "Serial Communications Settings", kGrey},
        ControlRow{"Option1", "Comm Port 1", kGrey}, ControlRow{"Option2", "Comm Port 2", kGrey},
        ControlRow{"Label4", "19200 baud, 1 start bit, 8 data bits, odd parity, 1 stop bit", kGrey},
        ControlRow{"Command7", "posmove", std::nullopt},
        ControlRow{"Command8", "negmov", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Window, titleSizeAndColours)
{
    const WindowHarness harness;
    MainWindow& window = const_cast<WindowHarness&>(harness).window();
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral(
                  "Serial Command Test Terminal Software, Dravix Drives and Indexing Controllers"));
    EXPECT_EQ(window.size(), QSize(612, 471));
    EXPECT_EQ(window.palette().color(QPalette::Window), kBlue);
    EXPECT_EQ(harness.control<QLabel>("Label1")->palette().color(QPalette::WindowText), kWhite);
    EXPECT_EQ(harness.option(1).palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

TEST(Window, moveButtonsLieBeyondTheDesignedClientArea)
{
    const WindowHarness harness;
    for (const char* name : {"Command7", "Command8"})
        EXPECT_GE(harness.button(name).geometry().left(), 612) << name;
}

} // namespace
} // namespace dravix::test

// The window as designed: each control, the title, size and colours.

#include "windowharness.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <optional>

namespace dravix::test {
namespace {

using test::WindowHarness;

// The window as designed: what a user sees of every control.
struct ControlRow
{
    const char* name;
    const char* metaClass;
    const char* container;
    const char* caption;
    QRect pixels; // twips / 15
    const char* family;
    double points;
    bool bold;
    std::optional<QColor> background;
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

TEST_P(WindowDesign, controlMatchesItsDesign)
{
    const ControlRow& row = GetParam();
    const WindowHarness harness;
    auto* control = harness.control<QWidget>(row.name);
    ASSERT_NE(control, nullptr) << row.name;
    EXPECT_TRUE(control->inherits(row.metaClass)) << control->metaObject()->className();
    EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(row.container));
    EXPECT_EQ(control->geometry(), row.pixels);
    EXPECT_EQ(control->font().family(), QString::fromLatin1(row.family));
    EXPECT_DOUBLE_EQ(control->font().pointSizeF(), row.points);
    EXPECT_EQ(control->font().bold(), row.bold);
    EXPECT_TRUE(control->isVisible());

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
        ControlRow{"Label1",
                   "QLabel",
                   "Form1",
                   "Test Terminal Functions, Serial Communications with Dravix Devices",
                   {24, 10, 565, 25},
                   "Arial",
                   12,
                   true,
                   kBlue},
        ControlRow{"Frame1",
                   "QGroupBox",
                   "Form1",
                   "Command String Transmit",
                   {24, 46, 567, 73},
                   "Arial",
                   12,
                   true,
                   kGrey},
        ControlRow{"Label2",
                   "QLabel",
                   "Frame1",
                   "Enter string to xmit  here                  (up to 16 characters)",
                   {8, 24, 233, 37},
                   "Arial",
                   9.75,
                   true,
                   kGrey},
        ControlRow{"Text1",
                   "QLineEdit",
                   "Frame1",
                   "",
                   {254, 28, 205, 28},
                   "Courier New",
                   12,
                   true,
                   kWhite},
        ControlRow{"Command1",
                   "QPushButton",
                   "Frame1",
                   "SEND",
                   {468, 26, 80, 33},
                   "Arial",
                   14.25,
                   true,
                   std::nullopt},
        ControlRow{"Frame3",
                   "QGroupBox",
                   "Form1",
                   "Received Characters Monitor",
                   {24, 132, 567, 223},
                   "Arial",
                   12,
                   true,
                   kGrey},
        ControlRow{
            "Label3",
            "QLabel",
            "Frame3",
            "Last 10 8-character ASCII strings returned.  Each represents a 32-bit number in "
            "hex format.  Listed in descending order of reception",
            {10, 32, 223, 67},
            "Arial",
            9.75,
            true,
            kGrey},
        ControlRow{"Command3",
                   "QPushButton",
                   "Frame3",
                   "CLEAR",
                   {154, 112, 80, 33},
                   "Arial",
                   14.25,
                   true,
                   std::nullopt},
        ControlRow{"Label5",
                   "QLabel",
                   "Frame3",
                   "Hexadecimal (base16)",
                   {244, 14, 127, 19},
                   "Arial",
                   8.25,
                   true,
                   kGrey},
        ControlRow{"List1",
                   "QListWidget",
                   "Frame3",
                   "",
                   {244, 34, 124, 180},
                   "Courier New",
                   9.75,
                   true,
                   kWhite},
        ControlRow{"Label6",
                   "QLabel",
                   "Frame3",
                   "Decimal (base10)",
                   {410, 14, 127, 19},
                   "Arial",
                   8.25,
                   true,
                   kGrey},
        ControlRow{"List2",
                   "QListWidget",
                   "Frame3",
                   "",
                   {412, 34, 124, 180},
                   "Courier New",
                   9.75,
                   true,
                   kWhite},
        ControlRow{"Frame2",
                   "QGroupBox",
                   "Form1",
                   "Serial Communications Settings",
                   {24, 368, 567, 85},
                   "Arial",
                   12,
                   true,
                   kGrey},
        ControlRow{"Option1",
                   "QRadioButton",
                   "Frame2",
                   "Comm Port 1",
                   {24, 24, 107, 23},
                   "Arial",
                   8.25,
                   true,
                   kGrey},
        ControlRow{"Option2",
                   "QRadioButton",
                   "Frame2",
                   "Comm Port 2",
                   {24, 50, 107, 23},
                   "Arial",
                   8.25,
                   true,
                   kGrey},
        ControlRow{"Label4",
                   "QLabel",
                   "Frame2",
                   "19200 baud, 1 start bit, 8 data bits, odd parity, 1 stop bit",
                   {222, 34, 321, 23},
                   "Arial",
                   8.25,
                   true,
                   kGrey},
        ControlRow{"Command7",
                   "QPushButton",
                   "Form1",
                   "posmove",
                   {736, 22, 67, 33},
                   "MS Sans Serif",
                   8.25,
                   false,
                   std::nullopt},
        ControlRow{"Command8",
                   "QPushButton",
                   "Form1",
                   "negmov",
                   {842, 24, 75, 33},
                   "MS Sans Serif",
                   8.25,
                   false,
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Window, titleSizeAndColours)
{
    const WindowHarness harness;
    MainWindow& window = const_cast<WindowHarness&>(harness).window();
    EXPECT_EQ(window.objectName(), QStringLiteral("Form1"));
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

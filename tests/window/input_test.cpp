// Input: the text box, the order Tab visits the controls in, and keys on the buttons.

#include "windowharness.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace dravix::test {
namespace {

using test::WindowHarness;

// Of the seventeen characters typed, the sixteenth is the last kept; the 'G' is refused.
TEST(Window, textBoxTakesAtMostSixteenCharactersTypedOrPasted)
{
    const WindowHarness harness;
    auto* text = harness.control<QLineEdit>("Text1");
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("0123456789ABCDEFG"));
    EXPECT_EQ(text->text(), QStringLiteral("0123456789ABCDEF"));
}

struct PasteRow
{
    const char* name;
    // The '|' marks the cursor; it is removed before the text is set.
    QString before; // with '|' where the cursor stands
    QString pasted;
    QString after;
};

void PrintTo(const PasteRow& row, std::ostream* os)
{
    *os << row.name;
}

class TextBoxPaste : public ::testing::TestWithParam<PasteRow>
{
};

TEST_P(TextBoxPaste, keepsOneLineOfCharactersTheDriveCanTake)
{
    const PasteRow& row = GetParam();
    const WindowHarness harness;
    auto* text = harness.control<QLineEdit>("Text1");
    text->setText(QString(row.before).remove(u'|'));
    // The cursor goes where the marker stood, so the paste lands there.
    text->setCursorPosition(static_cast<int>(row.before.indexOf(u'|')));
    QApplication::clipboard()->setText(row.pasted);
    // Confirms the clipboard holds the text, so a wrong result after the paste comes from the text
    // box.
    ASSERT_EQ(QApplication::clipboard()->text(), row.pasted);
    text->paste();
    EXPECT_EQ(text->text(), row.after);
}

// Any line break (CR LF, LF, CR, U+2028 or U+2029) ends the paste, and what follows the cursor is
// kept: "UC|xx" with "03\r\nzz" gives "UC03xx". Control characters, including tab, DEL, U+0085,
// ESC and NUL, are removed. A surrogate pair that would cross the sixteen-unit limit is left out
// whole.
INSTANTIATE_TEST_SUITE_P(
    Pastes, TextBoxPaste,
    ::testing::Values(PasteRow{"longerThanSixteen", QStringLiteral(u"|"),
                               QStringLiteral(u"abcdefghijklmnopqrstuvwxyz"),
                               QStringLiteral(u"abcdefghijklmnop")},
                      PasteRow{"crLfEndsThePaste", QStringLiteral(u"|"),
                               QStringLiteral(u"UC03\r\n0002"), QStringLiteral(u"UC03")},
                      PasteRow{"lineFeedEndsThePaste", QStringLiteral(u"|"),
                               QStringLiteral(u"UC03\n0002"), QStringLiteral(u"UC03")},
                      PasteRow{"carriageReturnEndsThePaste", QStringLiteral(u"|"),
                               QStringLiteral(u"UC03\r0002"), QStringLiteral(u"UC03")},
                      PasteRow{"unicodeLineSeparatorEndsThePaste", QStringLiteral(u"|"),
                               QStringLiteral(u"AB\u2028CD"), QStringLiteral(u"AB")},
                      PasteRow{"paragraphSeparatorFirst", QStringLiteral(u"|"),
                               QStringLiteral(u"\u2029XY"), QStringLiteral(u"")},
                      PasteRow{"intoTheMiddleKeepsWhatFollows", QStringLiteral(u"UC|xx"),
                               QStringLiteral(u"03\r\nzz"), QStringLiteral(u"UC03xx")},
                      PasteRow{"controlCharactersNeverGetIn", QStringLiteral(u"|"),
                               QStringLiteral(u"A\tB\u0001C\u007F\u0085D\u001B"),
                               QStringLiteral(u"ABCD")},
                      PasteRow{"halfACharacterAtTheLimitNeverGetsIn", QStringLiteral(u"|"),
                               QStringLiteral(u"AAAAAAAAAAAAAAA\U0001F600"),
                               QStringLiteral(u"AAAAAAAAAAAAAAA")},
                      PasteRow{"nulNeverGetsIn", QStringLiteral(u"|"),
                               QStringLiteral(u"UC0") + QChar(0) + QStringLiteral(u"0"),
                               QStringLiteral(u"UC00")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Window, tabVisitsTheControlsInDesignOrderIncludingTheHiddenMoveButtons)
{
    WindowHarness harness;
    // Tab skips a disabled button, so SEND is enabled for it to take a place in the order.
    harness.button("Command1").setEnabled(true);
    harness.control<QLineEdit>("Text1")->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Eight Tabs from Text1 come back to Text1, so the order is a cycle of eight controls, and the
    // move buttons are in it although they lie past the designed width.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(visited, (QStringList{"Text1", "Command1", "Command3", "List1", "Command7",
                                    "Command8", "Option1", "List2", "Text1"}));
}

TEST(Window, spaceOnAFocusedMoveButtonClicksIt)
{
    WindowHarness harness;
    for (const char* name : {"Command7", "Command8"}) {
        QPushButton& button = harness.button(name);
        // Created after the previous button's check, so it counts only this button's clicks.
        QSignalSpy clicked(&button, &QPushButton::clicked);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        EXPECT_EQ(clicked.count(), 1) << name;
    }
    // No port is open, so each press is refused and reported.
    EXPECT_EQ(harness.reports().size(), 2U);
}

} // namespace
} // namespace dravix::test

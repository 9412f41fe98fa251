/*
 * Drives the real terminal window against two pseudo-terminal devices mapped as ports 1 and 2,
 * covering readings, clear, port selection, transmission, keys and closing. A test selects a port
 * by clicking its radio button, writes bytes from the device side and waits until the newest
 * hexadecimal row shows the expected text. What the window sends is checked by reading what
 * reached the device. The parameterized suites reuse the Terminal fixture with tables of typed
 * text, buttons and keys. Error reports gathered in m_reports must stay empty except where a
 * refused press is the point of the test.
 */
#include "portchoice.h"
#include "serialport.h"
#include "windowonpty.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace dravix::test {
namespace {

using namespace std::chrono_literals;

// Two devices on pseudo-terminals mapped as ports 1 and 2, and the real window.
class Terminal : public test::WindowOnPseudoTerminals
{
protected:
    // Clicks the port's radio button through the harness, as a user would, so the window opens the
    // port by its own path.
    void select(int n) { m_harness.click(portButton(n)); }
    [[nodiscard]] QStringList hexRows() { return test::rowTexts(hexList()); }
    [[nodiscard]] QStringList decimalRows() { return test::rowTexts(decimalList()); }
    // The state after a refused or ended connection: Send is disabled, neither port button is
    // checked, and nothing was reported to the user.
    void expectStoppedQuietly()
    {
        EXPECT_FALSE(sendButton().isEnabled());
        EXPECT_FALSE(portButton(1).isChecked());
        EXPECT_FALSE(portButton(2).isChecked());
        EXPECT_TRUE(m_reports.empty());
    }
    [[nodiscard]] bool waitForNewest(const QString& text) { return m_harness.waitForNewest(text); }
};

// --- Readings -------------------------------------------------------------------------

TEST_F(Terminal, otherEventsRunBetweenReadingsOfABurst)
{
    select(1);
    QByteArray stream;
    // Three hundred readings of eight hexadecimal digits each, numbers 0 to 299, written as one
    // burst; i = 255, for example, gives "000000ff".
    for (int i = 0; i < 300; ++i)
        stream += QByteArray::number(i, 16).rightJustified(8, '0');
    // When the first reading of the burst shows, post an event as a click would be posted:
    // it must run before the second reading, not after the monitor has drained the burst.
    int shown = 0;
    int shownWhenTheEventRan = -1;
    QObject context;
    QObject::connect(hexList().model(), &QAbstractItemModel::dataChanged, &context,
                     [&](const QModelIndex& topLeft) {
                         // Every reading passes through row 0, so `shown` counts readings
                         // displayed; only the first of them posts the event.
                         if (topLeft.row() != 0 || ++shown != 1)
                             return;
                         // Queued, so it runs only when the event loop gets a turn; the value of
                         // `shown` at that moment tells how many readings went up before it.
                         QMetaObject::invokeMethod(
                             &context, [&] { shownWhenTheEventRan = shown; }, Qt::QueuedConnection);
                     });
    m_pty1.write(stream);
    // 0x12b is 299, the last reading of the burst.
    ASSERT_TRUE(waitForNewest(QStringLiteral("   0000012b"))) << hexRows().first().toStdString();
    EXPECT_EQ(shown, 300);
    // One means the posted event ran right after the first reading, before the second was shown.
    EXPECT_EQ(shownWhenTheEventRan, 1);
}

// --- Clear ----------------------------------------------------------------------------

// That the characters of a partial reading go with the clear is the session's test.
TEST_F(Terminal, clearBlanksBothListsAndStartsAnEmptyHistory)
{
    select(1);
    // 0x64 is 100.
    m_pty1.write("00000064");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   00000064")));

    m_harness.click(clearButton());
    // The clear takes effect through events, so the test waits for it.
    ASSERT_TRUE(test::waitFor([&] { return hexRows() == test::emptyRows(); }));
    // Blank decimal rows after a clear, not "0.0".
    EXPECT_EQ(decimalRows(), test::emptyRows());

    m_pty1.write("000003E8");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   000003E8")));
    // 0x3E8 is 1000, shown as "10.0": the decimal list gives the value divided by 100.
    EXPECT_EQ(decimalRows().first(), QStringLiteral("10.0"));
    // Only the new reading is there and the nine rows below are blank, so nothing from before the
    // clear came back.
    EXPECT_EQ(hexRows().mid(1), QStringList(9, QString()));
}

// --- Port selection -------------------------------------------------------------------

TEST_F(Terminal, switchingPortsStartsAFreshHistoryEachTime)
{
    select(1);
    EXPECT_TRUE(sendButton().isEnabled());
    m_pty1.write("00000001");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   00000001")));

    select(2);
    EXPECT_TRUE(portButton(2).isChecked());
    EXPECT_FALSE(portButton(1).isChecked());
    // Port 2's device is now held by the window and port 1's has been let go.
    EXPECT_TRUE(m_pty2.locked());
    EXPECT_FALSE(m_pty1.locked());
    EXPECT_EQ(hexRows(), test::emptyRows());
    EXPECT_EQ(decimalRows(), test::emptyRows());
    // Port 1 is closed: what its device sends now reaches nobody.
    m_pty1.write("00000099");
    m_pty2.write("00000002");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   00000002")));
    EXPECT_EQ(hexRows().mid(1), QStringList(9, QString()));

    // Back on port 1 the lists start empty again, and the reading sent while it was closed never
    // appears.
    select(1);
    EXPECT_EQ(hexRows(), test::emptyRows());
    m_pty1.write("00000003");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   00000003")));
    EXPECT_FALSE(hexRows().contains(QStringLiteral("   00000001")));
    EXPECT_FALSE(hexRows().contains(QStringLiteral("   00000002")));
    EXPECT_EQ(hexRows().mid(1), QStringList(9, QString()));
}

TEST_F(Terminal, clickingTheMonitoredPortAgainChangesNothing)
{
    select(1);
    // One full reading, then three characters of the next, left partial.
    m_pty1.write("00000064"
                 "123");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   00000064")));
    // Waits until the device side sees every byte taken, so the partial "123" is already held by
    // the window before the second click.
    ASSERT_TRUE(m_pty1.waitUntilRead());

    select(1);
    EXPECT_EQ(hexRows().first(), QStringLiteral("   00000064"));
    EXPECT_TRUE(portButton(1).isChecked());
    // Completes the partial reading: "123" and "45678" make 12345678, so the held characters
    // survived the click.
    m_pty1.write("45678");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   12345678")));
    // The same run and history go on.
    EXPECT_EQ(hexRows()[1], QStringLiteral("   00000064"));
}

TEST_F(Terminal, selectingAMissingPortStopsQuietly)
{
    // Points port 2 at a path where no device exists, for this test only.
    const test::PortMapping missing(2, QStringLiteral("/dev/dravix-missing-port"));
    select(2);
    expectStoppedQuietly();
    EXPECT_FALSE(m_pty1.locked());
    EXPECT_EQ(hexRows(), test::emptyRows());
}

TEST_F(Terminal, aFailedSelectionWhileMonitoringEndsTheRunAndClosesThePort)
{
    select(1);
    m_pty1.write("00000064");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   00000064")));
    // Mapped only once port 1 is being monitored, so the failure comes from switching away from a
    // live run.
    const test::PortMapping missing(2, QStringLiteral("/dev/dravix-missing-port"));
    select(2);
    expectStoppedQuietly();
    EXPECT_FALSE(m_pty1.locked());
    EXPECT_EQ(hexRows(), test::emptyRows());
    m_pty1.write("00000065");
    // The eight bytes stay in the pseudo-terminal because nothing reads port 1 any more.
    EXPECT_TRUE(m_pty1.leftUnread(8)) << "read by a port that should be closed";
    EXPECT_EQ(hexRows(), test::emptyRows());
}

TEST_F(Terminal, aPortHeldByAnotherProgramStopsQuietlyAndConnectsOnceFree)
{
    // A separate SerialPort opened on port 1's device stands for the other program.
    SerialPort other;
    other.setDevicePath(choosePort(1).path);
    other.setPortOpen(true);
    select(1);
    expectStoppedQuietly();

    // Once the other opener lets go, a plain second click connects.
    other.setPortOpen(false);
    select(1);
    EXPECT_TRUE(m_pty1.locked());
    EXPECT_TRUE(portButton(1).isChecked());
}

TEST_F(Terminal, hangUpStopsOnceReleasesThePortAndTheSameButtonReconnects)
{
    select(1);
    // Port 1's button toggles when the connection stops, so the spy counts stops.
    QSignalSpy toggled(&portButton(1), &QRadioButton::toggled);
    m_pty1.write("00000064");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   00000064")));

    m_pty1.hangUp();
    // Waits up to two seconds for the first stop after the hang-up.
    ASSERT_TRUE(toggled.wait(2000));
    // Several hang-up probes later, still one stop.
    EXPECT_FALSE(toggled.wait(600));
    EXPECT_EQ(toggled.count(), 1) << "the connection stopped more than once";
    expectStoppedQuietly();
    EXPECT_FALSE(m_pty1.locked());
    // What was shown stays.
    EXPECT_EQ(hexRows().first(), QStringLiteral("   00000064"));

    // A device is back at that port's path.
    test::PseudoTerminal replacement;
    // Remaps port 1 to the new pseudo-terminal so the same button reaches it.
    const test::PortMapping back(1, replacement.slavePath());
    select(1);
    EXPECT_TRUE(replacement.locked());
    EXPECT_TRUE(portButton(1).isChecked());
    EXPECT_EQ(hexRows(), test::emptyRows());
    replacement.write("00000096");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   00000096")));
    // 0x96 is 150, shown as "1.5".
    EXPECT_EQ(decimalRows().first(), QStringLiteral("1.5"));
}

// --- Transmit -------------------------------------------------------------------------

struct SendRow
{
    const char* name;
    const char* typed;
    QByteArray expected;
};

// Lets gtest print the row's name instead of its bytes.
void PrintTo(const SendRow& row, std::ostream* os)
{
    *os << row.name;
}

class TerminalSend : public Terminal, public ::testing::WithParamInterface<SendRow>
{
};

TEST_P(TerminalSend, sendsTheTypedTextAsIs)
{
    select(1);
    auto* text = m_harness.control<QLineEdit>("Text1");
    // Types into the line edit at its cursor, as a paste would.
    text->insert(QString::fromUtf8(GetParam().typed));
    m_harness.click(sendButton());
    // What reached the device is compared byte for byte.
    EXPECT_EQ(m_pty1.readAvailable(), GetParam().expected);
    // Sending leaves the typed text in the box.
    EXPECT_EQ(text->text(), QString::fromUtf8(GetParam().typed));
    EXPECT_TRUE(m_reports.empty());
}

// Each typed character goes out as one byte: a Latin-1 character as its Latin-1 code, any other as
// '?'; an empty line sends nothing, and blanks are kept.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalSend,
    ::testing::Values(SendRow{"threeLetters", "abc", "abc"}, SendRow{"emptySendsNothing", "", ""},
                      SendRow{"blanksKept", " a b ", " a b "},
                      SendRow{"sixteenCharacters", "0123456789ABCDEF", "0123456789ABCDEF"},
                      SendRow{"latin1OneByteEach", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
                      SendRow{"beyondLatin1IsQuestionMark",
                              "\xE2\x82\xAC"
                              "5",
                              "?5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Terminal, sendingTwiceSendsTheSameTextTwice)
{
    select(1);
    auto* text = m_harness.control<QLineEdit>("Text1");
    QTest::keyClicks(text, QStringLiteral("US030002"));
    // Each press once the line has carried the previous one, as a person clicks.
    for (int press = 0; press < 2; ++press) {
        m_harness.click(sendButton());
        // The press index is printed if one of the two sends differs.
        EXPECT_EQ(m_pty1.readAvailable(), QByteArray("US030002")) << press;
    }
    EXPECT_EQ(text->text(), QStringLiteral("US030002"));
}

struct MoveRow
{
    // Object name of the button pressed.
    const char* button;
    QByteArray expected;
};

void PrintTo(const MoveRow& row, std::ostream* os)
{
    *os << row.button;
}

class TerminalMove : public Terminal, public ::testing::WithParamInterface<MoveRow>
{
};

TEST_P(TerminalMove, sendsItsPairBackToBack)
{
    select(1);
    m_harness.click(m_harness.button(GetParam().button));
    // Both commands of the pair arrive together in one read.
    EXPECT_EQ(m_pty1.readAvailable(), GetParam().expected);
    EXPECT_TRUE(m_reports.empty());
}

TEST_P(TerminalMove, withNoPortOpenSendsNothingAndReportsOnce)
{
    // No port has been selected, so the press has nowhere to go.
    m_harness.click(m_harness.button(GetParam().button));
    // Exactly one report, however many commands the press would send.
    ASSERT_EQ(m_reports.size(), 1U);
    EXPECT_EQ(m_reports.front().number, static_cast<int>(PortErrorCode::PortNotOpen));
    EXPECT_FALSE(m_reports.front().text.isEmpty());
    // The program goes on unchanged: the port can still be selected and used.
    EXPECT_FALSE(sendButton().isEnabled());
    EXPECT_EQ(hexRows(), test::emptyRows());
    // Selecting the port after the refusal works as in any other run.
    select(1);
    // Anything the refused press had queued would arrive ahead of the pair.
    m_harness.click(m_harness.button(GetParam().button));
    EXPECT_EQ(m_pty1.readAvailable(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalMove,
                         ::testing::Values(MoveRow{"Command7", "UC030002US030002"},
                                           MoveRow{"Command8", "UC030003US030003"}),
                         [](const auto& info) {
                             // Names the cases posmove and negmov after their buttons.
                             return std::string(info.param.button) == "Command7" ? "posmove"
                                                                                 : "negmov";
                         });

struct KeyRow
{
    const char* name;
    // Object name of the widget given the focus before the key is pressed.
    const char* focused;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QByteArray expected;
};

void PrintTo(const KeyRow& row, std::ostream* os)
{
    *os << row.name;
}

class TerminalKeys : public Terminal, public ::testing::WithParamInterface<KeyRow>
{
};

// Return and keypad Enter press whichever push button has the focus; there is no default
// button, so in the text box they do nothing.
TEST_P(TerminalKeys, enterPressesTheFocusedButtonOnly)
{
    const KeyRow& row = GetParam();
    select(1);
    // "abc" in the box is what a press of Send would transmit.
    textBox().setText(QStringLiteral("abc"));
    QWidget* focused = m_window.findChild<QWidget*>(QString::fromLatin1(row.focused));
    ASSERT_NE(focused, nullptr);
    focused->setFocus();
    QTest::keyClick(focused, row.key, row.modifiers);
    // The 200 ms bound lets rows that expect nothing end once no bytes have come in that time.
    EXPECT_EQ(m_pty1.readAvailable(200ms), row.expected);
    EXPECT_TRUE(m_reports.empty());
}

// Return and keypad Enter press the focused button, Space still presses it, Shift+Return does not
// count as Enter, and in the text box Return sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalKeys,
    ::testing::Values(
        KeyRow{"returnOnPosmove", "Command7", Qt::Key_Return, Qt::NoModifier, "UC030002US030002"},
        KeyRow{"keypadEnterOnNegmov", "Command8", Qt::Key_Enter, Qt::KeypadModifier,
               "UC030003US030003"},
        KeyRow{"returnOnSend", "Command1", Qt::Key_Return, Qt::NoModifier, "abc"},
        KeyRow{"spaceStillPresses", "Command7", Qt::Key_Space, Qt::NoModifier, "UC030002US030002"},
        KeyRow{"returnInTheTextBoxSendsNothing", "Text1", Qt::Key_Return, Qt::NoModifier, ""},
        KeyRow{"shiftReturnIsNotEnter", "Command7", Qt::Key_Return, Qt::ShiftModifier, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Terminal, repliesToACommandShowAsReadings)
{
    select(1);
    m_harness.click(posMoveButton());
    ASSERT_EQ(m_pty1.readAvailable(), QByteArray("UC030002US030002"));
    // The device's reply, 0xFA or 250, shows as "2.5" like any reading.
    m_pty1.write("000000FA");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   000000FA")));
    EXPECT_EQ(decimalRows().first(), QStringLiteral("2.5"));
}

// --- Close ----------------------------------------------------------------------------

TEST_F(Terminal, closingWhileMonitoringReleasesThePortAndFreezesTheLists)
{
    select(1);
    m_pty1.write("00000001");
    ASSERT_TRUE(waitForNewest(QStringLiteral("   00000001")));
    // Two full readings and a partial one, written just before the close so they may still be in
    // transit.
    m_pty1.write("00000002"
                 "00000003"
                 "0000");
    // True means the window agreed to close.
    ASSERT_TRUE(m_window.close());
    const QStringList atClose = hexRows();
    m_pty1.write("00000004");
    // Bytes sent after the close stay unread.
    EXPECT_TRUE(m_pty1.leftUnread(8));
    EXPECT_EQ(hexRows(), atClose);
    EXPECT_FALSE(m_pty1.locked());
    // Released: another opener can take the device at once.
    SerialPort other;
    other.setDevicePath(choosePort(1).path);
    // Another SerialPort opens the same device without throwing.
    EXPECT_NO_THROW(other.setPortOpen(true));
}

} // namespace
} // namespace dravix::test

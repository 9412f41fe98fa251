/*
 * Checks Command::parse and Command::parseText. Each case gives a label and, where a
 * pseudo-terminal is available, the exact bytes that CommandTransmit writes through a SerialPort
 * opened on it. Refused inputs give no command and a message that starts with the subject. parse
 * turns the exact names posmove and negmov into fixed wire strings and anything else into a text
 * command; parseText never matches names.
 */
#include "command.h"
#include "commandtransmit.h"
#include "serialport.h"

#include <gtest/gtest.h>

#ifdef DRAVIX_HAVE_PTY
#include "pseudoterminal.h"
#endif

#include <ostream>

namespace dravix::test {
namespace {

// What was written, read as a plan reads it or as a --send text, and what comes of it: its
// label and the bytes on the wire, or the refusal.
struct CommandCase
{
    const char* name;
    QString written;
    bool asText; // parseText, not parse
    const char* label;
    QByteArray wire;
    const char* refusal;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandRead : public testing::TestWithParam<CommandCase>
{
};

TEST_P(CommandRead, isNamedAndSentOrRefused)
{
    const CommandCase& c = GetParam();
    const QString subject = QStringLiteral("send");
    const CommandReading reading =
        c.asText ? Command::parseText(c.written, subject) : Command::parse(c.written, subject);
    // A case with a refusal expects no command; its label and wire go unused.
    if (c.refusal) {
        EXPECT_FALSE(reading.command);
        EXPECT_EQ(reading.error.toStdString(), c.refusal);
        return;
    }
    ASSERT_TRUE(reading.command) << reading.error.toStdString();
    EXPECT_EQ(reading.command->name().toStdString(), c.label);
#ifdef DRAVIX_HAVE_PTY
    // Opens the port on the pseudo-terminal's slave path and reads back what arrived, so the test
    // sees the exact bytes sent, with nothing appended to a text command.
    PseudoTerminal pty;
    SerialPort port;
    port.setDevicePath(pty.slavePath());
    port.setPortOpen(true);
    ASSERT_TRUE(port.portOpen());
    CommandTransmit(port).send(*reading.command);
    EXPECT_EQ(pty.readAvailable(), c.wire);
#endif
}

// Length counts characters: 16 pass and 17 are refused, as are an empty text, a carriage return
// and a tab. In BeyondLatin1 the first character goes out as one byte and the second as '?'.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandRead,
    testing::Values(
        CommandCase{"PosMove", "posmove", false, "posmove", "UC030002US030002", nullptr},
        CommandCase{"NegMove", "negmov", false, "negmov", "UC030003US030003", nullptr},
        CommandCase{"Text", "AB 12", false, "SEND AB 12", "AB 12", nullptr},
        // The names are exact: anything else is a text.
        CommandCase{"CapitalisedIsText", "Posmove", false, "SEND Posmove", "Posmove", nullptr},
        CommandCase{"NameAsText", "posmove", true, "SEND posmove", "posmove", nullptr},
        CommandCase{"SixteenCharacters", "0123456789ABCDEF", false, "SEND 0123456789ABCDEF",
                    "0123456789ABCDEF", nullptr},
        CommandCase{"BeyondLatin1", QString::fromUtf8("\xC3\xA9\xE2\x82\xAC"), true,
                    "SEND \xC3\xA9\xE2\x82\xAC", "\xE9?", nullptr},
        CommandCase{"Empty", "", false, nullptr, {}, "send needs at least one character"},
        CommandCase{"SeventeenCharacters",
                    "0123456789ABCDEFG",
                    true,
                    nullptr,
                    {},
                    "send takes at most 16 characters, not 17"},
        CommandCase{"CarriageReturn",
                    "UC03\r",
                    false,
                    nullptr,
                    {},
                    "send takes no control characters or line breaks"},
        CommandCase{
            "Tab", "A\tB", true, nullptr, {}, "send takes no control characters or line breaks"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dravix::test

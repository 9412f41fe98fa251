/*
 * Checks that parseCommandLine turns each listed argument list into the Record action, with
 * LogOptions equal to an expected value. Each expected value comes from with(), which starts from
 * default LogOptions and applies one lambda, so a case names only the fields it changes. The suite
 * names each test after the case's name field.
 */
#include "logoptions.h"

#include <gtest/gtest.h>

namespace dravix::test {
namespace {

using namespace dravix::log;
using namespace std::chrono_literals;

struct AcceptCase
{
    const char* name;
    QStringList arguments;
    LogOptions expected;
};

// Keeps test names short in listings.
void PrintTo(const AcceptCase& c, std::ostream* os)
{
    *os << c.name;
}

// Default-constructs the options and lets the lambda change only what a case expects, so one
// comparison checks both the changed fields and the ones left at their defaults.
LogOptions with(auto change)
{
    LogOptions options;
    change(options);
    return options;
}

class Accept : public testing::TestWithParam<AcceptCase>
{
};

TEST_P(Accept, recordsWithTheseOptions)
{
    const CommandLine line = parseCommandLine(GetParam().arguments);
    // Asserting the action first stops the test before comparing options from a failed parse, and
    // prints the parser's error text.
    ASSERT_EQ(line.action, CommandLine::Action::Record) << line.error.toStdString();
    EXPECT_TRUE(line.options == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, Accept,
    testing::Values(
        AcceptCase{"Defaults", {}, LogOptions{}},
        AcceptCase{"PortTwo", {"--port", "2"}, with([](auto& o) { o.portNumber = 2; })},
        AcceptCase{
            "Device", {"--port=/dev/ttyUSB0"}, with([](auto& o) { o.device = "/dev/ttyUSB0"; })},
        AcceptCase{"WindowsPort", {"--port", "COM3"}, with([](auto& o) { o.device = "COM3"; })},
        // The commands keep the order given, sends and moves interleaved.
        AcceptCase{"CommandsInOrder",
                   {"--negmov", "--send", "A1", "--posmove", "--send=x=y"},
                   with([](auto& o) {
                       // The list keeps the order of the arguments, and only the first '=' splits
                       // an option from its value, so "--send=x=y" yields the text "x=y".
                       o.commands = {Command::negMove(), Command::text("A1"), Command::posMove(),
                                     Command::text("x=y")};
                   })},
        AcceptCase{"SixteenCharacters", {"--send", "0123456789ABCDEF"}, with([](auto& o) {
                       o.commands = {Command::text("0123456789ABCDEF")};
                   })},
        AcceptCase{"Ends", {"--count", "100", "--duration", "0.25"}, with([](auto& o) {
                       o.count = 100;
                       // The duration is given in seconds, so "0.25" must become 250 ms.
                       o.duration = 250ms;
                   })},
        AcceptCase{"FileAppendReconnect",
                   {"--reconnect", "--output", "run.csv", "--append"},
                   with([](auto& o) {
                       o.reconnect = true;
                       o.outputPath = "run.csv";
                       o.append = true;
                   })}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dravix::test

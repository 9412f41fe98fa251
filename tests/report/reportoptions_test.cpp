/*
 * Checks parseReportCommandLine, which turns the arguments into an action (Report, Help, Version
 * or Refuse), an error line and, when reporting, the options given. The table checks the action
 * and the exact error for lines that are accepted or refused. A separate test checks that the
 * values given end up in the options.
 */
#include "reportoptions.h"

#include <gtest/gtest.h>

namespace dravix::report {
namespace {

struct OptionsCase
{
    const char* name;
    QStringList arguments;
    ReportCommandLine::Action action;
    QString error;
};

void PrintTo(const OptionsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReportOptionsTable : public testing::TestWithParam<OptionsCase>
{
};

TEST_P(ReportOptionsTable, takesOrRefusesTheCommandLine)
{
    const OptionsCase& c = GetParam();
    const ReportCommandLine line = parseReportCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    // The error is compared in full, and it must be empty for every accepted line.
    EXPECT_EQ(line.error.toStdString(), c.error.toStdString());
}

using Action = ReportCommandLine::Action;

// Positional arguments may be files or folders. The refused lines cover: no input given, an
// unknown option (named without its dashes), --envelope without --golden, an envelope that is not
// a number or is below 0, an option given twice, an empty value, and --html and --csv naming the
// same file.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReportOptionsTable,
    testing::Values(
        OptionsCase{"filesAndFolders", {"a.json", "runs/"}, Action::Report, ""},
        OptionsCase{"everyOption",
                    {"runs", "--html", "r.html", "--csv", "r.csv", "--golden", "g.json",
                     "--envelope", "0.2"},
                    Action::Report,
                    ""},
        OptionsCase{"help", {"--help"}, Action::Help, ""},
        OptionsCase{"version", {"--version"}, Action::Version, ""},
        OptionsCase{
            "nothingToRead", {"--html", "r.html"}, Action::Refuse, "no RECORD or FOLDER given"},
        OptionsCase{
            "unknownOption", {"runs", "--pdf", "r.pdf"}, Action::Refuse, "Unknown option 'pdf'."},
        OptionsCase{"envelopeAlone",
                    {"runs", "--envelope", "0.2"},
                    Action::Refuse,
                    "--envelope needs --golden RECORD"},
        OptionsCase{"envelopeNotANumber",
                    {"runs", "--golden", "g.json", "--envelope", "wide"},
                    Action::Refuse,
                    "--envelope takes a position of 0 or more, not 'wide'"},
        OptionsCase{"envelopeNegative",
                    {"runs", "--golden", "g.json", "--envelope", "-1"},
                    Action::Refuse,
                    "--envelope takes a position of 0 or more, not '-1'"},
        OptionsCase{"htmlTwice",
                    {"runs", "--html", "a.html", "--html", "b.html"},
                    Action::Refuse,
                    "--html is given twice"},
        OptionsCase{"emptyName", {"runs", "--csv", ""}, Action::Refuse, "--csv needs a value"},
        OptionsCase{"oneFileForBoth",
                    {"runs", "--html", "r", "--csv", "r"},
                    Action::Refuse,
                    "--html and --csv name the same file"}));

// Input paths keep the order given. --envelope 0.25 is stored as a number, and an output that is
// not asked for stays an empty path.
TEST(ReportOptions, keepsWhatWasAskedFor)
{
    const ReportCommandLine line = parseReportCommandLine(
        {"a.json", "runs", "--golden", "g.json", "--envelope", "0.25", "--csv", "s.csv"});
    ASSERT_EQ(line.action, Action::Report);
    EXPECT_EQ(line.options.inputs, QStringList({"a.json", "runs"}));
    EXPECT_EQ(line.options.goldenPath, "g.json");
    EXPECT_EQ(line.options.envelope, 0.25);
    EXPECT_EQ(line.options.csvPath, "s.csv");
    EXPECT_TRUE(line.options.htmlPath.isEmpty());
}

} // namespace
} // namespace dravix::report

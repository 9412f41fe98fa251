/*
 * Checks parsePlan and readPlanFile on TOML text. A table of broken plans, each with a single
 * flaw, must give no plan and one exact message. A plan that uses every key must equal a Plan
 * built by hand. Every expected message starts with the file name given to parsePlan, then the
 * line and column the parser blames, so each case also fixes which position is reported.
 */
#include "planparser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace dravix::testplan {
namespace {

// A step that passes every check below, so each case has one flaw only.
constexpr auto kGoodStep = R"([[step]]
name = "out"
send = "posmove"
timeout_s = 5.0
)";

// One broken plan: its gtest name, the TOML text, and the exact error the parser must return.
struct BadPlanCase
{
    const char* name;
    std::string text;
    const char* message;
};

// Makes gtest print the case's name rather than its raw bytes when a case fails.
void PrintTo(const BadPlanCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadPlan : public testing::TestWithParam<BadPlanCase>
{
};

TEST_P(BadPlan, isRefusedWithWhereAndWhy)
{
    const BadPlanCase& c = GetParam();
    // The text goes in as bytes; "plan.toml" shows up again as the prefix of every expected
    // message.
    const PlanReading reading = parsePlan(QStringLiteral("plan.toml"), QByteArray(c.text.c_str()));
    // Each case expects both an empty plan and the message, so a result that carried a plan along
    // with an error would fail here.
    EXPECT_FALSE(reading.plan);
    EXPECT_EQ(reading.error.toStdString(), c.message);
}

const std::string kStep = kGoodStep;

// Lines and columns count from 1. In unknownBoundKey the line "distance = { value = 10.0, tol =
// 0.1 }" has 'tol' starting at column 28. In syntax, "repeat = " is nine characters, so the
// missing value is seen at column 10, the line break. Steps are numbered from 1, and errors about
// a step as a whole, such as noTimeout, point at its [[step]] header.
INSTANTIATE_TEST_SUITE_P(
    Plans, BadPlan,
    testing::Values(
        BadPlanCase{
            "syntax", "port = \"1\"\nrepeat = \n" + kStep,
            "plan.toml:2:10: Error while parsing key-value pair: expected value, saw '\\n'"},
        BadPlanCase{"unknownTopKey", "port = \"1\"\nrepaet = 3\n" + kStep,
                    "plan.toml:2:1: unknown key 'repaet'"},
        BadPlanCase{"unknownStepKey", kStep + "overshot_pct = { max = 5.0 }\n",
                    "plan.toml:5:1: unknown key 'overshot_pct' in [[step]] 1"},
        BadPlanCase{"unknownAnalysisKey", "[analysis]\ndwell = 0.2\n" + kStep,
                    "plan.toml:2:1: unknown key 'dwell' in [analysis]"},
        BadPlanCase{"unknownBoundKey", kStep + "distance = { value = 10.0, tol = 0.1 }\n",
                    "plan.toml:5:28: unknown key 'tol' in distance in [[step]] 1"},
        BadPlanCase{"repeatAsText", "repeat = \"10\"\n" + kStep,
                    "plan.toml:1:10: repeat must be a whole number, not a string"},
        BadPlanCase{"timeoutAsText",
                    "[[step]]\nname = \"out\"\nsend = \"posmove\"\ntimeout_s = \"5\"\n",
                    "plan.toml:4:13: timeout_s in [[step]] 1 must be a number, not a string"},
        BadPlanCase{
            "bandAsBool", "[analysis]\nband_percent = true\n" + kStep,
            "plan.toml:2:16: band_percent in [analysis] must be a number, not true or false"},
        BadPlanCase{"boundAsNumber", kStep + "distance = 10.0\n",
                    "plan.toml:5:12: distance in [[step]] 1 must be { value, tolerance } or { min, "
                    "max }, not a number"},
        BadPlanCase{"stepAsTable", "[step]\nname = \"out\"\n",
                    "plan.toml:1:1: step must be written [[step]], not a table"},
        BadPlanCase{"commandTooLong", "[[step]]\nsend = \"UC030002UC030002X\"\ntimeout_s = 1.0\n",
                    "plan.toml:2:8: send in [[step]] 1 takes at most 16 characters, not 17"},
        BadPlanCase{"commandWithLineBreak", "[[step]]\nsend = \"UC03\\r\"\ntimeout_s = 1.0\n",
                    "plan.toml:2:8: send in [[step]] 1 takes no control characters or line breaks"},
        BadPlanCase{"emptyCommand", "[[step]]\nsend = \"\"\ntimeout_s = 1.0\n",
                    "plan.toml:2:8: send in [[step]] 1 needs at least one character"},
        BadPlanCase{"minAboveMax", kStep + "overshoot_pct = { min = 5.0, max = 2.0 }\n",
                    "plan.toml:5:17: overshoot_pct in [[step]] 1 cannot be met: min 5 > max 2"},
        BadPlanCase{"negativeTolerance", kStep + "distance = { value = 10.0, tolerance = -0.1 }\n",
                    "plan.toml:5:12: distance in [[step]] 1 cannot be met: tolerance -0.1 < 0"},
        BadPlanCase{"overshootBelowZero", kStep + "overshoot_pct = { max = -1 }\n",
                    "plan.toml:5:17: overshoot_pct in [[step]] 1 cannot be met: max -1 < 0"},
        BadPlanCase{"timeBelowZero", kStep + "settling_time_s = { max = -0.5 }\n",
                    "plan.toml:5:19: settling_time_s in [[step]] 1 cannot be met: max -0.5 < 0"},
        BadPlanCase{"boundHalfWritten", kStep + "distance = { value = 10.0 }\n",
                    "plan.toml:5:12: distance in [[step]] 1 needs both value and tolerance"},
        BadPlanCase{"boundMixed", kStep + "distance = { value = 10.0, max = 11.0 }\n",
                    "plan.toml:5:12: distance in [[step]] 1 needs { value, tolerance } or { min, "
                    "max }"},
        BadPlanCase{"zeroTimeout", "[[step]]\nsend = \"posmove\"\ntimeout_s = 0\n",
                    "plan.toml:3:13: timeout_s in [[step]] 1 must be above 0, not 0"},
        BadPlanCase{"noTimeout", "[[step]]\nsend = \"posmove\"\n",
                    "plan.toml:1:1: [[step]] 1 sends a command, so it needs timeout_s"},
        BadPlanCase{"zeroRepeat", "repeat = 0\n" + kStep,
                    "plan.toml:1:10: repeat must be 1 to 100000, not 0"},
        BadPlanCase{"negativeWait", kStep + "[[step]]\nwait_s = -1\n",
                    "plan.toml:6:10: wait_s in [[step]] 2 must be above 0, not -1"},
        BadPlanCase{"checkOnAWait", kStep + "[[step]]\nwait_s = 1\ndistance = { min = 1 }\n",
                    "plan.toml:7:1: [[step]] 2 only waits, so it takes no distance"},
        BadPlanCase{"sendAndWait", "[[step]]\nsend = \"posmove\"\nwait_s = 1\ntimeout_s = 1\n",
                    "plan.toml:3:10: [[step]] 1 has both send and wait_s: a step either sends or "
                    "waits"},
        BadPlanCase{"zeroDwell", "[analysis]\ndwell_s = 0\n" + kStep,
                    "plan.toml:2:11: dwell_s in [analysis] must be at least 0.01, not 0"},
        BadPlanCase{"bandBeyondHalfTheDistance", "[analysis]\nband_percent = 60\n" + kStep,
                    "plan.toml:2:16: band_percent in [analysis] must be at most 50, not 60"},
        BadPlanCase{"portNumberThree", "port = \"3\"\n" + kStep,
                    "plan.toml:1:8: port takes \"1\", \"2\" or a device, not \"3\""},
        BadPlanCase{"noSteps", "port = \"1\"\n", "plan.toml:1:1: the plan has no [[step]]"}));

// Reads a plan with every top-level, [analysis] and step key, covering three step forms: a named
// command with checks, a pure wait, and an unnamed text command.
TEST(PlanParser, readsEveryKeyOfAPlan)
{
    const PlanReading reading = parsePlan(QStringLiteral("plan.toml"), R"(
port = "/dev/ttyUSB0"
repeat = 10
description = "round trip"
[analysis]
band_percent = 1.5
band_min = 0.02
dwell_s = 0.25
[[step]]
name = "out"
send = "posmove"
timeout_s = 5.0
delay_s = 0.5
settling_time_s = { max = 2.0 }
distance = { value = 10.0, tolerance = 0.05 }
[[step]]
name = "rest"
wait_s = 1.0
[[step]]
send = "AB 12"
timeout_s = 3
)");
    ASSERT_TRUE(reading.plan) << reading.error.toStdString();
    Plan expected;
    expected.device = QStringLiteral("/dev/ttyUSB0");
    expected.repeat = 10;
    expected.description = QStringLiteral("round trip");
    // In the order band_percent, band_min, dwell_s, matching the [analysis] keys above.
    expected.analysis = {1.5, 0.02, 0.25};
    Step out;
    out.name = QStringLiteral("out");
    // The exact word posmove becomes the named command, while "AB 12" in the third step becomes a
    // text command.
    out.command = Command::posMove();
    out.timeoutSeconds = 5.0;
    out.delaySeconds = 0.5;
    // As written, not as the table sorts its keys.
    out.checks = {Check{Quantity::SettlingTime, std::nullopt, 2.0, std::nullopt, std::nullopt},
                  Check{Quantity::Distance, 9.95, 10.05, 10.0, 0.05}};
    Step rest;
    rest.name = QStringLiteral("rest");
    rest.waitSeconds = 1.0;
    Step third;
    // With no name key, the parser names a step by its 1-based position.
    third.name = QStringLiteral("step 3");
    third.command = Command::text(QStringLiteral("AB 12"));
    // Written as the integer 3 in the TOML yet expected as 3.0, so a whole number is accepted for
    // timeout_s.
    third.timeoutSeconds = 3.0;
    expected.steps = {out, rest, third};
    EXPECT_EQ(*reading.plan, expected);
}

TEST(PlanParser, shipsAnExamplePlanThatReads)
{
    // Goes through readPlanFile with the path that the DRAVIX_EXAMPLE_PLAN macro gives. The
    // shipped example must keep parsing and keep three steps.
    const PlanReading reading = readPlanFile(QStringLiteral(DRAVIX_EXAMPLE_PLAN));
    ASSERT_TRUE(reading.plan) << reading.error.toStdString();
    EXPECT_EQ(reading.plan->steps.size(), 3);
}

} // namespace
} // namespace dravix::testplan

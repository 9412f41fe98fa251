/*
 * Tests the step checks that judge a move. A table feeds each Check and a measured value through
 * failedCheck and compares the verdict text, where an empty text means the value passes. Two
 * further tests cover reading a Move's fields in table order with measurementsOf and
 * measurementsText, and nearest-rank percentiles with spreadOf.
 */
#include "check.h"
#include "move.h"
#include "statistics.h"

#include <gtest/gtest.h>

#include <ostream>

namespace dravix::testplan {
namespace {

// One row of the verdict table. The value is absent when nothing was measured, and the verdict
// must equal failedCheck's text exactly.
struct VerdictCase
{
    const char* name;
    Check check;
    std::optional<double> value;
    const char* verdict; // empty: passes
};

// gtest prints a parameter with this, so a failing row shows its name rather than raw bytes.
void PrintTo(const VerdictCase& c, std::ostream* os)
{
    *os << c.name;
}

class Verdict : public testing::TestWithParam<VerdictCase>
{
};

TEST_P(Verdict, saysWhyAValueFails)
{
    const VerdictCase& c = GetParam();
    // Comparing as std::string makes a mismatch print both texts in full.
    EXPECT_EQ(failedCheck(c.check, c.value).toStdString(), c.verdict);
}

// Shortens the absent fields of a Check in the rows below.
constexpr std::nullopt_t kNone = std::nullopt;

// A Check is listed as quantity, min, max, then the nominal value and tolerance that distance
// verdicts print, e.g. "(10.00 ± 0.05)". A value equal to a bound passes, as overshootAtMax shows
// with 5.0 against max 5.0. The bound is printed with the digits it was given (5.0, 10.005,
// 0.0125), and the value with enough digits to differ from it, e.g. 5.04 or 0.01251.
INSTANTIATE_TEST_SUITE_P(
    Checks, Verdict,
    testing::Values(
        VerdictCase{"overshootAboveMax",
                    {Quantity::Overshoot, kNone, 5.0, kNone, kNone},
                    7.2,
                    "overshoot 7.2 % > 5.0 %"},
        VerdictCase{"overshootAtMax", {Quantity::Overshoot, kNone, 5.0, kNone, kNone}, 5.0, ""},
        VerdictCase{"settlingBelowMin",
                    {Quantity::SettlingTime, 0.5, kNone, kNone, kNone},
                    0.25,
                    "settling time 0.250 s < 0.500 s"},
        // 10.0 - 0.05 lies a hair above 9.95 in binary: a whole-count edge still passes.
        VerdictCase{"distanceOnTheEdge",
                    {Quantity::Distance, 10.0 - 0.05, 10.0 + 0.05, 10.0, 0.05},
                    9.95,
                    ""},
        VerdictCase{"distanceOutside",
                    {Quantity::Distance, 9.95, 10.05, 10.0, 0.05},
                    9.94,
                    "distance 9.94 < 9.95 (10.00 ± 0.05)"},
        VerdictCase{"toAbove", {Quantity::To, kNone, 1.0, kNone, kNone}, 1.01, "to 1.01 > 1.00"},
        VerdictCase{"deadTimeNotMeasured",
                    {Quantity::DeadTime, kNone, 0.1, kNone, kNone},
                    kNone,
                    "dead time not measured"},
        VerdictCase{"riseTimeInside", {Quantity::RiseTime, 0.1, 0.2, kNone, kNone}, 0.15, ""},
        // The digits that decide: the table's one decimal would read "5.0 % > 5.0 %".
        VerdictCase{"overshootJustAbove",
                    {Quantity::Overshoot, kNone, 5.0, kNone, kNone},
                    5.04,
                    "overshoot 5.04 % > 5.0 %"},
        VerdictCase{"boundFinerThanACount",
                    {Quantity::Distance, 10.01 - 0.005, 10.01 + 0.005, 10.01, 0.005},
                    10.0,
                    "distance 10.000 < 10.005 (10.01 ± 0.005)"},
        VerdictCase{"timeBoundAsGiven",
                    {Quantity::DeadTime, kNone, 0.0125, kNone, kNone},
                    0.01251,
                    "dead time 0.01251 s > 0.0125 s"}));

TEST(Measurements, readTheMovesTableValuesInOrder)
{
    // Rise and settling time stay unset, so the text must show "-" for them; overshoot 3.24 is
    // printed to one decimal as 3.2.
    Move move;
    move.status = MoveStatus::Settled;
    move.to = 10;
    move.distance = 9.5;
    move.deadTime = 0.01;
    move.overshootPercent = 3.24;
    const Measurements values = measurementsOf(move);
    EXPECT_EQ(measurementsText(values).toStdString(),
              "to 10.00, distance 9.50, dead time 0.010 s, rise time -, overshoot 3.2 %, settling "
              "time -");
}

TEST(Spread, takesNearestRankPercentiles)
{
    QList<double> values;
    // Filling from 20 down to 1 means spreadOf must sort before ranking.
    for (int i = 20; i >= 1; --i)
        values.append(i);
    // Nearest rank over 20 values: the median is rank ceil(0.5 × 20) = 10, giving 10, and p95 is
    // rank ceil(0.95 × 20) = 19, giving 19.
    const auto spread = spreadOf(values);
    ASSERT_TRUE(spread);
    EXPECT_EQ(spread->min, 1);
    EXPECT_EQ(spread->median, 10);
    EXPECT_EQ(spread->p95, 19);
    EXPECT_EQ(spread->max, 20);
    // An empty list has no spread, and a single value is every percentile of itself.
    EXPECT_FALSE(spreadOf({}));
    EXPECT_EQ(spreadOf({4.0})->p95, 4.0);
}

} // namespace
} // namespace dravix::testplan

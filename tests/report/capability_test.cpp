/*
 * Checks capabilityOf against figures worked by hand. For each value list and pair of optional
 * limits it checks the count, the mean and the sample sigma. It also checks Ppk from that sigma
 * and Cpk from a within sigma, the mean moving range divided by 1.128. The cases cover run order,
 * one-sided limits, values outside the limits, zero or rounding-only spread, a single value, no
 * limits and no values; where a figure is undefined, the optional result must be empty. A separate
 * test checks the order statistics on twenty values.
 */
#include "capability.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dravix::report {
namespace {

// Worked by hand: {9.9, 10.0, 10.1} has mean 10.0 and sample sigma sqrt(0.02 / 2) = 0.1; in
// that order its moving ranges are 0.1 and 0.1, so the within sigma is 0.1 / 1.128.
struct CapabilityCase
{
    const char* name;
    // Order matters only for Cpk, whose moving ranges are the differences between neighbours in
    // this list.
    QList<double> values; // run order
    // Braced as {lower, upper}; either side may be std::nullopt.
    Limits limits;
    qsizetype n;
    double mean;
    // Sample sigma with n − 1 in the divisor, e.g. sqrt(0.02 / 2) = 0.1 for {9.9, 10.0, 10.1}.
    std::optional<double> sigma;
    // The mean's distance to the nearer limit over three overall sigmas, e.g. 0.6 / 0.3 = 2.0.
    std::optional<double> ppk;
    std::optional<double> cpk;
};

void PrintTo(const CapabilityCase& c, std::ostream* os)
{
    *os << c.name;
}

class CapabilityTable : public testing::TestWithParam<CapabilityCase>
{
};

void expectNear(std::optional<double> actual, std::optional<double> expected, const char* what)
{
    // Comparing presence first means the dereference below runs only when both sides hold a value.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        // The 1e-9 tolerance absorbs rounding between the hand formulas and the computed ones.
        EXPECT_NEAR(*actual, *expected, 1e-9) << what;
    }
}

TEST_P(CapabilityTable, matchesTheHandWorkedFigures)
{
    const CapabilityCase& c = GetParam();
    const Capability result = capabilityOf(c.values, c.limits);
    EXPECT_EQ(result.n, c.n);
    EXPECT_NEAR(result.mean, c.mean, 1e-9);
    expectNear(result.sigma, c.sigma, "sigma");
    expectNear(result.ppk, c.ppk, "Ppk");
    expectNear(result.cpk, c.cpk, "Cpk");
}

// Four values each 0.0564 from the mean 10.0 give squared deviations summing to 4 · 0.0564²,
// divided by n − 1 = 3.
const double kAlternatingSigma = std::sqrt(4 * 0.0564 * 0.0564 / 3);

INSTANTIATE_TEST_SUITE_P(
    HandWorked, CapabilityTable,
    testing::Values(
        // 0.6 to either limit is 3 sigma twice over.
        CapabilityCase{"centredBetweenTwoLimits",
                       {9.9, 10.0, 10.1},
                       {9.4, 10.6},
                       3,
                       10.0,
                       0.1,
                       2.0,
                       0.6 / (3 * 0.1 / 1.128)},
        // The same values in another order: the same Ppk, but ranges 0.2 and 0.1.
        CapabilityCase{"runOrderMovesOnlyCpk",
                       {9.9, 10.1, 10.0},
                       {9.4, 10.6},
                       3,
                       10.0,
                       0.1,
                       2.0,
                       0.6 / (3 * 0.15 / 1.128)},
        // Every moving range 0.1128: a within sigma of exactly 0.1 and Cpk 2.0.
        CapabilityCase{"alternatingGivesCpkTwo",
                       {9.9436, 10.0564, 9.9436, 10.0564},
                       {9.4, 10.6},
                       4,
                       10.0,
                       kAlternatingSigma,
                       0.6 / (3 * kAlternatingSigma),
                       2.0},
        CapabilityCase{"nearerTheUpperLimit",
                       {10.2, 10.3, 10.4},
                       {9.4, 10.6},
                       3,
                       10.3,
                       0.1,
                       1.0,
                       0.3 / (3 * 0.1 / 1.128)},
        CapabilityCase{"nearerTheLowerLimit",
                       {9.6, 9.7, 9.8},
                       {9.4, 10.6},
                       3,
                       9.7,
                       0.1,
                       1.0,
                       0.3 / (3 * 0.1 / 1.128)},
        CapabilityCase{"upperLimitOnlyIsCpu",
                       {9.9, 10.0, 10.1},
                       {std::nullopt, 10.6},
                       3,
                       10.0,
                       0.1,
                       2.0,
                       0.6 / (3 * 0.1 / 1.128)},
        CapabilityCase{"lowerLimitOnlyIsCpl",
                       {9.9, 10.0, 10.1},
                       {9.7, std::nullopt},
                       3,
                       10.0,
                       0.1,
                       1.0,
                       0.3 / (3 * 0.1 / 1.128)},
        CapabilityCase{"outsideTheLimitIsNegative",
                       {11.9, 12.0, 12.1},
                       {9.4, 10.6},
                       3,
                       12.0,
                       0.1,
                       -1.4 / 0.3,
                       -1.4 / (3 * 0.1 / 1.128)},
        CapabilityCase{"noSpreadIsNotDefined",
                       {10.0, 10.0, 10.0},
                       {9.4, 10.6},
                       3,
                       10.0,
                       0.0,
                       std::nullopt,
                       std::nullopt},
        // 0.1 + 0.2 and 0.3 differ in the last bit: still no spread.
        CapabilityCase{"roundingIsNoSpread",
                       {0.1 + 0.2, 0.3, 0.3},
                       {0.0, 1.0},
                       3,
                       0.3,
                       0.0,
                       std::nullopt,
                       std::nullopt},
        CapabilityCase{"oneValueIsNotDefined",
                       {10.0},
                       {9.4, 10.6},
                       1,
                       10.0,
                       std::nullopt,
                       std::nullopt,
                       std::nullopt},
        CapabilityCase{
            "noLimitIsNotDefined", {9.9, 10.0, 10.1}, {}, 3, 10.0, 0.1, std::nullopt, std::nullopt},
        CapabilityCase{
            "noValues", {}, {9.4, 10.6}, 0, 0.0, std::nullopt, std::nullopt, std::nullopt}));

// The values are appended from 20 down to 1, so the function must sort them. With nearest rank on
// 20 values, the median is rank ceil(0.5 · 20) = 10, giving 10. The 95th percentile is rank
// ceil(0.95 · 20) = 19, giving 19.
TEST(CapabilitySpread, isNearestRankLikeDravixTest)
{
    QList<double> values;
    for (int i = 20; i >= 1; --i)
        values.append(i);
    // No limits are given, so only the spread figures are checked here.
    const Capability c = capabilityOf(values, {});
    EXPECT_EQ(c.min, 1);
    EXPECT_EQ(c.median, 10);
    EXPECT_EQ(c.p95, 19);
    EXPECT_EQ(c.max, 20);
}

} // namespace
} // namespace dravix::report

/*
 * Turns one quantity's values, in run order, into the figures of a Capability: the spread from
 * testplan::spreadOf, the mean, the sample sigma and the sigma from moving ranges. Ppk and Cpk
 * then come from these two sigmas against the limits. Both indices use indexOf, so they differ
 * only in the sigma they are given.
 */
#include "capability.h"

#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace dravix::report {
namespace {

// The smaller distance to a limit in sigmas over three: Cpk = min(Cpu, Cpl).
[[nodiscard]] std::optional<double> indexOf(double mean, std::optional<double> sigma,
                                            const Limits& limits)
{
    // No index without a positive sigma or a limit. A zero sigma, set below when the values do not
    // spread, lands here and leaves the index empty instead of dividing by zero.
    if (!sigma || *sigma <= 0 || !limits.any())
        return std::nullopt;
    std::optional<double> index;
    if (limits.upper)
        index = (*limits.upper - mean) / (3 * *sigma);
    if (limits.lower) {
        const double lower = (mean - *limits.lower) / (3 * *sigma);
        // With both limits the nearer one wins: mean 5, sigma 1 and limits 0 and 8 give Cpu 1 and
        // Cpl 1.67, so the index is 1.
        index = index ? std::min(*index, lower) : lower;
    }
    return index;
}

} // namespace

Capability capabilityOf(const QList<double>& valuesInRunOrder, const Limits& limits)
{
    Capability result;
    const QList<double>& values = valuesInRunOrder;
    result.n = values.size();
    const std::optional<testplan::Spread> spread = testplan::spreadOf(values);
    // When spreadOf gives nothing, only n is set and every other figure keeps its default.
    if (!spread)
        return result;
    result.min = spread->min;
    result.median = spread->median;
    result.p95 = spread->p95;
    result.max = spread->max;
    const auto n = double(values.size());
    result.mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    if (values.size() < 2)
        return result;
    double squares = 0;
    double ranges = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        squares += (values.at(i) - result.mean) * (values.at(i) - result.mean);
        if (i > 0)
            ranges += std::abs(values.at(i) - values.at(i - 1));
    }
    result.sigma = std::sqrt(squares / (n - 1));
    // There are n - 1 moving ranges: values 1, 3, 2 give ranges 2 and 1, a mean of 1.5, and a
    // within sigma of 1.5 / 1.128 ≈ 1.33.
    result.withinSigma = ranges / (n - 1) / kMovingRangeD2;
    // Rounding leaves a trace of spread in equal values; a spread that small is none.
    const double scale = std::max(std::abs(result.max), std::abs(result.min));
    // The test is relative to the largest magnitude, so values near 1e6 that differ by 1e-9 count
    // as equal.
    if (result.max - result.min <= 1e-12 * scale) {
        result.sigma = 0.0;
        result.withinSigma = 0.0;
    }
    result.ppk = indexOf(result.mean, result.sigma, limits);
    result.cpk = indexOf(result.mean, result.withinSigma, limits);
    return result;
}

} // namespace dravix::report

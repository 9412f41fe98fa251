#pragma once

#include <QList>

#include <optional>

namespace dravix::report {

// A quantity's limits; either end may be open.
struct Limits
{
    std::optional<double> lower;
    std::optional<double> upper;

    [[nodiscard]] bool any() const { return lower || upper; }
};

// How one quantity spread over its runs, and how well it fits its limits.
struct Capability
{
    qsizetype n = 0;
    double mean = 0;
    std::optional<double> sigma; // sample standard deviation
    double min = 0;
    double median = 0;
    double p95 = 0;
    double max = 0;
    // Against the sample sigma: the long-term spread.
    std::optional<double> ppk;
    // Against the average moving range / 1.128: the short-term spread between neighbours.
    std::optional<double> cpk;
    std::optional<double> withinSigma;
};

// The sigma of individual values from neighbours in run order (d2 of a range of two).
inline constexpr double kMovingRangeD2 = 1.128;

// Values in run order. One-sided with one limit; Ppk and Cpk stay empty with fewer than two
// values, no spread or no limit. Empty values give n = 0 and nothing else.
[[nodiscard]] Capability capabilityOf(const QList<double>& valuesInRunOrder, const Limits& limits);

} // namespace dravix::report

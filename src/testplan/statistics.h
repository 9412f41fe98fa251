#pragma once

#include <QList>

#include <optional>

namespace dravix::testplan {

// How one measured value spread over a step's runs.
struct Spread
{
    double min = 0;
    double median = 0;
    double p95 = 0;
    double max = 0;
};

// Nearest-rank percentiles, so each figure is a value that was measured; none when empty.
[[nodiscard]] std::optional<Spread> spreadOf(QList<double> values);

} // namespace dravix::testplan

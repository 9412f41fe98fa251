#include "statistics.h"

#include <algorithm>
#include <cmath>

namespace dravix::testplan {
namespace {

// The smallest value with at least `percent` of them at or below it.
[[nodiscard]] double rank(const QList<double>& sorted, double percent)
{
    const auto n = double(sorted.size());
    const auto index = qsizetype(std::ceil(percent / 100.0 * n)) - 1;
    return sorted.at(std::clamp<qsizetype>(index, 0, sorted.size() - 1));
}

} // namespace

std::optional<Spread> spreadOf(QList<double> values)
{
    if (values.isEmpty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    return Spread{values.front(), rank(values, 50), rank(values, 95), values.back()};
}

} // namespace dravix::testplan

#pragma once

#include "runrecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace dravix::report {

// One measurement of one case in two runs, and second - first.
struct PairRow
{
    QString step;
    int repeat = 1;
    QString measurement;
    QString unit;
    std::optional<double> first;
    std::optional<double> second;

    [[nodiscard]] std::optional<double> difference() const
    {
        if (first && second)
            return *second - *first;
        return std::nullopt;
    }
};

// Every case's every measurement of the two runs, matched by step and repeat: the first
// run's order, then whatever only the second has.
[[nodiscard]] QList<PairRow> sideBySide(const RunRecord& first, const RunRecord& second);

} // namespace dravix::report

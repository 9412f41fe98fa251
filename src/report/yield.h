#pragma once

#include "runrecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace dravix::report {

// One drive's runs of a plan: whether its first and its last run passed.
struct DutYield
{
    QString dut;
    qsizetype runs = 0;
    bool firstPassed = false;
    bool lastPassed = false;

    [[nodiscard]] qsizetype retests() const { return runs - 1; }
};

// The yield of a set of runs, per drive and over all drives.
struct YieldSummary
{
    QList<DutYield> duts;      // in the order each was first tested
    qsizetype unnamedRuns = 0; // runs without a DUT name: no drive to count them against

    [[nodiscard]] std::optional<double> firstPassYield() const;
    [[nodiscard]] std::optional<double> finalYield() const;
    [[nodiscard]] qsizetype retests() const;
};

// Records oldest first; a run passed when its outcome is PASS.
[[nodiscard]] YieldSummary yieldOf(const QList<const RunRecord*>& recordsByStart);

} // namespace dravix::report

#pragma once

#include "goldencomparison.h"
#include "planstatistics.h"
#include "recordset.h"
#include "runpair.h"
#include "yield.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace dravix::report {

// Everything a report shows, worked out once from the records read. It holds pointers into
// its own records, so it is neither copied nor moved.
struct Report final
{
    // With `pairUp` and exactly two records, the two are also put side by side.
    Report(RecordSet set, std::optional<RunRecord> golden, std::optional<double> envelope,
           bool pairUp);
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    Report(Report&&) = delete;
    Report& operator=(Report&&) = delete;
    ~Report() = default;

    QList<RunRecord> records; // oldest first
    QStringList problems;     // the files skipped and why
    QList<PlanGroup> groups;
    QList<YieldSummary> yields; // one per group
    QStringList notes;          // descriptions shared by different plans
    std::optional<RunRecord> golden;
    std::optional<GoldenComparison> comparison;
    QList<PairRow> pair; // empty unless two records are put side by side
};

} // namespace dravix::report

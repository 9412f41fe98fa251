/*
 * Works out every part of a report once, in the constructor, from the records it then keeps.
 */
#include "report.h"

namespace dravix::report {

Report::Report(RecordSet set, std::optional<RunRecord> goldenRecord, std::optional<double> envelope,
               bool pairUp)
    : records(std::move(set.records)), problems(std::move(set.problems)),
      golden(std::move(goldenRecord))
{
    // Grouping reads the member records, after they were moved in, since the groups point into
    // them.
    groups = groupByPlan(records);
    yields.reserve(groups.size());
    for (const PlanGroup& group : groups)
        yields.append(yieldOf(group.records));
    notes = sharedDescriptions(groups);
    if (golden)
        comparison = compareWithGolden(*golden, records, envelope);
    if (pairUp && records.size() == 2)
        pair = sideBySide(records.at(0), records.at(1));
}

} // namespace dravix::report

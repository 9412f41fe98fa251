/*
 * Sums up yield per drive. yieldOf walks the records oldest first and keeps one DutYield per DUT
 * name, in first-seen order, found through a name-to-index hash. The shares count drives, not
 * runs.
 */
#include "yield.h"

#include <QHash>

#include <algorithm>

namespace dravix::report {
namespace {

[[nodiscard]] std::optional<double> shareOf(const QList<DutYield>& duts,
                                            bool (*counted)(const DutYield&))
{
    // No drive gives no yield rather than a division of 0 by 0.
    if (duts.isEmpty())
        return std::nullopt;
    // With three drives of which two are counted, the share is 2/3, about 0.667.
    return double(std::count_if(duts.begin(), duts.end(), counted)) / double(duts.size());
}

} // namespace

std::optional<double> YieldSummary::firstPassYield() const
{
    return shareOf(duts, [](const DutYield& d) { return d.firstPassed; });
}

std::optional<double> YieldSummary::finalYield() const
{
    return shareOf(duts, [](const DutYield& d) { return d.lastPassed; });
}

qsizetype YieldSummary::retests() const
{
    qsizetype total = 0;
    for (const DutYield& d : duts)
        total += d.retests();
    return total;
}

YieldSummary yieldOf(const QList<const RunRecord*>& recordsByStart)
{
    YieldSummary summary;
    QHash<QString, qsizetype> index;
    for (const RunRecord* record : recordsByStart) {
        // A blank or whitespace-only DUT name is counted apart and kept out of every share.
        if (record->dut.trimmed().isEmpty()) {
            ++summary.unnamedRuns;
            continue;
        }
        const bool passed = record->outcome == QLatin1String("PASS");
        auto found = index.constFind(record->dut);
        if (found == index.constEnd()) {
            index.insert(record->dut, summary.duts.size());
            // The first run sets firstPassed for good; later runs only raise runs and set
            // lastPassed. A drive that failed and then passed counts in the final yield but not in
            // the first-pass yield.
            summary.duts.append(DutYield{record->dut, 1, passed, passed});
            continue;
        }
        DutYield& dut = summary.duts[*found];
        ++dut.runs;
        dut.lastPassed = passed;
    }
    return summary;
}

} // namespace dravix::report

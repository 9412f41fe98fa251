/*
 * Builds the plain-text console summary. consoleReport writes the record count and notes, then for
 * each plan group its heading, statistics table and yield, then the golden comparison and the
 * side-by-side pair when the report carries them. Each section is a TextTable rendered as aligned
 * text. Values go through valueText, indexText and percentText, so units and missing figures read
 * the same in every section. report.yields is indexed by the group's position, so it must hold an
 * entry for each group.
 */
#include "consolereport.h"

#include "numberformat.h"
#include "texttable.h"

#include <QFileInfo>

namespace dravix::report {
namespace {

[[nodiscard]] QString passedText(const StepStatistics& step)
{
    // Passed cases over all cases of the step, e.g. 9/10.
    return QStringLiteral("%1/%2").arg(step.passed).arg(step.cases);
}

[[nodiscard]] QString statisticsText(const PlanGroup& group)
{
    TextTable table({QStringLiteral("step"), QStringLiteral("measurement"), QStringLiteral("unit"),
                     QStringLiteral("passed"), QStringLiteral("n"), QStringLiteral("mean"),
                     QStringLiteral("sigma"), QStringLiteral("min"), QStringLiteral("median"),
                     QStringLiteral("p95"), QStringLiteral("max"), QStringLiteral("LSL"),
                     QStringLiteral("USL"), QStringLiteral("Ppk"), QStringLiteral("Cpk")},
                    3);
    for (const StepStatistics& step : group.steps) {
        // The step's name and passed count go only on the row of its first measurement; the
        // following rows leave them blank so the rows read as one group.
        bool first = true;
        for (const MeasurementStatistics& m : step.measurements) {
            const Capability& c = m.capability;
            const bool any = c.n > 0;
            // With no values the Capability's plain figures are still zero, so they print as "-".
            // Sigma, the limits and the indices are optionals and go to valueText and indexText as
            // they are.
            const auto figure = [&](double value, int extra = 0) {
                return any ? valueText(value, m.unit, extra) : QStringLiteral("-");
            };
            table.addRow({first ? step.name : QString(), m.name, m.unit,
                          first ? passedText(step) : QString(), QString::number(c.n),
                          figure(c.mean, 1), valueText(c.sigma, m.unit, 1), figure(c.min),
                          figure(c.median), figure(c.p95), figure(c.max),
                          valueText(m.limits.lower, m.unit), valueText(m.limits.upper, m.unit),
                          indexText(c.ppk), indexText(c.cpk)});
            first = false;
        }
        // A step without measurements still gets a row, so its pass count is shown.
        if (step.measurements.isEmpty())
            table.addRow({step.name, QString(), QString(), passedText(step)});
    }
    return table.text(QStringLiteral("  "));
}

[[nodiscard]] QString yieldText(const YieldSummary& yield)
{
    QString text;
    if (yield.duts.isEmpty()) {
        text = QStringLiteral("  yield: no run names its DUT\n");
    } else {
        // Counts the DUTs for which the given predicate holds. A plain function pointer is enough
        // because the lambdas passed to it capture nothing.
        const auto count = [&](bool (*counted)(const DutYield&)) {
            return std::count_if(yield.duts.begin(), yield.duts.end(), counted);
        };
        text = QStringLiteral("  yield: %1 DUTs, first pass %2 (%3), final %4 (%5), %6 retests\n")
                   .arg(yield.duts.size())
                   .arg(percentText(yield.firstPassYield()))
                   .arg(count([](const DutYield& d) { return d.firstPassed; }))
                   .arg(percentText(yield.finalYield()))
                   .arg(count([](const DutYield& d) { return d.lastPassed; }))
                   .arg(yield.retests());
        // A line per drive while it fits a screen; the HTML lists them all.
        constexpr qsizetype kListed = 30;
        TextTable table({QStringLiteral("DUT"), QStringLiteral("runs"), QStringLiteral("first"),
                         QStringLiteral("last"), QStringLiteral("retests")},
                        1);
        const auto verdict = [](bool passed) {
            return passed ? QStringLiteral("PASS") : QStringLiteral("FAIL");
        };
        // Only the first kListed DUTs get a row, and the line after the table counts the rest: 45
        // DUTs list 30, then "... and 15 more".
        for (qsizetype i = 0; i < std::min(yield.duts.size(), kListed); ++i) {
            const DutYield& d = yield.duts.at(i);
            table.addRow({d.dut, QString::number(d.runs), verdict(d.firstPassed),
                          verdict(d.lastPassed), QString::number(d.retests())});
        }
        text += table.text(QStringLiteral("    "));
        if (yield.duts.size() > kListed)
            text += QStringLiteral("    ... and %1 more DUTs (all in the HTML report)\n")
                        .arg(yield.duts.size() - kListed);
    }
    // Unnamed runs are reported outside the branch, so they appear even when no run names its DUT.
    if (yield.unnamedRuns > 0)
        text += QStringLiteral("  %1 runs without a DUT name are not in the yield\n")
                    .arg(yield.unnamedRuns);
    return text;
}

[[nodiscard]] QString comparisonText(const GoldenComparison& comparison)
{
    QString text = QStringLiteral("\nAgainst the golden run %1").arg(comparison.goldenFile);
    // The envelope appears in the heading only when one was given, and is printed without a unit.
    if (comparison.envelope)
        text += QStringLiteral(" (envelope %1)").arg(valueText(*comparison.envelope, {}));
    text += QStringLiteral(": the largest departure from its move, per run and step\n");
    for (const QString& file : comparison.withoutReadings)
        text += QStringLiteral("  %1 has no readings: not compared\n").arg(file);
    TextTable table({QStringLiteral("run"), QStringLiteral("DUT"), QStringLiteral("started"),
                     QStringLiteral("step"), QStringLiteral("moves"), QStringLiteral("departure"),
                     QStringLiteral("at s"), QStringLiteral("verdict")},
                    4);
    for (const RunComparison& run : comparison.runs)
        for (const StepDeparture& step : run.steps) {
            QString verdict = QStringLiteral("-");
            // The verdict stays "-" without an envelope or without a departure for the step. A
            // departure exactly equal to the envelope passes.
            if (comparison.envelope && step.departure)
                verdict = step.departure->size <= *comparison.envelope ? QStringLiteral("PASS")
                                                                       : QStringLiteral("FAIL");
            // run.record points into the records the comparison was built from, so those must
            // still be alive here.
            table.addRow(
                {QFileInfo(run.record->fileName).fileName(), run.record->dut,
                 timeText(run.record->started), step.step, QString::number(step.moves.size()),
                 step.departure ? valueText(step.departure->size, {}) : QStringLiteral("-"),
                 step.departure ? valueText(step.departure->atSeconds, QStringLiteral("s"))
                                : QStringLiteral("-"),
                 verdict});
        }
    text += table.text(QStringLiteral("  "));
    // The runs within the envelope are the runs minus outsideEnvelope(). Files without readings
    // are not among the runs, so they count in neither figure.
    if (comparison.envelope)
        text += QStringLiteral("  %1 of %2 runs within the envelope\n")
                    .arg(comparison.runs.size() - comparison.outsideEnvelope())
                    .arg(comparison.runs.size());
    return text;
}

[[nodiscard]] QString pairText(const Report& report)
{
    // At least two records are required: the pair's file names come from the first two entries of
    // report.records.
    QString text = QStringLiteral("\nSide by side: %1 (first) and %2 (second)\n")
                       .arg(QFileInfo(report.records.at(0).fileName).fileName(),
                            QFileInfo(report.records.at(1).fileName).fileName());
    TextTable table({QStringLiteral("step"), QStringLiteral("repeat"),
                     QStringLiteral("measurement"), QStringLiteral("unit"), QStringLiteral("first"),
                     QStringLiteral("second"), QStringLiteral("second - first")},
                    4);
    for (const PairRow& row : report.pair)
        table.addRow({row.step, QString::number(row.repeat), row.measurement, row.unit,
                      valueText(row.first, row.unit), valueText(row.second, row.unit),
                      valueText(row.difference(), row.unit)});
    // The last column is PairRow::difference(), headed second - first.
    return text + table.text(QStringLiteral("  "));
}

} // namespace

QString timeText(const QDateTime& time)
{
    // Times are converted to UTC before formatting, so runs recorded under different offsets read
    // on one scale.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC");
}

QString planHeading(const PlanGroup& group)
{
    return QStringLiteral("Plan %1: %2 runs, %3 to %4")
        .arg(group.label())
        .arg(group.records.size())
        .arg(timeText(group.records.front()->started), timeText(group.records.back()->started));
}

QString consoleReport(const Report& report)
{
    // The skipped count refers to problems printed earlier, which this text does not repeat.
    QString text = QStringLiteral("%1 records read").arg(report.records.size());
    if (!report.problems.isEmpty())
        text += QStringLiteral("; %1 skipped (named above)").arg(report.problems.size());
    text += u'\n';
    for (const QString& note : report.notes)
        text += QStringLiteral("note: ") + note + u'\n';
    for (qsizetype g = 0; g < report.groups.size(); ++g) {
        const PlanGroup& group = report.groups.at(g);
        text += u'\n' + planHeading(group) + u'\n';
        text += statisticsText(group);
        text += yieldText(report.yields.at(g));
    }
    if (report.comparison)
        text += comparisonText(*report.comparison);
    if (!report.pair.isEmpty())
        text += pairText(report);
    return text;
}

} // namespace dravix::report

/*
 * Builds the plain-text reports of a plan's run: one line per case, a per-step summary of how each
 * measured quantity spread over its repeats, and a dry-run schedule. summaryText pairs each result
 * with the Measurements at the same index and hands each quantity's values to spreadOf. dryRunText
 * walks the plan's steps once per repeat and adds up waits, delays and timeouts into the latest
 * time each step can start.
 */
#include "runreport.h"

#include "statistics.h"

#include <QStringList>

namespace dravix::testplan {
namespace {

[[nodiscard]] QString secondsText(double seconds)
{
    // Three decimals and a unit, so 1.5 becomes "1.500 s".
    return QString::number(seconds, 'f', 3) + QStringLiteral(" s");
}

} // namespace

QString caseLine(const CaseResult& result, int repeats)
{
    QString line = QStringLiteral("%1 %2/%3  %4")
                       .arg(result.step)
                       .arg(result.repeat)
                       .arg(repeats)
                       .arg(outcomeWord(result.outcome));
    // A passed case never shows its message, even when it has one.
    if (result.outcome != CaseResult::Outcome::Passed && !result.message.isEmpty())
        line += QStringLiteral("  ") + result.message;
    if (!result.measured.isEmpty())
        line += QStringLiteral("  [%1]").arg(result.measured);
    return line;
}

QString summaryText(const Plan& plan, const QList<CaseResult>& results,
                    const QList<Measurements>& values)
{
    QStringList lines;
    for (const Step& step : plan.steps) {
        if (!step.isCase())
            continue;
        int runs = 0;
        int passes = 0;
        // One list per quantity in kQuantities order, so q indexes both these columns and each
        // result's Measurements.
        std::array<QList<double>, kQuantities.size()> columns;
        for (qsizetype i = 0; i < results.size(); ++i) {
            const CaseResult& result = results.at(i);
            // Results are matched to the step by name; NotRun results count neither as runs nor
            // towards the spreads. values must have at least as many entries as results, since
            // values.at(i) is read for each one counted.
            if (result.step != step.name || result.outcome == CaseResult::Outcome::NotRun)
                continue;
            ++runs;
            passes += result.outcome == CaseResult::Outcome::Passed ? 1 : 0;
            for (std::size_t q = 0; q < kQuantities.size(); ++q) {
                // A quantity the case did not measure is left out, so a column can hold fewer
                // values than there were runs.
                if (const auto& value = values.at(i).at(q))
                    columns.at(q).append(*value);
            }
        }
        lines.append(QStringLiteral("%1: %2 runs, %3 passed").arg(step.name).arg(runs).arg(passes));
        for (std::size_t q = 0; q < kQuantities.size(); ++q) {
            const Quantity quantity = kQuantities.at(q).quantity;
            const auto spread = spreadOf(columns.at(q));
            // A quantity that no run of this step measured gets no line.
            if (!spread)
                continue;
            const auto text = [&](double v) { return formatQuantity(quantity, v); };
            lines.append(QStringLiteral("  %1  min %2  median %3  p95 %4  max %5")
                             .arg(quantityKey(quantity).leftJustified(15), text(spread->min),
                                  text(spread->median), text(spread->p95), text(spread->max)));
        }
    }
    return lines.join(u'\n') + u'\n';
}

QString dryRunText(const Plan& plan, const QString& portName)
{
    QStringList lines;
    lines.append(
        QStringLiteral("dry run: nothing is sent. On %1, %2 time(s) %3 step(s); each "
                       "time is the latest the step starts, once the drive has been heard:")
            .arg(portName)
            .arg(plan.repeat)
            .arg(plan.steps.size()));
    // Seconds since the port opened, as a running total over every repeat.
    double at = 0;
    for (int r = 1; r <= plan.repeat; ++r) {
        for (const Step& step : plan.steps) {
            QString what;
            if (step.isWait()) {
                what = QStringLiteral("waits %1").arg(secondsText(step.waitSeconds));
                lines.append(QStringLiteral("%1  %2 %3/%4  %5")
                                 .arg(secondsText(at).rightJustified(12), step.name)
                                 .arg(r)
                                 .arg(plan.repeat)
                                 .arg(what));
                // A wait adds only its own length: no delay and no timeout.
                at += step.waitSeconds;
                continue;
            }
            // For example, at 2.0 with a delay of 0.5 and a timeout of 2: the step is listed at
            // 2.5 and the next one starts from 4.5.
            at += step.delaySeconds;
            const QString after =
                step.judged ? QStringLiteral(", then waits up to %1 for it to come to rest")
                                  .arg(secondsText(step.timeoutSeconds))
                            : QStringLiteral(" (not judged)");
            lines.append(QStringLiteral("%1  %2 %3/%4  sends %5%6")
                             .arg(secondsText(at).rightJustified(12), step.name)
                             .arg(r)
                             .arg(plan.repeat)
                             .arg(step.command->wireText(), after));
            // The whole timeout is added whether the step is judged or not, so each time is an
            // upper bound.
            at += step.timeoutSeconds;
        }
    }
    // The last line gives the total, the latest the whole run can end.
    lines.append(QStringLiteral("%1  end at the latest").arg(secondsText(at).rightJustified(12)));
    return lines.join(u'\n') + u'\n';
}

} // namespace dravix::testplan

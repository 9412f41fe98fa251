/*
 * Builds the whole report as one UTF-8 HTML page. The page starts with a fixed print stylesheet,
 * the run count, skipped problems and notes. Each plan group then gets a statistics table, a yield
 * section and trend charts, and optional golden-run and two-run sections follow. `row` escapes
 * every cell it is given, and sentences built with `arg` escape their record texts through `e`.
 * Chart SVG goes into `figure` unescaped because it is markup. `report.groups` and `report.yields`
 * are read with the same index, so there must be at least one yield per group.
 */
#include "htmlreport.h"

#include "consolereport.h"
#include "numberformat.h"
#include "svgchart.h"

#include <QFileInfo>

namespace dravix::report {
namespace {

// Print rules for A4: the break-inside lines keep a section, figure or `.keep` block on one page,
// and `nowrap` keeps table figures on one line. The `.t` and `.fail` classes are the ones `row`
// sets, and `.note` is the one the notes and skipped-file lines use.
constexpr auto kStyle = R"(
@page { size: A4; margin: 14mm 12mm; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 9.5pt;
  color: #202020; max-width: 186mm; margin: 1em auto; }
h1 { font-size: 15pt; margin: 0 0 2mm; }
h2 { font-size: 12pt; margin: 5mm 0 2mm; border-bottom: 1px solid #999; }
h3 { font-size: 10pt; margin: 3mm 0 1mm; }
section, figure, .keep { page-break-inside: avoid; break-inside: avoid; }
figure { margin: 2mm 0 4mm; }
figure svg { width: 100%; height: auto; display: block; }
table { border-collapse: collapse; font-size: 7.5pt; margin: 1mm 0 3mm; }
th, td { padding: 0.6mm 1.6mm; border-bottom: 1px solid #d0d0d0; text-align: right;
  white-space: nowrap; }
th { background: #eeeeee; }
.t { text-align: left; }
.fail { color: #b71c1c; font-weight: bold; }
.pass { color: #1b5e20; }
.note { color: #8a4b00; }
p { margin: 1mm 0; }
)";

// toHtmlEscaped turns &, <, > and " into entities, so a DUT name or file name from a record cannot
// open a tag in the page.
[[nodiscard]] QString e(const QString& text)
{
    return text.toHtmlEscaped();
}

// A table row; cells are escaped here, the first `textCells` aligned left.
[[nodiscard]] QString row(const QStringList& cells, qsizetype textCells, bool header = false)
{
    // Header rows use th, so they take the grey background from kStyle.
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    QString html = QStringLiteral("<tr>");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QString cls;
        // A cell before `textCells` is text and goes left; a later cell whose whole text is "FAIL"
        // gets the red bold class. For example, row({"a", "FAIL"}, 1) gives <tr><td
        // class="t">a</td><td class="fail">FAIL</td></tr>.
        if (i < textCells)
            cls = QStringLiteral(" class=\"t\"");
        else if (cells.at(i) == QLatin1String("FAIL"))
            cls = QStringLiteral(" class=\"fail\"");
        // %1 appears twice so the opening and closing tag always match; only the cell text is
        // escaped, the class attribute is fixed markup.
        html += QStringLiteral("<%1%2>%3</%1>").arg(tag, cls, e(cells.at(i)));
    }
    return html + QStringLiteral("</tr>\n");
}

[[nodiscard]] QString figure(const SvgChart& chart)
{
    return QStringLiteral("<figure>") + chart.svg() + QStringLiteral("</figure>\n");
}

// One row per measurement. The step name and its passed/cases count appear only on a step's first
// row, so each step's quantities read as one block under it. The first three columns (step,
// measurement, unit) are text and go left.
[[nodiscard]] QString statisticsTable(const PlanGroup& group)
{
    QString html =
        QStringLiteral("<table>\n") +
        row({QStringLiteral("step"), QStringLiteral("measurement"), QStringLiteral("unit"),
             QStringLiteral("passed"), QStringLiteral("n"), QStringLiteral("mean"),
             QStringLiteral("σ"), QStringLiteral("min"), QStringLiteral("median"),
             QStringLiteral("p95"), QStringLiteral("max"), QStringLiteral("LSL"),
             QStringLiteral("USL"), QStringLiteral("Ppk"), QStringLiteral("Cpk")},
            3, true);
    for (const StepStatistics& step : group.steps) {
        bool first = true;
        for (const MeasurementStatistics& m : step.measurements) {
            const Capability& c = m.capability;
            // With no values (n == 0), mean, min, median, p95 and max have nothing to stand on and
            // print "-". The mean gets one decimal more than the values, and σ takes the same
            // extra decimal through valueText.
            const auto figureOf = [&](double value, int extra = 0) {
                return c.n > 0 ? valueText(value, m.unit, extra) : QStringLiteral("-");
            };
            html +=
                row({first ? step.name : QString(), m.name, m.unit,
                     first ? QStringLiteral("%1/%2").arg(step.passed).arg(step.cases) : QString(),
                     QString::number(c.n), figureOf(c.mean, 1), valueText(c.sigma, m.unit, 1),
                     figureOf(c.min), figureOf(c.median), figureOf(c.p95), figureOf(c.max),
                     valueText(m.limits.lower, m.unit), valueText(m.limits.upper, m.unit),
                     indexText(c.ppk), indexText(c.cpk)},
                    3);
            // Cleared after the first measurement so later rows of the step leave those two cells
            // empty.
            first = false;
        }
    }
    // The note explains the "-" cells: valueText and indexText print "-" for a figure that is not
    // set.
    return html + QStringLiteral("</table>\n<p>Ppk against the sample σ; Cpk against the "
                                 "within-run σ, the average moving range in run order / 1.128; "
                                 "one-sided with one limit; \"-\": not defined (fewer than two "
                                 "values, no spread or no limit).</p>\n");
}

// Without any named DUT there is no table, only a sentence. Otherwise a summary line and a table
// give one row per DUT, and the FAIL verdicts turn red through `row`. Runs without a DUT name are
// counted apart in both cases.
[[nodiscard]] QString yieldSection(const YieldSummary& yield)
{
    QString html = QStringLiteral("<section><h3>Yield</h3>\n");
    if (yield.duts.isEmpty()) {
        html += QStringLiteral("<p>No run names its DUT.</p>\n");
    } else {
        // The chained `arg` calls fill the lowest marker still left. The count fills %1, the two
        // percentages fill %2 and %3 together, and the retests fill %4.
        html += QStringLiteral("<p>%1 DUTs: first-pass yield %2, final yield %3, %4 retests.</p>\n")
                    .arg(yield.duts.size())
                    .arg(e(percentText(yield.firstPassYield())), e(percentText(yield.finalYield())))
                    .arg(yield.retests());
        html += QStringLiteral("<table>\n") +
                row({QStringLiteral("DUT"), QStringLiteral("runs"), QStringLiteral("first run"),
                     QStringLiteral("last run"), QStringLiteral("retests")},
                    1, true);
        // The words must be exactly "PASS" and "FAIL"; `row` matches "FAIL" to set the red class.
        const auto verdict = [](bool passed) {
            return passed ? QStringLiteral("PASS") : QStringLiteral("FAIL");
        };
        for (const DutYield& d : yield.duts)
            html += row({d.dut, QString::number(d.runs), verdict(d.firstPassed),
                         verdict(d.lastPassed), QString::number(d.retests())},
                        1);
        html += QStringLiteral("</table>\n");
    }
    if (yield.unnamedRuns > 0)
        html += QStringLiteral("<p>%1 runs without a DUT name are not in the yield.</p>\n")
                    .arg(yield.unnamedRuns);
    return html + QStringLiteral("</section>\n");
}

// One chart per measurement that has at least one limit and at least one value, plotted against
// run number 1..n. LSL and USL levels are drawn where set, plus a mean level. Levels at mean ± 3σ
// are added only when σ is set and positive; for mean 10 and σ 0.2 they sit at 10.6 and 9.4.
[[nodiscard]] QString trendCharts(const PlanGroup& group)
{
    QString html;
    for (const StepStatistics& step : group.steps)
        for (const MeasurementStatistics& m : step.measurements) {
            const Capability& c = m.capability;
            if (!m.limits.any() || c.n == 0)
                continue;
            // The unit is added as " (mm)" only when there is one, so a unitless axis does not end
            // in "()".
            const QString unit = m.unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m.unit);
            SvgChart chart(QStringLiteral("%1: %2").arg(step.name, m.name),
                           QStringLiteral("run, in the order the runs started"), m.name + unit);
            chart.setWholeNumbersAlongX(true);
            SvgChart::Series values{{}, QLatin1String(kValueColour), 1.2, true};
            // x starts at 1, not 0, so the first run is run 1 on the axis; the values keep the run
            // order groupByPlan gave them.
            for (qsizetype i = 0; i < m.values.size(); ++i)
                values.points.append(QPointF(double(i + 1), m.values.at(i)));
            chart.addSeries(values);
            const QString limit = QLatin1String(kLimitColour);
            if (m.limits.lower)
                chart.addLevel({*m.limits.lower, limit, false,
                                QStringLiteral("LSL ") + valueText(m.limits.lower, m.unit)});
            if (m.limits.upper)
                chart.addLevel({*m.limits.upper, limit, false,
                                QStringLiteral("USL ") + valueText(m.limits.upper, m.unit)});
            // The mean is drawn whenever the chart exists, because n > 0 was checked above.
            chart.addLevel({c.mean, QStringLiteral("#2e7d32"), true, QStringLiteral("mean")});
            if (c.sigma && *c.sigma > 0) {
                chart.addLevel({c.mean + 3 * *c.sigma, QStringLiteral("#757575"), true,
                                QStringLiteral("+3σ")});
                chart.addLevel({c.mean - 3 * *c.sigma, QStringLiteral("#757575"), true,
                                QStringLiteral("−3σ")});
            }
            html += figure(chart);
        }
    return html;
}

// Outside only when both an envelope and a departure exist and the departure is strictly larger.
// With envelope 0.5, a departure of exactly 0.5 counts as inside.
[[nodiscard]] bool isOutside(const GoldenComparison& comparison, const StepDeparture& step)
{
    return comparison.envelope && step.departure && step.departure->size > *comparison.envelope;
}

// One step's moves of every run over the golden move, with the envelope around it.
[[nodiscard]] SvgChart goldenChart(const GoldenComparison& comparison, qsizetype s)
{
    SvgChart chart(
        QStringLiteral("%1: each run's move over the golden one").arg(comparison.steps.at(s)),
        QStringLiteral("seconds after the command"), QStringLiteral("position from the start"));
    // Takes the series by value and returns it filled, so one template such as `edge` can be
    // reused for both edges. Each move needs at least as many positions as seconds.
    const auto seriesOf = [](const MoveResponse& move, double offset, SvgChart::Series series) {
        for (qsizetype i = 0; i < move.seconds.size(); ++i)
            series.points.append(QPointF(move.seconds.at(i), move.positions.at(i) + offset));
        return series;
    };
    for (const RunComparison& run : comparison.runs) {
        const QLatin1String colour(isOutside(comparison, run.steps.at(s)) ? kOutsideColour
                                                                          : kValueColour);
        for (const MoveResponse& move : run.steps.at(s).moves)
            chart.addSeries(seriesOf(move, 0, {{}, colour, 1.0, false, 0.6}));
    }
    const MoveResponse& golden = comparison.goldenMoves.at(s);
    if (const std::optional<double> envelope = comparison.envelope) {
        const SvgChart::Series edge{{}, QStringLiteral("#9e9e9e"), 1.0, false, 1.0, true};
        chart.addSeries(seriesOf(golden, *envelope, edge));
        chart.addSeries(seriesOf(golden, -*envelope, edge));
    }
    chart.addSeries(seriesOf(golden, 0, {{}, QLatin1String(kGoldenColour), 2.2}));
    return chart;
}

// One row per run and step. The verdict is "-" when there is no envelope or the step has no
// departure; otherwise it is PASS or FAIL by isOutside. The file column shows only the file name
// without its directory.
[[nodiscard]] QString departureTable(const GoldenComparison& comparison)
{
    QString html =
        QStringLiteral("<table>\n") +
        row({QStringLiteral("run"), QStringLiteral("DUT"), QStringLiteral("started"),
             QStringLiteral("step"), QStringLiteral("moves"), QStringLiteral("largest departure"),
             QStringLiteral("at s"), QStringLiteral("verdict")},
            4, true);
    for (const RunComparison& run : comparison.runs)
        for (const StepDeparture& step : run.steps) {
            QString verdict = QStringLiteral("-");
            if (comparison.envelope && step.departure)
                verdict =
                    isOutside(comparison, step) ? QStringLiteral("FAIL") : QStringLiteral("PASS");
            html +=
                row({QFileInfo(run.record->fileName).fileName(), run.record->dut,
                     timeText(run.record->started), step.step, QString::number(step.moves.size()),
                     step.departure ? valueText(step.departure->size, {}) : QStringLiteral("-"),
                     step.departure ? valueText(step.departure->atSeconds, QStringLiteral("s"))
                                    : QStringLiteral("-"),
                     verdict},
                    4);
        }
    return html + QStringLiteral("</table>\n");
}

// The heading sentence gives the golden file and, with an envelope, how many runs stay within it.
// For 10 runs with 2 outside it reads "8 of 10 runs". Then come a note for each file without
// readings, one chart per step and the departure table.
[[nodiscard]] QString goldenSection(const GoldenComparison& comparison)
{
    QString html = QStringLiteral("<h2>Against the golden run</h2>\n<p>Golden run: %1")
                       .arg(e(QFileInfo(comparison.goldenFile).fileName()));
    if (comparison.envelope)
        html += QStringLiteral("; envelope ±%1 around its move: %2 of %3 runs within it")
                    .arg(e(valueText(*comparison.envelope, {})))
                    .arg(comparison.runs.size() - comparison.outsideEnvelope())
                    .arg(comparison.runs.size());
    html += QStringLiteral(". Each move from its command (time 0, position 0) until the next "
                           "command; the golden move in black, runs outside the envelope in "
                           "orange.</p>\n");
    for (const QString& file : comparison.withoutReadings)
        html += QStringLiteral("<p class=\"note\">%1 has no readings: not compared.</p>\n")
                    .arg(e(QFileInfo(file).fileName()));
    for (qsizetype s = 0; s < comparison.steps.size(); ++s)
        html += figure(goldenChart(comparison, s));
    return html + departureTable(comparison);
}

// Reads records 0 and 1 with `at`, so the report must hold at least two records whenever
// `report.pair` is not empty. The six-argument `arg` fills all markers in one pass.
[[nodiscard]] QString pairSection(const Report& report)
{
    QString html = QStringLiteral("<h2>Two runs side by side</h2>\n<p>First: %1 (%2, %3); "
                                  "second: %4 (%5, %6).</p>\n<table>\n")
                       .arg(e(QFileInfo(report.records.at(0).fileName).fileName()),
                            e(report.records.at(0).dut), e(timeText(report.records.at(0).started)),
                            e(QFileInfo(report.records.at(1).fileName).fileName()),
                            e(report.records.at(1).dut), e(timeText(report.records.at(1).started)));
    html += row({QStringLiteral("step"), QStringLiteral("repeat"), QStringLiteral("measurement"),
                 QStringLiteral("unit"), QStringLiteral("first"), QStringLiteral("second"),
                 QStringLiteral("second − first")},
                4, true);
    for (const PairRow& r : report.pair)
        html += row({r.step, QString::number(r.repeat), r.measurement, r.unit,
                     valueText(r.first, r.unit), valueText(r.second, r.unit),
                     valueText(r.difference(), r.unit)},
                    4);
    return html + QStringLiteral("</table>\n");
}

} // namespace

// The sections come in a fixed order: header, problems, notes, then per group statistics, yield
// and trend, then the golden comparison and the pair table when present.
QByteArray htmlReport(const Report& report, const QDateTime& made)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta "
                                  "charset=\"utf-8\">\n<title>Dravix run report</title>\n<style>") +
                   QLatin1String(kStyle) + QStringLiteral("</style>\n</head>\n<body>\n");
    html += QStringLiteral("<h1>Dravix run report</h1>\n<p>%1 runs, made %2.</p>\n")
                .arg(report.records.size())
                .arg(e(timeText(made)));
    for (const QString& problem : report.problems)
        html += QStringLiteral("<p class=\"note\">Skipped: %1</p>\n").arg(e(problem));
    for (const QString& note : report.notes)
        html += QStringLiteral("<p class=\"note\">Note: %1</p>\n").arg(e(note));
    for (qsizetype g = 0; g < report.groups.size(); ++g) {
        const PlanGroup& group = report.groups.at(g);
        // The two-argument `arg` fills %1 and %2 in one pass, so a "%2" inside the plan heading is
        // not replaced by the table.
        html += QStringLiteral("<h2>%1</h2>\n<section><h3>Statistics</h3>\n%2</section>\n")
                    .arg(e(planHeading(group)), statisticsTable(group));
        html += yieldSection(report.yields.at(g));
        html += QStringLiteral("<h3>Trend</h3>\n") + trendCharts(group);
    }
    if (report.comparison)
        html += goldenSection(*report.comparison);
    if (!report.pair.isEmpty())
        html += pairSection(report);
    html += QStringLiteral("</body>\n</html>\n");
    // Encoded as UTF-8 to match the charset the head declares; σ and − in the headings need it.
    return html.toUtf8();
}

} // namespace dravix::report

/*
 * Draws a line chart as SVG through a QXmlStreamWriter. Series and levels are collected first.
 * write then works out one range covering both, maps values into the fixed viewBox inside the
 * margins, and emits the title, grid, axes, level lines with labels and finally the series. Later
 * elements paint over earlier ones, so the data lies on top. svg returns the same output as a
 * string.
 */
#include "svgchart.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dravix::report {
namespace {

// Margins around the plot in viewBox units: the plot is 720 - 62 - 96 = 562 wide and 270 - 26 - 38
// = 206 high.
constexpr double kLeft = 62;
constexpr double kRight = 96; // room for the levels' labels
constexpr double kTop = 26;
constexpr double kBottom = 38;
// A series with more points than this is drawn without markers, whatever its markers flag says.
constexpr qsizetype kMostMarkers = 200;

// Every coordinate is written with one decimal, which keeps the SVG short: 12.345 becomes "12.3".
[[nodiscard]] QString n(double value)
{
    return QString::number(value, 'f', 1);
}

[[nodiscard]] QString tickText(double value, double step)
{
    // Decimals follow the tick step: a step of 0.05 gives -floor(log10 0.05) = 2 decimals, a step
    // of 10 gives 0. The near-zero test prints a tick that addition left at about 1e-17 as 0
    // instead of "-0.00".
    const int decimals = std::clamp(int(-std::floor(std::log10(step))), 0, 6);
    return QString::number(std::abs(value) < step / 1e6 ? 0.0 : value, 'f', decimals);
}

// A range that is never empty: a flat line sits in the middle.
void widen(double& low, double& high)
{
    // A range wider than 1e-12 relative to its larger end is left alone. Otherwise it is opened by
    // 5 % of low on each side, or by 1 when low is 0: a flat line at 50 becomes 47.5 to 52.5.
    if (high - low > 1e-12 * std::max(std::abs(low), std::abs(high)))
        return;
    const double half = low == 0 ? 1.0 : std::abs(low) * 0.05;
    low -= half;
    high += half;
}

struct Range
{
    double xLow;
    double xHigh;
    double yLow;
    double yHigh;
};

// What the data and the levels cover, never empty, with a margin above and below.
[[nodiscard]] Range rangeOf(const QList<SvgChart::Series>& series,
                            const QList<SvgChart::Level>& levels)
{
    // Starting from +inf and -inf lets the first value set each bound. With no points, x stays
    // infinite and falls back to 0 to 1; with neither points nor levels, y does too.
    const double inf = std::numeric_limits<double>::infinity();
    Range r{inf, -inf, inf, -inf};
    for (const SvgChart::Series& one : series)
        for (const QPointF& p : one.points) {
            r.xLow = std::min(r.xLow, p.x());
            r.xHigh = std::max(r.xHigh, p.x());
            r.yLow = std::min(r.yLow, p.y());
            r.yHigh = std::max(r.yHigh, p.y());
        }
    for (const SvgChart::Level& level : levels) {
        r.yLow = std::min(r.yLow, level.y);
        r.yHigh = std::max(r.yHigh, level.y);
    }
    if (!std::isfinite(r.xLow))
        r = {0, 1, r.yLow, r.yHigh};
    if (!std::isfinite(r.yLow))
        r = {r.xLow, r.xHigh, 0, 1};
    widen(r.xLow, r.xHigh);
    widen(r.yLow, r.yHigh);
    // Padding goes on y only, after widening, so no line touches the top or bottom of the frame
    // while x runs edge to edge.
    const double pad = (r.yHigh - r.yLow) * 0.05;
    r.yLow -= pad;
    r.yHigh += pad;
    return r;
}

} // namespace

QList<double> roundTicksBetween(double low, double high, int count, double finest)
{
    // raw is the step that would give exactly count intervals; the step becomes the smallest of 1,
    // 2, 5 or 10 times raw's power of ten that is not below raw. For 0 to 37 with count 5, raw is
    // 7.4 and the step is 10, giving ticks 0, 10, 20, 30.
    const double raw = (high - low) / std::max(count, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * magnitude >= raw) {
            step = factor * magnitude;
            break;
        }
    // With finest 1 and x from 1 to 3, raw 0.25 rounds to 0.5, which finest raises to 1, so no
    // fractional run number is ticked.
    step = std::max(step, finest);
    QList<double> ticks;
    // The first tick is the first multiple of step at or above low; the tolerance keeps a last
    // tick that accumulated rounding put just past high.
    for (double t = std::ceil(low / step) * step; t <= high + step * 1e-9; t += step)
        ticks.append(t);
    return ticks;
}

SvgChart::SvgChart(QString title, QString xLabel, QString yLabel)
    : m_title(std::move(title)), m_xLabel(std::move(xLabel)), m_yLabel(std::move(yLabel))
{
}

void SvgChart::addSeries(Series series)
{
    m_series.append(std::move(series));
}

void SvgChart::addLevel(Level level)
{
    m_levels.append(std::move(level));
}

void SvgChart::write(QXmlStreamWriter& xml) const
{
    const Range r = rangeOf(m_series, m_levels);
    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;
    // py flips y so that larger values sit higher. rangeOf never returns an empty range, so
    // neither divisor is zero.
    const auto px = [&](double x) { return kLeft + (x - r.xLow) / (r.xHigh - r.xLow) * plotWidth; };
    const auto py = [&](double y) {
        return kTop + (r.yHigh - y) / (r.yHigh - r.yLow) * plotHeight;
    };

    xml.writeStartElement(QStringLiteral("svg"));
    xml.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/2000/svg"));
    xml.writeAttribute(QStringLiteral("viewBox"),
                       QStringLiteral("0 0 %1 %2").arg(kWidth).arg(kHeight));
    xml.writeAttribute(QStringLiteral("role"), QStringLiteral("img"));
    xml.writeAttribute(QStringLiteral("font-family"), QStringLiteral("sans-serif"));
    xml.writeAttribute(QStringLiteral("font-size"), QStringLiteral("11"));
    xml.writeTextElement(QStringLiteral("title"), m_title);
    const auto text = [&](double x, double y, const QString& anchor, const QString& content,
                          const QString& extra = {}) {
        xml.writeStartElement(QStringLiteral("text"));
        xml.writeAttribute(QStringLiteral("x"), n(x));
        xml.writeAttribute(QStringLiteral("y"), n(y));
        xml.writeAttribute(QStringLiteral("text-anchor"), anchor);
        if (!extra.isEmpty())
            xml.writeAttribute(QStringLiteral("transform"), extra);
        xml.writeCharacters(content);
        xml.writeEndElement();
    };
    const auto line = [&](double x1, double y1, double x2, double y2, const QString& colour,
                          double width, bool dashed) {
        xml.writeEmptyElement(QStringLiteral("line"));
        xml.writeAttribute(QStringLiteral("x1"), n(x1));
        xml.writeAttribute(QStringLiteral("y1"), n(y1));
        xml.writeAttribute(QStringLiteral("x2"), n(x2));
        xml.writeAttribute(QStringLiteral("y2"), n(y2));
        xml.writeAttribute(QStringLiteral("stroke"), colour);
        xml.writeAttribute(QStringLiteral("stroke-width"), QString::number(width));
        if (dashed)
            xml.writeAttribute(QStringLiteral("stroke-dasharray"), QStringLiteral("6 4"));
    };

    text(kWidth / 2, 16, QStringLiteral("middle"), m_title);
    // The grid and the axes' figures.
    const QList<double> yTicks = roundTicksBetween(r.yLow, r.yHigh, 5);
    // The spacing of the first two ticks sets the decimals of every label; with a single tick it
    // falls back to 1.
    const double yStep = yTicks.size() > 1 ? yTicks.at(1) - yTicks.at(0) : 1;
    for (const double y : yTicks) {
        line(kLeft, py(y), kLeft + plotWidth, py(y), QStringLiteral("#e3e3e3"), 1, false);
        text(kLeft - 6, py(y) + 4, QStringLiteral("end"), tickText(y, yStep));
    }
    const QList<double> xTicks = roundTicksBetween(r.xLow, r.xHigh, 8, m_wholeX ? 1.0 : 0.0);
    const double xStep = xTicks.size() > 1 ? xTicks.at(1) - xTicks.at(0) : 1;
    for (const double x : xTicks) {
        line(px(x), kTop + plotHeight, px(x), kTop + plotHeight + 4, QStringLiteral("#555555"), 1,
             false);
        text(px(x), kTop + plotHeight + 16, QStringLiteral("middle"), tickText(x, xStep));
    }
    xml.writeEmptyElement(QStringLiteral("rect"));
    xml.writeAttribute(QStringLiteral("x"), n(kLeft));
    xml.writeAttribute(QStringLiteral("y"), n(kTop));
    xml.writeAttribute(QStringLiteral("width"), n(plotWidth));
    xml.writeAttribute(QStringLiteral("height"), n(plotHeight));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#555555"));
    text(kLeft + plotWidth / 2, kHeight - 6, QStringLiteral("middle"), m_xLabel);
    text(14, kTop + plotHeight / 2, QStringLiteral("middle"), m_yLabel,
         QStringLiteral("rotate(-90 14 %1)").arg(n(kTop + plotHeight / 2)));

    // Levels under the data, their labels kept apart when two lie close.
    QList<Level> levels = m_levels;
    // Levels are drawn highest value first, so their labels run down the page. Each label sits 4
    // below its line but at least 11 below the previous one: lines at 100 and 105 put labels at
    // 104 and 115.
    std::sort(levels.begin(), levels.end(),
              [](const Level& a, const Level& b) { return a.y > b.y; });
    // Starts far above the chart so the first label always takes its own position.
    double lastLabel = -1e9;
    for (const Level& level : levels) {
        line(kLeft, py(level.y), kLeft + plotWidth, py(level.y), level.colour, 1.2, level.dashed);
        const double at = std::max(py(level.y) + 4, lastLabel + 11);
        lastLabel = at;
        xml.writeStartElement(QStringLiteral("text"));
        xml.writeAttribute(QStringLiteral("x"), n(kLeft + plotWidth + 4));
        xml.writeAttribute(QStringLiteral("y"), n(at));
        xml.writeAttribute(QStringLiteral("fill"), level.colour);
        xml.writeCharacters(level.label);
        xml.writeEndElement();
    }
    for (const Series& series : m_series) {
        QString points;
        // Reserved at roughly 12 characters per "x,y " pair, so the string does not keep
        // regrowing.
        points.reserve(series.points.size() * 12);
        for (const QPointF& p : series.points)
            points += n(px(p.x())) + u',' + n(py(p.y())) + u' ';
        xml.writeEmptyElement(QStringLiteral("polyline"));
        xml.writeAttribute(QStringLiteral("points"), points.trimmed());
        xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
        xml.writeAttribute(QStringLiteral("stroke"), series.colour);
        xml.writeAttribute(QStringLiteral("stroke-width"), QString::number(series.width));
        xml.writeAttribute(QStringLiteral("stroke-linejoin"), QStringLiteral("round"));
        // Opacity is written only below 1; full opacity is the SVG default.
        if (series.opacity < 1)
            xml.writeAttribute(QStringLiteral("stroke-opacity"), QString::number(series.opacity));
        if (series.dashed)
            xml.writeAttribute(QStringLiteral("stroke-dasharray"), QStringLiteral("6 4"));
        // Markers are written after the polyline so each dot sits on top of its line.
        if (series.markers && series.points.size() <= kMostMarkers)
            for (const QPointF& p : series.points) {
                xml.writeEmptyElement(QStringLiteral("circle"));
                xml.writeAttribute(QStringLiteral("cx"), n(px(p.x())));
                xml.writeAttribute(QStringLiteral("cy"), n(py(p.y())));
                xml.writeAttribute(QStringLiteral("r"), QStringLiteral("2.5"));
                xml.writeAttribute(QStringLiteral("fill"), series.colour);
            }
    }
    xml.writeEndElement(); // svg
}

QString SvgChart::svg() const
{
    // A writer of its own on a QString; with no document start written, the text holds the svg
    // element alone, without an XML declaration.
    QString text;
    QXmlStreamWriter xml(&text);
    write(xml);
    return text;
}

} // namespace dravix::report

#pragma once

#include <QList>
#include <QPointF>
#include <QString>

class QXmlStreamWriter;

namespace dravix::report {

// A line chart as plain SVG: series joined point to point, level lines across with a label,
// ticked axes. No script and no fonts of its own, so it prints and mails as it is.
class SvgChart final
{
public:
    struct Series
    {
        QList<QPointF> points;
        QString colour;
        double width = 1.5;
        bool markers = false;
        double opacity = 1.0;
        bool dashed = false;
    };
    struct Level
    {
        double y = 0;
        QString colour;
        bool dashed = false;
        QString label;
    };

    SvgChart(QString title, QString xLabel, QString yLabel);
    void addSeries(Series series);
    void addLevel(Level level);
    // Runs are counted: no tick between two whole numbers.
    void setWholeNumbersAlongX(bool whole) { m_wholeX = whole; }
    // The chart as one <svg> element, sized by its viewBox so a page's width scales it.
    void write(QXmlStreamWriter& xml) const;
    [[nodiscard]] QString svg() const;

    static constexpr double kWidth = 720;
    static constexpr double kHeight = 270;

private:
    QString m_title;
    QString m_xLabel;
    QString m_yLabel;
    QList<Series> m_series;
    QList<Level> m_levels;
    bool m_wholeX = false;
};

// Round tick values covering [low, high], about `count` of them: steps of 1, 2 or 5 x 10^n,
// never finer than `finest`.
[[nodiscard]] QList<double> roundTicksBetween(double low, double high, int count,
                                              double finest = 0);

} // namespace dravix::report

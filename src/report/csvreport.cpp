/*
 * Writes the report's statistics as CSV bytes: a fixed header, then one CRLF-ended row for each
 * plan group, step and measurement, in the order the console table uses. Text fields are UTF-8 and
 * quoted only when needed. Numbers print with up to 12 significant digits, and an absent value is
 * an empty field.
 */
#include "csvreport.h"

namespace dravix::report {
namespace {

// Quoted when it holds a comma, a quote or a line break, as RFC 4180 has it.
[[nodiscard]] QByteArray field(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
        bytes = '"' + bytes.replace("\"", "\"\"") + '"';
    return bytes;
}

[[nodiscard]] QByteArray number(std::optional<double> value)
{
    // QByteArray::number ignores the locale, so the decimal mark is always '.'. With 'g' and 12
    // digits, 0.1 prints as 0.1 and 1e20 as 1e+20.
    return value ? QByteArray::number(*value, 'g', 12) : QByteArray();
}

} // namespace

QByteArray statisticsCsv(const Report& report)
{
    QByteArray csv = "plan,sha256,step,cases,passed,measurement,unit,n,mean,sigma,min,median,"
                     "p95,max,lsl,usl,ppk,cpk,within_sigma\r\n";
    for (const PlanGroup& group : report.groups)
        for (const StepStatistics& step : group.steps)
            for (const MeasurementStatistics& m : step.measurements) {
                const Capability& c = m.capability;
                const auto figure = [&](double value) {
                    // With no values, the mean, min, median, p95 and max are meaningless zeros, so
                    // they are left empty. The optional figures are empty on their own when
                    // undefined.
                    return c.n > 0 ? number(value) : QByteArray();
                };
                const QList<QByteArray> fields{field(group.description),
                                               group.sha256.toLatin1(),
                                               field(step.name),
                                               QByteArray::number(step.cases),
                                               QByteArray::number(step.passed),
                                               field(m.name),
                                               field(m.unit),
                                               QByteArray::number(c.n),
                                               figure(c.mean),
                                               number(c.sigma),
                                               figure(c.min),
                                               figure(c.median),
                                               figure(c.p95),
                                               figure(c.max),
                                               number(m.limits.lower),
                                               number(m.limits.upper),
                                               number(c.ppk),
                                               number(c.cpk),
                                               number(c.withinSigma)};
                csv += fields.join(',') + "\r\n";
            }
    return csv;
}

} // namespace dravix::report

#include "numberformat.h"

namespace dravix::report {

QString valueText(std::optional<double> value, const QString& unit, int extra)
{
    if (!value)
        return QStringLiteral("-");
    // Positions in hundredths, times to the millisecond, overshoot to a hundredth of a percent.
    const int decimals = unit == QLatin1String("%") ? 2 : 3;
    QString text = QString::number(*value, 'f', decimals + extra);
    // A tiny negative value rounds to "-0.000", which reads as a sign that is not there.
    if (text.startsWith(u'-') && text.count(u'0') == text.size() - 2)
        text.remove(0, 1);
    return text;
}

QString indexText(std::optional<double> capabilityIndex)
{
    return capabilityIndex ? QString::number(*capabilityIndex, 'f', 2) : QStringLiteral("-");
}

QString percentText(std::optional<double> share)
{
    return share ? QString::number(*share * 100, 'f', 1) + QStringLiteral(" %")
                 : QStringLiteral("-");
}

} // namespace dravix::report

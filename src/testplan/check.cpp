#include "check.h"

#include "move.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace dravix::testplan {
namespace {

// Readings are whole counts: a bound written to the count must not fail on a rounding of
// its own, like 10.0 - 0.05 coming out a hair above 9.95.
constexpr double kSlack = 1e-9;
// Past these a value's digits are the double's noise, not the drive's.
constexpr int kMostDecimals = 9;

} // namespace

bool takenFromTheStart(Quantity quantity)
{
    return quantity != Quantity::To && quantity != Quantity::SettlingTime;
}

Measurements measurementsOf(const Move& move)
{
    Measurements values;
    for (std::size_t i = 0; i < kQuantities.size(); ++i)
        values.at(i) = valueOf(move, kQuantities.at(i).quantity);
    return values;
}

QString measurementsText(const Measurements& values)
{
    QStringList parts;
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
        const Quantity quantity = kQuantities.at(i).quantity;
        const auto& value = values.at(i);
        parts.append(quantityLabel(quantity) + u' ' +
                     (value ? formatQuantity(quantity, *value) : QStringLiteral("-")));
    }
    return parts.join(QStringLiteral(", "));
}

int givenDecimals(double value)
{
    // The shortest text that reads back as the same double.
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? 0 : int(text.size() - point - 1);
}

QString givenNumber(double value, int fewest)
{
    return QString::number(value, 'f', std::clamp(givenDecimals(value), fewest, kMostDecimals));
}

QString failedCheck(const Check& check, std::optional<double> value)
{
    const QString label = quantityLabel(check.quantity);
    if (!value)
        return label + QStringLiteral(" not measured");
    const QuantityText& quantity = textOf(check.quantity);
    const QString unit = quantity.unit[0] ? u' ' + quantityUnit(check.quantity) : QString();
    // A bound as the plan gives it: value ± tolerance to the digits of either.
    const int given =
        check.value ? std::max(givenDecimals(*check.value), givenDecimals(*check.tolerance)) : 0;
    const auto boundDecimals = [&](double v) {
        return std::clamp(check.value ? given : givenDecimals(v), quantity.decimals, kMostDecimals);
    };
    const auto bound = [&](double v) { return QString::number(v, 'f', boundDecimals(v)) + unit; };
    // As many decimals as it takes to show the value on the failing side of its bound:
    // "5.04 % > 5.0 %", not "5.0 % > 5.0 %".
    const auto shown = [&](double v, double limit, bool above) {
        int decimals = boundDecimals(limit);
        for (; decimals < kMostDecimals; ++decimals) {
            const double rounded = QString::number(v, 'f', decimals).toDouble();
            if (above ? rounded > limit : rounded < limit)
                break;
        }
        return QString::number(v, 'f', decimals) + unit;
    };
    const QString written = check.value
                                ? QStringLiteral(" (%1 ± %2)")
                                      .arg(givenNumber(*check.value, quantity.decimals) + unit,
                                           givenNumber(*check.tolerance, quantity.decimals))
                                : QString();
    const double slack = kSlack * std::max(1.0, std::abs(*value));
    if (check.min && *value < *check.min - slack)
        return QStringLiteral("%1 %2 < %3%4")
            .arg(label, shown(*value, *check.min, false), bound(*check.min), written);
    if (check.max && *value > *check.max + slack)
        return QStringLiteral("%1 %2 > %3%4")
            .arg(label, shown(*value, *check.max, true), bound(*check.max), written);
    return {};
}

} // namespace dravix::testplan

/*
 * Finds each quantity's row in kQuantities and builds from it the keys, labels, titles and
 * formatted values that plans, tables, verdicts and files use; valueOf reads the matching field
 * off a move.
 */
#include "quantity.h"

#include <algorithm>

namespace dravix {

const QuantityText& textOf(Quantity quantity)
{
    // Every enumerator has a row in kQuantities, six of each, so the search always finds one.
    return *std::find_if(kQuantities.begin(), kQuantities.end(),
                         [&](const QuantityText& t) { return t.quantity == quantity; });
}

std::optional<Quantity> quantityOfKey(QStringView key)
{
    // Matching is exact and case-sensitive: "overshoot_pct" gives Overshoot, while "Overshoot_pct"
    // or an unknown key gives nullopt.
    const auto* found =
        std::find_if(kQuantities.begin(), kQuantities.end(),
                     [&](const QuantityText& t) { return key == QLatin1String(t.key); });
    return found == kQuantities.end() ? std::nullopt : std::optional<Quantity>(found->quantity);
}

QString quantityKey(Quantity quantity)
{
    return QLatin1String(textOf(quantity).key);
}

QString quantityLabel(Quantity quantity)
{
    return QLatin1String(textOf(quantity).label);
}

QString quantityUnit(Quantity quantity)
{
    return QLatin1String(textOf(quantity).unit);
}

QString quantityTitle(Quantity quantity)
{
    // For DeadTime, "dead time" becomes "Dead time" and then, with unit "s", "Dead time (s)"; To
    // has no unit and stays "To".
    QString title = quantityLabel(quantity);
    title[0] = title[0].toUpper();
    const QString unit = quantityUnit(quantity);
    return unit.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, unit);
}

QString formatQuantity(Quantity quantity, double value)
{
    const QString unit = quantityUnit(quantity);
    // Fixed notation with the quantity's decimals, then a space and the unit; a position stays a
    // bare number.
    const QString number = QString::number(value, 'f', textOf(quantity).decimals);
    return unit.isEmpty() ? number : number + u' ' + unit;
}

std::optional<double> valueOf(const Move& move, Quantity quantity)
{
    switch (quantity) {
    case Quantity::To:
        return move.to;
    case Quantity::Distance:
        return move.distance;
    case Quantity::DeadTime:
        return move.deadTime;
    case Quantity::RiseTime:
        return move.riseTime;
    case Quantity::Overshoot:
        return move.overshootPercent;
    case Quantity::SettlingTime:
        // SettlingTime, like any value outside the enum, reaches the return after the switch.
        break;
    }
    return move.settlingTime;
}

} // namespace dravix

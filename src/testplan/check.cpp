#include "check.h"

#include "move.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace dravix::testplan {
namespace {

// Readings are whole counts: a bound written to the count must not fail on a rounding of
// its own, like 10.0 - 0.05 coming out a hair above 9.95.
constexpr double kSlack = 1e-9;

// How each quantity is named and written.
struct QuantityText
{
    Quantity quantity;
    const char* key;
    const char* label;
    int decimals;
    const char* unit;
};

constexpr std::array<QuantityText, kQuantities.size()> kTexts = {{
    {Quantity::To, "to", "to", kPositionDecimals, ""},
    {Quantity::Distance, "distance", "distance", kPositionDecimals, ""},
    {Quantity::DeadTime, "dead_time_s", "dead time", kTimeDecimals, " s"},
    {Quantity::RiseTime, "rise_time_s", "rise time", kTimeDecimals, " s"},
    {Quantity::Overshoot, "overshoot_pct", "overshoot", kPercentDecimals, " %"},
    {Quantity::SettlingTime, "settling_time_s", "settling time", kTimeDecimals, " s"},
}};

[[nodiscard]] const QuantityText& textOf(Quantity quantity)
{
    return *std::find_if(kTexts.begin(), kTexts.end(),
                         [&](const QuantityText& t) { return t.quantity == quantity; });
}

} // namespace

QString quantityKey(Quantity quantity)
{
    return QLatin1String(textOf(quantity).key);
}

std::optional<Quantity> quantityOfKey(QStringView key)
{
    const auto* found = std::find_if(kTexts.begin(), kTexts.end(), [&](const QuantityText& t) {
        return key == QLatin1String(t.key);
    });
    return found == kTexts.end() ? std::nullopt : std::optional<Quantity>(found->quantity);
}

QString quantityLabel(Quantity quantity)
{
    return QLatin1String(textOf(quantity).label);
}

QString formatQuantity(Quantity quantity, double value)
{
    const QuantityText& text = textOf(quantity);
    return QString::number(value, 'f', text.decimals) + QLatin1String(text.unit);
}

std::optional<double> measured(const Move& move, Quantity quantity)
{
    const bool moved = move.status != MoveStatus::NoMove;
    switch (quantity) {
    case Quantity::To:
        return moved ? std::optional<double>(move.to) : std::nullopt;
    case Quantity::Distance:
        return moved ? std::optional<double>(move.distance) : std::nullopt;
    case Quantity::DeadTime:
        return move.deadTime;
    case Quantity::RiseTime:
        return move.riseTime;
    case Quantity::Overshoot:
        return move.overshootPercent;
    case Quantity::SettlingTime:
        break;
    }
    return move.settlingTime;
}

Measurements measurementsOf(const Move& move)
{
    Measurements values;
    for (std::size_t i = 0; i < kQuantities.size(); ++i)
        values.at(i) = measured(move, kQuantities.at(i));
    return values;
}

QString measurementsText(const Measurements& values)
{
    QStringList parts;
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
        const Quantity quantity = kQuantities.at(i);
        const auto& value = values.at(i);
        parts.append(quantityLabel(quantity) + u' ' +
                     (value ? formatQuantity(quantity, *value) : QStringLiteral("-")));
    }
    return parts.join(QStringLiteral(", "));
}

QString failedCheck(const Check& check, std::optional<double> value)
{
    const QString label = quantityLabel(check.quantity);
    if (!value)
        return label + QStringLiteral(" not measured");
    const auto text = [&](double v) { return formatQuantity(check.quantity, v); };
    const QString written =
        check.value ? QStringLiteral(" (%1 ± %2)")
                          .arg(text(*check.value), QString::number(*check.tolerance, 'f',
                                                                   textOf(check.quantity).decimals))
                    : QString();
    const double slack = kSlack * std::max(1.0, std::abs(*value));
    if (check.min && *value < *check.min - slack)
        return QStringLiteral("%1 %2 < %3%4").arg(label, text(*value), text(*check.min), written);
    if (check.max && *value > *check.max + slack)
        return QStringLiteral("%1 %2 > %3%4").arg(label, text(*value), text(*check.max), written);
    return {};
}

} // namespace dravix::testplan

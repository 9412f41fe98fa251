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

[[nodiscard]] int decimalsOf(Quantity quantity)
{
    switch (quantity) {
    case Quantity::To:
    case Quantity::Distance:
        return 2;
    case Quantity::Overshoot:
        return 1;
    case Quantity::DeadTime:
    case Quantity::RiseTime:
    case Quantity::SettlingTime:
        break;
    }
    return 3;
}

[[nodiscard]] QString unitOf(Quantity quantity)
{
    switch (quantity) {
    case Quantity::To:
    case Quantity::Distance:
        return {};
    case Quantity::Overshoot:
        return QStringLiteral(" %");
    case Quantity::DeadTime:
    case Quantity::RiseTime:
    case Quantity::SettlingTime:
        break;
    }
    return QStringLiteral(" s");
}

} // namespace

QString quantityKey(Quantity quantity)
{
    switch (quantity) {
    case Quantity::To:
        return QStringLiteral("to");
    case Quantity::Distance:
        return QStringLiteral("distance");
    case Quantity::DeadTime:
        return QStringLiteral("dead_time_s");
    case Quantity::RiseTime:
        return QStringLiteral("rise_time_s");
    case Quantity::Overshoot:
        return QStringLiteral("overshoot_pct");
    case Quantity::SettlingTime:
        break;
    }
    return QStringLiteral("settling_time_s");
}

std::optional<Quantity> quantityOfKey(QStringView key)
{
    const auto* found = std::find_if(kQuantities.begin(), kQuantities.end(),
                                     [&](Quantity q) { return quantityKey(q) == key; });
    return found == kQuantities.end() ? std::nullopt : std::optional<Quantity>(*found);
}

QString quantityLabel(Quantity quantity)
{
    switch (quantity) {
    case Quantity::To:
        return QStringLiteral("to");
    case Quantity::Distance:
        return QStringLiteral("distance");
    case Quantity::DeadTime:
        return QStringLiteral("dead time");
    case Quantity::RiseTime:
        return QStringLiteral("rise time");
    case Quantity::Overshoot:
        return QStringLiteral("overshoot");
    case Quantity::SettlingTime:
        break;
    }
    return QStringLiteral("settling time");
}

QString formatQuantity(Quantity quantity, double value)
{
    return QString::number(value, 'f', decimalsOf(quantity)) + unitOf(quantity);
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
                          .arg(text(*check.value),
                               QString::number(*check.tolerance, 'f', decimalsOf(check.quantity)))
                    : QString();
    const double slack = kSlack * std::max(1.0, std::abs(*value));
    if (check.min && *value < *check.min - slack)
        return QStringLiteral("%1 %2 < %3%4").arg(label, text(*value), text(*check.min), written);
    if (check.max && *value > *check.max + slack)
        return QStringLiteral("%1 %2 > %3%4").arg(label, text(*value), text(*check.max), written);
    return {};
}

} // namespace dravix::testplan

#pragma once

#include "move.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace dravix {

// The measured values of a move that a plan checks, a table shows and a file records.
enum class Quantity { To, Distance, DeadTime, RiseTime, Overshoot, SettlingTime };

// How one quantity is named and written, everywhere: the plan's key and the CSV column
// ("dead_time_s"), the word in a verdict ("dead time"), its unit and its decimals.
struct QuantityText
{
    Quantity quantity;
    const char* key;
    const char* label;
    const char* unit; // "" for a position
    int decimals;
};

inline constexpr std::array<QuantityText, 6> kQuantities = {{
    {Quantity::To, "to", "to", "", kPositionDecimals},
    {Quantity::Distance, "distance", "distance", "", kPositionDecimals},
    {Quantity::DeadTime, "dead_time_s", "dead time", "s", kTimeDecimals},
    {Quantity::RiseTime, "rise_time_s", "rise time", "s", kTimeDecimals},
    {Quantity::Overshoot, "overshoot_pct", "overshoot", "%", kPercentDecimals},
    {Quantity::SettlingTime, "settling_time_s", "settling time", "s", kTimeDecimals},
}};

[[nodiscard]] const QuantityText& textOf(Quantity quantity);
[[nodiscard]] std::optional<Quantity> quantityOfKey(QStringView key);
// The key as a QString: "overshoot_pct".
[[nodiscard]] QString quantityKey(Quantity quantity);
// The word in a verdict: "overshoot".
[[nodiscard]] QString quantityLabel(Quantity quantity);
// The unit as a QString: "s", "%", or empty for a position.
[[nodiscard]] QString quantityUnit(Quantity quantity);
// A table's column title: "Dead time (s)", "To".
[[nodiscard]] QString quantityTitle(Quantity quantity);
// "7.2 %", "0.215 s", "10.00": as precise as the files, with the unit.
[[nodiscard]] QString formatQuantity(Quantity quantity, double value);
// The move's value, or none when it did not get that far.
[[nodiscard]] std::optional<double> valueOf(const Move& move, Quantity quantity);

} // namespace dravix

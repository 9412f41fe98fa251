#pragma once

#include "plan.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace dravix {
struct Move;
}

namespace dravix::testplan {

inline constexpr std::array kQuantities = {Quantity::To,        Quantity::Distance,
                                           Quantity::DeadTime,  Quantity::RiseTime,
                                           Quantity::Overshoot, Quantity::SettlingTime};

// Each quantity's value for one move, in kQuantities' order; none where it was not measured.
using Measurements = std::array<std::optional<double>, kQuantities.size()>;

// The key in a plan, as the moves CSV names the column: "overshoot_pct".
[[nodiscard]] QString quantityKey(Quantity quantity);
[[nodiscard]] std::optional<Quantity> quantityOfKey(QStringView key);
// The word in a verdict: "overshoot".
[[nodiscard]] QString quantityLabel(Quantity quantity);
// "7.2 %", "0.215 s", "10.00": as precise as the moves CSV, with the unit.
[[nodiscard]] QString formatQuantity(Quantity quantity, double value);
// The value the moves table shows for this move, or none when the move did not get that far.
[[nodiscard]] std::optional<double> measured(const Move& move, Quantity quantity);

[[nodiscard]] Measurements measurementsOf(const Move& move);
// "to 10.00, distance 10.00, dead time 0.005 s, ...", "-" for what was not measured.
[[nodiscard]] QString measurementsText(const Measurements& values);

// Empty when the value meets the check; else why not: "overshoot 7.2 % > 5.0 %".
[[nodiscard]] QString failedCheck(const Check& check, std::optional<double> value);

} // namespace dravix::testplan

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

// Each quantity's value for one move, in kQuantities' order; none where it was not measured.
using Measurements = std::array<std::optional<double>, kQuantities.size()>;

[[nodiscard]] Measurements measurementsOf(const Move& move);
// Whether the value is taken from where the move started, and so is wrong when the drive was
// still moving at the command: distance, dead time, rise time, overshoot.
[[nodiscard]] bool takenFromTheStart(Quantity quantity);
// "to 10.00, distance 10.00, dead time 0.005 s, ...", "-" for what was not measured.
[[nodiscard]] QString measurementsText(const Measurements& values);

// How many decimals a number as written in a plan has: 0.05 has 2, 5.0 none.
[[nodiscard]] int givenDecimals(double value);
// A number as a plan gives it, with at least `fewest` decimals: 0.05 stays "0.05", 5 is "5.0".
[[nodiscard]] QString givenNumber(double value, int fewest);

// Empty when the value meets the check; else why not: "overshoot 7.2 % > 5.0 %", with the
// digits that decide it: "overshoot 5.04 % > 5.0 %".
[[nodiscard]] QString failedCheck(const Check& check, std::optional<double> value);

} // namespace dravix::testplan

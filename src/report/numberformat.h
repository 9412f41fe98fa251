#pragma once

#include <QString>

#include <optional>

namespace dravix::report {

// Figures as the report prints them: a quantity's values with the decimals its unit needs,
// spreads with one more, "-" where a figure is not defined.
[[nodiscard]] QString valueText(std::optional<double> value, const QString& unit, int extra = 0);
[[nodiscard]] QString indexText(std::optional<double> capabilityIndex);
[[nodiscard]] QString percentText(std::optional<double> share);

} // namespace dravix::report

#pragma once

#include "report.h"

#include <QString>

namespace dravix::report {

// The summary for a console: per plan the statistics table, the yield, and when asked the
// golden comparison and the two runs side by side, in plain text with aligned columns.
[[nodiscard]] QString consoleReport(const Report& report);

// "2026-12-13 07:10:00 UTC"
[[nodiscard]] QString timeText(const QDateTime& time);

// The words both the console and the HTML head a plan's section with.
[[nodiscard]] QString planHeading(const PlanGroup& group);

} // namespace dravix::report

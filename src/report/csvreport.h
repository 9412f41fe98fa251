#pragma once

#include "report.h"

#include <QByteArray>

namespace dravix::report {

// The statistics table for a spreadsheet: one row per plan, step and measurement, figures
// with '.' and full precision, an empty field where a figure is not defined.
[[nodiscard]] QByteArray statisticsCsv(const Report& report);

} // namespace dravix::report

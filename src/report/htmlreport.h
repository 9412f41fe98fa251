#pragma once

#include "report.h"

#include <QByteArray>
#include <QDateTime>

namespace dravix::report {

// The colours the charts draw with, named for the tests that look for them on paper.
inline constexpr auto kValueColour = "#1f5fbf";
inline constexpr auto kLimitColour = "#c62828";
inline constexpr auto kGoldenColour = "#000000";
inline constexpr auto kOutsideColour = "#e65100";

// The whole report as one HTML file: no script, nothing fetched, charts as inline SVG, set
// for A4 paper. Every text from a record is escaped.
[[nodiscard]] QByteArray htmlReport(const Report& report, const QDateTime& made);

} // namespace dravix::report

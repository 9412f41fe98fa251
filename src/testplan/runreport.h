#pragma once

#include "check.h"
#include "junitreport.h"
#include "plan.h"

#include <QList>
#include <QString>

namespace dravix::testplan {

// One step in one repeat as the run's report line gives it:
// "out 3/10  FAIL  overshoot 7.2 % > 5.0 %  [to 10.00, distance 10.00, ...]".
[[nodiscard]] QString caseLine(const CaseResult& result, int repeats);

// Per step: runs, passes, and min / median / p95 / max of each value measured. `values` holds
// one entry per result, in the same order.
[[nodiscard]] QString summaryText(const Plan& plan, const QList<CaseResult>& results,
                                  const QList<Measurements>& values);

// What a run would send and when at the latest, from the port's opening, without sending it.
[[nodiscard]] QString dryRunText(const Plan& plan, const QString& portName);

} // namespace dravix::testplan

#pragma once

#include "check.h"
#include "junitreport.h"
#include "plan.h"
#include "runidentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace dravix::testplan {

// The schema a record names itself with; a reader refuses a newer one.
inline constexpr QLatin1String kRunRecordSchema("dravix-run/1");

// One reading as a record keeps it: nanoseconds since the port opened and the value.
struct RecordedReading
{
    qint64 nanos = 0;
    std::int32_t counts = 0;
};

// Everything one run of a plan leaves for the record: who, where, the plan, every case with
// its measurements and limits, and every reading, so that a record alone redraws every move.
struct RunRecord
{
    QString tool;
    RunIdentity identity;
    QDateTime started;
    QDateTime ended;
    QString planPath;
    QByteArray planText;
    Plan plan;
    int exitCode = 0;
    bool aborted = false;
    QList<CaseResult> cases;
    QList<Measurements> values; // one per case
    std::vector<RecordedReading> readings;
};

// "PASS", "FAIL", "ERROR" (a broken bench) or "ABORTED" (ended early).
[[nodiscard]] QString recordOutcome(const RunRecord& record);
// The record as JSON (see docs/run-record.md).
[[nodiscard]] QByteArray runRecordJson(const RunRecord& record);
// "SN-0042_20261213T071000Z.json": the drive and the start in UTC, safe as a file name.
[[nodiscard]] QString recordFileName(const QString& dut, const QDateTime& started);

} // namespace dravix::testplan

#pragma once

#include "runrecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace dravix::report {

// A record read, or the one-line reason it was refused.
struct RecordReading
{
    std::optional<RunRecord> record;
    QString error;
};

// Reads a "dravix-run/1" record; refuses what is not JSON, not a record, newer, cut short or
// missing a field the report needs, saying which.
[[nodiscard]] RecordReading parseRecord(const QByteArray& json);
[[nodiscard]] RecordReading readRecordFile(const QString& path);

} // namespace dravix::report

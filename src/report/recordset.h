#pragma once

#include "runrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace dravix::report {

// The records read from the files and folders given, oldest `started` first, and what could
// not be read, one line each: "FILE: REASON".
struct RecordSet
{
    QList<RunRecord> records;
    QStringList problems;
};

// Each path is a record file or a folder whose *.json files (not its subfolders) are read.
// A file named twice, or also through its folder, is read once.
[[nodiscard]] RecordSet loadRecords(const QStringList& paths);

// Run-time order: by `started`, then by file name so that equal times keep one order.
void sortByStart(QList<RunRecord>& records);

} // namespace dravix::report

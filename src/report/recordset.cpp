#include "recordset.h"

#include "recordreader.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace dravix::report {

RecordSet loadRecords(const QStringList& paths)
{
    RecordSet set;
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QFileInfoList found = QDir(path).entryInfoList(
                {QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
            if (found.isEmpty())
                set.problems.append(
                    QStringLiteral("%1: no *.json record in this folder").arg(path));
            for (const QFileInfo& file : found)
                files.append(file.filePath());
        } else if (info.exists()) {
            files.append(path);
        } else {
            set.problems.append(QStringLiteral("%1: no such file or folder").arg(path));
        }
    }
    QSet<QString> seen;
    set.records.reserve(files.size());
    for (const QString& file : files) {
        const QString canonical = QFileInfo(file).canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen.insert(canonical);
        RecordReading reading = readRecordFile(file);
        if (reading.record)
            set.records.append(std::move(*reading.record));
        else
            set.problems.append(QStringLiteral("%1: %2").arg(file, reading.error));
    }
    sortByStart(set.records);
    return set;
}

void sortByStart(QList<RunRecord>& records)
{
    std::stable_sort(records.begin(), records.end(), [](const RunRecord& a, const RunRecord& b) {
        if (a.started != b.started)
            return a.started < b.started;
        return a.fileName < b.fileName;
    });
}

} // namespace dravix::report

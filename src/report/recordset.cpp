/*
 * Turns the paths given into a RecordSet. Folders are expanded to their readable *.json files in
 * name order, and missing paths and empty folders become problem lines. Files reached twice are
 * dropped by canonical path. The remaining files are parsed in parallel by readAll, then split
 * into records and "FILE: REASON" problems in file order, and the records are ordered by
 * sortByStart.
 */
#include "recordset.h"

#include "recordreader.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace dravix::report {

namespace {

// Reading and parsing is most of a report's time and each file is on its own: the files are
// shared out among the processor's cores, the results kept in the files' order.
[[nodiscard]] std::vector<RecordReading> readAll(const QStringList& files)
{
    std::vector<RecordReading> readings(std::size_t(files.size()));
    // Each worker claims the next unread index with one atomic increment, so every index is taken
    // by exactly one thread and each slot of readings has one writer.
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < files.size(); i = next++)
            readings[std::size_t(i)] = readRecordFile(files.at(i));
    };
    // hardware_concurrency may report 0, so the clamp keeps at least one worker and caps the total
    // at eight. A helper is started only per 16 files: with 40 files, helpers 1 and 2 start (16
    // and 32 are below 40), and the calling thread makes three workers.
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
    std::vector<std::jthread> helpers;
    for (unsigned i = 1; i < cores && qsizetype(i) * 16 < files.size(); ++i)
        helpers.emplace_back(work);
    // The calling thread takes files as well instead of waiting idle.
    work();
    return readings;
}

} // namespace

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
    QStringList unique;
    for (const QString& file : files) {
        // Duplicates are judged by canonical path, which resolves links and relative spellings, so
        // a file named directly and again through its folder is read once, under the spelling met
        // first.
        const QString canonical = QFileInfo(file).canonicalFilePath();
        if (!seen.contains(canonical))
            unique.append(file);
        seen.insert(canonical);
    }
    std::vector<RecordReading> readings = readAll(unique);
    set.records.reserve(unique.size());
    // readings lines up index for index with unique, so a failed file is reported under the path
    // it was listed by.
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (readings[i].record)
            set.records.append(std::move(*readings[i].record));
        else
            set.problems.append(
                QStringLiteral("%1: %2").arg(unique.at(qsizetype(i)), readings[i].error));
    }
    sortByStart(set.records);
    return set;
}

void sortByStart(QList<RunRecord>& records)
{
    // With equal start times and equal file names, stable_sort keeps the load order.
    std::stable_sort(records.begin(), records.end(), [](const RunRecord& a, const RunRecord& b) {
        if (a.started != b.started)
            return a.started < b.started;
        return a.fileName < b.fileName;
    });
}

} // namespace dravix::report

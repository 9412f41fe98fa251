/*
 * Saves a trace as three CSV files: the readings at the chosen path, and the commands and moves in
 * files beside it. Each goes through its own QSaveFile, and all three are written before any is
 * committed, so a failed write leaves every existing file as it was. Readings go out in chunks of
 * about kChunk bytes, while the commands and moves files are built whole in memory. Commits come
 * last, in the order readings, commands, moves.
 */
#include "tracecsv.h"

#include "csvwriter.h"
#include "tracemodel.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace dravix {
namespace {
// Rows go to the file in chunks of about this many bytes.
constexpr qsizetype kChunk = 1 << 20;

[[nodiscard]] QString commit(QSaveFile& file)
{
    // Commit puts the written file in place of the target; on failure the message names the file
    // and the reason.
    if (file.commit())
        return {};
    return QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
}

[[nodiscard]] bool flush(QSaveFile& file, QByteArray& chunk)
{
    // A short write counts as a failure. The chunk is cleared either way, so the caller can keep
    // filling the same buffer.
    const bool ok = file.write(chunk) == chunk.size();
    chunk.clear();
    return ok;
}

[[nodiscard]] QString besidePath(const QString& readingsPath, const QString& ending)
{
    const QFileInfo info(readingsPath);
    // "run.CSV" gives "run" and then "run-commands.csv"; "run.log" keeps its suffix, giving
    // "run.log-commands.csv"; "a.b.csv" gives "a.b".
    const QString base = info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0
                             ? info.completeBaseName()
                             : info.fileName();
    return info.dir().filePath(base + ending);
}

// Writes `chunk` as the whole of `file`, not yet committed; empty on success, else why not.
[[nodiscard]] QString writeWhole(QSaveFile& file, QByteArray& chunk)
{
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
    if (!flush(file, chunk)) {
        // Cancelled so that a commit cannot put a partly written file in place of the target.
        file.cancelWriting();
        return QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
    }
    return {};
}
} // namespace

QString commandsPathFor(const QString& readingsPath)
{
    return besidePath(readingsPath, QStringLiteral("-commands.csv"));
}

QString movesPathFor(const QString& readingsPath)
{
    return besidePath(readingsPath, QStringLiteral("-moves.csv"));
}

QString saveTraceCsv(const TraceModel& trace, const QString& readingsPath)
{
    QSaveFile readings(readingsPath);
    if (!readings.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(readingsPath, readings.errorString());
    QByteArray chunk = csvHeader();
    // Reserved a little past kChunk, since the row that crosses it is appended before the flush.
    chunk.reserve(kChunk + 256);
    bool ok = true;
    // The loop stops at the first failed write.
    for (qsizetype i = 0; i < trace.size() && ok; ++i) {
        const TraceReading r = trace.reading(i);
        chunk += csvRow(trace.wallTimeAt(r.nanos), r.nanos,
                        QByteArrayView(r.chars.data(), qsizetype(r.chars.size())), r.value);
        if (chunk.size() >= kChunk)
            ok = flush(readings, chunk);
    }
    // Writes the rest, which is only the header when the trace is empty.
    if (ok)
        ok = flush(readings, chunk);
    if (!ok) {
        readings.cancelWriting();
        return QStringLiteral("%1: %2").arg(readingsPath, readings.errorString());
    }

    // The commands and moves of the readings kept, as the readings file holds only those.
    const qint64 since = trace.size() > 0 && trace.dropped() > 0 ? trace.nanosAt(0) : 0;
    QSaveFile commands(commandsPathFor(readingsPath));
    chunk = commandsCsvHeader();
    // When readings have been dropped, only marks from the oldest kept reading on are written.
    for (const TraceMark& mark : trace.marks())
        if (mark.nanos >= since)
            chunk += commandsCsvRow(trace.wallTimeAt(mark.nanos), mark.nanos, mark.label);
    // Returning here leaves the readings uncommitted, so the QSaveFile discards them when it is
    // destroyed.
    if (QString error = writeWhole(commands, chunk); !error.isEmpty())
        return error;

    QSaveFile moves(movesPathFor(readingsPath));
    chunk = movesCsvHeader();
    for (const Move& move : trace.moves().moves())
        if (move.markNanos >= since)
            chunk += movesCsvRow(trace.wallTimeAt(move.markNanos), move);
    if (QString error = writeWhole(moves, chunk); !error.isEmpty())
        return error;

    // Commits begin only once all three files are fully written.
    for (QSaveFile* file : {&readings, &commands, &moves})
        if (QString error = commit(*file); !error.isEmpty())
            return error;
    return {};
}

} // namespace dravix

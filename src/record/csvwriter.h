#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <cstdint>

namespace dravix {

struct Move;
struct Reading;

// The CSV rows of a recording (its readings or its moves), on standard output or in a file;
// every row reaches the system in one write as soon as it is made.
class CsvWriter final
{
public:
    enum class Opening { Opened, Exists, Failed };
    // Create: the file must not exist yet (a recording is data); the check and the creation
    // are one step, so no file appearing meanwhile is overwritten. Replace: a report's file,
    // made new on every run.
    enum class Mode { Create, Append, Replace };

    // An empty path is standard output.
    [[nodiscard]] Opening open(const QString& path, Mode mode);
    // Why the last write or the opening failed: "No space left on device".
    [[nodiscard]] QString errorString() const
    {
        return m_error.isEmpty() ? m_file.errorString() : m_error;
    }
    [[nodiscard]] QString name() const;
    // What to tell the user when open() did not open: "run.csv exists; not overwriting it
    // (--append adds to it)", or the name and the cause.
    [[nodiscard]] QString refusal(Opening opening) const;

    // The header row, unless the output already holds rows.
    [[nodiscard]] bool writeHeader(const QByteArray& header);
    // One whole row, or (false) none: a file is cut back to its last whole row.
    [[nodiscard]] bool writeLine(const QByteArray& line);
    [[nodiscard]] bool writeRow(const QDateTime& time, qint64 elapsedNanos, const Reading& reading);
    // Removes a file this writer created and has written nothing to.
    void discard();

private:
    QFile m_file;
    qint64 m_size = 0; // of whole rows, where a failed write cuts the file back to
    QString m_error;   // kept: cutting the file back clears the file's own
    bool m_created = false;
    bool m_written = false;
};

[[nodiscard]] QByteArray csvHeader();
// time, elapsed_s, hex, value, position for one reading's characters and value, CRLF ended;
// the time is ISO 8601 with milliseconds and the UTC offset: 2026-12-10T11:38:45.123+01:00.
[[nodiscard]] QByteArray csvRow(const QDateTime& time, qint64 elapsedNanos, QByteArrayView chars,
                                std::int32_t value);

// The commands sent during a trace, in a file beside its readings: time, elapsed_s, sent.
[[nodiscard]] QByteArray commandsCsvHeader();
[[nodiscard]] QByteArray commandsCsvRow(const QDateTime& time, qint64 elapsedNanos,
                                        const QString& sent);

// One row per command's move: when it went out, what it was, and what the move measured;
// an empty field where the move did not get that far.
[[nodiscard]] QByteArray movesCsvHeader();
[[nodiscard]] QByteArray movesCsvRow(const QDateTime& time, const Move& move);

} // namespace dravix

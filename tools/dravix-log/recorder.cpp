/*
 * Drives one recording. start opens the port, writes the headers, sends the commands and arms the
 * duration. After that, each charactersArrived from the port runs takeReadings, which turns
 * buffered characters into rows until the count, the duration or an error calls finish. finish
 * only signals; the port stays open until stop, which also writes the moves once. m_openedAt
 * anchors every elapsed time, and m_finished turns every later path into a no-op.
 */
#include "recorder.h"

#include "consoleport.h"
#include "conversion.h"
#include "csvwriter.h"
#include "takereading.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

namespace dravix::log {
namespace {

constexpr int kReopenIntervalMs = 500;

} // namespace

Recorder::Recorder(LogOptions options, CsvWriter& writer, CsvWriter* moves, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_writer(writer), m_movesWriter(moves)
{
    connect(&m_port, &SerialPort::charactersArrived, this, &Recorder::takeReadings);
    connect(&m_port, &SerialPort::portFailed, this, &Recorder::deviceLost);
    m_reopen.setInterval(kReopenIntervalMs);
    connect(&m_reopen, &QTimer::timeout, this, &Recorder::tryReopen);
    // A coarse timer may fire early; the end must not come before the duration is up.
    m_end.setTimerType(Qt::PreciseTimer);
    m_end.setSingleShot(true);
    connect(&m_end, &QTimer::timeout, this,
            [this] { (void)durationUp(monotonicNanos() - m_openedAt); });
}

bool Recorder::start()
{
    if (const QString why = openConsolePort(m_port, m_options.portNumber, m_options.device);
        !why.isEmpty()) {
        Q_EMIT said(why);
        return false;
    }
    // Taken after the open, so the elapsed time and the duration count from the moment the port
    // opened.
    m_openedAt = monotonicNanos();
    // The main writer gets the readings header and the moves writer the moves header. A null moves
    // writer is skipped.
    for (CsvWriter* writer : {&m_writer, m_movesWriter}) {
        if (writer != nullptr &&
            !writer->writeHeader(writer == m_movesWriter ? movesCsvHeader() : csvHeader())) {
            Q_EMIT said(QStringLiteral("cannot write to %1: %2")
                            .arg(writer->name(), writer->errorString()));
            return false;
        }
    }
    try {
        sendCommands();
    } catch (const PortError& error) {
        Q_EMIT said(error.text());
        return false;
    }
    (void)durationUp(0);
    return true;
}

void Recorder::stop()
{
    m_reopen.stop();
    m_end.stop();
    m_port.setPortOpen(false);
    // The moves are written from the readings that came in before the port closed.
    writeMoves();
}

void Recorder::markCommand(const QString& label)
{
    // The elapsed mark and its wall-clock time are stored in step, and writeMoves pairs
    // m_markTimes[i] with move i by index.
    m_moves.addMark(monotonicNanos() - m_openedAt, label);
    m_markTimes.push_back(m_clock.now());
}

void Recorder::writeMoves()
{
    if (m_movesWriter == nullptr || m_movesWritten)
        return;
    // Set before writing, so a failed write is reported once and a later stop does not try again.
    m_movesWritten = true;
    for (std::size_t i = 0; i < m_moves.size(); ++i) {
        if (!m_movesWriter->writeLine(movesCsvRow(m_markTimes.at(i), m_moves.move(i)))) {
            Q_EMIT said(QStringLiteral("cannot write to %1: %2")
                            .arg(m_movesWriter->name(), m_movesWriter->errorString()));
            return;
        }
    }
}

void Recorder::sendCommands()
{
    // The port was emptied as it opened, so nothing of one command line's sends is dropped:
    // each text goes out exactly as SEND puts it on the wire, after what came before it.
    for (const Command& command : m_options.commands) {
        // A PortError from send ends the loop and reaches start; the commands sent before it are
        // already marked.
        m_transmit.send(command);
        markCommand(command.name());
    }
}

void Recorder::takeReadings()
{
    try {
        // The m_finished check stops a batch as soon as the count is reached. An empty reading
        // leaves the rest for the next arrival.
        while (!m_finished && m_port.portOpen()) {
            const auto reading = takeReading(m_port);
            if (!reading)
                break;
            record(*reading);
        }
    } catch (const PortError& error) {
        Q_EMIT said(error.text());
        finish(1);
    }
}

void Recorder::record(const Reading& reading)
{
    const qint64 elapsed = reading.monotonicNanos - m_openedAt;
    // A reading stamped after the duration ends the run instead of becoming a row. With a 2 s
    // duration, a reading at 2.000001 s finishes with status 0 and is not written.
    if (m_finished || durationUp(elapsed))
        return;
    m_moves.addReading(elapsed, reading.value);
    if (!m_writer.writeRow(m_clock.now(), elapsed, reading)) {
        Q_EMIT said(
            QStringLiteral("cannot write to %1: %2").arg(m_writer.name(), m_writer.errorString()));
        finish(1);
        return;
    }
    ++m_rows;
    // With --count 3, the third row written calls finish(0).
    if (m_options.count && m_rows >= *m_options.count)
        finish(0);
}

bool Recorder::durationUp(qint64 elapsed)
{
    if (!m_options.duration)
        return false;
    const qint64 left = m_options.duration->count() - elapsed;
    if (left <= 0) {
        finish(0);
        return true;
    }
    if (!m_end.isActive()) {
        // Rounded up, and armed again for a duration longer than one timer holds.
        const qint64 ms = (left + kNanosPerMilli - 1) / kNanosPerMilli;
        m_end.start(static_cast<int>(std::min<qint64>(ms, INT_MAX)));
    }
    return false;
}

void Recorder::deviceLost(const PortError& error)
{
    if (m_finished)
        return;
    // Without --reconnect, a lost device ends the run with status 1.
    if (!m_options.reconnect) {
        Q_EMIT said(error.text());
        finish(1);
        return;
    }
    Q_EMIT said(error.text() + QStringLiteral("; reopening it every half second"));
    // The timer keeps firing every half second until a reopen succeeds or finish stops it.
    m_reopen.start();
}

void Recorder::tryReopen()
{
    try {
        m_port.setPortOpen(true);
    } catch (const PortError&) {
        return; // still gone: said once when it was lost
    }
    m_reopen.stop();
    // Opening started from an empty line: the next reading is aligned afresh.
    Q_EMIT said(m_port.devicePath() + QStringLiteral(" is back; recording again"));
}

void Recorder::finish(int exitCode)
{
    // Only the first call counts, so the first exit code stands even if a failure and the end
    // timer both arrive.
    if (m_finished)
        return;
    m_finished = true;
    m_end.stop();
    m_reopen.stop();
    // The port stays open here. main's stop closes it after the queued exit ends the loop.
    Q_EMIT finished(exitCode);
}

} // namespace dravix::log

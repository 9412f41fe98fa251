#pragma once

#include "commandtransmit.h"
#include "localclock.h"
#include "logoptions.h"
#include "moveanalysis.h"
#include "reading.h"
#include "serialport.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <vector>

namespace dravix {
class CsvWriter;
}

namespace dravix::log {

// Opens the port as the terminal does, sends the commands, and writes one row per reading
// as the characters arrive, until the count, the duration or a failure ends the run.
class Recorder final : public QObject
{
    Q_OBJECT

public:
    // `moves`, when given, gets each command's move as the run ends.
    Recorder(LogOptions options, CsvWriter& writer, CsvWriter* moves = nullptr,
             QObject* parent = nullptr);

    // False, with the reason said, when the port did not open or the commands failed.
    [[nodiscard]] bool start();
    // Releases the port; a partial reading goes with it. The moves measured so far are
    // written, once.
    void stop();

Q_SIGNALS:
    // One line for standard error.
    void said(const QString& line);
    void finished(int exitCode);

private:
    void sendCommands();
    void markCommand(const QString& label);
    void writeMoves();
    void takeReadings();
    void record(const Reading& reading);
    // True once the duration is up, and the run ends; else the end is armed for what is left.
    [[nodiscard]] bool durationUp(qint64 elapsedNanos);
    void deviceLost(const dravix::PortError& error);
    void tryReopen();
    void finish(int exitCode);

    const LogOptions m_options;
    CsvWriter& m_writer;
    CsvWriter* m_movesWriter;
    MoveAnalysis m_moves;
    std::vector<QDateTime> m_markTimes;
    bool m_movesWritten = false;
    SerialPort m_port;
    CommandTransmit m_transmit{m_port};
    qint64 m_openedAt = 0; // monotonic
    QTimer m_end;
    QTimer m_reopen;
    qint64 m_rows = 0;
    LocalClock m_clock;
    bool m_finished = false;
};

} // namespace dravix::log

#pragma once

#include "check.h"
#include "commandtransmit.h"
#include "junitreport.h"
#include "localclock.h"
#include "moveanalysis.h"
#include "plan.h"
#include "reading.h"
#include "serialport.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

namespace dravix {
class CsvWriter;
}

namespace dravix::runner {

// Runs a checked plan on the drive: opens the port, sends each step's command and judges its
// move once the move has stayed settled for a dwell or its time is up, then goes on to the
// next; event driven, on the port's arrivals and single-shot timers.
class PlanRunner final : public QObject
{
    Q_OBJECT

public:
    // The writers may be null: that file is not asked for.
    PlanRunner(testplan::Plan plan, CsvWriter* readings, CsvWriter* moves,
               QObject* parent = nullptr);

    // False, with the reason said and every case an error, when the port did not open.
    [[nodiscard]] bool start();
    // Ends the run where it is: what has not ended is marked as not run. Releases the port.
    void stop();

    [[nodiscard]] const QList<testplan::CaseResult>& results() const { return m_results; }
    [[nodiscard]] const QList<testplan::Measurements>& measurements() const { return m_values; }
    [[nodiscard]] QDateTime startedAt() const { return m_startedAt; }
    // 0 all passed, 1 a check failed or a case did not run, 3 the bench failed.
    [[nodiscard]] int exitCode() const;

Q_SIGNALS:
    // A line for standard error.
    void said(const QString& line);
    // A line of the report, for standard output.
    void reported(const QString& line);
    void finished(int exitCode);

private:
    [[nodiscard]] const testplan::Step& step() const;
    void beginCase();
    void sendCommand();
    void takeReadings();
    void judge(bool timedOut);
    void endCase(testplan::CaseResult::Outcome outcome, const QString& message);
    void benchFailed(const QString& why);
    void finish();

    const testplan::Plan m_plan;
    CsvWriter* m_readings;
    CsvWriter* m_moves;
    SerialPort m_port;
    CommandTransmit m_transmit{m_port};
    MoveAnalysis m_analysis;
    LocalClock m_clock;
    QTimer m_stepTimer; // a wait, or a delay before the command
    QTimer m_timeout;   // the move must settle before this
    QList<testplan::CaseResult> m_results;
    QList<testplan::Measurements> m_values;
    QDateTime m_startedAt;
    qint64 m_openedAt = 0;  // monotonic
    qint64 m_caseStart = 0; // monotonic
    QDateTime m_sentAt;
    qsizetype m_case = 0;                 // index into m_results: repeat * steps + step
    std::optional<std::size_t> m_move;    // the move being judged, in m_analysis
    std::optional<qint64> m_settledSince; // the move's first settled look, since opening
    bool m_benchFailed = false;
    bool m_finished = false;
};

} // namespace dravix::runner

#include "planrunner.h"

#include "consoleport.h"
#include "csvwriter.h"
#include "runreport.h"
#include "takereading.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace dravix::runner {
namespace {

using testplan::CaseResult;

// Rounded up, so no wait ends early; a timer holds at most INT_MAX milliseconds (24 days).
[[nodiscard]] int millisOf(double seconds)
{
    return int(std::min(std::ceil(seconds * 1000.0), double(INT_MAX)));
}

} // namespace

PlanRunner::PlanRunner(testplan::Plan plan, CsvWriter* readings, CsvWriter* moves, QObject* parent)
    : QObject(parent), m_plan(std::move(plan)), m_readings(readings), m_moves(moves),
      m_analysis(m_plan.analysis)
{
    for (int r = 1; r <= m_plan.repeat; ++r) {
        for (const testplan::Step& s : m_plan.steps) {
            m_results.append(
                {s.name, r, CaseResult::Outcome::NotRun, QStringLiteral("not run"), 0, {}});
            m_values.append(testplan::Measurements{});
        }
    }
    connect(&m_port, &SerialPort::charactersArrived, this, &PlanRunner::takeReadings);
    connect(&m_port, &SerialPort::portFailed, this,
            [this](const PortError& error) { benchFailed(error.text()); });
    // Coarse timers may fire early; a timeout must never cut a move short.
    for (QTimer* timer : {&m_stepTimer, &m_timeout}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        if (step().isWait())
            endCase(CaseResult::Outcome::Passed, {});
        else
            sendCommand();
    });
    connect(&m_timeout, &QTimer::timeout, this, [this] { judge(true); });
}

bool PlanRunner::start()
{
    m_startedAt = QDateTime::currentDateTime();
    if (const QString why = openConsolePort(m_port, m_plan.portNumber, m_plan.device);
        !why.isEmpty()) {
        Q_EMIT said(why);
        m_benchFailed = true;
        for (CaseResult& result : m_results) {
            result.outcome = CaseResult::Outcome::Error;
            result.message = why;
        }
        m_finished = true;
        return false;
    }
    m_openedAt = monotonicNanos();
    for (CsvWriter* writer : {m_readings, m_moves}) {
        const QByteArray header = writer == m_readings ? csvHeader() : movesCsvHeader();
        if (writer && !writer->writeHeader(header)) {
            benchFailed(QStringLiteral("cannot write to %1: %2")
                            .arg(writer->name(), writer->errorString()));
            return true;
        }
    }
    beginCase();
    return true;
}

void PlanRunner::stop()
{
    m_finished = true;
    m_stepTimer.stop();
    m_timeout.stop();
    m_port.setPortOpen(false);
}

int PlanRunner::exitCode() const
{
    if (m_benchFailed)
        return 3;
    const bool allPassed = std::all_of(m_results.cbegin(), m_results.cend(), [](const auto& r) {
        return r.outcome == CaseResult::Outcome::Passed;
    });
    return allPassed ? 0 : 1;
}

const testplan::Step& PlanRunner::step() const
{
    return m_plan.steps.at(m_case % m_plan.steps.size());
}

void PlanRunner::beginCase()
{
    m_caseStart = monotonicNanos();
    m_move.reset();
    const testplan::Step& current = step();
    if (current.isWait()) {
        m_stepTimer.start(millisOf(current.waitSeconds));
        return;
    }
    if (current.delaySeconds > 0) {
        m_stepTimer.start(millisOf(current.delaySeconds));
        return;
    }
    sendCommand();
}

void PlanRunner::sendCommand()
{
    const Command& command = *step().command;
    try {
        m_transmit.send(command);
    } catch (const PortError& error) {
        benchFailed(error.text());
        return;
    }
    // The move is timed from the command; rows and moves share the port's clock.
    m_sentAt = m_clock.now();
    m_analysis.addMark(monotonicNanos() - m_openedAt, command.name());
    m_move = m_analysis.size() - 1;
    m_settledSince.reset();
    m_timeout.start(millisOf(step().timeoutSeconds));
}

void PlanRunner::takeReadings()
{
    std::optional<qint64> newest;
    try {
        while (!m_finished && m_port.portOpen()) {
            const auto reading = takeReading(m_port);
            if (!reading)
                break;
            const qint64 elapsed = reading->monotonicNanos - m_openedAt;
            newest = elapsed;
            if (m_readings && !m_readings->writeRow(m_clock.now(), elapsed, *reading)) {
                benchFailed(QStringLiteral("cannot write to %1: %2")
                                .arg(m_readings->name(), m_readings->errorString()));
                return;
            }
            m_analysis.addReading(elapsed, reading->value);
        }
    } catch (const PortError& error) {
        benchFailed(error.text());
        return;
    }
    // Looked at once per burst: the move's row is worked out only when asked.
    if (m_finished || !m_move || !newest)
        return;
    if (m_analysis.move(*m_move).status != MoveStatus::Settled) {
        m_settledSince.reset();
        return;
    }
    // A ringing drive can look settled for one dwell half-way through a swing, with a final
    // position off by the swing. Judged once a whole dwell after that has agreed as well.
    if (!m_settledSince)
        m_settledSince = newest;
    if (*newest - *m_settledSince >= qint64(m_plan.analysis.dwellSeconds * kNanosPerSecond))
        judge(false);
}

void PlanRunner::judge(bool timedOut)
{
    m_timeout.stop();
    const Move move = m_analysis.move(*m_move);
    // Settled in time, its second dwell not yet over: a verdict on what there is.
    timedOut = timedOut && move.status != MoveStatus::Settled;
    m_values[m_case] = testplan::measurementsOf(move);
    m_results[m_case].measured = testplan::measurementsText(m_values[m_case]);
    if (m_moves && !m_moves->writeLine(movesCsvRow(m_sentAt, move))) {
        benchFailed(
            QStringLiteral("cannot write to %1: %2").arg(m_moves->name(), m_moves->errorString()));
        return;
    }
    QStringList failures;
    if (timedOut) {
        const QString limit = QString::number(step().timeoutSeconds, 'f', 1);
        failures.append(move.status == MoveStatus::NoMove
                            ? QStringLiteral("no move within %1 s").arg(limit)
                            : QStringLiteral("did not settle within %1 s").arg(limit));
    }
    for (const testplan::Check& check : step().checks) {
        if (QString why = testplan::failedCheck(check, testplan::measured(move, check.quantity));
            !why.isEmpty() && !(timedOut && !testplan::measured(move, check.quantity)))
            failures.append(why);
    }
    endCase(failures.isEmpty() ? CaseResult::Outcome::Passed : CaseResult::Outcome::Failed,
            failures.join(QStringLiteral("; ")));
}

void PlanRunner::endCase(CaseResult::Outcome outcome, const QString& message)
{
    CaseResult& result = m_results[m_case];
    result.outcome = outcome;
    result.message = message;
    result.seconds = double(monotonicNanos() - m_caseStart) / kNanosPerSecond;
    m_move.reset();
    Q_EMIT reported(testplan::caseLine(result, m_plan.repeat));
    if (outcome == CaseResult::Outcome::Error) {
        finish();
        return;
    }
    if (++m_case == m_results.size()) {
        finish();
        return;
    }
    beginCase();
}

void PlanRunner::benchFailed(const QString& why)
{
    if (m_finished)
        return;
    Q_EMIT said(why);
    m_benchFailed = true;
    m_stepTimer.stop();
    m_timeout.stop();
    endCase(CaseResult::Outcome::Error, why);
}

void PlanRunner::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_stepTimer.stop();
    m_timeout.stop();
    Q_EMIT finished(exitCode());
}

} // namespace dravix::runner

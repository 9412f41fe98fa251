/*
 * Runs a test plan on the port as a chain of callbacks. start opens the port, writes the CSV
 * headers and arms a hearing deadline. takeReadings feeds every reading to the analysis, and once
 * the drive has been heard long enough, hear schedules beginStep. Each step either waits on
 * m_stepTimer or sends its command, and judge then runs when the analysed move is at rest or
 * m_timeout fires. endCase records the verdict and endStep advances m_position, which counts
 * through steps times repeats; m_caseAt maps each position to its row in m_results and m_values,
 * or -1 for a step that is not a case.
 */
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
// How long a drive may stay silent after the port opens, and how many readings make it heard.
constexpr int kHearingSeconds = 5;
constexpr int kFewestHeardReadings = 5;

// Rounded up, so no wait ends early; a timer holds at most INT_MAX milliseconds (24 days).
[[nodiscard]] int millisOf(double seconds)
{
    // Example: 0.0014 s is 1.4 ms, which ceils to 2. A value beyond INT_MAX milliseconds is
    // clamped before the int conversion, so it cannot overflow.
    return int(std::min(std::ceil(seconds * 1000.0), double(INT_MAX)));
}

} // namespace

PlanRunner::PlanRunner(testplan::Plan plan, CsvWriter* readings, CsvWriter* moves, QObject* parent)
    : QObject(parent), m_plan(std::move(plan)), m_readings(readings), m_moves(moves),
      m_analysis(m_plan.analysis)
{
    // Every position is laid out up front. With 3 steps of which 2 are cases and a repeat of 2,
    // m_caseAt gets 6 entries and m_results and m_values get 4, so a case's row is the count of
    // cases before it.
    for (int r = 1; r <= m_plan.repeat; ++r) {
        for (const testplan::Step& s : m_plan.steps) {
            m_caseAt.append(s.isCase() ? m_results.size() : -1);
            if (!s.isCase())
                continue;
            // Every case starts with the message "not run", which stays in the report for any case
            // the run never reaches.
            CaseResult notRun;
            notRun.step = s.name;
            notRun.repeat = r;
            notRun.message = QStringLiteral("not run");
            m_results.append(notRun);
            m_values.append(testplan::Measurements{});
        }
    }
    // Arrivals are read in bursts by takeReadings, and a port error becomes a bench failure.
    connect(&m_port, &SerialPort::charactersArrived, this, &PlanRunner::takeReadings);
    connect(&m_port, &SerialPort::portFailed, this,
            [this](const PortError& error) { benchFailed(error.text()); });
    // Coarse timers may fire early; a timeout must never cut a move short.
    for (QTimer* timer : {&m_stepTimer, &m_timeout}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    // One timer serves two kinds of step: for a wait, its end finishes the step; for a delayed
    // command, its end sends the command.
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        if (step().isWait())
            endStep();
        else
            sendCommand();
    });
    // Before the drive is heard, this is the hearing deadline armed in start. Afterwards it is the
    // move's timeout from sendCommand, and judge then records whatever state the move has reached.
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_heard) {
            judge();
            return;
        }
        benchFailed(QStringLiteral("no readings from %1 within %2 s")
                        .arg(m_port.devicePath())
                        .arg(kHearingSeconds));
    });
}

bool PlanRunner::start()
{
    // The start time is taken even when the port fails, so the reports still carry it.
    m_startedAt = QDateTime::currentDateTimeUtc();
    // On a failed open no timer is armed and finished is never emitted. The caller learns the
    // outcome from the false return, and exitCode gives 3.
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
    // A header write failure ends the run through benchFailed but still returns true, because the
    // port did open; a null writer is skipped.
    for (CsvWriter* writer : {m_readings, m_moves}) {
        const QByteArray header = writer == m_readings ? csvHeader() : movesCsvHeader();
        if (writer && !writer->writeHeader(header)) {
            benchFailed(QStringLiteral("cannot write to %1: %2")
                            .arg(writer->name(), writer->errorString()));
            return true;
        }
    }
    // Nothing is sent before the drive has been heard at rest for a dwell: the first move
    // starts from where it rests, and a drive that says nothing is a broken bench.
    m_timeout.start(kHearingSeconds * 1000);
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
    // A bench failure outranks every check. Otherwise any outcome other than Passed gives 1.
    if (m_benchFailed)
        return 3;
    const bool allPassed = std::all_of(m_results.cbegin(), m_results.cend(), [](const auto& r) {
        return r.outcome == CaseResult::Outcome::Passed;
    });
    return allPassed ? 0 : 1;
}

const testplan::Step& PlanRunner::step() const
{
    // m_position runs across all repeats, and the modulo maps it back to a plan step. With 4
    // steps, position 6 is step index 2 of the second repeat.
    return m_plan.steps.at(m_position % m_plan.steps.size());
}

void PlanRunner::beginStep()
{
    // Case time counts from here, so a delay before the command is included in the case's seconds.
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
    // The mark sits on the same since-opening timeline as the readings, so the analysis can tie
    // the move to its command.
    const qint64 sent = monotonicNanos() - m_openedAt;
    m_analysis.addMark(sent, command.name());
    // Wait steps and other steps that are not cases have index -1 and keep no row.
    if (const qsizetype index = m_caseAt.at(m_position); index >= 0) {
        CaseResult& result = m_results[index];
        result.command = command.name();
        result.sentAt = m_sentAt;
        result.sentSeconds = double(sent) / kNanosPerSecond;
    }
    // An unjudged step goes straight on, with no timeout. m_move stays empty, so takeReadings
    // never judges it.
    if (!step().judged) {
        endStep();
        return;
    }
    // This is taken as the index of the move opened by the mark just added.
    m_move = m_analysis.size() - 1;
    m_timeout.start(millisOf(step().timeoutSeconds));
}

void PlanRunner::takeReadings()
{
    std::optional<qint64> newest;
    try {
        // Drains every reading waiting now. An empty result from takeReading ends the burst.
        while (!m_finished && m_port.portOpen()) {
            const auto reading = takeReading(m_port);
            if (!reading)
                break;
            const qint64 elapsed = reading->monotonicNanos - m_openedAt;
            newest = elapsed;
            // The row is written before the reading reaches the analysis, so a write failure stops
            // the run without judging on that reading.
            if (m_readings && !m_readings->writeRow(m_clock.now(), elapsed, *reading)) {
                benchFailed(QStringLiteral("cannot write to %1: %2")
                                .arg(m_readings->name(), m_readings->errorString()));
                return;
            }
            m_analysis.addReading(elapsed, reading->value);
            if (m_keepReadings)
                m_kept.push_back({elapsed, reading->value});
            // Hearing is counted only until the drive is first heard. After that, readings go to
            // the analysis alone.
            if (!m_heard)
                hear(elapsed);
        }
    } catch (const PortError& error) {
        benchFailed(error.text());
        return;
    }
    // Looked at once per burst: the move's row is worked out only when asked.
    if (m_finished || !m_move || !newest)
        return;
    // The move is judged as soon as the analysis reports it at rest, instead of waiting for
    // m_timeout.
    if (m_analysis.move(*m_move).status == MoveStatus::AtRest)
        judge();
}

void PlanRunner::hear(qint64 elapsed)
{
    if (!m_firstHeard)
        m_firstHeard = elapsed;
    ++m_heardReadings;
    // Example: with a dwell of 0.5 s and readings every 0.1 s, the drive counts as heard at the
    // reading 0.5 s after the first, provided at least five readings have come.
    const auto dwell = qint64(m_plan.analysis.dwellSeconds * kNanosPerSecond);
    if (elapsed - *m_firstHeard < dwell || m_heardReadings < kFewestHeardReadings)
        return;
    m_heard = true;
    // Stopped here so the hearing deadline cannot fire and fail the bench after the drive was
    // heard.
    m_timeout.stop();
    // Out of the burst's handling: the first command goes out on the next turn.
    QTimer::singleShot(0, this, [this] {
        if (!m_finished)
            beginStep();
    });
}

void PlanRunner::judge()
{
    m_timeout.stop();
    // m_move was set in sendCommand before m_timeout was armed, and takeReadings only calls this
    // while m_move is set.
    const Move move = m_analysis.move(*m_move);
    const qsizetype index = m_caseAt.at(m_position);
    m_values[index] = testplan::measurementsOf(move);
    m_results[index].measured = testplan::measurementsText(m_values[index]);
    m_results[index].status = statusName(move.status);
    m_results[index].overlap = move.overlap;
    if (move.overlap)
        m_results[index].measured += QStringLiteral("; overlap");
    if (m_moves && !m_moves->writeLine(movesCsvRow(m_sentAt, move))) {
        benchFailed(
            QStringLiteral("cannot write to %1: %2").arg(m_moves->name(), m_moves->errorString()));
        return;
    }
    QStringList failures;
    // Any state other than AtRest fails on the timeout alone, and the checks are skipped.
    if (move.status != MoveStatus::AtRest) {
        // Not at rest, its final position is a guess: the values stand in the report, the
        // verdict is the timeout.
        const QString limit = testplan::givenNumber(step().timeoutSeconds, 1);
        failures.append(move.status == MoveStatus::NoMove
                            ? QStringLiteral("no move within %1 s").arg(limit)
                            : QStringLiteral("did not come to rest within %1 s").arg(limit));
    } else {
        for (const testplan::Check& check : step().checks) {
            const auto value = valueOf(move, check.quantity);
            // A quantity measured from the command's start is meaningless when the previous move
            // was still running, so it fails without its limits being tried.
            if (move.overlap && testplan::takenFromTheStart(check.quantity)) {
                failures.append(QStringLiteral("%1 taken while moving: commanded before the "
                                               "previous move came to rest")
                                    .arg(quantityLabel(check.quantity)));
                continue;
            }
            if (QString why = testplan::failedCheck(check, value); !why.isEmpty())
                failures.append(why);
        }
    }
    // No failures means a pass, and the message is then empty.
    endCase(failures.isEmpty() ? CaseResult::Outcome::Passed : CaseResult::Outcome::Failed,
            failures.join(QStringLiteral("; ")));
}

void PlanRunner::endCase(CaseResult::Outcome outcome, const QString& message)
{
    CaseResult& result = m_results[m_caseAt.at(m_position)];
    result.outcome = outcome;
    result.message = message;
    // The duration runs from beginStep, so a delay and the wait for rest are both included.
    result.seconds = double(monotonicNanos() - m_caseStart) / kNanosPerSecond;
    m_move.reset();
    Q_EMIT reported(testplan::caseLine(result, m_plan.repeat));
    // An error ends the whole run. A pass or a fail goes on to the next step.
    if (outcome == CaseResult::Outcome::Error) {
        finish();
        return;
    }
    endStep();
}

void PlanRunner::endStep()
{
    // Incrementing past the last position of the last repeat ends the run.
    if (++m_position == m_caseAt.size()) {
        finish();
        return;
    }
    beginStep();
}

void PlanRunner::benchFailed(const QString& why)
{
    if (m_finished)
        return;
    Q_EMIT said(why);
    m_benchFailed = true;
    m_stepTimer.stop();
    m_timeout.stop();
    // The case under way, or the next one, carries the error for the report.
    for (qsizetype at = m_position; at < m_caseAt.size(); ++at) {
        if (m_caseAt.at(at) >= 0) {
            m_position = at;
            endCase(CaseResult::Outcome::Error, why);
            return;
        }
    }
    finish();
}

void PlanRunner::finish()
{
    // Reached from several paths (endStep, endCase, benchFailed), so only the first call emits
    // finished.
    if (m_finished)
        return;
    m_finished = true;
    m_stepTimer.stop();
    m_timeout.stop();
    Q_EMIT finished(exitCode());
}

} // namespace dravix::runner

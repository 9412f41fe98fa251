#include "console.h"
#include "csvwriter.h"
#include "junitreport.h"
#include "planparser.h"
#include "planrunner.h"
#include "portdevices.h"
#include "runrecord.h"
#include "runreport.h"
#include "testoptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using namespace dravix;

constexpr int kBadPlan = 2;
constexpr int kBenchFailed = 3;

void say(const QString& line)
{
    std::fprintf(stderr, "dravix-test: %s\n", qPrintable(line));
    std::fflush(stderr);
}

void report(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Empty and null when the file is not asked for; false when it may not or cannot be opened.
[[nodiscard]] bool openCsv(const QString& path, bool append, std::unique_ptr<CsvWriter>& writer)
{
    if (path.isEmpty())
        return true;
    writer = std::make_unique<CsvWriter>();
    // A report's files, made new by each run unless asked to add to them: a CI server reruns
    // a job in the same folder.
    const CsvWriter::Opening opening =
        writer->open(path, append ? CsvWriter::Mode::Append : CsvWriter::Mode::Replace);
    if (opening == CsvWriter::Opening::Opened)
        return true;
    say(writer->refusal(opening));
    return false;
}

// A report (the JUnit file, the record) is written beside its name and renamed over it at the
// end, so a reader never sees half of one and a rerun replaces it; opened before the run, so
// a folder that takes no file stops it before anything is sent.
[[nodiscard]] bool openReport(const QString& path, QSaveFile& file)
{
    if (path.isEmpty())
        return true;
    file.setFileName(path);
    if (file.open(QIODevice::WriteOnly))
        return true;
    say(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    return false;
}

[[nodiscard]] bool commit(QSaveFile& file, const QByteArray& text)
{
    if (file.write(text) != text.size() || !file.commit()) {
        say(QStringLiteral("cannot write to %1: %2").arg(file.fileName(), file.errorString()));
        return false;
    }
    return true;
}

// The port a plan's run uses: the plan's, or the one given for this socket.
void takePort(const QString& port, testplan::Plan& plan)
{
    if (port.isEmpty())
        return;
    plan.device.clear();
    if (port == u"1" || port == u"2")
        plan.portNumber = port.toInt();
    else
        plan.device = port;
}

[[nodiscard]] QString portOf(const testplan::Plan& plan)
{
    return plan.device.isEmpty() ? choosePort(plan.portNumber).path : plan.device;
}

} // namespace

int main(int argc, char* argv[])
{
    using runner::TestCommandLine;
    QCoreApplication app(argc, argv);
    const TestCommandLine commandLine =
        runner::parseTestCommandLine(QCoreApplication::arguments().mid(1));
    switch (commandLine.action) {
    case TestCommandLine::Action::Help:
        std::fputs(qPrintable(runner::testHelpText()), stdout);
        return 0;
    case TestCommandLine::Action::Version:
        std::printf("dravix-test %s\n", DRAVIX_VERSION);
        return 0;
    case TestCommandLine::Action::Refuse:
        say(commandLine.error + QStringLiteral(" (try --help)"));
        return kBadPlan;
    case TestCommandLine::Action::Run:
        break;
    }
    const runner::TestOptions& options = commandLine.options;
    const testplan::PlanReading reading = testplan::readPlanFile(options.planPath);
    if (!reading.plan) {
        say(reading.error);
        return kBadPlan;
    }
    testplan::Plan plan = *reading.plan;
    takePort(options.port, plan);
    if (options.dryRun) {
        const QString port = plan.device.isEmpty() ? QStringLiteral("Comm Port %1 (%2)")
                                                         .arg(plan.portNumber)
                                                         .arg(choosePort(plan.portNumber).path)
                                                   : plan.device;
        report(testplan::dryRunText(plan, port));
        return 0;
    }

    std::unique_ptr<CsvWriter> readings;
    std::unique_ptr<CsvWriter> moves;
    QSaveFile junit;
    QSaveFile record;
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const QString recordPath =
        options.recordsFolder.isEmpty()
            ? options.recordPath
            : QDir(options.recordsFolder).filePath(testplan::recordFileName(options.dut, started));
    if (!openCsv(options.outputPath, options.append, readings) ||
        !openCsv(options.movesPath, options.append, moves) ||
        !openReport(options.junitPath, junit) || !openReport(recordPath, record)) {
        for (const auto& writer : {readings.get(), moves.get()}) {
            if (writer)
                writer->discard();
        }
        return kBenchFailed;
    }
    const QString suite = plan.description.isEmpty()
                              ? QFileInfo(options.planPath).completeBaseName()
                              : plan.description;

    const testplan::RunIdentity identity{options.dut, options.station, options.operatorName,
                                         portOf(plan)};
    runner::PlanRunner run(plan, readings.get(), moves.get());
    if (record.isOpen())
        run.keepReadings();
    QObject::connect(&run, &runner::PlanRunner::said, &run, say);
    QObject::connect(&run, &runner::PlanRunner::reported, &run,
                     [](const QString& line) { report(line + u'\n'); });
    // Queued: an end during start() takes effect once the loop runs.
    QObject::connect(&run, &runner::PlanRunner::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    quitOnStopRequests();
    keepRunningWhenOutputCloses();
    if (run.start()) {
        (void)QCoreApplication::exec();
    } else {
        // As dravix-log does: files made for a run that never began go again.
        for (const auto& writer : {readings.get(), moves.get()}) {
            if (writer)
                writer->discard();
        }
    }
    run.stop();
    report(QStringLiteral("summary\n") +
           testplan::summaryText(plan, run.results(), run.measurements()));
    int exitCode = run.exitCode();
    if (junit.isOpen() &&
        !commit(junit, testplan::junitXml(suite, run.results(), run.startedAt(), identity)))
        exitCode = kBenchFailed;
    if (record.isOpen()) {
        testplan::RunRecord made{
            QStringLiteral("dravix-test %1").arg(QLatin1String(DRAVIX_VERSION)),
            identity,
            run.startedAt().isValid() ? run.startedAt() : started,
            QDateTime::currentDateTimeUtc(),
            QFileInfo(options.planPath).absoluteFilePath(),
            reading.text,
            plan,
            exitCode,
            false,
            run.results(),
            run.measurements(),
            run.readings()};
        // Ended early: cases not run, and no bench to blame.
        made.aborted =
            exitCode == 1 && std::any_of(made.cases.cbegin(), made.cases.cend(), [](const auto& c) {
                return c.outcome == testplan::CaseResult::Outcome::NotRun;
            });
        if (!commit(record, testplan::runRecordJson(made)))
            exitCode = kBenchFailed;
    }
    return exitCode;
}

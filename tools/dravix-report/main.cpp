/*
 * Runs dravix-report. It parses the options, loads the golden record when one is given, then loads
 * every record and prints the console summary. HTML and CSV are written only when asked. A failed
 * write returns at once; otherwise the envelope and skipped-file statuses are ORed into the exit
 * code.
 */
#include "consolereport.h"
#include "csvreport.h"
#include "htmlreport.h"
#include "recordreader.h"
#include "report.h"
#include "reportoptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>

#include <cstdio>

namespace {

using namespace dravix::report;

void say(const QString& line)
{
    std::fprintf(stderr, "dravix-report: %s\n", qPrintable(line));
    std::fflush(stderr);
}

// Replaced whole or not at all: a reader never sees half a report. Made only when asked for.
template <typename Make> [[nodiscard]] bool writeWhole(const QString& path, Make make)
{
    // An empty path means the option was not given, so make is never called.
    if (path.isEmpty())
        return true;
    const QByteArray bytes = make();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write leaves any old file in place.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    say(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const ReportCommandLine commandLine =
        parseReportCommandLine(QCoreApplication::arguments().mid(1));
    switch (commandLine.action) {
    case ReportCommandLine::Action::Help:
        std::fputs(qPrintable(reportHelpText()), stdout);
        return 0;
    case ReportCommandLine::Action::Version:
        std::printf("dravix-report %s\n", DRAVIX_VERSION);
        return 0;
    case ReportCommandLine::Action::Refuse:
        say(commandLine.error + QStringLiteral(" (try --help)"));
        return kExitBadUsage;
    case ReportCommandLine::Action::Report:
        break;
    }
    const ReportOptions& options = commandLine.options;
    std::optional<RunRecord> golden;
    if (!options.goldenPath.isEmpty()) {
        RecordReading reading = readRecordFile(options.goldenPath);
        if (!reading.record) {
            say(QStringLiteral("the golden run %1: %2").arg(options.goldenPath, reading.error));
            return kExitBadUsage;
        }
        // A golden record without readings has nothing to compare moves with, so it is refused
        // like an unreadable one.
        if (!reading.record->readings || reading.record->readings->elapsedSeconds.isEmpty()) {
            say(QStringLiteral("the golden run %1 has no readings to compare with")
                    .arg(options.goldenPath));
            return kExitBadUsage;
        }
        golden = std::move(reading.record);
    }
    RecordSet set = loadRecords(options.inputs);
    for (const QString& problem : set.problems)
        say(problem + QStringLiteral("; skipped"));
    if (set.records.isEmpty()) {
        say(QStringLiteral("no record could be read"));
        return kExitBadUsage;
    }
    // Records are paired side by side only when neither --golden nor --envelope is given.
    const bool pairUp = options.goldenPath.isEmpty() && !options.envelope;
    const Report report(std::move(set), std::move(golden), options.envelope, pairUp);
    // The summary is printed before any file is written, so it appears even when a write fails.
    std::fputs(consoleReport(report).toUtf8().constData(), stdout);
    std::fflush(stdout);
    // The || stops at the first failure: if the HTML cannot be written, the CSV is not attempted.
    if (!writeWhole(options.htmlPath,
                    [&] { return htmlReport(report, QDateTime::currentDateTimeUtc()); }) ||
        !writeWhole(options.csvPath, [&] { return statisticsCsv(report); }))
        return kExitNotWritten;
    int exitCode = 0;
    if (report.comparison && report.comparison->outsideEnvelope() > 0)
        exitCode |= kExitOutsideEnvelope;
    if (!report.problems.isEmpty())
        exitCode |= kExitSkipped;
    return exitCode;
}

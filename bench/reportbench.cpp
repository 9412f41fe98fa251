// report-bench: dravix-report's summary of a line's worth of records: 10,000 records of a
// 20-case plan (out and back, ten times each) without readings, written to a temporary folder,
// then read and summed up as the program does, in wall-clock seconds; and the HTML and CSV
// made from them. The goal is a summary in under 5 s.

#include "consolereport.h"
#include "csvreport.h"
#include "htmlreport.h"
#include "recordjson.h"
#include "report.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

using namespace dravix;

constexpr int kRecords = 10'000;
constexpr int kRepeats = 10;

// A small spread that differs from case to case and from run to run, the same every time.
[[nodiscard]] double wobble(int run, int k)
{
    return double((run * 7919 + k * 104729) % 1000 - 500) / 50'000.0;
}

[[nodiscard]] QByteArray recordNumber(int run)
{
    test::RecordParts parts;
    // Some drives are tested twice: 8,000 of them, the last 2,000 runs retests.
    parts.dut = QStringLiteral("SN-%1").arg(run % 8000, 5, 10, QLatin1Char('0'));
    parts.started = QDateTime(QDate(2026, 12, 1), QTime(6, 0), QTimeZone::utc()).addSecs(run * 45);
    parts.planText = QStringLiteral("description = \"round trip\"\nrepeat = 10\n");
    for (int repeat = 1; repeat <= kRepeats; ++repeat) {
        parts.cases.append(
            test::caseJson(QStringLiteral("out"), repeat, repeat * 4.0,
                           test::moveMeasurements(10.0 + wobble(run, repeat),
                                                  1.0 + 10 * std::abs(wobble(run, -repeat)),
                                                  0.6 + wobble(run, 2 * repeat))));
        parts.cases.append(test::caseJson(
            QStringLiteral("back"), repeat, repeat * 4.0 + 2.0,
            test::moveMeasurements(-10.0 + wobble(run, 100 + repeat), 0.5, 0.6, -10.0)));
    }
    return test::recordBytes(parts);
}

// The process's CPU time: on a machine shared with other work, wall time says how busy it was.
[[nodiscard]] double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A folder named on the command line keeps the records, for dravix-report itself.
    QTemporaryDir temporary;
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    if (!temporary.isValid() || !dir.mkpath(QStringLiteral(".")))
        return 1;
    qint64 bytes = 0;
    for (int run = 0; run < kRecords; ++run) {
        QFile file(dir.filePath(QStringLiteral("SN_%1.json").arg(run, 5, 10, QLatin1Char('0'))));
        const QByteArray json = recordNumber(run);
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
            return 1;
        bytes += json.size();
    }

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    report::RecordSet set = report::loadRecords({dir.path()});
    const qint64 read = timer.nsecsElapsed();
    const qsizetype records = set.records.size();
    const report::Report summary(std::move(set), std::nullopt, std::nullopt, true);
    const QString text = report::consoleReport(summary);
    const qint64 summed = timer.nsecsElapsed();
    const double summedCpu = cpuSeconds() - cpuStart;
    const QByteArray html = report::htmlReport(summary, QDateTime::currentDateTimeUtc());
    const QByteArray csv = report::statisticsCsv(summary);
    const qint64 written = timer.nsecsElapsed();

    std::printf("report_records=%lld files_mb=%.1f console_lines=%lld\n",
                static_cast<long long>(records), double(bytes) / 1e6,
                static_cast<long long>(text.count(u'\n')));
    std::printf("report_read_seconds=%.2f\n", double(read) / 1e9);
    std::printf("report_summary_seconds=%.2f (cpu %.2f)\n", double(summed) / 1e9, summedCpu);
    std::printf("report_with_html_and_csv_seconds=%.2f (html %.1f MB)\n", double(written) / 1e9,
                double(html.size() + csv.size()) / 1e6);
    return records == kRecords ? 0 : 1;
}

// dravix-report.exe beside this test, under Wine: records written here, read from a folder
// with a Windows path, reported to the console, an HTML file and a CSV file; a bad record
// named and skipped.

#include "recordjson.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravix {
namespace {

// ASSERT_TRUE here ends only this helper. The calling test goes on, and the failure still counts
// against it.
void writeRecord(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The minute gives each run its own start time. The distance becomes the single case's measured
// move and the last reading.
[[nodiscard]] test::RecordParts runOf(const QString& dut, int minute, double distance)
{
    test::RecordParts parts;
    parts.dut = dut;
    parts.started = QDateTime(QDate(2026, 12, 13), QTime(9, minute), QTimeZone::utc());
    parts.cases = {
        test::caseJson(QStringLiteral("out"), 1, 0.1, test::moveMeasurements(distance, 1.0, 0.6))};
    // Each reading run ends at `distance`.
    parts.readings = {{0.0, 0.1, 0.2, 0.3}, {0.0, 0.0, 5.0, distance}};
    return parts;
}

struct WineReportCase
{
    // The name used for the parameter in gtest's output, through PrintTo below.
    const char* name;
    // When set, a truncated record is added to the folder.
    bool badFile;
    // The exit code dravix-report.exe must end with.
    int exitCode;
};

void PrintTo(const WineReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class WineReport : public ::testing::TestWithParam<WineReportCase>
{
};

TEST_P(WineReport, dravixReportReadsAFolderOfRecords)
{
    const WineReportCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString records = dir.filePath(QStringLiteral("records"));
    ASSERT_TRUE(QDir().mkpath(records));
    // The two runs are 10.0 and 10.02. Their mean, (10.0 + 10.02) / 2 = 10.01, is what the CSV row
    // below checks.
    writeRecord(records + QStringLiteral("/SN-1.json"),
                test::recordBytes(runOf(QStringLiteral("SN-1"), 0, 10.0)));
    writeRecord(records + QStringLiteral("/SN-2.json"),
                test::recordBytes(runOf(QStringLiteral("SN-2"), 1, 10.02)));
    if (c.badFile)
        writeRecord(records + QStringLiteral("/bad.json"), "{\"schema\": ");
    const QString html = dir.filePath(QStringLiteral("report.html"));
    const QString csv = dir.filePath(QStringLiteral("report.csv"));
    QProcess report;
    // The records folder and golden file go in with native separators, so under Wine the program
    // is given Windows-style paths. The output paths are passed as they are.
    report.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dravix-report.exe"),
                 {QDir::toNativeSeparators(records), QStringLiteral("--golden"),
                  QDir::toNativeSeparators(records + QStringLiteral("/SN-1.json")),
                  QStringLiteral("--html"), html, QStringLiteral("--csv"), csv});
    ASSERT_TRUE(report.waitForStarted(10000)) << report.errorString().toStdString();
    ASSERT_TRUE(report.waitForFinished(30000));
    const QByteArray out = report.readAllStandardOutput();
    const QByteArray err = report.readAllStandardError();
    EXPECT_EQ(report.exitCode(), c.exitCode) << err.toStdString();
    // The skipped file is not counted: the two good records are read either way.
    EXPECT_TRUE(out.startsWith("2 records read")) << out.toStdString();
    EXPECT_TRUE(out.contains("Against the golden run")) << out.toStdString();
    // The stderr line must name the bad file and call it truncated. It must appear only in the
    // case that wrote one.
    EXPECT_EQ(err.contains("bad.json: truncated: "), c.badFile) << err.toStdString();
    QFile page(html);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().startsWith("<!DOCTYPE html>"));
    QFile table(csv);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // The CSV row for case "out", compared against its fixed layout, carries the 10.01 mean.
    EXPECT_TRUE(table.readAll().contains(",out,2,2,distance,,2,10.01,"));
}

// A skipped record turns an otherwise good run into exit code 4.
INSTANTIATE_TEST_SUITE_P(Folders, WineReport,
                         testing::Values(WineReportCase{"allRead", false, 0},
                                         WineReportCase{"oneSkipped", true, 4}));

} // namespace
} // namespace dravix

#include "conversion.h"
#include "csvwriter.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace dravix::test {
namespace {

struct RowCase
{
    const char* name;
    QByteArray chars;
    qint64 elapsedNanos;
    QByteArray expected; // after the time column
};

// Keeps test names short in listings.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class Row : public testing::TestWithParam<RowCase>
{
};

TEST_P(Row, columnsAfterTheTime)
{
    // The decimal point stays '.' whatever the user's locale says.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray row = csvRow(QDateTime::currentDateTime(), GetParam().elapsedNanos,
                                  GetParam().chars, readingValue(GetParam().chars));
    QLocale::setDefault(before);
    const qsizetype comma = row.indexOf(',');
    ASSERT_GT(comma, 0) << row.toStdString();
    EXPECT_EQ(row.mid(comma + 1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Row,
    testing::Values(
        RowCase{"Positive", "0001E240", 1'234'567'890, "1.234,0001E240,123456,1234.56\r\n"},
        RowCase{"Negative", "FFFFFF9C", 999'999, "0.000,FFFFFF9C,-100,-1.0\r\n"},
        RowCase{"Lowest", "80000000", 59'000'000'000,
                "59.000,80000000,-2147483648,-21474836.48\r\n"},
        // Quoted as RFC 4180 needs: a comma, a doubled quote, a CR; other bytes as Latin-1.
        RowCase{"Quoted", QByteArray("1,\"4\r\xE9z7", 8), 5'000'000,
                "0.005,\"1,\"\"4\r\xC3\xA9z7\",1,0.01\r\n"},
        RowCase{"Blanks", "  12 3\t4", 42'000'000, "0.042,\"  12 3\t4\",4660,46.6\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TimeCase
{
    const char* name;
    int offsetSeconds;
    const char* expected;
};

// Keeps test names short in listings.
void PrintTo(const TimeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Time : public testing::TestWithParam<TimeCase>
{
};

TEST_P(Time, millisecondsAndOffset)
{
    const QDateTime time(QDate(2026, 12, 10), QTime(9, 5, 7, 45),
                         QTimeZone(GetParam().offsetSeconds));
    const QByteArray row = csvRow(time, 0, "00000000", 0);
    EXPECT_EQ(row.left(row.indexOf(',')).toStdString(), GetParam().expected);
    const QByteArray command = commandsCsvRow(time, 0, QStringLiteral("posmove"));
    EXPECT_EQ(command.left(command.indexOf(',')).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, Time,
    testing::Values(TimeCase{"Utc", 0, "2026-12-10T09:05:07.045+00:00"},
                    TimeCase{"East", 5 * 3600 + 1800, "2026-12-10T09:05:07.045+05:30"},
                    TimeCase{"West", -(3 * 3600 + 1800), "2026-12-10T09:05:07.045-03:30"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CommandCase
{
    const char* name;
    QString sent;
    qint64 elapsedNanos;
    QByteArray expected; // after the time column
};

// Keeps test names short in listings.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandRow : public testing::TestWithParam<CommandCase>
{
};

TEST_P(CommandRow, columnsAfterTheTime)
{
    const QByteArray row =
        commandsCsvRow(QDateTime::currentDateTime(), GetParam().elapsedNanos, GetParam().sent);
    const qsizetype comma = row.indexOf(',');
    ASSERT_GT(comma, 0) << row.toStdString();
    EXPECT_EQ(row.mid(comma + 1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRow,
                         testing::Values(CommandCase{"Move", QStringLiteral("posmove"),
                                                     1'234'567'890, "1.234,posmove\r\n"},
                                         CommandCase{"Send", QStringLiteral("SEND AB12"),
                                                     61'000'999'999, "61.000,SEND AB12\r\n"},
                                         // A typed comma or quote must not split the column.
                                         CommandCase{"Quoted", QStringLiteral("SEND a,\"b"),
                                                     7'000'000, "0.007,\"SEND a,\"\"b\"\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What both recorders say when a file is not opened; the cause is the system's own words.
struct OpeningCase
{
    const char* name;
    const char* path; // in a folder that holds run.csv
    CsvWriter::Opening opening;
    const char* said; // %1 the path; a cause follows "cannot open"
};

void PrintTo(const OpeningCase& c, std::ostream* os)
{
    *os << c.name;
}

class Opening : public testing::TestWithParam<OpeningCase>
{
};

TEST_P(Opening, saysWhyAFileWasNotOpened)
{
    const OpeningCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile existing(folder.filePath(QStringLiteral("run.csv")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const QString path = folder.filePath(QString::fromLatin1(c.path));
    CsvWriter writer;
    ASSERT_EQ(writer.open(path, CsvWriter::Mode::Create), c.opening);
    const QString said = writer.refusal(c.opening);
    const QString expected = QString::fromLatin1(c.said).arg(path);
    EXPECT_TRUE(said.startsWith(expected)) << said.toStdString();
    if (c.opening == CsvWriter::Opening::Failed)
        EXPECT_GT(said.size(), expected.size()) << "no cause";
    else
        EXPECT_EQ(said, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Opening,
    testing::Values(OpeningCase{"exists", "run.csv", CsvWriter::Opening::Exists,
                                "%1 exists; not overwriting it (--append adds to it)"},
                    OpeningCase{"noFolder", "none/run.csv", CsvWriter::Opening::Failed,
                                "cannot open %1: "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dravix::test

#if defined(__linux__)
#include "smalltmpfs.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace dravix {
namespace {

// A full disk as a user meets it: the cause named, and the file ends on its last whole row.
TEST(FullDisk, namesTheCauseAndEndsOnAWholeRow)
{
    const test::SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "needs root and a tmpfs mount";
    const QString path = QString::fromStdString((disk.path() / "rows.csv").string());
    CsvWriter writer;
    ASSERT_EQ(writer.open(path, CsvWriter::Mode::Create), CsvWriter::Opening::Opened);
    ASSERT_TRUE(writer.writeHeader(csvHeader()));
    // Rows of a length that does not divide a page, so the last one is torn on the way.
    const QByteArray row =
        csvRow(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()), 1234567, "0000000A", 10);
    int rows = 0;
    while (rows < 100'000 && writer.writeLine(row))
        ++rows;
    ASSERT_LT(rows, 100'000) << "the disk never filled";
    EXPECT_EQ(writer.errorString().toStdString(), std::strerror(ENOSPC));
    // Again: nothing of the refused row stays either.
    EXPECT_FALSE(writer.writeLine(row));
    EXPECT_EQ(writer.errorString().toStdString(), std::strerror(ENOSPC));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), (csvHeader() + row.repeated(rows)).toStdString());
}

} // namespace
} // namespace dravix
#endif

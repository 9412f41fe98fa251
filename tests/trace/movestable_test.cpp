/*
 * Exercises MovesTableModel over a TraceModel fed with a simulated drive: readings every 10 ms
 * plus command marks, from which the table shows one row per command. New readings and marks reach
 * the table only when refresh is called, while new analysis settings and a new trace reach it at
 * once. The Changes helper records the model signals, so tests can require exact row ranges. Also
 * checks the moves CSV written beside a saved trace, and labelRows, which stacks overlapping mark
 * labels into rows.
 */
#include "labelrows.h"
#include "movestablemodel.h"
#include "tracecsv.h"
#include "tracemodel.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dravix::test {
namespace {

constexpr qint64 kMs = 1'000'000;

// Builds a Reading from the text that readingText gives for the value, copying exactly
// kReadingLength characters and stamping it with the monotonic time in nanoseconds.
[[nodiscard]] Reading readingAt(qint64 nanos, std::int32_t value)
{
    const std::string text = readingText(value);
    std::array<unsigned char, kReadingLength> chars{};
    std::copy_n(text.begin(), kReadingLength, chars.begin());
    return makeReading(chars, nanos);
}

// A reading every 10 ms from `fromMs` up to `toMs`, rising by 25 a reading from `start`
// up to `end` (or falling), as the simulated drive moves.
void ramp(TraceModel& trace, int fromMs, int toMs, std::int32_t start, std::int32_t end)
{
    std::int32_t value = start;
    for (int ms = fromMs; ms <= toMs; ms += 10) {
        trace.addReading(readingAt(ms * kMs, value));
        // The first reading is start itself and each step of 25 is clamped at end, so ramp(trace,
        // 1010, 3000, 25, 1000) reaches 1000 at 1400 ms and holds there. A ramp that runs out of
        // time stops short: 3010 to 3100 ms from 1000 ends at 775.
        value = end >= start ? std::min(value + 25, end) : std::max(value - 25, end);
    }
}

// Still at 0 for a second, then a posmove 5 ms after a reading that rises 10.00 in 0.4 s
// and stays there until 3 s.
void posmove(TraceModel& trace)
{
    // Starting the trace at monotonic 0 makes each reading time equal its elapsed time.
    trace.startTrace(0, QDateTime::currentDateTime(), QStringLiteral("Comm Port 1"));
    ramp(trace, 0, 1000, 0, 0);
    trace.addMark(1005 * kMs, QStringLiteral("posmove"));
    ramp(trace, 1010, 3000, 25, 1000);
}

// Collects the display text of every column in one row, in column order, so a whole row can be
// compared at once.
[[nodiscard]] QStringList rowTexts(const MovesTableModel& table, int row)
{
    QStringList texts;
    for (int c = 0; c < table.columnCount(); ++c)
        texts << table.data(table.index(row, c), Qt::DisplayRole).toString();
    return texts;
}

struct LocaleCase
{
    const char* name;
    QLocale::Language language;
    QStringList row;
};

void PrintTo(const LocaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class MovesTableLocale : public testing::TestWithParam<LocaleCase>
{
protected:
    // QLocale::setDefault is process-wide, so each case puts the C locale back before later tests
    // run.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(MovesTableLocale, showsAMoveWithTheLocalesDecimalsAndEmptyCellsForWhatIsNotMeasured)
{
    QLocale::setDefault(QLocale(GetParam().language));
    TraceModel trace;
    posmove(trace);
    // A second command with nothing after it: no move, so nothing timed.
    trace.addMark(3005 * kMs, QStringLiteral("SEND AB"));
    MovesTableModel table(trace);
    ASSERT_EQ(table.rowCount(), 2);
    QStringList row = rowTexts(table, 0);
    // The rise time's exact value is the analysis's; here only that it is there.
    EXPECT_FALSE(row[MovesTableModel::RiseTime].isEmpty());
    // Blanked before comparing, which is why the expected rows below hold an empty string in that
    // column.
    row[MovesTableModel::RiseTime].clear();
    EXPECT_EQ(row, GetParam().row);
    const QStringList none = rowTexts(table, 1);
    for (const int c : {MovesTableModel::DeadTime, MovesTableModel::RiseTime,
                        MovesTableModel::Overshoot, MovesTableModel::SettlingTime})
        EXPECT_TRUE(none[c].isEmpty()) << c;
    EXPECT_EQ(none[MovesTableModel::Status], QStringLiteral("no move"));
}

// The row reads elapsed 1.005, the mark's time, then the command, then from 0.00 and to 10.00 for
// readings of 0 and 1000, then the timings. German differs only in its decimal comma.
INSTANTIATE_TEST_SUITE_P(Locales, MovesTableLocale,
                         testing::Values(LocaleCase{"C",
                                                    QLocale::C,
                                                    {"1.005", "posmove", "0.00", "10.00", "10.00",
                                                     "0.004", "", "0.0", "0.386", "at rest"}},
                                         LocaleCase{"German",
                                                    QLocale::German,
                                                    {"1,005", "posmove", "0,00", "10,00", "10,00",
                                                     "0,004", "", "0,0", "0,386", "at rest"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the table told its views.
struct Changes
{
    std::vector<std::pair<int, int>> changedRows;
    std::vector<std::pair<int, int>> insertedRows;
    int resets = 0;
    int refreshes = 0;

    // Stores the first and last row of each dataChanged and rowsInserted, and counts resets and
    // refreshed signals.
    explicit Changes(MovesTableModel& table)
    {
        QObject::connect(&table, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& first, const QModelIndex& last) {
                             changedRows.emplace_back(first.row(), last.row());
                         });
        QObject::connect(&table, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             insertedRows.emplace_back(first, last);
                         });
        QObject::connect(&table, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&table, &MovesTableModel::refreshed, [this] { ++refreshes; });
    }
};

TEST(MovesTable, takesNewReadingsOnlyAtARefreshAndThenReportsOnlyTheOpenRowChanged)
{
    TraceModel trace;
    posmove(trace);
    trace.addMark(3005 * kMs, QStringLiteral("negmov"));
    MovesTableModel table(trace);
    Changes changes(table);

    const auto to = [&table] { return rowTexts(table, 1)[MovesTableModel::To]; };
    // Ten new readings, 1000 down to 775, extend the open negmov row, but the table shows none of
    // them yet.
    ramp(trace, 3010, 3100, 1000, 750);
    EXPECT_EQ(changes.refreshes, 0);
    EXPECT_EQ(to(), QStringLiteral("10.00"));
    table.refresh();
    // Only row 1, the open last row, is reported; row 0 is not sent again.
    EXPECT_EQ(changes.changedRows, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_TRUE(changes.insertedRows.empty());
    EXPECT_EQ(changes.resets, 0);
    // Compared with the trace's own figure, formatted in the current locale, so the exact end
    // value is left to the analysis.
    EXPECT_EQ(to(), QLocale().toString(trace.moves().move(1).to, 'f', 2));
    EXPECT_NE(to(), QStringLiteral("10.00"));

    // A new command closes the open row and adds one.
    changes.changedRows.clear();
    trace.addMark(3105 * kMs, QStringLiteral("posmove"));
    // The new mark alone adds no row; the count stays 2 until refresh.
    EXPECT_EQ(table.rowCount(), 2);
    table.refresh();
    EXPECT_EQ(changes.changedRows, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(changes.insertedRows, (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(rowTexts(table, 1)[MovesTableModel::Status], QStringLiteral("interrupted"));
    // The widest gap between readings is the 10 ms ramp spacing.
    EXPECT_EQ(table.largestGapNanos(), 10 * kMs);

    // A new trace empties the table straight away with a single reset and no refresh call.
    trace.startTrace(0, QDateTime::currentDateTime(), QStringLiteral("Comm Port 1"));
    EXPECT_EQ(changes.resets, 1);
    EXPECT_EQ(table.rowCount(), 0);
}

TEST(MovesTable, newSettingsChangeEveryRowInPlace)
{
    TraceModel trace;
    posmove(trace);
    trace.addMark(3005 * kMs, QStringLiteral("negmov"));
    ramp(trace, 3010, 5000, 1000, 0);
    MovesTableModel table(trace);
    Changes changes(table);
    // Wider than the move: it never leaves the band, so it is no move.
    trace.setAnalysisSettings({2.0, 20.0, 0.2});
    EXPECT_EQ(changes.resets, 0);
    EXPECT_EQ(changes.changedRows, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(rowTexts(table, 0)[MovesTableModel::Status], QStringLiteral("no move"));
}

TEST(MovesTable, savedBesideTheReadingsWithOneRowPerMove)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TraceModel trace;
    posmove(trace);
    const QString path = folder.filePath(QStringLiteral("run.csv"));
    EXPECT_EQ(movesPathFor(path), folder.filePath(QStringLiteral("run-moves.csv")));
    // An empty string means the save succeeded; the moves file lands under the name that
    // movesPathFor gives.
    ASSERT_EQ(saveTraceCsv(trace, path), QString());
    QFile file(movesPathFor(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Three pieces: the header, the one move, and the empty piece after the final line break. Each
    // line ends in \r because lines are ended with CR LF.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "time,elapsed_s,command,from,to,distance,dead_time_s,rise_time_s,"
                        "overshoot_pct,settling_time_s,max_gap_s,status,overlap\r");
    EXPECT_TRUE(lines[1].contains(",1.005,posmove,0.00,10.00,10.00,0.004,")) << lines[1].data();
    EXPECT_TRUE(lines[1].endsWith(",0.0,0.386,0.010,at rest,no\r")) << lines[1].data();
}

struct LabelCase
{
    const char* name;
    std::vector<LabelSpan> labels;
    int rows;
    std::vector<std::optional<int>> placed;
};

void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.name;
}

class LabelRows : public testing::TestWithParam<LabelCase>
{
};

TEST_P(LabelRows, putsNoTwoOverlappingLabelsInOneRow)
{
    // The last argument, 4, is the least gap within a row: after a label ending at 50, one
    // starting at 52 must drop a row, while one at 54 may share it. Results come back in the order
    // the labels were given, as GivenOutOfOrder shows, and a label that fits in no row gets
    // nullopt.
    EXPECT_EQ(labelRows(GetParam().labels, GetParam().rows, 4), GetParam().placed);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, LabelRows,
    testing::Values(LabelCase{"FarApart", {{0, 50}, {100, 150}}, 3, {0, 0}},
                    LabelCase{"PosmoveThenNegmov", {{0, 50}, {40, 90}}, 3, {0, 1}},
                    LabelCase{"TooCloseForTheGap", {{0, 50}, {52, 90}}, 3, {0, 1}},
                    LabelCase{"JustFarEnough", {{0, 50}, {54, 90}}, 3, {0, 0}},
                    LabelCase{"Stacked", {{0, 50}, {10, 60}, {20, 70}}, 3, {0, 1, 2}},
                    LabelCase{"TopRowFreeAgain", {{0, 50}, {10, 60}, {55, 100}}, 3, {0, 1, 0}},
                    LabelCase{"GivenOutOfOrder", {{40, 90}, {0, 50}, {100, 150}}, 3, {1, 0, 0}},
                    LabelCase{"NoRowLeft", {{0, 50}, {10, 60}, {20, 70}}, 2, {0, 1, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dravix::test

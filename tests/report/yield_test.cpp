/*
 * Tests yieldOf, which summarises runs per DUT. Each row lists runs in the order the files were
 * read. The test builds records holding only the DUT name, a start minute and an outcome, sorts
 * them with sortByStart, and passes pointers in that order. It checks each DUT's run count with
 * its first and last outcome, then first-pass yield, final yield, retests and the number of runs
 * with no DUT name.
 */
#include "recordset.h"
#include "yield.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace dravix::report {
namespace {

struct DutRun
{
    QString dut;
    // Every run starts in the same hour of the same day, so a later minute means a later start.
    int minute; // of `started`
    bool passed;
};

struct YieldCase
{
    const char* name;
    QList<DutRun> runs; // in the order the files were read, not the order they ran
    // Each DUT is written as its name, run count, first outcome and last outcome, in the order
    // yieldOf lists them.
    QStringList duts;   // "DUT runs first last"
    std::optional<double> firstPass;
    std::optional<double> finalYield;
    qsizetype retests;
    qsizetype unnamed;
};

void PrintTo(const YieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class YieldTable : public testing::TestWithParam<YieldCase>
{
};

TEST_P(YieldTable, countsEachDriveByItsFirstAndLastRun)
{
    const YieldCase& c = GetParam();
    QList<RunRecord> records;
    for (const DutRun& run : c.runs) {
        RunRecord record;
        record.dut = run.dut;
        record.started = QDateTime(QDate(2026, 12, 13), QTime(7, run.minute), QTimeZone::utc());
        record.outcome = run.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL");
        records.append(record);
    }
    // Sorting comes before taking pointers, because the pointers point into records and would not
    // follow a reorder.
    sortByStart(records);
    QList<const RunRecord*> byStart;
    // These pointers stay valid only while records is unchanged.
    for (const RunRecord& record : records)
        byStart.append(&record);
    const YieldSummary yield = yieldOf(byStart);
    QStringList duts;
    for (const DutYield& d : yield.duts)
        duts.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(d.dut)
                        .arg(d.runs)
                        .arg(d.firstPassed ? "PASS" : "FAIL", d.lastPassed ? "PASS" : "FAIL"));
    EXPECT_EQ(duts, c.duts);
    // Both yields are optional; they are nullopt when no run has a DUT name.
    EXPECT_EQ(yield.firstPassYield(), c.firstPass);
    EXPECT_EQ(yield.finalYield(), c.finalYield);
    EXPECT_EQ(yield.retests(), c.retests);
    EXPECT_EQ(yield.unnamedRuns, c.unnamed);
}

// Worked row failsOnTheRetest: A passes then fails, B fails, C passes. Three DUTs, two of which
// passed first (A and C), give 2/3. Only C passed last, giving 1/3. Retests are 4 runs minus 3
// DUTs, which is 1. Names that are empty or only spaces count as unnamed and stay out of every
// yield.
INSTANTIATE_TEST_SUITE_P(
    Runs, YieldTable,
    testing::Values(YieldCase{"allPassFirstTime",
                              {{"A", 1, true}, {"B", 2, true}},
                              {"A 1 PASS PASS", "B 1 PASS PASS"},
                              1.0,
                              1.0,
                              0,
                              0},
                    YieldCase{"retestedAfterAFail",
                              {{"A", 1, false}, {"B", 2, true}, {"A", 3, true}},
                              {"A 2 FAIL PASS", "B 1 PASS PASS"},
                              0.5,
                              1.0,
                              1,
                              0},
                    // Read newest first, judged by `started`.
                    YieldCase{"orderedByStartNotByFile",
                              {{"A", 9, true}, {"A", 5, false}, {"A", 1, false}},
                              {"A 3 FAIL PASS"},
                              0.0,
                              1.0,
                              2,
                              0},
                    YieldCase{"failsOnTheRetest",
                              {{"A", 1, true}, {"A", 2, false}, {"B", 3, false}, {"C", 4, true}},
                              {"A 2 PASS FAIL", "B 1 FAIL FAIL", "C 1 PASS PASS"},
                              2.0 / 3.0,
                              1.0 / 3.0,
                              1,
                              0},
                    YieldCase{"unnamedRunsAreLeftOut",
                              {{"", 1, false}, {"A", 2, true}, {"  ", 3, true}},
                              {"A 1 PASS PASS"},
                              1.0,
                              1.0,
                              0,
                              2},
                    YieldCase{"noDrive", {{"", 1, true}}, {}, std::nullopt, std::nullopt, 0, 1}));

} // namespace
} // namespace dravix::report

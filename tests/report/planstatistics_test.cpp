/*
 * Tests run ordering, grouping by plan and the shared-description notes on records that go through
 * recordjson.h and back through parseRecord, the same JSON a bench run writes. Records are put in
 * start order with sortByStart and then grouped with groupByPlan. Each group collects, per step
 * and measurement, the values in run order with their limits and capability figures. The grouping
 * cases check that records with different plan text never share a group, the group labels, and how
 * many descriptions sharharedDescriptions reports.
 */
#include "planstatistics.h"
#include "recordjson.h"
#include "recordreader.h"
#include "recordset.h"

#include <gtest/gtest.h>

namespace dravix::report {
namespace {

using test::caseJson;
using test::measurementJson;
using test::RecordParts;

[[nodiscard]] RunRecord recordOf(const RecordParts& parts)
{
    // EXPECT rather than ASSERT, so a parse failure is reported and the test goes on with an empty
    // record.
    RecordReading reading = parseRecord(test::recordBytes(parts));
    EXPECT_TRUE(reading.record) << reading.error.toStdString();
    return reading.record.value_or(RunRecord{});
}

[[nodiscard]] QJsonObject distanceCase(int repeat, double distance)
{
    // Sent 1.0 s into the run. Limits 9.4 to 10.6, so every value used here passes.
    return caseJson(
        QStringLiteral("out"), repeat, 1.0,
        QJsonArray{measurementJson(QStringLiteral("distance"), distance, {}, 9.4, 10.6)});
}

[[nodiscard]] QDateTime at(int minute)
{
    // 08:minute UTC on a fixed day: later minutes start later.
    return QDateTime(QDate(2026, 12, 13), QTime(8, minute), QTimeZone::utc());
}

// Run order is by `started` across records and by repeat within one, whatever the files say:
// {9.9, 10.0, 10.1} in that order has moving ranges 0.1 and 0.1.
TEST(PlanStatistics, takesValuesInRunOrder)
{
    RecordParts later;
    later.started = at(30);
    later.cases = {distanceCase(1, 10.1)};
    RecordParts earlier;
    earlier.started = at(10);
    // Repeat 2 is listed before repeat 1, yet 9.9 (repeat 1) must come first.
    earlier.cases = {distanceCase(2, 10.0), distanceCase(1, 9.9)};
    QList<RunRecord> records{recordOf(later), recordOf(earlier)};
    // Start order is set by sortByStart before grouping, since groupByPlan is handed the later
    // record first.
    sortByStart(records);
    const QList<PlanGroup> groups = groupByPlan(records);
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups.at(0).steps.size(), 1);
    const MeasurementStatistics& m = groups.at(0).steps.at(0).measurements.at(0);
    EXPECT_EQ(m.values, QList<double>({9.9, 10.0, 10.1}));
    EXPECT_EQ(m.limits.lower, 9.4);
    EXPECT_EQ(m.limits.upper, 10.6);
    ASSERT_TRUE(m.capability.cpk);
    // Mean 10.0 lies 0.6 from both limits. Sigma is the mean moving range 0.1 divided by the
    // constant 1.128 for ranges of two.
    EXPECT_NEAR(*m.capability.cpk, 0.6 / (3 * 0.1 / 1.128), 1e-9);
    EXPECT_EQ(groups.at(0).steps.at(0).cases, 3);
    EXPECT_EQ(groups.at(0).steps.at(0).passed, 3);
}

// Struct of a grouping case: each record's plan text, description and distance.
struct GroupCase
{
    const char* name;
    QList<std::pair<QString, QString>> plans; // text, description, one record each
    QStringList labels;                       // of the groups, with their number of runs
    // The expected number of entries in sharedDescriptions.
    qsizetype notes;
};

void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlanGrouping : public testing::TestWithParam<GroupCase>
{
};

TEST_P(PlanGrouping, neverMixesTwoPlans)
{
    const GroupCase& c = GetParam();
    QList<RunRecord> records;
    int minute = 0;
    for (const auto& [text, description] : c.plans) {
        RecordParts parts;
        parts.planText = text;
        parts.description = description;
        // Each record starts a minute after the one before, so list order is start order.
        parts.started = at(minute++);
        parts.cases = {distanceCase(1, 10.0)};
        records.append(recordOf(parts));
    }
    const QList<PlanGroup> groups = groupByPlan(records);
    QStringList labels;
    for (const PlanGroup& group : groups)
        labels.append(QStringLiteral("%1: %2").arg(group.label()).arg(group.records.size()));
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(sharedDescriptions(groups).size(), c.notes);
}

const QString kPlanA = QStringLiteral("repeat = 1\n");
const QString kPlanB = QStringLiteral("repeat = 2\n");
// A group label carries the first 12 hex digits of the plan's SHA-256.
const QString kShaA = test::planSha(kPlanA).left(12);
const QString kShaB = test::planSha(kPlanB).left(12);

// Groups follow the order in which their plan first appears, and a plan seen again joins its
// earlier group. The notes count descriptions that head more than one group. With no description,
// the label is the hash alone.
INSTANTIATE_TEST_SUITE_P(
    Plans, PlanGrouping,
    testing::Values(GroupCase{"onePlan",
                              {{kPlanA, "round trip"}, {kPlanA, "round trip"}},
                              {"round trip (" + kShaA + "): 2"},
                              0},
                    // A plan edited between runs keeps its description: two groups and a note.
                    GroupCase{
                        "changedPlanSameDescription",
                        {{kPlanA, "round trip"}, {kPlanB, "round trip"}, {kPlanA, "round trip"}},
                        {"round trip (" + kShaA + "): 2", "round trip (" + kShaB + "): 1"},
                        1},
                    GroupCase{"twoPlans",
                              {{kPlanA, "out"}, {kPlanB, "back"}},
                              {"out (" + kShaA + "): 1", "back (" + kShaB + "): 1"},
                              0},
                    GroupCase{"noDescription", {{kPlanA, ""}}, {kShaA + ": 1"}, 0}));

} // namespace
} // namespace dravix::report

/*
 * Tests responseOf, largestDeparture and compareWithGolden on records and responses built by hand.
 * twoMoves gives a record with eleven readings and three cases, two with a send time and "poke"
 * without one. A response is cut from the readings between a command and the next one, with time
 * and position measured from the drive's stand at the command. Departures compare a run against a
 * golden response only where both have time, and compareWithGolden sorts the records into those
 * without readings and those judged against an envelope.
 */
#include "goldencomparison.h"

#include <gtest/gtest.h>

namespace dravix::report {
namespace {

// Readings every 0.1 s from 5.00; "out" is sent at 0.25 s, "back" at 0.65 s.
[[nodiscard]] RunRecord twoMoves()
{
    RunRecord record;
    record.readings = RecordReadings{{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0},
                                     {5, 5, 5, 6, 7, 8, 8, 7, 6, 5, 5}};
    for (const auto& [step, sent] : {std::pair<const char*, std::optional<double>>{"out", 0.25},
                                     {"back", 0.65},
                                     {"poke", std::nullopt}}) {
        RecordCase c;
        c.step = QLatin1String(step);
        // "poke" gets no send time, so it has no response and no step in a comparison.
        c.sentSeconds = sent;
        record.cases.append(c);
    }
    return record;
}

struct ResponseCase
{
    const char* name;
    qsizetype caseIndex;
    bool any;
    QList<double> seconds;
    QList<double> positions;
};

void PrintTo(const ResponseCase& c, std::ostream* os)
{
    *os << c.name;
}

class Response : public testing::TestWithParam<ResponseCase>
{
};

TEST_P(Response, runsFromItsCommandToTheNextFromWhereTheDriveStood)
{
    const ResponseCase& c = GetParam();
    // First point: the last reading at or before the command (0.2 s, 5.00), placed at 0 s and 0.
    // Then the readings before the next command: 0.3–0.6 s as 0.05–0.35 s, and 6, 7, 8, 8 as 1, 2,
    // 3, 3.
    const std::optional<MoveResponse> move = responseOf(twoMoves(), c.caseIndex);
    ASSERT_EQ(move.has_value(), c.any);
    if (!move)
        return;
    ASSERT_EQ(move->seconds.size(), c.seconds.size());
    for (qsizetype i = 0; i < c.seconds.size(); ++i) {
        EXPECT_NEAR(move->seconds.at(i), c.seconds.at(i), 1e-9) << i;
        // Positions are compared exactly: subtracting whole numbers leaves no rounding.
        EXPECT_EQ(move->positions.at(i), c.positions.at(i)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Response,
    testing::Values(
        // From the reading at 0.2 s (5.00) up to the one before "back" at 0.65 s.
        ResponseCase{"upToTheNextCommand", 0, true, {0, 0.05, 0.15, 0.25, 0.35}, {0, 1, 2, 3, 3}},
        // The last move runs to the end of the readings, from 8.00 at 0.6 s.
        ResponseCase{"lastToTheEnd", 1, true, {0, 0.05, 0.15, 0.25, 0.35}, {0, -1, -2, -3, -3}},
        ResponseCase{"notSent", 2, false, {}, {}}));

TEST(Response, withoutReadingsThereIsNone)
{
    RunRecord record = twoMoves();
    // A record with no readings has no response for any case.
    record.readings.reset();
    EXPECT_FALSE(responseOf(record, 0));
}

struct DepartureCase
{
    const char* name;
    MoveResponse run;
    // nullopt when the two responses share no time.
    std::optional<double> size;
    double at;
};

void PrintTo(const DepartureCase& c, std::ostream* os)
{
    *os << c.name;
}

class LargestDeparture : public testing::TestWithParam<DepartureCase>
{
};

// Golden: up by 10 in the first second, then held until 2 s.
const MoveResponse kGolden{{0, 1, 2}, {0, 10, 10}};

TEST_P(LargestDeparture, isTakenOverTheTimeBothCover)
{
    const DepartureCase& c = GetParam();
    // These cases show the run's own sample times being used inside the golden's span of 0–2 s,
    // with the golden interpolated at each one.
    const std::optional<Departure> departure = largestDeparture(kGolden, c.run);
    ASSERT_EQ(departure.has_value(), c.size.has_value());
    if (!departure)
        return;
    EXPECT_NEAR(departure->size, *c.size, 1e-12);
    EXPECT_NEAR(departure->atSeconds, c.at, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, LargestDeparture,
    testing::Values(
        DepartureCase{"sameMove", {{0, 1, 2}, {0, 10, 10}}, 0.0, 0.0},
        // 4 where the golden, interpolated, is at 5: 1 at 0.5 s; 10.5 at 1.5 s is 0.5 off.
        DepartureCase{"slowerThenOvershooting", {{0, 0.5, 1.5}, {0, 4, 10.5}}, 1.0, 0.5},
        // Past the golden's end at 2 s nothing is compared.
        DepartureCase{"longerThanTheGolden", {{0, 1.5, 3}, {0, 10.2, 50}}, 0.2, 1.5},
        DepartureCase{"noTimeInCommon", {{2.5, 3}, {10, 10}}, std::nullopt, 0.0}));

TEST(GoldenComparison, namesRecordsWithoutReadingsAndJudgesTheRest)
{
    RunRecord golden = twoMoves();
    golden.fileName = QStringLiteral("golden.json");
    RunRecord off = twoMoves();
    off.fileName = QStringLiteral("off.json");
    // The reading at 0.4 s becomes 8, so "out" reads 1, 3, 3, 3 against the golden's 1, 2, 3, 3: a
    // departure of 1.0 at 0.15 s.
    off.readings->positions[4] = 8; // 3.00 instead of 2.00 into "out", 0.15 s after its command
    RunRecord bare;
    bare.fileName = QStringLiteral("bare.json");
    bare.cases = golden.cases;
    const QList<RunRecord> records{golden, off, bare};
    const GoldenComparison comparison = compareWithGolden(golden, records, 0.5);
    // Only cases with a send time become steps, so "poke" is left out.
    EXPECT_EQ(comparison.steps, QStringList({"out", "back"}));
    EXPECT_EQ(comparison.withoutReadings, QStringList({"bare.json"}));
    // bare.json is listed as without readings and is not judged, so only golden and off are
    // judged.
    ASSERT_EQ(comparison.runs.size(), 2);
    EXPECT_TRUE(comparison.runs.at(0).withinEnvelope);
    EXPECT_FALSE(comparison.runs.at(1).withinEnvelope);
    ASSERT_TRUE(comparison.runs.at(1).largest);
    EXPECT_EQ(comparison.runs.at(1).largest->size, 1.0);
    EXPECT_NEAR(comparison.runs.at(1).largest->atSeconds, 0.15, 1e-9);
    // "back" starts from the same 8.00 at 0.6 s in both records, so it does not depart at all.
    EXPECT_EQ(comparison.runs.at(1).steps.at(1).departure->size, 0.0);
    EXPECT_EQ(comparison.outsideEnvelope(), 1);
}

} // namespace
} // namespace dravix::report

/*
 * Tests the run-record reader three ways. First, a stored record from the first schema version is
 * read from disk with readRecordFile and checked field by field. Second, records built with the
 * recordjson.h helpers are turned into bytes with test::recordBytes and read back with
 * parseRecord, varying whether the case was sent, whether the measurement has a value and whether
 * readings are present. Third, a table of bad inputs must each give no record and one exact error
 * line. Most bad inputs are made by one edit to the JSON of goodRecord, so each row differs from
 * the same base in a single respect.
 */
#include "recordjson.h"
#include "recordreader.h"

#include <QFile>

#include <gtest/gtest.h>

namespace dravix::report {
namespace {

using test::caseJson;
using test::measurementJson;
using test::RecordParts;

// The first version's record, as written: it must load in every later version.
TEST(RecordFixture, theFirstVersionLoads)
{
    // The path is fixed at build time through DRAVIX_RECORD_FIXTURE. When reading fails the record
    // is empty and error holds the reason, which the ASSERT prints before it stops the test.
    const RecordReading reading = readRecordFile(QStringLiteral(DRAVIX_RECORD_FIXTURE));
    ASSERT_TRUE(reading.record) << reading.error.toStdString();
    const RunRecord& r = *reading.record;
    EXPECT_EQ(r.dut, "SN-0042");
    EXPECT_EQ(r.station, "bench-3");
    EXPECT_EQ(r.operatorName, "alice");
    // The start is compared to the millisecond and in UTC, so the reader must keep both the
    // fractional second and the zone.
    EXPECT_EQ(r.started, QDateTime(QDate(2026, 12, 13), QTime(7, 10, 0, 123), QTimeZone::utc()));
    EXPECT_EQ(r.planDescription, "round trip");
    // The expected hash is recomputed from the plan text stored in the same record, so the stored
    // sha256 must agree with that text.
    EXPECT_EQ(r.planSha256, test::planSha(r.planText));
    // Doubles are compared exactly, so the reader must keep each number as parsed and not round or
    // rescale it.
    EXPECT_EQ(r.dwellSeconds, 0.2);
    EXPECT_EQ(r.outcome, "PASS");
    ASSERT_EQ(r.cases.size(), 2);
    EXPECT_EQ(r.cases.at(1).step, "back");
    EXPECT_EQ(r.cases.at(0).sentSeconds, 0.877);
    ASSERT_EQ(r.cases.at(0).measurements.size(), 6);
    const RecordMeasurement& distance = r.cases.at(0).measurements.at(1);
    EXPECT_EQ(distance.name, "distance");
    EXPECT_EQ(distance.min, 9.95);
    EXPECT_EQ(distance.max, 10.05);
    EXPECT_EQ(distance.outcome, "PASS");
    // Limits and the verdict are optional. The first measurement has no upper limit and no
    // outcome, and that absence must survive loading rather than turn into zero or a default
    // string.
    EXPECT_FALSE(r.cases.at(0).measurements.at(0).max);
    EXPECT_TRUE(r.cases.at(0).measurements.at(0).outcome.isEmpty());
    // Readings are optional in a record; this one has them as two parallel lists of 60 entries
    // each.
    ASSERT_TRUE(r.readings);
    EXPECT_EQ(r.readings->elapsedSeconds.size(), 60);
    EXPECT_EQ(r.readings->positions.size(), 60);
}

// Records written with the schema's field names load back with the same values.
struct RoundTripCase
{
    // Used only by PrintTo, so that failures and test names show the row by this label.
    const char* name;
    std::optional<double> sentSeconds;
    std::optional<double> overshoot; // null: the move did not get that far
    bool withReadings;
};

// Without this overload gtest would print the parameter as raw bytes in failure messages.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RecordRoundTrip, loadsBackWhatWasWritten)
{
    const RoundTripCase& c = GetParam();
    RecordParts parts;
    parts.dut = QStringLiteral("SN-7");
    // One case with repeat 3 and one overshoot_pct measurement in %, with no lower limit (nullopt)
    // and an upper limit of 5.0.
    parts.cases = {caseJson(QStringLiteral("out"), 3, c.sentSeconds,
                            QJsonArray{measurementJson(QStringLiteral("overshoot_pct"), c.overshoot,
                                                       QStringLiteral("%"), std::nullopt, 5.0)})};
    // Times and positions are given as two lists of equal length, 3 each, which is what the reader
    // requires.
    if (c.withReadings)
        parts.readings = {{0.01, 0.02, 0.03}, {0.0, 2.5, 5.0}};
    // parseRecord reads bytes already in memory, so no file is needed for this check.
    const RecordReading reading = parseRecord(test::recordBytes(parts));
    ASSERT_TRUE(reading.record) << reading.error.toStdString();
    const RunRecord& r = *reading.record;
    EXPECT_EQ(r.dut, "SN-7");
    EXPECT_EQ(r.started, parts.started);
    EXPECT_EQ(r.planSha256, test::planSha(parts.planText));
    ASSERT_EQ(r.cases.size(), 1);
    EXPECT_EQ(r.cases.at(0).repeat, 3);
    EXPECT_EQ(r.cases.at(0).sentSeconds, c.sentSeconds);
    EXPECT_EQ(r.cases.at(0).sent.isEmpty(), !c.sentSeconds);
    const RecordMeasurement& m = r.cases.at(0).measurements.at(0);
    EXPECT_EQ(m.value, c.overshoot);
    EXPECT_EQ(m.unit, "%");
    EXPECT_EQ(m.max, 5.0);
    EXPECT_FALSE(m.min);
    // The expected verdict follows from the upper limit of 5.0: 1.2 gives PASS, 7.5 gives FAIL,
    // and a missing value also gives FAIL.
    EXPECT_EQ(m.outcome, c.overshoot && *c.overshoot <= 5.0 ? "PASS" : "FAIL");
    ASSERT_EQ(r.readings.has_value(), c.withReadings);
    if (c.withReadings) {
        EXPECT_EQ(r.readings->elapsedSeconds, QList<double>({0.01, 0.02, 0.03}));
        EXPECT_EQ(r.readings->positions, QList<double>({0.0, 2.5, 5.0}));
    }
}

// Three rows: sent with readings, sent without readings, and never sent with no overshoot value.
INSTANTIATE_TEST_SUITE_P(Records, RecordRoundTrip,
                         testing::Values(RoundTripCase{"withReadings", 0.877, 1.2, true},
                                         RoundTripCase{"withoutReadings", 0.5, 7.5, false},
                                         RoundTripCase{"notSent", std::nullopt, std::nullopt,
                                                       false}));

// What is refused, and the one line that says why.
struct BadRecordCase
{
    const char* name;
    QByteArray bytes;
    QString error;
};

void PrintTo(const BadRecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadRecord : public testing::TestWithParam<BadRecordCase>
{
};

TEST_P(BadRecord, isRefusedWithItsReason)
{
    const BadRecordCase& c = GetParam();
    const RecordReading reading = parseRecord(c.bytes);
    // A refusal must leave the record empty. The error is compared as std::string, so a mismatch
    // prints both texts in full.
    EXPECT_FALSE(reading.record);
    EXPECT_EQ(reading.error.toStdString(), c.error.toStdString());
}

// The shared base for the truncation and edit rows: one case "out" with repeat 1, sent at 0.5 s,
// with the measurements built by moveMeasurements.
[[nodiscard]] QByteArray goodRecord()
{
    RecordParts parts;
    parts.cases = {caseJson(QStringLiteral("out"), 1, 0.5, test::moveMeasurements(10, 1, 0.6))};
    return test::recordBytes(parts);
}

// The good record with one edit made on its JSON.
[[nodiscard]] QByteArray edited(const std::function<void(QJsonObject&)>& edit)
{
    // Qt JSON objects are values. The edit works on this copy, and the result is written back out
    // compactly, so the edited bytes need not match goodRecord byte for byte.
    QJsonObject record = QJsonDocument::fromJson(goodRecord()).object();
    edit(record);
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// Changes only the first case: an undefined value removes the key, and any other value sets or
// replaces it.
[[nodiscard]] QByteArray withCaseField(const char* key, const QJsonValue& value)
{
    return edited([&](QJsonObject& record) {
        // value() gives copies, so after the edit the case has to go back into the array and the
        // array back into the record, or the change is lost.
        QJsonArray cases = record.value(QStringLiteral("cases")).toArray();
        QJsonObject first = cases.at(0).toObject();
        if (value.isUndefined())
            first.remove(QLatin1String(key));
        else
            first.insert(QLatin1String(key), value);
        cases.replace(0, first);
        record.insert(QStringLiteral("cases"), cases);
    });
}

// Each row pairs bytes with the exact error. Malformed JSON reports the byte where parsing
// stopped. Input that ends early is reported as truncated, with its length, rather than as bad
// JSON. A known JSON object with a missing or wrong field names that field by its path, such as
// cases[0].step.
INSTANTIATE_TEST_SUITE_P(
    Records, BadRecord,
    testing::Values(
        BadRecordCase{"notJson", "{\"schema\": \"dravix-run/1\" \"dut\": 1}",
                      "not JSON: unterminated object at byte 27"},
        BadRecordCase{"csv", "time,elapsed_s,hex,value,position\r\n",
                      "not JSON: illegal value at byte 1"},
        BadRecordCase{"empty", "\n", "empty file, not a run record"},
        // A copy stopped half-way, a disk that filled.
        BadRecordCase{"truncated", goodRecord().left(300),
                      "truncated: the JSON ends at byte 300 before it is complete"},
        BadRecordCase{"truncatedInAString", "{\"schema\": \"dravix-r",
                      "truncated: the JSON ends at byte 20 before it is complete"},
        BadRecordCase{"notAnObject", "[1, 2]", "not a run record: the JSON is not an object"},
        BadRecordCase{"noSchema", "{\"dut\": \"SN-1\"}", "not a run record: it has no \"schema\""},
        BadRecordCase{"otherSchema", "{\"schema\": \"junit/1\"}",
                      "not a run record: its schema is \"junit/1\", not dravix-run/1"},
        BadRecordCase{"newerSchema", edited([](QJsonObject& r) {
                          // A later version of the same schema gets its own message naming both
                          // versions, unlike an unknown schema.
                          r.insert(QStringLiteral("schema"), QStringLiteral("dravix-run/2"));
                      }),
                      "dravix-run/2 is newer than this dravix-report reads (dravix-run/1)"},
        BadRecordCase{"noCases", edited([](QJsonObject& r) { r.remove(QStringLiteral("cases")); }),
                      "not a complete run record: lacks \"cases\""},
        BadRecordCase{"noPlanSha", edited([](QJsonObject& r) {
                          // plan is a nested object, so sha256 is removed from a copy that is then
                          // written back. The error names the nested path plan.sha256.
                          QJsonObject plan = r.value(QStringLiteral("plan")).toObject();
                          plan.remove(QStringLiteral("sha256"));
                          r.insert(QStringLiteral("plan"), plan);
                      }),
                      "not a complete run record: lacks \"plan.sha256\""},
        BadRecordCase{"badStart", edited([](QJsonObject& r) {
                          // started must parse as a UTC time; the text that failed is repeated in
                          // the error.
                          r.insert(QStringLiteral("started"), QStringLiteral("yesterday"));
                      }),
                      "not a complete run record: \"started\" is not a UTC time: yesterday"},
        BadRecordCase{"caseWithoutStep", withCaseField("step", QJsonValue::Undefined),
                      "not a complete run record: lacks \"cases[0].step\""},
        BadRecordCase{"valueAsText",
                      withCaseField("measurements",
                                    QJsonArray{QJsonObject{{QStringLiteral("name"), "to"},
                                                           {QStringLiteral("value"), "ten"}}}),
                      "not a complete run record: \"cases[0].measurements[0].value\" is not a "
                      "number"},
        BadRecordCase{
            "valueLeftOut",
            withCaseField("measurements", QJsonArray{QJsonObject{{QStringLiteral("name"), "to"}}}),
            "not a complete run record: lacks \"cases[0].measurements[0].value\""},
        BadRecordCase{"readingsOfTwoLengths", edited([](QJsonObject& r) {
                          // elapsed_s and position are parallel arrays; 2 times against 1 position
                          // is refused, with both counts given.
                          r.insert(QStringLiteral("readings"),
                                   QJsonObject{{QStringLiteral("elapsed_s"), QJsonArray{0.1, 0.2}},
                                               {QStringLiteral("position"), QJsonArray{1.0}}});
                      }),
                      "not a complete run record: readings has 2 times but 1 positions"}));

} // namespace
} // namespace dravix::report

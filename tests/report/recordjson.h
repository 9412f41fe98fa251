/*
 * Builds run records as JSON objects from a RecordParts, each outcome derived the way the runner
 * derives it. measurementJson gets its outcome and margin from the limits, caseJson fails a case
 * when any measurement failed, and recordJson passes a record only when every case passed.
 * recordJson also adds the plan's SHA-256 and, when given, the readings, and recordBytes
 * serializes the whole compactly. Tool, station, operator, port, analysis settings and a case's
 * wall-clock send time are fixed values.
 */
#pragma once

// Run records built as dravix-test writes them (schema dravix-run/1), field by field, for the
// report's tests and its benchmark: the reader must take exactly these names.

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace dravix::test {

[[nodiscard]] inline QJsonValue orNull(std::optional<double> value)
{
    // An absent value is written as JSON null, not left out, so every key is always present.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// One measurement; its outcome and margin follow from the limits as the runner works them out.
[[nodiscard]] inline QJsonObject measurementJson(const QString& name, std::optional<double> value,
                                                 const QString& unit = {},
                                                 std::optional<double> min = std::nullopt,
                                                 std::optional<double> max = std::nullopt)
{
    QJsonValue outcome(QJsonValue::Null);
    QJsonValue margin(QJsonValue::Null);
    // Without limits, outcome and margin stay null. With limits but no value, the outcome is FAIL
    // and the margin stays null.
    if (min || max) {
        if (value) {
            // The large start lets a one-sided limit win the min. For 10.01 within 9.95 to 10.05,
            // min(0.06, 0.04) = 0.04, PASS. Outside a limit the margin turns negative and the
            // outcome is FAIL.
            double nearest = 1e300;
            if (min)
                nearest = std::min(nearest, *value - *min);
            if (max)
                nearest = std::min(nearest, *max - *value);
            margin = nearest;
            outcome = nearest >= 0 ? QStringLiteral("PASS") : QStringLiteral("FAIL");
        } else {
            outcome = QStringLiteral("FAIL");
        }
    }
    return QJsonObject{
        {QStringLiteral("name"), name},       {QStringLiteral("value"), orNull(value)},
        {QStringLiteral("unit"), unit},       {QStringLiteral("min"), orNull(min)},
        {QStringLiteral("max"), orNull(max)}, {QStringLiteral("outcome"), outcome},
        {QStringLiteral("margin"), margin}};
}

// The six move quantities with the round trip's checks on distance, overshoot and settling.
[[nodiscard]] inline QJsonArray moveMeasurements(double distance, double overshoot, double settling,
                                                 double target = 10.0)
{
    return QJsonArray{
        measurementJson(QStringLiteral("to"), distance),
        measurementJson(QStringLiteral("distance"), distance, {}, target - 0.05, target + 0.05),
        measurementJson(QStringLiteral("dead_time_s"), 0.03, QStringLiteral("s")),
        measurementJson(QStringLiteral("rise_time_s"), 0.2, QStringLiteral("s")),
        measurementJson(QStringLiteral("overshoot_pct"), overshoot, QStringLiteral("%"),
                        std::nullopt, 5.0),
        measurementJson(QStringLiteral("settling_time_s"), settling, QStringLiteral("s"),
                        std::nullopt, 5.0)};
}

// A case whose outcome is FAIL when any measurement failed.
[[nodiscard]] inline QJsonObject caseJson(const QString& step, int repeat,
                                          std::optional<double> sentSeconds,
                                          const QJsonArray& measurements)
{
    bool failed = false;
    // Only an explicit FAIL counts, so measurements with a null outcome leave the case passing.
    for (const QJsonValue& m : measurements)
        failed = failed || m.toObject().value(QStringLiteral("outcome")) == QStringLiteral("FAIL");
    return QJsonObject{
        {QStringLiteral("step"), step},
        {QStringLiteral("repeat"), repeat},
        {QStringLiteral("command"), QStringLiteral("posmove")},
        {QStringLiteral("sent"), sentSeconds
                                     ? QJsonValue(QStringLiteral("2026-12-13T07:10:01.000Z"))
                                     : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("sent_s"), orNull(sentSeconds)},
        {QStringLiteral("outcome"), failed ? QStringLiteral("FAIL") : QStringLiteral("PASS")},
        {QStringLiteral("reason"), failed ? QStringLiteral("a check failed") : QString()},
        {QStringLiteral("status"), QStringLiteral("at rest")},
        {QStringLiteral("overlap"), false},
        {QStringLiteral("measurements"), measurements}};
}

// The plan texts a record names by its SHA-256.
[[nodiscard]] inline QString planSha(const QString& text)
{
    // 64 lowercase hex digits of the UTF-8 plan text, matching the "sha256" field recordJson
    // writes.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The parts of a record that tests vary. Everything else in recordJson is fixed.
struct RecordParts
{
    QString dut = QStringLiteral("SN-0001");
    QDateTime started = QDateTime(QDate(2026, 12, 13), QTime(7, 10), QTimeZone::utc());
    QString description = QStringLiteral("round trip");
    QString planText = QStringLiteral("description = \"round trip\"\n");
    QJsonArray cases;
    // The two vectors are paired by index. When unset, the record has no "readings" key at all.
    std::optional<std::pair<std::vector<double>, std::vector<double>>> readings; // times, positions
};

// The whole record; its outcome is PASS when every case passed.
[[nodiscard]] inline QJsonObject recordJson(const RecordParts& parts)
{
    bool passed = true;
    // A record with no cases stays PASS.
    for (const QJsonValue& c : parts.cases)
        passed = passed && c.toObject().value(QStringLiteral("outcome")) == QStringLiteral("PASS");
    QJsonObject record{
        {QStringLiteral("schema"), QStringLiteral("dravix-run/1")},
        {QStringLiteral("tool"), QStringLiteral("dravix-test 1.0.0")},
        {QStringLiteral("dut"), parts.dut},
        {QStringLiteral("station"), QStringLiteral("bench-1")},
        {QStringLiteral("operator"), QStringLiteral("tester")},
        {QStringLiteral("port"), QStringLiteral("/dev/ttyUSB0")},
        {QStringLiteral("started"), parts.started.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("ended"), parts.started.addSecs(40).toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("plan"),
         QJsonObject{{QStringLiteral("path"), QStringLiteral("/tmp/plan.toml")},
                     {QStringLiteral("description"), parts.description},
                     {QStringLiteral("sha256"), planSha(parts.planText)},
                     {QStringLiteral("text"), parts.planText}}},
        {QStringLiteral("analysis"), QJsonObject{{QStringLiteral("band_percent"), 2.0},
                                                 {QStringLiteral("band_min"), 0.01},
                                                 {QStringLiteral("dwell_s"), 0.2}}},
        {QStringLiteral("outcome"), passed ? QStringLiteral("PASS") : QStringLiteral("FAIL")},
        {QStringLiteral("cases"), parts.cases}};
    if (parts.readings) {
        QJsonArray times;
        QJsonArray positions;
        for (const double t : parts.readings->first)
            times.append(t);
        for (const double p : parts.readings->second)
            positions.append(p);
        record.insert(QStringLiteral("readings"),
                      QJsonObject{{QStringLiteral("elapsed_s"), times},
                                  {QStringLiteral("position"), positions}});
    }
    return record;
}

[[nodiscard]] inline QByteArray recordBytes(const RecordParts& parts)
{
    // Compact output, so byte offsets in the program's error messages, such as those for a
    // truncated file, refer to this exact text.
    return QJsonDocument(recordJson(parts)).toJson(QJsonDocument::Compact);
}

} // namespace dravix::test

/*
 * Builds the JSON record of one run, and the name of its file. runRecordJson pairs each case
 * result with the plan step of the same name and with the measurements at the same index, and
 * judges every quantity of that step through measurementsJson and failedCheck. It then adds the
 * identity, the plan's path, text and SHA-256, the analysis settings, the overall outcome and the
 * readings as two parallel arrays. recordFileName builds the name from the drive's serial number
 * and the start time.
 */
#include "runrecord.h"

#include "reading.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace dravix::testplan {
namespace {

constexpr double kMarginScale = 1e9;

// UTC to the millisecond, marked with Z.
[[nodiscard]] QString utc(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// An absent value becomes JSON null rather than being left out, so every entry carries the same
// keys.
[[nodiscard]] QJsonValue optional(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Each quantity with its value, unit and the step's limits on it, judged and with its margin.
[[nodiscard]] QJsonArray measurementsJson(const Step& step, const Measurements& values)
{
    QJsonArray list;
    // Every quantity is listed, whether checked or not; an unchecked one has null min, max,
    // outcome and margin.
    for (std::size_t q = 0; q < kQuantities.size(); ++q) {
        const Quantity quantity = kQuantities.at(q).quantity;
        const std::optional<double>& value = values.at(q);
        QJsonObject entry{{QStringLiteral("name"), quantityKey(quantity)},
                          {QStringLiteral("value"), optional(value)},
                          {QStringLiteral("unit"), quantityUnit(quantity)}};
        const auto found = std::find_if(step.checks.cbegin(), step.checks.cend(),
                                        [&](const Check& c) { return c.quantity == quantity; });
        // A Check with no bounds gives an unchecked quantity null min and max through the same
        // reads as a checked one.
        const Check unchecked{quantity, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        const bool checked = found != step.checks.cend();
        const Check& check = checked ? *found : unchecked;
        entry.insert(QStringLiteral("min"), optional(check.min));
        entry.insert(QStringLiteral("max"), optional(check.max));
        // Positive inside, negative outside, in the quantity's own unit.
        std::optional<double> margin;
        // The margin is the distance to the nearer bound. Value 10.03 with min 9.95 and max 10.05
        // gives 0.08 and 0.02, so 0.02; a value of 9.90 gives -0.05. With only a max, value_or
        // makes the min compare that bound's margin with itself.
        if (value && check.min)
            margin = *value - *check.min;
        if (value && check.max)
            margin = std::min(margin.value_or(*check.max - *value), *check.max - *value);
        // A quantity the step checks but that was not measured is FAIL, since failedCheck reports
        // it as not measured; its margin stays null.
        entry.insert(QStringLiteral("outcome"), !checked
                                                    ? QJsonValue(QJsonValue::Null)
                                                    : QJsonValue(failedCheck(check, value).isEmpty()
                                                                     ? QStringLiteral("PASS")
                                                                     : QStringLiteral("FAIL")));
        // To the nanounit: a difference of two decimals carries binary noise past that.
        if (margin)
            margin = std::round(*margin * kMarginScale) / kMarginScale;
        entry.insert(QStringLiteral("margin"), optional(margin));
        list.append(entry);
    }
    return list;
}

} // namespace

QString recordOutcome(const RunRecord& record)
{
    // Exit code 3 is tested first, so it gives ERROR even for an aborted run; any other nonzero
    // code, when the run was not aborted, gives FAIL.
    if (record.exitCode == 3)
        return QStringLiteral("ERROR");
    if (record.aborted)
        return QStringLiteral("ABORTED");
    return record.exitCode == 0 ? QStringLiteral("PASS") : QStringLiteral("FAIL");
}

QByteArray runRecordJson(const RunRecord& record)
{
    const Plan& plan = record.plan;
    QJsonArray cases;
    // record.values must hold one Measurements per case, at the same index as in record.cases.
    for (qsizetype i = 0; i < record.cases.size(); ++i) {
        const CaseResult& result = record.cases.at(i);
        // A parsed plan has unique step names, so the first match is the step; a case whose step
        // is not in the plan gets an empty measurements array.
        const auto step = std::find_if(plan.steps.cbegin(), plan.steps.cend(),
                                       [&](const Step& s) { return s.name == result.step; });
        // A case that never sent has no sentSeconds, and its sent time is written as null.
        const bool sent = result.sentSeconds.has_value();
        cases.append(QJsonObject{
            {QStringLiteral("step"), result.step},
            {QStringLiteral("repeat"), result.repeat},
            {QStringLiteral("command"), result.command},
            {QStringLiteral("sent"), sent ? QJsonValue(utc(result.sentAt)) : QJsonValue()},
            {QStringLiteral("sent_s"), optional(result.sentSeconds)},
            {QStringLiteral("outcome"), outcomeWord(result.outcome)},
            {QStringLiteral("reason"),
             result.outcome == CaseResult::Outcome::Passed ? QString() : result.message},
            {QStringLiteral("status"), result.status},
            {QStringLiteral("overlap"), result.overlap},
            {QStringLiteral("measurements"), step == plan.steps.cend()
                                                 ? QJsonArray()
                                                 : measurementsJson(*step, record.values.at(i))},
        });
    }
    QJsonArray elapsed;
    QJsonArray positions;
    // Elapsed times and positions stay two arrays of equal length, one entry per reading, in
    // recorded order.
    for (const RecordedReading& reading : record.readings) {
        // Dividing nanos by kNanosPerSecond gives seconds as a double.
        elapsed.append(double(reading.nanos) / kNanosPerSecond);
        positions.append(reading.counts / 100.0);
    }
    const QJsonObject root{
        {QStringLiteral("schema"), kRunRecordSchema},
        {QStringLiteral("tool"), record.tool},
        {QStringLiteral("dut"), record.identity.dut},
        {QStringLiteral("station"), record.identity.station},
        {QStringLiteral("operator"), record.identity.operatorName},
        {QStringLiteral("port"), record.identity.port},
        {QStringLiteral("started"), utc(record.started)},
        {QStringLiteral("ended"), utc(record.ended)},
        {QStringLiteral("plan"),
         QJsonObject{
             {QStringLiteral("path"), record.planPath},
             {QStringLiteral("description"), plan.description},
             {QStringLiteral("sha256"),
              QString::fromLatin1(
                  QCryptographicHash::hash(record.planText, QCryptographicHash::Sha256).toHex())},
             {QStringLiteral("text"), QString::fromUtf8(record.planText)},
         }},
        {QStringLiteral("analysis"),
         QJsonObject{{QStringLiteral("band_percent"), plan.analysis.bandPercent},
                     {QStringLiteral("band_min"), plan.analysis.bandMin},
                     {QStringLiteral("dwell_s"), plan.analysis.dwellSeconds}}},
        {QStringLiteral("outcome"), recordOutcome(record)},
        {QStringLiteral("cases"), cases},
        {QStringLiteral("readings"), QJsonObject{{QStringLiteral("elapsed_s"), elapsed},
                                                 {QStringLiteral("position"), positions}}},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString recordFileName(const QString& dut, const QDateTime& started)
{
    // Characters other than letters, digits, dot, underscore and hyphen become underscores: "SN
    // 12/4" gives "SN_12_4". An empty serial leaves the name starting with the underscore before
    // the UTC time, which is given to the second.
    QString safe = dut;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QStringLiteral("%1_%2.json")
        .arg(safe, started.toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ")));
}

} // namespace dravix::testplan

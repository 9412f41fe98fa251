/*
 * Turns a run record's JSON bytes into a RunRecord, or into one message saying why not.
 * parseRecord checks for an empty file, JSON syntax, an object root and the schema version before
 * it reads any field. FieldReader then reads the top fields, the plan, the optional analysis, each
 * case with its measurements and the readings. It keeps only the first failure, and the case and
 * measurement loops stop once it is set. readRecordFile reads a file through parseRecord and
 * stores the path in a record it accepts.
 */
#include "recordreader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace dravix::report {
namespace {

const QString kSchemaPrefix = QStringLiteral("dravix-run/");

// Where in the record a field is; written out only when it is refused, as most never are.
struct Place
{
    const char* section = nullptr; // "plan", "readings"; none within the cases
    qsizetype caseIndex = -1;
    qsizetype measurementIndex = -1;

    // A section name wins. Otherwise the case and measurement indexes build the path, and case 2,
    // measurement 0 gives "cases[2].measurements[0]". Top level gives an empty text.
    [[nodiscard]] QString text() const
    {
        if (section)
            return QLatin1String(section);
        if (caseIndex < 0)
            return {};
        QString text = QStringLiteral("cases[%1]").arg(caseIndex);
        if (measurementIndex >= 0)
            text += QStringLiteral(".measurements[%1]").arg(measurementIndex);
        return text;
    }
};

// Reads fields off the JSON; the first one missing or of the wrong type is remembered with
// its place, "cases[2].measurements[0].value", and the rest is not looked at.
class FieldReader final
{
public:
    [[nodiscard]] bool failed() const { return !m_error.isEmpty(); }
    [[nodiscard]] const QString& error() const { return m_error; }

    // Only presence is checked, not type; a missing field comes back undefined.
    [[nodiscard]] QJsonValue field(const QJsonObject& object, const Place& where, const char* key,
                                   bool required = true)
    {
        QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() && required)
            fail(QStringLiteral("lacks \"%1\"").arg(placeOf(where, key)));
        return value;
    }

    // Texts and numbers are read in place (QJsonValueConstRef): a QJsonValue copy of each
    // would cost an allocation, and a record holds thousands.

    // Null is allowed where the field is not required, and reads as empty.
    [[nodiscard]] QString string(const QJsonObject& object, const Place& where, const char* key,
                                 bool required = true)
    {
        const auto found = object.constFind(QLatin1String(key));
        if (found == object.constEnd()) {
            if (required)
                fail(QStringLiteral("lacks \"%1\"").arg(placeOf(where, key)));
            return {};
        }
        const QJsonValueConstRef value = *found;
        if (value.isString() || (!required && value.isNull()))
            return value.toString();
        fail(QStringLiteral("\"%1\" is not a text").arg(placeOf(where, key)));
        return {};
    }

    // A required number must be there, but may be null.
    [[nodiscard]] std::optional<double> number(const QJsonObject& object, const Place& where,
                                               const char* key, bool required = true)
    {
        const auto found = object.constFind(QLatin1String(key));
        // Null gives no value without a failure, required or not; a text or a list fails as not a
        // number.
        if (found == object.constEnd()) {
            if (required)
                fail(QStringLiteral("lacks \"%1\"").arg(placeOf(where, key)));
            return std::nullopt;
        }
        const QJsonValueConstRef value = *found;
        if (value.isDouble())
            return value.toDouble();
        if (!value.isNull())
            fail(QStringLiteral("\"%1\" is not a number").arg(placeOf(where, key)));
        return std::nullopt;
    }

    [[nodiscard]] QDateTime time(const QJsonObject& object, const Place& where, const char* key,
                                 bool required = true)
    {
        const QString text = string(object, where, key, required);
        // An empty or missing text gives a null QDateTime without parsing; a required field that
        // is missing has already failed in `string`.
        if (text.isEmpty())
            return {};
        QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!time.isValid())
            fail(QStringLiteral("\"%1\" is not a UTC time: %2").arg(placeOf(where, key), text));
        return time;
    }

    // A missing or wrong field gives an empty list after recording the failure, so a loop over it
    // does not run.
    [[nodiscard]] QJsonArray array(const QJsonObject& object, const Place& where, const char* key)
    {
        const QJsonValue value = field(object, where, key);
        if (!value.isUndefined() && !value.isArray())
            fail(QStringLiteral("\"%1\" is not a list").arg(placeOf(where, key)));
        return value.toArray();
    }

    // A non-object gives an empty object, so reads from it only add "lacks" errors, which `fail`
    // drops because one is already kept.
    [[nodiscard]] QJsonObject object(const QJsonValue& value, const Place& where)
    {
        if (!value.isObject())
            fail(QStringLiteral("\"%1\" is not an object").arg(where.text()));
        return value.toObject();
    }

    // Only the first message is kept, so the error names the first bad field in reading order.
    void fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

private:
    // At top level the key stands alone, as "started"; elsewhere it follows the place, as
    // "plan.sha256".
    [[nodiscard]] static QString placeOf(const Place& where, const char* key)
    {
        const QString text = where.text();
        return text.isEmpty() ? QLatin1String(key) : text + u'.' + QLatin1String(key);
    }

    QString m_error;
};

[[nodiscard]] RecordMeasurement measurementOf(FieldReader& in, const QJsonObject& json,
                                              const Place& where)
{
    // The name is required; the value must be present but may be null, which leaves `value` unset.
    RecordMeasurement m;
    m.name = in.string(json, where, "name");
    m.value = in.number(json, where, "value");
    m.unit = in.string(json, where, "unit", false);
    m.min = in.number(json, where, "min", false);
    m.max = in.number(json, where, "max", false);
    m.outcome = in.string(json, where, "outcome", false);
    m.margin = in.number(json, where, "margin", false);
    return m;
}

[[nodiscard]] RecordCase caseOf(FieldReader& in, const QJsonObject& json, const Place& where)
{
    RecordCase c;
    c.step = in.string(json, where, "step");
    // A null repeat reads as 1, and a fraction is cut to a whole number by the int conversion.
    c.repeat = int(in.number(json, where, "repeat").value_or(1));
    c.command = in.string(json, where, "command", false);
    c.sent = in.string(json, where, "sent", false);
    c.sentSeconds = in.number(json, where, "sent_s", false);
    c.outcome = in.string(json, where, "outcome");
    c.reason = in.string(json, where, "reason", false);
    c.status = in.string(json, where, "status", false);
    // Read without the FieldReader: a missing, non-bool or false field all give false, and none of
    // them fails.
    const auto overlap = json.constFind(QLatin1String("overlap"));
    c.overlap = overlap != json.constEnd() && (*overlap).toBool();
    const QJsonArray measurements = in.array(json, where, "measurements");
    c.measurements.reserve(measurements.size());
    // The check of `failed()` stops the loop at the first bad measurement, so no later error can
    // take the place of the first.
    for (qsizetype i = 0; i < measurements.size() && !in.failed(); ++i) {
        const Place place{nullptr, where.caseIndex, i};
        c.measurements.append(measurementOf(in, in.object(measurements.at(i), place), place));
    }
    return c;
}

// Readings are optional: a missing or null field gives none and no failure. When present, they are
// two lists of equal length with a number in each slot, for example 3 times and 2 positions fail.
[[nodiscard]] std::optional<RecordReadings> readingsOf(FieldReader& in, const QJsonObject& json)
{
    const QJsonValue value = json.value(QLatin1String("readings"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const Place place{"readings"};
    const QJsonObject object = in.object(value, place);
    const QJsonArray elapsed = in.array(object, place, "elapsed_s");
    const QJsonArray position = in.array(object, place, "position");
    if (in.failed())
        return std::nullopt;
    if (elapsed.size() != position.size()) {
        in.fail(QStringLiteral("readings has %1 times but %2 positions")
                    .arg(elapsed.size())
                    .arg(position.size()));
        return std::nullopt;
    }
    RecordReadings readings;
    readings.elapsedSeconds.reserve(elapsed.size());
    readings.positions.reserve(position.size());
    for (qsizetype i = 0; i < elapsed.size(); ++i) {
        if (!elapsed.at(i).isDouble() || !position.at(i).isDouble()) {
            in.fail(QStringLiteral("readings[%1] is not a number").arg(i));
            return std::nullopt;
        }
        readings.elapsedSeconds.append(elapsed.at(i).toDouble());
        readings.positions.append(position.at(i).toDouble());
    }
    return readings;
}

// Empty when the schema is one this reader takes.
[[nodiscard]] QString refuseSchema(const QJsonValue& schema)
{
    const QString known = kSchemaPrefix + QString::number(kRecordVersion);
    if (!schema.isString())
        return QStringLiteral("not a run record: it has no \"schema\"");
    const QString text = schema.toString();
    // "dravix-run/" and a version of one to nine digits, by hand: records are read on several
    // threads at once.
    const QStringView version = QStringView(text).mid(kSchemaPrefix.size());
    const bool versioned =
        text.startsWith(kSchemaPrefix) && !version.isEmpty() && version.size() <= 9 &&
        std::all_of(version.begin(), version.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!versioned || version.toInt() < 1)
        return QStringLiteral("not a run record: its schema is \"%1\", not %2").arg(text, known);
    if (version.toInt() > kRecordVersion)
        return QStringLiteral("%1 is newer than this dravix-report reads (%2)").arg(text, known);
    return {};
}

} // namespace

RecordReading parseRecord(const QByteArray& json)
{
    RecordReading reading;
    // The length without trailing white space, counted in place: trimmed() would copy a
    // whole record that ends with a line break.
    qsizetype content = json.size();
    // The trimmed length is used only to tell a cut-short file from other parse errors; the parser
    // still gets the full bytes.
    while (content > 0 && QChar::isSpace(uchar(json.at(content - 1))))
        --content;
    if (content == 0) {
        reading.error = QStringLiteral("empty file, not a run record");
        return reading;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // An error where the text runs out is a file cut short (a full disk, a copy stopped).
        if (parseError.offset >= content && parseError.error != QJsonParseError::GarbageAtEnd)
            reading.error =
                QStringLiteral("truncated: the JSON ends at byte %1 before it is complete")
                    .arg(json.size());
        else
            reading.error = QStringLiteral("not JSON: %1 at byte %2")
                                .arg(parseError.errorString())
                                .arg(parseError.offset);
        return reading;
    }
    if (!document.isObject()) {
        reading.error = QStringLiteral("not a run record: the JSON is not an object");
        return reading;
    }
    const QJsonObject root = document.object();
    if (const QString refused = refuseSchema(root.value(QLatin1String("schema")));
        !refused.isEmpty()) {
        reading.error = refused;
        return reading;
    }

    // From here on, field errors go to `in`, and all of them are reported together with one
    // prefix.
    FieldReader in;
    RunRecord record;
    const Place top;
    record.tool = in.string(root, top, "tool", false);
    record.dut = in.string(root, top, "dut", false);
    record.station = in.string(root, top, "station", false);
    record.operatorName = in.string(root, top, "operator", false);
    record.port = in.string(root, top, "port", false);
    record.started = in.time(root, top, "started");
    record.ended = in.time(root, top, "ended", false);
    const Place planPlace{"plan"};
    // "plan" is a required object; its fields are read only when nothing has failed, so a missing
    // plan is reported as the plan and not as its fields.
    const QJsonObject plan = in.object(in.field(root, top, "plan"), planPlace);
    if (!in.failed()) {
        record.planPath = in.string(plan, planPlace, "path", false);
        record.planDescription = in.string(plan, planPlace, "description", false);
        record.planSha256 = in.string(plan, planPlace, "sha256");
        record.planText = in.string(plan, planPlace, "text", false);
    }
    // Analysis is optional, and a non-object there is skipped without an error. Missing settings
    // read as 0.
    if (const QJsonValue analysis = root.value(QLatin1String("analysis")); analysis.isObject()) {
        const QJsonObject settings = analysis.toObject();
        const Place place{"analysis"};
        record.bandPercent = in.number(settings, place, "band_percent", false).value_or(0);
        record.bandMin = in.number(settings, place, "band_min", false).value_or(0);
        record.dwellSeconds = in.number(settings, place, "dwell_s", false).value_or(0);
    }
    record.outcome = in.string(root, top, "outcome");
    const QJsonArray cases = in.array(root, top, "cases");
    record.cases.reserve(cases.size());
    for (qsizetype i = 0; i < cases.size() && !in.failed(); ++i) {
        const Place place{nullptr, i};
        record.cases.append(caseOf(in, in.object(cases.at(i), place), place));
    }
    // Readings are read only after the cases succeeded, keeping the first error the earliest one.
    if (!in.failed())
        record.readings = readingsOf(in, root);
    if (in.failed()) {
        reading.error = QStringLiteral("not a complete run record: ") + in.error();
        return reading;
    }
    // A record is set only when nothing failed, so a reading has either a record or an error.
    reading.record = std::move(record);
    return reading;
}

// An open failure gives no record and the file's error text. On success `fileName` is the path
// exactly as passed in.
RecordReading readRecordFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("cannot open: %1").arg(file.errorString())};
    RecordReading reading = parseRecord(file.readAll());
    if (reading.record)
        reading.record->fileName = path;
    return reading;
}

} // namespace dravix::report

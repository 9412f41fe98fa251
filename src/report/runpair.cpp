/*
 * Builds side-by-side rows for two runs. Each case of the first run is matched to the second run's
 * case with the same step and repeat, and the second run's unmatched cases follow. Within a case,
 * names come in the case's own order, then those only its partner has.
 */
#include "runpair.h"

namespace dravix::report {
namespace {

// Returns the first case with the same step and repeat, or null; a later duplicate is never
// matched.
[[nodiscard]] const RecordCase* caseOf(const RunRecord& record, const RecordCase& like)
{
    for (const RecordCase& c : record.cases)
        if (c.step == like.step && c.repeat == like.repeat)
            return &c;
    return nullptr;
}

[[nodiscard]] const RecordMeasurement* measurementOf(const RecordCase* c, const QString& name)
{
    if (c)
        for (const RecordMeasurement& m : c->measurements)
            if (m.name == name)
                return &m;
    return nullptr;
}

// c is the case being walked and other its partner or null; cIsFirst says which run c belongs to,
// so each value lands in its run's column.
void addRows(QList<PairRow>& rows, const RecordCase& c, const RecordCase* other, bool cIsFirst)
{
    QStringList names;
    for (const RecordMeasurement& m : c.measurements)
        names.append(m.name);
    if (other)
        for (const RecordMeasurement& m : other->measurements)
            if (!names.contains(m.name))
                names.append(m.name);
    for (const QString& name : names) {
        const RecordMeasurement* mine = measurementOf(&c, name);
        const RecordMeasurement* theirs = measurementOf(other, name);
        // mine or theirs is non-null because name came from c or other; the unit comes from c's
        // measurement when it has one.
        PairRow row{c.step, c.repeat, name, (mine ? mine : theirs)->unit, {}, {}};
        const auto valueOf = [](const RecordMeasurement* m) { return m ? m->value : std::nullopt; };
        row.first = valueOf(cIsFirst ? mine : theirs);
        row.second = valueOf(cIsFirst ? theirs : mine);
        rows.append(row);
    }
}

} // namespace

QList<PairRow> sideBySide(const RunRecord& first, const RunRecord& second)
{
    QList<PairRow> rows;
    for (const RecordCase& c : first.cases)
        addRows(rows, c, caseOf(second, c), true);
    for (const RecordCase& c : second.cases)
        if (!caseOf(first, c))
            addRows(rows, c, nullptr, false);
    return rows;
}

} // namespace dravix::report

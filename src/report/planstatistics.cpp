/*
 * Groups parsed run records by plan hash and builds each plan's per-step and per-measurement
 * figures: case and pass counts, and value series with each value's start time. Steps and
 * measurements are found by name with a linear search and appended when first seen, so they keep
 * the order they first appear in. Capability is worked out only after every run has been added,
 * over the full series. Each group holds pointers to the records, and addRun takes pointers to
 * each record's cases.
 */
#include "planstatistics.h"

#include <QHash>

#include <algorithm>

namespace dravix::report {
namespace {

// The returned reference points into `group.steps` and holds only until the next append to that
// list.
[[nodiscard]] StepStatistics& stepNamed(PlanGroup& group, const QString& name)
{
    for (StepStatistics& step : group.steps)
        if (step.name == name)
            return step;
    group.steps.append(StepStatistics{name, 0, 0, {}});
    return group.steps.last();
}

// The first measurement of a name sets the unit and limits; later ones with other units or limits
// do not change them.
[[nodiscard]] MeasurementStatistics& measurementNamed(StepStatistics& step,
                                                      const RecordMeasurement& measured)
{
    for (MeasurementStatistics& m : step.measurements)
        if (m.name == measured.name)
            return m;
    step.measurements.append(MeasurementStatistics{
        measured.name, measured.unit, Limits{measured.min, measured.max}, {}, {}, {}});
    return step.measurements.last();
}

void addRun(PlanGroup& group, const RunRecord& record)
{
    group.records.append(&record);
    QList<const RecordCase*> cases;
    cases.reserve(record.cases.size());
    for (const RecordCase& c : record.cases)
        cases.append(&c);
    // Within a run, by repeat; a step's cases keep their order otherwise.
    std::stable_sort(cases.begin(), cases.end(), [](const RecordCase* a, const RecordCase* b) {
        return a->repeat < b->repeat;
    });
    for (const RecordCase* c : cases) {
        StepStatistics& step = stepNamed(group, c->step);
        ++step.cases;
        if (c->outcome == QLatin1String("PASS"))
            ++step.passed;
        for (const RecordMeasurement& measured : c->measurements) {
            MeasurementStatistics& m = measurementNamed(step, measured);
            // Limits are filled from the first case that brings any; once set, later limits are
            // ignored.
            if (!m.limits.any())
                m.limits = Limits{measured.min, measured.max};
            // A measurement with a null value still counts toward the step's cases and passes, but
            // adds no value. `startedAt` stays parallel to `values`.
            if (measured.value) {
                m.values.append(*measured.value);
                m.startedAt.append(record.started);
            }
        }
    }
}

} // namespace

QString PlanGroup::label() const
{
    const QString sha = sha256.left(12);
    return description.isEmpty() ? sha : QStringLiteral("%1 (%2)").arg(description, sha);
}

// The hash maps each sha to its group's index, so groups keep first-seen order and values follow
// the order of `records`. A record with an empty sha is grouped with the other empty ones.
QList<PlanGroup> groupByPlan(const QList<RunRecord>& records)
{
    QList<PlanGroup> groups;
    QHash<QString, qsizetype> index;
    for (const RunRecord& record : records) {
        auto found = index.constFind(record.planSha256);
        if (found == index.constEnd()) {
            found = index.insert(record.planSha256, groups.size());
            groups.append(PlanGroup{record.planSha256, record.planDescription, {}, {}});
        }
        addRun(groups[*found], record);
    }
    for (PlanGroup& group : groups)
        for (StepStatistics& step : group.steps)
            for (MeasurementStatistics& m : step.measurements)
                m.capability = capabilityOf(m.values, m.limits);
    return groups;
}

// An empty description is matched like any other, so two plans without a description also get a
// note, naming ''.
QStringList sharedDescriptions(const QList<PlanGroup>& groups)
{
    QStringList notes;
    QStringList descriptions;
    for (const PlanGroup& group : groups)
        if (!descriptions.contains(group.description))
            descriptions.append(group.description);
    for (const QString& description : descriptions) {
        QStringList shas;
        for (const PlanGroup& group : groups)
            if (group.description == description)
                shas.append(group.sha256.left(12));
        if (shas.size() > 1)
            notes.append(QStringLiteral("the description '%1' belongs to %2 different plans "
                                        "(sha %3); each is reported on its own")
                             .arg(description)
                             .arg(shas.size())
                             .arg(shas.join(QStringLiteral(", "))));
    }
    return notes;
}

} // namespace dravix::report

#pragma once

#include "capability.h"
#include "runrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace dravix::report {

// One quantity of one step over every run of a plan, in run order.
struct MeasurementStatistics
{
    QString name;
    QString unit;
    Limits limits;
    QList<double> values;       // run order: by `started`, then by repeat
    QList<QDateTime> startedAt; // of each value's run
    Capability capability;
};

// One step of a plan over every run: how often it passed, and each quantity.
struct StepStatistics
{
    QString name;
    qsizetype cases = 0;
    qsizetype passed = 0;
    QList<MeasurementStatistics> measurements;
};

// The runs of one plan file, byte for byte: a changed plan is a group of its own.
struct PlanGroup
{
    QString sha256;
    QString description;
    QList<const RunRecord*> records; // oldest first
    QList<StepStatistics> steps;     // in the plan's order

    // "round trip (3f2a9c0d1e2b)"
    [[nodiscard]] QString label() const;
};

// Records in run order, grouped by plan, each group's statistics worked out. The groups keep
// pointers into `records`, which must outlive them unchanged.
[[nodiscard]] QList<PlanGroup> groupByPlan(const QList<RunRecord>& records);

// "the description 'round trip' belongs to 2 different plans (sha 3f2a9c0d1e2b, 77aa01bc9e3d)"
// for every description shared by groups of different plans.
[[nodiscard]] QStringList sharedDescriptions(const QList<PlanGroup>& groups);

} // namespace dravix::report

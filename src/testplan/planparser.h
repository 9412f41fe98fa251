#pragma once

#include "plan.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace dravix::testplan {

// A plan read and checked whole, or the first refusal as "plan.toml:7:1: why".
struct PlanReading
{
    std::optional<Plan> plan;
    QString error;
    QByteArray text; // the file's bytes, as read
};

// Reads a plan from TOML text; `fileName` is how messages name the file.
[[nodiscard]] PlanReading parsePlan(const QString& fileName, const QByteArray& text);
// Reads the file, then the plan in it.
[[nodiscard]] PlanReading readPlanFile(const QString& path);

} // namespace dravix::testplan

#pragma once

#include "analysissettings.h"
#include "command.h"

#include <QList>
#include <QString>

#include <optional>

namespace dravix::testplan {

// The moves-table values a step may check, by their names in a plan and in the moves CSV.
enum class Quantity { To, Distance, DeadTime, RiseTime, Overshoot, SettlingTime };

// A bound on one value: { value, tolerance } or { min, max } (either end may be open).
struct Check
{
    Quantity quantity = Quantity::To;
    std::optional<double> min;
    std::optional<double> max;
    // Set when written as { value, tolerance }; min and max then follow from them.
    std::optional<double> value;
    std::optional<double> tolerance;

    friend bool operator==(const Check&, const Check&) = default;
};

// One step: send a command and judge the move that follows, or only wait.
struct Step
{
    QString name;
    std::optional<Command> command; // none: a wait step
    double waitSeconds = 0;         // wait steps
    double timeoutSeconds = 0;      // command steps: the move must settle within this
    double delaySeconds = 0;        // command steps: a pause before the command goes out
    QList<Check> checks;

    [[nodiscard]] bool isWait() const { return !command; }
    friend bool operator==(const Step&, const Step&) = default;
};

// A whole plan, checked: the port, how often the steps run, the analysis and the steps.
struct Plan
{
    int portNumber = 1;
    QString device; // any device instead of port 1 or 2
    int repeat = 1;
    QString description;
    AnalysisSettings analysis;
    QList<Step> steps;

    friend bool operator==(const Plan&, const Plan&) = default;
};

} // namespace dravix::testplan

#pragma once

#include "analysissettings.h"
#include "command.h"
#include "quantity.h"

#include <QList>
#include <QString>

#include <optional>

namespace dravix::testplan {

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
    double timeoutSeconds = 0;      // command steps: the move must come to rest within this
    double delaySeconds = 0;        // command steps: a pause before the command goes out
    // False for a command that moves nothing (a setup, a query): sent, never judged.
    bool judged = true;
    QList<Check> checks;

    [[nodiscard]] bool isWait() const { return !command; }
    // A step with a verdict: a command whose move is judged. The rest are no test cases.
    [[nodiscard]] bool isCase() const { return !isWait() && judged; }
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

#pragma once

#include "runrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace dravix::report {

// One move as its readings show it: seconds after the command, and the position less the
// position at the command (the last reading at or before it).
struct MoveResponse
{
    QList<double> seconds;
    QList<double> positions;
};

// The largest |run - golden| over the time both moves cover, and when after the command.
struct Departure
{
    double size = 0;
    double atSeconds = 0;
};

// The readings of the record's case `caseIndex`, from its command until the next case's
// command or the end of the readings; none without readings or a command time.
[[nodiscard]] std::optional<MoveResponse> responseOf(const RunRecord& record, qsizetype caseIndex);

// The golden position is interpolated linearly at each of the run's reading times; none when
// the two moves share no time.
[[nodiscard]] std::optional<Departure> largestDeparture(const MoveResponse& golden,
                                                        const MoveResponse& run);

// One run's moves of one step, and the largest departure among them.
struct StepDeparture
{
    QString step;
    QList<MoveResponse> moves;
    std::optional<Departure> departure;
};

// One record against the golden one, step by step.
struct RunComparison
{
    const RunRecord* record = nullptr;
    QList<StepDeparture> steps;
    std::optional<Departure> largest;
    bool withinEnvelope = true; // always so without an envelope
};

// The golden move of each step (its first repeat) and every comparable record against it.
struct GoldenComparison
{
    QString goldenFile;
    QStringList steps; // the golden record's steps that have a move
    QList<MoveResponse> goldenMoves;
    std::optional<double> envelope;
    QList<RunComparison> runs;
    QStringList withoutReadings; // the files that cannot be compared

    [[nodiscard]] qsizetype outsideEnvelope() const;
};

// The golden record must have readings; records without any are named, not compared.
[[nodiscard]] GoldenComparison compareWithGolden(const RunRecord& golden,
                                                 const QList<RunRecord>& records,
                                                 std::optional<double> envelope);

} // namespace dravix::report

/*
 * Compares runs with a golden run move by move. For each step of the golden record,
 * compareWithGolden takes the first repeat that has a command time and turns it into a
 * MoveResponse with responseOf. Then, for every record with readings, it cuts each case of that
 * step into a move and measures its largest gap to the golden move with largestDeparture. It keeps
 * the largest gap per step and per run. A run is within the envelope when its largest departure
 * does not exceed it.
 */
#include "goldencomparison.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dravix::report {
namespace {

[[nodiscard]] bool hasReadings(const RunRecord& record)
{
    return record.readings && !record.readings->elapsedSeconds.isEmpty();
}

// The golden move's position at `t`, between its two neighbouring readings.
[[nodiscard]] double interpolate(const MoveResponse& move, double t)
{
    // move.seconds must be ascending for the binary search. Outside the covered time the end
    // positions hold, so there is no extrapolation. With seconds 0 and 0.1 and positions 0 and 2,
    // t = 0.05 gives 1.
    const auto after = std::lower_bound(move.seconds.begin(), move.seconds.end(), t);
    if (after == move.seconds.begin())
        return move.positions.front();
    if (after == move.seconds.end())
        return move.positions.back();
    const auto i = after - move.seconds.begin();
    const double t0 = move.seconds.at(i - 1);
    const double t1 = move.seconds.at(i);
    const double p0 = move.positions.at(i - 1);
    const double p1 = move.positions.at(i);
    // Equal neighbouring times would divide by zero, so the later position is taken.
    return t1 > t0 ? p0 + (p1 - p0) * (t - t0) / (t1 - t0) : p1;
}

// The first repeat of the step with a move, or -1.
[[nodiscard]] qsizetype firstMoveOf(const RunRecord& record, const QString& step)
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < record.cases.size(); ++i) {
        const RecordCase& c = record.cases.at(i);
        // Among the cases of the step that have a command time, the lowest repeat wins. On a tie
        // the earlier case is kept, because the comparison is strict.
        if (c.step == step && c.sentSeconds &&
            (best < 0 || c.repeat < record.cases.at(best).repeat))
            best = i;
    }
    return best;
}

} // namespace

std::optional<MoveResponse> responseOf(const RunRecord& record, qsizetype caseIndex)
{
    const RecordCase& c = record.cases.at(caseIndex);
    if (!hasReadings(record) || !c.sentSeconds)
        return std::nullopt;
    const double sent = *c.sentSeconds;
    // The move ends at the next command sent after this one, in time rather than case order; with
    // none it runs to the last reading.
    double next = std::numeric_limits<double>::infinity();
    for (const RecordCase& other : record.cases)
        if (other.sentSeconds && *other.sentSeconds > sent)
            next = std::min(next, *other.sentSeconds);
    const QList<double>& times = record.readings->elapsedSeconds;
    const QList<double>& positions = record.readings->positions;
    // upper_bound finds the first reading strictly after the command, so a reading at the command
    // time itself becomes the origin, not part of the move.
    const auto first = std::upper_bound(times.begin(), times.end(), sent) - times.begin();
    // Sent before the first reading: the first reading is where the drive stood.
    const double origin = positions.at(std::max<qsizetype>(first - 1, 0));
    MoveResponse move;
    for (qsizetype i = first; i < times.size() && times.at(i) < next; ++i) {
        move.seconds.append(times.at(i) - sent);
        move.positions.append(positions.at(i) - origin);
    }
    // The reading at the command itself starts the move at 0, as drawn.
    move.seconds.prepend(0.0);
    move.positions.prepend(0.0);
    return move;
}

std::optional<Departure> largestDeparture(const MoveResponse& golden, const MoveResponse& run)
{
    if (golden.seconds.isEmpty() || run.seconds.isEmpty())
        return std::nullopt;
    // Only the time both moves cover counts: a golden move over 0 to 0.5 s and a run over 0 to 0.8
    // s compare the run's readings up to 0.5 s.
    const double from = std::max(golden.seconds.front(), run.seconds.front());
    const double to = std::min(golden.seconds.back(), run.seconds.back());
    std::optional<Departure> largest;
    for (qsizetype i = 0; i < run.seconds.size(); ++i) {
        const double t = run.seconds.at(i);
        if (t < from || t > to)
            continue;
        const double size = std::abs(run.positions.at(i) - interpolate(golden, t));
        // Only a strictly larger size replaces the kept one, so among equal departures the
        // earliest stays.
        if (!largest || size > largest->size)
            largest = Departure{size, t};
    }
    return largest;
}

qsizetype GoldenComparison::outsideEnvelope() const
{
    return std::count_if(runs.begin(), runs.end(),
                         [](const RunComparison& run) { return !run.withinEnvelope; });
}

namespace {

// Every move of the step in the record, and the one that departs furthest from the golden.
[[nodiscard]] StepDeparture stepAgainst(const RunRecord& record, const QString& step,
                                        const MoveResponse& golden)
{
    StepDeparture result{step, {}, {}};
    for (qsizetype i = 0; i < record.cases.size(); ++i) {
        if (record.cases.at(i).step != step)
            continue;
        const std::optional<MoveResponse> move = responseOf(record, i);
        if (!move)
            continue;
        result.moves.append(*move);
        const auto departure = largestDeparture(golden, *move);
        // Cases without a move are skipped. A step with no usable case keeps an empty moves list
        // and no departure.
        if (departure && (!result.departure || departure->size > result.departure->size))
            result.departure = departure;
    }
    return result;
}

} // namespace

GoldenComparison compareWithGolden(const RunRecord& golden, const QList<RunRecord>& records,
                                   std::optional<double> envelope)
{
    GoldenComparison comparison;
    comparison.goldenFile = golden.fileName;
    comparison.envelope = envelope;
    for (const RecordCase& c : golden.cases) {
        const qsizetype first = firstMoveOf(golden, c.step);
        // Each step is taken once, in the order the golden cases first name it, so steps and
        // goldenMoves stay aligned by index.
        if (first < 0 || comparison.steps.contains(c.step))
            continue;
        // firstMoveOf already requires a command time, so a response is missing only when the
        // golden record has no readings; its steps are then left out.
        if (const std::optional<MoveResponse> move = responseOf(golden, first)) {
            comparison.steps.append(c.step);
            comparison.goldenMoves.append(*move);
        }
    }
    for (const RunRecord& record : records) {
        if (!hasReadings(record)) {
            comparison.withoutReadings.append(record.fileName);
            continue;
        }
        RunComparison run;
        // The pointer refers into `records`, so that list must outlive the returned comparison.
        run.record = &record;
        for (qsizetype s = 0; s < comparison.steps.size(); ++s) {
            run.steps.append(
                stepAgainst(record, comparison.steps.at(s), comparison.goldenMoves.at(s)));
            const std::optional<Departure>& departure = run.steps.last().departure;
            if (departure && (!run.largest || departure->size > run.largest->size))
                run.largest = departure;
        }
        // No envelope, or no departure in any step, counts as within.
        run.withinEnvelope = !envelope || !run.largest || run.largest->size <= *envelope;
        comparison.runs.append(run);
    }
    return comparison;
}

} // namespace dravix::report

#pragma once

#include "analysissettings.h"
#include "move.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace dravix {

// The one move still open: its readings and the few running summaries from which its row is
// worked out in logarithmic time, so a reading costs the same at the end of a long move as at
// its start.
class MoveTracker final
{
public:
    struct Sample
    {
        qint64 nanos = 0;
        std::int32_t counts = 0;
    };
    // Where the drive was when the command went out, as the readings before it tell.
    struct Start
    {
        std::optional<double> counts; // none: no reading yet, the move starts at its first
        double noise = 0;             // the spread of the readings at rest, in counts
        bool overlap = false;         // the previous move had not come to rest
    };
    MoveTracker(qint64 markNanos, QString command, Start start);

    void add(Sample sample);
    // The row as the readings so far give it; `closed` when the next command has gone out.
    [[nodiscard]] Move row(const AnalysisSettings& settings, bool closed) const;

private:
    // The final position over the last dwell (at least a few readings), and its extremes.
    struct LastDwell
    {
        double median = 0;
        double low = 0;
        double high = 0;
    };
    [[nodiscard]] LastDwell lastDwell(qint64 dwell) const;
    // The first reading out of the band around the start, either way.
    [[nodiscard]] std::optional<std::size_t> departure(double from, double band) const;
    // The first reading of the last run that stays inside the band around `to`; the size when
    // the newest reading is outside it.
    [[nodiscard]] std::size_t insideFrom(double to, double band) const;
    // When the readings crossed `level` between reading i and the one before it, or the
    // command when i is the first: nothing moved before the command. `smooth`: the curve has
    // no kink there, so the reading after i may shape the interpolation.
    [[nodiscard]] qint64 interpolated(std::size_t i, double level, double from, bool smooth) const;
    // When the readings first reached `level` going the move's way.
    [[nodiscard]] std::optional<qint64> crossing(double level, bool upwards, double from) const;
    // The last reading above `level` (or below it), or none.
    [[nodiscard]] std::optional<std::size_t> lastAbove(double level) const;
    [[nodiscard]] std::optional<std::size_t> lastBelow(double level) const;
    void measureOvershoot(Move& move, double to, double distance) const;
    // When the readings last entered the band around `to`, or none while outside it.
    [[nodiscard]] std::optional<qint64> entry(double to, double band, double from) const;
    // Whether the move has come to rest at `to`.
    [[nodiscard]] bool restsAt(double to, qint64 dwell) const;

    qint64 m_mark;
    QString m_command;
    Start m_start;
    std::vector<Sample> m_samples;
    // Readings higher (lower) than every earlier one of the move: the first reading past a
    // level is always among them.
    std::vector<std::size_t> m_highs;
    std::vector<std::size_t> m_lows;
    // Readings higher (lower) than every later one: the last reading past a level is always
    // among them.
    std::vector<std::size_t> m_lastHighs;
    std::vector<std::size_t> m_lastLows;
    qint64 m_maxGap = 0;
    mutable std::vector<std::int32_t> m_scratch;
};

} // namespace dravix

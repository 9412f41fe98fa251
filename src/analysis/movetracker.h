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
    // A move from the command sent at `markNanos`; `before` is the last reading at or before it.
    struct Sample
    {
        qint64 nanos = 0;
        std::int32_t counts = 0;
    };
    MoveTracker(qint64 markNanos, QString command, std::optional<Sample> before);

    void add(Sample sample);
    // The row as the readings so far give it; `closed` when the next command has gone out.
    [[nodiscard]] Move row(const AnalysisSettings& settings, bool closed);

private:
    // The final position over the last dwell, and the lowest and highest reading there.
    struct LastDwell
    {
        double median = 0;
        double low = 0;
        double high = 0;
    };
    [[nodiscard]] LastDwell lastDwell(qint64 dwell);
    // The first reading out of the band around the start, either way.
    [[nodiscard]] std::optional<std::size_t> departure(double from, double band) const;
    // The reading after the last one outside the band around the final position.
    [[nodiscard]] std::optional<std::size_t> settledFrom(double to, double band) const;
    void measureOvershoot(Move& move, double to, double distance) const;
    // The reading just before reading i of the move: its predecessor, or the one at the mark.
    [[nodiscard]] std::optional<Sample> previous(std::size_t i) const;
    // When the readings first reached `level` going the move's way, between two readings.
    [[nodiscard]] std::optional<qint64> crossing(double level, bool upwards) const;
    // The last reading above `level` (or below it), or none.
    [[nodiscard]] std::optional<std::size_t> lastAbove(double level) const;
    [[nodiscard]] std::optional<std::size_t> lastBelow(double level) const;

    qint64 m_mark;
    QString m_command;
    std::optional<Sample> m_before;
    std::vector<Sample> m_samples;
    // Readings higher (lower) than every earlier one of the move: the first reading past a
    // level is always among them.
    std::vector<std::size_t> m_highs;
    std::vector<std::size_t> m_lows;
    // Readings higher (lower) than every later one: the last reading past a level is always
    // among them.
    std::vector<std::size_t> m_lastHighs;
    std::vector<std::size_t> m_lastLows;
    std::size_t m_dwellStart = 0;
    qint64 m_maxGap = 0;
    std::vector<std::int32_t> m_scratch;
};

} // namespace dravix

#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace dravix {

// What became of a move by the end of its data.
enum class MoveStatus {
    AtRest,      // its final position has held to within the drive's noise for two dwells
    Settled,     // inside the settling band for a dwell, not yet at rest
    Moving,      // neither, when the data ends
    Interrupted, // not at rest when the next command went out; what was measured is kept
    NoMove,      // no reading left the band around the start
};

// As many decimals as a move's values have meaning, wherever they are written: positions to
// the count (0.01), times to the millisecond, overshoot to a tenth of a percent.
inline constexpr int kPositionDecimals = 2;
inline constexpr int kTimeDecimals = 3;
inline constexpr int kPercentDecimals = 1;

// "at rest", "settled", "moving", "interrupted", "no move": the files' words and the table's.
[[nodiscard]] QString statusName(MoveStatus status);

// The step response after one command, measured from the readings up to the next command.
// Positions are the decimal list's (a count is 0.01); times are seconds after the command,
// except the *Nanos fields, which are trace times for drawing.
struct Move
{
    qint64 markNanos = 0;
    QString command;
    int readings = 0;
    double from = 0;
    double to = 0;
    double distance = 0;
    // Half-width of the settling band around `to` (and `from`): never narrower than the
    // spread of the readings at rest before the command.
    double band = 0;
    // Commanded before the previous move came to rest: `from` and the times measured from it
    // were taken while the drive was moving.
    bool overlap = false;
    std::optional<double> deadTime;
    std::optional<double> riseTime;
    std::optional<double> overshootPercent;
    std::optional<double> settlingTime;
    std::optional<qint64> level10Nanos;
    std::optional<qint64> level90Nanos;
    std::optional<qint64> settledNanos;
    qint64 lastNanos = 0; // the move's last reading, or its mark while it has none
    // The largest gap between two readings: the times are good to a fraction of this.
    qint64 maxGapNanos = 0;
    MoveStatus status = MoveStatus::NoMove;
};

} // namespace dravix

#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace dravix {

// What became of a move by the end of its data.
enum class MoveStatus {
    Settled,     // the last dwell lies inside the band around the final position
    Moving,      // not settled when the data ends
    Interrupted, // not settled when the next command went out
    NoMove,      // no reading left the band around the start
};

// As many decimals as a move's values have meaning, wherever they are written: positions to
// the count (0.01), times to the millisecond, overshoot to a tenth of a percent.
inline constexpr int kPositionDecimals = 2;
inline constexpr int kTimeDecimals = 3;
inline constexpr int kPercentDecimals = 1;

// "settled", "moving", "interrupted", "no move": the files' words and the table's.
[[nodiscard]] QString statusName(MoveStatus status);

// The step response after one command, measured from the readings up to the next command.
// Positions are the decimal list's (hundredths of a count as 0.01); times are seconds after
// the command, except the *Nanos fields, which are trace times for drawing.
struct Move
{
    qint64 markNanos = 0;
    QString command;
    int readings = 0;
    double from = 0;
    double to = 0;
    double distance = 0;
    double band = 0; // half-width of the band around `to`
    std::optional<double> deadTime;
    std::optional<double> riseTime;
    std::optional<double> overshootPercent;
    std::optional<double> settlingTime;
    std::optional<double> peakPosition; // the furthest point past `to`, when it overshot
    std::optional<qint64> peakNanos;
    std::optional<qint64> level10Nanos;
    std::optional<qint64> level90Nanos;
    std::optional<qint64> settledNanos;
    qint64 lastNanos = 0; // the move's last reading, or its mark while it has none
    // The largest gap between two readings: the times are good to about this.
    qint64 maxGapNanos = 0;
    MoveStatus status = MoveStatus::NoMove;
};

} // namespace dravix

#pragma once

#include "analysissettings.h"
#include "move.h"
#include "movetracker.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace dravix {

// Every command's move, measured live from the readings as they come: each command opens a
// move that lasts until the next one or the end of the data, starting from where the drive
// rested before it. Readings and commands are given in time order.
class MoveAnalysis final
{
public:
    explicit MoveAnalysis(AnalysisSettings settings = {});

    // Forgets every move and reading; the settings stay.
    void clear();
    // New settings apply to the moves that follow; replay the data to apply them to all.
    void setSettings(const AnalysisSettings& settings);
    [[nodiscard]] const AnalysisSettings& settings() const { return m_settings; }

    // A reading at this time; `counts` is the value the decimal list shows times 100.
    void addReading(qint64 nanos, std::int32_t counts);
    void addMark(qint64 nanos, const QString& command);

    [[nodiscard]] std::size_t size() const { return m_closed.size() + (m_open ? 1 : 0); }
    // Move `index`, oldest first; the newest is worked out as the readings so far give it.
    [[nodiscard]] Move move(std::size_t index) const;
    [[nodiscard]] std::vector<Move> moves() const;

private:
    AnalysisSettings m_settings;
    std::vector<Move> m_closed;
    std::optional<MoveTracker> m_open;
    // Mutable: the open move's row is worked out only when asked, so a burst of readings
    // costs one working-out, not one each.
    mutable std::optional<Move> m_openRow;
    // The readings of the last dwell (at least a few): where the drive rests before a command,
    // and how much it wanders there.
    std::deque<MoveTracker::Sample> m_recent;
    double m_noise = 0; // counts, as last measured at rest
};

} // namespace dravix

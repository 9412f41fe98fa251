#pragma once

#include "conversion.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dravix::sim {

enum class Direction { Positive, Negative };

// Finds move command pairs in a byte stream that may arrive split anywhere.
class CommandScanner final
{
public:
    // The moves completed by these bytes, in order of arrival.
    [[nodiscard]] std::vector<Direction> feed(std::span<const unsigned char> bytes);
    [[nodiscard]] std::uint64_t ignoredBytes() const { return m_ignored; }
    // Bytes held back because they may still start a pair.
    [[nodiscard]] std::size_t pendingBytes() const { return m_window.size(); }

private:
    std::string m_window;
    std::uint64_t m_ignored = 0;
};

// How the drive answers a move: a command takes effect after the dead time; then either
// the linear ramp (one step a reading) or, with a damping, a second-order response; noise is
// added to what is reported, never to the position itself.
struct Dynamics
{
    double deadTime = 0;           // seconds
    std::optional<double> damping; // zeta; unset: the linear ramp
    double naturalFrequency = 10;  // omega_n, radians a second
    std::int32_t noise = 0;        // counts either way, uniform
    std::uint32_t seed = 1;
};

// The drive's position, advanced one reading at a time.
class DriveModel final
{
public:
    DriveModel(std::int32_t start, std::int32_t step, std::int32_t distance,
               double secondsPerReading = 0.1, const Dynamics& dynamics = {});

    // A new move replaces one in progress and runs the full distance from where the drive is
    // when it takes effect.
    void startMove(Direction direction);
    // Moves on by one reading's time and returns the position to report.
    std::int32_t advance();

private:
    void takeEffect(Direction direction);
    // The second-order response over one reading's time, in steps short enough for RK4.
    void integrate();

    double m_position;
    double m_velocity = 0;
    double m_target;
    std::int32_t m_step;
    std::int32_t m_distance;
    std::int32_t m_remaining = 0;
    Direction m_direction = Direction::Positive;
    double m_dt;
    double m_now = 0;
    Dynamics m_dynamics;
    // Moves received but not yet in effect, oldest first: (when, which way).
    std::deque<std::pair<double, Direction>> m_pending;
    std::mt19937 m_random;
};

// Bytes waiting for a non-blocking writer; a partly written reading is finished later, never
// cut short or sent twice.
class OutputQueue final
{
public:
    // Takes at most the given count; returns bytes taken, 0 for "not now", < 0 for a hard error.
    using Writer = std::function<std::ptrdiff_t(const unsigned char*, std::size_t)>;

    void push(std::string_view bytes);
    // Hands over as much as the writer takes; false on a hard error.
    [[nodiscard]] bool flush(const Writer& write);
    void clear();
    [[nodiscard]] bool empty() const { return m_sent == m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
    std::size_t m_sent = 0;
};

struct Options
{
    int rate = 10;
    std::int32_t start = 0;
    std::int32_t step = 25;
    std::int32_t distance = 1000;
    std::uint64_t burst = 0;
    Dynamics dynamics;
    std::uint64_t count = 0; // 0: no limit
    std::string link;
    std::optional<double> exitWhenIdle; // seconds
    bool help = false;
};

struct ParseResult
{
    std::optional<Options> options;
    std::string error; // set when options is empty
};

// Arguments without the program name; values as "--rate 5" or "--rate=5".
[[nodiscard]] ParseResult parseOptions(const QStringList& args);
[[nodiscard]] std::string helpText();

} // namespace dravix::sim

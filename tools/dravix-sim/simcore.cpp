/*
 * Implements the simulated drive's core: CommandScanner picks move command pairs out of received
 * bytes, DriveModel turns those moves into one reported position per reading, OutputQueue holds
 * reading bytes for a non-blocking writer, and parseOptions with helpText handle the command line.
 * A move found by feed is handed to startMove, which queues it behind the dead time. Each advance
 * first applies the queued moves that are due, then steps the model by one reading's time. The
 * caller pushes the readings' text and flushes it whenever the device can take more. Each class
 * keeps its own state; none is shared between them.
 */
#include "simcore.h"

#include "argumentparsing.h"
#include "movecommands.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace dravix::sim {

namespace {

// A move pair as the wire carries it: its two commands back to back.
[[nodiscard]] const std::string& pairOnWire(Direction direction)
{
    // Built once, on the first call, and reused by every later scan.
    static const std::string positive =
        std::string(kPosMoveCommands[0]).append(kPosMoveCommands[1]);
    static const std::string negative =
        std::string(kNegMoveCommands[0]).append(kNegMoveCommands[1]);
    return direction == Direction::Positive ? positive : negative;
}

// True when the window is a prefix of either pair; an empty window is a prefix of both.
[[nodiscard]] bool startsAPair(std::string_view window)
{
    return pairOnWire(Direction::Positive).starts_with(window) ||
           pairOnWire(Direction::Negative).starts_with(window);
}

// Accepts only text that is wholly one number within [low, high]. "5x" leaves end short of the
// text's end, "" and "+5" fail to parse, and an out-of-range value gives an error, so all of them
// yield nullopt.
template <typename T>
[[nodiscard]] std::optional<T> parseNumber(std::string_view text, T low, T high)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

} // namespace

// One byte at a time, so a pair split across calls is still found: bytes that may begin a pair
// stay in m_window until the next call completes them.
std::vector<Direction> CommandScanner::feed(std::span<const unsigned char> bytes)
{
    std::vector<Direction> moves;
    for (const unsigned char byte : bytes) {
        m_window.push_back(static_cast<char>(byte));
        // Drop from the front until what is left could still grow into a pair.
        while (!m_window.empty() && !startsAPair(m_window)) {
            // Only the front byte goes, and the loop tests again, so a pair beginning later in the
            // window is kept: after a stray byte followed by the first byte of a pair, only that
            // first byte remains.
            m_window.erase(0, 1);
            ++m_ignored;
        }
        // A match empties the window, so bytes after a pair start a fresh search.
        for (const Direction direction : {Direction::Positive, Direction::Negative}) {
            if (m_window == pairOnWire(direction)) {
                moves.push_back(direction);
                m_window.clear();
            }
        }
    }
    return moves;
}

// A step below 1 becomes 1 so the ramp always progresses, and a negative distance becomes 0;
// seeding from dynamics.seed makes the noise repeat from run to run.
DriveModel::DriveModel(std::int32_t start, std::int32_t step, std::int32_t distance,
                       double secondsPerReading, const Dynamics& dynamics)
    : m_position(start), m_target(start), m_step(std::max(step, 1)),
      m_distance(std::max(distance, 0)), m_dt(secondsPerReading), m_dynamics(dynamics),
      m_random(dynamics.seed)
{
}

void DriveModel::startMove(Direction direction)
{
    // Stamped with the model's own time, not wall time, so the dead time is counted in readings:
    // 0.3 s at 10 readings a second is three advances.
    m_pending.emplace_back(m_now + m_dynamics.deadTime, direction);
}

void DriveModel::takeEffect(Direction direction)
{
    m_direction = direction;
    m_remaining = m_distance;
    const double sign = direction == Direction::Positive ? 1.0 : -1.0;
    // Rounding first keeps the target on a whole count: from 12.6, a positive move of 1000 aims at
    // 1013.
    m_target = std::round(m_position) + sign * m_distance;
}

void DriveModel::integrate()
{
    // Only reached from advance when damping is set, so the dereference always has a value.
    const double zeta = *m_dynamics.damping;
    const double omega = m_dynamics.naturalFrequency;
    // x'' = omega^2 (r - x) - 2 zeta omega x'
    const auto accel = [&](double x, double v) {
        return omega * omega * (m_target - x) - 2 * zeta * omega * v;
    };
    // Substeps are at most 1 ms and at most 0.05/omega. For dt 0.1 and omega 10 this gives
    // min(0.001, 0.005), so 100 steps of 1 ms; for omega 10000 the limit is 5e-6, so 20000 steps.
    const int steps = std::max(1, int(std::ceil(m_dt / std::min(1e-3, 0.05 / omega))));
    const double h = m_dt / steps;
    for (int i = 0; i < steps; ++i) {
        const double x = m_position;
        const double v = m_velocity;
        // Classic RK4 on the state (x, v): each kNx is a velocity estimate and each kNv an
        // acceleration from accel, combined with weights 1, 2, 2, 1.
        const double k1x = v;
        const double k1v = accel(x, v);
        const double k2x = v + h / 2 * k1v;
        const double k2v = accel(x + h / 2 * k1x, v + h / 2 * k1v);
        const double k3x = v + h / 2 * k2v;
        const double k3v = accel(x + h / 2 * k2x, v + h / 2 * k2v);
        const double k4x = v + h * k3v;
        const double k4v = accel(x + h * k3x, v + h * k3v);
        m_position = x + h / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        m_velocity = v + h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
}

std::int32_t DriveModel::advance()
{
    // A move whose dead time ends within this reading's time starts with it.
    while (!m_pending.empty() && m_pending.front().first <= m_now + m_dt / 2) {
        takeEffect(m_pending.front().second);
        m_pending.pop_front();
    }
    // With damping the ramp fields are unused; m_remaining only drives the ramp.
    if (m_dynamics.damping) {
        integrate();
    } else if (m_remaining > 0) {
        // The last stride is cut short so the move ends exactly its distance away: distance 1000
        // with step 300 moves 300, 300, 300 and then 100.
        const std::int32_t stride = std::min(m_step, m_remaining);
        m_position += m_direction == Direction::Positive ? stride : -stride;
        m_remaining -= stride;
    }
    m_now += m_dt;
    // Held in 64 bits so adding the noise cannot overflow before the wrap below.
    std::int64_t reported = std::llround(m_position);
    // The noise is drawn only when it is non-zero, uniformly from -noise to +noise inclusive, and
    // it is never added to m_position.
    if (m_dynamics.noise > 0)
        reported += std::uniform_int_distribution<std::int32_t>(-m_dynamics.noise,
                                                                m_dynamics.noise)(m_random);
    // Wraps like the drive's 32-bit counter instead of overflowing.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(reported));
}

void OutputQueue::push(std::string_view bytes)
{
    // Sent bytes are dropped before new ones are appended, so the buffer never holds more than the
    // unsent bytes plus these.
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_sent));
    m_sent = 0;
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

bool OutputQueue::flush(const Writer& write)
{
    while (!empty()) {
        const std::size_t waiting = m_bytes.size() - m_sent;
        // Only the unsent tail is offered. If 16 bytes are waiting and the writer takes 10, m_sent
        // becomes 10 and the next pass offers the last 6.
        const std::ptrdiff_t taken = write(m_bytes.data() + m_sent, waiting);
        // A hard error leaves everything still unsent in place.
        if (taken < 0)
            return false;
        // "Not now" stops the loop with the rest kept for a later flush.
        if (taken == 0)
            break;
        // Clamped so a writer that claims more than it was offered cannot move m_sent past the
        // end.
        m_sent += std::min(static_cast<std::size_t>(taken), waiting);
    }
    if (empty())
        clear();
    return true;
}

void OutputQueue::clear()
{
    m_bytes.clear();
    m_sent = 0;
}

ParseResult parseOptions(const QStringList& args)
{
    constexpr auto kInt32Max = std::numeric_limits<std::int32_t>::max();
    constexpr auto kInt32Min = std::numeric_limits<std::int32_t>::min();
    constexpr auto kCountMax = std::numeric_limits<std::uint64_t>::max();
    const auto fail = [](const std::string& message) { return ParseResult{std::nullopt, message}; };

    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    QList<QCommandLineOption> known{help};
    // Every option except help takes a value.
    for (const char* name :
         {"rate", "start", "step", "distance", "burst", "count", "link", "exit-when-idle",
          "dead-time", "damping", "natural-frequency", "noise", "seed"})
        known.append(QCommandLineOption(QLatin1String(name), {}, QStringLiteral("VALUE")));
    QCommandLineParser parser;
    // A refusal from parseArguments becomes the error, with no options.
    if (const auto refused = dravix::parseArguments(parser, known, args))
        return fail(refused->toStdString());

    Options options;
    // Help is only recorded; the values are still checked, so a bad one fails even with --help.
    options.help = parser.isSet(help);
    // A value given twice: the last one wins.
    for (const QString& option : parser.optionNames()) {
        // "h" and "help" become names that no branch below matches, so they are passed over here.
        const std::string name = "--" + option.toStdString();
        const std::string value = parser.value(option).toStdString();
        const auto bad = [&](std::string_view wanted) {
            return fail(name + " needs " + std::string(wanted) + ", got '" + value + "'");
        };
        if (name == "--rate") {
            // The lower bound of 1 matters: the reading interval is computed as 1/rate.
            const auto rate = parseNumber<int>(value, 1, 100000);
            if (!rate)
                return bad("a whole number from 1 to 100000");
            options.rate = *rate;
        } else if (name == "--start") {
            const auto start = parseNumber<std::int32_t>(value, kInt32Min, kInt32Max);
            if (!start)
                return bad("a whole number of counts in the 32-bit range");
            options.start = *start;
        } else if (name == "--step" || name == "--distance") {
            const auto amount = parseNumber<std::int32_t>(value, 1, kInt32Max);
            if (!amount)
                return bad("a positive whole number of counts");
            (name == "--step" ? options.step : options.distance) = *amount;
        } else if (name == "--burst" || name == "--count") {
            const auto amount =
                parseNumber<std::uint64_t>(value, name == "--count" ? 1 : 0, kCountMax);
            if (!amount)
                return bad(name == "--count" ? "a positive whole number" : "a whole number");
            (name == "--count" ? options.count : options.burst) = *amount;
        } else if (name == "--link") {
            if (value.empty())
                return bad("a path");
            options.link = value;
        } else if (name == "--dead-time") {
            const auto seconds = parseNumber<double>(value, 0.0, 60.0);
            // The isfinite test catches "nan", which from_chars accepts and which passes the range
            // test because every comparison with NaN is false.
            if (!seconds || !std::isfinite(*seconds))
                return bad("a number of seconds from 0 to 60");
            options.dynamics.deadTime = *seconds;
        } else if (name == "--damping") {
            // Undamped would ring for ever; above 100 it would barely move.
            const auto zeta = parseNumber<double>(value, 0.01, 100.0);
            if (!zeta || !std::isfinite(*zeta))
                return bad("a damping ratio from 0.01 to 100");
            options.dynamics.damping = *zeta;
        } else if (name == "--natural-frequency") {
            const auto omega = parseNumber<double>(value, 0.1, 10000.0);
            if (!omega || !std::isfinite(*omega))
                return bad("radians a second from 0.1 to 10000");
            options.dynamics.naturalFrequency = *omega;
        } else if (name == "--noise") {
            const auto counts = parseNumber<std::int32_t>(value, 0, 1'000'000);
            if (!counts)
                return bad("a whole number of counts from 0 to 1000000");
            options.dynamics.noise = *counts;
        } else if (name == "--seed") {
            // Parsing an unsigned type means "-1" fails rather than wrapping.
            const auto seed = parseNumber<std::uint32_t>(value, 0, 0xFFFFFFFFU);
            if (!seed)
                return bad("a whole number from 0 to 4294967295");
            options.dynamics.seed = *seed;
        } else if (name == "--exit-when-idle") {
            const auto seconds = parseNumber<double>(value, 0.0, 1e6);
            if (!seconds || !std::isfinite(*seconds))
                return bad("a number of seconds from 0 to 1000000");
            options.exitWhenIdle = *seconds;
        }
    }
    // Reached only when every given value passed; the error is left empty.
    return ParseResult{options, {}};
}

std::string helpText()
{
    // The defaults listed here match Options' and Dynamics' initializers (rate 10, step 25,
    // distance 1000, seed 1, natural frequency 10), so a change to one needs the same change in
    // the other.
    return R"(Usage: dravix-sim [OPTION]...
Simulates a Dravix drive on a pseudo-terminal for the serial test terminal.

Prints the device path (e.g. /dev/pts/7) on the first line of standard output,
then streams the position as readings: eight uppercase hex characters each, the
32-bit two's-complement value in counts (a count is 0.01), with nothing between readings.
"UC030002US030002" received starts a positive move, "UC030003US030003" a
negative one; a move steps the position once per reading until its distance is
done, and a new move replaces one in progress. Other bytes are ignored.
With --damping the position follows a second-order response instead, as a
tuned servo does: x'' = wn^2 (target - x) - 2 zeta wn x', with the target the
distance away from where the drive was. The model's time runs one reading
interval per reading (1/rate).

Options:
  --rate N            readings per second, 1 to 100000 (default 10)
  --start VALUE       initial position in counts, may be negative (default 0)
  --step N            counts moved per reading during a move (default 25)
  --distance N        counts covered by one move (default 1000)
  --dead-time S       a move starts S seconds after its command (default 0)
  --damping ZETA      follow a second-order response with this damping ratio,
                      0.01 to 100 (0.5 overshoots by 16.3 %); default: the ramp
  --natural-frequency W  its natural frequency in radians a second, 0.1 to
                      10000 (default 10)
  --noise N           add up to N counts either way to each reading, uniform
                      (default 0)
  --seed N            seed of the noise, so a run can be repeated (default 1)
  --burst N           first send N readings as fast as the terminal takes them,
                      then go on at the rate (default 0)
  --count N           exit after N readings in total (default: no limit); waits
                      up to 2 s for the terminal to read the last ones
  --link PATH         keep a symbolic link at PATH to the device; an existing
                      file or link there is replaced; removed on exit
  --exit-when-idle S  exit once no terminal has had the device open for S
                      seconds (decimals allowed); counts from start-up too
  -h, --help          show this help and exit

Terminal side:
  Readings flow only while a terminal has the device open. While none has,
  the simulator pauses: no readings, moves hold, and it checks for a new
  terminal 20 times a second. When the terminal closes the device, readings it
  has not read are discarded, so the next terminal starts on a whole, current
  reading. Without --exit-when-idle the simulator waits for terminals until
  SIGINT, SIGTERM or SIGHUP.
  When the terminal is slow and the device is full, the simulator waits until
  it can write again; a partly written reading is finished first, and readings
  due meanwhile are not piled up (the rate resumes from then).

On exit it reports to standard error the readings sent, the moves and the
number of ignored bytes received. Exit status: 0 on a normal end (signal,
--count, --exit-when-idle), 1 on a device or link failure, 2 on bad options.
)";
}

} // namespace dravix::sim

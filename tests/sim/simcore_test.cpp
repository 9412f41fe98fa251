/*
 * Unit tests for the simulator core. CommandScanner must find direction commands in a byte stream
 * however the stream is cut into pieces. DriveModel must turn a started move into a sequence of
 * positions, one per advance, by stepping or by following second-order dynamics with dead time and
 * noise. OutputQueue must hand queued reading text to a writer that may take only part of it or
 * fail. parseOptions and helpText must handle the command line. Scanner cases are replayed under
 * every single and double cut and byte by byte, and the dynamics are checked against the
 * closed-form step response.
 */
#include "simcore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace dravix::test {
namespace {

using namespace dravix::sim;
using namespace std::literals;

std::span<const unsigned char> bytesOf(std::string_view text)
{
    // The span views the text's bytes without copying, so it is valid only while the text lives.
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Holds the moves found, the count of bytes discarded, and the bytes still held back as a possible
// start of a command. The defaulted == compares all three.
struct ScanResult
{
    std::vector<Direction> moves;
    std::uint64_t ignored = 0;
    std::size_t pending = 0;

    bool operator==(const ScanResult&) const = default;
};

// Feeds the stream in pieces cut at the given offsets.
ScanResult scanInPieces(std::string_view stream, const std::vector<std::size_t>& cuts)
{
    // One scanner serves all pieces, so its state carries across every cut.
    CommandScanner scanner;
    ScanResult result;
    std::size_t from = 0;
    // The cuts must be ascending and no greater than the size, and equal cuts produce an empty
    // piece. For example, cuts {3} on "UC030002" feed "UC0" and then "30002".
    auto ends = cuts;
    ends.push_back(stream.size());
    for (const std::size_t to : ends) {
        for (const Direction move : scanner.feed(bytesOf(stream.substr(from, to - from))))
            result.moves.push_back(move);
        from = to;
    }
    result.ignored = scanner.ignoredBytes();
    result.pending = scanner.pendingBytes();
    return result;
}

TEST(CommandScanner, findsPairsCutAtEveryBoundary)
{
    // "UC030002US030002" means Positive and "UC030003US030003" means Negative. A move needs both
    // halves, back to back.
    const auto P = Direction::Positive;
    const auto N = Direction::Negative;
    // Worked cases: "xxUC030002US030002yy" gives one Positive with 4 bytes ignored, two before and
    // two after. The broken "UC03" costs 4 bytes, and a first half replaced by a new first half
    // costs 8. In the last case the sv literal keeps the NUL byte, and the split stops \xff from
    // taking in "0002". Its 10-byte corrupt first half plus the "US030002" that can't pair with it
    // make the 18 ignored bytes before the Negative pair.
    const struct
    {
        std::string_view stream;
        ScanResult expected;
    } cases[] = {
        {"UC030002US030002", {{P}, 0, 0}},
        {"UC030003US030003", {{N}, 0, 0}},
        {"xxUC030002US030002yy", {{P}, 4, 0}},
        {"UC030003US030003UC030002US030002", {{N, P}, 0, 0}},
        {"UUC030002US030002", {{P}, 1, 0}},
        {"UC03UC030003US030003", {{N}, 4, 0}},
        {"UC030002UC030002US030002", {{P}, 8, 0}},
        {"UC030002", {{}, 0, 8}},          // lone first half: still waiting
        {"UC030002xxxxxxxx", {{}, 16, 0}}, // lone first half, then junk
        {"UC030002US030003", {{}, 16, 0}}, // halves of different pairs
        {"UC030003US030002", {{}, 16, 0}},
        {"US030002", {{}, 8, 0}},            // second half alone
        {"UC030002\nUS030002", {{}, 17, 0}}, // nothing may sit between halves
        {"uc030002us030002", {{}, 16, 0}},
        {"UC030002US030002UC030002", {{P}, 0, 8}},
        {"UC03\0\xff"
         "0002US030002UC030003US030003"sv,
         {{N}, 18, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stream));
        EXPECT_EQ(scanInPieces(c.stream, {}), c.expected);
        std::vector<std::size_t> everyByte;
        // For every i the stream is cut at i alone, and at i and every j from i to the end,
        // including empty pieces when j equals i or the size.
        for (std::size_t i = 1; i < c.stream.size(); ++i) {
            everyByte.push_back(i);
            EXPECT_EQ(scanInPieces(c.stream, {i}), c.expected) << "cut at " << i;
            for (std::size_t j = i; j <= c.stream.size(); ++j)
                EXPECT_EQ(scanInPieces(c.stream, {i, j}), c.expected) << "cuts " << i << "," << j;
        }
        // everyByte ends up holding 1 to size - 1, so the stream is fed one byte at a time.
        EXPECT_EQ(scanInPieces(c.stream, everyByte), c.expected) << "byte by byte";
    }
}

TEST(DriveModel, stepsReachExactlyTheDistance)
{
    const struct
    {
        std::int32_t start;
        std::int32_t step;
        std::int32_t distance;
        int steps; // readings until the move is done
    } cases[] = {{0, 25, 1000, 40},  {5000, 30, 1000, 34}, {-100, 1000, 1000, 1},
                 {0, 1500, 1000, 1}, {7, 1, 5, 5},         {0, 3, 10, 4}};
    for (const auto& c : cases) {
        for (const Direction direction : {Direction::Positive, Direction::Negative}) {
            SCOPED_TRACE(testing::Message()
                         << c.start << " step " << c.step << " distance " << c.distance
                         << " positive " << (direction == Direction::Positive));
            const std::int64_t sign = direction == Direction::Positive ? 1 : -1;
            DriveModel drive(c.start, c.step, c.distance);
            // Advancing before any move reports the start position unchanged.
            EXPECT_EQ(drive.advance(), c.start) << "no move, no change";
            drive.startMove(direction);
            std::int64_t previous = c.start;
            int steps = 0;
            // The loop ends at the first reading that equals the one before, meaning the move is
            // done. steps counts only the readings that changed.
            for (std::int64_t now = drive.advance(); now != previous; now = drive.advance()) {
                ++steps;
                // Each reading moves in the chosen direction, by at least one count and at most
                // one step.
                ASSERT_GT((now - previous) * sign, 0);
                ASSERT_LE((now - previous) * sign, c.step);
                previous = now;
            }
            EXPECT_EQ(steps, c.steps);
            EXPECT_EQ(previous, c.start + sign * c.distance);
            EXPECT_EQ(drive.advance(), c.start + sign * c.distance) << "stays once done";
        }
    }
}

TEST(DriveModel, newMoveReplacesTheOneInProgress)
{
    DriveModel drive(0, 25, 1000);
    drive.startMove(Direction::Positive);
    drive.advance();
    drive.advance();
    // After two advances the drive is at 50. The new move's target is measured from there, giving
    // 50 - 1000 = -950. 100 readings is more than the 40 needed.
    drive.startMove(Direction::Negative);
    std::int32_t position = 0;
    for (int i = 0; i < 100; ++i)
        position = drive.advance();
    EXPECT_EQ(position, 50 - 1000);
}

TEST(DriveModel, wrapsLikeA32BitCounter)
{
    DriveModel drive(std::numeric_limits<std::int32_t>::max(), 1, 2);
    drive.startMove(Direction::Positive);
    // The first reading is max + 1. The second is max + 2, which as a 32-bit counter is min + 1,
    // so the text is 80000001.
    drive.advance();
    EXPECT_EQ(dravix::readingText(drive.advance()), "80000001");
}

// The model's answer to one positive move of 1000 counts, a reading every millisecond.
[[nodiscard]] std::vector<std::int32_t> response(const Dynamics& dynamics, int readings)
{
    // The fifth argument is the time between readings in seconds, matching one reading per
    // millisecond.
    DriveModel drive(0, 25, 1000, 0.001, dynamics);
    drive.startMove(Direction::Positive);
    std::vector<std::int32_t> positions;
    for (int i = 0; i < readings; ++i)
        positions.push_back(drive.advance());
    return positions;
}

struct SecondOrderCase
{
    const char* name;
    double zeta;
    double omega;
};

// gtest uses this to print the parameter as its name in failure messages.
void PrintTo(const SecondOrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class SecondOrder : public testing::TestWithParam<SecondOrderCase>
{
};

// Against the closed form of a second-order step from rest: the time of the peak, and every
// reading.
TEST_P(SecondOrder, followsTheClosedForm)
{
    const auto [name, zeta, omega] = GetParam();
    Dynamics dynamics;
    dynamics.damping = zeta;
    dynamics.naturalFrequency = omega;
    const std::vector<std::int32_t> positions = response(dynamics, 4000);
    const auto peak = std::max_element(positions.begin(), positions.end());
    // Every case has zeta below 1, so the root is real. For zeta 0.5 and omega 20, root is about
    // 0.866 and the peak comes near 0.181 s, about reading 181.
    const double root = std::sqrt(1 - zeta * zeta);
    const double peakTime = std::numbers::pi / (omega * root);
    // One is added because reading i lies at i + 1 ms. The tolerance is 5 readings.
    EXPECT_NEAR(double(peak - positions.begin() + 1) / 1000, peakTime, 0.005);
    // Reading i reports the position i + 1 milliseconds into the move, to the count.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const double t = double(i + 1) / 1000;
        // The unit response is scaled by the 1000-count distance. The 0.51 tolerance allows
        // nothing beyond rounding to the nearest count.
        const double closed = 1000 * (1 - std::exp(-zeta * omega * t) / root *
                                              std::sin(omega * root * t + std::acos(zeta)));
        ASSERT_NEAR(positions[i], closed, 0.51) << "reading " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Dynamics, SecondOrder,
                         testing::Values(SecondOrderCase{"halfDamped", 0.5, 20},
                                         SecondOrderCase{"lightlyDamped", 0.2, 30},
                                         SecondOrderCase{"fast", 0.7, 200}));

TEST(DriveModel, deadTimeHoldsTheMoveBack)
{
    Dynamics dynamics;
    // A dead time of 0.05 s at 1 ms per reading holds the move back for 50 readings. Reading 50 is
    // then the first step of 25, and reading 59, the last, is ten steps of 25, which is 250.
    dynamics.deadTime = 0.05;
    const std::vector<std::int32_t> positions = response(dynamics, 60);
    // The lambda's int converts to bool, so this finds the first non-zero reading.
    const auto first = std::find_if(positions.begin(), positions.end(), [](auto p) { return p; });
    EXPECT_EQ(first - positions.begin(), 50);
    EXPECT_EQ(*first, 25);
    EXPECT_EQ(positions.back(), 25 * 10);
}

TEST(DriveModel, noiseStaysWithinItsCountsAndRepeatsWithItsSeed)
{
    Dynamics dynamics;
    dynamics.noise = 3;
    dynamics.seed = 42;
    const std::vector<std::int32_t> first = response(dynamics, 100);
    // The same seed must give the same sequence.
    EXPECT_EQ(first, response(dynamics, 100));
    // The ramp under it is done after 40 readings: what is left is the noise alone.
    const auto [low, high] = std::minmax_element(first.begin() + 40, first.end());
    // The bounds are 1000 plus or minus the 3 counts of noise.
    EXPECT_GE(*low, 997);
    EXPECT_LE(*high, 1003);
    EXPECT_LT(*low, *high) << "no noise at all";
    dynamics.seed = 43;
    EXPECT_NE(first, response(dynamics, 100));
}

TEST(OutputQueue, partialWritesNeitherCutNorRepeat)
{
    // The fixed seed makes the writer's sequence of sizes the same on every run.
    std::mt19937 random(7);
    std::string expected;
    std::string written;
    OutputQueue queue;
    // Takes 0 to 11 bytes at a time, like a pseudo-terminal that fills and drains.
    const OutputQueue::Writer writer = [&](const unsigned char* data, std::size_t size) {
        // The writer may take zero bytes, which flush must treat as success rather than an error.
        const auto taken = std::min<std::size_t>(random() % 12, size);
        written.append(reinterpret_cast<const char*>(data), taken);
        return static_cast<std::ptrdiff_t>(taken);
    };
    // Values run from -500 * 977 up to 499 * 977, so negative readings are included. A flush after
    // every third push interleaves pushing and draining.
    for (std::int32_t value = -500; value < 500; ++value) {
        const auto reading = dravix::readingText(value * 977);
        expected += reading;
        queue.push(reading);
        if (value % 3 == 0) {
            ASSERT_TRUE(queue.flush(writer));
        }
    }
    // The bound on rounds makes a queue that never empties fail the test instead of hanging it.
    for (int round = 0; round < 100000 && !queue.empty(); ++round)
        ASSERT_TRUE(queue.flush(writer));
    EXPECT_TRUE(queue.empty());
    // The written text equals the concatenation of every reading, so no byte was cut or sent
    // twice.
    EXPECT_EQ(written, expected);
}

TEST(OutputQueue, hardErrorKeepsItsPlace)
{
    OutputQueue queue;
    queue.push("0001E240FFFFFF9C");
    std::string written;
    int calls = 0;
    // The second call fails with -1, and every other call takes up to 5 bytes.
    const OutputQueue::Writer flaky = [&](const unsigned char* data, std::size_t size) {
        if (++calls == 2)
            return std::ptrdiff_t{-1};
        const auto taken = std::min<std::size_t>(5, size);
        written.append(reinterpret_cast<const char*>(data), taken);
        return static_cast<std::ptrdiff_t>(taken);
    };
    // Call 1 takes "0001E" and call 2 fails, so this flush returns false with the other 11 bytes
    // kept.
    EXPECT_FALSE(queue.flush(flaky));
    EXPECT_EQ(written, "0001E");
    EXPECT_FALSE(queue.empty());
    // The next flush resumes at "240F" with nothing repeated, taking 5, 5 and then 1 byte.
    EXPECT_TRUE(queue.flush(flaky));
    EXPECT_EQ(written, "0001E240FFFFFF9C");
    queue.push("00000000");
    queue.clear();
    EXPECT_TRUE(queue.empty());
}

ParseResult parse(std::vector<std::string_view> args)
{
    QStringList list;
    for (const std::string_view arg : args)
        list.append(QString::fromUtf8(arg.data(), static_cast<qsizetype>(arg.size())));
    return parseOptions(list);
}

TEST(Options, defaultsAreSensible)
{
    const auto result = parse({});
    ASSERT_TRUE(result.options.has_value()) << result.error;
    const Options& o = *result.options;
    EXPECT_EQ(o.rate, 10);
    EXPECT_EQ(o.start, 0);
    EXPECT_EQ(o.step, 25);
    EXPECT_EQ(o.distance, 1000);
    EXPECT_EQ(o.burst, 0u);
    EXPECT_EQ(o.count, 0u);
    EXPECT_TRUE(o.link.empty());
    EXPECT_FALSE(o.exitWhenIdle.has_value());
    EXPECT_FALSE(o.help);
}

TEST(Options, acceptsEveryOption)
{
    // The list uses both the "--name value" and "--name=value" forms, gives --burst twice, and
    // uses "-h" as the short form of help.
    const auto result = parse({"--rate",
                               "250",
                               "--start=-100",
                               "--step",
                               "7",
                               "--distance=90",
                               "--burst",
                               "0",
                               "--burst=12",
                               "--count",
                               "3",
                               "--link",
                               "/tmp/drive",
                               "--exit-when-idle=0.5",
                               "-h",
                               "--dead-time",
                               "0.25",
                               "--damping=0.5",
                               "--natural-frequency",
                               "40",
                               "--noise",
                               "2",
                               "--seed",
                               "9"});
    ASSERT_TRUE(result.options.has_value()) << result.error;
    const Options& o = *result.options;
    EXPECT_EQ(o.rate, 250);
    EXPECT_EQ(o.start, -100);
    EXPECT_EQ(o.step, 7);
    EXPECT_EQ(o.distance, 90);
    EXPECT_EQ(o.burst, 12u) << "the last one wins";
    EXPECT_EQ(o.count, 3u);
    EXPECT_EQ(o.link, "/tmp/drive");
    EXPECT_EQ(o.exitWhenIdle, 0.5);
    EXPECT_TRUE(o.help);
    EXPECT_EQ(o.dynamics.deadTime, 0.25);
    EXPECT_EQ(o.dynamics.damping, 0.5);
    EXPECT_EQ(o.dynamics.naturalFrequency, 40);
    EXPECT_EQ(o.dynamics.noise, 2);
    EXPECT_EQ(o.dynamics.seed, 9U);
    // A value given after its option is taken even when it begins with '-', and the lowest int32
    // is accepted.
    EXPECT_EQ(parse({"--start", "-2147483648"}).options->start,
              std::numeric_limits<std::int32_t>::min());
}

TEST(Options, rejectsBadOptionsNamingThem)
{
    // Each case must fail with an error text containing the offending argument. The cases include
    // out-of-range, non-numeric, trailing junk, missing values, unknown names and a stray word.
    // "--rate5" counts as an unknown name, not as --rate with a value.
    const struct
    {
        std::vector<std::string_view> args;
        std::string_view named;
    } cases[] = {
        {{"--rate", "0"}, "--rate"},
        {{"--rate", "abc"}, "--rate"},
        {{"--rate", "100001"}, "--rate"},
        {{"--rate", "5x"}, "--rate"},
        {{"--rate"}, "--rate"},
        {{"--start", "2147483648"}, "--start"},
        {{"--start", "-2147483649"}, "--start"},
        {{"--start", "1.5"}, "--start"},
        {{"--step", "0"}, "--step"},
        {{"--distance", "-5"}, "--distance"},
        {{"--burst", "-1"}, "--burst"},
        {{"--count", "0"}, "--count"},
        {{"--link", ""}, "--link"},
        {{"--link="}, "--link"},
        {{"--exit-when-idle", "-1"}, "--exit-when-idle"},
        {{"--exit-when-idle", "nan"}, "--exit-when-idle"},
        {{"--dead-time", "-0.1"}, "--dead-time"},
        {{"--damping", "0"}, "--damping"},
        {{"--damping", "inf"}, "--damping"},
        {{"--natural-frequency", "0"}, "--natural-frequency"},
        {{"--noise", "-1"}, "--noise"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--rate5"}, "--rate5"},
        {{"--count", "3", "-x"}, "-x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const auto result = parse(c.args);
        EXPECT_FALSE(result.options.has_value());
        EXPECT_NE(result.error.find(c.named), std::string::npos) << result.error;
    }
}

TEST(Options, helpDocumentsEveryOption)
{
    const std::string help = helpText();
    // Every option must appear in the help, and every option except --help must fail when given
    // without a value.
    for (const std::string_view name :
         {"--rate", "--start", "--step", "--distance", "--burst", "--count", "--link",
          "--exit-when-idle", "--dead-time", "--damping", "--natural-frequency", "--noise",
          "--seed", "--help"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
        if (name != "--help") {
            EXPECT_FALSE(parse({name}).options.has_value()) << name << " takes a value";
        }
    }
}

} // namespace
} // namespace dravix::test

#include "conversion.h"
#include "moveanalysis.h"
#include "secondorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace dravix::test {
namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kSecond = 1000 * kMs;

// A position in counts at a time after the command, which goes out at 0.
using Response = std::function<double(double seconds)>;

struct Series
{
    // Readings every `period`, from 0.3 s before the command: the drive is heard at rest.
    qint64 period = 10 * kMs;
    double seconds = 2.0;
    Response response;
    // Readings delivered this many at a time with the time of the last of them, as a USB
    // adapter hands them over.
    int burst = 1;
    int noiseCounts = 0;
    std::optional<double> nextMarkAt; // seconds
};

[[nodiscard]] Series series(qint64 period, double seconds, Response response, int burst = 1,
                            int noiseCounts = 0, std::optional<double> nextMarkAt = {})
{
    return {period, seconds, std::move(response), burst, noiseCounts, nextMarkAt};
}

[[nodiscard]] std::vector<Move> analyse(const Series& s, const AnalysisSettings& settings = {})
{
    MoveAnalysis analysis(settings);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-s.noiseCounts, s.noiseCounts);
    bool marked = false;
    bool nextMarked = false;
    const auto count = qint64(s.seconds * kSecond / double(s.period));
    const qint64 before = qint64(0.3 * kSecond) / s.period;
    for (qint64 i = -before; i < count; ++i) {
        const qint64 at = i * s.period;
        if (!marked && at > 0) {
            analysis.addMark(0, QStringLiteral("posmove"));
            marked = true;
        }
        if (s.nextMarkAt && !nextMarked && at > qint64(*s.nextMarkAt * kSecond)) {
            analysis.addMark(qint64(*s.nextMarkAt * kSecond), QStringLiteral("negmov"));
            nextMarked = true;
        }
        // In a burst every reading carries the time the last of them arrived.
        const qint64 burstEnd = ((i + 1 + s.burst - 1) / s.burst) * s.burst - 1;
        const qint64 delivered = s.burst > 1 ? burstEnd * s.period : at;
        const double position = std::round(s.response(double(at) / kSecond));
        analysis.addReading(delivered, std::int32_t(position) + noise(random));
        if (i == -1 && !marked) {
            analysis.addMark(0, QStringLiteral("posmove"));
            marked = true;
        }
    }
    return analysis.moves();
}

// Expected values; a missing one must be missing in the row too.
struct MoveCase
{
    const char* name;
    Series series;
    MoveStatus status;
    double from;
    double to;
    std::optional<double> deadTime;
    std::optional<double> riseTime;
    std::optional<double> overshoot;
    std::optional<double> settlingTime;
    double timeTolerance = 0.0015;
    double overshootTolerance = 0.05;
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class Moves : public testing::TestWithParam<MoveCase>
{
};

void expectNear(const char* what, const std::optional<double>& got,
                const std::optional<double>& want, double tolerance)
{
    ASSERT_EQ(got.has_value(), want.has_value()) << what;
    if (want) {
        EXPECT_NEAR(*got, *want, tolerance) << what;
    }
}

TEST_P(Moves, rowMatchesTheKnownResponse)
{
    const MoveCase& c = GetParam();
    const std::vector<Move> moves = analyse(c.series);
    ASSERT_GE(moves.size(), 1U);
    const Move& m = moves.front();
    EXPECT_EQ(statusName(m.status), statusName(c.status));
    EXPECT_FALSE(m.overlap);
    EXPECT_NEAR(m.from, c.from, 0.035);
    EXPECT_NEAR(m.to, c.to, 0.035);
    EXPECT_NEAR(m.distance, c.to - c.from, 0.045);
    expectNear("dead time", m.deadTime, c.deadTime, c.timeTolerance);
    expectNear("rise time", m.riseTime, c.riseTime, c.timeTolerance);
    expectNear("overshoot", m.overshootPercent, c.overshoot, c.overshootTolerance);
    expectNear("settling time", m.settlingTime, c.settlingTime, c.timeTolerance);
}

const StepTimes kHalf = secondOrderTimes(0.5, 20.0);
const StepTimes kLight = secondOrderTimes(0.2, 30.0);

// Percent overshoot of an underdamped second-order step.
[[nodiscard]] double overshootOf(double zeta)
{
    return 100 * std::exp(-zeta * std::numbers::pi / std::sqrt(1 - zeta * zeta));
}

// When the first reading of a move `distance` counts long leaves the 2 % band around 0.
[[nodiscard]] double departure(const Response& response, double distance, qint64 period)
{
    const double band = std::max(std::abs(distance) * 0.02, 1.0);
    for (qint64 at = 0;; at += period)
        if (std::abs(std::round(response(double(at) / kSecond))) > band)
            return double(at) / kSecond;
}

const Response kHalfDamped = [](double t) { return 1000 * secondOrderStep(0.5, 20, t); };
const Response kLightlyDamped = [](double t) { return 1000 * secondOrderStep(0.2, 30, t); };

INSTANTIATE_TEST_SUITE_P(
    Responses, Moves,
    testing::Values(
        // A step 50 ms after the command: it left between two readings, nobody knows where,
        // and both levels fall between the same two.
        MoveCase{"step", series(10 * kMs, 1.0, [](double t) { return t >= 0.05 ? 1000.0 : 0.0; }),
                 MoveStatus::AtRest, 0, 10, 0.045, 0.008, 0.0, 0.05, 0.006},
        // 10.00 in one second: the interpolated levels are exact on a line.
        MoveCase{"ramp",
                 series(10 * kMs, 2.0, [](double t) { return std::clamp(t, 0.0, 1.0) * 1000; }),
                 MoveStatus::AtRest, 0, 10, 0.02, 0.8, 0.0, 0.98},
        MoveCase{"secondOrderHalfDamped",
                 series(kMs, 2.0, [](double t) { return 500 + kHalfDamped(t); }),
                 MoveStatus::AtRest, 5, 15, departure(kHalfDamped, 1000, kMs), kHalf.rise,
                 overshootOf(0.5), kHalf.settling, 0.003, 0.1},
        MoveCase{"secondOrderLightlyDamped", series(kMs, 3.0, kLightlyDamped), MoveStatus::AtRest,
                 0, 10, departure(kLightlyDamped, 1000, kMs), kLight.rise, overshootOf(0.2),
                 kLight.settling, 0.003, 0.1},
        // Three counts of noise on a 100.00 move: the band (2.00) holds it.
        MoveCase{"secondOrderWithNoise",
                 series(
                     kMs, 2.0, [](double t) { return 10 * kHalfDamped(t); }, 1, 3),
                 MoveStatus::AtRest, 0, 100, departure(kHalfDamped, 1000, kMs), kHalf.rise,
                 overshootOf(0.5), kHalf.settling, 0.003, 0.1},
        MoveCase{"negativeMoveAtNegativePositions",
                 series(10 * kMs, 2.0,
                        [](double t) { return -500 - 1000 * std::clamp(t - 0.1, 0.0, 1.0); }),
                 MoveStatus::AtRest, -5, -15, 0.12, 0.8, 0.0, 1.08},
        MoveCase{"negativeOvershoot", series(kMs, 2.0, [](double t) { return -kHalfDamped(t); }),
                 MoveStatus::AtRest, 0, -10, departure(kHalfDamped, 1000, kMs), kHalf.rise,
                 overshootOf(0.5), kHalf.settling, 0.003, 0.1},
        // The next command comes half way: the final position is the last dwell's, and
        // overshoot and settling cannot be known.
        MoveCase{
            "interruptedRamp",
            series(
                10 * kMs, 1.0, [](double t) { return std::clamp(t, 0.0, 1.0) * 1000; }, 1, 0, 0.5),
            MoveStatus::Interrupted, 0, 4, 0.008, 0.32, std::nullopt, std::nullopt},
        MoveCase{"stillMovingAtTheEnd",
                 series(10 * kMs, 0.5, [](double t) { return std::max(t, 0.0) * 1000; }),
                 MoveStatus::Moving, 0, 3.9, 0.0078, 0.312, std::nullopt, std::nullopt},
        // A count either way never leaves the one-count band: nothing moved.
        MoveCase{
            "noMove",
            series(10 * kMs, 1.0, [](double t) { return 700.0 + (int(std::round(t * 100)) & 1); }),
            MoveStatus::NoMove, 7, 7, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        // Four readings at a time every 16 ms, each with the time the last arrived: equal
        // times, and the crossings still found.
        MoveCase{
            "burstsOfEqualTimes",
            series(
                4 * kMs, 1.0, [](double t) { return std::clamp(t - 0.1, 0.0, 0.4) * 2500; }, 4),
            MoveStatus::AtRest, 0, 10, 0.108, 0.32, 0.0, 0.492}));

TEST(MoveAnalysis, singleReadingAfterTheCommand)
{
    MoveAnalysis analysis;
    analysis.addReading(0, 100);
    analysis.addMark(kMs, QStringLiteral("posmove"));
    analysis.addReading(2 * kMs, 900);
    const Move m = analysis.move(0);
    EXPECT_EQ(m.status, MoveStatus::Moving);
    EXPECT_DOUBLE_EQ(m.from, 1.0);
    EXPECT_DOUBLE_EQ(m.to, 9.0);
    // Nothing moved before the command: every crossing lies between it and the reading after.
    EXPECT_NEAR(*m.deadTime, 0.00002, 1e-9);
    EXPECT_NEAR(*m.riseTime, 0.0008, 1e-9);
    EXPECT_EQ(m.maxGapNanos, kMs);
}

TEST(MoveAnalysis, commandBeforeAnyReadingStartsFromTheFirst)
{
    MoveAnalysis analysis;
    analysis.addMark(0, QStringLiteral("SEND X"));
    EXPECT_EQ(analysis.move(0).status, MoveStatus::NoMove);
    analysis.addReading(kMs, 300);
    EXPECT_DOUBLE_EQ(analysis.move(0).from, 3.0);
}

TEST(MoveAnalysis, wideningTheBandTurnsAWobbleIntoNoMove)
{
    const Series s = series(10 * kMs, 1.0, [](double t) { return t > 0.2 && t < 0.3 ? 5.0 : 0.0; });
    EXPECT_EQ(analyse(s).front().status, MoveStatus::AtRest);
    EXPECT_EQ(analyse(s, {2.0, 0.05, 0.2}).front().status, MoveStatus::NoMove);
}

TEST(MoveAnalysis, aLongerDwellWaitsLongerToCallItSettled)
{
    const Series s = series(10 * kMs, 0.5, [](double t) { return t >= 0.1 ? 1000.0 : 0.0; });
    EXPECT_EQ(analyse(s).front().status, MoveStatus::Settled);
    EXPECT_EQ(analyse(s, {2.0, 0.01, 1.0}).front().status, MoveStatus::Moving);
}

// Ten readings a second put three in a 0.2 s dwell; three that agree half-way through a
// swing are no settled move.
TEST(MoveAnalysis, aFewAgreeingReadingsOfASlowDriveAreNotSettled)
{
    MoveAnalysis analysis;
    analysis.addReading(0, 0);
    analysis.addMark(kMs, QStringLiteral("posmove"));
    qint64 t = 0;
    for (const std::int32_t counts : {0, 1300, 700, 1160, 1150, 1155})
        analysis.addReading(t += 100 * kMs, counts);
    EXPECT_EQ(analysis.move(0).status, MoveStatus::Moving);
    for (const std::int32_t counts : {1000, 1001, 1000, 999, 1000})
        analysis.addReading(t += 100 * kMs, counts);
    EXPECT_EQ(analysis.move(0).status, MoveStatus::Settled);
    EXPECT_DOUBLE_EQ(analysis.move(0).to, 10.0);
}

TEST(MoveAnalysis, eachMarkOpensItsOwnMove)
{
    MoveAnalysis analysis;
    qint64 t = 0;
    const auto hold = [&](std::int32_t counts, int readings) {
        for (int i = 0; i < readings; ++i)
            analysis.addReading(t += 10 * kMs, counts);
    };
    hold(0, 5);
    analysis.addMark(t, QStringLiteral("posmove"));
    hold(1000, 50);
    analysis.addMark(t, QStringLiteral("negmov"));
    hold(0, 50);
    ASSERT_EQ(analysis.size(), 2U);
    EXPECT_DOUBLE_EQ(analysis.move(0).distance, 10.0);
    EXPECT_DOUBLE_EQ(analysis.move(1).from, 10.0);
    EXPECT_DOUBLE_EQ(analysis.move(1).distance, -10.0);
    EXPECT_EQ(analysis.move(1).command, QStringLiteral("negmov"));
    analysis.clear();
    EXPECT_EQ(analysis.size(), 0U);
}

// Times against the closed form of a second-order drive with a dead time, sampled at a bench's
// reading rates, the command at several phases of the reading clock: each crossing is found
// between two readings, so dead time must come within half a gap, rise and settling within a
// quarter.
struct Timing
{
    double rate;     // readings a second
    double deadGaps; // the drive's dead time, in gaps
    double phase;    // where the command falls between two readings, in gaps
    double zeta;
    double omega;
};

void PrintTo(const Timing& t, std::ostream* os)
{
    *os << t.rate << "/s dead " << t.deadGaps << " gaps phase " << t.phase << " zeta " << t.zeta;
}

class ClosedForm : public testing::TestWithParam<Timing>
{
};

TEST_P(ClosedForm, timesWithinAFractionOfAGap)
{
    const Timing& p = GetParam();
    const double gap = 1 / p.rate;
    const double dead = p.deadGaps * gap;
    const StepTimes model = secondOrderTimes(p.zeta, p.omega);
    MoveAnalysis analysis;
    // Heard for a second before the command, which goes out at 0.
    const double firstAt = (p.phase - std::ceil(p.rate)) * gap;
    bool marked = false;
    for (double t = firstAt; t < 20 / (p.zeta * p.omega) + dead; t += gap) {
        if (!marked && t > 0) {
            analysis.addMark(0, QStringLiteral("posmove"));
            marked = true;
        }
        // 100.00: at 100 readings a second a count's rounding would otherwise shift the
        // settling point by more than the interpolation's error.
        const double counts = 10000 * secondOrderStep(p.zeta, p.omega, t - dead);
        analysis.addReading(qint64(std::llround(t * kSecond)), std::int32_t(std::lround(counts)));
    }
    const Move m = analysis.move(0);
    ASSERT_EQ(m.status, MoveStatus::AtRest);
    EXPECT_DOUBLE_EQ(m.distance, 100.0);
    EXPECT_NEAR(*m.deadTime, dead + model.departure, gap / 2);
    EXPECT_NEAR(*m.riseTime, model.rise, gap / 4);
    EXPECT_NEAR(*m.settlingTime, dead + model.settling, gap / 4);
    EXPECT_NEAR(double(m.maxGapNanos) / kSecond, gap, 1e-6);
}

[[nodiscard]] std::vector<Timing> timings()
{
    std::vector<Timing> all;
    for (const double rate : {10.0, 25.0, 100.0})
        for (const double deadGaps : {0.3, 2.6})
            for (const double phase : {0.0, 0.25, 0.5, 0.75})
                for (const double zeta : {0.42, 0.7})
                    all.push_back({rate, deadGaps, phase, zeta, 8.0});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Rates, ClosedForm, testing::ValuesIn(timings()));

// Feeds `seconds` of readings every 10 ms around a command at 0, with `noise` counts either
// way drawn evenly.
[[nodiscard]] Move noisyMove(const Response& response, int noise, double seconds = 3.0)
{
    MoveAnalysis analysis;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> jitter(-noise, noise);
    for (qint64 at = -kSecond; at < qint64(seconds * kSecond); at += 10 * kMs) {
        if (at == 0)
            analysis.addMark(0, QStringLiteral("posmove"));
        analysis.addReading(at + 5 * kMs,
                            std::int32_t(std::lround(response(double(at + 5 * kMs) / kSecond))) +
                                jitter(random));
    }
    return analysis.move(0);
}

TEST(Noise, aDriveAtRestIsNoMove)
{
    for (const int noise : {1, 2, 5}) {
        const Move m = noisyMove([](double) { return 700.0; }, noise);
        EXPECT_EQ(m.status, MoveStatus::NoMove) << noise;
        EXPECT_FALSE(m.overshootPercent) << noise;
        // The band is the noise's whole spread, either way of where it rests.
        EXPECT_NEAR(m.band, 2 * noise / 100.0, 0.011) << noise;
    }
}

TEST(Noise, aSmallMoveSettlesWhereTheModelSays)
{
    // 1.00 with two counts either way: the band is the noise (4 counts, 4 %), not one count.
    const Move m = noisyMove([](double t) { return 100 * secondOrderStep(0.9, 20, t); }, 2);
    EXPECT_EQ(m.status, MoveStatus::AtRest);
    EXPECT_NEAR(m.band, 0.04, 1e-9);
    // Good to a quarter gap plus the time the drive takes to cover the noise there.
    const double settling = secondOrderTimes(0.9, 20, 0.04).settling;
    const double speed =
        (secondOrderStep(0.9, 20, settling + 1e-4) - secondOrderStep(0.9, 20, settling)) * 1e6;
    EXPECT_NEAR(*m.settlingTime, settling, 0.0025 + 2 / speed);
}

TEST(Noise, aMoveInsideItsBandHasNoOvershoot)
{
    // Three counts up, with two counts of noise: no percentage of a move that small.
    const Move m = noisyMove([](double t) { return t > 0.1 ? 703.0 : 700.0; }, 2);
    EXPECT_FALSE(m.overshootPercent);
}

// A drive that rings slower than a dwell swings through its final position for a while; it
// is believed only at rest, where its final position no longer moves.
TEST(Rest, aRingingDriveComesToRestAtItsFinalPosition)
{
    MoveAnalysis analysis;
    qint64 at = 0;
    for (; at < kSecond; at += 10 * kMs)
        analysis.addReading(at, 0);
    const qint64 mark = at;
    analysis.addMark(mark, QStringLiteral("posmove"));
    std::optional<double> settledTo;
    for (; at < mark + 4 * kSecond; at += 10 * kMs) {
        const double t = double(at - mark) / kSecond;
        analysis.addReading(at, std::int32_t(std::lround(1000 * secondOrderStep(0.42, 8, t))));
        const Move m = analysis.move(0);
        if (m.status == MoveStatus::Settled && !settledTo)
            settledTo = m.to;
        if (m.status == MoveStatus::AtRest) {
            EXPECT_NEAR(m.to, 10.0, 0.011);
            EXPECT_GT(std::abs(*settledTo - 10.0), 0.05) << "settled inside the swing first";
            return;
        }
    }
    FAIL() << "never came to rest";
}

TEST(Overlap, aCommandBeforeRestIsMarkedAndStartsWhereTheDriveWas)
{
    MoveAnalysis analysis;
    qint64 at = 0;
    const auto ramp = [&](double from, double perSecond, double seconds) {
        for (const qint64 end = at + qint64(seconds * kSecond); at < end; at += 10 * kMs)
            analysis.addReading(at, std::int32_t(from + perSecond * double(at) / kSecond));
    };
    ramp(0, 0, 0.5);
    analysis.addMark(at, QStringLiteral("posmove"));
    const qint64 first = at;
    const auto rising = [&](double seconds) {
        for (const qint64 end = at + qint64(seconds * kSecond); at < end; at += 10 * kMs)
            analysis.addReading(
                at, std::int32_t(std::min(1000.0, 1000.0 * double(at - first) / kSecond)));
    };
    rising(0.5);
    analysis.addMark(at, QStringLiteral("negmov"));
    rising(2.0);
    analysis.addMark(at, QStringLiteral("posmove"));
    rising(0.5);
    ASSERT_EQ(analysis.size(), 3U);
    EXPECT_FALSE(analysis.move(0).overlap);
    EXPECT_EQ(analysis.move(0).status, MoveStatus::Interrupted);
    EXPECT_TRUE(analysis.move(1).overlap);
    EXPECT_NEAR(analysis.move(1).from, 4.9, 0.011); // the last reading, not a median of a swing
    EXPECT_EQ(analysis.move(1).status, MoveStatus::AtRest);
    EXPECT_FALSE(analysis.move(2).overlap);
}

TEST(Dwell, aLongerDwellTakesTheWholeLongerWindowOnTheOpenMove)
{
    MoveAnalysis analysis;
    analysis.addReading(0, 0);
    analysis.addMark(kMs, QStringLiteral("posmove"));
    qint64 at = kMs;
    for (int i = 0; i < 100; ++i)
        analysis.addReading(at += 10 * kMs, i < 80 ? 1000 : 1010);
    EXPECT_DOUBLE_EQ(analysis.move(0).to, 10.1);
    analysis.setSettings({2.0, 0.01, 1.0});
    EXPECT_DOUBLE_EQ(analysis.move(0).to, 10.0);
}

// One stray byte on the line puts every later reading out of step: the texts are nonsense
// as positions, near the ends of the 32-bit range, and no time of a move may come out
// negative or out of order (a subtraction of two such counts overflowed once, and a rise
// came out at -0.014 s).
TEST(StrayByte, readingsOutOfStepGiveNoNegativeTimes)
{
    for (const int start : {-1000, 0, 300}) {
        for (const int offset : {0, 1, 3}) {
            std::string line;
            for (int i = 0; i < 50; ++i)
                line += readingText(start);
            const std::size_t strayAt = line.size();
            for (int i = 0; i < 300; ++i)
                line += readingText(start + std::min(1000, i * 13));
            line.insert(strayAt + std::size_t(offset), 1, '7');
            MoveAnalysis analysis;
            qint64 at = 0;
            for (std::size_t k = 0; k + kReadingLength <= line.size(); k += kReadingLength) {
                if (k == strayAt)
                    analysis.addMark(at - 3 * kMs, QStringLiteral("posmove"));
                analysis.addReading(at += 10 * kMs, readingValue(QByteArrayView(line).sliced(
                                                        qsizetype(k), kReadingLength)));
            }
            const Move m = analysis.move(0);
            for (const auto& time : {m.deadTime, m.riseTime, m.settlingTime}) {
                if (time) {
                    EXPECT_GE(*time, 0.0) << start << " " << offset;
                }
            }
        }
    }
}

} // namespace
} // namespace dravix::test

// analysis-bench: the move analysis of a full trace, 1,000,000 readings at the line rate with
// a command every 100 readings (10,000 moves of second-order steps with a little noise), in
// the thread's CPU time per reading: fed live with the open move's row worked out after every
// reading (the worst a live table can ask), and measured again whole with new settings.

#include "benchreadings.h"
#include "tracemodel.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

using dravix::bench::kReadingNanos;
using dravix::bench::readingAt;
using dravix::bench::threadNanos;

constexpr qint64 kReadings = 1'000'000;
constexpr qint64 kReadingsPerMove = 100;

// Half-damped steps of 10.00 back and forth, a count of noise on each reading.
[[nodiscard]] std::int32_t positionAt(qint64 i)
{
    const qint64 move = i / kReadingsPerMove;
    const double t = double(i % kReadingsPerMove) * double(kReadingNanos) / 1e9;
    const double root = std::sqrt(0.75);
    const double step = 1 - std::exp(-20 * t) / root * std::sin(40 * root * t + std::acos(0.5));
    const double from = move % 2 == 0 ? 0 : 1000;
    const double to = move % 2 == 0 ? 1000 : 0;
    return std::int32_t(std::lround(from + (to - from) * step)) + std::int32_t(i % 3) - 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    dravix::TraceModel trace;
    trace.startTrace(0, QDateTime::currentDateTime(), QStringLiteral("Comm Port 1 (bench)"));
    double checksum = 0;
    const std::int64_t liveStart = threadNanos();
    for (qint64 i = 0; i < kReadings; ++i) {
        if (i % kReadingsPerMove == 0)
            trace.addMark(i * kReadingNanos + 1,
                          i % 200 == 0 ? QStringLiteral("posmove") : QStringLiteral("negmov"));
        trace.addReading(readingAt(i * kReadingNanos, positionAt(i)));
        const dravix::MoveAnalysis& moves = trace.moves();
        checksum += moves.move(moves.size() - 1).to;
    }
    const std::int64_t live = threadNanos() - liveStart;

    const std::int64_t againStart = threadNanos();
    trace.setAnalysisSettings({2.0, 0.01, 0.2});
    const std::vector<dravix::Move> all = trace.moves().moves();
    const std::int64_t again = threadNanos() - againStart;

    double overshoot = 0;
    for (const dravix::Move& move : all)
        overshoot += move.overshootPercent.value_or(0);
    std::printf("analysis_readings=%lld moves=%zu (checksum %.0f)\n",
                static_cast<long long>(trace.size()), all.size(), checksum);
    std::printf("analysis_mean_overshoot_percent=%.2f\n", overshoot / double(all.size()));
    std::printf("analysis_live_ns_per_reading=%.0f\n", double(live) / double(kReadings));
    std::printf("analysis_whole_trace_ns_per_reading=%.0f\n", double(again) / double(kReadings));
    return 0;
}

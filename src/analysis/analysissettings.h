#pragma once

namespace dravix {

// How a move is judged: the band a position must stay inside to count as there, and how
// long the final position is taken over.
struct AnalysisSettings
{
    double bandPercent = 2.0; // of the move's distance
    double bandMin = 0.01;    // position units; one count
    double dwellSeconds = 0.2;

    // What a plan and the trace window accept, both ends included: a band of more than half
    // the distance takes a move still in its first half for there, a dwell spans at least a
    // couple of readings, and a minute is longer than any drive's move.
    struct Range
    {
        double low;
        double high;
    };
    static constexpr Range kBandPercentRange{0.0, 50.0};
    static constexpr Range kBandMinRange{0.0, 1000.0};
    static constexpr Range kDwellSecondsRange{0.01, 60.0};

    friend bool operator==(const AnalysisSettings&, const AnalysisSettings&) = default;
};

} // namespace dravix

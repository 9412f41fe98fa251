#pragma once

namespace dravix {

// How a move is judged: the band a position must stay inside to count as there, and how
// long the final position is taken over.
struct AnalysisSettings
{
    double bandPercent = 2.0; // of the move's distance
    double bandMin = 0.01;    // position units; one count
    double dwellSeconds = 0.2;

    friend bool operator==(const AnalysisSettings&, const AnalysisSettings&) = default;
};

} // namespace dravix

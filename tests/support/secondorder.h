#pragma once

// The closed form of a second-order step response, the known answer the move analysis and
// the simulated drive are tested against.

#include <cmath>
#include <cstdlib>
#include <optional>

namespace dravix::test {

// Unit step response of an underdamped second-order system started at rest.
[[nodiscard]] inline double secondOrderStep(double zeta, double omega, double t)
{
    if (t <= 0)
        return 0;
    const double root = std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * t) / root * std::sin(omega * root * t + std::acos(zeta));
}

// Its textbook numbers, by brute force on the continuous curve: when it first leaves the
// band around the start, the 10 to 90 % rise, and the time after which it stays within the
// band around the final value (2 % unless said).
struct StepTimes
{
    double departure = 0;
    double rise = 0;
    double settling = 0;
};

[[nodiscard]] inline StepTimes secondOrderTimes(double zeta, double omega, double band = 0.02)
{
    StepTimes times;
    std::optional<double> t10;
    bool departed = false;
    // Past 10 / (zeta omega) the envelope is below 0.01 %, and 10 us is finer than any reading.
    const double end = 10 / (zeta * omega);
    for (double t = 0; t < end; t += 1e-5) {
        const double y = secondOrderStep(zeta, omega, t);
        if (!departed && y > band) {
            times.departure = t;
            departed = true;
        }
        if (!t10 && y >= 0.1)
            t10 = t;
        if (times.rise == 0 && y >= 0.9)
            times.rise = t - *t10;
        if (std::abs(y - 1) > band)
            times.settling = t;
    }
    return times;
}

} // namespace dravix::test

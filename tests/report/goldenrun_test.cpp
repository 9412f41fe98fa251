// Records of the simulated drive against a golden one: two drives damped as the golden one
// and one damped far less, each record written by dravix-test as on a bench.

#include "secondorder.h"
#include "simprocess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace dravix::test {
namespace {

constexpr double kOmega = 10;       // rad/s, the simulator's --natural-frequency
constexpr double kGoldenZeta = 0.7; // a well-tuned drive
constexpr double kLooseZeta = 0.2;  // one that rings
// Wide enough for a twin of the golden drive whose command met it 20 ms later on a busy
// machine (about 1.0 at the steepest of the rise), far inside the ringing drive's 5.5.
constexpr auto kEnvelope = "2.5";

// One posmove on a simulated drive damped `zeta`, its record written by dravix-test.
[[nodiscard]] fs::path recordedRun(const fs::path& dir, const std::string& dut, double zeta)
{
    SimProcess sim(DRAVIX_SIM_PATH, {"--rate", "200", "--damping", std::to_string(zeta),
                                     "--natural-frequency", std::to_string(kOmega)});
    const std::string device = sim.firstLine();
    EXPECT_FALSE(device.empty());
    const fs::path plan = dir / "plan.toml";
    std::ofstream(plan) << "[[step]]\nname = \"out\"\nsend = \"posmove\"\ntimeout_s = 5\n"
                           "distance = { value = 10.0, tolerance = 0.05 }\n"
                           "overshoot_pct = { max = 5.0 }\n";
    const fs::path record = dir / (dut + ".json");
    SimProcess test(DRAVIX_TEST_PATH, {"--plan", plan.string(), "--port", device, "--dut", dut,
                                       "--station", "bench-1", "--record", record.string()});
    EXPECT_LE(test.waitExit(), 1) << test.stderrText();
    return record;
}

// The console's row for a run: departure and its time, and the verdict.
struct Row
{
    double departure = -1;
    double at = -1;
    std::string verdict;
};

[[nodiscard]] Row rowOf(const std::string& out, const std::string& file)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // run DUT date time UTC step moves departure at verdict
        if (w.size() == 10 && w[0] == file && w[5] == "out")
            return {std::stod(w[7]), std::stod(w[8]), w[9]};
    }
    return {};
}

TEST(GoldenRun, namesTheDriveThatRingsAtTheTimeItDeparts)
{
    TempDir dir;
    const fs::path golden = recordedRun(dir.path(), "golden", kGoldenZeta);
    const fs::path same = recordedRun(dir.path(), "same", kGoldenZeta);
    const fs::path loose = recordedRun(dir.path(), "loose", kLooseZeta);
    SimProcess report(DRAVIX_REPORT_PATH, {same.string(), loose.string(), "--golden",
                                           golden.string(), "--envelope", kEnvelope});
    ASSERT_EQ(report.waitExit(), 1) << report.stdoutText() << report.stderrText();

    // Where the two closed-form responses of a 10.00 move lie furthest apart.
    double expected = 0;
    double expectedAt = 0;
    for (double t = 0; t < 1.5; t += 1e-4) {
        const double apart = 10 * std::abs(secondOrderStep(kLooseZeta, kOmega, t) -
                                           secondOrderStep(kGoldenZeta, kOmega, t));
        if (apart > expected) {
            expected = apart;
            expectedAt = t;
        }
    }
    // Just before the ringing drive's overshoot peaks, pi / (wn sqrt(1 - zeta^2)) = 0.32 s.
    const double peak = std::numbers::pi / (kOmega * std::sqrt(1 - kLooseZeta * kLooseZeta));
    ASSERT_NEAR(expectedAt, peak, 0.04);

    const Row ringing = rowOf(report.stdoutText(), "loose.json");
    EXPECT_EQ(ringing.verdict, "FAIL") << report.stdoutText();
    EXPECT_NEAR(ringing.departure, expected, 0.5) << report.stdoutText();
    // A reading every 5 ms, and each drive took its command up within a reading or two.
    EXPECT_NEAR(ringing.at, expectedAt, 0.02) << report.stdoutText();
    EXPECT_NEAR(ringing.at, peak, 0.05) << report.stdoutText();

    const Row twin = rowOf(report.stdoutText(), "same.json");
    EXPECT_EQ(twin.verdict, "PASS") << report.stdoutText();
    EXPECT_LT(twin.departure, 2.5);
    EXPECT_NE(report.stdoutText().find("1 of 2 runs within the envelope"), std::string::npos);
}

} // namespace
} // namespace dravix::test

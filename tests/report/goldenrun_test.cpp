// Records of the simulated drive against a golden one: two drives damped as the golden one
// and one damped far less. dravix-log records each move (dravix-test writes no records on
// this branch yet) and the record is built from its two CSV files.

#include "recordjson.h"
#include "secondorder.h"
#include "simprocess.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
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

// Rows of a CSV file, fields split, the header dropped.
[[nodiscard]] QList<QStringList> csvRows(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    QList<QStringList> rows;
    bool header = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!header && !line.isEmpty())
            rows.append(line.split(u','));
        header = false;
    }
    return rows;
}

[[nodiscard]] std::optional<double> field(const QStringList& row, int column)
{
    bool ok = false;
    const double value = row.value(column).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// One posmove on a simulated drive damped `zeta`, recorded by dravix-log and written as a
// record.
[[nodiscard]] fs::path recordedRun(const fs::path& dir, const QString& dut, double zeta, int minute)
{
    SimProcess sim(DRAVIX_SIM_PATH, {"--rate", "200", "--damping", std::to_string(zeta),
                                     "--natural-frequency", std::to_string(kOmega)});
    const std::string device = sim.firstLine();
    EXPECT_FALSE(device.empty());
    // Held open from here on, the line keeps the simulator streaming, so it takes the command
    // up at its next reading; left closed, it looks for a terminal only 20 times a second and
    // two runs' moves would start up to 50 ms apart after their commands.
    const DeviceEnd holder(device);
    EXPECT_TRUE(holder.isOpen());
    EXPECT_EQ(holder.readings(1).size(), 1U) << "the simulator does not stream";
    const std::string name = dut.toStdString();
    const fs::path readings = dir / (name + ".csv");
    const fs::path moves = dir / (name + "-moves.csv");
    SimProcess log(DRAVIX_LOG_PATH, {"--port", device, "--posmove", "--duration", "1.5", "--output",
                                     readings.string(), "--moves", moves.string()});
    EXPECT_EQ(log.waitExit(), 0) << log.stderrText();

    RecordParts parts;
    parts.dut = dut;
    parts.started = QDateTime(QDate(2026, 12, 13), QTime(10, minute), QTimeZone::utc());
    std::vector<double> times;
    std::vector<double> positions;
    for (const QStringList& row : csvRows(readings)) {
        times.push_back(field(row, 1).value_or(0));
        positions.push_back(field(row, 4).value_or(0));
    }
    parts.readings = {times, positions};
    const QList<QStringList> commands = csvRows(moves);
    EXPECT_EQ(commands.size(), 1);
    const QStringList move = commands.value(0);
    // time,elapsed_s,command,from,to,distance,dead_time_s,rise_time_s,overshoot_pct,settling_time_s
    parts.cases = {caseJson(
        QStringLiteral("out"), 1, field(move, 1),
        QJsonArray{
            measurementJson(QStringLiteral("to"), field(move, 4)),
            measurementJson(QStringLiteral("distance"), field(move, 5), {}, 9.95, 10.05),
            measurementJson(QStringLiteral("dead_time_s"), field(move, 6), QStringLiteral("s")),
            measurementJson(QStringLiteral("rise_time_s"), field(move, 7), QStringLiteral("s")),
            measurementJson(QStringLiteral("overshoot_pct"), field(move, 8), QStringLiteral("%"),
                            std::nullopt, 5.0),
            measurementJson(QStringLiteral("settling_time_s"), field(move, 9), QStringLiteral("s"),
                            std::nullopt, 5.0)})};
    const fs::path record = dir / (name + ".json");
    QFile file(QString::fromStdString(record.string()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(recordBytes(parts));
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
    const fs::path golden = recordedRun(dir.path(), QStringLiteral("golden"), kGoldenZeta, 0);
    const fs::path same = recordedRun(dir.path(), QStringLiteral("same"), kGoldenZeta, 1);
    const fs::path loose = recordedRun(dir.path(), QStringLiteral("loose"), kLooseZeta, 2);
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

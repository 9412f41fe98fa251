/*
 * Runs dravix-test, and in one case dravix-log, as child processes against a simulated drive
 * started from DRAVIX_SIM_PATH or a pseudoterminal nobody answers on. Each plan is written as TOML
 * text into a TempDir. A test then reads the program's exit code, stdout, stderr and the files it
 * wrote. The JUnit report is read back by a python3 script using junitparser, so totals and each
 * case's result are checked as an outside reader sees them; the moves CSV is checked by its line
 * count and the JSON record by python's json module. For dravix-test, exit 0 means every judged
 * step passed, 1 a failed check or an interrupt, 2 a refused plan, and 3 a bench fault such as an
 * unopenable port, a silent or vanished drive, or a report that cannot be written.
 */
#include "pseudoterminal.h"
#include "simprocess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace dravix::test {
namespace {

using namespace std::chrono_literals;

// The simulated drive at a quick line: a move of 1000 counts takes 0.2 s.
const std::vector<std::string> kQuickDrive{"--rate", "200"};

// JUnit XML as CI servers read it, by Debian's python3-junitparser: the totals, then each
// case with its kind of result.
constexpr auto kJunitReader = R"(import sys
from junitparser import JUnitXml
for suite in JUnitXml.fromfile(sys.argv[1]):
    print(suite.tests, suite.failures, suite.errors, suite.skipped)
    for case in suite:
        print(case.name, ",".join(type(r).__name__ for r in case.result) or "passed")
)";

// Returns what the reader printed: one line of tests, failures, errors and skipped per suite, then
// one line per case with its result class names, or "passed" when it has none. The exit check
// records a reader failure with its stderr but still returns, so the caller's comparison also
// fails.
[[nodiscard]] std::string junitSeenByCi(const fs::path& path)
{
    SimProcess reader("/usr/bin/python3", {"-c", kJunitReader, path.string()});
    EXPECT_EQ(reader.waitExit(), 0) << reader.stderrText();
    return reader.stdoutText();
}

// A plan of one step out and one back, with the given lines added to the first step.
[[nodiscard]] std::string roundTrip(const std::string& device, const std::string& outStep)
{
    // The back step always carries its own timeout and distance check, so every plan built here
    // yields two JUnit cases whatever outStep holds. The device text is placed inside quotes
    // unescaped, so it must not contain a quote.
    return "port = \"" + device + "\"\n[[step]]\nname = \"out\"\nsend = \"posmove\"\n" + outStep +
           "\n[[step]]\nname = \"back\"\nsend = \"negmov\"\ntimeout_s = 5.0\n"
           "distance = { value = -10.0, tolerance = 0.05 }\n";
}

struct RunCase
{
    const char* name;
    std::string outStep;                // the first step's timeout and checks
    // The status dravix-test must exit with.
    int exitCode;                       //
    std::vector<std::string> fragments; // in the report
    std::string junit;                  // as junitparser reads the report
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class Run : public testing::TestWithParam<RunCase>
{
};

TEST_P(Run, judgesEachMoveAndReportsIt)
{
    const RunCase& c = GetParam();
    // The simulator's first output line is the device path it serves; an empty line means it did
    // not start, and the run would have no port.
    SimProcess sim(DRAVIX_SIM_PATH, kQuickDrive);
    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty());
    TempDir dir;
    writeFile(dir.path() / "plan.toml", roundTrip(device, c.outStep));
    // All three outputs go to the temporary folder so each case reads only its own files.
    SimProcess run(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string(), "--junit",
                                      (dir.path() / "report.xml").string(), "--moves",
                                      (dir.path() / "moves.csv").string()});
    // Both streams are printed on a mismatch because the cause of a wrong exit code may be on
    // either.
    ASSERT_EQ(run.waitExit(), c.exitCode) << run.stdoutText() << run.stderrText();
    const std::string& out = run.stdoutText();
    for (const std::string& fragment : c.fragments)
        EXPECT_NE(out.find(fragment), std::string::npos) << out << "\nlacks " << fragment;
    // The next step ran whatever became of the first.
    EXPECT_NE(out.find("\nback 1/1  "), std::string::npos) << out;
    // The per-step summary line must exist for the out step even when that step failed.
    EXPECT_NE(out.find("\nout: 1 runs, "), std::string::npos) << out;
    EXPECT_EQ(junitSeenByCi(dir.path() / "report.xml"), c.junit);
    // One moves row per command, after the header.
    const std::string moves = readFile(dir.path() / "moves.csv");
    // A header plus one row for each of the two commands makes three line ends.
    EXPECT_EQ(std::count(moves.begin(), moves.end(), '\n'), 3) << moves;
}

// What only a real run shows: every check on a real move, and a move that does not come to
// rest in time; the check table covers each check's verdict.
INSTANTIATE_TEST_SUITE_P(
    Plans, Run,
    testing::Values(RunCase{"passes",
                            "timeout_s = 5.0\ndistance = { value = 10.0, tolerance = 0.05 }\n"
                            "overshoot_pct = { max = 5.0 }\nsettling_time_s = { max = 2.0 }\n"
                            "to = { min = 9.9, max = 10.1 }\ndead_time_s = { max = 0.1 }\n"
                            "rise_time_s = { max = 0.5 }",
                            0,
                            {"out 1/1  PASS  [to 10.00, distance 10.00, dead time 0.0",
                             ", overshoot 0.0 %"},
                            "2 0 0 0\nout #1 passed\nback #1 passed\n"},
                    RunCase{"failsOnTimeout",
                            "timeout_s = 0.05\ndistance = { min = 9.0 }",
                            1,
                            // The next command goes out while the drive still moves.
                            {"out 1/1  FAIL  did not come to rest within 0.05 s  [to ",
                             "\nback 1/1  FAIL  distance taken while moving: commanded before "
                             "the previous move came to rest  [",
                             "; overlap]\n"},
                            "2 2 0 0\nout #1 Failure\nback #1 Failure\n"}));

// A step that moves nothing: judged, it fails as no move; not judged, it is sent and no case.
TEST(RunWithoutMove, isNoMoveWhenJudgedAndNoCaseWhenNot)
{
    SimProcess sim(DRAVIX_SIM_PATH, kQuickDrive);
    const std::string device = sim.firstLine();
    TempDir dir;
    // HELLO is a command that moves nothing, so only the judging decides the outcome.
    const std::string poke =
        "port = \"" + device + "\"\n[[step]]\nname = \"poke\"\nsend = \"HELLO\"\n";
    // Judged with a 0.3 s timeout, the step fails as "no move": distances read 0.00 and the timed
    // quantities "-", and the first stdout line holds the whole verdict.
    writeFile(dir.path() / "judged.toml", poke + "timeout_s = 0.3\n");
    SimProcess judged(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "judged.toml").string()});
    ASSERT_EQ(judged.waitExit(), 1) << judged.stderrText();
    EXPECT_EQ(judged.stdoutText().substr(0, judged.stdoutText().find('\n')),
              "poke 1/1  FAIL  no move within 0.3 s  [to 0.00, distance 0.00, dead time -, "
              "rise time -, overshoot -, settling time -]");
    // With judge = false the poke is only sent, and a wait step is no case either, so the report
    // holds totals of zero, no case line, and exit 0.
    writeFile(dir.path() / "setup.toml",
              poke + "judge = false\n[[step]]\nname = \"rest\"\nwait_s = 0.1\n");
    SimProcess setup(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "setup.toml").string(), "--junit",
                                        (dir.path() / "report.xml").string()});
    ASSERT_EQ(setup.waitExit(), 0) << setup.stderrText();
    EXPECT_EQ(junitSeenByCi(dir.path() / "report.xml"), "0 0 0 0\n");
}

// The issue's ringing drive: its swing decays inside the 2 % band long before it is at rest,
// and a dwell on one slow swing agrees with itself. Judged at rest, it ends at 10.00.
TEST(Ringing, aDriveThatRingsIsJudgedWhereItComesToRest)
{
    // A rate of 100 and light damping give a drive that swings around its target before it
    // settles, unlike kQuickDrive.
    SimProcess sim(DRAVIX_SIM_PATH,
                   {"--rate", "100", "--damping", "0.42", "--natural-frequency", "8"});
    const std::string device = sim.firstLine();
    TempDir dir;
    // Out and back use the same tolerance and mirrored values, and their 10 s timeouts leave time
    // for the swing to die out.
    const auto plan = [&](const std::string& tolerance, const std::string& value) {
        return "port = \"" + device +
               "\"\n[[step]]\nname = \"out\"\nsend = \"posmove\"\ntimeout_s = "
               "10\ndistance = { value = " +
               value + ", tolerance = " + tolerance +
               " }\n[[step]]\nname = \"back\"\nsend = \"negmov\"\ntimeout_s = 10\n"
               "distance = { value = -" +
               value + ", tolerance = " + tolerance + " }\n";
    };
    // A tolerance of 0.005 around 10.0 passes only if the distance is taken where the drive comes
    // to rest.
    writeFile(dir.path() / "plan.toml", plan("0.005", "10.0"));
    SimProcess run(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string(), "--moves",
                                      (dir.path() / "moves.csv").string()});
    ASSERT_EQ(run.waitExit(), 0) << run.stdoutText() << run.stderrText();
    EXPECT_NE(run.stdoutText().find("out 1/1  PASS  [to 10.00, distance 10.00, "),
              std::string::npos)
        << run.stdoutText();
    // Heard at rest before the first command: the first move starts at 0.00 as the second
    // starts at 10.00, and its dead time is like any other's.
    const std::string moves = readFile(dir.path() / "moves.csv");
    // Each fragment must match a row exactly; the rows end in CRLF, as the third fragment shows.
    EXPECT_NE(moves.find(",posmove,0.00,10.00,10.00,0.0"), std::string::npos) << moves;
    EXPECT_NE(moves.find(",negmov,10.00,0.00,-10.00,0.0"), std::string::npos) << moves;
    EXPECT_NE(moves.find(",at rest,no\r\n"), std::string::npos) << moves;
    // A finer bound fails on the value at rest, with the digits that decide it.
    writeFile(dir.path() / "plan.toml", plan("0.005", "10.01"));
    SimProcess finer(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string()});
    ASSERT_EQ(finer.waitExit(), 1) << finer.stdoutText();
    EXPECT_NE(finer.stdoutText().find("out 1/1  FAIL  distance 10.000 < 10.005 (10.01 ± 0.005)"),
              std::string::npos)
        << finer.stdoutText();
}

// A CI server keeps its workspace: the same command twice must pass twice, each report whole.
TEST(Files, aRerunInTheSameFolderReplacesTheReports)
{
    SimProcess sim(DRAVIX_SIM_PATH, kQuickDrive);
    const std::string device = sim.firstLine();
    TempDir dir;
    writeFile(dir.path() / "plan.toml", roundTrip(device, "timeout_s = 5.0"));
    // The second run writes into the same folder and must replace both files rather than append.
    // Each run therefore still shows two cases and three CSV lines.
    for (int run = 1; run <= 2; ++run) {
        SimProcess test(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string(), "--junit",
                                           (dir.path() / "report.xml").string(), "--moves",
                                           (dir.path() / "moves.csv").string()});
        ASSERT_EQ(test.waitExit(), 0) << run << test.stderrText();
        EXPECT_EQ(junitSeenByCi(dir.path() / "report.xml"),
                  "2 0 0 0\nout #1 passed\nback #1 passed\n");
        const std::string moves = readFile(dir.path() / "moves.csv");
        EXPECT_EQ(std::count(moves.begin(), moves.end(), '\n'), 3) << moves;
    }
}

// Who, where and which socket reach the JUnit file and the record, named by drive and time.
TEST(Files, aRecordAndTheJunitFileSayWhoWhereAndWhich)
{
    SimProcess sim(DRAVIX_SIM_PATH, kQuickDrive);
    const std::string device = sim.firstLine();
    TempDir dir;
    // The plan names port "1" while --port names the simulator; the run can only pass if the
    // command line wins.
    writeFile(dir.path() / "plan.toml",
              roundTrip("1", "timeout_s = 5.0\ndistance = { max = 10.05 }"));
    // Identity options go to both outputs, and --records points at the folder where the JSON
    // record is written.
    SimProcess run(DRAVIX_TEST_PATH,
                   {"--plan", (dir.path() / "plan.toml").string(), "--port", device, "--dut",
                    "SN 7/a", "--station", "bench-3", "--operator", "alice", "--records",
                    dir.path().string(), "--junit", (dir.path() / "report.xml").string()});
    ASSERT_EQ(run.waitExit(), 0) << run.stderrText();
    const std::string junit = readFile(dir.path() / "report.xml");
    // The station is stored as the suite's hostname, and dut, operator and port as name/value
    // properties.
    for (const std::string& part :
         {std::string("hostname=\"bench-3\""), std::string("name=\"dut\" value=\"SN 7/a\""),
          std::string("name=\"operator\" value=\"alice\""), "name=\"port\" value=\"" + device})
        EXPECT_NE(junit.find(part), std::string::npos) << junit << "\nlacks " << part;
    // The plan and report have other extensions, so exactly one .json file means exactly one
    // record.
    std::vector<fs::path> records;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".json")
            records.push_back(entry.path());
    ASSERT_EQ(records.size(), 1U);
    // "SN 7/a" becomes "SN_7_a" in the file name, followed by "_" and a timestamp of fixed width;
    // the prefix pins its first digit and the length pins its width.
    EXPECT_EQ(records[0].filename().string().substr(0, 8), "SN_7_a_2");
    EXPECT_EQ(records[0].filename().string().size(),
              std::string("SN_7_a_20261213T071000Z.json").size());
    // The distance check has max 10.05 and the drive ends at 10.00, so the margin read back is
    // 10.05 − 10.00 = 0.05. More than ten position readings show that the raw trace is kept.
    SimProcess reader(
        "/usr/bin/python3",
        {"-c",
         "import json,sys\nr=json.load(open(sys.argv[1]))\nc=r['cases'][0]\n"
         "m=c['measurements'][1]\nprint(r['schema'],r['dut'],r['station'],r['operator'],"
         "r['outcome'],len(r['cases']),c['step'],c['status'],m['name'],m['outcome'],"
         "round(m['margin'],2),len(r['readings']['position'])>10)",
         records[0].string()});
    ASSERT_EQ(reader.waitExit(), 0) << reader.stderrText();
    EXPECT_EQ(reader.stdoutText(),
              "dravix-run/1 SN 7/a bench-3 alice PASS 2 out at rest distance PASS 0.05 True\n");
}

// A report that cannot be written is a broken bench, before anything is sent.
TEST(Files, aReportThatCannotBeOpenedIsExitThree)
{
    // Nobody answers on the pseudoterminal, so any byte the program sends would still be waiting
    // there at the end.
    PseudoTerminal drive;
    TempDir dir;
    writeFile(dir.path() / "plan.toml",
              roundTrip(drive.slavePath().toStdString(), "timeout_s = 1.0"));
    // Each output option in turn points into a folder that does not exist, and each must end the
    // run with exit 3 and "cannot open ".
    for (const char* option : {"--junit", "--moves", "--output"}) {
        SimProcess run(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string(), option,
                                          (dir.path() / "no-folder" / "file").string()});
        EXPECT_EQ(run.waitExit(), 3) << option;
        EXPECT_NE(run.stderrText().find("cannot open "), std::string::npos) << run.stderrText();
    }
    // Reading with a zero wait finds nothing, so the report check came before the port was
    // written.
    EXPECT_EQ(drive.readAvailable(0ms), QByteArray());
}

TEST(Bench, aDriveThatSaysNothingIsAnErrorWithExitThree)
{
    // The port opens but no readings arrive, so after 5 s the run ends before any command is sent.
    PseudoTerminal drive;
    TempDir dir;
    const std::string device = drive.slavePath().toStdString();
    writeFile(dir.path() / "plan.toml", roundTrip(device, "timeout_s = 1.0"));
    SimProcess run(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string(), "--junit",
                                      (dir.path() / "report.xml").string()});
    ASSERT_EQ(run.waitExit(), 3) << run.stderrText();
    EXPECT_EQ(run.stderrText(), "dravix-test: no readings from " + device + " within 5 s\n");
    // The first case is an error and the one after it is skipped, giving 2 0 1 1.
    EXPECT_EQ(junitSeenByCi(dir.path() / "report.xml"), "2 0 1 1\nout #1 Error\nback #1 Skipped\n");
    EXPECT_EQ(drive.readAvailable(0ms), QByteArray()) << "a command went out unheard";
}

TEST(Bench, aPortThatDoesNotOpenIsAnErrorWithExitThree)
{
    TempDir dir;
    // Unlike the silent drive above, a port that never opens marks both cases as errors, giving 2
    // 0 2 0.
    const fs::path missing = dir.path() / "no-such-device";
    writeFile(dir.path() / "plan.toml", roundTrip(missing.string(), "timeout_s = 1.0"));
    SimProcess run(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string(), "--junit",
                                      (dir.path() / "report.xml").string()});
    ASSERT_EQ(run.waitExit(), 3) << run.stderrText();
    EXPECT_NE(run.stderrText().find("did not open"), std::string::npos) << run.stderrText();
    EXPECT_EQ(junitSeenByCi(dir.path() / "report.xml"), "2 0 2 0\nout #1 Error\nback #1 Error\n");
}

TEST(Bench, aDriveThatGoesAwayIsAnErrorWithExitThree)
{
    // Held by pointer so the simulator can be destroyed while the run is still going.
    auto sim = std::make_unique<SimProcess>(DRAVIX_SIM_PATH, kQuickDrive);
    const std::string device = sim->firstLine();
    TempDir dir;
    // Two rounds of out and back make four cases.
    writeFile(dir.path() / "plan.toml", "repeat = 2\n" + roundTrip(device, "timeout_s = 5.0"));
    SimProcess run(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string(), "--junit",
                                      (dir.path() / "report.xml").string()});
    // The hang-up must come after the first move is judged, so the report shows one pass, one
    // error and two skipped cases.
    ASSERT_TRUE(run.saidOnStdout("out 1/2  PASS"));
    sim.reset(); // the drive's end of the line closes: a hang-up
    ASSERT_EQ(run.waitExit(), 3) << run.stdoutText() << run.stderrText();
    EXPECT_NE(run.stdoutText().find("\nback 1/2  ERROR  "), std::string::npos) << run.stdoutText();
    EXPECT_EQ(junitSeenByCi(dir.path() / "report.xml"),
              "4 0 1 2\nout #1 passed\nback #1 Error\nout #2 Skipped\nback #2 Skipped\n");
}

// A report piped into a program that has stopped reading must not cost the JUnit file.
TEST(Bench, aClosedStandardOutputStillLeavesTheReport)
{
    SimProcess sim(DRAVIX_SIM_PATH, kQuickDrive);
    const std::string device = sim.firstLine();
    TempDir dir;
    writeFile(dir.path() / "plan.toml", roundTrip(device, "timeout_s = 5.0"));
    const fs::path report = dir.path() / "report.xml";
    // stdout is piped into true, which exits without reading, so the program's report writes to
    // stdout fail. The shell's exit status is that of echo, so the JUnit file is what shows the
    // program finished its work.
    SimProcess run("/bin/sh", {"-c", std::string(DRAVIX_TEST_PATH) + " --plan " +
                                         (dir.path() / "plan.toml").string() + " --junit " +
                                         report.string() + " | true; echo done"});
    EXPECT_EQ(run.waitExit(), 0);
    ASSERT_TRUE(run.saidOnStdout("done"));
    EXPECT_EQ(junitSeenByCi(report), "2 0 0 0\nout #1 passed\nback #1 passed\n");
}

TEST(Interrupt, endsTheRunAndReportsTheRestAsNotRun)
{
    SimProcess sim(DRAVIX_SIM_PATH, kQuickDrive);
    const std::string device = sim.firstLine();
    TempDir dir;
    // The 60 s wait holds the run long enough for the signal to arrive while it waits.
    writeFile(dir.path() / "plan.toml",
              "port = \"" + device +
                  "\"\nrepeat = 2\n[[step]]\nname = \"out\"\nsend = \"posmove\"\ntimeout_s = "
                  "5.0\n[[step]]\nname = \"rest\"\nwait_s = 60\n");
    SimProcess run(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string(), "--junit",
                                      (dir.path() / "report.xml").string()});
    // SIGINT is sent after out 1/2 has passed. The wait steps are no cases, so the report lists
    // out #1 passed and out #2 skipped, and the run exits 1.
    ASSERT_TRUE(run.saidOnStdout("out 1/2  PASS"));
    run.signal(SIGINT);
    ASSERT_EQ(run.waitExit(), 1) << run.stderrText();
    EXPECT_EQ(junitSeenByCi(dir.path() / "report.xml"), "2 0 0 1\nout #1 passed\nout #2 Skipped\n");
}

// Bad plans through the program: the whole message, exit 2, and not a byte to the drive.
struct RefusedCase
{
    const char* name;
    std::string plan; // after the port line
    std::string why;  // after "FILE:"
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class Refused : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(Refused, beforeAnythingReachesTheDrive)
{
    const RefusedCase& c = GetParam();
    // The port exists, so a refusal cannot be blamed on it, and the test checks afterwards that
    // nothing reached it.
    PseudoTerminal drive;
    TempDir dir;
    const fs::path plan = dir.path() / "plan.toml";
    writeFile(plan, "port = \"" + drive.slavePath().toStdString() + "\"\n" + c.plan);
    SimProcess run(DRAVIX_TEST_PATH,
                   {"--plan", plan.string(), "--junit", (dir.path() / "report.xml").string()});
    ASSERT_EQ(run.waitExit(), 2);
    EXPECT_EQ(run.stderrText(), "dravix-test: " + plan.string() + ":" + c.why + "\n");
    EXPECT_EQ(run.stdoutText(), "");
    // A refused plan leaves no report file, no stdout and no byte on the drive.
    EXPECT_FALSE(fs::exists(dir.path() / "report.xml"));
    EXPECT_EQ(drive.readAvailable(0ms), QByteArray());
}

const std::string kOut = "[[step]]\nname = \"out\"\nsend = \"posmove\"\ntimeout_s = 5.0\n";

INSTANTIATE_TEST_SUITE_P(
    Plans, Refused,
    testing::Values(
        RefusedCase{"syntax", kOut + "distance = { value = 10.0, tolerance = }\n",
                    "6:40: Error while parsing key-value pair: expected value, saw '}'"},
        RefusedCase{"unknownKey", kOut + "overshot_pct = { max = 5.0 }\n",
                    "6:1: unknown key 'overshot_pct' in [[step]] 1"},
        RefusedCase{"wrongType", "repeat = 2.5\n" + kOut,
                    "2:10: repeat must be a whole number, not a number"},
        RefusedCase{"badCommand", "[[step]]\nsend = \"UC\\u0007\"\ntimeout_s = 1.0\n",
                    "3:8: send in [[step]] 1 takes no control characters or line breaks"},
        RefusedCase{"impossibleBound", kOut + "rise_time_s = { min = 0.5, max = 0.2 }\n",
                    "6:15: rise_time_s in [[step]] 1 cannot be met: min 0.5 > max 0.2"},
        RefusedCase{"sameName", kOut + kOut, "7:8: [[step]] 2 is named 'out' like [[step]] 1"},
        RefusedCase{"unjudgedWithTimeout",
                    "[[step]]\nsend = \"Q1\"\njudge = false\ntimeout_s = 1.0\n",
                    "5:1: [[step]] 1 is not judged, so it takes no timeout_s"}));

TEST(DryRun, printsWhatWouldBeSentAndWhenAndSendsNothing)
{
    PseudoTerminal drive;
    TempDir dir;
    const std::string device = drive.slavePath().toStdString();
    writeFile(dir.path() / "plan.toml",
              "port = \"" + device +
                  "\"\n[[step]]\nname = \"out\"\nsend = \"posmove\"\ntimeout_s = 5\ndelay_s = "
                  "0.5\n[[step]]\nname = \"rest\"\nwait_s = 1\n[[step]]\nname = \"poke\"\nsend = "
                  "\"AB 1\"\ntimeout_s = 2\n");
    // --dry-run must describe the run without opening the port.
    SimProcess run(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string(), "--dry-run"});
    ASSERT_EQ(run.waitExit(), 0) << run.stderrText();
    // Each start time is the latest possible, adding every earlier timeout or wait: out at its 0.5
    // s delay, rest at 0.5 + 5 = 5.5, poke at 5.5 + 1 = 6.5, and the end at 6.5 + 2 = 8.5. A named
    // command is shown expanded to what would go out, a raw command in quotes.
    EXPECT_EQ(
        run.stdoutText(),
        "dry run: nothing is sent. On " + device +
            ", 1 time(s) 3 step(s); each time is the latest the step starts, once the "
            "drive has been heard:\n"
            "     0.500 s  out 1/1  sends posmove: UC030002 then US030002, then waits up to "
            "5.000 s for it to come to rest\n"
            "     5.500 s  rest 1/1  waits 1.000 s\n"
            "     6.500 s  poke 1/1  sends 'AB 1', then waits up to 2.000 s for it to come to "
            "rest\n"
            "     8.500 s  end at the latest\n");
    EXPECT_EQ(drive.readAvailable(0ms), QByteArray());
    // A lock left on the pseudoterminal would mean the port had been opened even though nothing
    // was written.
    EXPECT_FALSE(drive.locked()) << "the port was opened";
}

} // namespace
} // namespace dravix::test

namespace dravix::test {
namespace {

// The shipped example, once round, on the simulated drive as it comes and made to overshoot.
struct ExampleCase
{
    const char* name;
    // Arguments for the simulator, which shape how the drive moves.
    std::vector<std::string> sim;
    int exitCode;
    std::vector<std::string> fragments; // in the report
};

void PrintTo(const ExampleCase& c, std::ostream* os)
{
    *os << c.name;
}

class Example : public testing::TestWithParam<ExampleCase>
{
};

TEST_P(Example, judgesTheDrive)
{
    const ExampleCase& c = GetParam();
    SimProcess sim(DRAVIX_SIM_PATH, c.sim);
    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty());
    // Each replaced text must occur in the shipped example, so a change to that file fails here
    // rather than testing a different plan.
    std::string plan = readFile(DRAVIX_EXAMPLE_PLAN);
    // Only the port, the round count (10 down to 1) and the dwell (1.0 down to 0.1) change, which
    // keeps the example's checks as shipped.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"port = \"1\"", "port = \"" + device + "\""},
          {"repeat = 10", "repeat = 1"},
          {"wait_s = 1.0", "wait_s = 0.1"}}) {
        const auto at = plan.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        plan.replace(at, from.size(), to);
    }
    TempDir dir;
    writeFile(dir.path() / "plan.toml", plan);
    SimProcess run(DRAVIX_TEST_PATH, {"--plan", (dir.path() / "plan.toml").string()});
    ASSERT_EQ(run.waitExit(), c.exitCode) << run.stdoutText() << run.stderrText();
    // Prefixing a line break lets fragments that start with "\n" also match the first stdout line.
    for (const std::string& fragment : c.fragments)
        EXPECT_NE(("\n" + run.stdoutText()).find(fragment), std::string::npos)
            << run.stdoutText() << "\nlacks " << fragment;
}

// The overshoot fragments pin only the leading digit of the measured value next to the example's
// 5.0 % maximum.
INSTANTIATE_TEST_SUITE_P(
    Drives, Example,
    testing::Values(
        // The ramp as it comes, ten times quicker: 40 readings a move.
        ExampleCase{"passesOnTheRamp",
                    {"--rate", "100"},
                    0,
                    {"\nout 1/1  PASS  [to 10.00, distance 10.00, ", "\nback 1/1  PASS  [to 0.00",
                     "\nout: 1 runs, 1 passed\n"}},
        ExampleCase{"failsOnOvershoot",
                    {"--rate", "200", "--damping", "0.3", "--natural-frequency", "60"},
                    1,
                    {"\nout 1/1  FAIL  overshoot 3", " % > 5.0 %  [",
                     "\nback 1/1  FAIL  overshoot 3", "\nout: 1 runs, 0 passed\n"}},
        // Half a second in, the last dwell lies in a trough and looks settled 0.15 short.
        ExampleCase{"ringingDriveJudgedOnWhereItEnds",
                    {"--rate", "200", "--damping", "0.5", "--natural-frequency", "20"},
                    1,
                    {"\nout 1/1  FAIL  overshoot 1", " % > 5.0 %  [to 10.0",
                     "\nback 1/1  FAIL  overshoot 1", " % > 5.0 %  [to 0.0"}}));

} // namespace
} // namespace dravix::test

#include "smalltmpfs.h"

namespace dravix::test {
namespace {

// A disk that fills during the run, through both programs that share the writer.
struct FullDiskCase
{
    // The program under test, given as a path.
    const char* name;
    const char* program;
    // dravix-log ends a full disk with 1 and dravix-test with 3.
    int exitCode;
};

void PrintTo(const FullDiskCase& c, std::ostream* os)
{
    *os << c.name;
}

class FullDisk : public testing::TestWithParam<FullDiskCase>
{
};

TEST_P(FullDisk, namesTheCauseAndLeavesWholeRows)
{
    const FullDiskCase& c = GetParam();
    // Mounting a small tmpfs needs root, so the test skips itself where it cannot.
    const SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "needs root and a tmpfs mount";
    // All but one page taken: the run fills the rest within a fraction of a second.
    writeFile(disk.path() / "filler", std::string(60 * 1024, 'x'));
    // A rate of 2000 makes rows fast enough to fill the last free space quickly.
    SimProcess sim(DRAVIX_SIM_PATH, {"--rate", "2000"});
    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty());
    const fs::path rows = disk.path() / "rows.csv";
    TempDir dir;
    writeFile(dir.path() / "plan.toml",
              "port = \"" + device + "\"\n[[step]]\nsend = \"posmove\"\ntimeout_s = 10\n");
    const std::string name = fs::path(c.program).filename().string();
    // dravix-log takes a port directly, while dravix-test takes it from the plan; both write rows
    // to the same path on the small disk.
    SimProcess run(c.program,
                   name == "dravix-log"
                       ? std::vector<std::string>{"--port", device, "--output", rows.string()}
                       : std::vector<std::string>{"--plan", (dir.path() / "plan.toml").string(),
                                                  "--output", rows.string()});
    ASSERT_EQ(run.waitExit(), c.exitCode) << run.stderrText();
    // stderr must be exactly one line naming the program, the file and the system's no-space
    // message.
    EXPECT_EQ(run.stderrText(),
              name + ": cannot write to " + rows.string() + ": No space left on device\n");
    const std::string text = readFile(rows);
    // The file keeps more than 100 bytes and ends in CRLF. Every line has exactly four commas, so
    // no row was cut off when space ran out.
    ASSERT_GT(text.size(), 100u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 4) << line;
}

INSTANTIATE_TEST_SUITE_P(Programs, FullDisk,
                         testing::Values(FullDiskCase{"dravixLog", DRAVIX_LOG_PATH, 1},
                                         FullDiskCase{"dravixTest", DRAVIX_TEST_PATH, 3}));

} // namespace
} // namespace dravix::test

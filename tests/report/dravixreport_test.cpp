/*
 * Runs the dravix-report program as a child process on run records that recordjson.h builds in
 * memory and writes into a temporary folder, then checks its exit status, its stderr, its console
 * output and the files it writes. The Program suite is a table of invocations, each with its
 * files, arguments, exact exit code and exact stderr, and whether the HTML appears. "DIR/" in both
 * arguments and expected text stands for the temporary folder and is swapped in just before use.
 * The ProgramOutput tests look for particular lines in the console table, the HTML and the CSV.
 */
#include "recordjson.h"
#include "simprocess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace dravix::test {
namespace {

// Compact JSON as a std::string, so it can go through writeFile, be cut with substr or have its
// schema tag edited.
[[nodiscard]] std::string bytes(const RecordParts& parts)
{
    return recordBytes(parts).toStdString();
}

// A run of one "out" move: distance and overshoot as given, with a ramp of readings that
// overshoots by `bump` at 0.2 s after the command at 0.1 s.
[[nodiscard]] RecordParts run(const QString& dut, int minute, double distance, double bump = 0)
{
    RecordParts parts;
    parts.dut = dut;
    // The minute gives each record its own start time (09:minute UTC), which later decides which
    // run counts as first.
    parts.started = QDateTime(QDate(2026, 12, 13), QTime(9, minute), QTimeZone::utc());
    // One case: step "out", repeat 1, command sent 0.1 s into the run, 1.0 % overshoot and 0.6 s
    // settling.
    parts.cases = {caseJson(QStringLiteral("out"), 1, 0.1, moveMeasurements(distance, 1.0, 0.6))};
    // With bump 0.6 the reading at 0.3 s is 10.6 where the golden run's is 10.0. That is the 0.600
    // departure at 0.200 s after the command that the golden comparisons expect.
    parts.readings = {{0.0, 0.1, 0.2, 0.3, 0.4, 0.5}, {0.0, 0.0, 5.0, 10.0 + bump, 10.0, 10.0}};
    return parts;
}

// One invocation of the program and everything it must produce.
struct ProgramCase
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // name in the folder, contents
    std::vector<std::string> arguments;                     // DIR/ before a name is the folder
    int exitCode;
    std::string stderrText; // DIR/ is the folder
    // Also decides whether stdout must be non-empty, as the last check of the test requires.
    bool reported;          // the HTML was written
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

class Program : public testing::TestWithParam<ProgramCase>
{
};

// Replaces each "DIR/" in the text with the folder and a slash.
[[nodiscard]] std::string inFolder(std::string text, const std::string& dir)
{
    for (auto at = text.find("DIR/"); at != std::string::npos; at = text.find("DIR/", at))
        text.replace(at, 4, dir + "/");
    return text;
}

TEST_P(Program, readsWhatItCanAndSaysWhatNot)
{
    const ProgramCase& c = GetParam();
    TempDir dir;
    const std::string folder = dir.path().string();
    // Both subfolders exist in every case: "records" so that files named "records/…" can be
    // written, and "empty" as a real folder holding no JSON.
    fs::create_directory(dir.path() / "records");
    fs::create_directory(dir.path() / "empty");
    for (const auto& [name, contents] : c.files)
        writeFile(dir.path() / name, contents);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
        arguments.push_back(inFolder(argument, folder));
    // Every case asks for HTML, so `reported` can be checked by whether the file exists.
    arguments.insert(arguments.end(), {"--html", folder + "/report.html"});
    SimProcess report(DRAVIX_REPORT_PATH, arguments);
    // ASSERT stops the test on a wrong exit code, and both streams are printed to show why.
    ASSERT_EQ(report.waitExit(), c.exitCode) << report.stdoutText() << report.stderrText();
    EXPECT_EQ(report.stderrText(), inFolder(c.stderrText, folder));
    EXPECT_EQ(fs::exists(dir.path() / "report.html"), c.reported);
    // The console report is written exactly when the HTML is, so the two must agree.
    EXPECT_EQ(report.stdoutText().empty(), !c.reported);
}

// SN-1 at 09:00 with distance 10.00, and SN-2 at 09:01 with distance 10.01.
const std::string kGood = bytes(run(QStringLiteral("SN-1"), 0, 10.0));
const std::string kOtherGood = bytes(run(QStringLiteral("SN-2"), 1, 10.01));
// kGood with its 12-character schema tag rewritten to dravix-run/2: an otherwise valid record that
// claims a newer schema.
const std::string kNewer = [] {
    std::string text = kGood;
    text.replace(text.find("dravix-run/1"), 12, "dravix-run/2");
    return text;
}();

// Exit codes as these cases pin them down. 0: every record was read and every run lies within any
// envelope. 1: a run lies outside the envelope. 2: a usage error or nothing readable, with no
// HTML. 4: something was skipped but a report was still written. 5: outside plus skipped, the two
// added. A file named both through its folder and by its own path counts as one run.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Program,
    testing::Values(
        ProgramCase{"allRead",
                    {{"records/a.json", kGood}, {"records/b.json", kOtherGood}},
                    {"DIR/records"},
                    0,
                    "",
                    true},
        ProgramCase{"aBadFileAmongGoodOnes",
                    {{"records/a.json", kGood}, {"records/b.json", "{\"schema\": dravix}"}},
                    {"DIR/records"},
                    4,
                    "dravix-report: DIR/records/b.json: not JSON: illegal number at byte 11; "
                    "skipped\n",
                    true},
        ProgramCase{"aTruncatedFileBesideAGoodOne",
                    {{"a.json", kGood}, {"b.json", kGood.substr(0, 200)}},
                    {"DIR/a.json", "DIR/b.json"},
                    4,
                    "dravix-report: DIR/b.json: truncated: the JSON ends at byte 200 before it "
                    "is complete; skipped\n",
                    true},
        ProgramCase{"onlyANewerRecord",
                    {{"a.json", kNewer}},
                    {"DIR/a.json"},
                    2,
                    "dravix-report: DIR/a.json: dravix-run/2 is newer than this dravix-report "
                    "reads (dravix-run/1); skipped\ndravix-report: no record could be read\n",
                    false},
        ProgramCase{"anEmptyFolder",
                    {},
                    {"DIR/empty"},
                    2,
                    "dravix-report: DIR/empty: no *.json record in this folder; skipped\n"
                    "dravix-report: no record could be read\n",
                    false},
        ProgramCase{"anEmptyFolderBesideARecord",
                    {{"a.json", kGood}},
                    {"DIR/empty", "DIR/a.json"},
                    4,
                    "dravix-report: DIR/empty: no *.json record in this folder; skipped\n",
                    true},
        ProgramCase{"noSuchFile",
                    {},
                    {"DIR/nothing.json"},
                    2,
                    "dravix-report: DIR/nothing.json: no such file or folder; skipped\n"
                    "dravix-report: no record could be read\n",
                    false},
        ProgramCase{"theSameFileTwiceIsOneRun",
                    {{"records/a.json", kGood}},
                    {"DIR/records", "DIR/records/a.json"},
                    0,
                    "",
                    true},
        ProgramCase{"noRecordGiven",
                    {},
                    {},
                    2,
                    "dravix-report: no RECORD or FOLDER given (try --help)\n",
                    false},
        ProgramCase{"envelopeWithoutGolden",
                    {{"a.json", kGood}},
                    {"DIR/a.json", "--envelope", "0.5"},
                    2,
                    "dravix-report: --envelope needs --golden RECORD (try --help)\n",
                    false},
        ProgramCase{"aGoldenRunWithoutReadings",
                    {{"a.json", kGood},
                     {"bare.json",
                      [] {
                          RecordParts parts = run(QStringLiteral("SN-3"), 2, 10.0);
                          // With no readings, recordJson leaves out the "readings" key altogether.
                          parts.readings.reset();
                          return bytes(parts);
                      }()}},
                    {"DIR/a.json", "--golden", "DIR/bare.json"},
                    2,
                    "dravix-report: the golden run DIR/bare.json has no readings to compare "
                    "with\n",
                    false},
        // 0.6 off at 0.2 s after the command: outside 0.5, inside 0.7.
        ProgramCase{
            "aRunOutsideTheEnvelope",
            {{"golden.json", kGood},
             {"off.json", bytes(run(QStringLiteral("SN-4"), 3, 10.0, 0.6))}},
            {"DIR/golden.json", "DIR/off.json", "--golden", "DIR/golden.json", "--envelope", "0.5"},
            1,
            "",
            true},
        ProgramCase{
            "everyRunWithinTheEnvelope",
            {{"golden.json", kGood},
             {"off.json", bytes(run(QStringLiteral("SN-4"), 3, 10.0, 0.6))}},
            {"DIR/golden.json", "DIR/off.json", "--golden", "DIR/golden.json", "--envelope", "0.7"},
            0,
            "",
            true},
        ProgramCase{"outsideAndSkippedAddUp",
                    {{"golden.json", kGood},
                     {"off.json", bytes(run(QStringLiteral("SN-4"), 3, 10.0, 0.6))},
                     {"bad.json", "[]"}},
                    {"DIR/golden.json", "DIR/off.json", "DIR/bad.json", "--golden",
                     "DIR/golden.json", "--envelope", "0.5"},
                    5,
                    "dravix-report: DIR/bad.json: not a run record: the JSON is not an object; "
                    "skipped\n",
                    true}));

// With no --golden, two runs are put side by side.
TEST(ProgramOutput, putsTwoRunsSideBySide)
{
    TempDir dir;
    writeFile(dir.path() / "a.json", kGood);
    writeFile(dir.path() / "b.json", kOtherGood);
    // Named newest first: the first is the one that ran first.
    SimProcess report(DRAVIX_REPORT_PATH,
                      {(dir.path() / "b.json").string(), (dir.path() / "a.json").string()});
    // Passing the arguments newest first shows that order comes from the start times (a.json
    // 09:00, b.json 09:01), not from the command line.
    ASSERT_EQ(report.waitExit(), 0) << report.stderrText();
    const std::string& out = report.stdoutText();
    EXPECT_NE(out.find("Side by side: a.json (first) and b.json (second)\n"), std::string::npos)
        << out;
    // Step out, repeat 1, distance 10.000 against 10.010, difference 0.010.
    EXPECT_NE(out.find("  out   1       distance               10.000  10.010           0.010\n"),
              std::string::npos)
        << out;
}

TEST(ProgramOutput, comparesAgainstTheGoldenRunAndSaysWhichCannotBe)
{
    TempDir dir;
    writeFile(dir.path() / "golden.json", kGood);
    writeFile(dir.path() / "off.json", bytes(run(QStringLiteral("SN-4"), 3, 10.0, 0.6)));
    RecordParts bare = run(QStringLiteral("SN-5"), 4, 10.0);
    bare.readings.reset();
    writeFile(dir.path() / "bare.json", bytes(bare));
    // Passing the folder reads all three records, the golden one included.
    SimProcess report(DRAVIX_REPORT_PATH,
                      {dir.path().string(), "--golden", (dir.path() / "golden.json").string(),
                       "--envelope", "0.5"});
    // Exit 1 because off.json departs by 0.6, beyond the envelope of 0.5.
    ASSERT_EQ(report.waitExit(), 1) << report.stderrText();
    const std::string& out = report.stdoutText();
    // bare.json is named by its full path and not counted. The golden run against itself departs
    // 0.000, and off.json departs 0.600 at 0.200 s after its command (the reading at 0.3 s against
    // the command at 0.1 s), so 1 of 2 runs is within.
    for (const std::string& line : std::vector<std::string>{
             "  " + (dir.path() / "bare.json").string() + " has no readings: not compared\n",
             "  golden.json  SN-1  2026-12-13 09:00:00 UTC  out       1      0.000  0.000     "
             "PASS\n",
             "  off.json     SN-4  2026-12-13 09:03:00 UTC  out       1      0.600  0.200     "
             "FAIL\n",
             "  1 of 2 runs within the envelope\n"})
        EXPECT_NE(out.find(line), std::string::npos) << out << "\nlacks\n" << line;
    // In golden mode there is no side-by-side section, even with more than one run.
    EXPECT_EQ(out.find("Side by side"), std::string::npos);
}

// Plan descriptions and DUT names are whatever a user typed; in the HTML they stay text.
TEST(ProgramOutput, escapesTheRecordsTextsInTheHtml)
{
    TempDir dir;
    // A DUT name that is markup, so the HTML must show it as text.
    RecordParts parts = run(QStringLiteral("<script>alert('dut')</script>"), 0, 10.0);
    parts.description = QStringLiteral("A & B <b>bold</b>");
    writeFile(dir.path() / "a.json", bytes(parts));
    const fs::path html = dir.path() / "report.html";
    SimProcess report(DRAVIX_REPORT_PATH,
                      {(dir.path() / "a.json").string(), "--html", html.string()});
    ASSERT_EQ(report.waitExit(), 0) << report.stderrText();
    const std::string text = readFile(html);
    EXPECT_EQ(text.find("<script"), std::string::npos);
    EXPECT_EQ(text.find("<b>"), std::string::npos);
    // Angle brackets and the ampersand are escaped. The single quotes are expected as they stand.
    EXPECT_NE(text.find("&lt;script&gt;alert('dut')&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(text.find("A &amp; B &lt;b&gt;bold&lt;/b&gt;"), std::string::npos);
    // Nothing that a browser would fetch or run: the only address is the SVG namespace.
    for (const char* outside : {"<script", "src=", "href=", "@import", "url(", "<link"})
        EXPECT_EQ(text.find(outside), std::string::npos) << outside;
    std::size_t addresses = 0;
    std::size_t namespaces = 0;
    // Counts every "http" and, separately, every quoted SVG namespace. Equal counts mean no other
    // address appears anywhere.
    for (auto at = text.find("http"); at != std::string::npos; at = text.find("http", at + 1))
        ++addresses;
    for (auto at = text.find("\"http://www.w3.org/2000/svg\""); at != std::string::npos;
         at = text.find("\"http://www.w3.org/2000/svg\"", at + 1))
        ++namespaces;
    EXPECT_EQ(addresses, namespaces);
}

// A rerun replaces the HTML and the CSV whole; the CSV carries the figures in full.
TEST(ProgramOutput, replacesItsFilesOnARerun)
{
    TempDir dir;
    writeFile(dir.path() / "a.json", kGood);
    writeFile(dir.path() / "b.json", kOtherGood);
    const fs::path html = dir.path() / "report.html";
    const fs::path csv = dir.path() / "stats.csv";
    // Older contents that must be gone after the run.
    writeFile(html, "an older report");
    writeFile(csv, "an older table");
    SimProcess report(DRAVIX_REPORT_PATH,
                      {(dir.path() / "a.json").string(), (dir.path() / "b.json").string(), "--html",
                       html.string(), "--csv", csv.string()});
    ASSERT_EQ(report.waitExit(), 0) << report.stderrText();
    // rfind with position 0 only matches at the start, so this asserts that the file begins with
    // the doctype.
    EXPECT_EQ(readFile(html).rfind("<!DOCTYPE html>", 0), 0U);
    const std::string table = readFile(csv);
    // The CSV header, ended by CRLF.
    EXPECT_EQ(table.rfind("plan,sha256,step,cases,passed,measurement,unit,n,mean,sigma,min,median,"
                          "p95,max,lsl,usl,ppk,cpk,within_sigma\r\n",
                          0),
              0U)
        << table;
    // Two distances, 10.00 and 10.01: sigma 0.01 / sqrt(2), one moving range of 0.01.
    EXPECT_NE(table.find(",out,2,2,distance,,2,10.005,0.00707106781187,10,10,10.01,10.01,9.95,"
                         "10.05,2.121320343"),
              std::string::npos)
        << table;
}

} // namespace
} // namespace dravix::test

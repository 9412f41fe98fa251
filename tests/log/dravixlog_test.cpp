/*
 * Runs the logging program against a simulated drive or a pseudo-terminal, then checks what it
 * printed, wrote to files and sent to the device. Every check on output goes through parseCsv,
 * which takes only strict CRLF-terminated CSV, and expectWellFormed, which rebuilds each row's
 * value and position from its hex field via hexValue and positionText. The suites cover recorded
 * readings, command bytes on the wire, loss and return of the device, a moves file measured
 * against a second-order model, output file handling, stopping by signal and refused input. Tests
 * that swap the device behind a path use uniqueLink and wait on SimProcess output before acting.
 */
#include "pseudoterminal.h"
#include "secondorder.h"
#include "simprocess.h"
#include "testsupport.h"

#include <QFileSystemWatcher>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <sys/file.h>

namespace dravix::test {
namespace {

using namespace std::chrono_literals;

using Rows = std::vector<std::vector<std::string>>;
// The header every readings output must start with; expectWellFormed compares the first record
// against it.
const std::vector<std::string> kHeader{"time", "elapsed_s", "hex", "value", "position"};

// RFC 4180: CRLF after every record, quoted fields with doubled quotes, no quote elsewhere.
// Empty when the text breaks the rules.
[[nodiscard]] std::optional<Rows> parseCsv(const std::string& text)
{
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        // A quoted field runs to the next lone quote; a doubled quote inside adds one quote
        // character, so "a""b" becomes a"b.
        if (text[i] == '"') {
            for (++i;; ++i) {
                // Input that ends inside a quoted field is rejected.
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    // Steps past the closing quote; whatever follows must be a comma or CRLF,
                    // which the checks below enforce.
                    ++i;
                    break;
                }
                field += text[i];
            }
        } else {
            // An unquoted field ends at a comma, CR or LF; any quote inside it breaks the rules.
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"')
                    return std::nullopt;
                field += text[i++];
            }
        }
        // The field is closed; std::exchange leaves it empty for the next one.
        row.push_back(std::exchange(field, {}));
        // A comma starts another field of the same record.
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        // Otherwise the record must end in exactly CRLF: a bare LF, text after a closing quote, or
        // end of input without CRLF all give nullopt.
        if (text.compare(i, 2, "\r\n") != 0)
            return std::nullopt;
        i += 2;
        rows.push_back(std::exchange(row, {}));
    }
    // Empty text gives an empty list of records rather than nullopt.
    return rows;
}

[[nodiscard]] std::int64_t hexValue(const std::string& hex)
{
    // std::stoul reads the eight digits as unsigned; the cast to int32 gives two's complement, so
    // "FFFFFF9C" becomes 4294967196 and then -100.
    return static_cast<std::int32_t>(std::stoul(hex, nullptr, 16));
}

// value / 100 with one decimal, or two when the second is not zero.
[[nodiscard]] std::string positionText(std::int64_t value)
{
    // Example: -12345 gives "-123.45", 1230 gives "12.3", 5 gives "0.05", -100 gives "-1.0". The
    // int64 keeps the magnitude of INT32_MIN in range.
    const std::int64_t magnitude = value < 0 ? -value : value;
    // Appended piece by piece: GCC 12 takes `"-" + std::string` for an overlapping copy
    // (-Wrestrict) in a Release build.
    std::string text = value < 0 ? "-" : "";
    text += std::to_string(magnitude / 100);
    text += '.';
    text += std::to_string(magnitude % 100 / 10);
    if (magnitude % 10 != 0)
        text += std::to_string(magnitude % 10);
    return text;
}

// 'd' stands for a digit, 's' for a sign; anything else for itself.
[[nodiscard]] bool hasShape(std::string_view text, std::string_view shape)
{
    // Lengths must match first; then each character is checked against its class, so "+01:00" fits
    // "sdd:dd".
    return text.size() == shape.size() &&
           std::equal(text.begin(), text.end(), shape.begin(), [](char c, char s) {
               return s == 'd' ? c >= '0' && c <= '9' : s == 's' ? c == '+' || c == '-' : c == s;
           });
}

// Every row: five fields, the local time with its offset, a clock that never goes back,
// and value and position that follow from the characters.
void expectWellFormed(const Rows& rows)
{
    // ASSERT, not EXPECT: the checks below index into the rows.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), kHeader);
    // Starting at zero also requires the first elapsed time to be non-negative.
    double previous = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.size(), 5u) << "row " << i;
        EXPECT_TRUE(hasShape(row[0], "dddd-dd-ddTdd:dd:dd.dddsdd:dd")) << row[0];
        // The elapsed field needs at least one digit before the point and exactly three after:
        // "12.345" passes, ".5" and "1.5" fail.
        const std::size_t point = row[1].find('.');
        ASSERT_TRUE(point != std::string::npos && point > 0 &&
                    hasShape(row[1], std::string(point, 'd') + ".ddd"))
            << row[1];
        const double seconds = std::stod(row[1]);
        EXPECT_GE(seconds, previous) << "row " << i;
        previous = seconds;
        // Checked before the two lines below, since hexValue's std::stoul throws on text with no
        // hex digits.
        ASSERT_TRUE(isReading(row[2])) << row[2];
        // The value field is the signed decimal of the hex, the position field its hundredths as
        // positionText writes them.
        EXPECT_EQ(row[3], std::to_string(hexValue(row[2])));
        EXPECT_EQ(row[4], positionText(hexValue(row[2])));
    }
}

// A link name of its own: Qt's lock file is named after the last part of the path.
[[nodiscard]] fs::path uniqueLink(const TempDir& dir)
{
    // The temporary directory's own name goes into the link's last part, so the link's name
    // changes with the directory.
    return dir.path() / (dir.path().filename().string() + "-drive");
}

// ---------------------------------------------------------------------------------------

struct RecordCase
{
    // Arguments added after "--rate 200" for the simulator.
    const char* name;
    std::vector<std::string> sim;
    // Arguments added after "--port" and the device for the logger.
    std::vector<std::string> log;
    std::size_t rows;       // 0: as many as the duration allows
    std::string hex;        // every reading, or the first one of a move
    int direction;          // 0, or +1/-1 for a move of one step per reading
    double durationSeconds; // 0: none
};

// Keeps test names short in listings.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class Record : public testing::TestWithParam<RecordCase>
{
};

TEST_P(Record, everyReadingAsARow)
{
    const RecordCase& c = GetParam();
    // Two hundred readings per second; the case's arguments follow and can add to these.
    std::vector<std::string> simArgs{"--rate", "200"};
    simArgs.insert(simArgs.end(), c.sim.begin(), c.sim.end());
    SimProcess sim(DRAVIX_SIM_PATH, simArgs);
    // The simulator's first output line is the device path it serves.
    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty());
    std::vector<std::string> logArgs{"--port", device};
    logArgs.insert(logArgs.end(), c.log.begin(), c.log.end());
    SimProcess log(DRAVIX_LOG_PATH, logArgs);
    // The logger must end by itself: every case gives a count or a duration.
    ASSERT_EQ(log.waitExit(), 0) << log.stderrText();
    EXPECT_EQ(log.stderrText(), "");

    const auto rows = parseCsv(log.stdoutText());
    ASSERT_TRUE(rows) << "not RFC 4180:\n" << log.stdoutText();
    expectWellFormed(*rows);
    // The header is a record too, so a count of 100 gives 101 records.
    if (c.rows > 0) {
        EXPECT_EQ(rows->size(), c.rows + 1);
    } else {
        EXPECT_GT(rows->size(), 1u);
    }
    if (c.durationSeconds > 0) {
        // No row may be stamped at or after the end of the requested duration.
        EXPECT_LT(std::stod(rows->back()[1]), c.durationSeconds) << "a row after the end";
    }

    EXPECT_EQ(rows->at(1)[2], c.hex);
    // Seeded with the expected start, so the first row is compared against it.
    std::int64_t previous = hexValue(c.hex);
    bool moved = false;
    for (std::size_t i = 1; i < rows->size(); ++i) {
        const std::int64_t value = hexValue(rows->at(i)[2]);
        if (c.direction == 0) {
            EXPECT_EQ(rows->at(i)[2], c.hex) << "row " << i;
            continue;
        }
        // A move goes one step per reading: a lost reading shows as a jump of two.
        const std::int64_t step = (value - previous) * c.direction;
        // A step of zero is allowed only before the move shows; afterwards each row must change by
        // exactly one in the case's direction. For -1: 00000000 then FFFFFFFF gives (-1 - 0) * -1
        // = 1.
        ASSERT_TRUE(step == 1 || (step == 0 && !moved))
            << "row " << i << ": " << value << " after " << previous;
        moved = moved || step == 1;
        previous = value;
    }
    if (c.direction != 0) {
        EXPECT_TRUE(moved) << "the move never showed in the positions";
    }
}

// A start of -100 is written as FFFFFF9C and 123456 as 0001E240, the expected first hex of those
// cases.
INSTANTIATE_TEST_SUITE_P(
    Readings, Record,
    testing::Values(
        RecordCase{"CountNegative", {"--start", "-100"}, {"--count", "100"}, 100, "FFFFFF9C", 0, 0},
        RecordCase{"CountCents", {"--start", "123456"}, {"--count", "100"}, 100, "0001E240", 0, 0},
        RecordCase{"Duration", {"--start", "5"}, {"--duration", "0.5"}, 0, "00000005", 0, 0.5},
        RecordCase{"PosmoveCounted",
                   {"--start", "0", "--step", "1", "--distance", "1000000"},
                   {"--posmove", "--count", "100"},
                   100,
                   "00000000",
                   +1,
                   0},
        RecordCase{"NegmovForADuration",
                   {"--start", "0", "--step", "1", "--distance", "1000000"},
                   {"--negmov", "--duration", "0.5"},
                   0,
                   "00000000",
                   -1,
                   0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

struct WireCase
{
    const char* name;
    // What the port argument becomes is decided in the test body below.
    const char* port; // "device", "1" (DRAVIX_PORT1 points at it) or "" (no --port)
    std::vector<std::string> arguments;
    // The exact bytes the drive must receive, in order.
    std::string bytes;
};

// Keeps test names short in listings.
void PrintTo(const WireCase& c, std::ostream* os)
{
    *os << c.name;
}

class Wire : public testing::TestWithParam<WireCase>
{
};

TEST_P(Wire, commandsReachTheDriveByteForByte)
{
    const WireCase& c = GetParam();
    // The pseudo-terminal plays the drive; the logger opens its slave side.
    dravix::test::PseudoTerminal drive;
    const std::string path = drive.slavePath().toStdString();
    // Lets port 1 resolve to this slave, for the cases that name port 1 or none.
    const dravix::test::PortMapping mapping(1, drive.slavePath());
    // One reading ends the run, which the test sends once the commands have arrived.
    std::vector<std::string> arguments{"--count", "1"};
    if (std::string_view(c.port) == "device")
        arguments.insert(arguments.end(), {"--port", path});
    else if (std::string_view(c.port) == "1")
        arguments.insert(arguments.end(), {"--port", "1"});
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SimProcess log(DRAVIX_LOG_PATH, arguments);

    QByteArray received;
    const auto deadline = Clock::now() + kTimeout;
    // Reads until every expected byte has come or the deadline passes; each call waits up to a
    // second.
    while (received.size() < static_cast<qsizetype>(c.bytes.size()) && Clock::now() < deadline)
        received += drive.readAvailable(1000ms);
    EXPECT_EQ(received.toStdString(), c.bytes);
    // It is open and recording: one reading ends the run.
    drive.write("0000000A");
    ASSERT_EQ(log.waitExit(), 0) << log.stderrText();
    const auto rows = parseCsv(log.stdoutText());
    ASSERT_TRUE(rows) << log.stdoutText();
    // The header and the single reading.
    ASSERT_EQ(rows->size(), 2u) << log.stdoutText();
    EXPECT_EQ(rows->at(1)[2], "0000000A");
    // It has exited: whatever it wrote has arrived.
    EXPECT_EQ(drive.readAvailable(0ms), QByteArray()) << "nothing after the commands";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Wire,
    testing::Values(
        WireCase{"InTheOrderGiven",
                 "device",
                 {"--send", "AB", "--posmove", "--send", "x", "--negmov"},
                 "ABUC030002US030002xUC030003US030003"},
        WireCase{"SixteenCharacters", "device", {"--send", "0123456789ABCDEF"}, "0123456789ABCDEF"},
        // Latin-1 as one byte each, anything beyond as '?', as SEND does.
        WireCase{"BeyondLatin1", "device", {"--send", "\xC3\xA9\xE2\x82\xAC\xC3\xBF"}, "\xE9?\xFF"},
        WireCase{"PortOneByItsVariable",
                 "1",
                 {"--posmove", "--posmove"},
                 "UC030002US030002UC030002US030002"},
        WireCase{"PortOneByDefault", "", {"--send", "Q"}, "Q"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

struct LossCase
{
    const char* name;
    // Whether the logger is run with --reconnect.
    bool reconnect;
};

// Keeps test names short in listings.
void PrintTo(const LossCase& c, std::ostream* os)
{
    *os << c.name;
}

class Loss : public testing::TestWithParam<LossCase>
{
};

TEST_P(Loss, hangUpMidRecord)
{
    TempDir dir;
    // The logger is given the link, so the device behind it can change.
    const std::string link = uniqueLink(dir).string();
    // This simulator makes the link and sends 00000001 readings.
    auto first = std::make_unique<SimProcess>(
        DRAVIX_SIM_PATH, std::vector<std::string>{"--rate", "200", "--start", "1", "--link", link});
    ASSERT_FALSE(first->firstLine().empty());
    std::vector<std::string> arguments{"--port", link};
    if (GetParam().reconnect)
        arguments.push_back("--reconnect");
    SimProcess log(DRAVIX_LOG_PATH, arguments);
    // Waits for eleven record ends, the header and ten rows, before the device goes away.
    ASSERT_TRUE(log.saidOnStdout("\r\n", 11)) << log.stderrText();

    // Ending the simulator hangs up the device behind the link.
    first->signal(SIGTERM);
    ASSERT_EQ(first->waitExit(), 0);
    // Drops the finished process before a second simulator takes the same link.
    first.reset();
    if (!GetParam().reconnect) {
        // Without --reconnect the loss ends the run with exit code 1 and a message naming the
        // link.
        EXPECT_EQ(log.waitExit(), 1);
        EXPECT_NE(log.stderrText().find(link), std::string::npos) << log.stderrText();
    } else {
        // The first mention of the link on stderr is the loss; the second, waited for below, is
        // the return.
        ASSERT_TRUE(log.saidOnStderr(link)) << log.stderrText();
        SimProcess second(DRAVIX_SIM_PATH, {"--rate", "200", "--start", "2", "--link", link});
        ASSERT_FALSE(second.firstLine().empty());
        ASSERT_TRUE(log.saidOnStderr(link, 2)) << log.stderrText();
        // Ten rows of the second device's value show that recording resumed.
        ASSERT_TRUE(log.saidOnStdout("00000002", 10)) << "recording did not resume";
        log.signal(SIGTERM);
        EXPECT_EQ(log.waitExit(), 0);
    }
    // One line on each loss and each return.
    const auto lines = static_cast<std::size_t>(
        std::count(log.stderrText().begin(), log.stderrText().end(), '\n'));
    EXPECT_EQ(lines, GetParam().reconnect ? 2u : 1u) << log.stderrText();

    const auto rows = parseCsv(log.stdoutText());
    ASSERT_TRUE(rows) << log.stdoutText();
    expectWellFormed(*rows);
    bool returned = false;
    // Rows must be 00000001 up to the first 00000002 and only 00000002 after it.
    for (std::size_t i = 1; i < rows->size(); ++i) {
        const std::string& hex = rows->at(i)[2];
        if (hex == "00000002")
            returned = true;
        else
            ASSERT_TRUE(hex == "00000001" && !returned) << "row " << i << ": " << hex;
    }
    EXPECT_EQ(returned, GetParam().reconnect);
}

INSTANTIATE_TEST_SUITE_P(Devices, Loss,
                         testing::Values(LossCase{"Ends", false}, LossCase{"Reconnects", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A reading cut short by the loss is dropped: the device that returns is read from a fresh
// eight-character alignment.
TEST(Loss, returnStartsAFreshReading)
{
    TempDir dir;
    const fs::path link = uniqueLink(dir);
    auto before = std::make_unique<dravix::test::PseudoTerminal>();
    // The program must not inherit the device's far end, or closing it here hangs nothing up.
    ::fcntl(before->masterFd(), F_SETFD, FD_CLOEXEC);
    // The logger opens the device through this link.
    fs::create_symlink(before->slavePath().toStdString(), link);
    SimProcess log(DRAVIX_LOG_PATH, {"--port", link.string(), "--reconnect", "--send", "GO"});
    // Written only once the port is open: opening empties the line.
    QByteArray sent;
    const auto deadline = Clock::now() + kTimeout;
    // Reads until both characters of the --send text have arrived or the deadline passes.
    while (sent.size() < 2 && Clock::now() < deadline)
        sent += before->readAvailable(1000ms);
    ASSERT_EQ(sent, "GO");
    // Arriving together, the start of the next reading is taken with the whole one.
    before->write("0000000A123");
    ASSERT_TRUE(log.saidOnStdout("0000000A")) << log.stderrText();
    // Destroying the pseudo-terminal closes its far end, which hangs up the device.
    before.reset();
    ASSERT_TRUE(log.saidOnStderr("reopening")) << log.stderrText();

    dravix::test::PseudoTerminal after;
    fs::remove(link);
    // The link now leads to a new device, which the logger finds on its own.
    fs::create_symlink(after.slavePath().toStdString(), link);
    ASSERT_TRUE(log.saidOnStderr("is back")) << log.stderrText();
    // If the "123" left over from before were kept, this would be read as "12300000" instead of
    // 0000000B.
    after.write("0000000B");
    ASSERT_TRUE(log.saidOnStdout("0000000B")) << log.stdoutText();
    log.signal(SIGTERM);
    EXPECT_EQ(log.waitExit(), 0);
    const auto rows = parseCsv(log.stdoutText());
    ASSERT_TRUE(rows) << log.stdoutText();
    // The header, 0000000A and 0000000B: the partial "123" produced no row.
    ASSERT_EQ(rows->size(), 3u) << log.stdoutText();
    EXPECT_EQ(rows->at(2)[2], "0000000B");
}

// ---------------------------------------------------------------------------------------

const std::vector<std::string> kMovesHeader{
    "time",      "elapsed_s",   "command",     "from",          "to",
    "distance",  "dead_time_s", "rise_time_s", "overshoot_pct", "settling_time_s",
    "max_gap_s", "status",      "overlap"};

// A drive tuned to half damping overshoots by exp(-zeta pi / sqrt(1 - zeta^2)) = 16.3 %; its
// rise and settling match the closed form to within the times' resolution.
TEST(Moves, eachCommandsMoveAgainstTheModel)
{
    // The same damping and natural frequency as the simulator's arguments below.
    constexpr double kZeta = 0.5;
    constexpr double kOmega = 20;
    // One reading's period at 200 readings per second: 5 ms.
    constexpr double kReading = 1.0 / 200;
    TempDir dir;
    const fs::path moves = dir.path() / "moves.csv";
    // A start of -250 is position -2.50; --negmov moves it by -10.00, to -12.50, as the row checks
    // below expect.
    SimProcess sim(DRAVIX_SIM_PATH, {"--rate", "200", "--damping", "0.5", "--natural-frequency",
                                     "20", "--dead-time", "0.05", "--start", "-250"});
    SimProcess log(DRAVIX_LOG_PATH, {"--port", sim.firstLine(), "--negmov", "--duration", "1.5",
                                     "--moves", moves.string()});
    ASSERT_EQ(log.waitExit(), 0) << log.stderrText();
    EXPECT_EQ(log.stderrText(), "");
    const auto rows = parseCsv(readFile(moves));
    ASSERT_TRUE(rows) << readFile(moves);
    ASSERT_EQ(rows->size(), 2U) << readFile(moves);
    EXPECT_EQ(rows->at(0), kMovesHeader);
    const auto& row = rows->at(1);
    ASSERT_EQ(row.size(), kMovesHeader.size());
    EXPECT_EQ(row[2], "negmov");
    EXPECT_EQ(row[3], "-2.50");
    EXPECT_EQ(row[4], "-12.50");
    EXPECT_EQ(row[5], "-10.00");
    EXPECT_EQ(row[11], "at rest");
    // About 16.3 %; the measured overshoot may differ by one percentage point.
    const double overshoot = 100 * std::exp(-kZeta * M_PI / std::sqrt(1 - kZeta * kZeta));
    EXPECT_NEAR(std::stod(row[8]), overshoot, 1.0);

    // The drive started moving before its first reading left the band; from there on the
    // model's times hold, to within the largest gap between readings and one reading.
    const StepTimes model = secondOrderTimes(kZeta, kOmega);
    // The largest gap between readings that the logger reported, plus one reading's period.
    const double resolution = std::stod(row[10]) + kReading;
    // The reported dead time minus the model's departure time estimates when the drive actually
    // began to move.
    const double started = std::stod(row[6]) - model.departure;
    EXPECT_GE(started, 0.05 - resolution) << "the dead time is the drive's least";
    EXPECT_NEAR(std::stod(row[7]), model.rise, resolution);
    // Settling is measured from the estimated start, so both estimates' errors add, hence twice
    // the resolution.
    EXPECT_NEAR(std::stod(row[9]) - started, model.settling, 2 * resolution);
}

struct FileCase
{
    const char* name;
    std::optional<std::string> existing; // the file before the run, if there is one
    bool append;
    int exitCode;
    std::string kept;  // what the file starts with afterwards
    std::size_t added; // data rows added
};

// Keeps test names short in listings.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class File : public testing::TestWithParam<FileCase>
{
};

TEST_P(File, existingFileIsNeverOverwritten)
{
    const FileCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.path() / "run.csv";
    // Writes the case's contents first, including an empty file for the empty cases.
    if (c.existing)
        std::ofstream(file, std::ios::binary) << *c.existing;
    // A start of 7 makes every reading 00000007.
    SimProcess sim(DRAVIX_SIM_PATH, {"--rate", "200", "--start", "7"});
    std::vector<std::string> arguments{"--port", sim.firstLine(), "--count",
                                       "5",      "--output",      file.string()};
    if (c.append)
        arguments.push_back("--append");
    SimProcess log(DRAVIX_LOG_PATH, arguments);
    // 2 when an existing file is not to be appended to, 0 otherwise.
    ASSERT_EQ(log.waitExit(), c.exitCode) << log.stderrText();
    // Readings go to the file, so standard output stays empty.
    EXPECT_EQ(log.stdoutText(), "");
    const std::string text = readFile(file);
    ASSERT_EQ(text.substr(0, c.kept.size()), c.kept);
    // A refused run leaves the file exactly as it was and prints one line on stderr.
    if (c.exitCode != 0) {
        EXPECT_EQ(text, c.kept);
        EXPECT_EQ(std::count(log.stderrText().begin(), log.stderrText().end(), '\n'), 1)
            << log.stderrText();
        return;
    }
    // Parses only what follows the kept part: appending to a file with content adds no header,
    // while a new or empty file starts with the header as part of kept.
    const auto rows = parseCsv(text.substr(c.kept.size()));
    ASSERT_TRUE(rows) << text;
    ASSERT_EQ(rows->size(), c.added) << text;
    for (const auto& row : *rows)
        EXPECT_EQ(row[2], "00000007") << "a second header?";
}

const std::string kHeaderLine = "time,elapsed_s,hex,value,position\r\n";
const std::string kOldRow = "2026-12-10T09:00:00.000+00:00,0.100,00000001,1,0.01\r\n";

INSTANTIATE_TEST_SUITE_P(
    Output, File,
    testing::Values(FileCase{"Refused", kHeaderLine + kOldRow, false, 2, kHeaderLine + kOldRow, 0},
                    FileCase{"RefusedEvenEmpty", "", false, 2, "", 0},
                    FileCase{"Appended", kHeaderLine + kOldRow, true, 0, kHeaderLine + kOldRow, 5},
                    FileCase{"AppendedToEmpty", "", true, 0, kHeaderLine, 5},
                    FileCase{"Created", std::nullopt, false, 0, kHeaderLine, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

// Waits for the file to hold at least `rows` whole lines, woken by each change to it.
[[nodiscard]] bool waitForLines(const fs::path& file, std::size_t lines)
{
    // Each wake-up rereads the whole file and counts its LF characters.
    QFileSystemWatcher watcher({QString::fromStdString(file.string())});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::fileChanged);
    const auto deadline = Clock::now() + kTimeout;
    for (;;) {
        const std::string text = readFile(file);
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines)
            return true;
        if (Clock::now() >= deadline)
            return false;
        (void)changed.wait(msLeft(deadline));
    }
}

class Stop : public testing::TestWithParam<int>
{
};

TEST_P(Stop, signalMidStreamLeavesOnlyWholeRows)
{
    TempDir dir;
    const fs::path file = dir.path() / "run.csv";
    // At 2000 readings per second writing is constant, so the signal is likely to arrive between
    // writes of a row.
    SimProcess sim(DRAVIX_SIM_PATH, {"--rate", "2000", "--start", "-100"});
    SimProcess log(DRAVIX_LOG_PATH, {"--port", sim.firstLine(), "--output", file.string()});
    // Recording starts only after the logger has opened the device.
    ASSERT_TRUE(sim.saidOnStderr("terminal opened the device")) << sim.stderrText();
    // Fifty lines, header included, before the signal.
    ASSERT_TRUE(waitForLines(file, 50)) << log.stderrText();
    log.signal(GetParam());
    // Both signals end the run normally, with exit code 0 and nothing on stderr.
    ASSERT_EQ(log.waitExit(), 0) << log.stderrText();
    EXPECT_EQ(log.stderrText(), "");
    const auto rows = parseCsv(readFile(file));
    // A row cut short would lack its CRLF and make parseCsv return nullopt.
    ASSERT_TRUE(rows) << "a row was cut";
    expectWellFormed(*rows);
    EXPECT_GE(rows->size(), 50u);
    for (std::size_t i = 1; i < rows->size(); ++i)
        EXPECT_EQ(rows->at(i)[2], "FFFFFF9C") << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(Signals, Stop, testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Int"; });

// ---------------------------------------------------------------------------------------

struct RefusalCase
{
    const char* name;
    std::vector<std::string> arguments; // "@busy" and "@missing" stand for devices, "@output"
                                        // for the output file, "@moves" for a moves file
    int exitCode;
};

// Keeps test names short in listings.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class Refusal : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(Refusal, oneLineAndNothingWritten)
{
    TempDir dir;
    const fs::path file = dir.path() / "run.csv";
    // Held the way tio and picocom hold a port: open with the advisory lock.
    dravix::test::PseudoTerminal busy;
    // Opened by the test itself and locked exclusively without waiting, so the logger finds the
    // port taken.
    const int holder =
        ::open(busy.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // The file first: a value missing at the end must not be taken from it.
    std::vector<std::string> arguments{"--output", file.string()};
    // Replaces each placeholder with the path it stands for.
    for (const std::string& argument : GetParam().arguments) {
        if (argument == "@busy")
            arguments.push_back(busy.slavePath().toStdString());
        else if (argument == "@missing")
            arguments.push_back((dir.path() / "no-such-device").string());
        else if (argument == "@output")
            arguments.push_back(file.string());
        else if (argument == "@moves")
            arguments.push_back((dir.path() / "moves.csv").string());
        else
            arguments.push_back(argument);
    }
    SimProcess log(DRAVIX_LOG_PATH, arguments);
    // 2 for bad arguments, 1 when the device cannot be opened or is busy.
    EXPECT_EQ(log.waitExit(), GetParam().exitCode);
    ::close(holder);
    const std::string& said = log.stderrText();
    // The message starts with the program's prefix and is exactly one line long.
    EXPECT_EQ(said.rfind("dravix-log: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(log.stdoutText(), "");
    // A refused run creates neither file, not even empty.
    EXPECT_FALSE(fs::exists(file)) << readFile(file);
    EXPECT_FALSE(fs::exists(dir.path() / "moves.csv"));
}

// MovesIntoTheReadings names the output file as the moves file; MovesOnABusyPort checks that the
// moves file is not created when the port is busy.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Refusal,
    testing::Values(RefusalCase{"UnknownOption", {"--bogus"}, 2},
                    RefusalCase{"StrayArgument", {"--port", "@busy", "now"}, 2},
                    RefusalCase{"EmptySend", {"--send", ""}, 2},
                    RefusalCase{"SeventeenCharacters", {"--send", "0123456789ABCDEFG"}, 2},
                    RefusalCase{"ControlCharacter", {"--send", "AB\r"}, 2},
                    RefusalCase{"CountZero", {"--count", "0"}, 2},
                    RefusalCase{"CountNegative", {"--count", "-1"}, 2},
                    RefusalCase{"DurationNotANumber", {"--duration", "ten"}, 2},
                    RefusalCase{"PortThree", {"--port", "3"}, 2},
                    RefusalCase{"MissingValue", {"--count"}, 2},
                    RefusalCase{"MissingDevice", {"--port", "@missing"}, 1},
                    RefusalCase{"BusyPort", {"--port", "@busy"}, 1},
                    RefusalCase{"MovesIntoTheReadings", {"--moves", "@output"}, 2},
                    RefusalCase{"MovesWithoutAName", {"--moves="}, 2},
                    RefusalCase{"MovesOnABusyPort", {"--moves", "@moves", "--port", "@busy"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dravix::test

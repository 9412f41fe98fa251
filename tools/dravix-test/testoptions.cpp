/*
 * Turns the arguments after the program's name into a TestCommandLine and supplies the help text.
 * parseArguments does the first pass against the known options. Help and version are answered
 * before any other check, so they win over a missing plan or a repeated option. Next, repeated and
 * blank valued options are refused, and the options are filled, with defaults for station and
 * operator. Last, combinations that cannot work together are refused with one line.
 */
#include "testoptions.h"

#include "argumentparsing.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSysInfo>

namespace dravix::runner {
namespace {

// testHelpText returns this text as it stands. Its option list must be kept in line with the
// options registered in parseTestCommandLine.
constexpr auto kHelp = R"(Usage: dravix-test --plan FILE [OPTION]...

Runs a move-test plan (TOML) on a Dravix drive and gives each step's move a verdict.
The plan is read and checked whole before anything is sent. The port opens at 19200 baud,
odd parity, 8 data bits, 1 stop bit; each step sends its command (posmove: UC030002 then
US030002, negmov: UC030003 then US030003, or any text as SEND sends it) and checks the move
that follows once it comes to rest, or only waits. Nothing is sent before the drive has
been heard for a dwell. One line per step and repeat goes to standard
output with the values measured and PASS or FAIL, then a summary per step.

  --plan FILE        the test plan (see the manual page, dravix-test(1))
  --dry-run          print what would be sent and when, and send nothing
  --junit FILE       write a JUnit XML report to FILE, one test case per judged step and
                     repeat; a rerun replaces it whole
  --output FILE      write the readings to FILE as dravix-log's CSV
  --moves FILE       write one CSV row per move to FILE
  --append           add to the --output and --moves files; a header goes only into an
                     empty file (without it they are replaced)
  --dut SERIAL       the drive's serial number, for the reports
  --station NAME     the bench (default: this computer's host name)
  --operator NAME    who runs it (default: the login name)
  --port DEVICE      1, 2 or a device instead of the plan's port: one plan for every
                     socket of a bench, one dravix-test per socket
  --record FILE      write the run's record (JSON: who, where, the plan, every case and
                     every reading) to FILE, replacing it whole
  --records DIR      write it into DIR as SERIAL_YYYYMMDDTHHMMSSZ.json (needs --dut)
  --help, --version  show this help or the version and exit

Ctrl+C, SIGTERM or Ctrl+Break ends the run; the reports are still written, with what did
not run marked so. Exit status: 0 every check passed, 1 a check failed or the run was ended
early, 2 a bad plan or option, 3 the port did not open, the drive sent nothing, the device
failed or a file could not be opened or written.
)";

#ifdef Q_OS_WIN
// The platform's login name variable. LOGNAME is tried after it when it is empty.
constexpr const char* kLoginVariable = "USERNAME";
#else
constexpr const char* kLoginVariable = "USER";
#endif

} // namespace

TestCommandLine parseTestCommandLine(const QStringList& arguments)
{
    // Builds an option that takes a value. It has no description, because the help is written out
    // whole in kHelp.
    const auto valued = [](const char* name, const char* valueName) {
        return QCommandLineOption(QLatin1String(name), {}, QLatin1String(valueName));
    };
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    QCommandLineParser parser;
    TestCommandLine result;
    // A refusal from parseArguments becomes the error, and action stays at its Refuse default.
    if (const auto refused = parseArguments(
            parser,
            {valued("plan", "FILE"), QCommandLineOption(QStringLiteral("dry-run")),
             valued("junit", "FILE"), valued("output", "FILE"), valued("moves", "FILE"),
             QCommandLineOption(QStringLiteral("append")), valued("dut", "SERIAL"),
             valued("station", "NAME"), valued("operator", "NAME"), valued("port", "DEVICE"),
             valued("record", "FILE"), valued("records", "DIR"), help, version},
            arguments)) {
        result.error = *refused;
        return result;
    }
    if (parser.isSet(help)) {
        result.action = TestCommandLine::Action::Help;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = TestCommandLine::Action::Version;
        return result;
    }
    // optionNames lists each occurrence, so a count above one means the option was repeated. For
    // example, --dut A --dut B is refused rather than keeping one of the values.
    const QStringList names = parser.optionNames();
    for (const char* once : {"plan", "junit", "output", "moves", "dut", "station", "operator",
                             "port", "record", "records"}) {
        const QString name = QLatin1String(once);
        if (names.count(name) > 1) {
            result.error = QStringLiteral("--%1 is given twice").arg(name);
            return result;
        }
        // A value of only spaces counts as missing, so --dut " " is refused.
        if (parser.isSet(name) && parser.value(name).trimmed().isEmpty()) {
            result.error = QStringLiteral("--%1 needs a value").arg(name);
            return result;
        }
    }
    TestOptions& options = result.options;
    options.planPath = parser.value(QStringLiteral("plan"));
    options.dryRun = parser.isSet(QStringLiteral("dry-run"));
    options.junitPath = parser.value(QStringLiteral("junit"));
    options.outputPath = parser.value(QStringLiteral("output"));
    options.movesPath = parser.value(QStringLiteral("moves"));
    options.append = parser.isSet(QStringLiteral("append"));
    // Only the identity fields are trimmed. The paths and the port are kept exactly as given.
    options.dut = parser.value(QStringLiteral("dut")).trimmed();
    options.station = parser.value(QStringLiteral("station")).trimmed();
    options.operatorName = parser.value(QStringLiteral("operator")).trimmed();
    options.port = parser.value(QStringLiteral("port"));
    options.recordPath = parser.value(QStringLiteral("record"));
    options.recordsFolder = parser.value(QStringLiteral("records"));
    // An empty or blank --station falls back to the host name, and the operator to the login
    // variables in turn, either of which may itself be empty.
    if (options.station.isEmpty())
        options.station = QSysInfo::machineHostName();
    if (options.operatorName.isEmpty())
        options.operatorName = qEnvironmentVariable(kLoginVariable);
    if (options.operatorName.isEmpty())
        options.operatorName = qEnvironmentVariable("LOGNAME");
    // The checks are tried in this order and only the first that applies is reported. Action
    // becomes Run only when none applies.
    if (options.planPath.isEmpty())
        result.error = QStringLiteral("--plan FILE is needed");
    else if (options.append && options.outputPath.isEmpty() && options.movesPath.isEmpty())
        result.error = QStringLiteral("--append needs --output FILE or --moves FILE");
    else if (!options.recordPath.isEmpty() && !options.recordsFolder.isEmpty())
        result.error = QStringLiteral("--record and --records: give one");
    else if (!options.recordsFolder.isEmpty() && options.dut.isEmpty())
        result.error = QStringLiteral("--records names each file by the drive: it needs --dut");
    else
        result.action = TestCommandLine::Action::Run;
    return result;
}

// Latin-1 is enough, since the help text is plain ASCII.
QString testHelpText()
{
    return QString::fromLatin1(kHelp);
}

} // namespace dravix::runner

/*
 * Parses dravix-report's arguments into ReportOptions. The parser checks the syntax, and --help or
 * --version returns before anything else. Each value option is then checked for repeats and empty
 * values before the values are read. Rules across options come last, and the action becomes Report
 * only when all of them pass.
 */
#include "reportoptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cmath>

namespace dravix::report {
namespace {

constexpr auto kHelp = R"(Usage: dravix-report [OPTION]... RECORD|FOLDER...

Reads dravix-test's run records (JSON, schema dravix-run/1): each RECORD file, and every
*.json file in each FOLDER (not its subfolders). Prints a summary: per plan (records of a
changed plan, with another SHA-256, are never mixed) and per step and measurement n, mean,
sigma, min, median, p95, max, Ppk (sample sigma), Cpk (within-run sigma: average moving
range / 1.128 in run order) against the plan's limits, the step's pass rate, and the yield
per DUT: first pass, final, retests. With exactly two records and neither --golden nor
--envelope, the two are also put side by side.

  --html FILE        also write the report as one HTML file with charts (trends, moves),
                     for a browser or for printing on A4; replaced whole if it exists
  --csv FILE         also write the statistics table as CSV; replaced whole if it exists
  --golden RECORD    draw every run's moves over this record's (each step's first repeat)
                     and list each run's largest departure from it; needs readings
  --envelope POSITION  with --golden: a run departing further than POSITION fails
  --help, --version  show this help or the version and exit

A file that cannot be read is named with the reason and skipped. Exit status: 0 every file
read (and, with --envelope, every run within it), 1 a run outside the --envelope, 2 a bad
option or no record could be read, 3 --html or --csv could not be written, 4 some files were
skipped (added to 1: 5 is both).
)";

} // namespace

ReportCommandLine parseReportCommandLine(const QStringList& arguments)
{
    const auto valued = [](const char* name, const char* valueName) {
        return QCommandLineOption(QLatin1String(name), {}, QLatin1String(valueName));
    };
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    QCommandLineParser parser;
    // With ParseAsLongOptions, "-html FILE" is read as --html, and "-h" still means help because
    // "h" is one of its names.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({valued("html", "FILE"), valued("csv", "FILE"), valued("golden", "RECORD"),
                       valued("envelope", "POSITION"), help, version});
    ReportCommandLine result;
    // parse expects the program name first, so one is put before the arguments.
    if (!parser.parse(QStringList{QStringLiteral("dravix-report")} + arguments)) {
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        result.action = ReportCommandLine::Action::Help;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = ReportCommandLine::Action::Version;
        return result;
    }
    const QStringList names = parser.optionNames();
    for (const char* once : {"html", "csv", "golden", "envelope"}) {
        const QString name = QLatin1String(once);
        if (names.count(name) > 1) {
            result.error = QStringLiteral("--%1 is given twice").arg(name);
            return result;
        }
        // "--html=" gives an empty value, which would otherwise read as the option not being
        // given.
        if (parser.isSet(name) && parser.value(name).isEmpty()) {
            result.error = QStringLiteral("--%1 needs a value").arg(name);
            return result;
        }
    }
    ReportOptions& options = result.options;
    options.inputs = parser.positionalArguments();
    // value returns an empty string for an option that was not set, and an empty path means that
    // output is not wanted.
    options.htmlPath = parser.value(QStringLiteral("html"));
    options.csvPath = parser.value(QStringLiteral("csv"));
    options.goldenPath = parser.value(QStringLiteral("golden"));
    if (parser.isSet(QStringLiteral("envelope"))) {
        bool ok = false;
        const QString text = parser.value(QStringLiteral("envelope"));
        const double envelope = text.toDouble(&ok);
        // nan, inf and negative values are refused; 0 is allowed.
        if (!ok || !std::isfinite(envelope) || envelope < 0) {
            result.error =
                QStringLiteral("--envelope takes a position of 0 or more, not '%1'").arg(text);
            return result;
        }
        options.envelope = envelope;
    }
    // Only the first rule that fails is reported. With no inputs and a lone --envelope, the
    // message is about the inputs.
    if (options.inputs.isEmpty())
        result.error = QStringLiteral("no RECORD or FOLDER given");
    else if (options.envelope && options.goldenPath.isEmpty())
        result.error = QStringLiteral("--envelope needs --golden RECORD");
    else if (!options.htmlPath.isEmpty() && options.htmlPath == options.csvPath)
        result.error = QStringLiteral("--html and --csv name the same file");
    else
        result.action = ReportCommandLine::Action::Report;
    return result;
}

QString reportHelpText()
{
    return QString::fromLatin1(kHelp);
}

} // namespace dravix::report

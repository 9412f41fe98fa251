/*
 * Turns dravix-log's arguments into LogOptions. parseArguments checks them against the option
 * list, and --help or --version returns before any value is checked. takeOptions then walks the
 * options in the order typed, so the commands keep that order and each value is checked where it
 * appears. The first problem found becomes the one refusal line, and the action stays Refuse
 * unless every check passes.
 */
#include "logoptions.h"

#include "argumentparsing.h"
#include "reading.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <cmath>

namespace dravix::log {
namespace {

// Longer runs are surely a typing slip, and nanoseconds stay far from overflowing.
constexpr double kMaxDurationSeconds = 1e9;

constexpr auto kHelp = R"(Usage: dravix-log [OPTION]...

Records a Dravix drive's readings as CSV rows: time, elapsed_s, hex, value, position.
Opens the port at 19200 baud, odd parity, 8 data bits, 1 stop bit, from an empty line,
sends the commands in the order given, then writes one row per reading of eight characters.

  --port 1|2|DEVICE  the terminal's port 1 or 2 (DRAVIX_PORT1, DRAVIX_PORT2 apply),
                     or any device: /dev/ttyUSB0, ./link, COM3 (default 1)
  --send TEXT        send TEXT, one byte per character, no terminator (1 to 16 characters;
                     a character outside Latin-1 goes out as '?')
  --posmove          send UC030002 then US030002
  --negmov           send UC030003 then US030003
  --count N          end after N readings
  --duration SECONDS end after SECONDS (decimals allowed) since the port opened
  --reconnect        on a lost device, try to reopen it every half second
  --output FILE      write to FILE, which must not exist yet (default: standard output)
  --moves FILE       also write each command's move, measured from the readings up to the
                     next command: dead time, rise, overshoot, settling (the trace
                     window's moves table); FILE must not exist yet
  --append           with --output or --moves, add to the file; the header goes only into
                     an empty file
  --help, --version  show this help or the version and exit

It ends after --count readings, after --duration, or on Ctrl+C, SIGTERM or Ctrl+Break, with
every complete row written. Exit status: 0 at the end, 1 when the port does not open or the
device fails (without --reconnect), 2 for a bad option or an existing FILE.
)";

// Only a non-empty run of digits passes, so a sign, a space or a decimal point makes it false.
[[nodiscard]] bool isAllDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// Both checks are needed. toLongLong catches a value past qint64, and the digit check refuses a
// sign. So "12" gives 12, while "0", "-3" and "+5" give nullopt.
[[nodiscard]] std::optional<qint64> countOf(const QString& value)
{
    bool ok = false;
    const qint64 count = value.toLongLong(&ok);
    if (!ok || count < 1 || !isAllDigits(value))
        return std::nullopt;
    return count;
}

// Seconds become whole nanoseconds rounded to nearest, so "1.5" gives llround(1.5 ×
// kNanosPerSecond). Zero, negative, nan, inf and anything above kMaxDurationSeconds give nullopt.
[[nodiscard]] std::optional<std::chrono::nanoseconds> durationOf(const QString& value)
{
    bool ok = false;
    const double seconds = value.toDouble(&ok); // always '.' as the decimal point
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxDurationSeconds)
        return std::nullopt;
    return std::chrono::nanoseconds(std::llround(seconds * double(kNanosPerSecond)));
}

// 1 or 2, or any device; a bare number is a mistyped port, never a device called "3".
[[nodiscard]] QString takePort(const QString& value, LogOptions& options)
{
    // Only the exact texts "1" and "2" pick a terminal port. "01" falls through to the digit check
    // below and is refused.
    if (value == u"1" || value == u"2") {
        options.portNumber = value.toInt();
        return {};
    }
    // "3" and "" are refused here, while "COM3" or "./link" contain a non-digit and become the
    // device.
    if (value.isEmpty() || isAllDigits(value))
        return QStringLiteral("--port takes 1, 2 or a device, not '%1'").arg(value);
    // portNumber keeps its default, and openConsolePort ignores it once a device is set.
    options.device = value;
    return {};
}

// Empty when the values are fine; else why not. Options that take one value once are given
// once: twice is a slip, and which one was meant?
[[nodiscard]] QString takeOptions(const QCommandLineParser& parser, LogOptions& options)
{
    // optionNames lists each occurrence, so a repeated option appears more than once.
    const QStringList names = parser.optionNames();
    for (const char* once : {"port", "count", "duration", "output", "moves"}) {
        if (names.count(QLatin1String(once)) > 1)
            return QStringLiteral("--%1 is given twice").arg(QLatin1String(once));
    }
    // The commands go out in the order given: the parser lists each option as it came.
    const QStringList texts = parser.values(QStringLiteral("send"));
    // values("send") holds the --send texts in the order typed, so the nth "send" in names pairs
    // with texts[n].
    qsizetype nextText = 0;
    for (const QString& name : names) {
        if (name == u"send") {
            // As typed, even "posmove": --posmove is the move.
            const CommandReading text =
                Command::parseText(texts.at(nextText++), QStringLiteral("--send"));
            if (!text.command)
                return text.error;
            options.commands.append(*text.command);
        } else if (const std::optional<Command> pair = Command::move(name)) {
            options.commands.append(*pair);
        } else if (name == u"port") {
            if (QString why = takePort(parser.value(name), options); !why.isEmpty())
                return why;
        } else if (name == u"count") {
            options.count = countOf(parser.value(name));
            if (!options.count)
                return QStringLiteral("--count takes a whole number from 1 up, not '%1'")
                    .arg(parser.value(name));
        } else if (name == u"duration") {
            options.duration = durationOf(parser.value(name));
            if (!options.duration)
                return QStringLiteral("--duration takes seconds above 0, not '%1'")
                    .arg(parser.value(name));
        } else if (name == u"output") {
            options.outputPath = parser.value(name);
            // "--output=" gives an empty value, which would otherwise read as standard output.
            if (options.outputPath.isEmpty())
                return QStringLiteral("--output needs a file name");
        } else if (name == u"moves") {
            options.movesPath = parser.value(name);
            if (options.movesPath.isEmpty())
                return QStringLiteral("--moves needs a file name");
        }
    }
    // Flags are read after the loop, since their place among the options does not matter.
    options.reconnect = parser.isSet(QStringLiteral("reconnect"));
    options.append = parser.isSet(QStringLiteral("append"));
    // Standard output cannot be appended to, so --append needs at least one named file.
    if (options.append && options.outputPath.isEmpty() && options.movesPath.isEmpty())
        return QStringLiteral("--append needs --output FILE or --moves FILE");
    // The two paths are compared as text.
    if (!options.movesPath.isEmpty() && options.movesPath == options.outputPath)
        return QStringLiteral("--moves and --output name the same file");
    return {};
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    // Builds a long-only option that takes one value and has no description; the help comes from
    // kHelp.
    const auto valued = [](const char* name, const char* valueName) {
        return QCommandLineOption(QLatin1String(name), {}, QLatin1String(valueName));
    };
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    QCommandLineParser parser;
    CommandLine result;
    if (const auto refused = parseArguments(
            parser,
            {valued("port", "PORT"), valued("send", "TEXT"),
             QCommandLineOption(QStringLiteral("posmove")),
             QCommandLineOption(QStringLiteral("negmov")), valued("count", "N"),
             valued("duration", "SECONDS"), QCommandLineOption(QStringLiteral("reconnect")),
             valued("output", "FILE"), valued("moves", "FILE"),
             QCommandLineOption(QStringLiteral("append")), help, version},
            arguments)) {
        // A refusal from parseArguments becomes the error, and the action is left at Refuse.
        result.error = *refused;
        return result;
    }
    // Help is checked before version and before any value, so "--help --count x" still shows help.
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        return result;
    }
    // The action becomes Record only when takeOptions returns no error.
    result.error = takeOptions(parser, result.options);
    if (result.error.isEmpty())
        result.action = CommandLine::Action::Record;
    return result;
}

QString helpText()
{
    return QString::fromLatin1(kHelp);
}

} // namespace dravix::log

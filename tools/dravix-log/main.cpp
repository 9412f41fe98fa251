/*
 * Runs dravix-log. It parses the command line, answers help or version, and opens the CSV outputs.
 * It then hands them to a Recorder, and the event loop runs until the Recorder finishes or a stop
 * request quits the loop. Exit statuses follow the help: 2 for usage and existing files, 1 for
 * port, device or write failures.
 */
#include "console.h"
#include "csvwriter.h"
#include "logoptions.h"
#include "recorder.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fprintf(stderr, "dravix-log: %s\n", qPrintable(line));
    std::fflush(stderr);
}

// 0 when open; else the exit status, with the reason said.
[[nodiscard]] int openOutput(dravix::CsvWriter& writer, const QString& path, bool append)
{
    using Opening = dravix::CsvWriter::Opening;
    const Opening opening = writer.open(path, append ? dravix::CsvWriter::Mode::Append
                                                     : dravix::CsvWriter::Mode::Create);
    if (opening == Opening::Opened)
        return 0;
    say(writer.refusal(opening));
    // A name in use is a bad option; a file that cannot be made is a failed run.
    return opening == Opening::Exists ? 2 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace dravix::log;
    using dravix::CsvWriter;
    QCoreApplication app(argc, argv);
    const CommandLine commandLine = parseCommandLine(QCoreApplication::arguments().mid(1));
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        std::fputs(qPrintable(helpText()), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("dravix-log %s\n", DRAVIX_VERSION);
        return 0;
    case CommandLine::Action::Refuse:
        say(commandLine.error + QStringLiteral(" (try --help)"));
        return 2;
    case CommandLine::Action::Record:
        break;
    }
    const LogOptions& options = commandLine.options;

    // Set before any row is written, so on Windows standard output gets no CR before each LF.
    dravix::useBinaryStandardOutput();
    CsvWriter writer;
    if (const int refused = openOutput(writer, options.outputPath, options.append))
        return refused;
    // This writer is opened only with --moves; without a path it is passed to the Recorder as
    // null.
    CsvWriter moves;
    if (!options.movesPath.isEmpty()) {
        if (const int refused = openOutput(moves, options.movesPath, options.append)) {
            // The main output is already open, so it is discarded before returning.
            writer.discard();
            return refused;
        }
    }

    Recorder recorder(options, writer, options.movesPath.isEmpty() ? nullptr : &moves);
    // The Recorder's lines go through say, so they carry the same prefix as the refusals.
    QObject::connect(&recorder, &Recorder::said, &recorder, say);
    // Queued: an end during start() takes effect once the loop runs.
    QObject::connect(&recorder, &Recorder::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    // Installed before start, so a stop request at any point of the run ends the loop with status
    // 0.
    dravix::quitOnStopRequests();
    if (!recorder.start()) {
        // stop closes the port, and both writers are discarded because the run never began.
        recorder.stop();
        writer.discard();
        moves.discard();
        return 1;
    }
    const int exitCode = QCoreApplication::exec();
    // However the loop ended, stop closes the port and writes the moves measured so far.
    recorder.stop();
    return exitCode;
}

#pragma once

#include "command.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace dravix::log {

// What one run records, from where, and when it ends.
struct LogOptions
{
    int portNumber = 1;
    QString device;          // any device instead of port 1 or 2
    QList<Command> commands; // put on the wire after the port opens, in the order given
    std::optional<qint64> count;
    std::optional<std::chrono::nanoseconds> duration;
    bool reconnect = false;
    QString outputPath; // empty: standard output
    QString movesPath;  // empty: no moves file
    bool append = false;

    friend bool operator==(const LogOptions&, const LogOptions&) = default;
};

// The command line understood: record, answer --help or --version, or refuse with one line.
struct CommandLine
{
    enum class Action { Record, Help, Version, Refuse };
    Action action = Action::Refuse;
    LogOptions options;
    QString error;
};

// The arguments after the program's name.
[[nodiscard]] CommandLine parseCommandLine(const QStringList& arguments);
[[nodiscard]] QString helpText();

} // namespace dravix::log

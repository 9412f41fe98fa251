#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace dravix::report {

// What one dravix-report run reads and writes.
struct ReportOptions
{
    QStringList inputs; // record files and folders
    QString htmlPath;
    QString csvPath;
    QString goldenPath;
    std::optional<double> envelope;
};

// The command line understood: report, answer --help or --version, or refuse with one line.
struct ReportCommandLine
{
    enum class Action { Report, Help, Version, Refuse };
    Action action = Action::Refuse;
    ReportOptions options;
    QString error;
};

// Exit statuses; a run outside the envelope and skipped files add up (5).
inline constexpr int kExitOutsideEnvelope = 1;
inline constexpr int kExitBadUsage = 2;
inline constexpr int kExitNotWritten = 3;
inline constexpr int kExitSkipped = 4;

// The arguments after the program's name.
[[nodiscard]] ReportCommandLine parseReportCommandLine(const QStringList& arguments);
[[nodiscard]] QString reportHelpText();

} // namespace dravix::report

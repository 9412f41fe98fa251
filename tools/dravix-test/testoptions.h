#pragma once

#include <QString>
#include <QStringList>

namespace dravix::runner {

// What one dravix-test run reads and writes.
struct TestOptions
{
    QString planPath;
    bool dryRun = false;
    QString junitPath;
    QString outputPath; // the readings, as dravix-log writes them
    QString movesPath;
    bool append = false;
    // Who, where and on which socket: into the JUnit file and the run record.
    QString dut;
    QString station;
    QString operatorName;
    QString port; // instead of the plan's: one plan serves every socket of a bench
    QString recordPath;
    QString recordsFolder;
};

// The command line understood: run, answer --help or --version, or refuse with one line.
struct TestCommandLine
{
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Refuse;
    TestOptions options;
    QString error;
};

// The arguments after the program's name.
[[nodiscard]] TestCommandLine parseTestCommandLine(const QStringList& arguments);
[[nodiscard]] QString testHelpText();

} // namespace dravix::runner

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace dravix::report {

// The schema this reader knows; a record of a later version is refused.
inline constexpr int kRecordVersion = 1;

// One of a case's six move quantities, as the record holds it.
struct RecordMeasurement
{
    QString name;
    std::optional<double> value; // none: the move did not get far enough
    QString unit;
    std::optional<double> min;
    std::optional<double> max;
    QString outcome; // empty when the plan does not check it
    std::optional<double> margin;
};

// One judged command of a run: a step at one repeat.
struct RecordCase
{
    QString step;
    int repeat = 1;
    QString command;
    QString sent;                      // UTC, as written; empty when not sent
    std::optional<double> sentSeconds; // on the readings' clock
    QString outcome;
    QString reason;
    QString status;
    bool overlap = false;
    QList<RecordMeasurement> measurements;
};

// Every reading of a run, oldest first, on the clock of the cases' sentSeconds.
struct RecordReadings
{
    QList<double> elapsedSeconds;
    QList<double> positions;
};

// One run of a plan on one drive, as one record file holds it.
struct RunRecord
{
    QString fileName;
    QString tool;
    QString dut;
    QString station;
    QString operatorName;
    QString port;
    QDateTime started;
    QDateTime ended;
    QString planPath;
    QString planDescription;
    QString planSha256;
    QString planText;
    double bandPercent = 0;
    double bandMin = 0;
    double dwellSeconds = 0;
    QString outcome;
    QList<RecordCase> cases;
    std::optional<RecordReadings> readings;
};

} // namespace dravix::report

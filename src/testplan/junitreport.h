#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "runidentity.h"

#include <optional>

namespace dravix::testplan {

// One step in one repeat, as it ended.
struct CaseResult
{
    enum class Outcome { Passed, Failed, Error, NotRun };
    QString step;
    int repeat = 1; // from 1
    Outcome outcome = Outcome::NotRun;
    QString message; // why it failed, erred or did not run
    double seconds = 0;
    QString measured; // the values, as the report line gives them
    // What went out and when, for the run record; none for a case that never sent.
    QString command;
    QDateTime sentAt;
    std::optional<double> sentSeconds; // on the readings' clock
    QString status;                    // the move's status word when judged
    bool overlap = false;
};

// "PASS", "FAIL", "ERROR" or "NOT RUN": the report line's word and the record's.
[[nodiscard]] QString outcomeWord(CaseResult::Outcome outcome);

// A JUnit XML report as Jenkins and GitLab read it: one suite, one test case per step and
// repeat; a failed check is a <failure>, a bench fault an <error>, an unrun case <skipped>.
// The identity goes into the suite's properties and its hostname (the station).
[[nodiscard]] QByteArray junitXml(const QString& suite, const QList<CaseResult>& cases,
                                  const QDateTime& started, const RunIdentity& identity);

} // namespace dravix::testplan

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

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
};

// A JUnit XML report as Jenkins and GitLab read it: one suite, one test case per step and
// repeat; a failed check is a <failure>, a bench fault an <error>, an unrun case <skipped>.
[[nodiscard]] QByteArray junitXml(const QString& suite, const QList<CaseResult>& cases,
                                  const QDateTime& started);

} // namespace dravix::testplan

/*
 * Turns a run's case results into a JUnit XML report held in memory. junitXml writes the
 * testsuites and testsuite wrappers, the suite's totals and timestamp, and a properties block from
 * the run identity, then hands each result to writeCase in list order. outcomeWord gives the
 * one-word verdict that the run record also uses. Nothing is kept between calls.
 */
#include "junitreport.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>

namespace dravix::testplan {
namespace {

// Seconds to three decimals for time attributes: 1.23456 becomes "1.235".
[[nodiscard]] QString seconds(double value)
{
    return QString::number(value, 'f', 3);
}

// Writes one testcase. classname is the suite name, so every case groups under the one suite, and
// name joins step and repeat: step home in repeat 2 becomes "home #2".
void writeCase(QXmlStreamWriter& xml, const QString& suite, const CaseResult& result)
{
    xml.writeStartElement(QStringLiteral("testcase"));
    xml.writeAttribute(QStringLiteral("classname"), suite);
    xml.writeAttribute(QStringLiteral("name"),
                       QStringLiteral("%1 #%2").arg(result.step).arg(result.repeat));
    xml.writeAttribute(QStringLiteral("time"), seconds(result.seconds));
    // Writes the verdict child with the message both as its attribute and as its text; an empty
    // type leaves the type attribute out, as skipped cases do.
    const auto outcome = [&](const QString& element, const QString& type) {
        xml.writeStartElement(element);
        xml.writeAttribute(QStringLiteral("message"), result.message);
        if (!type.isEmpty())
            xml.writeAttribute(QStringLiteral("type"), type);
        xml.writeCharacters(result.message);
        xml.writeEndElement();
    };
    switch (result.outcome) {
    // A passed case gets no child element, which is how JUnit readers count it as passed.
    case CaseResult::Outcome::Passed:
        break;
    case CaseResult::Outcome::Failed:
        outcome(QStringLiteral("failure"), QStringLiteral("check"));
        break;
    case CaseResult::Outcome::Error:
        outcome(QStringLiteral("error"), QStringLiteral("bench"));
        break;
    case CaseResult::Outcome::NotRun:
        outcome(QStringLiteral("skipped"), {});
        break;
    }
    // The measured values go to system-out only when there are any.
    if (!result.measured.isEmpty())
        xml.writeTextElement(QStringLiteral("system-out"), result.measured);
    xml.writeEndElement();
}

} // namespace

QString outcomeWord(CaseResult::Outcome outcome)
{
    switch (outcome) {
    case CaseResult::Outcome::Passed:
        return QStringLiteral("PASS");
    case CaseResult::Outcome::Failed:
        return QStringLiteral("FAIL");
    case CaseResult::Outcome::Error:
        return QStringLiteral("ERROR");
    case CaseResult::Outcome::NotRun:
        // NotRun breaks out here, so the final return also covers any value outside the four
        // enumerators.
        break;
    }
    return QStringLiteral("NOT RUN");
}

QByteArray junitXml(const QString& suite, const QList<CaseResult>& cases, const QDateTime& started,
                    const RunIdentity& identity)
{
    // Counts the cases with one outcome, as text for an attribute; tests is the full list size, so
    // passed cases are whatever is left over.
    const auto count = [&](CaseResult::Outcome outcome) {
        return QString::number(std::count_if(cases.cbegin(), cases.cend(),
                                             [&](const auto& c) { return c.outcome == outcome; }));
    };
    // Suite time is the sum of the case times, not the wall time since started.
    double total = 0;
    for (const CaseResult& result : cases)
        total += result.seconds;
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), suite);
    xml.writeAttribute(QStringLiteral("tests"), QString::number(cases.size()));
    xml.writeAttribute(QStringLiteral("failures"), count(CaseResult::Outcome::Failed));
    xml.writeAttribute(QStringLiteral("errors"), count(CaseResult::Outcome::Error));
    xml.writeAttribute(QStringLiteral("skipped"), count(CaseResult::Outcome::NotRun));
    xml.writeAttribute(QStringLiteral("time"), seconds(total));
    // UTC in the Ant schema's zone-less form, so the run stands where the CI server stands.
    xml.writeAttribute(QStringLiteral("timestamp"),
                       started.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    if (!identity.station.isEmpty())
        xml.writeAttribute(QStringLiteral("hostname"), identity.station);
    // The properties element is written even when every identity field is empty; empty fields are
    // skipped one by one.
    xml.writeStartElement(QStringLiteral("properties"));
    for (const auto& [name, value] : {std::pair{QStringLiteral("dut"), identity.dut},
                                      std::pair{QStringLiteral("station"), identity.station},
                                      std::pair{QStringLiteral("operator"), identity.operatorName},
                                      std::pair{QStringLiteral("port"), identity.port}}) {
        if (value.isEmpty())
            continue;
        xml.writeStartElement(QStringLiteral("property"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeAttribute(QStringLiteral("value"), value);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    for (const CaseResult& result : cases)
        writeCase(xml, suite, result);
    // Closes testsuite, then testsuites, before the document ends and the buffer is returned.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

} // namespace dravix::testplan

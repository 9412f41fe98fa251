/*
 * Joins the port, monitor, port selection and transmitter into one session that the window drives
 * by port number. Each run the monitor starts, and each clear it carries out, begins a new trace;
 * every reading taken and every command sent is added to that trace. For each of the two buttons
 * the session keeps pins and the last refusal line, which the tool tip shows and which also goes
 * to standard error. selectPort, requestClear and send call startUp first, so its reset always
 * comes before their work. Port errors from startUp and send leave as errorRaised.
 */
#include "terminalsession.h"

#include "linesettings.h"
#include "monitordisplay.h"

#include <QDateTime>

#include <cstdio>

namespace dravix {

// The monitor, selection and transmitter hold references to m_port, which is declared before them
// and so is built first.
TerminalSession::TerminalSession(MonitorDisplay& display, ConnectionView& view, QObject* parent)
    : QObject(parent), m_display(display), m_view(view), m_monitor(m_port, display),
      m_selection(m_port, m_monitor, display, view), m_transmit(m_port)
{
    // runStarted is emitted inside select, after selectPort has set m_selectingSource, so the new
    // run is traced under the new port's name.
    connect(&m_monitor, &ReceiveMonitor::runStarted, this, [this] {
        m_trace.startTrace(monotonicNanos(), QDateTime::currentDateTime(), m_selectingSource);
    });
    connect(&m_monitor, &ReceiveMonitor::cleared, this, [this] {
        // A clear keeps the current source, so the trace restarts together with the emptied
        // history.
        m_trace.startTrace(monotonicNanos(), QDateTime::currentDateTime(), m_trace.source());
    });
    connect(&m_monitor, &ReceiveMonitor::readingTaken, &m_trace, &TraceModel::addReading);
    connect(&m_selection, &PortSelection::refused, this,
            [this](int portNumber, const QString& line) {
                // The line stays until the next click on this button clears it, for portToolTip to
                // show.
                m_refusals.at(portNumber - 1) = line;
                Q_EMIT diagnostic(line);
            });
    connect(this, &TerminalSession::diagnostic, this, [](const QString& line) {
        // Flushed at once so the line reaches standard error even if the program ends soon after.
        std::fprintf(stderr, "dravix-terminal: %s\n", qPrintable(line));
        std::fflush(stderr);
    });
}

void TerminalSession::setDecimalSeparator(const QString& separator)
{
    m_monitor.setDecimalSeparator(separator);
}

template <typename Handler> void TerminalSession::reportErrors(Handler&& handler)
{
    try {
        handler();
    } catch (const PortError& error) {
        // The program goes on after the report: nothing has changed but the refused write.
        Q_EMIT errorRaised(error.number(), error.text());
    }
}

void TerminalSession::startUp()
{
    if (m_started)
        return;
    // Set before the reset runs, so a reset that raises an error is reported once and not tried
    // again.
    m_started = true;
    reportErrors([this] {
        m_view.setSendEnabled(false);
        m_port.setSettings(QString::fromLatin1(kDesignSettings));
        m_port.setInputLen(1);
        m_port.setInBufferCount(0);
        m_port.setOutBufferCount(0);
        resetToEmptyRows(m_display);
    });
}

void TerminalSession::shutDown()
{
    // Once the run is stopped, a turn that is still queued finds running() false and writes
    // nothing to the display.
    m_port.setPortOpen(false);
    m_monitor.stop();
}

void TerminalSession::selectPort(int portNumber)
{
    startUp();
    if (portNumber != 1 && portNumber != 2)
        return;
    // The previous refusal goes before the new attempt; a new failure sets it again through
    // refused.
    m_refusals.at(portNumber - 1).clear();
    // A run this selection starts is traced under the port's name.
    m_selectingSource = QStringLiteral("Comm Port %1 (%2)")
                            .arg(portNumber)
                            .arg(choosePort(portNumber, m_pins.at(portNumber - 1)).path);
    m_selection.select(portNumber, m_pins.at(portNumber - 1));
}

void TerminalSession::pinPort(int portNumber, const QString& device)
{
    if (portNumber == 1 || portNumber == 2)
        m_pins.at(portNumber - 1).commandLine = device;
}

void TerminalSession::choosePortDevice(int portNumber, const QString& device)
{
    if (portNumber == 1 || portNumber == 2)
        m_pins.at(portNumber - 1).menu = device;
}

QString TerminalSession::portToolTip(int portNumber) const
{
    if (portNumber != 1 && portNumber != 2)
        return {};
    const QList<SerialDevice> present = presentSerialDevices();
    // One device list feeds both choosePort and isPortPresent, so the tip describes a single
    // snapshot.
    const PortChoice choice = choosePort(portNumber, present, m_pins.at(portNumber - 1));
    QString tip = QStringLiteral("Opens %1").arg(choice.path);
    if (!isPortPresent(choice.path, present))
        tip += QStringLiteral(", which is not present");
    tip += QStringLiteral(" (%1)").arg(portSourceName(choice.source, portNumber));
    if (const QString& refusal = m_refusals.at(portNumber - 1); !refusal.isEmpty())
        tip += u'\n' + refusal;
    return tip;
}

QList<PortMenuEntry> TerminalSession::portMenu(int portNumber) const
{
    if (portNumber != 1 && portNumber != 2)
        return {};
    const QList<SerialDevice> present = presentSerialDevices();
    const PortChoice choice = choosePort(portNumber, present, m_pins.at(portNumber - 1));
    // In automatic mode only the Automatic entry is checked, even when its chosen path appears in
    // the list.
    const bool automatic = choice.source == PortSource::Automatic;
    QList<PortMenuEntry> entries{{QStringLiteral("Automatic"), {}, automatic}};
    bool listed = automatic;
    for (const SerialDevice& device : present) {
        const bool chosen = !automatic && device.path == choice.path;
        listed = listed || chosen;
        entries.append({portTitle(device), device.path, chosen});
    }
    // A pinned device Qt does not list (a pseudo-terminal, a by-id link) is still the choice.
    if (!listed) {
        // Added last and checked, labelled with its path and how it was chosen.
        entries.append(
            {QStringLiteral("%1 (%2)").arg(choice.path, portSourceName(choice.source, portNumber)),
             choice.path, true});
    }
    return entries;
}

void TerminalSession::requestClear()
{
    startUp();
    // Carried out at the run's next turn, or at the start of the next run when none is running.
    m_monitor.requestClear();
}

void TerminalSession::send(const Command& command)
{
    startUp();
    reportErrors([&] {
        // SEND replaces what an earlier SEND has not yet transmitted; a move pair never does.
        if (command.isText())
            m_transmit.dropUnsent();
        m_transmit.send(command);
        // Not marked when the write was refused.
        m_trace.addMark(monotonicNanos(), command.name());
    });
}

} // namespace dravix

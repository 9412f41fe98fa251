/*
 * Handles stop requests and closed output on POSIX: SIGINT and SIGTERM reach the event loop as a
 * readable descriptor, and SIGPIPE is ignored.
 */
#include "console.h"

#include "stopsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

namespace dravix {

void quitOnStopRequests()
{
    const int wakeUp = stopSignalPipe({SIGINT, SIGTERM});
    if (wakeUp < 0)
        return;
    auto* notifier =
        new QSocketNotifier(wakeUp, QSocketNotifier::Read, QCoreApplication::instance());
    // The notifier is its own context and is parented to the application, so it lives as long as
    // the application object.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [] { QCoreApplication::exit(0); });
}

void keepRunningWhenOutputCloses()
{
    std::signal(SIGPIPE, SIG_IGN);
}

void useBinaryStandardOutput() {}

} // namespace dravix

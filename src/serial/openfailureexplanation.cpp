/*
 * Turns a failed open into one line for the user. deviceHolder searches /proc on Linux for another
 * process that has the device open. explainOpenFailure builds the message from that holder, Qt's
 * error code and the platform naming. didNotOpen puts the user's name for the port in front of an
 * error's detail. A holder that is found overrides any error code, so the holder has to be looked
 * up before the explanation is built.
 */
#include "openfailureexplanation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dravix {

QString deviceHolder(const QString& path)
{
#ifdef Q_OS_LINUX
    // Linux names every open descriptor under /proc; elsewhere there is nothing to read.
    const QString device = QFileInfo(path).canonicalFilePath();
    if (device.isEmpty())
        return {};
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Skips this process, which may hold the device itself, and any entry that is not a
        // process number.
        if (pid == self || !pid.front().isDigit())
            continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) != device)
                continue;
            QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
            const QString name = comm.open(QIODevice::ReadOnly)
                                     ? QString::fromLocal8Bit(comm.readAll().trimmed())
                                     : QString();
            // The first matching descriptor wins; the name stays empty when comm cannot be read,
            // giving "process 1234 ()".
            return QStringLiteral("process %1 (%2)").arg(pid, name);
        }
    }
#else
    Q_UNUSED(path)
#endif
    return {};
}

QString didNotOpen(const QString& what, const PortError& error)
{
    return QStringLiteral("%1 did not open: %2")
        .arg(what, error.detail().isEmpty() ? error.text() : error.detail());
}

QString explainOpenFailure(QSerialPort::SerialPortError error, const QString& path,
                           const QString& qtReason, const QString& holder, const PortNaming& naming)
{
    // Qt reports a port that another Qt program holds as a permission error, so the holder,
    // when there is one, is the reason.
    if (!holder.isEmpty())
        return QStringLiteral("%1: in use by %2; close it there first").arg(path, holder);
    switch (error) {
    case QSerialPort::PermissionError:
        // Under the Windows naming a denied open means another program holds the port, so advice
        // about groups would mislead.
        if (naming.deniedMeansInUse)
            return QStringLiteral("%1: in use by another program; close it there first").arg(path);
        return QStringLiteral("%1: permission denied; add yourself to the group that owns it "
                              "(usually dialout: sudo usermod -aG dialout $USER), then log out "
                              "and in again")
            .arg(path);
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("%1: no such device; is the drive's adapter plugged in? "
                              "dravix-terminal --list-ports shows the ports there are, and "
                              "DRAVIX_PORT1 or DRAVIX_PORT2 picks one")
            .arg(path);
    default:
        break;
    }
    // Any other code passes Qt's own reason through after the path.
    return QStringLiteral("%1: %2").arg(path, qtReason);
}

} // namespace dravix

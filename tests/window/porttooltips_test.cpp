// The port buttons' tooltips: the device a click would open now, and why one did not.

#include "portlisting.h"
#include "windowharness.h"

#include <QApplication>
#include <QHelpEvent>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QToolTip>

#include <gtest/gtest.h>

namespace dravix::test {
namespace {

using test::WindowHarness;

TEST(Window, portButtonTooltipsNameTheDeviceAClickWouldOpenNow)
{
    WindowHarness harness;
    const auto tipOf = [](QRadioButton& button) {
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&button, &help);
        return QToolTip::text();
    };
    const test::PortMapping missing(2, test::missingDevice());
    const QString missingTip =
        QStringLiteral("Opens %1, which is not present (DRAVIX_PORT2)").arg(test::missingDevice());
    EXPECT_EQ(tipOf(harness.option(2)), missingTip);
    // A click that did not open the port: the reason waits in the tooltip, nothing is shown.
    harness.click(harness.option(2));
    EXPECT_FALSE(harness.option(2).isChecked());
    EXPECT_TRUE(harness.reports().empty());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(tipOf(harness.option(2))
                    .startsWith(missingTip + QStringLiteral("\nComm Port 2 did not open: ") +
                                test::missingDevice() + QStringLiteral(": ")))
        << tipOf(harness.option(2)).toStdString();

    // A device that is there: on POSIX any file (a pseudo-terminal, a by-id link), on Windows
    // only a port the system lists.
#ifdef Q_OS_WIN
    const QList<SerialDevice> listed = presentSerialDevices();
    if (listed.isEmpty())
        GTEST_SKIP() << "no COM port on this machine to name as present";
    const QString device = listed.first().path;
#else
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const QString device = file.fileName();
#endif
    const test::PortMapping present(1, device);
    EXPECT_EQ(tipOf(harness.option(1)), QStringLiteral("Opens %1 (DRAVIX_PORT1)").arg(device));
}

} // namespace
} // namespace dravix::test

// Start and close: the idle start, once, and a close request that ends the program.

#include "windowharness.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

namespace dravix::test {
namespace {

using test::WindowHarness;

TEST(CloseHandling, aCloseRequestWhileAnErrorIsReportedEndsTheProgram)
{
    // The real report, a message box, not the capturing one; and the program's own event
    // loop, which ends when the program would.
    MainWindow window;
    window.show();
    bool reportShown = false;
    QTimer::singleShot(0, &window, [&] {
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command7")),
                          Qt::LeftButton);
        const QWidgetList shown = QApplication::topLevelWidgets();
        reportShown = std::any_of(shown.begin(), shown.end(), [](QWidget* w) {
            return qobject_cast<QMessageBox*>(w) && w->isVisible();
        });
        // As the title bar's close button or the end of the session asks it.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window.windowHandle());
    });
    QTimer::singleShot(5000, &window, [] { QApplication::exit(2); });
    EXPECT_EQ(QApplication::exec(), 0) << "the program went on after the close request";
    EXPECT_TRUE(reportShown);
    EXPECT_FALSE(window.isVisible());
}

TEST(StartupReset, leavesTheTerminalIdle)
{
    WindowHarness harness;
    EXPECT_FALSE(harness.button("Command1").isEnabled());
    EXPECT_EQ(test::rowTexts(harness.hexList()), test::emptyRows());
    EXPECT_EQ(test::rowTexts(harness.decimalList()), test::emptyRows());
    EXPECT_TRUE(harness.control<QLineEdit>("Text1")->isEnabled());
    EXPECT_TRUE(harness.reports().empty());
}

TEST(StartupReset, runsOnlyOnTheFirstActivation)
{
    WindowHarness harness;
    harness.hexList().item(3)->setText(QStringLiteral("kept"));
    harness.button("Command1").setEnabled(true);
    // Another window takes the focus and gives it back, as switching applications would.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    harness.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window()));
    EXPECT_EQ(harness.hexList().item(3)->text(), QStringLiteral("kept"));
    EXPECT_TRUE(harness.button("Command1").isEnabled());
}

} // namespace
} // namespace dravix::test

// The error report: one message box at a time.

#include "mainwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace dravix::test {
namespace {

TEST(ErrorReport, showsOneBoxAtATime)
{
    // The real report, a message box.
    MainWindow window;
    window.show();
    auto* posMove = window.findChild<QPushButton*>(QStringLiteral("Command7"));
    const auto boxesShown = [] {
        const QWidgetList shown = QApplication::topLevelWidgets();
        return std::count_if(shown.begin(), shown.end(), [](QWidget* w) {
            return qobject_cast<QMessageBox*>(w) && w->isVisible();
        });
    };
    // No port open: each press is refused and reported.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(posMove, Qt::LeftButton);
    EXPECT_EQ(boxesShown(), 1);

    // Once closed, the next error has a box again.
    const QWidgetList shown = QApplication::topLevelWidgets();
    for (QWidget* w : shown) {
        if (qobject_cast<QMessageBox*>(w))
            w->close();
    }
    ASSERT_EQ(boxesShown(), 0);
    QTest::mouseClick(posMove, Qt::LeftButton);
    EXPECT_EQ(boxesShown(), 1);
}

} // namespace
} // namespace dravix::test

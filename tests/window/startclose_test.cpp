// The start: the idle terminal, once. A close request is tested on the real program, in
// closerequest_test.cpp.

#include "windowharness.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace dravix::test {
namespace {

using test::WindowHarness;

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

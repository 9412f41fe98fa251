// The window system's close request ends the real program whenever it meets an error report.
// The request goes in as a window manager sends it, on X and on Windows (tests/window/
// xdesktop.cpp, windowsdesktop.cpp). Holding the program still while its events queue up hands
// them to it in one batch, as a loaded machine does.

#include "designvalues.h"
#include "desktop.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace dravix::test {
namespace {

constexpr auto kReportTitle = "Dravix Terminal";

// The terminal as a user starts it, on that desktop.
class Terminal final
{
public:
    explicit Terminal(Desktop& desktop) : m_desktop(desktop)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        desktop.prepare(environment);
        // No real port is touched; the click raises its error with no port open anyway.
        environment.insert(QStringLiteral("DRAVIX_PORT1"), QStringLiteral("/dev/dravix-none-1"));
        environment.insert(QStringLiteral("DRAVIX_PORT2"), QStringLiteral("/dev/dravix-none-2"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(DRAVIX_TERMINAL_PATH), {});
    }
    ~Terminal()
    {
        resume();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    [[nodiscard]] bool pause()
    {
        m_paused = true;
        return m_desktop.pause(m_process.processId());
    }
    void resume()
    {
        if (m_paused)
            m_desktop.resume(m_process.processId());
        m_paused = false;
    }

    [[nodiscard]] bool endsWithin(std::chrono::milliseconds timeout)
    {
        return m_process.waitForFinished(static_cast<int>(timeout.count()));
    }
    [[nodiscard]] QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    [[nodiscard]] int exitCode() const { return m_process.exitCode(); }

private:
    Desktop& m_desktop;
    QProcess m_process;
    bool m_paused = false;
};

enum class Step { Pause, Press, Release, WaitForReport, Close, Resume };

struct CloseCase
{
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const CloseCase& closeCase, std::ostream* os)
{
    *os << closeCase.name;
}

class CloseRequest : public ::testing::TestWithParam<CloseCase>
{
};

TEST_P(CloseRequest, endsTheProgramWhateverTheErrorReportIsDoing)
{
    const std::unique_ptr<Desktop> desktop = Desktop::start();
    ASSERT_TRUE(desktop->up()) << "the desktop did not start";
    Terminal terminal(*desktop);
    std::optional<WindowId> window;
    ASSERT_TRUE(pollUntil([&] {
        return (window = desktop->shownWindow(kWindowTitle)).has_value();
    })) << "the terminal showed no window";

    // posmove lies right of the designed area: the window is widened to reach it, as a user
    // widens it.
    const auto& designs = controlDesigns();
    const auto posMove = std::find_if(designs.begin(), designs.end(), [](const ControlDesign& d) {
        return d.id == Control::Command7;
    });
    ASSERT_NE(posMove, designs.end());
    desktop->resize(*window, twipsToPixels(posMove->left + posMove->width) + 40,
                    twipsToPixels(kClientHeightTwips));
    desktop->movePointer(*window, twipsToPixels(posMove->left + posMove->width / 2),
                         twipsToPixels(posMove->top + posMove->height / 2));

    for (const Step step : GetParam().steps) {
        switch (step) {
        case Step::Pause:
            ASSERT_TRUE(terminal.pause());
            break;
        case Step::Press:
            desktop->pressButton();
            break;
        case Step::Release:
            desktop->releaseButton();
            break;
        case Step::WaitForReport:
            ASSERT_TRUE(pollUntil([&] { return desktop->shownWindow(kReportTitle).has_value(); }))
                << "posmove with no port open showed no error report";
            break;
        case Step::Close:
            desktop->requestClose(*window);
            break;
        case Step::Resume:
            terminal.resume();
            break;
        }
    }
    ASSERT_TRUE(terminal.endsWithin(std::chrono::seconds(5)))
        << "the program went on after the close request";
    EXPECT_EQ(terminal.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(terminal.exitCode(), 0);
}

using enum Step;
INSTANTIATE_TEST_SUITE_P(
    Orders, CloseRequest,
    ::testing::Values(
        CloseCase{"onceTheReportIsUp", {Press, Release, WaitForReport, Close}},
        // A loaded machine hands the program the click and the close together.
        CloseCase{"inOneBatchAfterTheClick", {Pause, Press, Release, Close, Resume}},
        CloseCase{"inOneBatchBetweenPressAndRelease", {Pause, Press, Close, Release, Resume}},
        CloseCase{"inOneBatchBeforeTheClick", {Pause, Close, Press, Release, Resume}}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

} // namespace
} // namespace dravix::test

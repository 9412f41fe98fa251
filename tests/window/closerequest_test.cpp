// The window system's close request ends the real program whenever it meets an error report.
// On a real X server (Xvfb) with no window manager, the test sends WM_DELETE_WINDOW itself, as
// a window manager does. Holding the program stopped while its events queue up hands them to
// it in one batch, as a loaded machine does.

#include "designvalues.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace dravix::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(20);
constexpr auto kReportTitle = "Dravix Terminal";

// Polls `done` until it holds or the time is up.
template <typename Done> [[nodiscard]] bool pollUntil(Done done, Clock::duration timeout = kTimeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

template <typename T> using XReply = std::unique_ptr<T, decltype(&std::free)>;

// Xvfb on a display of its own choosing, and a connection to it.
class XServer final
{
public:
    XServer()
    {
        m_xvfb.start(QStringLiteral(DRAVIX_XVFB_PATH),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        (void)pollUntil([&] {
            m_xvfb.waitForReadyRead(10);
            number += m_xvfb.readAllStandardOutput();
            return number.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
        });
        m_display = ":" + number.trimmed();
        m_connection = xcb_connect(m_display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection) == 0)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XServer()
    {
        xcb_disconnect(m_connection);
        m_xvfb.terminate();
        m_xvfb.waitForFinished();
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    [[nodiscard]] bool up() const { return m_root != XCB_NONE; }
    [[nodiscard]] const QByteArray& display() const { return m_display; }

    // A mapped top-level window with this title.
    [[nodiscard]] std::optional<xcb_window_t> shownWindow(const char* title) const
    {
        const XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr),
            &std::free);
        if (!tree)
            return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            if (isViewable(children[i]) && name(children[i]) == title)
                return children[i];
        }
        return std::nullopt;
    }

    void resize(xcb_window_t window, std::uint32_t width, std::uint32_t height)
    {
        const std::uint32_t size[] = {width, height};
        xcb_configure_window(m_connection, window,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        sync();
    }

    // The pointer to a point of the window, as a user moves it.
    void movePointer(xcb_window_t window, int x, int y)
    {
        const XReply<xcb_translate_coordinates_reply_t> root(
            xcb_translate_coordinates_reply(m_connection,
                                            xcb_translate_coordinates(m_connection, window, m_root,
                                                                      static_cast<std::int16_t>(x),
                                                                      static_cast<std::int16_t>(y)),
                                            nullptr),
            &std::free);
        ASSERT_TRUE(root);
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            root->dst_x, root->dst_y, 0);
        sync();
    }

    void button(std::uint8_t type)
    {
        xcb_test_fake_input(m_connection, type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

    // What a window manager sends when the title bar's close button is clicked.
    void sendDeleteWindow(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        sync();
    }

private:
    // Once the server answers, it has carried out every request before.
    void sync()
    {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    [[nodiscard]] xcb_atom_t atom(const char* name) const
    {
        const XReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0,
                                                  static_cast<std::uint16_t>(std::strlen(name)),
                                                  name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    [[nodiscard]] bool isViewable(xcb_window_t window) const
    {
        const XReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    [[nodiscard]] std::string name(xcb_window_t window) const
    {
        const XReply<xcb_get_property_reply_t> property(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr),
            &std::free);
        if (!property)
            return {};
        return {static_cast<const char*>(xcb_get_property_value(property.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(property.get()))};
    }

    QProcess m_xvfb;
    QByteArray m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

// The terminal as a user starts it, on that display.
class Terminal final
{
public:
    explicit Terminal(const QByteArray& display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // No session bus, as the test's X server has none: looking for one by autolaunch
        // leaks a buffer in libdbus, which the sanitizer build's exit status would carry.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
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

    // Stopped, it handles nothing: what the window system sends it waits in its queue.
    [[nodiscard]] bool pause()
    {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
        m_paused = true;
        return pollUntil([this] { return state() == 'T'; });
    }
    void resume()
    {
        if (m_paused)
            ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
        m_paused = false;
    }

    [[nodiscard]] bool endsWithin(std::chrono::milliseconds timeout)
    {
        return m_process.waitForFinished(static_cast<int>(timeout.count()));
    }
    [[nodiscard]] QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    [[nodiscard]] int exitCode() const { return m_process.exitCode(); }

private:
    // The process state letter in /proc/PID/stat.
    [[nodiscard]] char state() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return '?';
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : '?';
    }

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
    XServer server;
    ASSERT_TRUE(server.up()) << "Xvfb did not start";
    Terminal terminal(server.display());
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(pollUntil([&] { return (window = server.shownWindow(kWindowTitle)).has_value(); }))
        << "the terminal showed no window";

    // posmove lies right of the designed area: the window is widened to reach it, as a user
    // widens it.
    const auto& designs = controlDesigns();
    const auto posMove = std::find_if(designs.begin(), designs.end(), [](const ControlDesign& d) {
        return d.id == Control::Command7;
    });
    ASSERT_NE(posMove, designs.end());
    server.resize(*window,
                  static_cast<std::uint32_t>(twipsToPixels(posMove->left + posMove->width) + 40),
                  static_cast<std::uint32_t>(twipsToPixels(kClientHeightTwips)));
    server.movePointer(*window, twipsToPixels(posMove->left + posMove->width / 2),
                       twipsToPixels(posMove->top + posMove->height / 2));

    for (const Step step : GetParam().steps) {
        switch (step) {
        case Step::Pause:
            ASSERT_TRUE(terminal.pause());
            break;
        case Step::Press:
            server.button(XCB_BUTTON_PRESS);
            break;
        case Step::Release:
            server.button(XCB_BUTTON_RELEASE);
            break;
        case Step::WaitForReport:
            ASSERT_TRUE(pollUntil([&] { return server.shownWindow(kReportTitle).has_value(); }))
                << "posmove with no port open showed no error report";
            break;
        case Step::Close:
            server.sendDeleteWindow(*window);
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

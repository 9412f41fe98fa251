// The desktop on Linux: an X server (Xvfb) of the test's own, with no window manager, so the
// test sends WM_DELETE_WINDOW itself as a window manager does, and clicks through XTEST.

#include "desktop.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dravix::test {
namespace {

// The replies xcb hands back are malloc'd and the caller owns them, so each one is held in a
// unique_ptr that releases it with std::free.
template <typename T> using XReply = std::unique_ptr<T, decltype(&std::free)>;

// The process state letter in /proc/PID/stat.
[[nodiscard]] char processState(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : '?';
}

// Xvfb on a display of its own choosing, and a connection to it.
class XDesktop final : public Desktop
{
public:
    XDesktop()
    {
        // With -displayfd 1, Xvfb picks a free display number itself and writes it, then a
        // newline, to its standard output. No number is guessed, so no other server can clash with
        // it.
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
        // m_root is set only when the connection has no error, so a server that never came up
        // shows as up() returning false. The constructor itself does not throw.
        if (xcb_connection_has_error(m_connection) == 0)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XDesktop() override
    {
        // Closes the connection before stopping the server, then waits for Xvfb to exit so no
        // server outlives the test.
        xcb_disconnect(m_connection);
        m_xvfb.terminate();
        m_xvfb.waitForFinished();
    }
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    [[nodiscard]] bool up() const override { return m_root != XCB_NONE; }

    void prepare(QProcessEnvironment& environment) const override
    {
        // Points the program at this private server and forces Qt's xcb platform. WAYLAND_DISPLAY
        // is removed so that a host session's compositor is not chosen instead.
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // No session bus, as this X server has none: looking for one by autolaunch leaks a
        // buffer in libdbus, which the sanitizer build's exit status would carry.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    }

    [[nodiscard]] std::optional<WindowId> shownWindow(const char* title) const override
    {
        // Without a window manager nothing is reparented, so a top-level window is a direct child
        // of the root. Only those children are searched. The first viewable one whose WM_NAME
        // bytes equal the title exactly is returned.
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

    // With no window manager, the X window is the client area.
    void resize(WindowId window, int width, int height) override
    {
        const std::uint32_t size[] = {static_cast<std::uint32_t>(width),
                                      static_cast<std::uint32_t>(height)};
        // Sets the window's own size, which here is the client area. sync() then makes the server
        // carry out the request before this returns.
        xcb_configure_window(m_connection, static_cast<xcb_window_t>(window),
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        sync();
    }

    void movePointer(WindowId window, int x, int y) override
    {
        // Converts the window-relative point to root coordinates, since XTEST motion is given
        // relative to the root. X coordinates are 16-bit, hence the casts. If the window is gone
        // there is no reply, and the pointer is left where it was.
        const XReply<xcb_translate_coordinates_reply_t> root(
            xcb_translate_coordinates_reply(
                m_connection,
                xcb_translate_coordinates(m_connection, static_cast<xcb_window_t>(window), m_root,
                                          static_cast<std::int16_t>(x),
                                          static_cast<std::int16_t>(y)),
                nullptr),
            &std::free);
        if (!root)
            return;
        // A detail of 0 makes the motion absolute, to the given root position.
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            root->dst_x, root->dst_y, 0);
        sync();
    }

    void pressButton() override { button(XCB_BUTTON_PRESS); }
    void releaseButton() override { button(XCB_BUTTON_RELEASE); }

    void requestClose(WindowId window) override
    {
        // This is the ClientMessage a window manager sends. Its type is WM_PROTOCOLS, with
        // WM_DELETE_WINDOW in the first word and a timestamp in the second. An empty event mask
        // delivers it to the client that created the window.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window);
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        sync();
    }

    [[nodiscard]] bool pause(qint64 processId) override
    {
        ::kill(static_cast<pid_t>(processId), SIGSTOP);
        // SIGSTOP is delivered asynchronously, so the process counts as paused only once /proc
        // reports it stopped ('T').
        return pollUntil([processId] { return processState(processId) == 'T'; });
    }
    void resume(qint64 processId) override { ::kill(static_cast<pid_t>(processId), SIGCONT); }

private:
    void button(std::uint8_t type)
    {
        // A detail of 1 is the first (left) button. The press or release happens wherever
        // movePointer left the pointer.
        xcb_test_fake_input(m_connection, type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

    // Once the server answers, it has carried out every request before.
    void sync()
    {
        // GetInputFocus is a cheap round trip. Waiting for its reply is the barrier described
        // above.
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
        // Interns the atom, creating it if the server lacks it. A failed request yields
        // XCB_ATOM_NONE.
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
        // Asks for at most 256 32-bit units (1024 bytes) of WM_NAME, of any type. A longer title
        // comes back cut short, and a missing reply gives an empty name.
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
    // The connection is non-null only after the constructor's xcb_connect. m_root stays XCB_NONE
    // unless that connection succeeded.
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

} // namespace

std::unique_ptr<Desktop> Desktop::start()
{
    return std::make_unique<XDesktop>();
}

} // namespace dravix::test

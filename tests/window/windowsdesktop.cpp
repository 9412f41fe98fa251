// The desktop on Windows, and on Wine's: the one the test runs on. The click goes in through
// SendInput as a user's does, and the close request is the WM_SYSCOMMAND SC_CLOSE that the
// title bar's close button posts, as Wine posts it for the X window manager's WM_DELETE_WINDOW.

#include "desktop.h"

#include <QString>

#include <windows.h>

namespace dravix::test {
namespace {

[[nodiscard]] HWND handle(WindowId window)
{
    return reinterpret_cast<HWND>(window);
}

// A shown top-level window that EnumWindows meets and `matches` takes.
template <typename Matches> [[nodiscard]] HWND findWindow(Matches matches)
{
    struct Search
    {
        Matches& matches;
        HWND found = nullptr;
    } search{matches};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(data);
            if (!IsWindowVisible(window) || !search.matches(window))
                return TRUE;
            search.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// NtSuspendProcess and NtResumeProcess: what a debugger holds a whole process with.
[[nodiscard]] bool callOnProcess(const char* function, qint64 processId)
{
    using ProcessCall = LONG(NTAPI*)(HANDLE);
    const auto call = reinterpret_cast<ProcessCall>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), function)));
    const HANDLE process =
        OpenProcess(PROCESS_SUSPEND_RESUME, FALSE, static_cast<DWORD>(processId));
    if (call == nullptr || process == nullptr)
        return false;
    const bool done = call(process) >= 0;
    CloseHandle(process);
    return done;
}

class WindowsDesktop final : public Desktop
{
public:
    [[nodiscard]] bool up() const override { return true; }

    // The tests may run offscreen; the program must show real windows.
    void prepare(QProcessEnvironment& environment) const override
    {
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }

    [[nodiscard]] std::optional<WindowId> shownWindow(const char* title) const override
    {
        const QString wanted = QString::fromLatin1(title);
        // GetWindowText reads another process's caption without asking that process.
        const HWND found = findWindow([&](HWND window) {
            wchar_t text[256] = {};
            const int length = GetWindowTextW(window, text, 256);
            return QString::fromWCharArray(text, length) == wanted;
        });
        if (found == nullptr)
            return std::nullopt;
        return reinterpret_cast<WindowId>(found);
    }

    void resize(WindowId window, int width, int height) override
    {
        RECT outer{};
        RECT client{};
        GetWindowRect(handle(window), &outer);
        GetClientRect(handle(window), &client);
        SetWindowPos(handle(window), nullptr, 0, 0,
                     width + (outer.right - outer.left) - client.right,
                     height + (outer.bottom - outer.top) - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void movePointer(WindowId window, int x, int y) override
    {
        POINT point{x, y};
        ClientToScreen(handle(window), &point);
        SetCursorPos(point.x, point.y);
    }

    void pressButton() override { button(MOUSEEVENTF_LEFTDOWN); }
    void releaseButton() override { button(MOUSEEVENTF_LEFTUP); }

    void requestClose(WindowId window) override
    {
        PostMessageW(handle(window), WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    // Held once its windows answer nothing: Wine's hold takes effect a moment after the call.
    [[nodiscard]] bool pause(qint64 processId) override
    {
        const HWND window = findWindow([processId](HWND candidate) {
            DWORD owner = 0;
            GetWindowThreadProcessId(candidate, &owner);
            return owner == static_cast<DWORD>(processId);
        });
        if (window == nullptr || !callOnProcess("NtSuspendProcess", processId))
            return false;
        return pollUntil([window] {
            return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 50, nullptr) == 0;
        });
    }
    void resume(qint64 processId) override { (void)callOnProcess("NtResumeProcess", processId); }

private:
    static void button(DWORD flags)
    {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        SendInput(1, &input, sizeof input);
    }
};

} // namespace

std::unique_ptr<Desktop> Desktop::start()
{
    return std::make_unique<WindowsDesktop>();
}

} // namespace dravix::test

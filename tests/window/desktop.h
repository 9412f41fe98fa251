#pragma once

#include <QProcessEnvironment>
#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

namespace dravix::test {

using WindowId = std::uintptr_t;
using Clock = std::chrono::steady_clock;

// Polls `done` until it holds or the time is up; for waits on other processes, with no event
// loop of the test's own to run.
template <typename Done>
[[nodiscard]] bool pollUntil(Done done, Clock::duration timeout = std::chrono::seconds(20))
{
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The window system a user's program runs on, driven as a user and a window manager drive it:
// windows found by title, the pointer, the close request, and holding a program still.
class Desktop
{
public:
    virtual ~Desktop() = default;

    // A desktop of its own where the platform allows one: X's server is started for the test.
    [[nodiscard]] static std::unique_ptr<Desktop> start();

    [[nodiscard]] virtual bool up() const = 0;
    // What a program started here needs in its environment to show its windows here.
    virtual void prepare(QProcessEnvironment& environment) const = 0;

    // A shown top-level window with this title.
    [[nodiscard]] virtual std::optional<WindowId> shownWindow(const char* title) const = 0;
    // Sized as a user sizes it: the window's client area becomes width × height.
    virtual void resize(WindowId window, int width, int height) = 0;
    // The pointer to this point of the window's client area.
    virtual void movePointer(WindowId window, int x, int y) = 0;
    virtual void pressButton() = 0;
    virtual void releaseButton() = 0;
    // What the window manager sends when the title bar's close button is clicked.
    virtual void requestClose(WindowId window) = 0;

    // Held, a program handles nothing: what the window system sends it waits in its queue.
    [[nodiscard]] virtual bool pause(qint64 processId) = 0;
    virtual void resume(qint64 processId) = 0;

protected:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
};

} // namespace dravix::test

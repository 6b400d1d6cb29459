#pragma once

// A virtual X server for the tests of the screen presenter: Xvfb, started
// with a display number of its own choosing (so that parallel tests never
// share one) and ended by its process id. Without Xvfb, or when it does not
// come up within a few seconds, IsRunning is false and the test skips.
//
// The server never resets (-noreset). By default an X server resets when
// its last client disconnects, and while it resets it drops every client
// that connects: a test that stops the presenter (its display, the only
// client) and starts it again at once would find its new connection closed
// whenever the reset is still running, which on a busy machine it often is.

#include <csignal>
#include <string>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Tavrel {
namespace GUI {
namespace Testing {

class CVirtualScreen
{
public:
    // The screen's width x height x depth, as Xvfb takes it.
    explicit CVirtualScreen(const char* geometry = "1920x1080x24")
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry, "-nolisten", "tcp",
                   "-nocursor", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        if (m_pid < 0)
        {
            close(pipeEnds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd waiting = {pipeEnds[0], POLLIN, 0};
        while (poll(&waiting, 1, 10000) > 0)
        {
            char c;
            if (read(pipeEnds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(pipeEnds[0]);
        if (!number.empty())
            m_display = ":" + number;
        else
            Stop();
    }

    ~CVirtualScreen() { Stop(); }
    CVirtualScreen(const CVirtualScreen&) = delete;
    CVirtualScreen& operator=(const CVirtualScreen&) = delete;

    bool IsRunning() const { return !m_display.empty(); }
    const char* GetDisplayName() const { return m_display.c_str(); }

private:
    void Stop()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        m_display.clear();
    }

    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace Testing
} // namespace GUI
} // namespace Tavrel

// tavrel-host plugin editor on a real display: the built program shows the
// product's editor in a window of the presenter tests' own Xvfb. The window
// is the editor's size plus the host's header, its pixels are those of the
// program's --snapshot of the same state once it played silence (the host
// plays silence while the window is open and nothing else plays), a click
// on a switch (made by the server's test extension where its library is
// installed, else an X event sent to the window as the presenter tests send
// theirs) toggles the switch's parameter, and closing the host window ends
// the command. While the window is open the host keeps rendering: a played
// sound lights the meters, which go dark once it has ended and stay lit
// while it loops, and a transfer curve point dragged while nothing plays
// takes the curve along. Without Xvfb the tests skip.

#include "gui/macos/tests/support/VirtualScreen.h"
#include "tools/host/RTASEditorCommandLine.h"
#include "tools/tests/support/HostTestSupport.h"
// After the headers that bring GoogleTest in: the X headers define None.
#include "gui/macos/tests/support/XButtonEvents.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Tavrel::Tools::Testing::CScratchFolder;
using Tavrel::Tools::Testing::WaitFor;

// How long a run's windows may take to appear: a sanitizer's build of the
// program starting on a busy machine can take a minute.
const double kShowSeconds = 120;

const char* const kProgram = TAVREL_HOST_PROGRAM;
const char* const kProductModule = TAVREL_RTAS_MODULE;
const char* const kHostTitle = "tavrel-host editor";
// The screen shows the very pixels of the snapshot: both come from the same
// backing images, copied as they are.
const int kTolerance = 0;

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// One run of the program on the virtual display, its output and errors in
// files of the folder; ended by its process id if it is still running when
// it goes.
class CProgramRun
{
public:
    CProgramRun(const CScratchFolder& folder, const std::string& name, const std::vector<std::string>& arguments,
                const std::string& display)
        : m_out(folder.File(name + ".out")), m_err(folder.File(name + ".err"))
    {
        const std::string variable = "DISPLAY=" + display;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0)
                ::_exit(126);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::putenv(const_cast<char*>(variable.c_str()));
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(kProgram));
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(kProgram, argv.data());
            ::_exit(127);
        }
    }
    ~CProgramRun()
    {
        if (m_pid > 0 && !Wait(0))
        {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;

    // Whether the program ended within that many seconds; its exit code is
    // then in code.
    bool Wait(double seconds)
    {
        if (m_ended)
            return true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;)
        {
            int status = 0;
            if (m_pid <= 0 || ::waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_ended = true;
                code = m_pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::string Out() const { return ReadText(m_out); }
    std::string Err() const { return ReadText(m_err); }

    int code = -1;

private:
    std::string m_out;
    std::string m_err;
    pid_t m_pid = -1;
    bool m_ended = false;
};

// An image as 0xRRGGBB pixels, row by row.
struct SPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

SPicture ReadPNG(const std::string& path)
{
    SPicture picture;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_flush(surface);
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFFu);
    }
    cairo_surface_destroy(surface);
    return picture;
}

// What the screen shows in that rectangle: the windows stacked as they are
// (no compositor runs on the virtual server).
SPicture ReadScreen(Display* display, int left, int top, int width, int height)
{
    SPicture picture;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFul));
    XDestroyImage(image);
    return picture;
}

// The pixels of two pictures of one size whose colours differ in a channel
// by more than the tolerance (antialiasing only).
int CountDifferences(const SPicture& a, const SPicture& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8)
        {
            const int d = static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance)
            {
                ++count;
                break;
            }
        }
    return count;
}

struct SWindow
{
    Window id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The mapped top-level X windows, bottom first.
std::vector<SWindow> ShownWindows(Display* display)
{
    std::vector<SWindow> shown;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return shown;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            shown.push_back({children[i], attributes.x, attributes.y, attributes.width, attributes.height});
    }
    if (children != nullptr)
        XFree(children);
    return shown;
}

std::string WindowName(Display* display, Window window)
{
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) != 0 && name != nullptr)
    {
        text = name;
        XFree(name);
    }
    return text;
}

// The bounding box of the first band of rows, from the top, in which two
// pictures differ.
bool FirstChangedBox(const SPicture& a, const SPicture& b, int& left, int& top, int& right, int& bottom)
{
    top = -1;
    bottom = -1;
    left = a.width;
    right = -1;
    for (int row = 0; row < a.height; ++row)
    {
        bool changed = false;
        for (int column = 0; column < a.width; ++column)
            if (a.At(column, row) != b.At(column, row))
            {
                changed = true;
                left = std::min(left, column);
                right = std::max(right, column);
            }
        if (changed && top < 0)
            top = row;
        if (changed)
            bottom = row;
        else if (top >= 0)
            break;
    }
    return top >= 0;
}

// The centre of the first band of rows, from the top, in which the two
// pictures differ: the control whose look changed, above its value text.
bool FirstChangedPlace(const SPicture& a, const SPicture& b, int& x, int& y)
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (!FirstChangedBox(a, b, left, top, right, bottom))
        return false;
    x = (left + right) / 2;
    y = (top + bottom) / 2;
    return true;
}

// A press of the first button at one point of the screen, the pointer
// moved to another (in steps of a few pixels) and the release there, made
// by the server itself through its test extension when its client library
// is installed (so the events go to whichever window is in front there);
// false otherwise. The library's two calls are looked up at run time: the
// build needs no headers of it.
bool DragOnScreen(Display* display, int x0, int y0, int x1, int y1)
{
    using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
    using FakeButton = int (*)(Display*, unsigned, Bool, unsigned long);
    static void* const library = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    const auto motion = reinterpret_cast<FakeMotion>(::dlsym(library, "XTestFakeMotionEvent"));
    const auto button = reinterpret_cast<FakeButton>(::dlsym(library, "XTestFakeButtonEvent"));
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (motion == nullptr || button == nullptr || !XQueryExtension(display, "XTEST", &opcode, &event, &error))
        return false;
    motion(display, DefaultScreen(display), x0, y0, 0);
    button(display, Button1, True, 0);
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 5;
    for (int i = 1; i <= steps; ++i)
        motion(display, DefaultScreen(display), x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, 0);
    motion(display, DefaultScreen(display), x1, y1, 0);
    button(display, Button1, False, 0);
    XFlush(display);
    return true;
}

bool ClickOnScreen(Display* display, int x, int y) { return DragOnScreen(display, x, y, x, y); }

// The same drag sent to the window as events of its own, at places in the
// window.
void SendDrag(Display* display, Window window, int x0, int y0, int x1, int y1)
{
    Tavrel::GUI::Testing::SendXButton(display, window, ButtonPress, Button1, x0, y0);
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 5;
    for (int i = 1; i <= steps; ++i)
    {
        XEvent event = {};
        event.xmotion.type = MotionNotify;
        event.xmotion.display = display;
        event.xmotion.window = window;
        event.xmotion.root = DefaultRootWindow(display);
        event.xmotion.x = x0 + (x1 - x0) * i / steps;
        event.xmotion.y = y0 + (y1 - y0) * i / steps;
        event.xmotion.state = Button1Mask;
        event.xmotion.same_screen = True;
        XSendEvent(display, window, True, PointerMotionMask | Button1MotionMask, &event);
    }
    Tavrel::GUI::Testing::SendXButton(display, window, ButtonRelease, Button1, x1, y1);
}

void SendClick(Display* display, Window window, int x, int y) { SendDrag(display, window, x, y, x, y); }

void SendClose(Display* display, Window window) { Tavrel::GUI::Testing::SendXCloseRequest(display, window); }

class RTASPluginEditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_screen = std::make_unique<Tavrel::GUI::Testing::CVirtualScreen>();
        if (!m_screen->IsRunning())
            GTEST_SKIP() << "Xvfb is not available";
        m_display = XOpenDisplay(m_screen->GetDisplayName());
        ASSERT_NE(m_display, nullptr);
    }

    void TearDown() override
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
        m_screen.reset();
    }

    std::vector<std::string> Arguments(std::vector<std::string> extra) const
    {
        std::vector<std::string> arguments = {"plugin", "editor", kProductModule, "--user-root", m_root.GetPath()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    // Half a second of silence, mono as the window's first effect type:
    // what the window's host plays while nothing else plays.
    const std::string& Silence()
    {
        if (m_silence.empty())
        {
            m_silence = m_sounds.File("silence.wav");
            EXPECT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(
                m_silence, Tavrel::Tools::Testing::MakeConstant(1, 22050, 0.0f), 44100));
        }
        return m_silence;
    }

    // The host's window of a run and the editor's in front of it, once
    // both are shown; false (with a failure) when they are not there
    // within kShowSeconds.
    bool FindWindows(CProgramRun& run, SWindow& host, SWindow& editor)
    {
        std::vector<SWindow> windows;
        const bool shown = WaitFor([&] {
            windows = ShownWindows(m_display);
            return windows.size() >= 2 || run.Wait(0);
        }, kShowSeconds);
        if (!shown || windows.size() != 2 || WindowName(m_display, windows[0].id) != kHostTitle)
        {
            ADD_FAILURE() << windows.size() << " windows: " << run.Err();
            return false;
        }
        host = windows[0];
        editor = windows[1];
        return true;
    }

    // Closes the host's window; the command then ends.
    void Close(CProgramRun& run, const SWindow& host)
    {
        SendClose(m_display, host.id);
        EXPECT_TRUE(run.Wait(30)) << "the command goes on after its window closed";
        EXPECT_EQ(run.code, 0) << run.Err();
    }

    // The program's picture of the editor after the settings.
    SPicture Snapshot(const std::string& name, const std::vector<std::string>& settings, std::string& out)
    {
        const std::string png = m_folder.File(name + ".png");
        std::vector<std::string> extra = {"--snapshot", png};
        extra.insert(extra.end(), settings.begin(), settings.end());
        CProgramRun run(m_folder, name, Arguments(extra), m_screen->GetDisplayName());
        EXPECT_TRUE(run.Wait(60)) << name;
        EXPECT_EQ(run.code, 0) << name << ": " << run.Err();
        out = run.Out();
        return ReadPNG(png);
    }

    std::unique_ptr<Tavrel::GUI::Testing::CVirtualScreen> m_screen;
    Display* m_display = nullptr;
    CScratchFolder m_folder;
    CScratchFolder m_root;
    CScratchFolder m_sounds;
    std::string m_silence;
};

// The pixels of a picture that show a lit level meter.
int LitMeterPixels(const SPicture& picture)
{
    return static_cast<int>(std::count_if(picture.pixels.begin(), picture.pixels.end(),
                                          &Tavrel::Tools::Testing::IsLitMeterGreen));
}

// How many pixels of a box differ between two pictures of one size.
int CountDifferencesIn(const SPicture& a, const SPicture& b, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            count += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return count;
}

TEST_F(RTASPluginEditorWindowTest, TheWindowIsTheSnapshotAClickTogglesASwitchAndClosingEndsTheCommand)
{
    std::string out;
    const SPicture off = Snapshot("off", {"--play", Silence()}, out);
    int width = 0;
    int height = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "Wrote the editor (%d x %d)", &width, &height), 2) << out;
    const int header = Tavrel::Tools::kEditorHeaderHeight;
    ASSERT_EQ(off.width, width);
    ASSERT_EQ(off.height, height + header);
    std::string ignored;
    const SPicture on = Snapshot("on", {"--set", "Bypass=On", "--play", Silence()}, ignored);
    ASSERT_EQ(on.width, off.width);
    ASSERT_EQ(on.height, off.height);
    // Where the Bypass switch is: the top of what its setting changes.
    int switchX = 0;
    int switchY = 0;
    ASSERT_TRUE(FirstChangedPlace(off, on, switchX, switchY)) << "Bypass=On changes the picture";

    CProgramRun shown(m_folder, "shown", Arguments({}), m_screen->GetDisplayName());
    // The host's window, then the editor's over it below the header.
    std::vector<SWindow> windows;
    ASSERT_TRUE(WaitFor([&] {
        windows = ShownWindows(m_display);
        return windows.size() >= 2 || shown.Wait(0);
    }, kShowSeconds)) << "no windows: " << shown.Err();
    ASSERT_EQ(windows.size(), 2u) << shown.Err();
    // Bottom first: the host's window (its title names it), the editor's
    // in front of it.
    EXPECT_EQ(WindowName(m_display, windows[0].id), kHostTitle) << "the host's window is behind the editor's";
    const bool hostFirst = WindowName(m_display, windows[0].id) == kHostTitle;
    const SWindow host = windows[hostFirst ? 0 : 1];
    const SWindow editor = windows[hostFirst ? 1 : 0];
    EXPECT_EQ(WindowName(m_display, host.id), kHostTitle);
    EXPECT_EQ(host.width, width);
    EXPECT_EQ(host.height, height + header);
    EXPECT_EQ(editor.width, width);
    EXPECT_EQ(editor.height, height);
    EXPECT_EQ(editor.x, host.x);
    EXPECT_EQ(editor.y, host.y + header);

    // What the screen shows of the host window is the snapshot.
    SPicture screen;
    const bool same = WaitFor([&] {
        screen = ReadScreen(m_display, host.x, host.y, host.width, host.height);
        return CountDifferences(screen, off, kTolerance) == 0;
    }, 10);
    EXPECT_TRUE(same) << CountDifferences(screen, off, kTolerance) << " pixels differ from the snapshot";

    // A click on Bypass: the window shows what Bypass=On shows.
    const bool byServer = ClickOnScreen(m_display, host.x + switchX, host.y + switchY);
    if (!byServer)
        SendClick(m_display, editor.id, switchX, switchY - header);
    RecordProperty("click", byServer ? "test extension" : "sent event");
    const bool toggled = WaitFor([&] {
        screen = ReadScreen(m_display, host.x, host.y, host.width, host.height);
        return CountDifferences(screen, on, kTolerance) == 0;
    }, 10);
    EXPECT_TRUE(toggled) << CountDifferences(screen, on, kTolerance) << " pixels differ from the snapshot with Bypass=On, "
                         << CountDifferences(screen, off, kTolerance) << " from the one before";

    // The host window's close box ends the command.
    SendClose(m_display, host.id);
    ASSERT_TRUE(shown.Wait(30)) << "the command goes on after its window closed";
    EXPECT_EQ(shown.code, 0) << shown.Err();
    EXPECT_TRUE(ShownWindows(m_display).empty());
}


// While the window is open the host plays: a looped sound keeps the level
// meters lit (also long after the sound's length: each loop starts it
// again), and a sound played once leaves them dark once it has ended. (Its
// order of blocks, the sound then silence, is the playback's own test's.)
TEST_F(RTASPluginEditorWindowTest, APlayedSoundLightsTheMetersWhileItLoopsAndLeavesThemDarkOnceItEnds)
{
    const std::string sine = m_sounds.File("sine.wav");
    ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(sine, Tavrel::Tools::Testing::MakeSine(1, 44100, 44100, 440, 1.0),
                                                       44100));
    SPicture screen;
    {
        CProgramRun looped(m_folder, "looped", Arguments({"--play", sine, "--loop"}), m_screen->GetDisplayName());
        SWindow host;
        SWindow editor;
        ASSERT_TRUE(FindWindows(looped, host, editor));
        const auto lit = [&] {
            screen = ReadScreen(m_display, host.x, host.y, host.width, host.height);
            return LitMeterPixels(screen) > 100;
        };
        EXPECT_TRUE(WaitFor(lit, 30)) << LitMeterPixels(screen) << " lit pixels";
        // Three times the sound's length later.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        EXPECT_TRUE(lit()) << LitMeterPixels(screen) << " lit pixels while the sound loops";
        Close(looped, host);
    }
    {
        CProgramRun once(m_folder, "once", Arguments({"--play", sine}), m_screen->GetDisplayName());
        SWindow host;
        SWindow editor;
        ASSERT_TRUE(FindWindows(once, host, editor));
        EXPECT_TRUE(WaitFor([&] {
            screen = ReadScreen(m_display, host.x, host.y, host.width, host.height);
            return LitMeterPixels(screen) == 0;
        }, 30)) << LitMeterPixels(screen) << " lit pixels after the sound ended";
        Close(once, host);
    }
}

// A transfer curve point dragged while nothing plays takes the curve along:
// the response graph then shows what a snapshot of the point's new place
// shows once the effect rendered a block, the curve through the point. The
// point is X+ Down, set halfway up the curve's diagonal (alone there: the
// curve stays the diagonal) and dragged down past the bottom of its range,
// which bends the curve's upper half.
TEST_F(RTASPluginEditorWindowTest, ATransferCurvePointDraggedWhileNothingPlaysTakesTheCurveAlong)
{
    const std::vector<std::string> halfway = {"--set", "X+ Down=0.5", "--set", "Y+ Down=0.5"};
    std::vector<std::string> arguments = halfway;
    arguments.insert(arguments.end(), {"--play", Silence()});
    std::string ignored;
    const SPicture diagonal = Snapshot("diagonal", {"--play", Silence()}, ignored);
    const SPicture rest = Snapshot("rest", arguments, ignored);
    const SPicture dropped =
        Snapshot("dropped", {"--set", "X+ Down=0.5", "--set", "Y+ Down=0", "--play", Silence()}, ignored);
    ASSERT_EQ(rest.width, diagonal.width);
    ASSERT_EQ(rest.width, dropped.width);
    ASSERT_EQ(rest.height, dropped.height);
    // The point's handle: the first band that its place halfway changes
    // (its knobs lie further down).
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    ASSERT_TRUE(FirstChangedBox(diagonal, rest, left, top, right, bottom)) << "the point shows halfway";
    EXPECT_LE(right - left, 12) << "only the handle moved";
    EXPECT_LE(bottom - top, 12) << "only the handle moved";
    const int handleX = (left + right) / 2;
    const int handleY = (top + bottom) / 2;
    // What the drag changes of the graph.
    ASSERT_TRUE(FirstChangedBox(rest, dropped, left, top, right, bottom)) << "Y+ Down=0 changes the picture";

    CProgramRun shown(m_folder, "shown", Arguments(halfway), m_screen->GetDisplayName());
    SWindow host;
    SWindow editor;
    ASSERT_TRUE(FindWindows(shown, host, editor));
    SPicture screen;
    EXPECT_TRUE(WaitFor([&] {
        screen = ReadScreen(m_display, host.x, host.y, host.width, host.height);
        return CountDifferences(screen, rest, kTolerance) == 0;
    }, 30)) << CountDifferences(screen, rest, kTolerance) << " pixels differ from the snapshot at rest";

    // 150 pixels down: far past the 55 of the point's range.
    const int header = Tavrel::Tools::kEditorHeaderHeight;
    if (!DragOnScreen(m_display, host.x + handleX, host.y + handleY, host.x + handleX, host.y + handleY + 150))
        SendDrag(m_display, editor.id, handleX, handleY - header, handleX, handleY - header + 150);
    const bool followed = WaitFor([&] {
        screen = ReadScreen(m_display, host.x, host.y, host.width, host.height);
        return CountDifferencesIn(screen, dropped, left, top, right, bottom) == 0;
    }, 30);
    EXPECT_TRUE(followed) << CountDifferencesIn(screen, dropped, left, top, right, bottom)
                          << " pixels of the graph differ from the snapshot with Y+ Down=0, "
                          << CountDifferencesIn(screen, rest, left, top, right, bottom) << " from the one at rest";
    Close(shown, host);
}
} // namespace

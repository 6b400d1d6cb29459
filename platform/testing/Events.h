#pragma once

// Test input for the application layer: events made as AppKit makes them,
// sent through the application's own event path (platform/appkit's), host
// windows, backing pixels, and the answers to alerts and other modal runs.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/appkit/Controls.h"
#include "platform/appkit/EventPosting.h"

namespace Tavrel {
namespace Platform {
namespace Testing {

// The application's own event making and posting, under the names the
// tests use.
using Platform::MakeFlagsChangedEvent;
using Platform::MakeKeyEvent;
using Platform::MakeMouseEvent;
using Platform::MakeScrollWheelEvent;
inline void Post(NSEvent* event) { PostEvent(event); }
using CEventInjector = CWindowInput;

// A window to host content in tests: borderless, its content (a plain
// NSView) `width` x `height` with its bottom-left corner at (x, y) on the
// screen, ordered in and key, kept when closed. One reference, the
// caller's.
NSWindow* MakeHostWindow(int width, int height, CGFloat x = 100, CGFloat y = 100);

// A pixel of a window's backing image: premultiplied components.
struct CPixel
{
    unsigned a;
    unsigned r;
    unsigned g;
    unsigned b;

    bool operator==(const CPixel& other) const
    {
        return a == other.a && r == other.r && g == other.g && b == other.b;
    }
    bool operator!=(const CPixel& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const CPixel& pixel)
{
    return out << "argb(" << pixel.a << ", " << pixel.r << ", " << pixel.g << ", " << pixel.b << ")";
}

// The backing's pixel at a point of the content (top-left origin, y
// downwards); all zero outside the backing or without one.
CPixel GetBackingPixel(NSWindow* window, int x, int y);
// Runs the window's display pass now.
void DisplayWindow(NSWindow* window);

// While it lives, answers every modal run that starts (an alert's above
// all), one queued answer per run, in order. A run with no answer queued is
// left to end by itself (an alert's time-out).
class CModalResponder : public NSApplication::IModalObserver
{
public:
    struct CShown
    {
        bool isAlert;
        std::string messageText;
        std::string informativeText;
        NSUInteger style;
        std::vector<std::string> buttons;
    };

    CModalResponder();
    ~CModalResponder() override;
    CModalResponder(const CModalResponder&) = delete;
    CModalResponder& operator=(const CModalResponder&) = delete;

    // The next run: the alert's button at that index is clicked.
    void PressButton(int index);
    // The next run stops with that code.
    void StopWith(NSInteger code);
    // The next run gets no answer.
    void LeaveOpen();
    // The next run: the script runs with the run's window once the run has
    // started (it may type, click, choose in menus); whatever it leaves
    // open stays open.
    void Run(std::function<void(NSWindow*)> script);

    // What each modal run showed, in order.
    const std::vector<CShown>& GetShown() const { return m_shown; }

private:
    void OnModalRunStarted(NSWindow* window) override;

    struct CAnswer
    {
        enum class EKind
        {
            kPress,
            kStop,
            kNone,
            kScript
        } kind;
        NSInteger value;
        std::function<void(NSWindow*)> script;
    };
    std::vector<CAnswer> m_answers;
    std::vector<CShown> m_shown;
};

// While it lives, chooses in every menu that is tracked (pop-up buttons,
// context menus): one queued answer per tracking, in order. Without an
// answer the menu is dismissed.
class CMenuResponder : public NSMenu::ITracker
{
public:
    CMenuResponder();
    ~CMenuResponder() override;
    CMenuResponder(const CMenuResponder&) = delete;
    CMenuResponder& operator=(const CMenuResponder&) = delete;

    // The next tracking chooses the item at the path: an index in the
    // tracked menu, then in the sub-menu of that item, and so on.
    void Choose(std::vector<int> path);
    // The next tracking is dismissed.
    void Dismiss();

    // The item titles of each tracked menu, in order.
    const std::vector<std::vector<std::string>>& GetShown() const { return m_shown; }
    // The run-loop mode that was current while each menu was tracked.
    const std::vector<std::string>& GetModes() const { return m_modes; }
    // The indices of the items shown checked in each tracked menu.
    const std::vector<std::vector<int>>& GetChecked() const { return m_checked; }
    // Where each tracked context menu was shown: the frame in its view's
    // coordinates (empty for a menu not shown by a pop-up cell).
    const std::vector<NSRect>& GetFrames() const { return m_frames; }

private:
    NSMenuItem* ChooseItem(NSMenu* menu) override;

    std::vector<std::vector<int>> m_answers; // empty path: dismiss
    std::vector<std::vector<std::string>> m_shown;
    std::vector<std::string> m_modes;
    std::vector<std::vector<int>> m_checked;
    std::vector<NSRect> m_frames;
};

// What a window's tool tips say at a point of its content (top-left origin):
// whether a tip rectangle holds the point, whether its owner answered with
// a text, and the text.
struct CToolTipAnswer
{
    bool found;
    bool answered;
    std::string text;
};
CToolTipAnswer RequestToolTip(NSWindow* window, int x, int y);

} // namespace Testing
} // namespace Platform
} // namespace Tavrel

/*
 * Helpers for tests that drive windows, menus and modal runs without a user. The two responders
 * register themselves when built and take queued answers: a test queues them first, then the modal
 * run or menu tracking calls back, and the responder records what was shown before it uses up one
 * answer. The free functions make a host window, run its display pass, read back a pixel and ask
 * for a tool tip.
 */
#include "platform/testing/Events.h"

#include <algorithm>

#include "platform/corefoundation/Clock.h"
#include "platform/corefoundation/RunLoop.h"

namespace Tavrel {
namespace Platform {
namespace Testing {

NSWindow* MakeHostWindow(int width, int height, CGFloat x, CGFloat y)
{
    NSWindow* window = Send<NSWindow*>(Send<id>(NSWindow::GetNativeClass(), "alloc"),
                                       "initWithContentRect:styleMask:backing:defer:",
                                       NSMakeRect(x, y, static_cast<CGFloat>(width), static_cast<CGFloat>(height)),
                                       NSUInteger(NSBorderlessWindowMask), NSUInteger(NSBackingStoreBuffered), YES);
    if (window == nullptr)
        return nullptr;
    // Without this, AppKit's default would release the window on close and take away the caller's
    // reference.
    Send<void>(window, "setReleasedWhenClosed:", NO);
    Send<void>(window, "makeKeyAndOrderFront:", nullptr);
    return window;
}

CPixel GetBackingPixel(NSWindow* window, int x, int y)
{
    const std::uint32_t* pixels = window != nullptr ? window->GetBackingPixels() : nullptr;
    // A null window also ends here, since it leaves pixels null; the size checks may therefore use
    // window freely.
    if (pixels == nullptr || x < 0 || y < 0 || x >= window->GetBackingWidth() || y >= window->GetBackingHeight())
        return CPixel{0, 0, 0, 0};
    // The stride counts bytes and may exceed width times 4, hence the byte pointer. With a stride
    // of 64, pixel (3, 2) lies at 2 * 64 + 3 * 4 = 140.
    const std::uint32_t word =
        *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(pixels)
                                                + static_cast<std::ptrdiff_t>(y) * window->GetBackingStride()
                                                + static_cast<std::ptrdiff_t>(x) * 4);
    // Alpha is the top byte: 0x80402010 gives a 128, r 64, g 32, b 16.
    return CPixel{(word >> 24) & 0xFF, (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
}

// Draws only what is marked as needing display; call it before GetBackingPixel to see pending
// changes.
void DisplayWindow(NSWindow* window) { Send<void>(window, "displayIfNeeded"); }

CModalResponder::CModalResponder() { NSApplication::SetModalObserver(this); }

// Clears the observer whoever set it, so two responders must not be alive at once.
CModalResponder::~CModalResponder() { NSApplication::SetModalObserver(nullptr); }

void CModalResponder::PressButton(int index) { m_answers.push_back(CAnswer{CAnswer::EKind::kPress, index, nullptr}); }

void CModalResponder::StopWith(NSInteger code) { m_answers.push_back(CAnswer{CAnswer::EKind::kStop, code, nullptr}); }

// Takes a turn in the queue, so later answers stay in step: LeaveOpen and then PressButton(0)
// leaves the first run alone and clicks in the second.
void CModalResponder::LeaveOpen() { m_answers.push_back(CAnswer{CAnswer::EKind::kNone, 0, nullptr}); }

void CModalResponder::Run(std::function<void(NSWindow*)> script)
{
    m_answers.push_back(CAnswer{CAnswer::EKind::kScript, 0, std::move(script)});
}

void CModalResponder::OnModalRunStarted(NSWindow* window)
{
    CShown shown{false, "", "", 0, {}};
    NSAlert* alert = NSAlert::FromWindow(window);
    if (alert != nullptr)
    {
        shown.isAlert = true;
        shown.messageText = alert->GetMessageText();
        shown.informativeText = alert->GetInformativeText();
        shown.style = alert->GetAlertStyle();
        for (NSButton* button : alert->GetButtons())
            shown.buttons.push_back(button->GetTitle());
    }
    // Recorded before any answer acts, so a run started by a script is listed after the run that
    // started it.
    m_shown.push_back(shown);
    if (m_answers.empty())
        return;
    // Copied and removed before it is carried out: a script may start another modal run, which
    // re-enters this function, takes the next answer and changes the vector.
    const CAnswer answer = m_answers.front();
    m_answers.erase(m_answers.begin());
    switch (answer.kind)
    {
    case CAnswer::EKind::kPress:
        // The index is checked only now, when the buttons are known. If it does not fit, or the
        // window is no alert, the answer is used up and nothing is clicked.
        if (alert != nullptr && answer.value >= 0
            && static_cast<std::size_t>(answer.value) < alert->GetButtons().size())
            Send<void>(alert->GetButtons()[static_cast<std::size_t>(answer.value)], "performClick:", nullptr);
        break;
    case CAnswer::EKind::kStop:
        Send<void>(NSApplication::GetShared(), "stopModalWithCode:", answer.value);
        break;
    case CAnswer::EKind::kNone:
        break;
    case CAnswer::EKind::kScript:
        if (answer.script)
            answer.script(window);
        break;
    }
}

CMenuResponder::CMenuResponder() { NSMenu::SetTracker(this); }

CMenuResponder::~CMenuResponder() { NSMenu::SetTracker(nullptr); }

void CMenuResponder::Choose(std::vector<int> path) { m_answers.push_back(std::move(path)); }

void CMenuResponder::Dismiss() { m_answers.push_back(std::vector<int>()); }

// Adds one entry to each of the four record lists, even when the menu is dismissed, so the same
// index in all of them means the same tracking.
NSMenuItem* CMenuResponder::ChooseItem(NSMenu* menu)
{
    std::vector<std::string> titles;
    std::vector<int> checked;
    for (NSMenuItem* item : menu->GetItems())
    {
        // The title is not yet added, so the size is this item's index. Any state but 0 counts,
        // the mixed state included.
        if (item->GetState() != 0)
            checked.push_back(static_cast<int>(titles.size()));
        titles.push_back(item->GetTitle());
    }
    m_shown.push_back(titles);
    m_checked.push_back(checked);
    NSPopUpButtonCell* cell = NSPopUpButtonCell::GetTracking();
    m_frames.push_back(cell != nullptr ? cell->GetLastFrame() : NSRect{{0, 0}, {0, 0}});
    const CFRunLoopMode mode = CFRunLoopCopyCurrentMode(CFRunLoopGetCurrent());
    m_modes.push_back(mode != nullptr ? mode : "");
    if (m_answers.empty())
        return nullptr;
    const std::vector<int> path = m_answers.front();
    m_answers.erase(m_answers.begin());
    NSMenuItem* item = nullptr;
    NSMenu* current = menu;
    // Path {2, 0} takes item 2, then item 0 of its sub-menu. A bad index, or a further step from
    // an item without a sub-menu, dismisses the menu; an empty path skips the loop and does the
    // same.
    for (int index : path)
    {
        if (current == nullptr || index < 0 || static_cast<std::size_t>(index) >= current->GetItems().size())
            return nullptr;
        item = current->GetItems()[static_cast<std::size_t>(index)];
        current = item->GetSubmenu();
    }
    return item;
}

CToolTipAnswer RequestToolTip(NSWindow* window, int x, int y)
{
    CToolTipAnswer answer{false, false, ""};
    const NSPoint point = CEventInjector(window).ToWindow(x, y);
    // The leading :: is needed because this function hides the global one of the same name.
    NSString* text = ::RequestToolTip(window, point, answer.found);
    if (text != nullptr)
    {
        answer.answered = true;
        answer.text = text->GetUTF8();
        // The text is copied into the answer first, as it may be gone after this release.
        text->Release();
    }
    return answer;
}

} // namespace Testing
} // namespace Platform
} // namespace Tavrel

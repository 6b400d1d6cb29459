/*
 * Checks framework windows against their native windows: how they are made, closed, owned, run
 * modally, moved, focused and filled with content. A test sets up a window object, calls
 * CreateNative, acts through the framework, the platform or injected input, and then compares the
 * state, the counted notifications and the log. The framework object and the native window have
 * separate lives, so tests that look at a native window after its close retain it first. Framework
 * positions are measured down from the top of the screen, platform frames up from the bottom.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/ViewHelpers.h"
#include "gui/macos/tests/support/TestWidget.h"
#include "gui/macos/tests/support/TestWindow.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using namespace Tavrel::Platform;
using Kind = Tavrel::GUI::Testing::CTestWindow::EKind;

namespace {

class NativeWindowTest : public CWindowTest
{
};

// An owner window that counts the key-downs it gets and may send each back
// to the window it came from.
int s_ownerKeys = 0;
// Null means that nothing is sent back. It is shared by the whole process, so a test that sets it
// has to clear it again.
id s_echoTo = nullptr;

void OwnerKeyDown(id, SEL, id event)
{
    // Counted before the echo, so a key that goes round in a circle shows up as a count above 1.
    ++s_ownerKeys;
    if (s_echoTo != nullptr)
        Send<void>(s_echoTo, "sendEvent:", event);
}

Class GetKeyOwnerClass()
{
    // Made once, because a runtime class name can be registered only once per process.
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSWindow::GetNativeClass(), "NativeWindowTest_KeyOwner", 0);
        AddMethod(c, "keyDown:", &OwnerKeyDown);
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

// The caller owns the window through the reference from alloc and has to release it.
NSWindow* MakeKeyOwner()
{
    NSWindow* window = Send<NSWindow*>(Send<id>(GetKeyOwnerClass(), "alloc"),
                                       "initWithContentRect:styleMask:backing:defer:", NSMakeRect(0, 0, 100, 100),
                                       NSUInteger(NSTitledWindowMask | NSClosableWindowMask),
                                       NSUInteger(NSBackingStoreBuffered), YES);
    // Without this, closing the window would use up the caller's reference and the later Release
    // would be one too many.
    Send<void>(window, "setReleasedWhenClosed:", NO);
    return window;
}

// Gives null when the window has no such button, as with a borderless one. The kinds 0, 1 and 2
// are close, miniaturise and zoom.
NSButton* Button(NSWindow* window, NSUInteger kind) { return Send<NSButton*>(window, "standardWindowButton:", kind); }

} // namespace

// --- Creation -----------------------------------------------------------------------

TEST_F(NativeWindowTest, StyleFlagsAndCreationOperationsMakeTheirKindOfWindow)
{
    // Buttons: 'v' visible and enabled, 'd' visible and disabled, 'h' hidden,
    // '-' none.
    struct
    {
        Kind kind;
        unsigned flags;
        bool panel;
        // The platform's style bits added up: titled 1, closable 2, miniaturisable 4, resizable 8,
        // utility 16. So 19 is a titled, closable utility panel, and 11 a titled, closable,
        // resizable window. Flags 0xA1 and 0x25 both give 11 and still differ in their zoom
        // button, so the mask alone does not describe the result.
        NSUInteger mask;
        const char* buttons; // close, miniaturise, zoom
    } cases[] = {
        {Kind::kStyle, 0x61, true, 19, "vhh"},
        {Kind::kStyle, 0x67, true, 31, "vvv"},
        {Kind::kStyle, 0x63, true, 23, "vvh"},
        {Kind::kStyle, 0x60, true, 17, "hhh"},
        {Kind::kStyle, 0x21, false, 3, "vdd"},
        {Kind::kStyle, 0xA1, false, 11, "vdd"},
        {Kind::kStyle, 0x25, false, 11, "vdv"},
        {Kind::kStyle, 0x00, false, 0, "---"},
        {Kind::kStyle, 0x18, false, 0, "---"},
        {Kind::kWindow, 0, false, 3, "vdd"},
        {Kind::kPanel, 0, true, 19, "vhh"},
        {Kind::kPanelWithoutClose, 0, true, 17, "dhh"},
    };
    for (const auto& c : cases)
    {
        CTestWindow* window = AddWindow(c.kind, c.flags);
        window->SetSize(Core::C2DSize(200, 100));
        ASSERT_TRUE(window->CreateNative(nullptr)) << c.flags;
        NSWindow* native = window->Native();
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(Send<bool>(native, "isKindOfClass:", NSPanel::GetNativeClass()), c.panel) << c.flags;
        EXPECT_EQ(Send<NSUInteger>(native, "styleMask"), c.mask) << c.flags;
        std::string buttons;
        // The loop order gives the order of the letters in `buttons`.
        for (NSUInteger kind = 0; kind < 3; ++kind)
        {
            NSButton* button = Button(native, kind);
            // The order of the tests matters: a missing button must not be asked anything, and a
            // hidden one counts as 'h' whether or not it is enabled.
            buttons += button == nullptr                  ? '-'
                       : Send<bool>(button, "isHidden")   ? 'h'
                       : Send<bool>(button, "isEnabled") ? 'v'
                                                          : 'd';
        }
        EXPECT_EQ(buttons, c.buttons) << std::hex << c.flags << " kind " << int(c.kind);
        EXPECT_NE(std::string(object_getClassName(native)).find("CWindow_"), std::string::npos);
        // The way back from the native window to its framework object has to work as soon as it
        // has been created.
        EXPECT_EQ(GetWindowFromNativeWindow(native), static_cast<IWindow*>(window));
    }
}

TEST_F(NativeWindowTest, WhatIsSetBeforeCreationIsTheNewWindows)
{
    CTestWindow* window = AddWindow();
    window->SetPosition(Core::C2DPoint(100, 50));
    window->SetSize(Core::C2DSize(200, 122));
    window->SetTitle("Before");
    window->SetOpacity(0.5f);
    window->SetVisible(false);
    window->SetEnabled(false);
    // Before creation the size reads as 0 x 0 although one was set, while position and title
    // already give back what was set. The size is kept all the same and shows up in the frame once
    // the window exists.
    EXPECT_EQ(window->GetSize(), Core::C2DSize(0, 0));
    EXPECT_EQ(window->GetPosition(), Core::C2DPoint(100, 50));
    EXPECT_STREQ(window->GetTitle(), "Before");
    EXPECT_TRUE(window->IsTransparent());
    EXPECT_EQ(window->GetSystemRectangle(), Core::C2DRectangle());

    ASSERT_TRUE(window->CreateNative(nullptr));
    NSWindow* native = window->Native();
    // The frame's top-left corner is 100 right of and 50 below the screen's.
    const NSRect frame = native->GetFrame();
    EXPECT_EQ(frame.origin.x, 100);
    // The top edge is compared, since the platform's origin is the bottom-left corner: 50 below
    // 1079 is 1029, which puts the origin at 1029 - 122 = 907.
    EXPECT_EQ(frame.origin.y + frame.size.height, 1079 - 50);
    EXPECT_EQ(frame.size.width, 200);
    EXPECT_EQ(frame.size.height, 122);
    EXPECT_EQ(window->GetSize(), Core::C2DSize(200, 122));
    EXPECT_EQ(window->GetPosition(), Core::C2DPoint(100, 50));
    // The content in the platform's screen coordinates, below the title bar.
    EXPECT_EQ(window->GetSystemRectangle(), Core::C2DRectangle(100, 1029 - 122, 200, 100));
    // The title bar takes 22 of the frame's 122, which leaves 100 for the content.
    EXPECT_EQ(window->GetSystemSize(), Core::C2DSize(200, 100));
    // Creating the window must not show it after SetVisible(false).
    EXPECT_FALSE(native->IsOrderedIn());
    EXPECT_STREQ(native->GetTitle(), "Before");
    EXPECT_FLOAT_EQ(native->GetAlpha(), 0.5f);
    EXPECT_EQ(window->log, std::vector<std::string>{"create 100 50 200 122"});

    // Once it exists, the native window answers.
    Send<void>(native, "setFrameOrigin:", NSMakePoint(10, 500));
    // The frame is still 122 high, so an origin at 500 puts the top at 622 and the framework's y
    // at 1079 - 622 = 457.
    EXPECT_EQ(window->GetPosition(), Core::C2DPoint(10, 1079 - 622));
    NSString* title = NSString::Create("Native");
    Send<void>(native, "setTitle:", title);
    // The window keeps the title by itself, so the test gives up its own reference before reading
    // it back.
    title->Release();
    EXPECT_STREQ(window->GetTitle(), "Native");
    window->SetVisible(true);
    EXPECT_TRUE(window->IsShown());
}

TEST_F(NativeWindowTest, OpacityIsClampedAndNotifiedOnChangeOnly)
{
    CTestWindow* window = AddWindow();
    ASSERT_TRUE(window->CreateNative(nullptr));
    // Each row starts from what the previous one stored, beginning with 1. So 2.0 is clamped to no
    // change, the first 0.5 notifies and the second does not, and NaN leaves 0.5 in place, on the
    // native window too.
    struct
    {
        float set;
        float stored;
        int notifications;
    } cases[] = {
        {2.0f, 1.0f, 0},   {-1.0f, 0.0f, 1}, {0.5f, 0.5f, 1},
        {0.5f, 0.5f, 0},   {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0},
    };
    for (const auto& c : cases)
    {
        CCounted opacity(window->GetOpacityEventProvider());
        window->SetOpacity(c.set);
        EXPECT_EQ(window->GetOpacity(), c.stored) << c.set;
        EXPECT_FLOAT_EQ(window->Native()->GetAlpha(), c.stored) << c.set;
        EXPECT_EQ(opacity.Count(), c.notifications) << c.set;
    }
    // The last stored value is 0.5, so neither the framework nor the native window may count as
    // opaque.
    EXPECT_TRUE(window->IsTransparent());
    EXPECT_FALSE(OSX::IsWindowOpaque(window->Native()));
}

TEST_F(NativeWindowTest, EnablingStaysWithTheFrameworkObject)
{
    CTestWindow* window = AddWindow();
    ASSERT_TRUE(window->CreateNative(nullptr));
    CCounted enabled(window->GetEnabledChangedEvent());
    window->SetEnabled(false);
    // Repeats the state already set; the count of 1 below shows that it is not notified.
    window->SetEnabled(false);
    EXPECT_FALSE(window->IsEnabled());
    EXPECT_EQ(enabled.Count(), 1);
    // The native window keeps working: its close button stays enabled.
    EXPECT_TRUE(Send<bool>(Button(window->Native(), NSWindowCloseButton), "isEnabled"));
}

TEST_F(NativeWindowTest, AVetoedCreationLeavesNoWindowAndFailedOnesNoClass)
{
    CTestWindow* window = AddWindow();
    window->acceptCreation = false;
    // The number of ordered windows before the attempt. Comparing against it, and not against
    // zero, allows for windows that other code has open.
    const int windows = static_cast<int>(NSApplication::GetShared()->GetOrderedWindows().size());
    EXPECT_FALSE(window->CreateNative(nullptr));
    EXPECT_FALSE(window->HasSystemObject());
    EXPECT_EQ(static_cast<int>(NSApplication::GetShared()->GetOrderedWindows().size()), windows);
    // The refusal leaves nothing behind in the object: the same one can be created afterwards.
    window->acceptCreation = true;
    EXPECT_TRUE(window->CreateNative(nullptr));
    // Creating again replaces the native window.
    NSWindow* first = window->Native();
    // Keeps the first native window alive, so its address cannot be reused by the second.
    // Otherwise the comparison of the two pointers could fail by chance.
    first->Retain();
    EXPECT_TRUE(window->CreateNative(nullptr));
    EXPECT_NE(window->Native(), first);
    EXPECT_EQ(OSX::GetBoundWindow(first), nullptr);
    EXPECT_FALSE(first->IsOrderedIn());
    first->Release();
}

// --- Closing ------------------------------------------------------------------------

TEST_F(NativeWindowTest, CloseBoxAndEscapeCloseHideOrPassOnAsTheWindowIsSet)
{
    enum class EAction
    {
        kCloseBox,
        kEscape
    };
    // Each row sets the two options, says whether there is an owner, and lists what the action has
    // to leave behind. Hiding on close applies to the close box only: the last row shows Escape
    // leaving such a window visible.
    struct
    {
        const char* name;
        bool hideOnClose;
        bool closeOnEscape;
        bool owner;
        EAction action;
        // Whether the native window survives. Where it does not, the log has to hold exactly one
        // "close".
        bool keepsNative;
        bool visible;
        // Only the close box raises the closed event. Closing by Escape destroys the native window
        // too, but shows up in `systemObject` alone.
        int closed;
        int systemObject;
        // An Escape that the window does not use itself goes on to its owner as a key; the row
        // that closes on Escape also has an owner, which hears nothing.
        int ownerKeys;
    } cases[] = {
        {"close box, hide on close", true, false, false, EAction::kCloseBox, true, false, 0, 0, 0},
        {"close box", false, false, false, EAction::kCloseBox, false, false, 1, 1, 0},
        {"close box with an owner", false, false, true, EAction::kCloseBox, false, false, 1, 1, 0},
        {"Escape, close on Escape", false, true, true, EAction::kEscape, false, false, 0, 1, 0},
        {"Escape with an owner", false, false, true, EAction::kEscape, true, true, 0, 0, 1},
        {"Escape alone", false, false, false, EAction::kEscape, true, true, 0, 0, 0},
        {"Escape, hide on close", true, false, false, EAction::kEscape, true, true, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        NSWindow* owner = c.owner ? MakeKeyOwner() : nullptr;
        s_ownerKeys = 0;
        CTestWindow* window = AddWindow();
        window->SetHideOnClose(c.hideOnClose);
        window->SetCloseOnEscape(c.closeOnEscape);
        ASSERT_TRUE(window->CreateNative(owner));
        // Removes the create entry, so the comparison below sees only what the action caused.
        window->log.clear();
        CCounted closed(window->GetClosedEventProvider());
        CCounted systemObject(window->GetSystemObjectEventProvider());
        CCounted visible(window->GetVisibleEventProvider());
        NSWindow* native = window->Native();
        // The action may close and release the native window. This reference keeps it valid for
        // the checks and is the one that remains in the retain count below.
        native->Retain();
        if (c.action == EAction::kCloseBox)
            ClickCloseBox(native);
        else
            Platform::Testing::CEventInjector(native).KeyDown(27);
        EXPECT_EQ(window->HasSystemObject(), c.keepsNative) << c.name;
        EXPECT_EQ(native->IsOrderedIn(), c.visible) << c.name;
        // Once the native window is gone, IsVisible answers from the stored flag, which closing
        // does not clear. A closed window therefore reads as visible, while a hidden one reads as
        // not visible.
        EXPECT_EQ(window->IsVisible(), c.visible || !c.keepsNative) << c.name;
        EXPECT_EQ(closed.Count(), c.closed) << c.name;
        EXPECT_EQ(systemObject.Count(), c.systemObject) << c.name;
        EXPECT_EQ(s_ownerKeys, c.ownerKeys) << c.name;
        EXPECT_EQ(window->log, c.keepsNative ? std::vector<std::string>{} : std::vector<std::string>{"close"})
            << c.name;
        // A closed native window is no longer bound, and was released by its close.
        if (!c.keepsNative)
        {
            EXPECT_EQ(OSX::GetBoundWindow(native), nullptr) << c.name;
            EXPECT_EQ(native->GetRetainCount(), 1) << c.name;
        }
        native->Release();
        if (owner != nullptr)
        {
            // The owner is closed first and released afterwards; MakeKeyOwner arranged that
            // closing leaves the reference alone.
            Send<void>(owner, "close");
            owner->Release();
        }
    }
}

TEST_F(NativeWindowTest, AKeyTheOwnerSendsBackIsNotForwardedAgain)
{
    NSWindow* owner = MakeKeyOwner();
    CTestWindow* window = AddWindow();
    ASSERT_TRUE(window->CreateNative(owner));
    s_ownerKeys = 0;
    // Closes the circle: the window forwards the key to its owner, and the owner sends the same
    // event back to the window.
    s_echoTo = window->Native();
    Platform::Testing::CEventInjector(window->Native()).KeyDown(u'a');
    // Cleared before the second key, so that one goes to the owner without an echo and is counted
    // once.
    s_echoTo = nullptr;
    // One, because the returned key is not forwarded a second time. Without that rule window and
    // owner would pass it between them without end.
    EXPECT_EQ(s_ownerKeys, 1);
    // The flag is down again: the next key goes to the owner too.
    Platform::Testing::CEventInjector(window->Native()).KeyDown(u'b');
    EXPECT_EQ(s_ownerKeys, 2);
    window->DestroySystemObject();
    owner->Release();
}

TEST_F(NativeWindowTest, AnOwnersCloseDestroysItsWindowsAndAChildClosesWithItsParent)
{
    NSWindow* owner = AddHostWindow();
    // Set before the two windows are attached, so they have a level to be raised to.
    Send<void>(owner, "setLevel:", NSInteger(4));
    CTestWindow* owned = AddWindow();
    CTestWindow* child = AddWindow(Kind::kBorderless);
    ASSERT_TRUE(owned->CreateNative(owner));
    ASSERT_TRUE(child->CreateNative(nullptr));
    // The child is attached after its creation, while the other window gets its owner in
    // CreateNative. Both ways have to give the same level and the same fate.
    child->SetParent(owner, true);
    // Both are raised to their owner's level.
    EXPECT_EQ(owned->Native()->GetLevel(), 4);
    EXPECT_EQ(child->Native()->GetLevel(), 4);
    EXPECT_EQ(OSX::GetOwnerWindow(owned->Native()), static_cast<void*>(owner));
    // For a window, GetNativeWindow names the window it belongs to, not its own native window.
    EXPECT_EQ(owned->GetNativeWindow(), static_cast<void*>(owner));
    EXPECT_EQ(child->GetNativeWindow(), static_cast<void*>(owner));

    CCounted ownedGone(owned->GetSystemObjectEventProvider());
    CCounted childGone(child->GetSystemObjectEventProvider());
    Send<void>(owner, "close");
    EXPECT_FALSE(owned->HasSystemObject());
    EXPECT_FALSE(child->HasSystemObject());
    // Once each, even though the owner's close could reach a window both as a notification and
    // through its parent.
    EXPECT_EQ(ownedGone.Count(), 1);
    EXPECT_EQ(childGone.Count(), 1);
}

TEST_F(NativeWindowTest, AWindowOnALowerParentKeepsItsLevel)
{
    NSWindow* owner = AddHostWindow();
    CTestWindow* window = AddWindow();
    ASSERT_TRUE(window->CreateNative(nullptr));
    // Higher than the owner's level. Attaching raises a window to its owner's level but must not
    // lower it.
    Send<void>(window->Native(), "setLevel:", NSInteger(8));
    window->SetOwnerWindow(owner);
    EXPECT_EQ(window->Native()->GetLevel(), 8);
    // Leaving the owner stops listening to it.
    window->SetOwnerWindow(nullptr);
    // The window no longer belongs to this owner, so the close must not take it along.
    Send<void>(owner, "close");
    EXPECT_TRUE(window->HasSystemObject());
}

TEST_F(NativeWindowTest, DeletingTheObjectClosesItsWindowEvenFromItsCloseCallback)
{
    CTestWindow* window = AddWindow();
    ASSERT_TRUE(window->CreateNative(nullptr));
    NSWindow* native = window->Native();
    native->Retain();
    DeleteWindow(window);
    EXPECT_FALSE(native->IsOrderedIn());
    EXPECT_EQ(OSX::GetBoundWindow(native), nullptr);
    // Only the test's own reference is left, so deleting the object has given back everything it
    // held.
    EXPECT_EQ(native->GetRetainCount(), 1);
    native->Release();

    // The events target's close callback deletes the window object while the
    // close box's close runs: the rest of the close leaves the object alone.
    CTestWindow* doomed = AddWindow();
    ASSERT_TRUE(doomed->CreateNative(nullptr));
    NSWindow* doomedNative = doomed->Native();
    doomedNative->Retain();
    // The callback deletes the object, so the fixture must not delete it again.
    ForgetWindow(doomed);
    // The pointer is captured by value, and the delete is all the callback does: the function
    // object is stored in the window and goes with it.
    doomed->afterClose = [doomed] { delete doomed; };
    ClickCloseBox(doomedNative);
    // The close goes on to its end on the native side, although the framework object was deleted
    // halfway through.
    EXPECT_FALSE(doomedNative->IsOrderedIn());
    EXPECT_EQ(OSX::GetBoundWindow(doomedNative), nullptr);
    doomedNative->Release();
}

// --- Modal runs --------------------------------------------------------------------

TEST_F(NativeWindowTest, SetModalTwiceRunsOneLoopAndOffStopsIt)
{
    CTestWindow* window = AddWindow();
    ASSERT_TRUE(window->CreateNative(nullptr));
    Platform::Testing::CModalResponder responder;
    // Prepares the answer before the run starts. A modal loop blocks its caller, so without it the
    // Advance below would not come back.
    responder.StopWith(NSRunStoppedResponse);
    window->SetModal(true);
    window->SetModal(true);
    // The run starts from the main run loop, not inside the call.
    EXPECT_TRUE(responder.GetShown().empty());
    Platform::Testing::Advance(1);
    // Two calls, one run: the second finds the window already set to modal.
    EXPECT_EQ(responder.GetShown().size(), 1u);
    // The run has been stopped by its answer, yet the setting stays on until SetModal(false).
    EXPECT_TRUE(window->IsModal());

    // Off, then on again, starts another.
    responder.StopWith(NSRunStoppedResponse);
    window->SetModal(false);
    window->SetModal(true);
    Platform::Testing::Advance(1);
    EXPECT_EQ(responder.GetShown().size(), 2u);
}

TEST_F(NativeWindowTest, TheCloseBoxOfAHidingWindowEndsItsModalRun)
{
    CTestWindow* window = AddWindow();
    window->SetHideOnClose(true);
    ASSERT_TRUE(window->CreateNative(nullptr));
    void* native = window->GetNativeHandle();
    bool clicked = false;
    // Queued for the modal mode only, so the click happens inside the loop that RunModal starts
    // and not before. The captured locals are still there, because RunModal does not return until
    // that loop has ended.
    PerformOnRunLoop(CFRunLoopGetMain(), NSModalPanelRunLoopMode, [&] {
        clicked = true;
        ClickCloseBox(native);
    });
    // Blocks until the run ends. If the close box only hid the window and left the loop running,
    // the test would hang here.
    window->RunModal();
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(window->IsInModal());
    // The window was hidden and not closed: the native window still exists and is merely out of
    // the order.
    EXPECT_TRUE(window->HasSystemObject());
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(window->Native()->IsOrderedIn());
}

// --- Frame, focus, content ---------------------------------------------------------

TEST_F(NativeWindowTest, NativeMovesAndResizesReachTheFramesEvents)
{
    CTestWindow* window = AddWindow();
    window->SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(window->CreateNative(nullptr));
    CCounted frame(window->GetFrameChangedEventProvider());
    CCounted size(window->GetSizeChangedEventProvider());
    int raw = 0;
    struct CRaw : public Core::TIArgCommand<const IEvent&>
    {
        int* count;
        void Execute(const IEvent&) override { ++*count; }
    } rawCommand;
    rawCommand.count = &raw;
    // Connected after creation, so events from making the window are not counted.
    window->GetEventProvider().Connect(rawCommand);

    window->SetPosition(Core::C2DPoint(30, 40));
    EXPECT_EQ(frame.Count(), 1);
    // A pure move must not be reported as a change of size.
    EXPECT_EQ(size.Count(), 0);
    // The height grows from 100 to 150 while the top stays at 40, so the platform's origin goes
    // down by 50.
    window->SetSize(Core::C2DSize(300, 150));
    EXPECT_EQ(size.Count(), 1);
    // Keeping the top edge moves the platform's origin: a move and a resize.
    EXPECT_EQ(frame.Count(), 3);
    // One platform event for the move and two for the resize, each passed on once.
    EXPECT_EQ(raw, 3);
    EXPECT_EQ(window->GetPosition(), Core::C2DPoint(30, 40));
    window->Move(Core::C2DVector(5, -5));
    EXPECT_EQ(window->GetPosition(), Core::C2DPoint(35, 35));
    // The command is a local object and has to leave the provider before it goes out of scope.
    window->GetEventProvider().DisconnectAll(&rawCommand);
}

TEST_F(NativeWindowTest, KeyWindowChangesReachTheFocusEvent)
{
    CTestWindow* first = AddWindow();
    CTestWindow* second = AddWindow();
    ASSERT_TRUE(first->CreateNative(nullptr));
    ASSERT_TRUE(second->CreateNative(nullptr));
    CCounted firstFocus(first->GetFocusEventProvider());
    CCounted secondFocus(second->GetFocusEventProvider());
    first->SetFocus(true);
    EXPECT_TRUE(first->HasFocus());
    // Makes the second window key, which takes the focus from the first. So the first counts a
    // gain and a loss, the second only its gain.
    second->BringToFront();
    EXPECT_TRUE(second->HasFocus());
    EXPECT_FALSE(first->HasFocus());
    EXPECT_EQ(firstFocus.Count(), 2);
    EXPECT_EQ(secondFocus.Count(), 1);
    second->SetFocus(false);
    EXPECT_FALSE(second->HasFocus());
    EXPECT_EQ(secondFocus.Count(), 2);
    first->SetFocus(false); // not the key window: nothing
    EXPECT_EQ(firstFocus.Count(), 2);
    second->ActivateOnTop();
    EXPECT_TRUE(second->HasFocus());
    // ActivateOnTop does more than give focus: it also lifts the window above level 0.
    EXPECT_GT(second->Native()->GetLevel(), 0);
}

TEST_F(NativeWindowTest, AWidgetCreatedInTheWindowIsItsContentAndSizesIt)
{
    CTestWindow* window = AddWindow(Kind::kBorderless);
    window->SetSize(Core::C2DSize(50, 50));
    ASSERT_TRUE(window->CreateNative(nullptr));
    EXPECT_NE(window->GetContent(), nullptr); // the plain content view, adopted

    CLoggingWidget widget(Graphics::CColor(255, 0, 0));
    widget.SetSize(Core::C2DSize(120, 80));
    // Making the widget in the window replaces the adopted content view and gives the window the
    // widget's size, 120 x 80 instead of 50 x 50. The window is borderless, so no title bar is
    // added to that.
    ASSERT_TRUE(widget.CreateInWindow(*window));
    EXPECT_EQ(window->GetContent(), static_cast<IWidget*>(&widget));
    EXPECT_EQ(window->GetSystemSize(), Core::C2DSize(120, 80));
    Platform::Testing::DisplayWindow(window->Native());
    // The pixel lists alpha first: {255, 255, 0, 0} is opaque red.
    EXPECT_EQ(Platform::Testing::GetBackingPixel(window->Native(), 10, 10), (Platform::Testing::CPixel{255, 255, 0, 0}));

    // The window follows the content's size.
    widget.SetSize(Core::C2DSize(140, 90));
    EXPECT_EQ(window->GetSystemSize(), Core::C2DSize(140, 90));
    // No content changes nothing.
    window->SetContent(nullptr, true);
    EXPECT_EQ(window->GetContent(), static_cast<IWidget*>(&widget));
    // The window goes while the widget, a local object, still exists. The widget loses its view
    // with it but stays usable as an object.
    window->DestroySystemObject();
    EXPECT_FALSE(widget.HasSystemObject());
}

TEST_F(NativeWindowTest, OwnedContentGoesWithTheWindowAndWhenReplaced)
{
    CTestWindow* window = AddWindow(Kind::kBorderless);
    ASSERT_TRUE(window->CreateNative(nullptr));
    bool firstGone = false;
    struct CGone
    {
        bool* flag;
        void Execute() { *flag = true; }
    } gone{&firstGone};
    Core::TCommand<CGone> command(&gone, &CGone::Execute);
    CLoggingWidget* first = new CLoggingWidget;
    // The only way to see the deletion: once `first` is owned by the window, the test must not
    // touch it to find out whether it is still there.
    first->GetDestroyedEventProvider().Connect(command);
    first->SetSize(Core::C2DSize(10, 10));
    ASSERT_TRUE(first->CreateInWidget(*window->GetContent()));
    // Passing true hands the widget over to the window, which deletes it when it is replaced.
    window->SetContent(first, true);
    // Replacing content with itself must not delete it, or the window would be left holding a dead
    // widget.
    window->SetContent(first, true); // the same again: kept
    EXPECT_FALSE(firstGone);
    CLoggingWidget* second = new CLoggingWidget;
    second->SetSize(Core::C2DSize(20, 30));
    // The content is `first` by now, so the new widget's view starts inside the view it is about
    // to replace. It has to be moved out before `first` is deleted, or it would go too.
    ASSERT_TRUE(second->CreateInWidget(*window->GetContent()));
    window->SetContent(second, true);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(window->GetSystemSize(), Core::C2DSize(20, 30));
    // The second goes with the window object.
}

// --- Frame and generic windows ----------------------------------------------------------

class FrameWindowTest : public CWidgetTest
{
};

TEST_F(FrameWindowTest, AFrameWindowUnderAWidgetIsTitledClosableAndGoesWithTheWidgetsWindow)
{
    CLoggingWidget* editor = AddWidget(Core::C2DRectangle(0, 0, 50, 50));
    NSWindow* host = Platform::Testing::MakeHostWindow(100, 100, 400, 400);
    // Keeps `host` valid after its close, until the Release at the end.
    Send<void>(host, "setReleasedWhenClosed:", NO);
    // Moves the widget's view out of the fixture's window, so the frame window below takes `host`
    // as its owner.
    Send<void>(Send<id>(host, "contentView"), "addSubview:", static_cast<id>(editor->GetNativeHandle()));
    CFrameWindow frame;
    frame.SetSize(Core::C2DSize(120, 80));
    // The parent is a widget, but a window cannot live inside a view: the window that holds the
    // widget becomes the owner.
    ASSERT_TRUE(frame.CreateInWidget(*editor));
    NSWindow* native = OSX::AsWindow(frame.GetNativeHandle());
    EXPECT_EQ(Send<NSUInteger>(native, "styleMask"), NSUInteger(NSTitledWindowMask | NSClosableWindowMask));
    EXPECT_FALSE(Send<bool>(native, "isKindOfClass:", NSPanel::GetNativeClass()));
    // The buttons of a style-3 window: a close box; zoom and miniaturise
    // there but not usable, nothing added.
    EXPECT_TRUE(Send<bool>(Send<id>(native, "standardWindowButton:", NSUInteger(NSWindowCloseButton)), "isEnabled"));
    EXPECT_FALSE(Send<bool>(Send<id>(native, "standardWindowButton:", NSUInteger(NSWindowZoomButton)), "isEnabled"));
    EXPECT_FALSE(
        Send<bool>(Send<id>(native, "standardWindowButton:", NSUInteger(NSWindowMiniaturizeButton)), "isEnabled"));
    EXPECT_EQ(frame.GetNativeWindow(), static_cast<void*>(host));

    CCounted gone(frame.GetSystemObjectEventProvider());
    // Only the owner is closed; the frame window has to follow by itself and report the loss once.
    Send<void>(host, "close");
    EXPECT_FALSE(frame.HasSystemObject());
    EXPECT_EQ(gone.Count(), 1);
    host->Release();
}

TEST_F(FrameWindowTest, AGenericWindowFollowsItsStyleFlags)
{
    // The same flags give the same masks as for the windows made by style above: 0x21 gives 3,
    // 0x61 gives 19 and a panel, 0xA1 gives 11. Without flags the window is borderless.
    const struct
    {
        std::uint32_t flags;
        NSUInteger mask;
        bool panel;
    } cases[] = {{0, NSBorderlessWindowMask, false}, {0x21, 3, false}, {0x61, 19, true}, {0xA1, 11, false}};
    for (const auto& c : cases)
    {
        // A new window for each row; it goes at the end of the pass, so `native` is used only
        // inside it.
        CGenericWindow window;
        window.SetStyleFlags(c.flags);
        window.SetSize(Core::C2DSize(90, 60));
        ASSERT_TRUE(window.CreateInWidget(Content())) << c.flags;
        NSWindow* native = OSX::AsWindow(window.GetNativeHandle());
        EXPECT_EQ(Send<NSUInteger>(native, "styleMask"), c.mask) << c.flags;
        EXPECT_EQ(Send<bool>(native, "isKindOfClass:", NSPanel::GetNativeClass()), c.panel) << c.flags;
        if (c.flags == 0) {
            // A borderless window has no standard buttons, so asking for the close box gives null
            // and not a hidden button.
            EXPECT_EQ(Send<id>(native, "standardWindowButton:", NSUInteger(NSWindowCloseButton)), nullptr);
        }
    }
}

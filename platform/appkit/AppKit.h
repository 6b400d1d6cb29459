#pragma once

// The application layer of the platform frameworks: responders, views,
// controls, windows, events and the application object, as run-time classes
// whose instances are the C++ objects below.
//
// Everything a subclass made at run time may override is reached through a
// message: the layer itself sends `mouseDown:` to the view under the mouse,
// `setFrameSize:` from `setFrame:`, `becomeFirstResponder` from
// `makeFirstResponder:`, `dealloc` at the last release, and so on. The C++
// member functions are the root implementations of those messages; code
// outside the layer sends messages (Tavrel::Platform::Send) and uses the C++
// faces only for what no message offers (tests reading back state).
//
// Geometry: one main screen of 1920 x 1080, origin at its bottom-left
// corner. A window's frame is in screen coordinates; its content view fills
// the frame below a title bar of 22 points for titled windows. A view's frame
// is in its superview's coordinates; a view's own coordinates start at its
// bottom-left corner with y upwards, or at its top-left corner with y
// downwards when it is flipped. Bounds always start at (0, 0).
//
// Main thread only, like AppKit.

#include <string>
#include <vector>

#include "platform/appkit/Foundation.h"

class NSWindow;
class NSEvent;

// ---------------------------------------------------------------------------
// Events

typedef NSUInteger NSEventType;
enum : NSUInteger
{
    NSLeftMouseDown = 1,
    NSLeftMouseUp = 2,
    NSRightMouseDown = 3,
    NSRightMouseUp = 4,
    NSMouseMoved = 5,
    NSLeftMouseDragged = 6,
    NSRightMouseDragged = 7,
    NSMouseEntered = 8,
    NSMouseExited = 9,
    NSKeyDown = 10,
    NSKeyUp = 11,
    NSFlagsChanged = 12,
    NSScrollWheel = 22,
    NSOtherMouseDown = 25,
    NSOtherMouseUp = 26,
    NSOtherMouseDragged = 27
};

enum : NSUInteger
{
    NSAlphaShiftKeyMask = 1ul << 16,
    NSShiftKeyMask = 1ul << 17,
    NSControlKeyMask = 1ul << 18,
    NSAlternateKeyMask = 1ul << 19,
    NSCommandKeyMask = 1ul << 20,
    NSNumericPadKeyMask = 1ul << 21,
    NSHelpKeyMask = 1ul << 22,
    NSFunctionKeyMask = 1ul << 23,
    NSDeviceIndependentModifierFlagsMask = 0xffff0000ul
};

// The characters AppKit gives keys without a character of their own.
enum : unsigned short
{
    NSUpArrowFunctionKey = 0xF700,
    NSDownArrowFunctionKey = 0xF701,
    NSLeftArrowFunctionKey = 0xF702,
    NSRightArrowFunctionKey = 0xF703,
    NSF1FunctionKey = 0xF704,
    NSF35FunctionKey = 0xF726,
    NSInsertFunctionKey = 0xF727,
    NSDeleteFunctionKey = 0xF728,
    NSHomeFunctionKey = 0xF729,
    NSBeginFunctionKey = 0xF72A,
    NSEndFunctionKey = 0xF72B,
    NSPageUpFunctionKey = 0xF72C,
    NSPageDownFunctionKey = 0xF72D,
    NSPrintScreenFunctionKey = 0xF72E,
    NSStopFunctionKey = 0xF734,
    NSMenuFunctionKey = 0xF735,
    NSUserFunctionKey = 0xF736,
    NSInsertLineFunctionKey = 0xF73B,
    NSDeleteLineFunctionKey = 0xF73C,
    NSDeleteCharFunctionKey = 0xF73E,
    NSPrevFunctionKey = 0xF73F,
    NSModeSwitchFunctionKey = 0xF747
};

class NSEvent : public Tavrel::Platform::CObject
{
public:
    explicit NSEvent(Class cls = GetNativeClass());
    ~NSEvent() override;

    static Class GetNativeClass();

    // The event's record; builders fill it before the event is sent.
    NSEventType type = 0;
    NSUInteger modifierFlags = 0;
    NSPoint locationInWindow{0, 0};
    NSString* characters = nullptr;                  // retained; key events
    NSString* charactersIgnoringModifiers = nullptr; // retained; key events
    NSInteger clickCount = 0;
    NSInteger buttonNumber = 0;
    CGFloat deltaX = 0;
    CGFloat deltaY = 0;
    unsigned short keyCode = 0;
    double timestamp = 0;
    NSWindow* window = nullptr; // retained

    void SetWindow(NSWindow* window);
    void SetCharacters(const std::u16string& characters, const std::u16string& ignoringModifiers);

    // The screen position of the mouse as the last mouse event left it.
    static NSPoint GetMouseLocation();
    static void SetMouseLocation(NSPoint location);

private:
    NSEventType Type() const { return type; }
    NSUInteger ModifierFlags() const { return modifierFlags; }
    NSPoint LocationInWindow() const { return locationInWindow; }
    NSString* Characters() const { return characters; }
    NSString* CharactersIgnoringModifiers() const { return charactersIgnoringModifiers; }
    NSInteger ClickCount() const { return clickCount; }
    NSInteger ButtonNumber() const { return buttonNumber; }
    CGFloat DeltaX() const { return deltaX; }
    CGFloat DeltaY() const { return deltaY; }
    unsigned short KeyCode() const { return keyCode; }
    double Timestamp() const { return timestamp; }
    NSWindow* Window() const { return window; }
    static Class BuildClass();
};

// ---------------------------------------------------------------------------
// Responders

class NSResponder : public Tavrel::Platform::CObject
{
public:
    explicit NSResponder(Class cls = GetNativeClass());

    static Class GetNativeClass();

    NSResponder* NextResponder() const { return m_nextResponder; }
    void SetNextResponder(NSResponder* next) { m_nextResponder = next; }

protected:
    bool AcceptsFirstResponder() const { return false; }
    bool BecomeFirstResponder() const { return true; }
    bool ResignFirstResponder() const { return true; }

private:
    static Class BuildClass();

    NSResponder* m_nextResponder = nullptr; // not retained
};

// ---------------------------------------------------------------------------
// Views

class NSView : public NSResponder
{
public:
    explicit NSView(Class cls = GetNativeClass());
    ~NSView() override;

    static Class GetNativeClass();

    // State, read back by tests and by the layer.
    NSRect GetFrame() const { return m_frame; }
    NSView* GetSuperview() const { return m_superview; }
    const std::vector<NSView*>& GetSubviews() const { return m_subviews; }
    NSWindow* GetWindow() const { return m_window; }
    bool IsHidden() const { return m_hidden; }
    bool NeedsDisplay() const { return m_needsDisplay; }
    // Rectangles asked to be redrawn since the last ClearDirtyRects, in the
    // view's coordinates; a whole-view request is the bounds.
    const std::vector<NSRect>& GetDirtyRects() const { return m_dirtyRects; }
    void ClearDirtyRects();

    // Whether the view answers isFlipped with YES (asked by message).
    bool IsFlippedByMessage();
    // Point conversion between the view's coordinates and its window's
    // base coordinates (both by message, as the view's class sees them).
    NSPoint ConvertToWindow(NSPoint point);
    NSPoint ConvertFromWindow(NSPoint point);

    // Called by the window when the view becomes or stops being its content
    // view, and down the view tree.
    void MoveToWindow(NSWindow* window);

protected:
    NSView* InitWithFrame(NSRect frame);
    id Init();
    NSRect Frame() const { return m_frame; }
    NSRect Bounds() const;
    void SetFrame(NSRect frame);
    void SetFrameOrigin(NSPoint origin);
    void SetFrameSize(NSSize size);
    NSView* Superview() const { return m_superview; }
    NSArray* Subviews();
    NSWindow* Window() const { return m_window; }
    void AddSubview(NSView* view);
    void AddSubviewPositioned(NSView* view, NSInteger place, NSView* relativeTo);
    void RemoveFromSuperview();
    bool IsFlipped() const { return false; }
    bool IsOpaque() const { return false; }
    bool IsHiddenMethod() const { return m_hidden; }
    void SetHidden(bool hidden);
    bool IsHiddenOrHasHiddenAncestor() const;
    void SetNeedsDisplay(bool needs);
    void SetNeedsDisplayInRect(NSRect rect);
    bool NeedsDisplayMethod() const { return m_needsDisplay; }
    NSView* HitTest(NSPoint pointInSuperview);
    NSPoint ConvertPointFromView(NSPoint point, NSView* view);
    NSPoint ConvertPointToView(NSPoint point, NSView* view);
    void DrawRect(NSRect) const {}
    void ViewDidMoveToWindow() const {}
    void ViewWillMoveToWindow(NSWindow*) const {}
    void ViewDidHide() const {}
    void ViewDidUnhide() const {}
    bool AcceptsFirstMouse(NSEvent*) const { return false; }

private:
    static Class BuildClass();
    void RemoveSubviewEntry(NSView* view);
    void NotifyHiddenChange(bool hidden);
    // From the view's coordinates to its superview's, and back.
    NSPoint ToSuperview(NSPoint point);
    NSPoint FromSuperview(NSPoint point);

    NSRect m_frame{{0, 0}, {0, 0}};
    NSView* m_superview = nullptr;   // not retained
    std::vector<NSView*> m_subviews; // retained, back to front
    NSArray* m_subviewArray = nullptr;
    NSWindow* m_window = nullptr; // not retained
    bool m_hidden = false;
    bool m_needsDisplay = false;
    std::vector<NSRect> m_dirtyRects;
};

class NSControl : public NSView
{
public:
    explicit NSControl(Class cls = GetNativeClass());

    static Class GetNativeClass();

    id GetTarget() const { return m_target; }
    SEL GetAction() const { return m_action; }

protected:
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    id Target() const { return m_target; }
    void SetTarget(id target) { m_target = target; }
    SEL Action() const { return m_action; }
    void SetAction(SEL action) { m_action = action; }
    NSInteger Tag() const { return m_tag; }
    void SetTag(NSInteger tag) { m_tag = tag; }
    bool SendActionTo(SEL action, id target);

private:
    static Class BuildClass();

    bool m_enabled = true;
    id m_target = nullptr; // not retained
    SEL m_action = nullptr;
    NSInteger m_tag = 0;
};

class NSButton : public NSControl
{
public:
    explicit NSButton(Class cls = GetNativeClass());
    ~NSButton() override;

    static Class GetNativeClass();

    const char* GetTitle() const { return m_title->GetUTF8(); }

protected:
    NSString* Title() const { return m_title; }
    void SetTitle(NSString* title);
    void PerformClick(id sender);
    NSInteger State() const { return m_state; }
    void SetState(NSInteger state) { m_state = state; }
    void SetButtonType(NSUInteger type) { m_buttonType = type; }
    void SetBezelStyle(NSUInteger style) { m_bezelStyle = style; }

private:
    static Class BuildClass();

    NSString* m_title; // retained
    NSInteger m_state = 0;
    NSUInteger m_buttonType = 0;
    NSUInteger m_bezelStyle = 0;
};

// ---------------------------------------------------------------------------
// Windows

enum : NSUInteger
{
    NSBorderlessWindowMask = 0,
    NSTitledWindowMask = 1 << 0,
    NSClosableWindowMask = 1 << 1,
    NSMiniaturizableWindowMask = 1 << 2,
    NSResizableWindowMask = 1 << 3,
    NSUtilityWindowMask = 1 << 4
};

enum : NSUInteger
{
    NSBackingStoreBuffered = 2
};

// Height of the title bar of titled windows.
const CGFloat kTitleBarHeight = 22;

class NSWindow : public NSResponder
{
public:
    explicit NSWindow(Class cls = GetNativeClass());
    ~NSWindow() override;

    static Class GetNativeClass();

    NSRect GetFrame() const { return m_frame; }
    NSView* GetContentView() const { return m_contentView; }
    bool IsOrderedIn() const { return m_visible; }
    NSInteger GetLevel() const { return m_level; }
    NSWindow* GetParentWindow() const { return m_parent; }
    const std::vector<NSWindow*>& GetChildWindows() const { return m_children; }
    NSResponder* GetFirstResponder() const { return m_firstResponder; }
    NSUInteger GetStyleMask() const { return m_styleMask; }
    const char* GetTitle() const { return m_title->GetUTF8(); }
    // Forgets a responder that goes away.
    void ForgetResponder(NSResponder* responder);

    static NSRect FrameRectForContentRect(NSRect content, NSUInteger styleMask);
    static NSRect ContentRectForFrameRect(NSRect frame, NSUInteger styleMask);

protected:
    NSWindow* InitWithContentRect(NSRect content, NSUInteger styleMask, NSUInteger backing, bool defer);
    id Init();
    NSRect Frame() const { return m_frame; }
    void SetFrameDisplay(NSRect frame, bool display);
    void SetFrameOrigin(NSPoint origin);
    void SetFrameTopLeftPoint(NSPoint point);
    NSView* ContentView() const { return m_contentView; }
    void SetContentView(NSView* view);
    NSRect FrameRectForContentRectMethod(NSRect content) const;
    NSRect ContentRectForFrameRectMethod(NSRect frame) const;
    void OrderFront(id sender);
    void OrderOut(id sender);
    void OrderWindowRelativeTo(NSInteger place, NSInteger otherWindowNumber);
    void MakeKeyAndOrderFront(id sender);
    void MakeKeyWindow();
    void BecomeKeyWindow() const {}
    void ResignKeyWindow() const {}
    bool IsKeyWindow() const;
    bool IsVisible() const { return m_visible; }
    void Close();
    bool IsReleasedWhenClosed() const { return m_releasedWhenClosed; }
    void SetReleasedWhenClosed(bool released) { m_releasedWhenClosed = released; }
    NSInteger Level() const { return m_level; }
    void SetLevel(NSInteger level) { m_level = level; }
    void AddChildWindow(NSWindow* child, NSInteger place);
    void RemoveChildWindow(NSWindow* child);
    NSWindow* ParentWindow() const { return m_parent; }
    NSArray* ChildWindows();
    CGFloat AlphaValue() const { return m_alpha; }
    void SetAlphaValue(CGFloat alpha) { m_alpha = alpha; }
    NSString* Title() const { return m_title; }
    void SetTitle(NSString* title);
    NSResponder* FirstResponder() const { return m_firstResponder; }
    bool MakeFirstResponder(NSResponder* responder);
    NSPoint ConvertScreenToBase(NSPoint point) const;
    NSPoint ConvertBaseToScreen(NSPoint point) const;
    void SendEvent(NSEvent* event);
    NSInteger WindowNumber() const { return m_number; }
    NSUInteger StyleMask() const { return m_styleMask; }
    bool CanBecomeKeyWindow() const { return true; }

    bool m_releasedWhenClosed = true;

private:
    static Class BuildClass();
    void Detach();

    NSRect m_frame{{0, 0}, {0, 0}};
    NSUInteger m_styleMask = NSTitledWindowMask;
    NSView* m_contentView = nullptr; // retained
    NSResponder* m_firstResponder = nullptr;
    NSView* m_mouseDownView = nullptr; // receives drags and the release
    NSString* m_title;                 // retained
    NSWindow* m_parent = nullptr;      // not retained
    std::vector<NSWindow*> m_children; // not retained
    NSArray* m_childArray = nullptr;
    NSInteger m_level = 0;
    NSInteger m_number;
    CGFloat m_alpha = 1;
    bool m_visible = false;
};

class NSPanel : public NSWindow
{
public:
    explicit NSPanel(Class cls = GetNativeClass());

    static Class GetNativeClass();

private:
    static Class BuildClass();
};

// ---------------------------------------------------------------------------
// The application

// NSModalResponseStop, NSModalResponseAbort, NSModalResponseContinue.
const NSInteger NSRunStoppedResponse = -1000;
const NSInteger NSRunAbortedResponse = -1001;
const NSInteger NSRunContinuesResponse = -1002;

class NSApplication : public NSResponder
{
public:
    explicit NSApplication(Class cls = GetNativeClass());

    static Class GetNativeClass();
    // The one application object, made when the library loads.
    static NSApplication* GetShared();

    // Told when a modal run starts on a window, before the run waits for
    // anything; it may end the run at once (a test answering an alert).
    class IModalObserver
    {
    public:
        virtual void OnModalRunStarted(NSWindow* window) = 0;
        virtual ~IModalObserver() = default;
    };
    static void SetModalObserver(IModalObserver* observer);

    // Bookkeeping of the windows (called by NSWindow).
    void AddWindow(NSWindow* window);
    void RemoveWindow(NSWindow* window);
    void OrderWindowFront(NSWindow* window);
    void SetKeyWindow(NSWindow* window);
    NSWindow* GetKeyWindow() const { return m_keyWindow; }
    // Visible windows, front first.
    const std::vector<NSWindow*>& GetOrderedWindows() const { return m_ordered; }
    NSWindow* GetModalWindow() const;
    NSWindow* FindWindow(NSInteger number) const;

protected:
    NSWindow* KeyWindow() const { return m_keyWindow; }
    NSArray* Windows();
    NSInteger RunModalForWindow(NSWindow* window);
    void StopModal();
    void StopModalWithCode(NSInteger code);
    void AbortModal();
    void EndSheetReturnCode(NSWindow* sheet, NSInteger code);
    NSWindow* ModalWindow() const { return GetModalWindow(); }
    void SendEvent(NSEvent* event);

private:
    static Class BuildClass();

    struct CSession
    {
        NSWindow* window;
        bool stopped;
        bool running;
        NSInteger code;
    };
    void StopSession(CSession& session, NSInteger code);

    std::vector<NSWindow*> m_windows; // all windows, not retained
    std::vector<NSWindow*> m_ordered; // visible ones, front first
    NSArray* m_windowArray = nullptr;
    NSWindow* m_keyWindow = nullptr;
    std::vector<CSession*> m_sessions; // on the stacks of their runs, innermost last
};

// Makes sure the application object exists; YES.
BOOL NSApplicationLoad();

// The application object.
extern NSApplication* const NSApp;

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
// Geometry: one main screen (1920 x 1080 unless a program gives it the size
// of a real screen), origin at its bottom-left corner. A window's frame is in screen coordinates; its content view fills
// the frame below a title bar of 22 points for titled windows. A view's frame
// is in its superview's coordinates; a view's own coordinates start at its
// bottom-left corner with y upwards, or at its top-left corner with y
// downwards when it is flipped. Bounds always start at (0, 0).
//
// Drawing: every window keeps a backing image of its content size (32-bit
// premultiplied ARGB, top row first). A view asked to redraw part of itself
// (setNeedsDisplay:, setNeedsDisplayInRect:) marks that part of the window
// dirty, and the window's display pass (displayIfNeeded, run by itself from
// the perform queue in the common modes, or asked for) repaints it: the
// window background first, then every shown view that meets the dirty
// region, back to front, each through a drawing context of its own that
// has the view's origin (flipped when the view answers isFlipped with YES)
// and reaches only the dirty part of the view's visible rectangle; the view
// gets lockFocus, drawRect: with the bounding rectangle of its dirty part
// (getRectsBeingDrawn:count: lists the parts), then unlockFocus. A view
// whose alphaValue is below 1 is drawn with its subviews apart and laid
// over what is beneath at that alpha.
//
// Mouse input goes to the view under the point (hitTest:), and from a
// button's down to its up to the view that got the down; the wheel to the
// view under the point, unless a scroll view around it has more to show
// than fits; keys go to the first responder. Tracking areas get mouseEntered:, mouseExited: and
// mouseMoved: (sent to their owner) from mouse moves, and enter and exit
// from drags when they ask for it.
//
// Main thread only, like AppKit, except NSThread and the perform messages.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Foundation.h"
#include "platform/carbon/Windows.h"
#include "platform/corefoundation/RunLoop.h"

class NSWindow;
class NSEvent;
class NSView;
class NSColor;
typedef struct _cairo_surface cairo_surface_t;

namespace Tavrel {
namespace Platform {
namespace Encoding {

// Window references of the older toolkit travel as plain pointers.
template <>
struct TEncoding<WindowRef>
{
    static const char* Get() { return "^v"; }
};

template <>
struct TCanonical<WindowRef>
{
    typedef WindowRef Type;
    static WindowRef To(WindowRef value) { return value; }
    static WindowRef From(WindowRef value) { return value; }
};

} // namespace Encoding
} // namespace Platform
} // namespace Tavrel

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
// Threads
//
// One NSThread per thread, made on first use and kept while the thread runs;
// it knows the thread's run loop. Every object answers
// performSelector:onThread:withObject:waitUntilDone: (common modes) and the
// same with modes: (an array of mode strings): the receiver and the object
// are retained until the selector has run on the thread's run loop, in one of
// the modes. Waiting on the thread itself runs the selector at once; another
// thread's wait ends when the selector has run. A selector whose method takes
// no argument is sent without the object.

class NSThread : public Tavrel::Platform::CObject
{
public:
    explicit NSThread(Class cls = GetNativeClass());
    ~NSThread() override;

    static Class GetNativeClass();
    // The calling thread's object (not retained for the caller).
    static NSThread* GetCurrent();
    static NSThread* GetMain();

    CFRunLoopRef GetRunLoop() const { return m_runLoop; }
    bool IsMain() const { return m_main; }

private:
    static Class BuildClass();
    bool IsMainMethod() const { return m_main; }

    CFRunLoopRef m_runLoop = nullptr; // retained
    bool m_main = false;
};

// ---------------------------------------------------------------------------
// Notifications
//
// The default centre calls each observer whose name and object match
// (a null name or object matches any) with the notification, in the order
// the observations were added; observers are not retained. An observer
// removed during a post is not called afterwards.

extern NSString* const NSViewFrameDidChangeNotification;
// Posted by a window (the notification's object): after a move of its
// frame's origin, after a change of its frame's size, at the start of its
// close, and at each of its updates.
extern NSString* const NSWindowDidMoveNotification;
extern NSString* const NSWindowDidResizeNotification;
extern NSString* const NSWindowWillCloseNotification;
extern NSString* const NSWindowDidUpdateNotification;

class NSNotification : public Tavrel::Platform::CObject
{
public:
    explicit NSNotification(Class cls = GetNativeClass());
    ~NSNotification() override;

    static Class GetNativeClass();
    // A new notification (one reference, the caller's).
    static NSNotification* Create(NSString* name, id object);

private:
    static Class BuildClass();
    NSString* Name() const { return m_name; }
    id Object() const { return m_object; }

    NSString* m_name = nullptr; // retained
    id m_object = nullptr;      // not retained
};

class NSNotificationCenter : public Tavrel::Platform::CObject
{
public:
    explicit NSNotificationCenter(Class cls = GetNativeClass());

    static Class GetNativeClass();
    static NSNotificationCenter* GetDefault();

    // Observations of the observer (of that name, or of any for null).
    int CountObservations(id observer, const char* name = nullptr) const;
    // Forgets every observation of an object that goes away.
    void ForgetObserver(id observer);

private:
    static Class BuildClass();
    void AddObserver(id observer, SEL selector, NSString* name, id object);
    void RemoveObserver(id observer);
    void RemoveObserverNameObject(id observer, NSString* name, id object);
    void PostNotification(NSNotification* notification);
    void PostNotificationName(NSString* name, id object);

    struct CObservation
    {
        unsigned long serial;
        id observer;
        SEL selector;
        std::string name; // empty: any
        bool anyName;
        id object; // null: any
    };
    std::vector<CObservation> m_observations;
    unsigned long m_lastSerial = 0;
};

// ---------------------------------------------------------------------------
// Tracking areas

enum : NSUInteger
{
    NSTrackingMouseEnteredAndExited = 0x01,
    NSTrackingMouseMoved = 0x02,
    NSTrackingCursorUpdate = 0x04,
    NSTrackingActiveWhenFirstResponder = 0x10,
    NSTrackingActiveInKeyWindow = 0x20,
    NSTrackingActiveInActiveApp = 0x40,
    NSTrackingActiveAlways = 0x80,
    NSTrackingAssumeInside = 0x100,
    NSTrackingInVisibleRect = 0x200,
    NSTrackingEnabledDuringMouseDrag = 0x400
};

// A rectangle of a view (its visible rectangle, with NSTrackingInVisibleRect)
// whose owner (not retained) is told when the mouse enters, leaves and moves
// inside it. A view retains the areas added to it.
class NSTrackingArea : public Tavrel::Platform::CObject
{
public:
    explicit NSTrackingArea(Class cls = GetNativeClass());
    ~NSTrackingArea() override;

    static Class GetNativeClass();

    NSRect GetRect() const { return m_rect; }
    NSUInteger GetOptions() const { return m_options; }
    id GetOwner() const { return m_owner; }
    NSView* GetView() const { return m_view; }

    // Kept by the view and the window's dispatch.
    void SetView(NSView* view);
    bool inside = false;

private:
    static Class BuildClass();
    NSTrackingArea* InitWithRect(NSRect rect, NSUInteger options, id owner, id userInfo);
    NSRect Rect() const { return m_rect; }
    NSUInteger Options() const { return m_options; }
    id Owner() const { return m_owner; }
    id UserInfo() const { return m_userInfo; }

    NSRect m_rect{{0, 0}, {0, 0}};
    NSUInteger m_options = 0;
    id m_owner = nullptr;    // not retained
    id m_userInfo = nullptr; // retained
    NSView* m_view = nullptr;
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

    const std::vector<NSTrackingArea*>& GetTrackingAreas() const { return m_trackingAreas; }
    bool PostsFrameChangedNotifications() const { return m_postsFrameChanged; }
    CGFloat GetAlpha() const { return m_alpha; }
    // The part of the bounds that the superviews leave visible (zero when
    // hidden), in the view's coordinates.
    NSRect GetVisibleRect();
    // The view's bounds in its window's base coordinates.
    NSRect GetRectInWindow();

    // Tool-tip rectangles (view coordinates), oldest first.
    struct CToolTip
    {
        NSInteger tag;
        NSRect rect;
        id owner;      // not retained
        void* userData;
    };
    const std::vector<CToolTip>& GetToolTips() const { return m_toolTips; }

    // The display pass's hold on the view while it draws.
    struct CDrawing;
    void SetDrawing(CDrawing* drawing) { m_drawing = drawing; }
    CDrawing* GetDrawing() const { return m_drawing; }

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
    void Display();
    void DisplayIfNeeded();
    void LockFocus();
    void UnlockFocus();
    void GetRectsBeingDrawn(const NSRect** rects, NSInteger* count) const;
    NSRect VisibleRect() { return GetVisibleRect(); }
    CGFloat AlphaValue() const { return m_alpha; }
    void SetAlphaValue(CGFloat alpha);
    bool PostsFrameChangedNotificationsMethod() const { return m_postsFrameChanged; }
    void SetPostsFrameChangedNotifications(bool posts) { m_postsFrameChanged = posts; }
    void AddTrackingArea(NSTrackingArea* area);
    void RemoveTrackingArea(NSTrackingArea* area);
    NSArray* TrackingAreas();
    void UpdateTrackingAreas() const {}
    bool CanBecomeKeyView();
    void ViewDidMoveToWindow() const {}
    void ViewWillMoveToWindow(NSWindow*) const {}
    void ViewDidHide() const {}
    void ViewDidUnhide() const {}
    bool AcceptsFirstMouse(NSEvent*) const { return false; }
    NSInteger AddToolTipRect(NSRect rect, id owner, void* userData);
    void RemoveToolTip(NSInteger tag);
    void RemoveAllToolTips() { m_toolTips.clear(); }
    bool PerformKeyEquivalent(NSEvent* event);

private:
    static Class BuildClass();
    void RemoveSubviewEntry(NSView* view);
    void NotifyHiddenChange(bool hidden);
    void PostFrameChanged();
    void MarkWindowDirty(NSRect rect);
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
    std::vector<NSTrackingArea*> m_trackingAreas; // retained
    NSArray* m_trackingAreaArray = nullptr;
    bool m_postsFrameChanged = false;
    CGFloat m_alpha = 1;
    CDrawing* m_drawing = nullptr;
    std::vector<CToolTip> m_toolTips;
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

class NSButtonCell;

// A left press and a release inside send performClick:; performClick: flips
// the state of the toggling types (1 push on/push off, 3 switch) before the
// action goes out.
class NSButton : public NSControl
{
public:
    explicit NSButton(Class cls = GetNativeClass());
    ~NSButton() override;

    static Class GetNativeClass();

    const char* GetTitle() const { return m_title->GetUTF8(); }
    NSInteger GetState() const { return m_state; }
    NSUInteger GetButtonType() const { return m_buttonType; }
    NSUInteger GetBezelStyle() const { return m_bezelStyle; }
    bool GetAllowsMixedState() const { return m_allowsMixedState; }
    bool IsPressed() const { return m_pressed; }
    NSButtonCell* GetCell() const { return m_cell; }

protected:
    NSString* Title() const { return m_title; }
    void SetTitle(NSString* title);
    void PerformClick(id sender);
    NSInteger State() const { return m_state; }
    void SetState(NSInteger state);
    void SetButtonType(NSUInteger type) { m_buttonType = type; }
    void SetBezelStyle(NSUInteger style) { m_bezelStyle = style; }
    bool AllowsMixedState() const { return m_allowsMixedState; }
    void SetAllowsMixedState(bool allows) { m_allowsMixedState = allows; }
    NSButtonCell* Cell() const { return m_cell; }
    void MouseDown(NSEvent* event);
    void MouseUp(NSEvent* event);
    // Buttons take the keyboard focus (full keyboard access).
    bool AcceptsFirstResponder() const { return IsEnabled(); }
    // Push buttons as a bevelled face with the title, the window's default
    // button emphasised and a pressed one shaded; switches (type 3) as a
    // box with a tick and the title beside it; radio buttons (type 4) as a
    // round mark.
    void DrawRect(NSRect rect);

private:
    static Class BuildClass();

    NSString* m_title; // retained
    NSButtonCell* m_cell; // owned
    NSInteger m_state = 0;
    NSUInteger m_buttonType = 0;
    NSUInteger m_bezelStyle = 0;
    bool m_allowsMixedState = false;
    bool m_pressed = false;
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

// The standard buttons of a titled window's title bar.
enum : NSUInteger
{
    NSWindowCloseButton = 0,
    NSWindowMiniaturizeButton = 1,
    NSWindowZoomButton = 2
};

// What the screen shows of the windows: told when a window's visibility,
// frame, title or place in the order changes, when its display pass has
// repainted its backing, and when it goes. One at a time (the screen
// presenter, platform/appkit/ScreenPresenter.h).
class IWindowPresenter
{
public:
    virtual void OnWindowChanged(NSWindow* window) = 0;
    virtual void OnWindowDisplayed(NSWindow* window) = 0;
    virtual void OnWindowGone(NSWindow* window) = 0;
    // While a menu is open all input of the screen is the menu's: the
    // presenter sends the pointer and the keys to this shown window, also
    // from outside the program's windows, until the grab is released.
    virtual void GrabInput(NSWindow*) {}
    virtual void ReleaseInput() {}
    virtual ~IWindowPresenter() = default;
};

// Windows and panels.
//
// - Frames are in screen coordinates; the content is the frame less a title
//   bar of 22 for titled windows. A move of the frame's origin moves the
//   child windows by the same distance; every move posts
//   NSWindowDidMoveNotification, every change of size
//   NSWindowDidResizeNotification.
// - Titled windows have the three standard buttons (standardWindowButton:),
//   each enabled when the style mask has its bit (closable, miniaturizable,
//   resizable); the close button sends performClose: to the window.
// - performClose: does nothing for a window that is not closable; it asks
//   the window's own windowShouldClose: (when it answers it) and closes on
//   YES. close posts NSWindowWillCloseNotification, closes the child
//   windows, orders the window out, leaves its parent and, the first time,
//   releases it when it is released when closed (windows are, panels and
//   windows made with initWithWindowRef: are not).
// - Ordering: visible windows are ordered front first, a window never in
//   front of one of a higher level; ordering a window front orders its
//   children front after it. Every change of visibility queues one update
//   of all windows (NSApplication updateWindows: each window's update posts
//   NSWindowDidUpdateNotification), and so does every event the application
//   sends.
// - windowRef: the window's reference in the older window toolkit
//   (platform/carbon/Windows.h), made on first use; it mirrors the window's
//   content bounds, visibility and title. initWithWindowRef: makes a window
//   that shows an existing reference: it takes over one reference (released
//   when the window is freed), takes its bounds and visibility, and follows
//   what is done to the reference afterwards.
class NSWindow : public NSResponder
{
public:
    explicit NSWindow(Class cls = GetNativeClass());
    ~NSWindow() override;

    static Class GetNativeClass();
    static void SetPresenter(IWindowPresenter* presenter);
    static IWindowPresenter* GetPresenter();

    NSRect GetFrame() const { return m_frame; }
    NSView* GetContentView() const { return m_contentView; }
    bool IsOrderedIn() const { return m_visible; }
    NSInteger GetLevel() const { return m_level; }
    NSWindow* GetParentWindow() const { return m_parent; }
    const std::vector<NSWindow*>& GetChildWindows() const { return m_children; }
    NSResponder* GetFirstResponder() const { return m_firstResponder; }
    NSUInteger GetStyleMask() const { return m_styleMask; }
    const char* GetTitle() const { return m_title->GetUTF8(); }
    CGFloat GetAlpha() const { return m_alpha; }
    NSButton* GetStandardButton(NSUInteger kind) const;
    bool GetHasShadow() const { return m_hasShadow; }
    bool GetExcludedFromWindowsMenu() const { return m_excludedFromWindowsMenu; }
    // The reference in the older toolkit; null until windowRef made one.
    WindowRef GetWindowRef() const { return m_windowRef; }
    // Forgets a responder that goes away.
    void ForgetResponder(NSResponder* responder);
    // Makes the responder the first one without asking anybody: a text
    // field handing the first responder to its field editor.
    void HandFirstResponderTo(NSResponder* responder) { m_firstResponder = responder; }
    NSButtonCell* GetDefaultButtonCell() const { return m_defaultButtonCell; }
    // The window's field editor (made by NSTextView::ForWindow), retained.
    NSView* GetFieldEditor() const { return m_fieldEditor; }
    void SetFieldEditor(NSView* editor);

    // The backing image: content size, 32-bit premultiplied ARGB words
    // (native byte order), rows top first, `GetBackingStride` bytes apart.
    // Null before the first display pass and for an empty content size.
    const std::uint32_t* GetBackingPixels() const;
    int GetBackingStride() const;
    int GetBackingWidth() const;
    int GetBackingHeight() const;
    cairo_surface_t* GetBackingSurface() const;
    // Makes the backing image for the content size when it has none.
    void EnsureBackingForFocus();
    // Parts of the content (base coordinates) waiting for the display pass.
    const std::vector<NSRect>& GetDirtyRegion() const { return m_dirtyRegion; }
    // A view's part that must be redrawn (base coordinates): queues the
    // display pass once.
    void MarkDirty(NSRect rectInWindow);
    // Mouse moves and drags to the tracking areas of the window's views.
    void DispatchTracking(NSEvent* event, bool drag);

    static NSRect FrameRectForContentRect(NSRect content, NSUInteger styleMask);
    static NSRect ContentRectForFrameRect(NSRect frame, NSUInteger styleMask);

protected:
    NSWindow* InitWithContentRect(NSRect content, NSUInteger styleMask, NSUInteger backing, bool defer);
    NSWindow* InitWithWindowRef(WindowRef windowRef);
    id Init();
    NSRect Frame() const { return m_frame; }
    void SetFrameDisplay(NSRect frame, bool display);
    void SetFrameOrigin(NSPoint origin);
    void SetFrameTopLeftPoint(NSPoint point);
    void SetContentSize(NSSize size);
    void Center();
    NSView* ContentView() const { return m_contentView; }
    void SetContentView(NSView* view);
    NSRect FrameRectForContentRectMethod(NSRect content) const;
    NSRect ContentRectForFrameRectMethod(NSRect frame) const;
    void OrderFront(id sender);
    void OrderOut(id sender);
    void OrderWindowRelativeTo(NSInteger place, NSInteger otherWindowNumber);
    void MakeKeyAndOrderFront(id sender);
    void MakeKeyWindow();
    // Each tells the first responder, when it answers the same message.
    void BecomeKeyWindow();
    void ResignKeyWindow();
    bool IsKeyWindow() const;
    bool IsVisible() const { return m_visible; }
    void PerformClose(id sender);
    void Close();
    void Update();
    bool IsReleasedWhenClosed() const { return m_releasedWhenClosed; }
    void SetReleasedWhenClosed(bool released) { m_releasedWhenClosed = released; }
    NSInteger Level() const { return m_level; }
    void SetLevel(NSInteger level);
    void AddChildWindow(NSWindow* child, NSInteger place);
    void RemoveChildWindow(NSWindow* child);
    NSWindow* ParentWindow() const { return m_parent; }
    NSArray* ChildWindows();
    CGFloat AlphaValue() const { return m_alpha; }
    void SetAlphaValue(CGFloat alpha);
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
    void Display();
    void DisplayIfNeeded();
    bool ViewsNeedDisplay() const { return !m_dirtyRegion.empty(); }
    void SetViewsNeedDisplay(bool needs);
    NSColor* BackgroundColor() const;
    void SetBackgroundColor(NSColor* color);
    bool AcceptsMouseMovedEvents() const { return m_acceptsMouseMoved; }
    void SetAcceptsMouseMovedEvents(bool accepts) { m_acceptsMouseMoved = accepts; }
    NSButton* StandardWindowButton(NSUInteger kind) const { return GetStandardButton(kind); }
    bool HasShadow() const { return m_hasShadow; }
    void SetHasShadow(bool shadow) { m_hasShadow = shadow; }
    bool IsExcludedFromWindowsMenu() const { return m_excludedFromWindowsMenu; }
    void SetExcludedFromWindowsMenu(bool excluded) { m_excludedFromWindowsMenu = excluded; }
    bool AutorecalculatesKeyViewLoop() const { return m_autorecalculatesKeyViewLoop; }
    void SetAutorecalculatesKeyViewLoop(bool recalculates) { m_autorecalculatesKeyViewLoop = recalculates; }
    void RecalculateKeyViewLoop() const {}
    WindowRef WindowRefMethod();
    NSButtonCell* DefaultButtonCell() const { return m_defaultButtonCell; }
    void SetDefaultButtonCell(NSButtonCell* cell);
    void KeyDown(NSEvent* event);

    bool m_releasedWhenClosed = true;

private:
    friend class NSApplication;
    struct CCarbonPeer;
    static Class BuildClass();
    void Detach();
    struct CBacking;
    void EnsureBacking();
    // Every frame change goes here: children, the reference, the
    // presenter, the notifications.
    void ApplyFrame(NSRect frame, bool layOutContent);
    void MakeStandardButtons();
    void ReleaseStandardButtons();
    // The reference's state from the window's.
    void SyncWindowRef();
    void TellPresenter();
    void Post(NSString* name);
    void AdoptWindowRef(WindowRef windowRef);
    NSRect ContentRectOfWindowRef(const Rect& bounds) const;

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
    std::unique_ptr<CBacking> m_backing;
    std::vector<NSRect> m_dirtyRegion;          // base coordinates
    std::shared_ptr<bool> m_displayQueued;      // the queued pass's token; null: none queued
    NSColor* m_backgroundColor = nullptr;       // retained; null: the window background colour
    bool m_acceptsMouseMoved = false;
    NSButton* m_buttons[3] = {nullptr, nullptr, nullptr}; // retained; titled windows only
    bool m_hasShadow = true;
    bool m_excludedFromWindowsMenu = false;
    bool m_autorecalculatesKeyViewLoop = false;
    WindowRef m_windowRef = nullptr; // one reference
    std::unique_ptr<CCarbonPeer> m_carbonPeer;
    NSButtonCell* m_defaultButtonCell = nullptr; // retained
    NSView* m_fieldEditor = nullptr;             // retained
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

    // Sees every event the application is sent before any window does, and
    // takes it (true) or lets it go on (an open menu on the screen).
    class IEventTap
    {
    public:
        virtual bool OnEvent(NSEvent* event) = 0;
        virtual ~IEventTap() = default;
    };
    // One at a time; answers the tap it replaces.
    static IEventTap* SetEventTap(IEventTap* tap);

    // Bookkeeping of the windows (called by NSWindow).
    void AddWindow(NSWindow* window);
    void RemoveWindow(NSWindow* window);
    void OrderWindowFront(NSWindow* window);
    void SetKeyWindow(NSWindow* window);
    NSWindow* GetKeyWindow() const { return m_keyWindow; }
    // Visible windows, front first.
    const std::vector<NSWindow*>& GetOrderedWindows() const { return m_ordered; }
    // Every window, shown or not, in the order they were made.
    const std::vector<NSWindow*>& GetWindows() const { return m_windows; }
    NSWindow* GetModalWindow() const;
    NSWindow* FindWindow(NSInteger number) const;
    // Places a visible window in the order: in front of every window of its
    // level or a lower one, or just above or below `relative` (same rule
    // for levels); its children follow it.
    void PlaceWindow(NSWindow* window, NSInteger place = NSWindowAbove, NSWindow* relative = nullptr);
    // Queues one updateWindows on the main run loop (common modes), unless
    // one is queued already.
    void QueueWindowUpdate();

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
    void UpdateWindows();
    // A null target: the key window's first responder, or the first of its
    // next responders that answers the action.
    bool SendActionToFrom(SEL action, id target, id sender);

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
    NSWindow* m_keyWindow = nullptr;
    std::vector<CSession*> m_sessions; // on the stacks of their runs, innermost last
    bool m_updateQueued = false;
};

// The version of the application layer (the platform's
// NSAppKitVersionNumber); code may ask it, tests may set it.
extern double NSAppKitVersionNumber;

// Makes sure the application object exists; YES.
BOOL NSApplicationLoad();

// The application object.
extern NSApplication* const NSApp;

/*
 * Operates on native views and windows through untyped handles, translating between the
 * framework's integer, top-left geometry and AppKit's float geometry. The functions first cast the
 * handle with a checked cast; one of the wrong class, or null, makes a setter do nothing and a
 * getter give a default. Views convert against their superview's height, windows against the main
 * screen's. Framework objects are found through a pointer stored in the native object, with two
 * file-wide lookup callbacks as a fallback. The last part covers cursors, system colours and modal
 * alerts, including an alert that a run loop timer can end.
 */
#include "gui/macos/ViewHelpers.h"

#include <algorithm>
#include <cstdint>

#include "gui/macos/RuntimeClasses.h"
#include "platform/coregraphics/WindowLevels.h"
#include "platform/corefoundation/Timer.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {

IWidget* GetWidgetFromNativeView(NativeViewHandle view) { return OSX::GetBoundWidget(view); }

IWindow* GetWindowFromNativeWindow(NativeWindowHandle window) { return OSX::GetBoundWindow(window); }

namespace OSX {

namespace {

// Fallbacks for native objects that carry no bound pointer, asked by GetBoundWidget and
// GetBoundWindow. Null means no fallback, and then such an object simply has no framework
// counterpart.
AdoptingWidgetLookup s_adoptingWidgetLookup = nullptr;
AdoptingWindowLookup s_adoptingWindowLookup = nullptr;

// Adding 0.5 before truncating rounds a size to the nearest pixel: 99.6 gives 100 and 100.4 gives
// 100. It suits sizes, which are not negative; positions are truncated instead.
int RoundSize(CGFloat value) { return static_cast<int>(value + 0.5f); }
// The platform row of the topmost pixel for a given height: 100 gives 99. Clamping keeps a height
// of 0 from giving -1, which would shift every difference taken between two such values by one.
CGFloat FlipBase(CGFloat height) { return std::max<CGFloat>(0, height - 1); }

NSRect FrameOf(id object) { return Send<NSRect>(object, "frame"); }

// A content view is laid out by its window, so callers treat its position as fixed and resize the
// window along with it. A view that is in no window is never a content view.
bool IsContentView(NSView* view)
{
    id window = Send<id>(view, "window");
    return window != nullptr && Send<id>(window, "contentView") == view;
}

void Redraw(id view) { Send<void>(view, "setNeedsDisplay:", YES); }

// The framework position of a view in its superview; (0, 0) for a content
// view.
Core::C2DPoint FrameworkPosition(NSView* view)
{
    // The superview of a content view is the window's own frame view, so converting against it
    // would leak the title bar's offset into framework coordinates.
    if (IsContentView(view))
        return Core::C2DPoint();
    const Core::C2DRectangle rectangle = ViewRectToWidget(Send<NSView*>(view, "superview"), FrameOf(view));
    return Core::C2DPoint(rectangle.x, rectangle.y);
}

bool RespondsTo(id object, const char* selector)
{
    return Send<bool>(object, "respondsToSelector:", sel_registerName(selector));
}

// The selector is an optional extension, and sending it to a view that lacks it would raise an
// unrecognized selector exception. Hence the test first; a view without it counts as movable.
bool ShouldNotMoveWhileResize(id view)
{
    return RespondsTo(view, "ovaExtShouldNotMoveWhileResize") && Send<bool>(view, "ovaExtShouldNotMoveWhileResize");
}

} // namespace

// ---------------------------------------------------------------------------
// Views

void InvalidateViewRect(void* handle, const Core::C2DRectangle& rectangle)
{
    if (NSView* view = AsView(handle))
        Send<void>(view, "setNeedsDisplayInRect:", WidgetRectToView(view, rectangle));
}

void InvalidateView(void* handle)
{
    if (NSView* view = AsView(handle))
        Redraw(view);
}

// Works on the native float frame rather than through integer framework coordinates, so a
// fractional origin survives: x 10.5 moved by 3 becomes 13.5. A zero delta returns early and
// causes no redraw.
void MoveView(void* handle, const Core::C2DVector& delta)
{
    NSView* view = AsView(handle);
    if (view == nullptr || (delta.dx == 0 && delta.dy == 0))
        return;
    const NSRect frame = FrameOf(view);
    Send<void>(view, "setFrameOrigin:", NSMakePoint(frame.origin.x + delta.dx, frame.origin.y - delta.dy));
    Redraw(view);
}

void SetViewPosition(void* handle, const Core::C2DPoint& position)
{
    NSView* view = AsView(handle);
    if (view == nullptr || IsContentView(view))
        return;
    // The size is read back and written again because flipping needs the height: the platform
    // origin is the bottom edge, so the same top-left position gives a different origin for a
    // taller view.
    const Core::C2DRectangle rectangle(position, GetViewSize(view));
    Send<void>(view, "setFrame:", WidgetRectToView(Send<NSView*>(view, "superview"), rectangle));
    Redraw(view);
}

// Resizes while keeping the framework position, that is the top-left corner, in place. In an
// unflipped superview this means the platform origin has to move as the height changes, so the
// whole frame is normally set and not just its size.
void SetViewSize(void* handle, const Core::C2DSize& size)
{
    NSView* view = AsView(handle);
    if (view == nullptr)
        return;
    const NSRect frame = FrameOf(view);
    // Taken before the frame is changed, as are the position and the target below; afterwards the
    // old height would be lost. Growing from 100 to 150 gives 149 - 99 = 50.
    const CGFloat heightChange = FlipBase(static_cast<CGFloat>(size.height)) - FlipBase(frame.size.height);
    const bool contentView = IsContentView(view);
    NSView* superview = Send<NSView*>(view, "superview");
    const Core::C2DPoint position = FrameworkPosition(view);
    const NSRect target = WidgetRectToView(superview, Core::C2DRectangle(position, size));

    // Only the size is applied here: a content view's origin belongs to the window, and a view
    // marked as not moving keeps its platform origin.
    if (ShouldNotMoveWhileResize(view) || contentView)
        Send<void>(view, "setFrameSize:", target.size);
    else
        Send<void>(view, "setFrame:", target);

    // A foreign view keeps its subviews at their distance from its top edge.
    if (heightChange != 0 && !Send<bool>(view, "isFlipped") && GetBoundWidget(view) == nullptr)
    {
        // In an unflipped view child origins count from the bottom, so a child has to rise by the
        // height change to stay put at the top. With a change of 50, a child at y 20 goes to 70.
        // Flipped views need none of this, and a view with a framework widget is left out.
        NSArray* subviews = Send<NSArray*>(view, "subviews");
        // The children are copied into a vector first, so the loop does not depend on the view's
        // live subview array while frames are being changed.
        const std::vector<id> children = subviews != nullptr ? subviews->GetObjects() : std::vector<id>();
        for (id child : children)
        {
            if (ShouldNotMoveWhileResize(child))
                continue;
            const NSRect childFrame = FrameOf(child);
            Send<void>(child, "setFrameOrigin:", NSMakePoint(childFrame.origin.x, childFrame.origin.y + heightChange));
            Redraw(child);
        }
    }
    // The window follows its content view; otherwise the window's next layout would give the
    // content view its old size back.
    if (contentView)
        SetWindowContentSize(Send<id>(view, "window"), size);
    Redraw(view);
}

Core::C2DSize GetViewSize(void* handle)
{
    NSView* view = AsView(handle);
    if (view == nullptr)
        return Core::C2DSize();
    const NSRect frame = FrameOf(view);
    return Core::C2DSize(RoundSize(frame.size.width), RoundSize(frame.size.height));
}

Core::C2DPoint GetViewPosition(void* handle)
{
    NSView* view = AsView(handle);
    return view != nullptr ? FrameworkPosition(view) : Core::C2DPoint();
}

Core::C2DRectangle GetViewBounds(void* handle)
{
    if (AsView(handle) == nullptr)
        return Core::C2DRectangle();
    return Core::C2DRectangle(Core::C2DPoint(), GetViewSize(handle));
}

Core::C2DPoint GetViewScreenPosition(void* handle)
{
    // Starts from the view's own origin, the default point. A view without a window leaves the
    // point unconverted, so the result is then that default and cannot be told from a real
    // position there.
    Core::C2DPoint point;
    ViewToScreen(handle, point);
    return point;
}

void SetViewVisible(void* handle, bool visible)
{
    if (NSView* view = AsView(handle))
        Send<void>(view, "setHidden:", !visible);
}

void SetViewEnabled(void* handle, bool enabled)
{
    NSView* view = AsView(handle);
    // Plain views do not implement setEnabled:, only controls and the like do, so the request is
    // dropped for views that cannot take it.
    if (view != nullptr && RespondsTo(view, "setEnabled:"))
        Send<void>(view, "setEnabled:", enabled);
}

// Looks at the hidden flags of the view and its ancestors only. A view in a window that is ordered
// out still counts as shown.
bool IsViewShown(void* handle)
{
    NSView* view = AsView(handle);
    return view != nullptr && !Send<bool>(view, "isHiddenOrHasHiddenAncestor");
}

bool IsViewOpaque(void* handle)
{
    NSView* view = AsView(handle);
    return view != nullptr && Send<bool>(view, "isOpaque");
}

void RemoveView(void* handle)
{
    CAutoreleasePoolScope pool;
    if (NSView* view = AsView(handle))
        Send<void>(view, "removeFromSuperview");
}

void BringViewToFront(void* handle)
{
    NSView* view = AsView(handle);
    if (view == nullptr)
        return;
    // Adding a view to the superview it is already in only reorders it. A null relative view means
    // above all siblings.
    if (NSView* superview = Send<NSView*>(view, "superview"))
        Send<void>(superview, "addSubview:positioned:relativeTo:", view, NSInteger(NSWindowAbove), nullptr);
}

void PlaceViewAbove(void* handle, void* siblingHandle)
{
    NSView* view = AsView(handle);
    NSView* sibling = AsView(siblingHandle);
    if (view == nullptr)
        return;
    // A null or wrongly typed sibling arrives here as null, which puts the view above all its
    // siblings, just as BringViewToFront does.
    if (NSView* superview = Send<NSView*>(view, "superview"))
        Send<void>(superview, "addSubview:positioned:relativeTo:", view, NSInteger(NSWindowAbove), sibling);
}

// Moves the view to another parent and keeps its framework position, not its platform frame: (10,
// 20) from the old parent's top-left becomes (10, 20) from the new one's, whatever their heights.
// A null parent just detaches the view.
void SetViewParent(void* handle, void* parentHandle)
{
    NSView* view = AsView(handle);
    NSView* parent = AsView(parentHandle);
    if (view == nullptr)
        return;
    // Must be read while the old superview is still attached, since its height and flipping decide
    // the conversion.
    const Core::C2DPoint position = FrameworkPosition(view);
    if (Send<NSView*>(view, "superview") == parent)
        return;
    // The superview's reference may be the last one, so removing the view could destroy it before
    // addSubview: takes a new reference. This retain bridges the gap and is balanced by the
    // release below.
    Send<id>(view, "retain");
    Send<void>(view, "removeFromSuperview");
    if (parent != nullptr)
        Send<void>(parent, "addSubview:", view);
    Send<void>(view, "release");
    SetViewPosition(view, position);
    Redraw(view);
    if (parent != nullptr)
        Redraw(parent);
}

void* GetParentView(void* handle)
{
    NSView* view = AsView(handle);
    // Stops the walk upwards at the content view, so callers never get hold of the window's
    // private frame view.
    if (view == nullptr || IsContentView(view))
        return nullptr;
    return Send<NSView*>(view, "superview");
}

void* GetViewWindow(void* handle)
{
    NSView* view = AsView(handle);
    return view != nullptr ? Send<NSWindow*>(view, "window") : nullptr;
}

void FocusView(void* handle)
{
    NSView* view = AsView(handle);
    NSWindow* window = view != nullptr ? Send<NSWindow*>(view, "window") : nullptr;
    if (window == nullptr)
        return;
    Send<bool>(window, "makeFirstResponder:", view);
    Send<void>(window, "makeKeyWindow");
}

void UnfocusView(void* handle)
{
    NSView* view = AsView(handle);
    NSWindow* window = view != nullptr ? Send<NSWindow*>(view, "window") : nullptr;
    // A null responder makes the window itself the first responder, so key events no longer go to
    // the view.
    if (window != nullptr)
        Send<bool>(window, "makeFirstResponder:", nullptr);
}

// Both conditions are needed: each window remembers its own first responder even while another
// window is key. The test is for this very view, so focus in a subview, such as a text field's
// editor, does not count.
bool ViewHasFocus(void* handle)
{
    NSView* view = AsView(handle);
    NSWindow* window = view != nullptr ? Send<NSWindow*>(view, "window") : nullptr;
    return window != nullptr && Send<id>(window, "firstResponder") == view && Send<bool>(window, "isKeyWindow");
}

bool ViewHitTest(void* handle, const Core::C2DPoint& point)
{
    NSView* view = AsView(handle);
    if (view == nullptr)
        return false;
    // hitTest: takes the point in the superview's coordinates (the window's
    // for a view without superview).
    const NSPoint inView = WidgetPointToView(view, point);
    const NSPoint inSuperview =
        Send<NSPoint>(view, "convertPoint:toView:", inView, Send<NSView*>(view, "superview"));
    return Send<id>(view, "hitTest:", inSuperview) != nullptr;
}

void SetViewShouldNotMoveWhileResize(void* handle)
{
    NSView* view = AsView(handle);
    if (view != nullptr && RespondsTo(view, "ovaExtSetShouldNotMoveWhileResize:"))
        Send<void>(view, "ovaExtSetShouldNotMoveWhileResize:", YES);
}

// Goes through four coordinate systems: framework screen, platform screen, window base, view, then
// back to framework units. With a screen 900 high, y 100 becomes 799; a window whose origin is at
// y 500 makes it 299; an unflipped view 400 high at the window's bottom gives 399 - 299 = 100.
// Without a window the point is left unchanged.
void ScreenToView(void* handle, Core::C2DPoint& point)
{
    NSView* view = AsView(handle);
    NSWindow* window = view != nullptr ? Send<NSWindow*>(view, "window") : nullptr;
    if (window == nullptr)
        return;
    const NSPoint onScreen = WidgetPointToWindow(GetMainScreen(), point);
    const NSPoint inWindow = Send<NSPoint>(window, "convertScreenToBase:", onScreen);
    const NSPoint inView = Send<NSPoint>(view, "convertPoint:fromView:", inWindow, nullptr);
    point = ViewPointToWidget(view, inView);
}

void ViewToScreen(void* handle, Core::C2DPoint& point)
{
    NSView* view = AsView(handle);
    NSWindow* window = view != nullptr ? Send<NSWindow*>(view, "window") : nullptr;
    if (window == nullptr)
        return;
    const NSPoint inView = WidgetPointToView(view, point);
    // A null target view means the window's base coordinates, which convertBaseToScreen: expects.
    const NSPoint inWindow = Send<NSPoint>(view, "convertPoint:toView:", inView, nullptr);
    const NSPoint onScreen = Send<NSPoint>(window, "convertBaseToScreen:", inWindow);
    point = WindowPointToWidget(GetMainScreen(), onScreen);
}

// Stores the bare pointer in a named instance variable. A native class that does not declare the
// variable has nowhere to keep it, so such a view stays unbound. Passing null clears the binding.
void BindView(void* handle, IWidget* widget)
{
    if (NSView* view = AsView(handle))
        object_setInstanceVariable(view, GetWidgetBindingName(), widget);
}

IWidget* GetBoundWidget(void* handle)
{
    NSView* view = AsView(handle);
    if (view == nullptr)
        return nullptr;
    void* widget = nullptr;
    object_getInstanceVariable(view, GetWidgetBindingName(), &widget);
    // A bound pointer wins; the callback is asked only for views without one. Its answer is not
    // stored here, so it is asked again on each call.
    if (widget == nullptr && s_adoptingWidgetLookup != nullptr)
        return s_adoptingWidgetLookup(view);
    return static_cast<IWidget*>(widget);
}

// ---------------------------------------------------------------------------
// Windows

void MoveWindow(void* handle, const Core::C2DVector& delta)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return;
    const NSRect frame = FrameOf(window);
    Send<void>(window, "setFrameOrigin:", NSMakePoint(frame.origin.x + delta.dx, frame.origin.y - delta.dy));
}

void SetWindowPosition(void* handle, const Core::C2DPoint& position)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return;
    const CGFloat screenHeight = GetMainScreenFrame().size.height;
    // Setting the top-left point avoids needing the window's height. On a screen 900 high, y 0
    // puts the top edge at 899 and y 100 puts it at 799.
    Send<void>(window, "setFrameTopLeftPoint:",
               NSMakePoint(static_cast<CGFloat>(position.x), FlipBase(screenHeight) - position.y));
}

void SetWindowSize(void* handle, const Core::C2DSize& size)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return;
    const NSRect frame = FrameOf(window);
    const CGFloat height = static_cast<CGFloat>(size.height);
    // The origin is the bottom edge, so it moves by the difference in height to hold the top edge
    // still. Shrinking from 300 to 200 raises it by 299 - 199 = 100.
    const NSRect target = NSMakeRect(frame.origin.x, frame.origin.y + FlipBase(frame.size.height) - FlipBase(height),
                                     static_cast<CGFloat>(size.width), height);
    Send<void>(window, "setFrame:display:", target, YES);
}

void SetWindowContentSize(void* handle, const Core::C2DSize& size)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return;
    // The window adds its title bar and borders to the content size, by an amount that depends on
    // its style. The result is a frame size, which is what SetWindowSize takes.
    const NSRect frame = Send<NSRect>(
        window, "frameRectForContentRect:",
        NSMakeRect(0, 0, static_cast<CGFloat>(size.width), static_cast<CGFloat>(size.height)));
    SetWindowSize(window, Core::C2DSize(RoundSize(frame.size.width), RoundSize(frame.size.height)));
}

Core::C2DSize GetWindowSize(void* handle)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return Core::C2DSize();
    const NSRect frame = FrameOf(window);
    return Core::C2DSize(RoundSize(frame.size.width), RoundSize(frame.size.height));
}

Core::C2DSize GetWindowContentSize(void* handle)
{
    const Core::C2DRectangle content = GetWindowContentRect(handle);
    return Core::C2DSize(content.width, content.height);
}

Core::C2DRectangle GetWindowContentRect(void* handle)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return Core::C2DRectangle();
    const NSRect content = Send<NSRect>(window, "contentRectForFrameRect:", FrameOf(window));
    // Only the size is in framework terms. The origin stays in the platform's screen coordinates,
    // counted from the bottom, and is truncated without flipping.
    return Core::C2DRectangle(static_cast<int>(content.origin.x), static_cast<int>(content.origin.y),
                              RoundSize(content.size.width), RoundSize(content.size.height));
}

Core::C2DPoint GetWindowPosition(void* handle)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return Core::C2DPoint();
    // The inverse of SetWindowPosition: the top-left point it sets is the
    // frame's top edge, max(0, screen height - 1) - y.
    const NSRect frame = FrameOf(window);
    const CGFloat screenHeight = GetMainScreenFrame().size.height;
    return Core::C2DPoint(static_cast<int>(frame.origin.x),
                          static_cast<int>(FlipBase(screenHeight) - (frame.origin.y + frame.size.height)));
}

void* GetOwnerWindow(void* handle)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return nullptr;
    // A window that implements this selector has the final word: if it answers null, the result is
    // null and parentWindow is not consulted.
    if (RespondsTo(window, "CWindowBase_GetOwningWindow"))
        return Send<id>(window, "CWindowBase_GetOwningWindow");
    return Send<NSWindow*>(window, "parentWindow");
}

Core::C2DPoint GetWindowPositionInOwner(void* handle)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return Core::C2DPoint();
    const NSRect frame = FrameOf(window);
    NSWindow* owner = AsWindow(GetOwnerWindow(window));
    const NSRect ownerFrame = owner != nullptr ? FrameOf(owner) : NSMakeRect(0, 0, 0, 0);
    return Core::C2DPoint(static_cast<int>(frame.origin.x - ownerFrame.origin.x),
                          static_cast<int>(ownerFrame.origin.y - frame.origin.y));
}

// Changes only the ordering. Unlike ActivateWindow, showing does not make the window key, so
// keyboard input stays where it was.
void ShowWindow(void* handle, bool show)
{
    if (NSWindow* window = AsWindow(handle))
        Send<void>(window, show ? "orderFront:" : "orderOut:", nullptr);
}

void CloseWindow(void* handle)
{
    CAutoreleasePoolScope pool;
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return;
    // Detached first, because a parent keeps its child windows in a list and moves and orders them
    // with itself. The close comes last since a window may release itself on closing, after which
    // the handle must not be used.
    if (NSWindow* parent = Send<NSWindow*>(window, "parentWindow"))
        Send<void>(parent, "removeChildWindow:", window);
    Send<void>(window, "close");
}

void ActivateWindow(void* handle)
{
    if (NSWindow* window = AsWindow(handle))
        Send<void>(window, "makeKeyAndOrderFront:", nullptr);
}

void ActivateWindowOnTop(void* handle)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return;
    // The level has to be raised before ordering, as a window is brought to the front only within
    // its level. The window keeps this level afterwards.
    Send<void>(window, "setLevel:", static_cast<NSInteger>(CGWindowLevelForKey(kCGScreenSaverWindowLevelKey)));
    Send<void>(window, "makeKeyAndOrderFront:", nullptr);
}

void MakeWindowKey(void* handle)
{
    if (NSWindow* window = AsWindow(handle))
        Send<void>(window, "makeKeyWindow");
}

bool IsWindowKey(void* handle)
{
    NSWindow* window = AsWindow(handle);
    return window != nullptr && Send<bool>(window, "isKeyWindow");
}

void* GetKeyWindow() { return Send<NSWindow*>(NSApplication::GetShared(), "keyWindow"); }

void SetParentWindow(void* childHandle, void* parentHandle)
{
    NSWindow* child = AsWindow(childHandle);
    NSWindow* parent = AsWindow(parentHandle);
    if (child == nullptr)
        return;
    // A window has at most one parent, so the old link is cut before a new one is made. This also
    // runs for a null parent, which makes that call a plain detach.
    if (NSWindow* current = Send<NSWindow*>(child, "parentWindow"))
        Send<void>(current, "removeChildWindow:", child);
    if (parent == nullptr)
        return;
    Send<void>(parent, "addChildWindow:ordered:", child, NSInteger(NSWindowAbove));
    const NSInteger parentLevel = Send<NSInteger>(parent, "level");
    // The level is only ever raised: under a parent at level 3, a child at 0 goes to 3 while a
    // child at 5 stays at 5. A lower child would be drawn behind its parent.
    if (Send<NSInteger>(child, "level") < parentLevel)
        Send<void>(child, "setLevel:", parentLevel);
}

void SetWindowAlpha(void* handle, float alpha)
{
    if (NSWindow* window = AsWindow(handle))
        Send<void>(window, "setAlphaValue:", static_cast<CGFloat>(alpha));
}

// Judges by the alpha value alone, so it mirrors SetWindowAlpha and ignores the window's own
// isOpaque flag.
bool IsWindowOpaque(void* handle)
{
    NSWindow* window = AsWindow(handle);
    return window != nullptr && Send<CGFloat>(window, "alphaValue") == 1;
}

bool IsWindowVisible(void* handle)
{
    NSWindow* window = AsWindow(handle);
    return window != nullptr && Send<bool>(window, "isVisible");
}

void SetWindowEnabled(void*, bool) {}

void SetWindowTitle(void* handle, const char* title)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return;
    // ToNSString hands over an owned string, hence the release once the window has taken its
    // title. A null title gives an empty one.
    NSString* text = ToNSString(title);
    Send<void>(window, "setTitle:", text);
    Send<void>(text, "release");
}

void GetWindowTitle(void* handle, Core::CCharString& title)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return;
    title = Send<const char*>(Send<id>(window, "title"), "UTF8String");
}

void ScreenToWindow(void* handle, Core::C2DPoint& point)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return;
    const NSPoint onScreen = WidgetPointToWindow(GetMainScreen(), point);
    // Two different heights are involved: the main screen's for the incoming point, the window's
    // own frame height for the outgoing one. WindowToScreen applies them in the opposite order.
    point = WindowPointToWidget(window, Send<NSPoint>(window, "convertScreenToBase:", onScreen));
}

void WindowToScreen(void* handle, Core::C2DPoint& point)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return;
    const NSPoint inWindow = WidgetPointToWindow(window, point);
    point = WindowPointToWidget(GetMainScreen(), Send<NSPoint>(window, "convertBaseToScreen:", inWindow));
}

void BindWindow(void* handle, IWindow* frameworkWindow)
{
    if (NSWindow* window = AsWindow(handle))
        object_setInstanceVariable(window, GetWindowBindingName(), frameworkWindow);
}

IWindow* GetBoundWindow(void* handle)
{
    NSWindow* window = AsWindow(handle);
    if (window == nullptr)
        return nullptr;
    void* bound = nullptr;
    object_getInstanceVariable(window, GetWindowBindingName(), &bound);
    if (bound == nullptr && s_adoptingWindowLookup != nullptr)
        return s_adoptingWindowLookup(window);
    return static_cast<IWindow*>(bound);
}

Core::C2DPoint GetOnScreenPosition(const Core::C2DRectangle& rectangle)
{
    return Core::C2DPoint(rectangle.x, rectangle.y);
}

void SetAdoptingWidgetLookup(AdoptingWidgetLookup lookup) { s_adoptingWidgetLookup = lookup; }

void SetAdoptingWindowLookup(AdoptingWindowLookup lookup) { s_adoptingWindowLookup = lookup; }

// ---------------------------------------------------------------------------
// Mouse, cursors and colours

Core::C2DPoint GetMouseLocation()
{
    return WindowPointToWidget(GetMainScreen(), Send<NSPoint>(NSEvent::GetNativeClass(), "mouseLocation"));
}

void* GetCurrentCursor() { return Send<NSCursor*>(NSCursor::GetNativeClass(), "currentCursor"); }

void SetCurrentCursor(void* handle)
{
    NSCursor* cursor = AsCursor(handle);
    // Setting the cursor that is already current is skipped, which keeps repeated calls during
    // mouse movement cheap.
    if (cursor != nullptr && cursor != GetCurrentCursor())
        Send<void>(cursor, "set");
}

// Maps the framework's cursor numbers to NSCursor class methods. Numbers without a case, such as
// 3, get the arrow. The result is not owned by the caller; RetainSystemCursor gives one that the
// caller must release.
void* GetSystemCursor(int systemCursor)
{
    const char* selector;
    switch (systemCursor)
    {
    case 1:
        selector = "pointingHandCursor";
        break;
    case 2:
        selector = "crosshairCursor";
        break;
    case 4:
        selector = "resizeUpCursor";
        break;
    case 5:
    case 6:
        selector = "resizeLeftRightCursor";
        break;
    case 7:
        selector = "resizeUpDownCursor";
        break;
    case 10:
        selector = "operationNotAllowedCursor";
        break;
    case 12:
        selector = "IBeamCursor";
        break;
    case 13:
        selector = "openHandCursor";
        break;
    default:
        selector = "arrowCursor";
        break;
    }
    return Send<NSCursor*>(NSCursor::GetNativeClass(), selector);
}

void* RetainSystemCursor(int systemCursor)
{
    return Send<NSCursor*>(static_cast<NSCursor*>(GetSystemCursor(systemCursor)), "retain");
}

void* CreateImageCursor() { return nullptr; }

Graphics::CColor GetSystemColor(int systemColor)
{
    static const char* const selectors[] = {"textColor", "textBackgroundColor", "windowBackgroundColor",
                                            "controlBackgroundColor"};
    // The number indexes the table directly, so this bound has to change together with the table's
    // length. Outside 0 to 3 the default colour is returned.
    if (systemColor < 0 || systemColor > 3)
        return Graphics::CColor();
    return ColorToRGB(Send<id>(NSColor::GetNativeClass(), selectors[systemColor]));
}

// ---------------------------------------------------------------------------
// Alerts

namespace {

// Returns an alert the caller must release. The title becomes the prominent message text and the
// text the smaller informative part below it; both strings are released here because the alert
// holds on to what it needs.
NSAlert* MakeAlert(const char* text, const char* title, NSUInteger style)
{
    NSAlert* alert = Send<NSAlert*>(Send<id>(NSAlert::GetNativeClass(), "alloc"), "init");
    if (alert == nullptr)
        return nullptr;
    NSString* informative = ToNSString(text);
    NSString* message = ToNSString(title);
    Send<void>(alert, "setInformativeText:", informative);
    Send<void>(alert, "setMessageText:", message);
    Send<void>(alert, "setAlertStyle:", style);
    Send<void>(informative, "release");
    Send<void>(message, "release");
    return alert;
}

// The time-out: the alert's window ends as a sheet with -1, then goes.
void EndAlert(CFRunLoopTimerRef, void* info)
{
    NSAlert* alert = static_cast<NSAlert*>(info);
    NSWindow* window = Send<NSWindow*>(alert, "window");
    Send<void>(NSApplication::GetShared(), "endSheet:returnCode:", window, NSInteger(-1));
    Send<void>(window, "orderOut:", nullptr);
    Send<void>(window, "close");
}

// A run loop fires a timer only in the modes it was added to, and a modal alert runs the loop in
// the modal panel mode. With the default mode alone the time-out would not fire while the alert is
// up.
const CFRunLoopMode kAlertModes[] = {kCFRunLoopDefaultMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode};

} // namespace

void ShowAlert(void*, const char* text, const char* title, int style)
{
    CAutoreleasePoolScope pool;
    // The style is handed to the alert as it comes, so it must already be a platform alert style;
    // the three wrappers below pass one. ShowMessageBox has its own numbering and translates it.
    NSAlert* alert = MakeAlert(text, title, static_cast<NSUInteger>(style));
    if (alert == nullptr)
        return;
    Send<NSInteger>(alert, "runModal");
    Send<void>(alert, "release");
}

void ShowInformationAlert(void* owner, const char* text, const char* title)
{
    ShowAlert(owner, text, title, NSInformationalAlertStyle);
}

void ShowWarningAlert(void* owner, const char* text, const char* title)
{
    ShowAlert(owner, text, title, NSWarningAlertStyle);
}

void ShowErrorAlert(void* owner, const char* text, const char* title)
{
    ShowAlert(owner, text, title, NSCriticalAlertStyle);
}

std::int32_t ShowMessageBox(const CMessageBoxSettings& settings)
{
    CAutoreleasePoolScope pool;
    // Style 3 is a warning and 2 is critical; every other number falls back to informational.
    const NSUInteger style = settings.style == 3   ? NSWarningAlertStyle
                             : settings.style == 2 ? NSCriticalAlertStyle
                                                   : NSInformationalAlertStyle;
    NSAlert* alert = MakeAlert(settings.text, settings.title, style);
    if (alert == nullptr)
        return -1;
    // The cap of four matches the range of answers accepted at the end. A count of zero or less
    // adds no button, and the alert then supplies its own default one.
    const int buttonCount = std::min<std::int32_t>(settings.buttonCount, 4);
    for (int i = 0; i < buttonCount; ++i)
    {
        NSString* caption = ToNSString(settings.buttons[i]);
        Send<NSButton*>(alert, "addButtonWithTitle:", caption);
        Send<void>(caption, "release");
    }

    CFRunLoopTimerRef timer = nullptr;
    // The time-out is in seconds, and a value below 1 means the alert waits for the user
    // indefinitely.
    if (settings.timeOut >= 1)
    {
        // The context has no retain callback, so the timer only borrows the alert. It must
        // therefore be off the run loop before the alert is released, which is why the clean-up
        // below comes first.
        CFRunLoopTimerContext context{0, alert, nullptr, nullptr};
        // An interval of 0 makes the timer fire once, at the current time plus the time-out.
        timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + settings.timeOut, 0, 0, 0, &EndAlert,
                                     &context);
        for (CFRunLoopMode mode : kAlertModes)
            CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, mode);
    }

    const NSInteger answer = Send<NSInteger>(alert, "runModal");

    if (timer != nullptr)
    {
        for (CFRunLoopMode mode : kAlertModes)
            CFRunLoopRemoveTimer(CFRunLoopGetCurrent(), timer, mode);
        CFRelease(timer);
    }
    Send<void>(alert, "release");

    if (buttonCount <= 0 && answer == 0)
        return 0;
    // Buttons answer with consecutive codes from NSAlertFirstButtonReturn, which is 1000, in the
    // order they were added. So 1000 gives 0 and 1002 gives 2, the index into the settings'
    // buttons. Any other answer, such as -1, gives -1, the same value as when no alert could be
    // made.
    if (answer >= NSAlertFirstButtonReturn && answer <= NSAlertFirstButtonReturn + 3)
        return static_cast<std::int32_t>(answer - NSAlertFirstButtonReturn);
    return -1;
}

} // namespace OSX
} // namespace GUI
} // namespace Tavrel

/*
 * Translates between the toolkit's types and AppKit's: handles, strings, colours, and coordinates,
 * which the toolkit counts from the top and AppKit normally from the bottom. The public coordinate
 * functions ask one of two helpers whether to flip and with what height, then either mirror the
 * value or copy it. Strings, colours and action targets are returned with a reference that the
 * caller must release. Two run-time classes are also built here, one that turns a control's action
 * into a command and one that makes a view count from the top.
 */
#include "gui/macos/Utilities.h"

#include <algorithm>
#include <memory>

#include "graphics/Bitmap.h"
#include "graphics/PixelAccess.h"
#include "gui/macos/RuntimeClasses.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {
namespace OSX {

namespace {

// Gives null when the object is not of the class, which the callers use as a type test.
id CastHandle(const void* handle, Class cls) { return CastToClass(AsObject(handle), cls); }

// Truncation toward zero and rounding of sizes.
int Truncate(CGFloat value) { return static_cast<int>(value); }
// Meant for sizes of zero and more: 22.4 gives 22 and 22.5 gives 23, but -2 would give -1.
int RoundSize(CGFloat value) { return static_cast<int>(value + 0.5f); }

// The index of the last pixel row, from which rows are mirrored: 99 for a height of 100. The clamp
// keeps an empty height at 0 instead of -1.
CGFloat FlipBase(CGFloat height) { return std::max<CGFloat>(0, height - 1); }

// The selector of the action target, registered when the module loads.
const SEL s_onAction = sel_registerName("onAction:");
const char* const kCallbackMember = "m_callbackMember";

} // namespace

NSView* AsView(const void* handle) { return dynamic_cast<NSView*>(CastHandle(handle, NSView::GetNativeClass())); }

NSWindow* AsWindow(const void* handle)
{
    return dynamic_cast<NSWindow*>(CastHandle(handle, NSWindow::GetNativeClass()));
}

NSCursor* AsCursor(const void* handle)
{
    return dynamic_cast<NSCursor*>(CastHandle(handle, NSCursor::GetNativeClass()));
}

NSEvent* AsEvent(const void* handle) { return dynamic_cast<NSEvent*>(CastHandle(handle, NSEvent::GetNativeClass())); }

// Fonts, scroll views and tab views are looked up by class name and stay plain objects.
id AsFont(const void* handle) { return CastHandle(handle, GetClassByName("NSFont")); }

id AsScrollView(const void* handle) { return CastHandle(handle, GetClassByName("NSScrollView")); }

id AsTabView(const void* handle) { return CastHandle(handle, GetClassByName("NSTabView")); }

// ---------------------------------------------------------------------------

namespace {

// Runs the command stored in the target; a target made with a null command ignores the action.
void OnAction(id self, SEL, id)
{
    void* command = nullptr;
    if (self == nullptr)
        return;
    object_getInstanceVariable(self, kCallbackMember, &command);
    if (command != nullptr)
        static_cast<Core::ICommand*>(command)->Execute();
}

Class BuildActionTargetClass(Class superclass, const char* fullName)
{
    Class cls = AllocateRuntimeClass(fullName, GetClassName(superclass));
    if (cls == nullptr)
        return nullptr;
    // The variable must be in place before the registration below, which fixes the layout of the
    // instances.
    AddBindingVariable(cls, kCallbackMember, "^{ICommand=^^?}");
    class_addMethod(cls, s_onAction, reinterpret_cast<IMP>(&OnAction), "v@:@");
    RegisterRuntimeClass(cls);
    return cls;
}

Class GetActionTargetClass()
{
    static Class cls = GetOrBuildRuntimeClass("COSXActionTarget", nullptr, &BuildActionTargetClass);
    return cls;
}

} // namespace

// The target keeps the bare pointer and does not own the command, so the command must outlive the
// target or at least the last action sent to it.
id CreateActionTarget(Core::ICommand* command)
{
    Class cls = GetActionTargetClass();
    id target = cls != nullptr ? class_createInstance(cls, 0) : nullptr;
    if (target != nullptr)
        object_setInstanceVariable(target, kCallbackMember, command);
    return target;
}

// ---------------------------------------------------------------------------

NSString* ToNSString(const char* utf8)
{
    // Allocated and initialised, so the caller owns the result. A null text becomes an empty
    // string because the initialiser must not be given null.
    return Send<NSString*>(Send<id>(NSString::GetNativeClass(), "alloc"), "initWithUTF8String:",
                           utf8 != nullptr ? utf8 : "");
}

NSColor* RGBToColor(const unsigned char rgb[3])
{
    CAutoreleasePoolScope pool;
    // This is 1/255, which maps 0 to 255 onto 0 to 1; 128 becomes about 0.502.
    const CGFloat scale = 0.003921569f;
    NSColor* color = Send<NSColor*>(NSColor::GetNativeClass(), "colorWithCalibratedRed:green:blue:alpha:",
                                    rgb[0] * scale, rgb[1] * scale, rgb[2] * scale, CGFloat(1));
    // The colour is autoreleased in the local pool, so it has to be retained before the pool is
    // drained on return.
    return Send<NSColor*>(color, "retain");
}

NSColor* RGBToColor(const Graphics::CColor& color)
{
    const unsigned char rgb[3] = {color.R, color.G, color.B};
    return RGBToColor(rgb);
}

// Answers black for a null colour and wherever the reading fails. The calibrated space, in which
// RGBToColor makes its colours, is tried first, then the device space, and painting a pixel is the
// last resort.
void ColorToRGB(id color, unsigned char rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (color == nullptr)
        return;
    CAutoreleasePoolScope pool;
    id converted = Send<id>(color, "colorUsingColorSpaceName:", NSCalibratedRGBColorSpace);
    if (converted == nullptr)
        converted = Send<id>(color, "colorUsingColorSpaceName:", NSDeviceRGBColorSpace);
    if (converted != nullptr)
    {
        // The product is truncated, not rounded: a component of 0.5 gives 127.5 and is stored as
        // 127.
        rgb[0] = static_cast<unsigned char>(Send<CGFloat>(converted, "redComponent") * 255);
        rgb[1] = static_cast<unsigned char>(Send<CGFloat>(converted, "greenComponent") * 255);
        rgb[2] = static_cast<unsigned char>(Send<CGFloat>(converted, "blueComponent") * 255);
        return;
    }
    // A colour of no RGB space (a pattern): painted and read back.
    Graphics::CDIBBitmap bitmap(Core::C2DSize(1, 1), 32);
    CGContextRef port = bitmap.GetNativeBitmap();
    if (port == nullptr)
        return;
    id context = Send<id>(NSGraphicsContext::GetNativeClass(), "graphicsContextWithGraphicsPort:flipped:",
                          static_cast<void*>(port), NO);
    Class contextClass = NSGraphicsContext::GetNativeClass();
    // Saving and restoring brackets the change of the current context, so drawing that was under
    // way in the caller's context goes on there afterwards.
    Send<void>(contextClass, "saveGraphicsState");
    Send<void>(contextClass, "setCurrentContext:", context);
    Send<void>(color, "set");
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    Send<void>(contextClass, "restoreGraphicsState");
    std::unique_ptr<Graphics::IRGBPixelAccess> pixels(bitmap.CreatePixelAccess());
    // Without access to the pixels the result stays the black set at the start.
    if (pixels == nullptr)
        return;
    const Graphics::CColor pixel = pixels->GetPixel(Core::C2DPoint(0, 0));
    rgb[0] = pixel.R;
    rgb[1] = pixel.G;
    rgb[2] = pixel.B;
}

Graphics::CColor ColorToRGB(id color)
{
    unsigned char rgb[3];
    ColorToRGB(color, rgb);
    return Graphics::CColor(rgb[0], rgb[1], rgb[2]);
}

// ---------------------------------------------------------------------------

Core::C2DPoint FlippedPoint(CGFloat height, NSPoint point)
{
    // With a height of 100, y 0 becomes 99 and y 99 becomes 0; fractions are cut off after the
    // mirroring.
    return Core::C2DPoint(Truncate(point.x), Truncate(FlipBase(height) - point.y));
}

Core::C2DRectangle FlippedRectangle(CGFloat height, NSRect rect)
{
    // The AppKit origin is the bottom edge and the result needs the top one, so the rectangle's
    // own height is taken off too. In a height of 100, y 10 with height 20 gives 99 - 10 - 19 =
    // 70.
    return Core::C2DRectangle(Truncate(rect.origin.x),
                              Truncate(FlipBase(height) - rect.origin.y - FlipBase(rect.size.height)),
                              RoundSize(rect.size.width), RoundSize(rect.size.height));
}

NSPoint FlippedNSPoint(CGFloat height, const Core::C2DPoint& point)
{
    return NSMakePoint(static_cast<CGFloat>(point.x), static_cast<CGFloat>(Truncate(FlipBase(height) - point.y)));
}

NSRect FlippedNSRect(CGFloat height, const Core::C2DRectangle& rectangle)
{
    // The way back from FlippedRectangle: top 70 with height 20 in a height of 100 gives 29, and
    // less 19 the bottom edge 10.
    const int y = Truncate(FlipBase(height) - rectangle.y);
    return NSMakeRect(static_cast<CGFloat>(rectangle.x),
                      static_cast<CGFloat>(y) - FlipBase(static_cast<CGFloat>(rectangle.height)),
                      static_cast<CGFloat>(rectangle.width), static_cast<CGFloat>(rectangle.height));
}

namespace {

// The view's frame height when the view exists and is not flipped.
bool ViewFlipHeight(const void* handle, CGFloat& height)
{
    // On false the height is left unset and must not be read. That covers a null handle and an
    // object that is no view, as well as a flipped view, whose coordinates already run from the
    // top.
    NSView* view = AsView(handle);
    if (view == nullptr || Send<bool>(view, "isFlipped"))
        return false;
    height = Send<NSRect>(view, "frame").size.height;
    return true;
}

bool WindowFlipHeight(const void* handle, CGFloat& height)
{
    id object = AsObject(handle);
    // Windows and screens both have a frame to mirror in; for another object, or null, the
    // coordinates are copied without flipping.
    if (CastToClass(object, NSWindow::GetNativeClass()) == nullptr
        && CastToClass(object, NSScreen::GetNativeClass()) == nullptr)
        return false;
    height = Send<NSRect>(object, "frame").size.height;
    return true;
}

Core::C2DPoint ToPoint(NSPoint point) { return Core::C2DPoint(Truncate(point.x), Truncate(point.y)); }
NSPoint ToNSPoint(const Core::C2DPoint& point)
{
    return NSMakePoint(static_cast<CGFloat>(point.x), static_cast<CGFloat>(point.y));
}
// Follows FlippedRectangle in cutting the origin and rounding the size, so both paths treat
// fractions alike.
Core::C2DRectangle ToRectangle(NSRect rect)
{
    return Core::C2DRectangle(Truncate(rect.origin.x), Truncate(rect.origin.y), RoundSize(rect.size.width),
                              RoundSize(rect.size.height));
}
NSRect ToNSRect(const Core::C2DRectangle& rectangle)
{
    return NSMakeRect(static_cast<CGFloat>(rectangle.x), static_cast<CGFloat>(rectangle.y),
                      static_cast<CGFloat>(rectangle.width), static_cast<CGFloat>(rectangle.height));
}

} // namespace

// A null view is accepted and only cuts off the fractions, which the tooltip's text request relies
// on when it has no native view.
Core::C2DPoint ViewPointToWidget(const void* view, NSPoint point)
{
    CGFloat height;
    return ViewFlipHeight(view, height) ? FlippedPoint(height, point) : ToPoint(point);
}

NSPoint WidgetPointToView(const void* view, const Core::C2DPoint& point)
{
    CGFloat height;
    return ViewFlipHeight(view, height) ? FlippedNSPoint(height, point) : ToNSPoint(point);
}

Core::C2DRectangle ViewRectToWidget(const void* view, NSRect rect)
{
    CGFloat height;
    return ViewFlipHeight(view, height) ? FlippedRectangle(height, rect) : ToRectangle(rect);
}

// A light or full widget's tool tip rectangle takes this path; in a flipped view it passes through
// unchanged.
NSRect WidgetRectToView(const void* view, const Core::C2DRectangle& rectangle)
{
    CGFloat height;
    return ViewFlipHeight(view, height) ? FlippedNSRect(height, rectangle) : ToNSRect(rectangle);
}

Core::C2DPoint WindowPointToWidget(const void* windowOrScreen, NSPoint point)
{
    CGFloat height;
    return WindowFlipHeight(windowOrScreen, height) ? FlippedPoint(height, point) : ToPoint(point);
}

NSPoint WidgetPointToWindow(const void* windowOrScreen, const Core::C2DPoint& point)
{
    CGFloat height;
    return WindowFlipHeight(windowOrScreen, height) ? FlippedNSPoint(height, point) : ToNSPoint(point);
}

// The height is that of the whole frame, so for a window the rows are counted from the top of the
// frame, title bar included.
Core::C2DRectangle WindowRectToWidget(const void* windowOrScreen, NSRect rect)
{
    CGFloat height;
    return WindowFlipHeight(windowOrScreen, height) ? FlippedRectangle(height, rect) : ToRectangle(rect);
}

NSRect WidgetRectToWindow(const void* windowOrScreen, const Core::C2DRectangle& rectangle)
{
    CGFloat height;
    return WindowFlipHeight(windowOrScreen, height) ? FlippedNSRect(height, rectangle) : ToNSRect(rectangle);
}

// The first entry is the screen with the menu bar, whose corner is the origin of the global
// coordinates; it need not be the one with the active window. The caller gets no reference of its
// own.
NSScreen* GetMainScreen()
{
    NSArray* screens = Send<NSArray*>(NSScreen::GetNativeClass(), "screens");
    if (screens == nullptr || Send<NSUInteger>(screens, "count") == 0)
        return nullptr;
    return Send<NSScreen*>(screens, "objectAtIndex:", NSUInteger(0));
}

NSRect GetMainScreenFrame()
{
    NSScreen* screen = GetMainScreen();
    return screen != nullptr ? Send<NSRect>(screen, "frame") : NSMakeRect(0, 0, 0, 0);
}

// No flip is needed: the first screen starts at (0, 0), and mirroring a rectangle within its own
// height gives 0 again.
Core::C2DRectangle GetMainScreenRect() { return ToRectangle(GetMainScreenFrame()); }

namespace {

BOOL AnswerYes(id, SEL) { return YES; }

} // namespace

// The name is derived from the given class, so a second call with that class finds the subclass
// made by the first. ViewFlipHeight answers false for views of such a class, and their coordinates
// are copied instead of mirrored. Null comes back for a null class or when the allocation fails.
Class GetFlippedViewClass(Class viewClass)
{
    if (viewClass == nullptr)
        return nullptr;
    char* name = MakeRuntimeClassName("OSXGUIUtils_Flipped", viewClass);
    Class cls = GetClassByName(name);
    if (cls == nullptr)
    {
        cls = AllocateRuntimeClass(name, GetClassName(viewClass));
        if (cls != nullptr)
        {
            Platform::AddMethod(cls, "isFlipped", &AnswerYes);
            RegisterRuntimeClass(cls);
        }
    }
    delete[] name;
    return cls;
}

} // namespace OSX
} // namespace GUI
} // namespace Tavrel

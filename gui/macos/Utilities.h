#pragma once

// What every native class of the layer shares: the autorelease pool scope
// that guards native calls, checked casts of native handles, the action
// target that turns a control's action into a command, native strings and
// colours, the flipped view classes, and the conversions between the
// framework's geometry (integer pixels, top-left origin, y downward) and the
// platform's (single-precision floats, bottom-left origin unless a view is
// flipped).
//
// Flipping against a height H maps the framework's pixel row y onto the
// platform's row H - 1 - y (max(0, H - 1) - y, so that a height of 0 or 1
// maps y onto -y), and a rectangle's top row onto the platform rectangle's
// top row. Conversions to the framework truncate positions toward zero and
// round sizes (+ 0.5, truncated).
//
// Main thread only.

#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "foundation/core/Geometry.h"
#include "gui/macos/AutoreleasePoolScope.h"
#include "platform/appkit/Services.h"

namespace Tavrel {
namespace GUI {
namespace OSX {

// ---------------------------------------------------------------------------
// Checked casts: the handle when it is an instance of the class
// (isKindOfClass:), else null.

NSView* AsView(const void* handle);
NSWindow* AsWindow(const void* handle);
NSCursor* AsCursor(const void* handle);
NSEvent* AsEvent(const void* handle);
id AsFont(const void* handle);
id AsScrollView(const void* handle);
id AsTabView(const void* handle);

// ---------------------------------------------------------------------------
// The action target

// A new object (the caller releases it) whose onAction: runs the command's
// Execute; the command is not owned and must outlive the target. Null when
// no object could be made.
id CreateActionTarget(Core::ICommand* command);

// ---------------------------------------------------------------------------
// Strings and colours

// A new string (the caller releases it); null gives the empty string.
NSString* ToNSString(const char* utf8);
// A calibrated RGB colour of the three bytes (each x 1/255), alpha 1,
// retained for the caller.
NSColor* RGBToColor(const unsigned char rgb[3]);
NSColor* RGBToColor(const Graphics::CColor& color);
// The colour's bytes; a colour that converts to no RGB space is painted
// into a one-pixel bitmap and read back.
void ColorToRGB(id color, unsigned char rgb[3]);
Graphics::CColor ColorToRGB(id color);

// ---------------------------------------------------------------------------
// Geometry

Core::C2DPoint FlippedPoint(CGFloat height, NSPoint point);
Core::C2DRectangle FlippedRectangle(CGFloat height, NSRect rect);
NSPoint FlippedNSPoint(CGFloat height, const Core::C2DPoint& point);
NSRect FlippedNSRect(CGFloat height, const Core::C2DRectangle& rectangle);

// Against a view's frame height, flipping only when the view exists and is
// not flipped.
Core::C2DPoint ViewPointToWidget(const void* view, NSPoint point);
NSPoint WidgetPointToView(const void* view, const Core::C2DPoint& point);
Core::C2DRectangle ViewRectToWidget(const void* view, NSRect rect);
NSRect WidgetRectToView(const void* view, const Core::C2DRectangle& rectangle);

// Against a window's or a screen's frame height, always flipping when there
// is one.
Core::C2DPoint WindowPointToWidget(const void* windowOrScreen, NSPoint point);
NSPoint WidgetPointToWindow(const void* windowOrScreen, const Core::C2DPoint& point);
Core::C2DRectangle WindowRectToWidget(const void* windowOrScreen, NSRect rect);
NSRect WidgetRectToWindow(const void* windowOrScreen, const Core::C2DRectangle& rectangle);

// The first screen, whose height defines the framework's screen coordinates.
NSScreen* GetMainScreen();
// Its frame; all zero without screen.
NSRect GetMainScreenFrame();
Core::C2DRectangle GetMainScreenRect();

// The subclass of a view class whose isFlipped answers YES; made once per
// class and found again by name.
Class GetFlippedViewClass(Class viewClass);

} // namespace OSX
} // namespace GUI
} // namespace Tavrel

#pragma once

// The application layer's geometry: points, sizes and rectangles in single
// precision (CGFloat is float), the same structures as the drawing layer's,
// with the type encodings messages carry them under. AppKit's coordinates
// have their origin at the bottom-left corner with y growing upwards,
// unless a view is flipped.

#include "platform/coregraphics/CoreGraphics.h"
#include "platform/objc/Runtime.h"

typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;
typedef long NSInteger;
typedef unsigned long NSUInteger;

inline NSPoint NSMakePoint(CGFloat x, CGFloat y) { return NSPoint{x, y}; }
inline NSSize NSMakeSize(CGFloat width, CGFloat height) { return NSSize{width, height}; }
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return NSRect{{x, y}, {width, height}};
}
inline bool NSEqualRects(const NSRect& a, const NSRect& b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width
           && a.size.height == b.size.height;
}
inline bool NSEqualPoints(const NSPoint& a, const NSPoint& b) { return a.x == b.x && a.y == b.y; }

// Relative positions of windows and sibling views.
enum
{
    NSWindowBelow = -1,
    NSWindowOut = 0,
    NSWindowAbove = 1
};

namespace Tavrel {
namespace Platform {
namespace Encoding {

template <>
struct TEncoding<CGPoint>
{
    static const char* Get() { return "{_NSPoint=ff}"; }
};

template <>
struct TEncoding<CGSize>
{
    static const char* Get() { return "{_NSSize=ff}"; }
};

template <>
struct TEncoding<CGRect>
{
    static const char* Get() { return "{_NSRect={_NSPoint=ff}{_NSSize=ff}}"; }
};

} // namespace Encoding
} // namespace Platform
} // namespace Tavrel

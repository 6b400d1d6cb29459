#pragma once

// Rectangle arithmetic shared by the framework layers (contexts' clip boxes,
// shapes). Nothing outside platform/ includes this file.

#include <algorithm>

#include "platform/coregraphics/CoreGraphics.h"

namespace Tavrel {
namespace Platform {

// The same rectangle with a width and a height of 0 or more.
inline CGRect StandardizedRect(CGRect rect)
{
    if (rect.size.width < 0)
    {
        rect.origin.x += rect.size.width;
        rect.size.width = -rect.size.width;
    }
    if (rect.size.height < 0)
    {
        rect.origin.y += rect.size.height;
        rect.size.height = -rect.size.height;
    }
    return rect;
}

// The common part of two standardised rectangles in `common`; false, with
// an empty rectangle at the corner where they would meet, when they share
// no area.
inline bool IntersectRects(const CGRect& a, const CGRect& b, CGRect& common)
{
    const CGFloat x1 = std::max(a.origin.x, b.origin.x);
    const CGFloat y1 = std::max(a.origin.y, b.origin.y);
    const CGFloat x2 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const CGFloat y2 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (x2 <= x1 || y2 <= y1)
    {
        common = CGRectMake(x1, y1, 0, 0);
        return false;
    }
    common = CGRectMake(x1, y1, x2 - x1, y2 - y1);
    return true;
}

} // namespace Platform
} // namespace Tavrel

#pragma once

// Shapes of the platform's window toolkit: sets of points made of
// rectangles, in single-precision coordinates. A shape is kept as disjoint
// rectangles, so a union keeps out what lies between its parts. Immutable
// shapes (HIShapeRef) and mutable ones (HIMutableShapeRef) are the same
// objects; functions that write take the mutable kind. Handles are counted
// objects released with CFRelease.

#include <cstdint>

#include "platform/coregraphics/CoreGraphics.h"

extern "C" {

typedef std::int32_t OSStatus;

enum : OSStatus
{
    noErr = 0,
    paramErr = -50
};

typedef const struct HIShape* HIShapeRef;
typedef struct HIShape* HIMutableShapeRef;

// A rectangle with a negative side is taken as its standardised form.
HIShapeRef HIShapeCreateWithRect(const CGRect* rect);
HIShapeRef HIShapeCreateIntersection(HIShapeRef first, HIShapeRef second);

HIMutableShapeRef HIShapeCreateMutable();
HIMutableShapeRef HIShapeCreateMutableWithRect(const CGRect* rect);
HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef original);

bool HIShapeIsEmpty(HIShapeRef shape);
// Fills `bounds` with the smallest rectangle holding the shape ({0, 0, 0,
// 0} when it is empty) and returns it.
CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* bounds);

// The result may be one of the operands.
OSStatus HIShapeIntersect(HIShapeRef first, HIShapeRef second, HIMutableShapeRef result);
OSStatus HIShapeUnion(HIShapeRef first, HIShapeRef second, HIMutableShapeRef result);
OSStatus HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy);

} // extern "C"

#pragma once

// How the widget and window roots keep a property that means something with
// or without a native object: the root stores the value; once the native
// object exists, the value goes to it through the native helper, and reads
// come back from it (and are stored). The native helpers do nothing when
// given no native object. GUI thread only.

#include <algorithm>
#include <cmath>

#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"

namespace Tavrel {
namespace GUI {
namespace StoredProperty {

// On a change only: stores the flag, gives it to the native object, then
// notifies.
inline void SetFlag(void* native, bool& stored, bool value, void (*apply)(void*, bool), Core::CEventProvider& changed)
{
    if (value == stored)
        return;
    stored = value;
    apply(native, value);
    changed.Notify();
}

// Holds an opacity within 0..1; false for NaN, which changes nothing.
inline bool ClampOpacity(float& opacity)
{
    if (std::isnan(opacity))
        return false;
    opacity = std::max(0.0f, std::min(1.0f, opacity));
    return true;
}

// With a native object its value, which is also stored; without one, the
// stored value.
template <class T>
T ReadBack(void* native, T& stored, T (*read)(void*))
{
    if (native != nullptr)
        stored = read(native);
    return stored;
}

// Moves the native object, or without one the stored position.
inline void Move(void* native, Core::C2DPoint& stored, const Core::C2DVector& displacement,
                 void (*move)(void*, const Core::C2DVector&))
{
    if (native != nullptr)
        move(native, displacement);
    else
        stored = Core::C2DPoint(stored.x + displacement.dx, stored.y + displacement.dy);
}

// Stores the size; the native object is resized when its own size differs.
inline void SetSize(void* native, Core::C2DSize& stored, const Core::C2DSize& size, Core::C2DSize (*read)(void*),
                    void (*resize)(void*, const Core::C2DSize&))
{
    stored = size;
    if (native != nullptr && !(read(native) == size))
        resize(native, size);
}

} // namespace StoredProperty
} // namespace GUI
} // namespace Tavrel

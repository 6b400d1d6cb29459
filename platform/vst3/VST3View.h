#pragma once

// The editor view of the VST3 interface: the plug-in's view, which the host
// attaches to a native parent, and the frame the host gives the view so
// that the plug-in can ask for another size.

#include "platform/vst3/VST3Base.h"

namespace Steinberg {

struct ViewRect
{
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

class IPlugView;

class IPlugFrame : public FUnknown
{
public:
    // The view asks to be resized to `newSize`.
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x933C5C33, 0xD14C435F, 0xAF1B71EC, 0x697DFC4B);
};

class IPlugView : public FUnknown
{
public:
    // kResultTrue when the view can be attached to a parent of that type.
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    // The host's frame; null takes it away.
    virtual tresult setFrame(IPlugFrame* frame) = 0;

    static constexpr TUID iid = STEINBERG_IID(0xA48A3DEF, 0xC3DE4782, 0xBEAD9BED, 0xC9B7941D);
};

} // namespace Steinberg

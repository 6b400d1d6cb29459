#pragma once

// The editor view of the test plug-ins: a view that fills itself with one
// colour (0xRRGGBB), of a class made at run time once per module under the
// given name, so that a test can find the colour in the window's pixels.

#include "platform/appkit/AppKit.h"
#include "platform/appkit/Services.h"
#include "platform/objc/Runtime.h"

namespace Tavrel {
namespace Testing {

template <unsigned Colour>
void DrawColourView(id self, SEL, NSRect)
{
    using namespace Platform;
    NSColor* colour = NSColor::Create(NSColor::EKind::kDeviceRGB, ((Colour >> 16) & 0xFF) / 255.0f,
                                      ((Colour >> 8) & 0xFF) / 255.0f, (Colour & 0xFF) / 255.0f, 1.0f);
    Send<void>(colour, "set");
    NSRectFill(Send<NSRect>(self, "bounds"));
    Send<void>(colour, "release");
}

template <unsigned Colour>
Class ColourViewClass(const char* name)
{
    using namespace Platform;
    static Class cls = [name] {
        Class made = objc_getClass(name);
        if (made != nullptr)
            return made;
        made = objc_allocateClassPair(NSView::GetNativeClass(), name, 0);
        AddMethod(made, "drawRect:", &DrawColourView<Colour>);
        objc_registerClassPair(made);
        return made;
    }();
    return cls;
}

} // namespace Testing
} // namespace Tavrel

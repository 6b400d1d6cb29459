#pragma once

// The face of the object that places the plug-in's editor in the host's
// editor window: it answers the view size the host asks for and follows the
// host's port as the host attaches and detaches it. The native window layer
// builds it around the core's editor; an instance without an editor has
// none, and the library's own view handling answers alone.

#include "platform/carbon/Windows.h"

namespace TavrelExt {
namespace RTASPlugin {

class IRTASViewHelper
{
public:
    // The editor's size as a rectangle with top and left 0.
    virtual void GetViewSize(Rect* size) = 0;
    // A null port: the host closes the editor.
    virtual void AttachToHostWindow(GrafPtr port) = 0;
    virtual ~IRTASViewHelper() {}
};

} // namespace RTASPlugin
} // namespace TavrelExt

#pragma once

// The plain framework window: a standard titled window with a close box
// (style mask 3, no zoom or miniaturise button of its own), owned by the
// window it is created for. The plug-in host's window for a hosted editor
// derives from it.

#include "gui/macos/NativeWindow.h"

namespace Tavrel {
namespace GUI {

class CFrameWindow : public CWindow
{
public:
    CFrameWindow() = default;
    ~CFrameWindow() override { BeginTeardown(); }

    bool CreateNative(NativeWindowHandle owner) override { return CreateNativeWindow(owner); }
};

} // namespace GUI
} // namespace Tavrel

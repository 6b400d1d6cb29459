#pragma once

// The plain window that a skin's window element opens: a framework window
// whose native window follows a set of style flags (close box, minimise,
// zoom, borderless, system menu, title bar, floating utility panel,
// resizable; see CWindow::CreateNativeWindowWithStyle). The flags are set
// by the creator before the native window is made; 0 makes a borderless
// window without buttons that cannot be resized.

#include "gui/macos/NativeWindow.h"

namespace Tavrel {
namespace GUI {

class CGenericWindow : public CWindow
{
public:
    CGenericWindow() = default;
    ~CGenericWindow() override { BeginTeardown(); }

    void SetStyleFlags(std::uint32_t flags) { m_styleFlags = flags; }
    std::uint32_t GetStyleFlags() const { return m_styleFlags; }

    bool CreateNative(NativeWindowHandle owner) override { return CreateNativeWindowWithStyle(owner, m_styleFlags); }

private:
    std::uint32_t m_styleFlags = 0;
};

} // namespace GUI
} // namespace Tavrel

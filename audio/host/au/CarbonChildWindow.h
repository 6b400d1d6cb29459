#pragma once

// The window of the older toolkit that a unit's Carbon view is made in,
// laid over the native view the editor window gives the editor adapter:
// shown while the window that owns it is visible, hidden otherwise, and
// closed with the editor. Main thread only. Header only.

#include "gui/NativeFacade.h"
#include "gui/macos/CarbonBridge.h"
#include "platform/carbon/Windows.h"
#include "platform/objc/Runtime.h"

namespace Tavrel {
namespace Audio {
namespace AUHost {

// Shows or hides the child window as its owner window is shown or not;
// nothing for a window without a reference of the older toolkit.
inline void FollowCarbonOwnerVisibility(NSWindow* child)
{
    WindowRef window = GUI::GetCarbonWindowRef(child);
    if (window == nullptr)
        return;
    if (GUI::IsNativeWindowVisible(GUI::GetNativeOwnerWindow(child)))
        ::ShowWindow(window);
    else
        ::HideWindow(window);
}

// Closes the child window, if any, and forgets it.
inline void CloseCarbonChildWindow(NSWindow*& child)
{
    if (child == nullptr)
        return;
    NSWindow* window = child;
    child = nullptr;
    GUI::CloseNativeWindow(window);
    // Windows over a reference of the older toolkit are not released when
    // they close.
    Platform::Send<void>(window, "release");
}

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel

#pragma once

// Foreign windows as framework windows. A native window that no framework
// window made (a host's window, a hosted plug-in's editor window) is adopted:
// a CWindowAdapter is made for it and the window's class is switched, while
// the program runs, to a subclass of its own class ("GUIWindowAdapter" with
// the image suffix and the former class's name) that carries the methods of
// every framework window. Each callback reaches the adapter first and then,
// by default processing, the window's own class, so the window keeps its
// own key handling and close behaviour while the adapter reports its moves
// and resizes through the window's frame and size events.
//
// An adapter lives as long as its window: it deletes itself when the window
// closes or is deallocated, and at unload every adapter left gives its
// window its own class back (without the adapter's three observers) and is
// deleted. Deleting an adapter that still holds its window detaches it the
// same way and never closes the window. Callers of GetOrAdoptWindow never
// delete the answer. GUI (main) thread, except FindWindowAdapter, which any
// caller of GetBoundWindow may use.

#include "gui/macos/NativeWindow.h"
#include "gui/macos/WidgetAdapter.h"

namespace Tavrel {
namespace GUI {

class CWindowAdapter : public CWindowBase, public virtual IObjectAdapter
{
public:
    // Adopts the window (nothing when it is no window or already has a
    // framework window).
    explicit CWindowAdapter(void* nativeHandle);
    ~CWindowAdapter() override;

    // Stops observing, gives the window its own class back and forgets it.
    void Detach() override;
    // Run by the unload list, which then deletes the adapter.
    void Execute() override;
    void OnNativeWindowGone(INativeEvent& event) override;

private:
    void GiveClassBack();

    bool m_onUnloadList = false;
};

namespace OSX {

// Null for null; the framework window bound to the handle; otherwise a new
// adapter for it.
IWindow* GetOrAdoptWindow(void* nativeHandle);
// The adapter recorded for the window, or none.
CWindowAdapter* FindWindowAdapter(void* window);
// Adapters alive now.
int GetWindowAdapterCount();

} // namespace OSX

} // namespace GUI
} // namespace Tavrel

#pragma once

// Foreign views as widgets. A view that no framework widget made (a window's
// content view, the subviews of a hosted plug-in's editor, a host's view) is
// adopted: a CWidgetAdapter is made for it and the view's class is switched,
// while the program runs, to a subclass of its own class ("GUIWidgetAdapter"
// with the image suffix and the former class's name) that carries the
// methods of every widget view. Each callback reaches the adapter first and
// then, by default processing, the view's own class, so the view behaves as
// before while the framework observes it.
//
// An adapter lives as long as its view: it deletes itself when the view is
// deallocated, and at unload every adapter left gives its view its own class
// back (without the adapter's observer and tracking area) and is deleted.
// Deleting an adapter that still holds its view detaches it first. Callers
// of GetOrAdoptWidget never delete the answer. GUI (main) thread, except
// FindWidgetAdapter, which any caller of GetBoundWidget may use.

#include "foundation/core/Command.h"
#include "gui/macos/NativeWidget.h"

namespace Tavrel {
namespace GUI {

// What the unload list holds of an adapter: running it detaches it.
class IObjectAdapter : public virtual Core::ICommand
{
public:
    virtual void Detach() = 0;
    void Execute() override { Detach(); }
};

class CWidgetAdapter : public CWidgetBase, public virtual IObjectAdapter
{
public:
    // Adopts the view (nothing when it is no view or already has a widget).
    explicit CWidgetAdapter(void* nativeHandle);
    ~CWidgetAdapter() override;

    // Gives the view its own class back and forgets it.
    void Detach() override;
    // Run by the unload list, which then deletes the adapter.
    void Execute() override;
    void OnNativeDealloc(INativeEvent& event) override;
    void SetDrawMode(int) override {}
    void SpareOperation2() override {}

private:
    bool m_onUnloadList = false;
};

namespace OSX {

// Null for null; the framework widget bound to the view; otherwise a new
// adapter for it.
IWidget* GetOrAdoptWidget(void* nativeHandle);
// The adapter recorded for the view, or none.
CWidgetAdapter* FindWidgetAdapter(void* view);
// Adapters alive now.
int GetWidgetAdapterCount();

} // namespace OSX

} // namespace GUI
} // namespace Tavrel

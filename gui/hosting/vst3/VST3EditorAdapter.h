#pragma once

// The editor of a hosted VST3 plug-in inside a native view that the hosted
// plug-in editor window gives: the plug-in's view is attached to that view
// as its parent, and the adapter is the view's frame, through which the
// plug-in asks for another size.
//
// The size: the view's own when the editor opens (asked before and after it
// is attached, since a plug-in may size itself while being attached), then
// whatever the plug-in asks for through resizeView; every change is
// announced and the editor window follows it. A closed editor has the size
// 0 x 0. The frame is taken from the view before the view is released, so
// a plug-in that keeps its view longer never reaches a frame that is gone.
//
// Reference counted (one reference at creation, the plug-in adapter's); the
// view holds only a plain pointer to its frame. GUI thread only; the count
// is atomic.

#include "audio/host/vst3/VST3Editor.h"
#include "audio/host/vst3/VST3Module.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Audio {
namespace VST3Host {

class CVST3EditorAdapter : public IVST3Editor, public VST3FUnknown
{
public:
    // Takes a reference on the view and becomes its frame.
    explicit CVST3EditorAdapter(Steinberg::IPlugView* view);
    CVST3EditorAdapter(const CVST3EditorAdapter&) = delete;
    CVST3EditorAdapter& operator=(const CVST3EditorAdapter&) = delete;
    // Removes an attached view, takes the frame from it and releases it.
    ~CVST3EditorAdapter() override;

    // IPlugFrame and FUnknown.
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override { return VST3FUnknown::addRef(); }
    Steinberg::uint32 release() override { return VST3FUnknown::release(); }
    // kInvalidArgument (nothing changed) for another view or no rectangle.
    Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Core::C2DSize GetSize() const override { return m_size; }
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChangedEvent; }
    // Attaches the view to the native view `parent` (closing an open editor
    // first); false without a view or for one that cannot be shown in a
    // native view, else whether the plug-in attached it.
    bool Open(void* parent) override;
    // Tells an attached view that it is removed; the size becomes 0 x 0.
    void Close() override;
    // Nothing: a VST3 view tells its size itself.
    void RefreshSize() override {}

    void Detach() override;

    bool IsOpen() const { return m_parent != nullptr; }
    Steinberg::IPlugView* GetView() const { return m_view; }

    // Makes the adapters of hosted VST3 editors: registered with the
    // hosting core while this library is loaded.
    static IVST3Editor* Make(Steinberg::IPlugView* view);

private:
    void UpdateSize(const Steinberg::ViewRect& rect);
    void SetSize(const Core::C2DSize& size);
    void ReadViewSize();
    void ReleaseView();

    Steinberg::IPlugView* m_view;
    mutable Core::CEventProvider m_sizeChangedEvent;
    Core::C2DSize m_size;
    void* m_parent;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel

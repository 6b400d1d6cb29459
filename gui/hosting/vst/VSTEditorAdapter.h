#pragma once

// The editor of a hosted VST plug-in inside a native view that the hosted
// plug-in editor window gives: the plug-in draws either into that view
// itself (a plug-in that answers canDo "hasCockosViewAsConfig" with
// 0xbeef0000) or, as plug-ins on Linux do, into an X window: effEditOpen
// gets the id of an X window that the adapter embeds at the view's place in
// the window the screen presenter shows (platform/appkit/EmbeddedXWindows.h).
// While the view's window is not on the X display (the presenter does not
// run, or the window is not shown yet), such an editor waits: each idle
// call tries again, and the editor opens once the window is there.
//
// The size: read from effEditGetRect when the editor opens and on every
// idle call, until the plug-in says that it tells its size itself (it asks
// the host canDo "sizeWindow" or calls audioMasterSizeWindow); from then on
// only its own requests change it. Every change is announced; a closed
// editor has the size 0 x 0.
//
// Main thread: Open, Close and RefreshSize (the idle call, every 50 ms from
// the editor window). The size requests of the host callback come on the
// thread the plug-in calls from; no lock.

#include "audio/host/vst/VSTEditor.h"
#include "foundation/core/EventProvider.h"

#include <atomic>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

class CVSTEditorAdapter : public virtual IVSTEditor
{
public:
    explicit CVSTEditorAdapter(AEffect* effect);
    CVSTEditorAdapter(const CVSTEditorAdapter&) = delete;
    CVSTEditorAdapter& operator=(const CVSTEditorAdapter&) = delete;
    // Closes an open editor.
    ~CVSTEditorAdapter() override;

    Core::C2DSize GetSize() const override { return m_size; }
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChangedEvent; }
    // Opens the plug-in's editor in the native view `parent` (closing an
    // open one first); true in every case, since a plug-in that fails to
    // open simply shows nothing.
    bool Open(void* parent) override;
    // Closes an open editor (sending effEditClose only then) and takes the
    // size to 0 x 0; harmless on a closed editor.
    void Close() override;
    // The idle call: a waiting editor tries to open; then effIdle and
    // effEditIdle, and, while polling, the plug-in's rectangle.
    void RefreshSize() override;

    void SetSize(const Core::C2DSize& size) override;
    void StopSizePolling() override { m_polling.store(false); }

    bool IsPolling() const { return m_polling.load(); }
    // Open in a view (the plug-in has its editor open, or waits for the X
    // display).
    bool IsOpen() const { return m_parent != nullptr; }
    // The plug-in's editor is open (effEditOpen was sent).
    bool IsEditorOpen() const { return m_editorOpen; }
    // The X window the plug-in draws in, or 0.
    unsigned long GetEmbeddedWindow() const { return m_xWindow; }

    // Makes the adapters of hosted VST editors: registered with the hosting
    // core while this library is loaded.
    static IVSTEditor* Make(AEffect* effect);

private:
    // The plug-in's rectangle, when it gives one.
    void ReadRect();
    // effEditOpen in the view, or in an X window over it once there can be
    // one.
    void OpenEditor();

    std::atomic<bool> m_polling;
    AEffect* m_effect;
    mutable Core::CEventProvider m_sizeChangedEvent;
    Core::C2DSize m_size;
    void* m_parent;
    bool m_takesView;
    bool m_editorOpen;
    unsigned long m_xWindow;
};

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel

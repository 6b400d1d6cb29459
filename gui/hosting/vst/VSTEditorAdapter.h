#pragma once

// The editor of a hosted VST plug-in inside a native view that the hosted
// plug-in editor window gives: the plug-in draws either into that view
// itself (a plug-in that answers canDo "hasCockosViewAsConfig" with
// 0xbeef0000) or into a window of the older toolkit that the adapter lays
// over the view and shows and hides with the view's window.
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
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "gui/macos/CarbonBridge.h"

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
    // The idle call: effIdle and effEditIdle, then, while polling, the
    // plug-in's rectangle.
    void RefreshSize() override;

    void SetSize(const Core::C2DSize& size) override;
    void StopSizePolling() override { m_polling.store(false); }

    bool IsPolling() const { return m_polling.load(); }
    bool IsOpen() const { return m_parent != nullptr; }
    // The window of the older toolkit over the view, or null.
    NSWindow* GetCarbonChildWindow() const { return m_carbonWindow; }

    // Makes the adapters of hosted VST editors: registered with the hosting
    // core while this library is loaded.
    static IVSTEditor* Make(AEffect* effect);

private:
    // The plug-in's rectangle, when it gives one.
    void ReadRect();
    void OnParentVisibilityChanged();
    // Shows or hides the child window as its owner window is shown or not.
    void FollowOwnerVisibility();

    std::atomic<bool> m_polling;
    AEffect* m_effect;
    mutable Core::CEventProvider m_sizeChangedEvent;
    Core::C2DSize m_size;
    void* m_parent;
    GUI::CShowHideNotifier m_notifier;
    NSWindow* m_carbonWindow;
    Core::TCommand<CVSTEditorAdapter> m_visibilityCommand;
};

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel

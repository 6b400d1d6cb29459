#pragma once

// The editor of a hosted Audio Unit inside a native view that the hosted
// plug-in editor window gives: the unit's Cocoa view, made by the first
// view factory class of its bundle that conforms to AUCocoaUIBase and
// answers both of its messages, added as a subview; otherwise the first of
// its Carbon view components that opens, made in a window of the older
// toolkit laid over the view and shown and hidden with the view's window.
//
// The size follows the view: read when it opens and on every idle call
// (the editor window's 50 ms timer); a Carbon control's frame is truncated
// to whole pixels. Every change is announced; a closed editor is 0 x 0.
//
// Main thread only; no locks.

#include "audio/host/HostedEditor.h"
#include "audio/host/au/AUEditor.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "gui/macos/CarbonBridge.h"
#include "platform/audiounit/AudioUnit.h"

namespace Tavrel {
namespace Audio {
namespace AUHost {

class CAUEditorAdapter : public PluginHost::CHostedEditor
{
public:
    explicit CAUEditorAdapter(AudioUnit unit);
    CAUEditorAdapter(const CAUEditorAdapter&) = delete;
    CAUEditorAdapter& operator=(const CAUEditorAdapter&) = delete;
    ~CAUEditorAdapter() override;

    // Whether the unit offers a view it can hand out.
    static bool HasEditor(AudioUnit unit) { return HasAUEditor(unit); }

    // Closes what is open, then shows the Cocoa view, else the Carbon view;
    // false when neither could be made.
    bool Open(void* parent) override;
    void Close() override;
    // Follows the view's size.
    void RefreshSize() override;

    NSView* GetCocoaView() const { return m_cocoaView; }
    NSWindow* GetCarbonChildWindow() const { return m_carbonWindow; }
    ControlRef GetCarbonControl() const { return m_control; }

    // Makes the adapters of hosted Audio Unit editors: registered with the
    // hosting core while this library is loaded.
    static Plugin::IPluginEditor* Make(AudioUnit unit);

private:
    void FitChildWindow() override;
    bool OpenCocoaView();
    bool OpenCarbonView();
    void OnParentVisibilityChanged();
    void FollowOwnerVisibility();

    AudioUnit m_unit;
    NSView* m_cocoaView;
    NSWindow* m_carbonWindow;
    ComponentInstance m_viewComponent;
    ControlRef m_control;
    GUI::CShowHideNotifier m_notifier;
    Core::TCommand<CAUEditorAdapter> m_visibilityCommand;
};

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel

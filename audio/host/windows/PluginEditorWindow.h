#pragma once

// The window that shows the editor of any hosted plug-in, whatever its
// format: a titled window with a close box (no resize control) that opens
// the editor in its content view when its native window is made, takes the
// editor's size and follows its size changes, gives the editor an idle call
// every 50 ms while it is open, and closes the editor when the native window
// goes. The title is the prefix followed by the plug-in's name ("Loading..."
// while the editor opens).
//
// The owner (the load-plug-in action, or a tool) keeps the window and shows
// it; the close box takes the native window down (the editor closes, the
// idle calls stop) and SetEditor opens it again. The editor belongs to the
// hosted plug-in; the window only drives it, and may close it more than
// once in a row, which every editor takes.
//
// GUI thread only: the idle timer and the size notifications run there.

#include "audio/dsp/FilterProductInfo.h"
#include "audio/plugin/AudioPlugin.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "gui/Events.h"
#include "gui/macos/FrameWindow.h"

namespace Tavrel {
namespace Audio {
namespace PluginHost {

class CPluginEditorWindow : public GUI::CFrameWindow
{
public:
    // The idle period of the editor, in milliseconds.
    static constexpr int kIdlePeriod = 50;

    // The window's own handling of its open and close notifications.
    class CWindowEvents : public GUI::CWidgetEventsTarget
    {
    public:
        CWindowEvents(CPluginEditorWindow& owner, GUI::IWidgetEventsTarget& forward);

        // Opens the editor in the content view, sizes the window to it and
        // starts the idle timer; false (the native window goes again) when
        // there is no editor or it did not open.
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        // Closes the editor and stops the idle timer.
        void OnClose(const GUI::IEvent& event) override;

        bool IsIdling() const { return m_idleCommand != nullptr; }

    private:
        void StopIdling();

        CPluginEditorWindow& m_owner;
        Core::ICommand* m_idleCommand = nullptr; // held by the timer provider
    };

    CPluginEditorWindow();
    CPluginEditorWindow(const CPluginEditorWindow&) = delete;
    CPluginEditorWindow& operator=(const CPluginEditorWindow&) = delete;
    ~CPluginEditorWindow() override;

    // Takes down the editor shown so far (closed, its native window gone),
    // then shows `editor` (may be null: none) in a new native window owned
    // by `parent` (may be none), titled with the prefix and the product's
    // name ("Plug-In" without a product description). True when the native
    // window was made, that is, when the editor opened.
    bool SetEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* productInfo,
                   GUI::NativeWindowHandle parent);
    // A different prefix retitles the window.
    void SetTitlePrefix(const char* prefix);

    GUI::IWidgetEventsTarget* GetEventsTarget() override { return &m_events; }
    // Closes the editor, then takes the native window down.
    void DestroySystemObject() override;

    Plugin::IPluginEditor* GetEditor() const { return m_editor; }
    const char* GetTitlePrefix() const { return m_titlePrefix.GetString(); }
    const char* GetPluginName() const { return m_pluginName.GetString(); }
    bool IsIdling() const { return m_events.IsIdling(); }

private:
    void OnIdleTimer();
    void OnEditorSizeChanged();
    // The content takes the editor's size (and the window with it).
    void FitToEditor();
    void UpdateTitle();
    void DropEditor();

    Plugin::IPluginEditor* m_editor;
    Core::TCommand<CPluginEditorWindow> m_sizeCommand;
    CWindowEvents m_events;
    Core::CCharString m_titlePrefix;
    Core::CCharString m_pluginName;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel

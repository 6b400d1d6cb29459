#pragma once

// The editor in the host's editor window. The host shows a window of the
// older window toolkit and hands the instance its drawing port; the core's
// editor is a view of the application layer. The helper keeps the editor in
// a borderless framework window of its own (CMyRTASWindow) and makes that
// window a child of the host's window, wrapped as an application-layer
// window, placed over the area the host gave the view's port. It follows
// the editor's size (telling the host with the window-resize request) and
// its opacity (the host window's alpha).
//
// Before the host gives a window, the editor is opened (once) in a detached
// placeholder view, so that it knows its size when the host asks for it.
// Main thread only.

#include "audio/plugin/PluginGUI.h"
#include "foundation/core/Command.h"
#include "foundation/core/Geometry.h"
#include "formats/rtas/RTASViewHelper.h"
#include "gui/macos/NativeWindow.h"

namespace TavrelExt {
namespace RTASPlugin {

class CRTASEffectProcess;

// The borderless window without shadow, outside the Windows menu, that
// holds the editor. Keys it does not take go on to the host's front window.
class CMyRTASWindow : public Tavrel::GUI::CWindow
{
public:
    // The title also tells the plug-in windows apart from the host's own
    // when a key is passed on.
    static const char* const kTitle;

    CMyRTASWindow() = default;
    ~CMyRTASWindow() override;

    bool CreateNative(Tavrel::GUI::NativeWindowHandle owner) override;
    // A key-down goes to the front window of the host that is neither a
    // plug-in window nor one of the application layer at this window's
    // level or above; with none it is dropped. A key-down arriving while one
    // is passed on is ignored.
    void OnKeyEvent(Tavrel::GUI::Private::COSXNativeNSEvent& event) override;
    // Yes for an invalid or untitled window, a plug-in window (by its title)
    // and one an application-layer window at this window's level or above
    // shows.
    bool IsExcludedKeyWindow(WindowRef window) const;

private:
    bool m_forwardingKey = false;
};

class CRTASPluginViewHelper : public IRTASViewHelper
{
public:
    CRTASPluginViewHelper(Tavrel::Audio::Plugin::IPluginGUI& gui, CRTASEffectProcess& process);
    ~CRTASPluginViewHelper() override;
    CRTASPluginViewHelper(const CRTASPluginViewHelper&) = delete;
    CRTASPluginViewHelper& operator=(const CRTASPluginViewHelper&) = delete;

    void GetViewSize(Rect* size) override;
    void AttachToHostWindow(GrafPtr port) override;

    void OnGUISizeChanged();
    void OnGUIOpacityChanged();

    Tavrel::GUI::ICreatableWindow& GetPluginWindow() { return *m_pluginWindow; }
    NSWindow* GetHostWindow() const { return m_hostWindow; }
    bool IsGUIOpen() const { return m_guiOpen; }

private:
    void ReleaseHostWindow();
    // No editor window over the host's: the window and the wrapper go.
    void DropPluginWindow();
    // Opens the editor in `parent` unless it is open there already, closing
    // it wherever else it is open; whether it is open there now.
    bool OpenEditorIn(void* parent);
    void CloseEditor();

    Tavrel::Core::TCommand<CRTASPluginViewHelper> m_sizeCommand;
    Tavrel::Core::TCommand<CRTASPluginViewHelper> m_opacityCommand;
    Tavrel::Audio::Plugin::IPluginGUI& m_gui;
    CRTASEffectProcess& m_process;
    NSView* m_placeholderView;         // one reference
    CMyRTASWindow* m_pluginWindow;     // owned
    NSWindow* m_hostWindow = nullptr;  // one reference
    Tavrel::Core::C2DSize m_lastSize;
    void* m_editorParent = nullptr;    // where the editor is open; null when closed
    bool m_guiOpen = false;            // open and shown in the host's window
};

} // namespace RTASPlugin
} // namespace TavrelExt

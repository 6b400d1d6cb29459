/*
 * Shows a plug-in's own editor inside a native frame window and keeps the window at the editor's
 * size. SetEditor attaches an editor and creates the window; the nested events target then opens
 * the editor in the content widget and starts an idle timer. The timer asks the editor to refresh
 * its size, and the editor's size event resizes the content. The editor is closed here but not
 * deleted, so it must outlive its use by the window.
 */
#include "audio/host/windows/PluginEditorWindow.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

CPluginEditorWindow::CWindowEvents::CWindowEvents(CPluginEditorWindow& owner, GUI::IWidgetEventsTarget& forward)
    : GUI::CWidgetEventsTarget(forward), m_owner(owner)
{
}

// The result is true only if the editor opened; the idle timer is started either way.
bool CPluginEditorWindow::CWindowEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    GUI::CWidgetEventsTarget::OnCreate(event);
    bool opened = false;
    if (Plugin::IPluginEditor* editor = m_owner.m_editor)
    {
        GUI::IWidget* content = m_owner.GetContent();
        opened = content != nullptr && editor->Open(content->GetNativeHandle());
        if (opened)
            m_owner.FitToEditor();
    }
    // Ends a timer left from an earlier creation, so that one at most runs.
    StopIdling();
    m_idleCommand = new Core::TCommand<CPluginEditorWindow>(&m_owner, &CPluginEditorWindow::OnIdleTimer);
    m_owner.GetTimerProvider()->StartTimer(kIdlePeriod, m_idleCommand);
    return opened;
}

// The editor closes first, while the content widget it was opened in is still there.
void CPluginEditorWindow::CWindowEvents::OnClose(const GUI::IEvent& event)
{
    if (m_owner.m_editor != nullptr)
        m_owner.m_editor->Close();
    StopIdling();
    GUI::CWidgetEventsTarget::OnClose(event);
}

// The member is cleared before the call, so a second call finds nothing to stop. Passing true has
// the provider delete the command, which must not be touched afterwards.
void CPluginEditorWindow::CWindowEvents::StopIdling()
{
    if (m_idleCommand == nullptr)
        return;
    Core::ICommand* command = m_idleCommand;
    m_idleCommand = nullptr;
    m_owner.GetTimerProvider()->StopTimer(command, true);
}

CPluginEditorWindow::CPluginEditorWindow()
    : m_editor(nullptr), m_sizeCommand(this, &CPluginEditorWindow::OnEditorSizeChanged),
      m_events(*this, *GUI::CFrameWindow::GetEventsTarget())
{
}

CPluginEditorWindow::~CPluginEditorWindow()
{
    BeginTeardown();
    DropEditor();
    // The native window goes while the events target still exists.
    GUI::CFrameWindow::DestroySystemObject();
}

// The pointer is cleared before Close, so whatever closing sets off in this window finds no
// editor.
void CPluginEditorWindow::DropEditor()
{
    if (m_editor == nullptr)
        return;
    m_editor->GetSizeChangedEventProvider().DisconnectAll(&m_sizeCommand);
    Plugin::IPluginEditor* editor = m_editor;
    m_editor = nullptr;
    editor->Close();
}

bool CPluginEditorWindow::SetEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* productInfo,
                                    GUI::NativeWindowHandle parent)
{
    if (m_editor != nullptr)
    {
        m_editor->GetSizeChangedEventProvider().DisconnectAll(&m_sizeCommand);
        m_editor->Close();
        // The editor is still set here, so the override closes it again; an editor must accept
        // repeated Close calls.
        DestroySystemObject();
        m_editor = nullptr;
    }
    m_editor = editor;
    if (editor == nullptr)
        return false;
    // Connected, like m_editor set, before the window is created, because creation opens the
    // editor and may already change its size.
    editor->GetSizeChangedEventProvider().Connect(m_sizeCommand);
    SetTitle("Loading...");
    const bool created = CreateNative(parent);
    m_pluginName = productInfo != nullptr ? productInfo->GetName() : "Plug-In";
    UpdateTitle();
    return created;
}

// A null prefix counts as an empty one.
void CPluginEditorWindow::SetTitlePrefix(const char* prefix)
{
    const char* text = prefix != nullptr ? prefix : "";
    if (std::strcmp(text, m_titlePrefix.GetString()) == 0)
        return;
    m_titlePrefix = text;
    UpdateTitle();
}

// No separator is added, so the prefix must bring its own: "A: " and "Reverb" give "A: Reverb".
void CPluginEditorWindow::UpdateTitle()
{
    Core::CCharString title(m_titlePrefix);
    title.Append(m_pluginName);
    SetTitle(title.GetString());
}

// Closes the editor before its parent window goes, but keeps it attached, unlike DropEditor.
void CPluginEditorWindow::DestroySystemObject()
{
    if (m_editor != nullptr)
        m_editor->Close();
    GUI::CFrameWindow::DestroySystemObject();
}

// Sizes nothing itself; that is left to OnEditorSizeChanged.
void CPluginEditorWindow::OnIdleTimer()
{
    if (m_editor != nullptr)
        m_editor->RefreshSize();
}

void CPluginEditorWindow::OnEditorSizeChanged()
{
    if (m_editor != nullptr)
        FitToEditor();
}

// Sizes the content widget, not the outer frame. A size such as 640 by 0 is ignored.
void CPluginEditorWindow::FitToEditor()
{
    GUI::IWidget* content = GetContent();
    if (content == nullptr || m_editor == nullptr)
        return;
    const Core::C2DSize size = m_editor->GetSize();
    // A closed editor has no size; the window keeps the last one.
    if (size.width > 0 && size.height > 0)
        content->SetSize(size);
}

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel

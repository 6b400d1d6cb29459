#include "SkinEngine/ui/WindowController.h"

#include "gui/NativeFacade.h"

namespace Tavrel {
namespace AppEngine {

bool CenterWindowCommand::Execute()
{
    if (m_window == nullptr)
        return true;
    const Core::C2DPoint old = m_window->GetPosition();
    if (m_centreHorizontally || m_centreVertically)
        GUI::CenterWindow(*m_window);
    Core::C2DPoint now = m_window->GetPosition();
    if (!m_centreHorizontally)
    {
        now.x = old.x;
        m_window->SetPosition(now);
    }
    if (!m_centreVertically)
    {
        now.y = old.y;
        m_window->SetPosition(now);
    }
    return true;
}

void CSkinWindowController::ShowWindow()
{
    const bool hadPlatformWindow = m_window->GetNativeHandle() != nullptr;
    RunOpenCommands();
    if (m_window != nullptr && !hadPlatformWindow && m_window->GetNativeHandle() != nullptr)
        m_centring.Execute();
}

void CSkinWindowController::SetVisible(bool visible)
{
    if (m_window == nullptr)
        return;
    if (visible)
        ShowWindow();
    if (m_window == nullptr)
        return;
    m_window->SetVisible(visible);
    m_window->SetModal(visible && m_modal);
}

bool CSkinWindowController::Show()
{
    if (m_window == nullptr)
        return true;
    ShowWindow();
    if (m_window == nullptr)
        return true;
    m_window->SetVisible(true);
    m_window->SetModal(m_modal);
    return true;
}

void CSkinWindowController::AddOpenCommand(const void* key, Core::ICommand* command)
{
    if (command == nullptr)
        return;
    if (m_window != nullptr && m_window->GetNativeHandle() != nullptr)
    {
        command->Execute();
        delete command;
        return;
    }
    m_openCommands.Add(key, command);
}

void CSkinWindowController::Disconnect()
{
    m_window = nullptr;
    m_centring.SetWindow(nullptr);
}

} // namespace AppEngine
} // namespace Tavrel

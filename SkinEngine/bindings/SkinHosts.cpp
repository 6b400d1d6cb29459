#include "SkinEngine/bindings/SkinHosts.h"

#include "foundation/system/FilePath.h"

#include <cstring>

namespace Tavrel {
namespace AppEngine {

void CSubSkinSourceWidget::SetSrc(const char* path)
{
    System::CFilePath normalized(path != nullptr ? path : "");
    normalized.Normalize();
    if (m_kind == kSourcePath && std::strcmp(normalized.GetString(), m_src.GetString()) == 0)
        return;
    m_src = normalized.GetString();
    m_kind = kSourcePath;
    Reload();
    m_srcChanged.Notify();
}

void CSubSkinSourceWidget::SetInnerTUIML(const char* text)
{
    const char* given = text != nullptr ? text : "";
    if (m_kind == kSourceInnerTUIML && std::strcmp(given, m_innerTUIML.GetString()) == 0)
        return;
    m_innerTUIML = given;
    m_kind = kSourceInnerTUIML;
    Reload();
    m_innerTUIMLChanged.Notify();
}

void CSubSkinSourceWidget::Reload()
{
    SetLoaded(LoadSource(m_kind, m_kind == kSourcePath ? m_src.GetString() : m_innerTUIML.GetString()));
}

void CSubSkinSourceWidget::SetLoaded(bool loaded)
{
    if (loaded == m_loaded)
        return;
    m_loaded = loaded;
    m_loadedChanged.Notify();
}

void CWindowController::SetVisible(bool visible)
{
    if (m_window != nullptr)
        m_window->SetVisible(visible);
}

void CWindowController::SetModal(bool modal)
{
    if (modal == m_modal)
        return;
    m_modal = modal;
    if (m_window != nullptr)
        m_window->SetModal(m_window->IsVisible() && m_modal);
}

} // namespace AppEngine
} // namespace Tavrel

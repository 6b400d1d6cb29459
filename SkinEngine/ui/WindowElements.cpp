#include "SkinEngine/ui/WindowElements.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

#include "gui/GenericWindow.h"

namespace Tavrel {
namespace AppEngine {

void CWindowElements::RegisterElementHandlers()
{
    AddStart("WINDOW", &CWindowElements::OnWindowBegin);
    AddEnd("WINDOW", &CWindowElements::OnWindowEnd);
    AddStart("TUIML_WINDOW", &CWindowElements::OnTUIMLWindowBegin);
    AddEnd("TUIML_WINDOW", &CWindowElements::OnWindowEnd);
}

void CWindowElements::OpenWindowElement(const Attributes& attributes, Containers::INamedAttributes& content)
{
    // A window does not take the font of the element that declares it. Its
    // content reads the element's font attributes, so they are not read
    // here too: a relative size counts once.
    m_handler.PushTextStyle(Containers::CNamedAttributes(), true);
    GUI::CGenericWindow* window = new GUI::CGenericWindow;
    // The user's close only hides it, so the skin can show it again.
    window->SetHideOnClose(true);
    m_handler.ReadWindowFlags(*window, attributes);
    // The window and its controller never fail the element: a publication
    // under the id that failed has logged why, and the content decides.
    m_handler.BeginWindow(window, attributes);
    m_handler.MakeWindowContentAttributes(content, attributes);
}

bool CWindowElements::OnWindowBegin(const Attributes& attributes)
{
    Containers::CNamedAttributes content;
    OpenWindowElement(attributes, content);
    return m_widgets.OnWidgetBegin(content);
}

bool CWindowElements::OnTUIMLWindowBegin(const Attributes& attributes)
{
    Containers::CNamedAttributes content;
    OpenWindowElement(attributes, content);
    return m_widgets.OnTUIMLWidgetBegin(content);
}

bool CWindowElements::OnWindowEnd()
{
    // In the pre-compile mode no controller was pushed.
    if (!m_handler.IsPreCompile())
        m_handler.PopWindowController();
    // The content's scopes, then the window's.
    m_handler.OnWidgetEnd();
    m_handler.OnWidgetEnd();
    return true;
}

} // namespace AppEngine
} // namespace Tavrel

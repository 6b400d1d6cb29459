// The window elements: WINDOW and TUIML_WINDOW declare a window of their
// own, shown and published by its controller, whose content is a WIDGET
// (or a TUIML_WIDGET) holding everything declared inside the element.
//
// A window element is two scopes: the window's (text from the default
// font, no cell, the window as host) and inside it the content widget's.
// Its end closes both, and leaves the window's as the last closed one.

#include "SkinEngine/ui/SkinUIElementsHandler.h"

#include "gui/GenericWindow.h"

namespace Tavrel {
namespace AppEngine {

void CSkinUIElementsHandler::RegisterWindowElementHandlers()
{
    AddStart("WINDOW", &CSkinUIElementsHandler::OnWindowBegin);
    AddEnd("WINDOW", &CSkinUIElementsHandler::OnWindowEnd);
    AddStart("TUIML_WINDOW", &CSkinUIElementsHandler::OnTUIMLWindowBegin);
    AddEnd("TUIML_WINDOW", &CSkinUIElementsHandler::OnWindowEnd);
}

void CSkinUIElementsHandler::OpenWindowElement(const Attributes& attributes, Containers::INamedAttributes& content)
{
    // A window does not take the font of the element that declares it. Its
    // content reads the element's font attributes, so they are not read
    // here too: a relative size counts once.
    PushTextStyle(Containers::CNamedAttributes(), true);
    GUI::CGenericWindow* window = new GUI::CGenericWindow;
    // The user's close only hides it, so the skin can show it again.
    window->SetHideOnClose(true);
    ReadWindowFlags(*window, attributes);
    // The window and its controller never fail the element: a publication
    // under the id that failed has logged why, and the content decides.
    BeginWindow(window, attributes);
    MakeWindowContentAttributes(content, attributes);
}

bool CSkinUIElementsHandler::OnWindowBegin(const Attributes& attributes)
{
    Containers::CNamedAttributes content;
    OpenWindowElement(attributes, content);
    return OnWidgetBegin(content);
}

bool CSkinUIElementsHandler::OnTUIMLWindowBegin(const Attributes& attributes)
{
    Containers::CNamedAttributes content;
    OpenWindowElement(attributes, content);
    return OnTUIMLWidgetBegin(content);
}

bool CSkinUIElementsHandler::OnWindowEnd()
{
    // In the pre-compile mode no controller was pushed.
    if (!IsPreCompile())
        PopWindowController();
    // The content's scopes, then the window's.
    OnWidgetEnd();
    OnWidgetEnd();
    return true;
}

} // namespace AppEngine
} // namespace Tavrel

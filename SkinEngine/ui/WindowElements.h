#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "SkinEngine/ui/WidgetElements.h"

namespace Tavrel {
namespace AppEngine {

// The window elements: WINDOW and TUIML_WINDOW declare a window of their
// own, shown and published by its controller, whose content is a WIDGET
// (or a TUIML_WIDGET) holding everything declared inside the element.
//
// A window element is two scopes: the window's (text from the default
// font, no cell, the window as host) and inside it the content widget's.
// Its end closes both, and leaves the window's as the last closed one.
class CWindowElements : public CSkinUIElementFamily
{
public:
    // The content of a window is a widget element of `widgets`.
    CWindowElements(CSkinUIElementsHandler& handler, CWidgetElements& widgets)
        : CSkinUIElementFamily(handler), m_widgets(widgets)
    {
    }
    void RegisterElementHandlers() override;

private:
    bool OnWindowBegin(const Attributes& attributes);
    bool OnTUIMLWindowBegin(const Attributes& attributes);
    bool OnWindowEnd();
    // The window of a window element, before its content: a text scope
    // from the default font, a hide-on-close window with the element's
    // style flags and its window scope; `content` receives the content
    // widget's attributes.
    void OpenWindowElement(const Attributes& attributes, Containers::INamedAttributes& content);

    CWidgetElements& m_widgets;
};

} // namespace AppEngine
} // namespace Tavrel

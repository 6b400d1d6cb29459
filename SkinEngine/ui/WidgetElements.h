#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The container and script-drawn elements: WIDGET, an empty box that may
// take the mouse or hold child elements, CANVAS, a box whose picture a
// script of the skin draws through the drawing API, and TUIML_WIDGET, a box
// that hosts another skin (a TUIML_WINDOW's content is one).
class CWidgetElements : public CSkinUIElementFamily
{
public:
    explicit CWidgetElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;
    // The start of a WIDGET and of a TUIML_WIDGET (also the content of a
    // window element).
    bool OnWidgetBegin(const Attributes& attributes);
    bool OnTUIMLWidgetBegin(const Attributes& attributes);

private:
    bool OnCanvasBegin(const Attributes& attributes);
    // What a sub-skin inherits of this reader's state: the paths always,
    // variables, templates and defines unless switched off.
    static std::uint32_t ReadImportFlags(const Attributes& attributes);
    // A light widget drawing the look (owned by it), sized by "width" and
    // "height"; a side not given follows the content.
    bool PlaceBox(Graphics::I2DGraphics* look, const Attributes& attributes);
};

} // namespace AppEngine
} // namespace Tavrel

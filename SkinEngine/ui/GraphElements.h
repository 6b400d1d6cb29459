#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The elements that draw model data rather than controls: the grid of two
// parameter descriptions, the curve graph, the XY curves graph, the grid and
// the two scales of a curve, the curve-over-time colour map and the surface
// colour map. Each builds its display widget on the model's placeholders,
// binds it to the objects its ids name in the link pass, reads its drawer's
// settings, publishes some of them under the element's id and places the
// widget; what is declared inside goes into it.
class CGraphElements : public CSkinUIElementFamily
{
public:
    explicit CGraphElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;

private:
    bool OnGridStart(const Attributes& attributes);
    bool OnCurveGraphStart(const Attributes& attributes);
    bool OnXYCurvesGraphStart(const Attributes& attributes);
    bool OnCurveGridStart(const Attributes& attributes);
    bool OnCurveXScaleStart(const Attributes& attributes) { return BeginCurveScale(attributes, false); }
    bool OnCurveYScaleStart(const Attributes& attributes) { return BeginCurveScale(attributes, true); }
    bool OnCurveOverTimeColorMapStart(const Attributes& attributes);
    bool OnSurfaceColorMapStart(const Attributes& attributes);
    bool BeginCurveScale(const Attributes& attributes, bool yAxis);
    // The lines and pens of a grid drawer.
    void ReadGridAttributes(DataModel::GUIWidgets::CGridGraphics& grid, const Attributes& attributes);
    // The end of every graph element: the drawer takes the size of "width"
    // and "height" (0 for a side not given), the element's objects are
    // published, the widget placed; the AND of `success`, the publication
    // and the placement.
    bool PlaceGraph(GUI::ILightWidget* widget, Graphics::I2DGraphics& drawer, const Attributes& attributes,
                    bool success, const std::function<bool(const char* id)>& publish);
};

} // namespace AppEngine
} // namespace Tavrel

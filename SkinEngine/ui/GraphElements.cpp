// The elements that draw model data rather than controls: the grid of two
// parameter descriptions, the curve graph, the XY curves graph, the grid and
// the two scales of a curve, the curve-over-time colour map and the surface
// colour map. Each builds its display widget on the model's placeholders,
// binds it to the objects its ids name in the link pass, reads its drawer's
// settings, publishes some of them under the element's id and places the
// widget; what is declared inside goes into it.

#include "SkinEngine/bindings/GraphAndButtonBindings.h"
#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "foundation/system/TimerProvider.h"
#include "gui/widgets/CurveGraph.h"
#include "gui/widgets/CurveOverTimeColorMap.h"
#include "gui/widgets/GridGraphics.h"
#include "gui/widgets/Ruler.h"
#include "gui/widgets/SurfaceColorMap.h"
#include "gui/widgets/XYCurvesGraph.h"

#include <string>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace DataModel::GUIWidgets;
using namespace ElementAttributes;

namespace {

// The refresh timer of a model that has none: the history never advances.
class CNoTimers : public System::ITimerProvider
{
public:
    void StartTimer(int, Core::ICommand*) override {}
    void StopTimer(Core::ICommand*, bool) override {}
};

bool IsOn(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    return !Is(attributes, name, "false");
}

Graphics::CColor ReadColor(const Containers::IConstNamedAttributes& attributes, const char* name,
                           const Graphics::CColor& otherwise)
{
    return CNamedAttributesUtilities::GetColor(attributes, name, otherwise);
}

// What both colour maps read after their own settings.
void ReadColorMapAttributes(CColorMapGraphicsBase& drawer, const Containers::IConstNamedAttributes& attributes)
{
    drawer.SetLowColor(ReadColor(attributes, "low_color", Graphics::CColor(0, 0, 0)));
    drawer.SetHighColor(ReadColor(attributes, "high_color", Graphics::CColor(255, 255, 255)));
    drawer.SetAntiAlias(IsOn(attributes, "anti_alias"));
}

} // namespace

void CSkinUIElementsHandler::RegisterGraphElementHandlers()
{
    AddStart("GRID", &CSkinUIElementsHandler::OnGridStart);
    AddEnd("GRID", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("CURVE_GRAPH", &CSkinUIElementsHandler::OnCurveGraphStart);
    AddEnd("CURVE_GRAPH", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("XY_CURVES_GRAPH", &CSkinUIElementsHandler::OnXYCurvesGraphStart);
    AddEnd("XY_CURVES_GRAPH", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("CURVE_GRID", &CSkinUIElementsHandler::OnCurveGridStart);
    AddEnd("CURVE_GRID", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("CURVE_XSCALE", &CSkinUIElementsHandler::OnCurveXScaleStart);
    AddEnd("CURVE_XSCALE", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("CURVE_YSCALE", &CSkinUIElementsHandler::OnCurveYScaleStart);
    AddEnd("CURVE_YSCALE", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("CURVE_OVER_TIME_COLOR_MAP", &CSkinUIElementsHandler::OnCurveOverTimeColorMapStart);
    AddEnd("CURVE_OVER_TIME_COLOR_MAP", &CSkinUIElementsHandler::OnWidgetEnd);
    AddStart("SURFACE_COLORMAP_2DPLOT", &CSkinUIElementsHandler::OnSurfaceColorMapStart);
    AddEnd("SURFACE_COLORMAP_2DPLOT", &CSkinUIElementsHandler::OnWidgetEnd);
}

bool CSkinUIElementsHandler::PlaceGraph(GUI::ILightWidget* widget, Graphics::I2DGraphics& drawer,
                                        const Attributes& attributes, bool success,
                                        const std::function<bool(const char* id)>& publish)
{
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    const Core::C2DSize size(width == -1 ? 0 : width, height == -1 ? 0 : height);
    drawer.SetSize(size);
    const char* id = attributes.GetValue("id");
    if (IsGiven(id) && publish)
        success = publish(id) && success;
    return PlaceLightWidget(widget, attributes, false, size, width == -1, height == -1, true, 1) && success;
}

void CSkinUIElementsHandler::ReadGridAttributes(CGridGraphics& grid, const Attributes& attributes)
{
    const Graphics::CColor text = GetCurrentColor();
    grid.SetOriginColor(ReadColor(attributes, "origin_color", text));
    grid.SetOriginPenStyle(ReadPenStyle(attributes, "origin_pen_style"));
    const Graphics::CColor color = ReadColor(attributes, "color", text);
    grid.SetColor(color);
    grid.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
    // The subdivisions take the graduations' colour unless they have one.
    grid.SetSubdivColor(ReadColor(attributes, "subdiv_color", color));
    grid.SetSubdivPenStyle(ReadPenStyle(attributes, "subdiv_pen_style"));
    grid.SetXSubdivCount(CNamedAttributesUtilities::GetInt(attributes, "x_subdiv_count", 0));
    grid.SetYSubdivCount(CNamedAttributesUtilities::GetInt(attributes, "y_subdiv_count", 0));
}

bool CSkinUIElementsHandler::OnGridStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    const DataModel::Objects::IConstParamInfo& missing = TPlaceholder<DataModel::Objects::IConstParamInfo>::Get(Model());
    CGUIGrid* widget = new CGUIGrid(missing, missing);
    CGridGraphics& grid = widget->GetGridGraphics();
    bool success = true;
    const bool x = IsPresent(attributes, "x_param_info_id");
    const bool y = IsPresent(attributes, "y_param_info_id");
    if (x)
    {
        ConnectParamInfo(widget->GetXMapping(), attributes, "x_");
        success = ApplyViewerConfigAttributes(widget->GetXMapping(), attributes, "x_") && success;
    }
    else
        grid.SetXLinesVisible(false);
    if (y)
    {
        ConnectParamInfo(widget->GetYMapping(), attributes, "y_");
        success = ApplyViewerConfigAttributes(widget->GetYMapping(), attributes, "y_") && success;
    }
    else
        grid.SetYLinesVisible(false);
    if (!x && !y)
    {
        const std::string message =
            std::string(m_parser->GetCurrentElementName()) + ", not connected to any parameter information (x or y)";
        Log(Core::IMessageLog::kWarning, message.c_str());
    }
    ReadGridAttributes(grid, attributes);
    return PlaceGraph(widget, grid, attributes, success,
                      [&](const char* id) { return PublishGridProperties(Model(), RequiredIds(), id, grid); });
}

bool CSkinUIElementsHandler::OnCurveGraphStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    CGUICurveViewer* widget = new CGUICurveViewer(Model().GetMissingCurve());
    ConnectReadOnlyCurve(widget->GetViewer(), attributes, "");
    const bool success = SetupCurveViewer(widget->GetViewer(), attributes, "");
    CCurveGraphics& graph = widget->GetCurveGraphics();
    graph.SetColor(ReadColor(attributes, "color", GetCurrentColor()));
    graph.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
    graph.SetGraphStyle(ReadGraphStyle(attributes, "graph_style"));
    graph.SetAntiAlias(IsOn(attributes, "anti_alias"));
    graph.SetSampleRate(CNamedAttributesUtilities::GetFloat(attributes, "sample_rate", 1.0f));
    graph.SetLineWidth(CNamedAttributesUtilities::GetFloat(attributes, "line_width", 1.0f));
    return PlaceGraph(widget, graph, attributes, success,
                      [&](const char* id) { return PublishCurveGraphProperties(Model(), RequiredIds(), id, graph); });
}

bool CSkinUIElementsHandler::OnXYCurvesGraphStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    CXYCurvesViewer* widget = new CXYCurvesViewer(Model().GetMissingCurve(), Model().GetMissingCurve());
    ConnectReadOnlyCurve(widget->GetXViewer(), attributes, "x_");
    ConnectReadOnlyCurve(widget->GetYViewer(), attributes, "y_");
    bool success = SetupCurveViewer(widget->GetXViewer(), attributes, "x_curve.");
    success = SetupCurveViewer(widget->GetYViewer(), attributes, "y_curve.") && success;
    CXYCurvesGraphics& graph = widget->GetXYGraphics();
    graph.SetColor(ReadColor(attributes, "color", GetCurrentColor()));
    graph.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
    // Only "curve" joins the points; every other word draws dots.
    graph.SetGraphStyle(IsCurveGraphStyle(attributes, "graph_style") ? CXYCurvesGraphics::kCurve
                                                                     : CXYCurvesGraphics::kDots);
    graph.SetAntiAlias(IsOn(attributes, "anti_alias"));
    graph.SetPositionsCount(CNamedAttributesUtilities::GetInt(attributes, "positions_count", 1024));
    return PlaceGraph(widget, graph, attributes, success, [&](const char* id) {
        return PublishXYCurvesGraphProperties(Model(), RequiredIds(), id, graph);
    });
}

bool CSkinUIElementsHandler::OnCurveGridStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    CGUICurveGridViewer* widget = new CGUICurveGridViewer(Model().GetMissingCurve());
    ConnectReadOnlyCurve(widget->GetViewer(), attributes, "");
    const bool success = SetupCurveViewer(widget->GetViewer(), attributes, "");
    CGridGraphics& grid = widget->GetGridGraphics();
    ReadGridAttributes(grid, attributes);
    return PlaceGraph(widget, grid, attributes, success,
                      [&](const char* id) { return PublishGridProperties(Model(), RequiredIds(), id, grid); });
}

bool CSkinUIElementsHandler::BeginCurveScale(const Attributes& attributes, bool yAxis)
{
    PushTextStyle(attributes, false);
    CGUICurveRuler* widget = yAxis ? static_cast<CGUICurveRuler*>(new CGUIYCurveRuler(Model().GetMissingCurve()))
                                   : new CGUIXCurveRuler(Model().GetMissingCurve());
    ConnectReadOnlyCurve(widget->GetViewer(), attributes, "");
    bool success = SetupCurveViewer(widget->GetViewer(), attributes, "");
    CGUIRulerGraphics& ruler = widget->GetRulerGraphics();
    success = m_modelFactory.ReadValueFormatAttribute(ruler.GetTextViewer().GetConverter(), attributes) && success;
    ruler.SetColor(ReadColor(attributes, "color", GetCurrentColor()));
    ruler.SetMargin(CNamedAttributesUtilities::GetInt(attributes, yAxis ? "v_margin" : "h_margin", 0));
    ruler.SetTextCentered(Is(attributes, yAxis ? "text_v_align" : "text_h_align", "center"));
    ruler.SetFont(GetCurrentFont());
    // The scales publish nothing of their own.
    return PlaceGraph(widget, ruler, attributes, success, nullptr);
}

bool CSkinUIElementsHandler::OnCurveOverTimeColorMapStart(const Attributes& attributes)
{
    static CNoTimers noTimers;
    PushTextStyle(attributes, false);
    System::ITimerProvider* timers = Model().GetTimerProvider();
    CGUICurveOverTimeColorMap* widget =
        new CGUICurveOverTimeColorMap(timers != nullptr ? *timers : noTimers, Model().GetMissingCurve());
    ConnectReadOnlyCurve(widget->GetViewer(), attributes, "");
    // The curve's abscissa runs along the map's y axis, its value is the
    // colour.
    bool success = ApplyViewerConfigAttributes(widget->GetViewer().GetXConfig(), attributes, "y_");
    success = ApplyViewerConfigAttributes(widget->GetViewer().GetYConfig(), attributes, "z_") && success;
    CGUICurveOverTimeColorMapDrawer& drawer = widget->GetDrawer();
    ReadColorMapAttributes(drawer, attributes);
    if (Is(attributes, "orientation", "vertical"))
        drawer.SetVertical(1);
    drawer.SetDurationMs(CNamedAttributesUtilities::GetInt(attributes, "duration_ms", 5000));
    if (Is(attributes, "paused", "true"))
        drawer.SetPaused(true);
    drawer.SetSampleRate(CNamedAttributesUtilities::GetFloat(attributes, "sample_rate", 1.0f));
    return PlaceGraph(widget, drawer, attributes, success, [&](const char* id) {
        return PublishCurveOverTimeColorMapProperties(Model(), RequiredIds(), id, drawer);
    });
}

bool CSkinUIElementsHandler::OnSurfaceColorMapStart(const Attributes& attributes)
{
    PushTextStyle(attributes, false);
    CGUISurfaceColorMap* widget = new CGUISurfaceColorMap(Model().GetMissingSurface());
    ConnectReadOnlySurface(widget->GetViewer(), attributes);
    const bool success = SetupSurfaceViewer(widget->GetViewer(), attributes, "");
    CGUISurfaceColorMapDrawer& drawer = widget->GetDrawer();
    ReadColorMapAttributes(drawer, attributes);
    if (Is(attributes, "orientation", "vertical"))
        drawer.SetVertical(1);
    drawer.SetSampleRate(CNamedAttributesUtilities::GetFloat(attributes, "sample_rate", 1.0f));
    return PlaceGraph(widget, drawer, attributes, success, [&](const char* id) {
        return PublishSurfaceColorMapProperties(Model(), RequiredIds(), id, drawer);
    });
}

} // namespace AppEngine
} // namespace Tavrel

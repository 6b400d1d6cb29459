/*
 * Creates the widgets that show curves, surfaces and graduations, one start handler per kind of
 * element. Each handler pushes the text style first, because colours and fonts fall back to the
 * current ones, then makes the widget on placeholders, connects it and copies the attributes into
 * its drawer. PlaceGraph finishes the work: it sizes the drawer, publishes its properties and
 * hands the widget over for placement. Failures are gathered in a flag passed along this path, so
 * a bad attribute changes the result without stopping the construction.
 */
#include "SkinEngine/bindings/GraphAndButtonBindings.h"
#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/GraphElements.h"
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
    // The command is dropped and never executed, so whatever waits for a tick simply stays as it
    // is.
    void StartTimer(int, Core::ICommand*) override {}
    void StopTimer(Core::ICommand*, bool) override {}
};

// For settings that are on by default: a missing attribute counts as on, and so does any word
// other than "false". Settings that are off by default, such as "paused", are tested against
// "true" instead.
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
    // With neither colour given, the map runs from black at the low end to white at the high end.
    drawer.SetLowColor(ReadColor(attributes, "low_color", Graphics::CColor(0, 0, 0)));
    drawer.SetHighColor(ReadColor(attributes, "high_color", Graphics::CColor(255, 255, 255)));
    drawer.SetAntiAlias(IsOn(attributes, "anti_alias"));
}

} // namespace

void CGraphElements::RegisterElementHandlers()
{
    // Holds member pointers and no object, so one static table can serve every instance. Only
    // starts are listed, as this class has no end handler of its own.
    static const TWidgetElement<CGraphElements> kElements[] = {
        {"GRID", &CGraphElements::OnGridStart},
        {"CURVE_GRAPH", &CGraphElements::OnCurveGraphStart},
        {"XY_CURVES_GRAPH", &CGraphElements::OnXYCurvesGraphStart},
        {"CURVE_GRID", &CGraphElements::OnCurveGridStart},
        {"CURVE_XSCALE", &CGraphElements::OnCurveXScaleStart},
        {"CURVE_YSCALE", &CGraphElements::OnCurveYScaleStart},
        {"CURVE_OVER_TIME_COLOR_MAP", &CGraphElements::OnCurveOverTimeColorMapStart},
        {"SURFACE_COLORMAP_2DPLOT", &CGraphElements::OnSurfaceColorMapStart},
    };
    AddWidgetElements(kElements);
}

bool CGraphElements::PlaceGraph(GUI::ILightWidget* widget, Graphics::I2DGraphics& drawer, const Attributes& attributes,
                                bool success, const std::function<bool(const char* id)>& publish)
{
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    // -1 stands for a side that was not given. Width 200 without a height gives a size of 200 x 0,
    // and the flags passed to PlaceLightWidget are false for the width and true for the height.
    const Core::C2DSize size(width == -1 ? 0 : width, height == -1 ? 0 : height);
    drawer.SetSize(size);
    const char* id = attributes.GetValue("id");
    // The scales pass no function, and calling an empty std::function throws, so it is tested
    // along with the id.
    if (IsGiven(id) && publish)
        success = publish(id) && success;
    // Placement stands to the left of && so that it happens even after a failure. If `success`
    // came first, one bad attribute would leave the widget created but never placed.
    return m_handler.PlaceLightWidget(widget, attributes, false, size, width == -1, height == -1, true, 1) && success;
}

void CGraphElements::ReadGridAttributes(CGridGraphics& grid, const Attributes& attributes)
{
    // This is the element's own text colour only if the caller has already pushed its text style.
    const Graphics::CColor text = m_handler.GetCurrentColor();
    // The origin lines fall back to the text colour, not to "color". If only "color" is set to
    // red, the graduations and subdivisions turn red while the origin lines keep the text colour.
    grid.SetOriginColor(ReadColor(attributes, "origin_color", text));
    grid.SetOriginPenStyle(m_handler.ReadPenStyle(attributes, "origin_pen_style"));
    const Graphics::CColor color = ReadColor(attributes, "color", text);
    grid.SetColor(color);
    grid.SetPenStyle(m_handler.ReadPenStyle(attributes, "pen_style"));
    // The subdivisions take the graduations' colour unless they have one.
    grid.SetSubdivColor(ReadColor(attributes, "subdiv_color", color));
    grid.SetSubdivPenStyle(m_handler.ReadPenStyle(attributes, "subdiv_pen_style"));
    // Without these counts there are no subdivisions, so the subdivision colour and pen matter
    // only once a count is given.
    grid.SetXSubdivCount(CNamedAttributesUtilities::GetInt(attributes, "x_subdiv_count", 0));
    grid.SetYSubdivCount(CNamedAttributesUtilities::GetInt(attributes, "y_subdiv_count", 0));
}

bool CGraphElements::OnGridStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    const DataModel::Objects::IConstParamInfo& missing =
        TPlaceholder<DataModel::Objects::IConstParamInfo>::Get(m_handler.Model());
    // Both axes start on the same placeholder; an axis whose id is absent keeps it.
    CGUIGrid* widget = new CGUIGrid(missing, missing);
    CGridGraphics& grid = widget->GetGridGraphics();
    bool success = true;
    // Each axis depends on the presence of its own id. A grid with only "y_param_info_id" connects
    // and configures y and hides the x lines, instead of drawing graduations from the placeholder.
    const bool x = IsPresent(attributes, "x_param_info_id");
    const bool y = IsPresent(attributes, "y_param_info_id");
    if (x)
    {
        m_handler.ConnectParamInfo(widget->GetXMapping(), attributes, "x_");
        success = m_handler.ApplyViewerConfigAttributes(widget->GetXMapping(), attributes, "x_") && success;
    }
    else
        grid.SetXLinesVisible(false);
    if (y)
    {
        m_handler.ConnectParamInfo(widget->GetYMapping(), attributes, "y_");
        success = m_handler.ApplyViewerConfigAttributes(widget->GetYMapping(), attributes, "y_") && success;
    }
    else
        grid.SetYLinesVisible(false);
    // A grid without either axis is worth a warning but is no failure: `success` is untouched and
    // the widget is still placed, with both sets of lines hidden.
    if (!x && !y)
    {
        const std::string message = std::string(m_handler.GetParser().GetCurrentElementName()) +
                                    ", not connected to any parameter information (x or y)";
        m_handler.Log(Core::IMessageLog::kWarning, message.c_str());
    }
    ReadGridAttributes(grid, attributes);
    // The lambda captures locals by reference. That holds because PlaceGraph calls it before
    // returning; it must not be kept for later.
    return PlaceGraph(widget, grid, attributes, success, [&](const char* id) {
        return PublishGridProperties(m_handler.Model(), m_handler.RequiredIds(), id, grid);
    });
}

bool CGraphElements::OnCurveGraphStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    // The placeholder curve gives the viewer something valid to show until the curve named by the
    // attributes is connected.
    CGUICurveViewer* widget = new CGUICurveViewer(m_handler.Model().GetMissingCurve());
    m_handler.ConnectReadOnlyCurve(widget->GetViewer(), attributes, "");
    const bool success = m_handler.SetupCurveViewer(widget->GetViewer(), attributes, "");
    // The drawer belongs to the widget, and the settings below go straight into it through this
    // reference.
    CCurveGraphics& graph = widget->GetCurveGraphics();
    graph.SetColor(ReadColor(attributes, "color", m_handler.GetCurrentColor()));
    graph.SetPenStyle(m_handler.ReadPenStyle(attributes, "pen_style"));
    graph.SetGraphStyle(m_handler.ReadGraphStyle(attributes, "graph_style"));
    graph.SetAntiAlias(IsOn(attributes, "anti_alias"));
    // The sample rate and the line width are both 1 unless given.
    graph.SetSampleRate(CNamedAttributesUtilities::GetFloat(attributes, "sample_rate", 1.0f));
    graph.SetLineWidth(CNamedAttributesUtilities::GetFloat(attributes, "line_width", 1.0f));
    return PlaceGraph(widget, graph, attributes, success, [&](const char* id) {
        return PublishCurveGraphProperties(m_handler.Model(), m_handler.RequiredIds(), id, graph);
    });
}

bool CGraphElements::OnXYCurvesGraphStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    CXYCurvesViewer* widget =
        new CXYCurvesViewer(m_handler.Model().GetMissingCurve(), m_handler.Model().GetMissingCurve());
    // The curves are found through "x_" and "y_", but their viewers are set up from "x_curve." and
    // "y_curve.", so the two groups of attributes do not mix.
    m_handler.ConnectReadOnlyCurve(widget->GetXViewer(), attributes, "x_");
    m_handler.ConnectReadOnlyCurve(widget->GetYViewer(), attributes, "y_");
    bool success = m_handler.SetupCurveViewer(widget->GetXViewer(), attributes, "x_curve.");
    // Written with the call first so that the y viewer is set up even if the x viewer failed.
    success = m_handler.SetupCurveViewer(widget->GetYViewer(), attributes, "y_curve.") && success;
    CXYCurvesGraphics& graph = widget->GetXYGraphics();
    graph.SetColor(ReadColor(attributes, "color", m_handler.GetCurrentColor()));
    graph.SetPenStyle(m_handler.ReadPenStyle(attributes, "pen_style"));
    // Only "curve" joins the points; every other word draws dots.
    graph.SetGraphStyle(m_handler.IsCurveGraphStyle(attributes, "graph_style") ? CXYCurvesGraphics::kCurve
                                                                               : CXYCurvesGraphics::kDots);
    graph.SetAntiAlias(IsOn(attributes, "anti_alias"));
    // The same attribute and default of 1024 as for XY_CURVES_3D.
    graph.SetPositionsCount(CNamedAttributesUtilities::GetInt(attributes, "positions_count", 1024));
    return PlaceGraph(widget, graph, attributes, success, [&](const char* id) {
        return PublishXYCurvesGraphProperties(m_handler.Model(), m_handler.RequiredIds(), id, graph);
    });
}

bool CGraphElements::OnCurveGridStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    CGUICurveGridViewer* widget = new CGUICurveGridViewer(m_handler.Model().GetMissingCurve());
    m_handler.ConnectReadOnlyCurve(widget->GetViewer(), attributes, "");
    const bool success = m_handler.SetupCurveViewer(widget->GetViewer(), attributes, "");
    CGridGraphics& grid = widget->GetGridGraphics();
    // Reads the same attributes as GRID, but one curve supplies both directions, so no axis is
    // hidden here.
    ReadGridAttributes(grid, attributes);
    return PlaceGraph(widget, grid, attributes, success, [&](const char* id) {
        return PublishGridProperties(m_handler.Model(), m_handler.RequiredIds(), id, grid);
    });
}

// Serves both scales; `yAxis` chooses the ruler class and the attribute names. The y scale reads
// "v_margin" and "text_v_align", the x scale "h_margin" and "text_h_align", and a name meant for
// the other axis is ignored.
bool CGraphElements::BeginCurveScale(const Attributes& attributes, bool yAxis)
{
    m_handler.PushTextStyle(attributes, false);
    // The cast gives both branches a common type; the conditional operator cannot find one by
    // itself for pointers to two sibling classes.
    CGUICurveRuler* widget =
        yAxis ? static_cast<CGUICurveRuler*>(new CGUIYCurveRuler(m_handler.Model().GetMissingCurve()))
              : new CGUIXCurveRuler(m_handler.Model().GetMissingCurve());
    m_handler.ConnectReadOnlyCurve(widget->GetViewer(), attributes, "");
    bool success = m_handler.SetupCurveViewer(widget->GetViewer(), attributes, "");
    CGUIRulerGraphics& ruler = widget->GetRulerGraphics();
    // The format goes into the converter that the ruler's text viewer uses for its labels. A
    // failure here is combined with that of the curve set-up.
    success = m_handler.GetModelFactory().ReadValueFormatAttribute(ruler.GetTextViewer().GetConverter(), attributes) &&
              success;
    ruler.SetColor(ReadColor(attributes, "color", m_handler.GetCurrentColor()));
    ruler.SetMargin(CNamedAttributesUtilities::GetInt(attributes, yAxis ? "v_margin" : "h_margin", 0));
    ruler.SetTextCentered(Is(attributes, yAxis ? "text_v_align" : "text_h_align", "center"));
    // The font comes from the text style pushed at the top of this method, so that push has to
    // come first.
    ruler.SetFont(m_handler.GetCurrentFont());
    // The scales publish nothing of their own.
    return PlaceGraph(widget, ruler, attributes, success, nullptr);
}

bool CGraphElements::OnCurveOverTimeColorMapStart(const Attributes& attributes)
{
    // Static, so that the reference given to the widget stays valid after this handler returns. It
    // has no state, so any number of maps can share it.
    static CNoTimers noTimers;
    m_handler.PushTextStyle(attributes, false);
    System::ITimerProvider* timers = m_handler.Model().GetTimerProvider();
    CGUICurveOverTimeColorMap* widget =
        new CGUICurveOverTimeColorMap(timers != nullptr ? *timers : noTimers, m_handler.Model().GetMissingCurve());
    m_handler.ConnectReadOnlyCurve(widget->GetViewer(), attributes, "");
    // The curve's abscissa runs along the map's y axis, its value is the
    // colour.
    bool success = m_handler.ApplyViewerConfigAttributes(widget->GetViewer().GetXConfig(), attributes, "y_");
    success = m_handler.ApplyViewerConfigAttributes(widget->GetViewer().GetYConfig(), attributes, "z_") && success;
    CGUICurveOverTimeColorMapDrawer& drawer = widget->GetDrawer();
    ReadColorMapAttributes(drawer, attributes);
    // The drawer is told only when the orientation is vertical; with any other word, or none, it
    // keeps its own default.
    if (Is(attributes, "orientation", "vertical"))
        drawer.SetVertical(1);
    // The history covers 5000 ms, that is five seconds, unless another duration is given.
    drawer.SetDurationMs(CNamedAttributesUtilities::GetInt(attributes, "duration_ms", 5000));
    // Only "true" pauses the map; otherwise the drawer is left in its initial state.
    if (Is(attributes, "paused", "true"))
        drawer.SetPaused(true);
    drawer.SetSampleRate(CNamedAttributesUtilities::GetFloat(attributes, "sample_rate", 1.0f));
    return PlaceGraph(widget, drawer, attributes, success, [&](const char* id) {
        return PublishCurveOverTimeColorMapProperties(m_handler.Model(), m_handler.RequiredIds(), id, drawer);
    });
}

bool CGraphElements::OnSurfaceColorMapStart(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    CGUISurfaceColorMap* widget = new CGUISurfaceColorMap(m_handler.Model().GetMissingSurface());
    m_handler.ConnectReadOnlySurface(widget->GetViewer(), attributes);
    // Unlike the curve-over-time map, which configures two axes by hand, a surface is set up by
    // one call with unprefixed attributes.
    const bool success = m_handler.SetupSurfaceViewer(widget->GetViewer(), attributes, "");
    CGUISurfaceColorMapDrawer& drawer = widget->GetDrawer();
    // Reads the colours and anti-aliasing in the same way as the curve-over-time map, so both
    // kinds share names and defaults.
    ReadColorMapAttributes(drawer, attributes);
    if (Is(attributes, "orientation", "vertical"))
        drawer.SetVertical(1);
    drawer.SetSampleRate(CNamedAttributesUtilities::GetFloat(attributes, "sample_rate", 1.0f));
    return PlaceGraph(widget, drawer, attributes, success, [&](const char* id) {
        return PublishSurfaceColorMapProperties(m_handler.Model(), m_handler.RequiredIds(), id, drawer);
    });
}

} // namespace AppEngine
} // namespace Tavrel

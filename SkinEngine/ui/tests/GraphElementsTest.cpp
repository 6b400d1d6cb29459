// The elements that draw model data: what binds them to the model in the
// link pass and back onto the placeholders at close, the drawer settings
// read from their attributes, what they publish under their id, and a graph
// loaded from a skin file drawing its curve.

#include "SkinEngine/ui/tests/support/ModelDisplayRig.h"
#include "gui/widgets/CurveGraph.h"
#include "gui/widgets/CurveOverTimeColorMap.h"
#include "gui/widgets/GridGraphics.h"
#include "gui/widgets/Ruler.h"
#include "gui/widgets/SurfaceColorMap.h"
#include "gui/widgets/XYCurvesGraph.h"

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using namespace Tavrel::DataModel::GUIWidgets;
using Graphics::CColor;

namespace {

// Most tests place one element with Place and read the settings of its drawer. Those that need a
// clean skin for each case use AddDisplayBuilder and put the model into the text themselves.
class GraphElementsTest : public CModelDisplayTest
{
protected:
    // Parses one element (after the model, once) and answers the display
    // widget it placed.
    template <class Widget>
    Widget* Place(const std::string& element, bool* result = nullptr)
    {
        // The model comes in the same document as the first element.
        const std::string text = std::string("<COLUMN>") + (m_modelRead ? "" : kDisplayModel) + element + "</COLUMN>";
        // The flag is set before parsing, so the model is sent only once per test even if that
        // first element fails. Later texts rely on the model that is already there.
        m_modelRead = true;
        const bool parsed = builder->Parse(text.c_str());
        // A caller that passes a result judges it itself; otherwise a failed parse is reported
        // here along with the element's text.
        if (result != nullptr)
            *result = parsed;
        else
            EXPECT_TRUE(parsed) << element;
        // The widget comes from the host that closed last, so the element of interest must be the
        // last one with a widget in the text. The answer is null if it is of another type, which
        // is why callers check it before use.
        return dynamic_cast<Widget*>(Handler().GetLastClosedHost().lightWidget);
    }
    const DataModel::IConstCaptureCurve* Curve(const char* id)
    {
        return GetDictionaryObject<DataModel::IConstCaptureCurve>(Model().GetObjectsDictionary(), id, false);
    }
    // GoogleTest makes a new fixture object for every test, so each test starts with the model
    // unread.
    bool m_modelRead = false;
};

// A display has three stages: it shows the model's placeholder after the parse, the named curve
// after OnSkinEnd, and the placeholder again after Disconnect. The last step matters because the
// widget must not keep pointing at a curve when the model lets go of it.
TEST_F(GraphElementsTest, CurveDisplaysFollowTheirCurveFromTheLinkPassAndThePlaceholderAfterClose)
{
    auto* graph = Place<CGUICurveViewer>("<CURVE_GRAPH curve_id=\"c\"/>");
    auto* grid = Place<CGUICurveGridViewer>("<CURVE_GRID curve_id=\"c\"/>");
    auto* xScale = Place<CGUIXCurveRuler>("<CURVE_XSCALE curve_id=\"c\"/>");
    auto* yScale = Place<CGUIYCurveRuler>("<CURVE_YSCALE curve_id=\"d\"/>");
    auto* history = Place<CGUICurveOverTimeColorMap>("<CURVE_OVER_TIME_COLOR_MAP curve_id=\"d\"/>");
    auto* xy = Place<CXYCurvesViewer>("<XY_CURVES_GRAPH x_curve_id=\"c\" y_curve_id=\"d\"/>");
    auto* map = Place<CGUISurfaceColorMap>("<SURFACE_COLORMAP_2DPLOT surface_id=\"s\"/>");
    // The checks below dereference all seven pointers, so the test stops here if any of them is
    // null.
    ASSERT_TRUE(graph && grid && xScale && yScale && history && xy && map);
    // Curves are compared by address throughout. What counts is which object a viewer refers to,
    // not whether two curves hold the same data.
    const DataModel::IConstCaptureCurve& missing = Model().GetMissingCurve();
    EXPECT_EQ(&missing, &graph->GetViewer().GetCurve()) << "the placeholder until the link pass";

    ASSERT_TRUE(Handler().OnSkinEnd());
    const DataModel::IConstCaptureCurve* c = Curve("c");
    const DataModel::IConstCaptureCurve* d = Curve("d");
    ASSERT_TRUE(c != nullptr && d != nullptr);
    // Two different curves are used so that a mix-up shows. In XY_CURVES_GRAPH x must get c and y
    // must get d; with one curve for both, swapped axes would pass.
    const struct
    {
        const char* name;
        const DataModel::IConstCaptureCurve* bound;
        const DataModel::IConstCaptureCurve* expected;
    } bindings[] = {
        {"CURVE_GRAPH", &graph->GetViewer().GetCurve(), c},
        {"CURVE_GRID", &grid->GetViewer().GetCurve(), c},
        {"CURVE_XSCALE", &xScale->GetViewer().GetCurve(), c},
        {"CURVE_YSCALE", &yScale->GetViewer().GetCurve(), d},
        {"CURVE_OVER_TIME_COLOR_MAP", &history->GetViewer().GetCurve(), d},
        {"XY_CURVES_GRAPH x", &xy->GetXViewer().GetCurve(), c},
        {"XY_CURVES_GRAPH y", &xy->GetYViewer().GetCurve(), d},
    };
    for (const auto& binding : bindings)
        EXPECT_EQ(binding.expected, binding.bound) << binding.name;
    // For the surface it is enough that the placeholder has gone. The check after Disconnect
    // expects it back.
    EXPECT_NE(&Model().GetMissingSurface(), &map->GetViewer().GetSurface());

    skin->Disconnect();
    for (const auto* curve : {&graph->GetViewer().GetCurve(), &grid->GetViewer().GetCurve(),
                              &xScale->GetViewer().GetCurve(), &yScale->GetViewer().GetCurve(),
                              &history->GetViewer().GetCurve(), &xy->GetXViewer().GetCurve(),
                              &xy->GetYViewer().GetCurve()})
        EXPECT_EQ(&missing, curve);
    EXPECT_EQ(&Model().GetMissingSurface(), &map->GetViewer().GetSurface());
}

// A wrong or absent id is not an error of the element: the parse succeeds, and only the link pass,
// which knows the whole model, reports it and fails.
TEST_F(GraphElementsTest, AnIdThatNamesNothingIsReportedAndFailsTheLinkPass)
{
    // An absent id is looked up as an empty name, so its message starts with the colon, while a
    // wrong one is named before it. The XY graph has a good x curve, so its single error comes
    // from the missing y curve.
    const struct
    {
        const char* element;
        const char* error;
    } cases[] = {
        {"<CURVE_GRAPH/>", ": Unknown identifier (object does not exist)."},
        {"<CURVE_GRAPH curve_id=\"nothing\"/>", "nothing: Unknown identifier (object does not exist)."},
        {"<XY_CURVES_GRAPH x_curve_id=\"c\"/>", ": Unknown identifier (object does not exist)."},
        {"<SURFACE_COLORMAP_2DPLOT/>", ": Unknown identifier (object does not exist)."},
        {"<GRID x_param_info_id=\"q\"/>", "q: Unknown identifier (object does not exist)."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        log.Clear();
        // Every case needs its own builder, since an unresolved id left from one case would make
        // the link pass of the next one fail as well.
        CBuilder& rig = AddDisplayBuilder();
        EXPECT_TRUE(rig.Parse((std::string("<COLUMN>") + kDisplayModel + c.element + "</COLUMN>").c_str()))
            << "the element itself is built";
        EXPECT_FALSE(rig.handler->OnSkinEnd());
        EXPECT_EQ(1, Errors(c.error));
        skin->Close();
    }
}

// One axis is enough for a GRID, and it draws only the lines of the axis it was given. With
// neither axis it is still built, but it warns once because it has nothing to draw.
TEST_F(GraphElementsTest, AGridWithoutParameterInformationWarnsAndDrawsNeitherSetOfLines)
{
    const struct
    {
        const char* element;
        bool x;
        bool y;
        int warnings;
    } cases[] = {
        {"<GRID/>", false, false, 1},
        {"<GRID x_param_info_id=\"p.info\"/>", true, false, 0},
        {"<GRID y_param_info_id=\"p.info\"/>", false, true, 0},
        {"<GRID x_param_info_id=\"p.info\" y_param_info_id=\"p.info\"/>", true, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        // The warnings are counted from the log, so the one from the first row has to be cleared
        // before the rows that expect none.
        log.Clear();
        auto* grid = Place<CGUIGrid>(c.element);
        ASSERT_NE(nullptr, grid);
        EXPECT_EQ(c.x, grid->GetGridGraphics().IsXLinesVisible());
        EXPECT_EQ(c.y, grid->GetGridGraphics().IsYLinesVisible());
        EXPECT_EQ(c.warnings,
                  CountMessages(Core::IMessageLog::kWarning, "GRID, not connected to any parameter information (x or y)"));
    }
    // The link pass succeeds for all four grids together, which shows that a GRID does not look up
    // an absent axis id, unlike GRID_3D.
    ASSERT_TRUE(Handler().OnSkinEnd());
}

// Each colour has its own fallback: the origin and graduation colours fall back to the text
// colour, and the subdivision colour to the graduation colour. With only color #102030 given, the
// subdivisions are #102030 too, while the origin stays green.
TEST_F(GraphElementsTest, TheSubdivisionColourFollowsTheGraduationColourWhereverThatCameFrom)
{
    const CColor text(0, 255, 0);
    // A word such as red without a leading # is not read as a colour, so the last row ends in
    // green and not in red. In the row before it, the graduation colour is green as well, so
    // either fallback gives the same result for the subdivisions.
    const struct
    {
        const char* attributes;
        CColor origin;
        CColor color;
        CColor subdiv;
    } cases[] = {
        {"", text, text, text},
        {"color=\"#102030\"", text, CColor(0x10, 0x20, 0x30), CColor(0x10, 0x20, 0x30)},
        {"color=\"#102030\" subdiv_color=\"#405060\"", text, CColor(0x10, 0x20, 0x30), CColor(0x40, 0x50, 0x60)},
        {"origin_color=\"#0000FF\" subdiv_color=\"red\"", CColor(0, 0, 255), text, text},
        {"color=\"red\"", text, text, text},
    };
    // Both elements must follow the same rules. GRID makes no use of curve_id here and has no
    // axis, but that only brings a warning, so Place still sees a successful parse.
    for (const char* element : {"GRID", "CURVE_GRID"})
    {
        for (const auto& c : cases)
        {
            // The inner column sets green as the text colour, so a fallback to it can be told
            // apart from the black that applies without any text_color.
            const std::string text = std::string("<COLUMN text_color=\"#00FF00\"><") + element + " curve_id=\"c\" " +
                                     c.attributes + "/></COLUMN>";
            SCOPED_TRACE(text);
            auto* widget = Place<GUI::CLightWidget>(text);
            ASSERT_NE(nullptr, widget);
            // The two elements make different widget classes, so the settings are read through the
            // drawer type that they share.
            auto* grid = dynamic_cast<CGridGraphics*>(widget->GetGraphics());
            ASSERT_NE(nullptr, grid);
            EXPECT_EQ(c.origin, grid->GetOriginColor());
            EXPECT_EQ(c.color, grid->GetColor());
            EXPECT_EQ(c.subdiv, grid->GetSubdivColor());
        }
    }
}

// Pen styles are stored as numbers: dot is 2 and dash_dot is 3. Dash with a capital is not
// recognised and gives 0, the same value a graph has when no pen style is set.
TEST_F(GraphElementsTest, GridPensAndSubdivisionsComeFromTheirWords)
{
    auto* grid = Place<CGUICurveGridViewer>("<CURVE_GRID curve_id=\"c\" origin_pen_style=\"dash_dot\" "
                                            "pen_style=\"dot\" subdiv_pen_style=\"Dash\" x_subdiv_count=\"4\" "
                                            "y_subdiv_count=\"x\"/>");
    ASSERT_NE(nullptr, grid);
    const CGridGraphics& graphics = grid->GetGridGraphics();
    EXPECT_EQ(3, graphics.GetOriginPenStyle());
    EXPECT_EQ(2, graphics.GetPenStyle());
    EXPECT_EQ(0, graphics.GetSubdivPenStyle()) << "words are exact";
    EXPECT_EQ(4, graphics.GetXSubdivCount());
    EXPECT_EQ(0, graphics.GetYSubdivCount()) << "an unreadable count is the default";
}

// The XY graph starts with dots and changes only for the exact word curve. The curve graph starts
// as a curve and also knows bargraph and filled. A word that is unknown or differs in case leaves
// each at its own default, so Curve gives dots in one and a curve in the other.
TEST_F(GraphElementsTest, OnlyCurveJoinsTheXYPointsAndTheCurveGraphKnowsThreeStyles)
{
    const struct
    {
        const char* style;
        int xy;
        int curve;
    } cases[] = {
        {nullptr, CXYCurvesGraphics::kDots, CCurveGraphics::kCurve},
        {"bargraph", CXYCurvesGraphics::kDots, CCurveGraphics::kBarGraph},
        {"filled", CXYCurvesGraphics::kDots, CCurveGraphics::kFilled},
        {"curve", CXYCurvesGraphics::kCurve, CCurveGraphics::kCurve},
        {"Curve", CXYCurvesGraphics::kDots, CCurveGraphics::kCurve},
        {"spline", CXYCurvesGraphics::kDots, CCurveGraphics::kCurve},
    };
    for (const auto& c : cases)
    {
        // A null style leaves the attribute out altogether, which is a different case from giving
        // a word that is not known.
        const std::string style = c.style != nullptr ? std::string(" graph_style=\"") + c.style + "\"" : "";
        SCOPED_TRACE(style);
        auto* xy = Place<CXYCurvesViewer>("<XY_CURVES_GRAPH x_curve_id=\"c\" y_curve_id=\"d\"" + style + "/>");
        auto* graph = Place<CGUICurveViewer>("<CURVE_GRAPH curve_id=\"c\"" + style + "/>");
        ASSERT_TRUE(xy != nullptr && graph != nullptr);
        EXPECT_EQ(c.xy, xy->GetXYGraphics().GetGraphStyle());
        EXPECT_EQ(c.curve, graph->GetCurveGraphics().GetGraphStyle());
    }
}

// The first graph has an unusable value for colour, sample rate and anti-aliasing and must end up
// with the defaults. The second gives readable values that differ from those defaults, so a
// setting that was ignored would show.
TEST_F(GraphElementsTest, ACurveGraphsDrawingSettingsAndUnreadableValuesKeepingTheirDefaults)
{
    auto* plain = Place<CGUICurveViewer>("<COLUMN text_color=\"#00FF00\"><CURVE_GRAPH curve_id=\"c\" color=\"red\" "
                                         "sample_rate=\"fast\" anti_alias=\"no\"/></COLUMN>");
    ASSERT_NE(nullptr, plain);
    const CCurveGraphics& defaults = plain->GetCurveGraphics();
    EXPECT_EQ(CColor(0, 255, 0), defaults.GetColor()) << "a colour without # is the text colour";
    EXPECT_FLOAT_EQ(1.0f, defaults.GetSampleRate());
    EXPECT_FLOAT_EQ(1.0f, defaults.GetLineWidth());
    EXPECT_TRUE(defaults.IsAntiAlias()) << "only \"false\" switches it off";
    EXPECT_EQ(0, defaults.GetPenStyle());

    auto* set = Place<CGUICurveViewer>("<CURVE_GRAPH curve_id=\"c\" color=\"#FF8000\" pen_style=\"dash_dot_dot\" "
                                       "sample_rate=\"0.5\" line_width=\"2.5\" anti_alias=\"false\"/>");
    ASSERT_NE(nullptr, set);
    const CCurveGraphics& graphics = set->GetCurveGraphics();
    // The hex digits are read in pairs: FF, 80 and 00 give 255, 128 and 0.
    EXPECT_EQ(CColor(255, 128, 0), graphics.GetColor());
    EXPECT_EQ(4, graphics.GetPenStyle());
    EXPECT_FLOAT_EQ(0.5f, graphics.GetSampleRate());
    EXPECT_FLOAT_EQ(2.5f, graphics.GetLineWidth());
    EXPECT_FALSE(graphics.IsAntiAlias());

    auto* xy = Place<CXYCurvesViewer>("<XY_CURVES_GRAPH x_curve_id=\"c\" y_curve_id=\"d\"/>");
    ASSERT_NE(nullptr, xy);
    // The graph was given neither setting, so 1024 positions and anti-aliasing are the defaults.
    EXPECT_EQ(1024, xy->GetXYGraphics().GetPositionsCount());
    EXPECT_TRUE(xy->GetXYGraphics().IsAntiAlias());
}

// A side that is given fixes the drawer and stops the cell from fitting in that direction, each
// side on its own. With width 80 alone the drawer is 80 by 0, the width no longer fits and the
// height still does. A side of -1 behaves as if it were absent.
TEST_F(GraphElementsTest, AGivenSideSizesTheDrawerAndMinusOneIsNotGiven)
{
    const struct
    {
        const char* size;
        Core::C2DSize drawer;
        bool fitWidth;
        bool fitHeight;
    } cases[] = {
        {"", Core::C2DSize(0, 0), true, true},
        {"width=\"-1\" height=\"-1\"", Core::C2DSize(0, 0), true, true},
        {"width=\"80\"", Core::C2DSize(80, 0), false, true},
        {"width=\"80\" height=\"30\"", Core::C2DSize(80, 30), false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        auto* graph = Place<CGUICurveViewer>(std::string("<CURVE_GRAPH curve_id=\"c\" ") + c.size + "/>");
        ASSERT_NE(nullptr, graph);
        EXPECT_EQ(c.drawer, graph->GetCurveGraphics().GetSize());
        // Place wraps each element in a new column, so the last top-level cell belongs to this
        // case and has exactly one entry.
        auto* column = dynamic_cast<Layout::CGroupLayoutCell*>(Handler().GetTopLevelCells().back());
        ASSERT_NE(nullptr, column);
        ASSERT_EQ(1u, column->GetEntries().size());
        auto* cell = dynamic_cast<GUI::CWidgetLayoutCell*>(column->GetEntries().front().cell);
        ASSERT_NE(nullptr, cell) << "a widget without a host gets a native view of its own";
        EXPECT_EQ(c.fitWidth, cell->GetFitWidth());
        EXPECT_EQ(c.fitHeight, cell->GetFitHeight());
    }
}

// The horizontal scale reads h_margin and text_h_align, the vertical one v_margin and
// text_v_align. Rows with both margins use 4 and 9 so that reading the wrong one shows, and the
// second row gives an X scale only the other axis's attributes, which leaves margin 0 and text
// that is not centred.
TEST_F(GraphElementsTest, TheScalesReadTheMarginAndAlignmentOfTheirAxis)
{
    const struct
    {
        const char* element;
        int margin;
        bool centred;
    } cases[] = {
        {"<CURVE_XSCALE curve_id=\"c\" h_margin=\"4\" v_margin=\"9\" text_h_align=\"center\"/>", 4, true},
        {"<CURVE_XSCALE curve_id=\"c\" v_margin=\"9\" text_v_align=\"center\"/>", 0, false},
        {"<CURVE_YSCALE curve_id=\"c\" h_margin=\"4\" v_margin=\"9\" text_v_align=\"center\"/>", 9, true},
        {"<CURVE_YSCALE curve_id=\"c\" text_v_align=\"Center\"/>", 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        // Both scales are reached through their common ruler class, so one loop can check them.
        auto* scale = Place<CGUICurveRuler>(c.element);
        ASSERT_NE(nullptr, scale);
        EXPECT_EQ(c.margin, scale->GetRulerGraphics().GetMargin());
        EXPECT_EQ(c.centred, scale->GetRulerGraphics().IsTextCentered());
    }
    auto* y = Place<CGUICurveRuler>("<CURVE_YSCALE curve_id=\"c\"/>");
    ASSERT_NE(nullptr, y);
    EXPECT_TRUE(y->GetRulerGraphics().IsVertical());
}

// For the map over time only the exact words vertical and true have an effect. Other spellings,
// and horizontal too, leave the drawer as it was built.
TEST_F(GraphElementsTest, ColourMapsActOnlyOnTheWordsThatChangeThem)
{
    DataModel::Controls::CCurveViewer viewer(Model().GetMissingCurve());
    // The expected orientation is read from a freshly made drawer instead of being written down
    // here, so the test says that the element leaves it alone, whatever it is.
    const int ownOrientation = CGUICurveOverTimeColorMapDrawer(viewer).GetVertical();
    const struct
    {
        const char* attributes;
        int vertical;
        bool paused;
        // The duration is 5000 unless duration_ms is given.
        int duration;
    } cases[] = {
        {"", ownOrientation, false, 5000},
        {"orientation=\"horizontal\" paused=\"TRUE\"", ownOrientation, false, 5000},
        {"orientation=\"vertical\" paused=\"true\" duration_ms=\"800\"", 1, true, 800},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        auto* history =
            Place<CGUICurveOverTimeColorMap>(std::string("<CURVE_OVER_TIME_COLOR_MAP curve_id=\"c\" ") + c.attributes + "/>");
        ASSERT_NE(nullptr, history);
        EXPECT_EQ(c.vertical, history->GetDrawer().GetVertical());
        EXPECT_EQ(c.paused, history->GetDrawer().IsPaused());
        EXPECT_EQ(c.duration, history->GetDrawer().GetDurationMs());
        EXPECT_TRUE(history->GetDrawer().IsAntiAlias());
    }
    auto* map = Place<CGUISurfaceColorMap>("<SURFACE_COLORMAP_2DPLOT surface_id=\"s\" orientation=\"vertical\" "
                                           "anti_alias=\"false\" sample_rate=\"2\"/>");
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(1, map->GetDrawer().GetVertical());
    EXPECT_FALSE(map->GetDrawer().IsAntiAlias());
    EXPECT_FLOAT_EQ(2.0f, map->GetDrawer().GetSampleRate());
}

// Two conditions must hold before a setting is published: the element has an id, and that exact
// name was required. Several elements are placed first, and the names that were not required are
// then looked up to show that they do not exist.
TEST_F(GraphElementsTest, OnlyTheRequiredObjectsOfAnElementWithAnIdArePublished)
{
    // This has to come before the first Place, since the elements look at the required names while
    // they are being read. The last name lies one level deeper and belongs to the x curve of the
    // graph.
    for (const char* id : {"xy.graph_style", "xy.positions_count", "g.anti_alias", "g.x_extra_pixels",
                           "h.paused", "m.y_extra_pixels", "xy.x_curve.orientation"})
        Require(id);
    bool result = false;
    auto* xy = Place<CXYCurvesViewer>("<XY_CURVES_GRAPH id=\"xy\" x_curve_id=\"c\" y_curve_id=\"d\" "
                                      "graph_style=\"curve\" positions_count=\"200\"/>",
                                      &result);
    ASSERT_NE(nullptr, xy);
    EXPECT_TRUE(result);
    Place<CGUICurveViewer>("<CURVE_GRAPH id=\"g\" curve_id=\"c\" anti_alias=\"false\"/>", &result);
    EXPECT_TRUE(result);
    Place<CGUICurveOverTimeColorMap>("<CURVE_OVER_TIME_COLOR_MAP id=\"h\" curve_id=\"c\" paused=\"true\"/>", &result);
    EXPECT_TRUE(result);
    Place<CGUISurfaceColorMap>("<SURFACE_COLORMAP_2DPLOT id=\"m\" surface_id=\"s\"/>", &result);
    EXPECT_TRUE(result);
    // Without an id nothing is published, whatever the set holds.
    Place<CGUICurveViewer>("<CURVE_GRAPH curve_id=\"c\"/>", &result);
    EXPECT_TRUE(result);
    ASSERT_TRUE(Handler().OnSkinEnd());

    // The three numbers are the lowest, the highest and the current value. The markup said curve,
    // which is 1 between 0 and 1, and the labels name both choices.
    ModelTests::ExpectPublished(Model(), {"xy.graph_style", true, "xy.graph_style", 0.0, 1.0, 1.0,
                                          DataModel::Objects::kParamTypeInteger, {{0, "Dots"}, {1, "Curve"}}});
    // The markup said false, so the current value is 0, labelled Off.
    ModelTests::ExpectPublished(Model(), {"g.anti_alias", true, "g.anti_alias", 0.0, 1.0, 0.0,
                                          DataModel::Objects::kParamTypeBoolean, {{0, "Off"}, {1, "On"}}});
    ModelTests::ExpectPublished(Model(), {"h.paused", true, "h.paused", 0.0, 1.0, 1.0,
                                          DataModel::Objects::kParamTypeBoolean, {{0, "running"}, {1, "paused"}}});
    EXPECT_EQ(200.0, ModelTests::FindParam(Model(), "xy.positions_count")->GetValue());
    // The extra pixels can be found as a parameter but not as a writable one, so a skin can read
    // them and cannot set them.
    EXPECT_EQ(nullptr, ModelTests::FindWritableParam(Model(), "g.x_extra_pixels")) << "read-only";
    EXPECT_NE(nullptr, ModelTests::FindParam(Model(), "g.x_extra_pixels"));
    EXPECT_NE(nullptr, ModelTests::FindParam(Model(), "m.y_extra_pixels"));
    EXPECT_NE(nullptr, ModelTests::FindParam(Model(), "xy.x_curve.orientation")) << "by the curve's mapping reader";
    for (const char* id : {"xy.anti_alias", "g.y_extra_pixels", "h.x_extra_pixels", "m.x_extra_pixels"})
        EXPECT_EQ(nullptr, ModelTests::FindParam(Model(), id)) << id << " is not required";

    // Writing a published setting changes the drawer.
    ModelTests::FindWritableParam(Model(), "xy.graph_style")->SetValue(0.0);
    // Zero is the value labelled Dots. The graph started as a curve, so this shows that the write
    // reached the drawer.
    EXPECT_EQ(CXYCurvesGraphics::kDots, xy->GetXYGraphics().GetGraphStyle());
}

// A graph can hold other elements. The probe inside takes the graph as its parent and inherits its
// text colour; the probe after it gets the column and the colour from before.
TEST_F(GraphElementsTest, ElementsDeclaredInsideAGraphArePlacedInIt)
{
    // No model is read here and OnSkinEnd is not called, so the curve id is never looked up. Only
    // the placing of the elements is tested.
    ASSERT_TRUE(builder->Parse("<COLUMN><CURVE_GRAPH curve_id=\"c\" text_color=\"#0000FF\"><PROBE/></CURVE_GRAPH>"
                               "<PROBE/></COLUMN>"));
    ASSERT_EQ(2u, builder->factory.probes.size());
    EXPECT_NE(builder->factory.probes[0].parent, builder->factory.probes[1].parent);
    EXPECT_EQ(CColor(0, 0, 255), builder->factory.probes[0].color) << "inside the graph's text scope";
    EXPECT_EQ(CColor(0, 0, 0), builder->factory.probes[1].color) << "the scope closed with the graph";
    // No cell may stay open after the parse, or elements read later would be placed inside the
    // graph or its column.
    EXPECT_EQ(nullptr, Handler().GetCurrentLayoutCell());
}

// A whole skin from its file: the graph draws the curve it was bound to.
using GraphSkinTest = CSkinFileTest;

// Tests the whole way from a skin file to the pixels. The window is 100 by 50, so a value at half
// the range belongs at row 25.
TEST_F(GraphSkinTest, ACurveGraphFromASkinFileDrawsItsCurveAcrossItsMiddle)
{
    ASSERT_TRUE(Open("graphs/curve_graph.xml", Core::C2DSize(100, 50)));
    // The columns near both edges are read as well as the middle one, so a curve that stopped
    // short of a side would fail.
    Display();
    // The curve is flat at half its range: red where the middle row is, in
    // every column, and nothing red near the top or the bottom.
    for (int x : {5, 50, 95})
    {
        SCOPED_TRACE(x);
        int redRows = 0;
        for (int y = 0; y < 50; ++y)
        {
            const Platform::Testing::CPixel pixel = Pixel(x, y);
            // The limits leave room for shades of red, as a smoothed line need not contain a pixel
            // of the pure colour.
            if (pixel.r > 100 && pixel.g < 60 && pixel.b < 60)
            {
                ++redRows;
                // Any red pixel outside rows 23 to 27 fails, which also covers the empty areas
                // above and below the line.
                EXPECT_NEAR(25, y, 2);
            }
        }
        // The row check above runs only for red pixels, so without this count a graph that drew
        // nothing would pass.
        EXPECT_GE(redRows, 1);
    }
}

} // namespace

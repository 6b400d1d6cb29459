// The 3-D elements: where viewers and objects may stand, the tree of objects
// they build (a failed object leaving its siblings attached to the viewer),
// the viewer's default view and the trackball's way back to it, what they
// publish, and the viewpoint kept with the skin state across a reload.

#include "SkinEngine/ui/ScriptGraphics.h"
#include "SkinEngine/ui/tests/support/ModelDisplayRig.h"
#include "gui/opengl/Objects3D.h"
#include "gui/opengl/OpenGLWidget.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using namespace Tavrel::DataModel::GUIWidgets;
using GUI::OpenGL::C3DObjectBase;
using GUI::OpenGL::CGUI3DObjectViewer;
using GUI::OpenGL::I3DObject;

namespace {

// What a GRID_3D needs to link.
const char* const kGridIds = "x_param_info_id=\"p.info\" y_param_info_id=\"p.info\" z_param_info_id=\"p.info\"";

// Anything that is not a C3DObjectBase counts as childless. The empty list is static because the
// function returns a reference, which must still be valid after the return.
const std::vector<I3DObject*>& ChildrenOf(I3DObject& object)
{
    static const std::vector<I3DObject*> none;
    auto* base = dynamic_cast<C3DObjectBase*>(&object);
    return base != nullptr ? base->GetChildren() : none;
}

// The tests feed skin text to a builder, then look at the viewer's object tree, at the logged
// errors and at the parameters published in the model. Parsing builds and attaches the objects.
// Ids that name model data are resolved later, in OnSkinEnd, so a test may expect one step to
// succeed and the other to fail.
class Elements3DTest : public CModelDisplayTest
{
protected:
    // The viewer placed last at the top or in the top-level column.
    static CGUI3DObjectViewer* LastViewer(CSkinUIElementsHandler& handler)
    {
        // This is the short way: it works when the viewer's own host was the last to close. If
        // another widget such as a PROBE closed after it, the column has to be searched.
        if (auto* viewer = dynamic_cast<CGUI3DObjectViewer*>(handler.GetLastClosedHost().widget))
            return viewer;
        CGUI3DObjectViewer* found = nullptr;
        // Calling back() on an empty vector is undefined, so this check must stay ahead of the
        // cast below.
        if (handler.GetTopLevelCells().empty())
            return nullptr;
        // Only the last top-level cell is searched, and only its direct entries, so a viewer
        // nested in a deeper group is not found. The loop does not stop at the first match, which
        // is how the viewer placed last wins when a column holds several.
        if (auto* column = dynamic_cast<Layout::CGroupLayoutCell*>(handler.GetTopLevelCells().back()))
        {
            for (const Layout::CLayoutEntry& entry : column->GetEntries())
                if (auto* cell = dynamic_cast<GUI::CWidgetLayoutCell*>(entry.cell))
                    if (auto* viewer = dynamic_cast<CGUI3DObjectViewer*>(cell->GetWidget()))
                        found = viewer;
        }
        return found;
    }
};

// A refused viewer must not disturb the one around it. The inner VIEW_3D and the grid inside it
// fail, while the outer viewer, its later grid and the probe after it are built as usual.
TEST_F(Elements3DTest, AViewerInsideAViewerFailsAndLeavesTheOuterOneWhole)
{
    // The first grid sits in the refused viewer and the second comes after it, still inside the
    // outer one. That gives one error for the nested viewer, one for the first grid, and one child
    // on the outer root.
    EXPECT_FALSE(builder->Parse((std::string("<COLUMN>") + kDisplayModel + "<VIEW_3D><VIEW_3D><GRID_3D " + kGridIds +
                                 "/></VIEW_3D><GRID_3D " + kGridIds + "/></VIEW_3D><PROBE/></COLUMN>")
                                    .c_str()));
    EXPECT_EQ(1, Errors("Cannot instantiate a 3D viewer within another"));
    EXPECT_EQ(1, Errors("Cannot create 3D Object outside of a 3D Viewer")) << "the grid inside the refused viewer";
    CGUI3DObjectViewer* viewer = LastViewer(Handler());
    ASSERT_NE(nullptr, viewer);
    EXPECT_EQ(1u, ChildrenOf(viewer->GetRoot()).size()) << "the grid after the refused viewer is the outer one's";
    ASSERT_EQ(1u, builder->factory.probes.size());
    // If the refused viewer had popped a cell that it never pushed, or had left one behind, the
    // probe would have a different parent.
    EXPECT_EQ(Handler().GetTopLevelCells().back(), builder->factory.probes[0].parent)
        << "the probe after the viewer sits in the column, not in the viewer";
    EXPECT_EQ(nullptr, Handler().GetCurrentLayoutCell()) << "everything pushed was popped";
    // Parse returned false, yet the link pass succeeds: the refused elements leave no unresolved
    // id behind, and the surviving grid finds p.info in the model read from the same text.
    EXPECT_TRUE(Handler().OnSkinEnd());
}

// Each kind of 3-D object is tried without a viewer, once directly in the column and once inside
// its refused twin. The VIEW_3D that follows must then behave as if they had never been there.
TEST_F(Elements3DTest, AnObjectOutsideAViewerIsRefusedAndPopsNothingOfItsNeighbours)
{
    for (const char* element : {"XY_CURVES_3D", "COLOR_SURFACE_3D", "GRID_3D", "GL_OBJECT_3D"})
    {
        SCOPED_TRACE(element);
        log.Clear();
        // Each element gets its own builder, and the log is cleared first, so the error counts
        // below belong to this pass alone.
        CBuilder& rig = AddDisplayBuilder();
        // The call does more than check. The next test shows that GL_OBJECT_3D reports a missing
        // script engine unless GetScriptEngine was called first, and that message would hide the
        // refusal expected here.
        ASSERT_NE(nullptr, rig.handler->GetModelFactory().GetScriptEngine());
        // Refused at the root and inside another refused object; a viewer
        // after them is no viewer within another.
        const std::string text = std::string("<COLUMN>") + kDisplayModel + "<" + element + " render_script=\"int x;\"><" +
                                 element + " render_script=\"int x;\"/></" + element + "><VIEW_3D><GRID_3D " +
                                 kGridIds + "/></VIEW_3D></COLUMN>";
        EXPECT_FALSE(rig.Parse(text.c_str()));
        // One error is for the outer element and one for its nested copy: a refused object does
        // not become a parent for what it contains.
        EXPECT_EQ(2, Errors("Cannot create 3D Object outside of a 3D Viewer"));
        // A refused object must not leave the handler believing that it is inside a viewer, or the
        // VIEW_3D after it would be rejected as nested.
        EXPECT_EQ(0, Errors("Cannot instantiate a 3D viewer within another"));
        CGUI3DObjectViewer* viewer = LastViewer(*rig.handler);
        ASSERT_NE(nullptr, viewer);
        EXPECT_EQ(1u, ChildrenOf(viewer->GetRoot()).size());
        skin->Close();
    }
}

// Whatever happens to the script object, the grid declared after it must still land on the viewer.
// The table separates a missing engine, which is logged but lets the parse succeed, from a missing
// or empty script, which fails it.
TEST_F(Elements3DTest, AScriptObjectThatCannotBeMadeLeavesTheNextObjectOnTheViewer)
{
    // A null error means that no message is checked for that row. The children count includes the
    // grid that follows the object, so 1 means that the script object was not attached and 2 that
    // it was.
    struct SCase
    {
        const char* name;
        bool engine;
        const char* object;
        bool success;
        const char* error;
        std::size_t children;
    };
    // In the first row the script itself is fine and only the engine is absent, so success is true
    // although an error is logged and no object is made. Rows two and three show that an absent
    // attribute and an empty one are treated alike.
    const SCase cases[] = {
        {"no script engine", false, "<GL_OBJECT_3D render_script=\"int x = 1;\"/>", true,
         "no script engine available, cannot use script.", 1},
        {"no script", true, "<GL_OBJECT_3D/>", false, "render_script attribute is empty", 1},
        {"an empty script", true, "<GL_OBJECT_3D render_script=\"\"/>", false, "render_script attribute is empty", 1},
        {"a script", true, "<GL_OBJECT_3D render_script=\"int x = 1;\"/>", true, nullptr, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        CBuilder& rig = AddDisplayBuilder();
        // For the first row the engine must not be asked for at all, since asking is what makes it
        // available.
        if (c.engine)
        {
            ASSERT_NE(nullptr, rig.handler->GetModelFactory().GetScriptEngine());
        }
        const std::string text = std::string("<COLUMN>") + kDisplayModel + "<VIEW_3D>" + c.object + "<GRID_3D " + kGridIds +
                                 "/></VIEW_3D><PROBE/></COLUMN>";
        EXPECT_EQ(c.success, rig.Parse(text.c_str()));
        if (c.error != nullptr)
        {
            EXPECT_EQ(1, Errors(c.error));
        }
        // The grid would log this error if a failed script object had taken the viewer off the
        // stack along with itself.
        EXPECT_EQ(0, Errors("Cannot create 3D Object outside of a 3D Viewer"));
        CGUI3DObjectViewer* viewer = LastViewer(*rig.handler);
        ASSERT_NE(nullptr, viewer) << "the viewer's own widget scope closed last";
        const std::vector<I3DObject*>& children = ChildrenOf(viewer->GetRoot());
        // This must be an ASSERT: back() and front() below need a list that is not empty.
        ASSERT_EQ(c.children, children.size());
        EXPECT_NE(nullptr, dynamic_cast<C3DGrid*>(children.back())) << "the grid after it is the viewer's";
        // Children keep the order of their declaration, so the script object is in front and the
        // grid at the back.
        if (c.children == 2)
        {
            EXPECT_NE(nullptr, dynamic_cast<C3DGLScriptObject*>(children.front()));
        }
        ASSERT_EQ(1u, rig.factory.probes.size());
        EXPECT_EQ(rig.handler->GetTopLevelCells().back(), rig.factory.probes[0].parent);
        skin->Close();
    }
}

// Objects nest like the markup. The surface takes the grid and the curves declared inside it, and
// once it closes, the next grid goes to the viewer again, so the root has two children and not
// four.
TEST_F(Elements3DTest, AnObjectInsideAnotherIsItsChildAndMovesWithIt)
{
    ASSERT_TRUE(builder->Parse((std::string("<COLUMN>") + kDisplayModel +
                                "<VIEW_3D><COLOR_SURFACE_3D surface_id=\"s\" x_position=\"0.5\"><GRID_3D " + kGridIds +
                                "/><XY_CURVES_3D x_curve_id=\"c\" y_curve_id=\"c\"/></COLOR_SURFACE_3D>"
                                "<GRID_3D " + kGridIds + "/></VIEW_3D></COLUMN>")
                                   .c_str()));
    // The link pass has to find the surface s, the curve c and the grids' p.info, all of which
    // come from the model at the start of the text.
    ASSERT_TRUE(Handler().OnSkinEnd());
    CGUI3DObjectViewer* viewer = LastViewer(Handler());
    ASSERT_NE(nullptr, viewer);
    const std::vector<I3DObject*>& top = ChildrenOf(viewer->GetRoot());
    ASSERT_EQ(2u, top.size());
    auto* surface = dynamic_cast<C3DColorSurface*>(top[0]);
    ASSERT_NE(nullptr, surface);
    EXPECT_NE(nullptr, dynamic_cast<C3DGrid*>(top[1])) << "after the surface closed, the viewer again";
    const std::vector<I3DObject*>& inner = ChildrenOf(*surface);
    ASSERT_EQ(2u, inner.size());
    EXPECT_NE(nullptr, dynamic_cast<C3DGrid*>(inner[0]));
    EXPECT_NE(nullptr, dynamic_cast<C3DXYZCurves*>(inner[1]));
    // The surface stands at 0.5 while the grid inside it reports 0. A parent's offset is not added
    // to the child's own position, so code that needs the place in the view has to combine them.
    EXPECT_FLOAT_EQ(0.5f, surface->GetPosition().x);
    EXPECT_FLOAT_EQ(0.0f, dynamic_cast<C3DGrid*>(inner[0])->GetPosition().x)
        << "a child keeps its own position: the parent's translation carries it";

    // A change of the child reaches the viewer through its parent.
    ModelTests::CNotifications changes(viewer->GetRoot().GetChangedEventProvider());
    // The counter listens to the viewer's root, two levels above this grid. One move must arrive
    // there exactly once: none would leave the view stale, and two would mean that the change is
    // passed up twice.
    inner[0]->SetPosition(GUI::OpenGL::C3DPosition{0.1f, 0.0f, 0.0f});
    EXPECT_EQ(1, changes.count);
}

// A GRID_3D looks up all three axis ids, even those left out. Here x is given while y and z are
// missing, so the parse succeeds but the link pass fails with two errors. The 2-D GRID differs: it
// accepts a single axis.
TEST_F(Elements3DTest, AGridsParameterIdsAreQueuedEvenWhenAbsent)
{
    ASSERT_TRUE(builder->Parse(
        (std::string("<COLUMN>") + kDisplayModel + "<VIEW_3D><GRID_3D x_param_info_id=\"p.info\"/></VIEW_3D></COLUMN>").c_str()));
    EXPECT_FALSE(Handler().OnSkinEnd());
    EXPECT_EQ(2, Errors(": Unknown identifier (object does not exist)."));
}

// The rows cover a viewer with no attributes, one with readable values, and one whose values
// cannot be used. The default viewpoint is at z -2 with no rotation and ratios of 1.
TEST_F(Elements3DTest, TheViewStartsAtItsDefaultViewpointWithItsRatiosAndSize)
{
    // In the last row, far is not a number and leaves z at -2, and a width of -1 counts as not
    // given and becomes 0, while the readable height of 40 is still taken. One bad attribute does
    // not spoil the others.
    const struct
    {
        const char* attributes;
        float t[3];
        float r[3];
        float scale[3];
        Core::C2DSize size;
    } cases[] = {
        {"", {0, 0, -2}, {0, 0, 0}, {1, 1, 1}, Core::C2DSize(0, 0)},
        {"transform.tx=\"0.5\" transform.tz=\"-6\" transform.ry=\"30\" x_ratio=\"0.5\" z_ratio=\"2\" width=\"90\"",
         {0.5f, 0, -6},
         {0, 30, 0},
         {0.5f, 1, 2},
         Core::C2DSize(90, 0)},
        {"transform.tz=\"far\" width=\"-1\" height=\"40\"", {0, 0, -2}, {0, 0, 0}, {1, 1, 1}, Core::C2DSize(0, 40)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // The same builder parses a new text in each pass. The viewer stands at the top with no
        // column around it, so LastViewer finds the newest one.
        ASSERT_TRUE(builder->Parse((std::string("<VIEW_3D ") + c.attributes + "/>").c_str()));
        CGUI3DObjectViewer* viewer = LastViewer(Handler());
        ASSERT_NE(nullptr, viewer);
        EXPECT_FLOAT_EQ(c.t[0], viewer->GetTranslationX());
        EXPECT_FLOAT_EQ(c.t[1], viewer->GetTranslationY());
        EXPECT_FLOAT_EQ(c.t[2], viewer->GetTranslationZ());
        EXPECT_NEAR(c.r[0], viewer->GetRotationX(), 1e-4);
        EXPECT_NEAR(c.r[1], viewer->GetRotationY(), 1e-4);
        EXPECT_NEAR(c.r[2], viewer->GetRotationZ(), 1e-4);
        EXPECT_FLOAT_EQ(c.scale[0], viewer->GetScaleX());
        EXPECT_FLOAT_EQ(c.scale[1], viewer->GetScaleY());
        EXPECT_FLOAT_EQ(c.scale[2], viewer->GetScaleZ());
        EXPECT_EQ(c.size, viewer->GetSize());
    }
}

// A setting is published only if its id was required beforehand. The test covers parameters, a
// text object and an action, then writes and executes them to show that they are connected to the
// live viewer.
TEST_F(Elements3DTest, ObjectsPublishTheirSettingsWhenRequired)
{
    // The ids must be required before the parse, because each element decides at its start what to
    // publish.
    for (const char* id : {"v.x_ratio", "v.transform.tz", "v.vendor", "surface.draw_style", "curves.positions_count",
                           "gl.Invalidate", "surface.opacity"})
        Require(id);
    // Without an engine the script object would not be created, and the list of three children and
    // gl.Invalidate below would both be missing.
    ASSERT_NE(nullptr, Handler().GetModelFactory().GetScriptEngine());
    ASSERT_TRUE(builder->Parse((std::string("<COLUMN>") + kDisplayModel +
                                "<VIEW_3D id=\"v\" x_ratio=\"0.25\"><COLOR_SURFACE_3D id=\"surface\" surface_id=\"s\" "
                                "draw_style=\"points\" opacity=\"0.5\"/>"
                                "<XY_CURVES_3D id=\"curves\" x_curve_id=\"c\" y_curve_id=\"c\" positions_count=\"64\"/>"
                                "<GL_OBJECT_3D id=\"gl\" render_script=\"int x = 1;\"/></VIEW_3D></COLUMN>")
                                   .c_str()));
    // Published at the start of each element: no link pass needed.
    CGUI3DObjectViewer* viewer = LastViewer(Handler());
    ASSERT_NE(nullptr, viewer);
    const std::vector<I3DObject*>& objects = ChildrenOf(viewer->GetRoot());
    ASSERT_EQ(3u, objects.size());
    auto* surface = dynamic_cast<C3DColorSurface*>(objects[0]);
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(k3DDrawPoints, surface->GetDrawStyle()) << "points are drawn";

    ModelTests::ExpectPublished(Model(), {"surface.draw_style", true, "surface.draw_style", 1.0, 2.0, 0.0,
                                          DataModel::Objects::kParamTypeInteger, {{1, "wireframe"}, {2, "solid"}}});
    EXPECT_FLOAT_EQ(0.5f, static_cast<float>(ModelTests::FindParam(Model(), "surface.opacity")->GetValue()));
    EXPECT_EQ(64.0, ModelTests::FindParam(Model(), "curves.positions_count")->GetValue());
    EXPECT_DOUBLE_EQ(0.25, ModelTests::FindParam(Model(), "v.x_ratio")->GetValue());
    // The markup sets no z, so the published value is the default viewpoint and shows that
    // defaults are published as well as given values.
    EXPECT_DOUBLE_EQ(-2.0, ModelTests::FindParam(Model(), "v.transform.tz")->GetValue());
    EXPECT_EQ(nullptr, ModelTests::FindParam(Model(), "v.y_ratio")) << "not required";
    EXPECT_NE(nullptr, Model().GetObjectsDictionary().GetObject("v.vendor"));

    // Setting the published value moves the view.
    ModelTests::FindWritableParam(Model(), "v.transform.tz")->SetValue(-5.0);
    EXPECT_FLOAT_EQ(-5.0f, viewer->GetTranslationZ());

    // The script object's action asks the viewer to redraw it.
    auto* action =
        GetDictionaryObject<DataModel::Objects::IConstAction>(Model().GetObjectsDictionary(), "gl.Invalidate", false);
    ASSERT_NE(nullptr, action);
    // The counter is made only now, so that the change of z above is not counted with the redraw
    // request.
    ModelTests::CNotifications changes(viewer->GetRoot().GetChangedEventProvider());
    action->Execute();
    EXPECT_EQ(1, changes.count);
}

// Whole skins from their files, in a window: the trackball and the
// viewpoint kept across a reload.
class View3DSkinTest : public CSkinFileTest
{
protected:
    // Gives the tests a fresh load of the same skin in the same window. A failing ASSERT leaves
    // only this helper and not the test that called it, so the checks after Reload still run.
    void Reload()
    {
        // Closing the view keeps the skin's state; opening it loads again.
        widget->DestroySystemObject();
        ASSERT_TRUE(widget->CreateInWidget(Content()));
    }
};

// The drag goes 40 to the right and changes y by 20, so the view turns. The right button must then
// undo both the rotation and the translation, not just what the drag changed.
TEST_F(View3DSkinTest, ADragTurnsTheViewAndTheRightButtonBringsItBackTwoUnitsAway)
{
    ASSERT_TRUE(Open("3d/plain.xml"));
    EXPECT_DOUBLE_EQ(-2.0, Value("view.transform.tz"));
    EXPECT_DOUBLE_EQ(0.0, Value("view.transform.rx"));
    Input().Drag(30, 40, 70, 20);
    // The two angles are added without their signs, so the test does not depend on which axis a
    // drag turns or in which direction.
    const double turned = std::abs(Value("view.transform.rx")) + std::abs(Value("view.transform.ry"));
    EXPECT_GT(turned, 1.0) << "the drag turned the view";
    // The drag is only relied on for rotation, so x is moved by hand to give the click a
    // translation to undo.
    Param("view.transform.tx")->SetValue(1.0);
    Input().RightClick(60, 40);
    EXPECT_NEAR(0.0, Value("view.transform.rx"), 1e-4);
    EXPECT_NEAR(0.0, Value("view.transform.ry"), 1e-4);
    EXPECT_DOUBLE_EQ(0.0, Value("view.transform.tx"));
    // The way back ends at the default distance of -2 and not at 0, which would put the viewer in
    // the middle of the objects.
    EXPECT_DOUBLE_EQ(-2.0, Value("view.transform.tz"));
}

// Both fixtures get the same changes: rotation 30, z -5 and ratio 0.5. After the reload the
// persistent skin still has 30 and -5, the plain one is back at 0 and -2, and both take their
// ratio from the skin again.
TEST_F(View3DSkinTest, APersistentViewpointSurvivesAReloadAndTheRatiosDoNot)
{
    const struct
    {
        const char* fixture;
        bool kept;
    } cases[] = {{"3d/persistent.xml", true}, {"3d/plain.xml", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        ASSERT_TRUE(Open(c.fixture));
        Param("view.transform.rx")->SetValue(30.0);
        Param("view.transform.tz")->SetValue(-5.0);
        Param("view.x_ratio")->SetValue(0.5);
        Reload();
        EXPECT_NEAR(c.kept ? 30.0 : 0.0, Value("view.transform.rx"), 1e-4);
        EXPECT_DOUBLE_EQ(c.kept ? -5.0 : -2.0, Value("view.transform.tz"));
        // The value 0.8 differs both from the 0.5 written above and from the default ratio of 1,
        // so it can only have been read from the skin file.
        EXPECT_NEAR(0.8, Value("view.x_ratio"), 1e-6) << "the ratio comes from the skin again";
    }
}

// The plain skin is the control: if its pixels were red too, the red in the first case would prove
// nothing about the script.
TEST_F(View3DSkinTest, AScriptObjectDrawsEachTimeTheViewDraws)
{
    const struct
    {
        const char* fixture;
        bool red;
    } cases[] = {{"3d/script.xml", true}, {"3d/plain.xml", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        ASSERT_TRUE(Open(c.fixture));
        // The pixels are read from what was drawn, so the view has to be displayed first.
        Display();
        // The points lie along a diagonal, so a script that painted only one part of the view
        // would be noticed.
        for (const auto& point : {std::make_pair(5, 5), std::make_pair(60, 40), std::make_pair(115, 75)})
            EXPECT_EQ(c.red, Pixel(point.first, point.second) == Opaque(255, 0, 0)) << point.first << ", " << point.second;
    }
}

} // namespace

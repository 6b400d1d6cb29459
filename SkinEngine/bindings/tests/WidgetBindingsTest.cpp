// Widget, window, viewer and 3-D view settings as a skin finds them in its
// model.

#include "SkinEngine/bindings/WidgetBindings.h"

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedSurface.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/macos/tests/support/TestWidget.h"
#include "gui/macos/tests/support/TestWindow.h"
#include "gui/widgets/ImageParamKnob.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CParamFaces;
using AppEngine::CSkinModel;
using AppEngine::CStringFaces;

namespace {

CParamFaces::Writable& Writable(AppEngine::ISkinModel& model, const std::string& id)
{
    CParamFaces::Writable* param = FindWritableParam(model, id.c_str());
    EXPECT_NE(nullptr, param) << id;
    return param != nullptr ? *param : model.GetMissingParam();
}

// A parameter 0..10 with a knob and a control on it; the model is cleared
// before they go.
struct CControlRig : public ::testing::Test
{
    DataModel::Objects::CCaptureParam param;
    std::unique_ptr<DataModel::GUIWidgets::CGUIImageParamKnob> knob;
    std::unique_ptr<DataModel::Controls::CParamControl> control;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{nullptr, nullptr, &log};

    CControlRig()
    {
        // The maximum is set before the knob and the control are built on the parameter, which is
        // why both are created in the body and held by pointers. With 0..10, position 0.25 stands
        // for the value 2.5.
        param.GetInfo().SetMax(10.0);
        knob.reset(new DataModel::GUIWidgets::CGUIImageParamKnob(param));
        control.reset(new DataModel::Controls::CParamControl(param));
    }
    ~CControlRig() override { model.Clear(); }
};

TEST_F(CControlRig, WidgetOpacityNotifiesOnlyWhenTheWidgetChanges)
{
    ASSERT_TRUE(AppEngine::PublishWidgetProperties(model, nullptr, "knob", *knob));
    ExpectPublished(model, {"knob.mouse_over", false, "knob.mouse_over", 0, 1, 0, 0, {{1, "On"}}});
    // The expected value is read from the knob, so the test does not depend on a widget's default
    // opacity.
    ExpectPublished(model, {"knob.opacity", true, "knob.opacity", 0, 1, knob->GetOpacity(), 2, {{0.5, "0.50"}}});
    CParamFaces::Writable& opacity = Writable(model, "knob.opacity");
    CNotifications changes(opacity.GetValueChangedEvent());
    opacity.SetValue(0.4);
    // 0.4 has no exact binary form, and as a double it differs from the nearest float. The repeat
    // must still count as no change, although the number written never equals the stored one
    // exactly.
    opacity.SetValue(0.4);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(0.4f, knob->GetOpacity()) << "rounded to the nearest float";
}

TEST_F(CControlRig, ZoomBelowOneStoresOneAndFollowsTheMapping)
{
    // The prefix goes between the dot and the property's name: "knob" and "x_" give "knob.x_zoom".
    ASSERT_TRUE(AppEngine::PublishViewerMapping(model, nullptr, "knob", "x_", *control));
    CParamFaces::Writable& zoom = Writable(model, "knob.x_zoom");
    CNotifications changes(zoom.GetValueChangedEvent());
    // 0.5 is raised to 1, which the mapping already holds, so nothing changes and nothing is
    // announced.
    zoom.SetValue(0.5);
    EXPECT_EQ(1.0, control->GetZoom());
    EXPECT_EQ(0, changes.count) << "the stored zoom stays 1";
    zoom.SetValue(4.0);
    EXPECT_EQ(1, changes.count) << "only the mapping's own event announces";
    EXPECT_EQ(4.0, zoom.GetValue());

    // A real parameter keeps any count: the write saturates, it does not
    // wrap into a negative (continuous) count.
    CParamFaces::Writable& positions = Writable(model, "knob.x_positions_count");
    // Converting a double beyond the range of int is undefined in C++, so the binding has to limit
    // the number before the cast.
    positions.SetValue(1e300);
    EXPECT_EQ(INT_MAX, control->GetPositionsCount());
}

TEST_F(CControlRig, ControlValueFollowsTheParameterGesture)
{
    ASSERT_TRUE(AppEngine::PublishControlValue(model, nullptr, "knob", "", *control));
    CParamFaces::Writable& value = Writable(model, "knob.value");
    CNotifications begins(value.GetBeginCaptureEvent());
    CNotifications ends(value.GetEndCaptureEvent());

    // First the gesture starts at the parameter and must show up on the published value; further
    // down it starts at the published value instead.
    param.BeginCapture();
    EXPECT_TRUE(value.IsCaptured());
    EXPECT_EQ(1, begins.count);
    param.EndCapture();
    EXPECT_FALSE(value.IsCaptured());
    EXPECT_EQ(1, ends.count);

    value.BeginCapture();
    EXPECT_TRUE(value.IsCaptured());
    // The published value is a position from 0 to 1, not the parameter's own value: 0.25 of 0..10
    // gives 2.5. In the same way 7 is held at position 1, which gives 10.
    value.SetValue(0.25);
    EXPECT_EQ(2.5, param.GetValue());
    value.SetValue(7.0);
    EXPECT_EQ(10.0, param.GetValue()) << "the control clamps the position";
    value.EndCapture();
    // One gesture was made on the parameter and one on the value. Each is announced once, so a
    // gesture begun here does not come back from the parameter as a second one.
    EXPECT_EQ(2, begins.count);
    EXPECT_EQ(2, ends.count);
}

TEST_F(CControlRig, MeterValueIsReadOnlyAndFollowsThePosition)
{
    ASSERT_TRUE(AppEngine::PublishMeterValue(model, nullptr, "meter", *control));
    CParamFaces::Const* value = FindParam(model, "meter.value");
    ASSERT_NE(nullptr, value);
    // The entry exists but has no writable face, so a skin can show the meter's value and not set
    // it.
    EXPECT_EQ(nullptr, FindWritableParam(model, "meter.value"));
    CNotifications changes(value->GetValueChangedEvent());
    // 5 on the range 0..10 is position 0.5.
    param.SetValue(5.0);
    EXPECT_EQ(0.5, value->GetValue());
    EXPECT_EQ(1, changes.count);
}

TEST_F(CControlRig, CellVisibleShowsTheWidgetForAnyNonZeroValue)
{
    GUI::CLightWidgetLayoutCell cell(knob.get(), 0, 0, 0, Layout::kLayoutRow);
    ASSERT_TRUE(AppEngine::PublishCellVisible(model, nullptr, "knob", cell));
    CParamFaces::Writable& visible = Writable(model, "knob.visible");
    visible.SetValue(0.0);
    EXPECT_FALSE(cell.IsVisible());
    EXPECT_FALSE(knob->IsVisible());
    // Cut to an integer, 0.4 would be 0 and hide the widget; the test is for any value other than
    // zero.
    visible.SetValue(0.4);
    EXPECT_TRUE(cell.IsVisible());
    EXPECT_TRUE(knob->IsVisible());
    // The cell is a local and goes at the end of this body, before the fixture's destructor runs,
    // so the model has to let go of it here.
    model.Clear();
}

TEST_F(CControlRig, NothingWithoutAnIdOrARequirement)
{
    model.GetRequiredObjects().AddId("knob.focus");
    AppEngine::ISkinModelExposure* required = &model.GetRequiredObjects();
    EXPECT_TRUE(AppEngine::PublishWidgetProperties(model, required, "knob", *knob));
    EXPECT_TRUE(AppEngine::PublishWidgetProperties(model, nullptr, "", *knob));
    EXPECT_TRUE(AppEngine::PublishControlValue(model, required, "knob", "", *control));
    EXPECT_NE(nullptr, FindParam(model, "knob.focus"));
    EXPECT_EQ(nullptr, FindParam(model, "knob.opacity"));
    EXPECT_EQ(nullptr, FindParam(model, "knob.value"));
    // An empty id publishes nothing at all, rather than entries whose names start with a dot.
    EXPECT_EQ(nullptr, FindParam(model, ".focus"));
}

// A skin host whose window keeps any opacity it is given.
class CWindowedSkin : public AppEngine::ISkinWidget
{
public:
    bool IsLoaded() const override { return true; }
    Core::IEventProvider& GetLoadedEvent() override { return m_loaded; }
    double GetWindowOpacity() const override { return opacity; }
    // Stores the number without limits or comparison, so any clamping or filtering seen in the
    // test would come from the binding.
    void SetWindowOpacity(double value) override { opacity = value; }
    double opacity = 0.75;

private:
    Core::CEventProvider m_loaded;
};

TEST(SkinWindowBindings, WindowOpacityNotifiesEveryWriteAndIsNotClamped)
{
    CWindowedSkin skin;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model(nullptr, nullptr, &log);
    // No id is passed: the entry is found under the fixed name "window.opacity".
    ASSERT_TRUE(AppEngine::PublishSkinWindowOpacity(model, nullptr, skin));
    ExpectPublished(model, {"window.opacity", true, "Window Opacity", 0, 1, 0.75, 2, {{0.5, "0.50"}}});
    CParamFaces::Writable& opacity = Writable(model, "window.opacity");
    {
        // The inner block ends the counter before the model is cleared and the parameter it
        // listens to goes.
        CNotifications changes(opacity.GetValueChangedEvent());
        opacity.SetValue(0.3);
        opacity.SetValue(0.3);
        opacity.SetValue(1.5);
        EXPECT_EQ(3, changes.count);
    }
    EXPECT_EQ(1.5, skin.opacity);
    model.Clear();
}

// Integer and enumeration settings written with numbers no int holds get
// the nearest int (NaN gives 0), whatever the owner then makes of it.
TEST(ThreeDObjectBindings, CountsAndStylesSaturate)
{
    DataModel::Objects::CCaptureSurface surface;
    DataModel::Objects::CCaptureCurve a;
    DataModel::Objects::CCaptureCurve b;
    DataModel::GUIWidgets::C3DColorSurface colorSurface(surface);
    DataModel::GUIWidgets::C3DXYZCurves curves(a, b);
    CoreUtilities::CMemMessageLog log;
    CSkinModel model(nullptr, nullptr, &log);
    ASSERT_TRUE(AppEngine::Publish3DSurfaceDrawStyle(model, nullptr, "surface", colorSurface));
    ASSERT_TRUE(AppEngine::Publish3DCurvesPositions(model, nullptr, "curves", curves));
    ExpectPublished(model, {"surface.draw_style",
                            true,
                            "surface.draw_style",
                            1,
                            2,
                            static_cast<double>(colorSurface.GetDrawStyle()),
                            1,
                            {{1, "wireframe"}, {2, "solid"}}});
    struct SCase
    {
        double written;
        int stored;
    };
    // 1.9 gives 1, so the fraction is dropped and not rounded. NaN needs a case of its own, since
    // it compares false with both limits.
    const SCase cases[] = {{1e300, INT_MAX}, {-1e300, INT_MIN}, {std::nan(""), 0}, {1.9, 1}};
    for (const SCase& c : cases)
    {
        // Adds the written number to a failure message, which would otherwise not tell which case
        // failed.
        SCOPED_TRACE(c.written);
        Writable(model, "surface.draw_style").SetValue(c.written);
        Writable(model, "curves.positions_count").SetValue(c.written);
        // The published range is 1 to 2, yet INT_MAX arrives: the binding limits the number to an
        // int, not to the styles that exist.
        EXPECT_EQ(c.stored, colorSurface.GetDrawStyle());
        EXPECT_EQ(c.stored, curves.GetPointsCount());
    }
    model.Clear();
}

class WindowBindingsTest : public GUI::Testing::CWindowTest
{
protected:
    void TearDown() override
    {
        model.Clear();
        GUI::Testing::CWindowTest::TearDown();
    }
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{nullptr, nullptr, &log};
};

TEST_F(WindowBindingsTest, PositionWritesOneCoordinateAndTitleAndModalReachTheWindow)
{
    GUI::Testing::CTestWindow* window = AddWindow();
    // Both coordinates start away from zero, so a write that reset the other one would show.
    window->SetPosition(Core::C2DPoint(100, 50));
    window->SetTitle("Before");
    AppEngine::CWindowController controller(window);
    ASSERT_TRUE(AppEngine::PublishWindowProperties(model, nullptr, "panel", controller, *window));

    // 12.9 is cut to 12 and the vertical 50 stays.
    Writable(model, "panel.h_position").SetValue(12.9);
    EXPECT_EQ(Core::C2DPoint(12, 50), window->GetPosition());
    Writable(model, "panel.v_position").SetValue(-1e300);
    EXPECT_EQ(Core::C2DPoint(12, INT_MIN), window->GetPosition());

    CStringFaces::Writable* title =
        AppEngine::GetDictionaryObject<CStringFaces::Writable>(model.GetObjectsDictionary(), "panel.title", false);
    ASSERT_NE(nullptr, title);
    // The default text is the title the window had when it was published, so the title must be set
    // before that call.
    EXPECT_STREQ("Before", title->GetInfo().GetDefaultValue());
    title->SetValue("After");
    EXPECT_STREQ("After", window->GetTitle());

    CParamFaces::Writable& modal = Writable(model, "panel.modal");
    CNotifications changes(modal.GetValueChangedEvent());
    modal.SetValue(1.0);
    modal.SetValue(1.0);
    EXPECT_TRUE(controller.IsModal());
    EXPECT_EQ(2, changes.count) << "no owner event: every write";
}

class ViewBindingsTest : public GUI::Testing::CWidgetTest
{
protected:
    // Members are destroyed in reverse order, which would delete the view before the model.
    // Clearing the model first and then resetting the view keeps the entries from outliving it,
    // and both happen before the base class takes down its own part.
    void TearDown() override
    {
        model.Clear();
        view.reset();
        GUI::Testing::CWidgetTest::TearDown();
    }
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{nullptr, nullptr, &log};
    std::unique_ptr<GUI::OpenGL::CGUI3DObjectViewer> view;
};

TEST_F(ViewBindingsTest, RenderingTextsAreEmptyUntilTheContextExists)
{
    view.reset(new GUI::OpenGL::CGUI3DObjectViewer(new GUI::OpenGL::C3DCompositeObject));
    view->SetSize(Core::C2DSize(40, 40));
    ASSERT_TRUE(AppEngine::Publish3DViewProperties(model, nullptr, "view", *view));
    CStringFaces::Const* vendor =
        AppEngine::GetDictionaryObject<CStringFaces::Const>(model.GetObjectsDictionary(), "view.vendor", false);
    ASSERT_NE(nullptr, vendor);
    EXPECT_EQ(nullptr, AppEngine::GetDictionaryObject<CStringFaces::Writable>(model.GetObjectsDictionary(),
                                                                              "view.vendor", false));
    EXPECT_STREQ("", vendor->GetValue());
    ASSERT_TRUE(view->CreateInWidget(Content()));
    // The same entry now gives a text, so it asks the view at each read and keeps no copy from the
    // time of publishing.
    EXPECT_STRNE("", vendor->GetValue());
}

TEST_F(ViewBindingsTest, RotationsInDegreesFollowTheViewAndItsGesture)
{
    view.reset(new GUI::OpenGL::CGUI3DObjectViewer(new GUI::OpenGL::C3DCompositeObject));
    ASSERT_TRUE(AppEngine::Publish3DViewProperties(model, nullptr, "view", *view));
    CParamFaces::Writable& rx = Writable(model, "view.transform.rx");
    CParamFaces::Writable& ratio = Writable(model, "view.x_ratio");
    CNotifications changes(rx.GetValueChangedEvent());
    CNotifications ratioChanges(ratio.GetValueChangedEvent());
    rx.SetValue(90.0);
    // The angle passes through the view's float rotation and back, so it is compared with a
    // tolerance.
    EXPECT_NEAR(90.0, rx.GetValue(), 1e-4);
    EXPECT_EQ(1, changes.count);
    view->SetRotationX(45.0f);
    EXPECT_EQ(2, changes.count) << "relayed from the view";
    view->GetCapture().BeginCapture();
    EXPECT_TRUE(rx.IsCaptured());
    view->GetCapture().EndCapture();

    ratio.SetValue(2.0);
    ratio.SetValue(2.0);
    EXPECT_EQ(2.0f, view->GetScaleX());
    // Unlike the rotation, which relays the view's event, the ratio announces each write, even one
    // that repeats the value.
    EXPECT_EQ(2, ratioChanges.count);
}

} // namespace

// Curve graph and parameter button settings as a skin finds them in its
// model.

#include "gui/widgets/bindings/GraphAndButtonBindings.h"

#include "SkinEngine/model/tests/support/PublishedObjects.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedParam.h"
#include "foundation/utilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CParamFaces;
using AppEngine::CSkinModel;

namespace {

// Sources come first, then the widgets built on them, then the log and the model that is given its
// address. Members are destroyed in reverse, so each object goes before what it refers to.
struct CGraphRig : public ::testing::Test
{
    DataModel::Objects::CCaptureCurve curve;
    DataModel::Objects::CCaptureParam param;
    std::unique_ptr<DataModel::GUIWidgets::CGUICurveViewer> graph;
    std::unique_ptr<DataModel::GUIWidgets::CGUIImageParamButton> button;
    std::unique_ptr<DataModel::GUIWidgets::CGUIInvisibleParamButton> invisible;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{nullptr, nullptr, &log};

    CGraphRig()
    {
        graph.reset(new DataModel::GUIWidgets::CGUICurveViewer(curve));
        // The width of 100 is what turns a zoom of 3 into 200 extra pixels below.
        graph->GetCurveGraphics().SetSize(Core::C2DSize(100, 40));
        button.reset(new DataModel::GUIWidgets::CGUIImageParamButton(param));
        invisible.reset(new DataModel::GUIWidgets::CGUIInvisibleParamButton(param));
    }
    // Drops the published wrappers while the graphics and buttons they point to still exist;
    // member destruction starts only after this body.
    ~CGraphRig() override { model.Clear(); }
};

TEST_F(CGraphRig, DescriptionsAsTheSkinSeesThem)
{
    // Set before publishing so that the rows can expect current values of 1, 1 and 0 for the three
    // switches.
    graph->GetCurveGraphics().SetAntiAlias(true);
    button->SetLoop(true);
    invisible->SetLoop(false);
    ASSERT_TRUE(AppEngine::PublishCurveGraphProperties(model, nullptr, "graph", graph->GetCurveGraphics()));
    ASSERT_TRUE(AppEngine::PublishButtonLoop(model, nullptr, "button", *button));
    ASSERT_TRUE(AppEngine::PublishButtonLoop(model, nullptr, "hidden", *invisible));
    // The pairs at the end map a value to its text. The extra pixels are integers yet print two
    // decimals, 7 as 7.00, and the switches print their own words.
    const SPublishedParam rows[] = {
        {"graph.x_extra_pixels", false, "graph.x_extra_pixels", 0, INT_MAX, 0, 1, {{7, "7.00"}}},
        {"graph.y_extra_pixels", false, "graph.y_extra_pixels", 0, INT_MAX, 0, 1, {{200, "200.00"}}},
        {"graph.anti_alias", true, "graph.anti_alias", 0, 1, 1, 0, {{0, "Off"}, {1, "On"}}},
        {"button.loop", true, "Loop", 0, 1, 1, 0, {{0, "false"}, {1, "true"}}},
        {"hidden.loop", true, "Loop", 0, 1, 0, 0, {{1, "true"}}},
    };
    for (const SPublishedParam& row : rows)
        ExpectPublished(model, row);
}

TEST_F(CGraphRig, ExtraPixelsFollowTheZoomThroughTheDrawerEvent)
{
    ASSERT_TRUE(AppEngine::PublishCurveGraphProperties(model, nullptr, "graph", graph->GetCurveGraphics()));
    CParamFaces::Const* extra = FindParam(model, "graph.x_extra_pixels");
    ASSERT_NE(nullptr, extra);
    EXPECT_EQ(0.0, extra->GetValue());
    CNotifications changes(extra->GetValueChangedEvent());
    // At zoom 1 nothing extends beyond the widget. At zoom 3 the curve is 300 pixels wide on a
    // widget of 100, which leaves 100 * (3 - 1) = 200.
    graph->GetViewer().GetXConfig().SetZoom(3.0);
    EXPECT_EQ(200.0, extra->GetValue());
    // At least one notification is required; the exact number is left open.
    EXPECT_GE(changes.count, 1);
}

TEST_F(CGraphRig, SwitchesTakeAnyNonZeroAndNotifyEveryWrite)
{
    ASSERT_TRUE(AppEngine::PublishCurveGraphProperties(model, nullptr, "graph", graph->GetCurveGraphics()));
    ASSERT_TRUE(AppEngine::PublishButtonLoop(model, nullptr, "button", *button));
    CParamFaces::Writable* antiAlias = FindWritableParam(model, "graph.anti_alias");
    CParamFaces::Writable* loop = FindWritableParam(model, "button.loop");
    ASSERT_NE(nullptr, antiAlias);
    ASSERT_NE(nullptr, loop);
    CNotifications loopChanges(loop->GetValueChangedEvent());
    // Half way between off and on still switches on, since the value is compared with zero and not
    // rounded or truncated.
    antiAlias->SetValue(0.5);
    EXPECT_TRUE(graph->GetCurveGraphics().IsAntiAlias());
    loop->SetValue(0.5);
    EXPECT_TRUE(button->IsLoop());
    loop->SetValue(0.0);
    // A repeated write that changes nothing still notifies: 0.5, 0.0 and 0.0 give the three
    // notifications counted below.
    loop->SetValue(0.0);
    EXPECT_FALSE(button->IsLoop());
    EXPECT_EQ(3, loopChanges.count);
}

TEST_F(CGraphRig, NothingWithoutAnIdOrARequirement)
{
    // With a set of required ids, only the ids in it get an object. Leaving the others out counts
    // as success, so the calls return true although only graph.anti_alias can be found afterwards.
    model.GetRequiredObjects().AddId("graph.anti_alias");
    AppEngine::ISkinModelExposure* required = &model.GetRequiredObjects();
    EXPECT_TRUE(AppEngine::PublishCurveGraphProperties(model, required, "graph", graph->GetCurveGraphics()));
    EXPECT_TRUE(AppEngine::PublishButtonLoop(model, required, "button", *button));
    EXPECT_TRUE(AppEngine::PublishButtonLoop(model, nullptr, "", *button));
    EXPECT_NE(nullptr, FindParam(model, "graph.anti_alias"));
    EXPECT_EQ(nullptr, FindParam(model, "graph.x_extra_pixels"));
    EXPECT_EQ(nullptr, FindParam(model, "button.loop"));
}

} // namespace

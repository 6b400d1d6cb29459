// The pushed flag of button-like widgets and the state of 3-D objects as a
// skin finds them in its model.

#include "SkinEngine/bindings/StateBindings.h"

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "datamodel/capture/CapturedParam.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/widgets/ImageParamKnob.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CSkinModel;

namespace {

// A 3-D object that draws nothing.
typedef GUI::OpenGL::C3DCompositeObject CPlainObject;

// The model is built on a pointer to the log, so the log is declared before it; likewise the knob
// comes after the parameter it is built on.
struct CStateRig : public ::testing::Test
{
    DataModel::Objects::CCaptureParam param;
    DataModel::GUIWidgets::CGUIImageParamKnob knob{param};
    CPlainObject object;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{nullptr, nullptr, &log};

    // The body runs before any member is destroyed, so the model drops its entries while the knob
    // and the object they read still exist.
    ~CStateRig() override { model.Clear(); }
};

TEST_F(CStateRig, DescriptionsAsTheSkinSeesThem)
{
    // 0.25 has an exact float form, so the double 0.25 in the row below can match it without a
    // tolerance.
    object.SetOpacity(0.25f);
    knob.GetPushableState().SetPushed(true);
    ASSERT_TRUE(AppEngine::PublishPushedState(model, nullptr, "knob", knob.GetPushableState()));
    ASSERT_TRUE(AppEngine::Publish3DObjectProperties(model, nullptr, "curves", object));
    // The value column shows the state set above: 1 for the pushed knob and 0.25 for the opacity.
    // Nothing here sets the visibility, so its 1 is what a new object starts with.
    const SPublishedParam rows[] = {
        {"knob.pushed", false, "Pushed", 0, 1, 1, 0, {{0, "up"}, {1, "down"}}},
        {"curves.opacity", true, "curves.opacity", 0, 1, 0.25, 2, {{0.5, "0.50"}}},
        {"curves.visible", true, "curves.visible", 0, 1, 1, 0, {{0, "false"}, {1, "true"}}},
    };
    for (const SPublishedParam& row : rows)
        ExpectPublished(model, row);
}

TEST_F(CStateRig, PushedReadsTheFlagAndNotifiesEachChangeOnce)
{
    ASSERT_TRUE(AppEngine::PublishPushedState(model, nullptr, "knob", knob.GetPushableState()));
    AppEngine::CParamFaces::Const* pushed = FindParam(model, "knob.pushed");
    ASSERT_NE(nullptr, pushed);
    CNotifications changes(pushed->GetValueChangedEvent());
    DataModel::GUIWidgets::CPushableWidgetState& state = knob.GetPushableState();

    state.SetPushed(true);
    EXPECT_EQ(1.0, pushed->GetValue());
    // The flag is already set, so this write changes nothing and the count stays at 1.
    state.SetPushed(true);
    EXPECT_EQ(1, changes.count);
    // Held while disabled: the flag is what the property reads.
    knob.SetEnabled(false);
    EXPECT_EQ(1.0, pushed->GetValue());
    state.SetPushed(false);
    EXPECT_EQ(0.0, pushed->GetValue());
    // One notification came from the press and one from the release; the repeated press and the
    // disabling added none.
    EXPECT_EQ(2, changes.count);
}

TEST_F(CStateRig, VisibleRedrawsOnlyOnAChangeButNotifiesEveryWrite)
{
    ASSERT_TRUE(AppEngine::Publish3DObjectProperties(model, nullptr, "curves", object));
    AppEngine::CParamFaces::Writable* visible = FindWritableParam(model, "curves.visible");
    AppEngine::CParamFaces::Writable* opacity = FindWritableParam(model, "curves.opacity");
    ASSERT_NE(nullptr, visible);
    ASSERT_NE(nullptr, opacity);
    CNotifications redraws(object.GetChangedEventProvider());
    CNotifications changes(visible->GetValueChangedEvent());

    // Any value but zero means visible, so 0.5 leaves the visible object as it was: no redraw, yet
    // the write is announced.
    visible->SetValue(0.5);
    EXPECT_TRUE(object.IsVisible());
    EXPECT_EQ(0, redraws.count);
    visible->SetValue(0.0);
    EXPECT_FALSE(object.IsVisible());
    EXPECT_EQ(1, redraws.count);
    visible->SetValue(0.0);
    EXPECT_EQ(1, redraws.count);
    // The three writes 0.5, 0 and 0 are all announced, while only the middle one changed the
    // object and redrew it.
    EXPECT_EQ(3, changes.count);

    // Unclamped, and a hidden object redraws nothing.
    opacity->SetValue(2.0);
    // The published range ends at 1, but the binding passes 2 on as it is. The object must already
    // be hidden here, or the next check would not show that the opacity of a hidden object causes
    // no redraw.
    EXPECT_EQ(2.0f, object.GetOpacity());
    EXPECT_EQ(1, redraws.count);
}

// Leaving something out is not a failure: the calls return true even when they publish nothing.
// The requirement is checked for each property, so one object can have its visible flag published
// and its opacity left out.
TEST_F(CStateRig, NothingWithoutAnIdOrARequirement)
{
    model.GetRequiredObjects().AddId("curves.visible");
    AppEngine::ISkinModelExposure* required = &model.GetRequiredObjects();
    EXPECT_TRUE(AppEngine::PublishPushedState(model, required, "knob", knob.GetPushableState()));
    EXPECT_TRUE(AppEngine::Publish3DObjectProperties(model, required, "curves", object));
    EXPECT_TRUE(AppEngine::Publish3DObjectProperties(model, nullptr, "", object));
    EXPECT_EQ(nullptr, FindParam(model, "knob.pushed"));
    EXPECT_EQ(nullptr, FindParam(model, "curves.opacity"));
    EXPECT_NE(nullptr, FindParam(model, "curves.visible"));
}

// The model lets go of the owners before they go: the address sanitizer
// sees no use of a deleted knob or object here.
TEST(StateBindingsLifetime, TheModelDisconnectsBeforeTheOwnersGo)
{
    CoreUtilities::CMemMessageLog log;
    CSkinModel model(nullptr, nullptr, &log);
    {
        DataModel::Objects::CCaptureParam param;
        auto knob = std::make_unique<DataModel::GUIWidgets::CGUIImageParamKnob>(param);
        ASSERT_TRUE(AppEngine::PublishPushedState(model, nullptr, "knob", knob->GetPushableState()));
        // This has to come before the reset. It cuts the link to the knob's state but keeps the
        // entry, which is still found below and then reads 0.
        model.DisconnectAll();
        knob.reset();
    }
    AppEngine::CParamFaces::Const* pushed = FindParam(model, "knob.pushed");
    ASSERT_NE(nullptr, pushed);
    EXPECT_EQ(0.0, pushed->GetValue());
    model.Clear();
}

} // namespace

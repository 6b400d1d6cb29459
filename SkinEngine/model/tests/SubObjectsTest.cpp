// The parameters the shared readers publish for a property of a model
// object: only when required, with the object's earlier value as default and
// the owner's conversions.

#include "SkinEngine/model/tests/support/ModelRig.h"
#include "datamodel/links/CaptureLink.h"

#include <gtest/gtest.h>

using namespace Tavrel;
using namespace Tavrel::ModelTests;

namespace {

// Starts at 50, which the tests expect back as the parameter's default. The setter stores what it
// gets, so a changed or limited value comes from the published parameter.
struct CTimed : Core::IRefreshTime
{
    int period = 50;
    void SetRefreshTime(int ms) override { period = ms; }
    int GetRefreshTime() const override { return period; }
};

Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    Containers::CNamedAttributes attributes;
    for (const auto& value : values)
        attributes.SetValue(value.first, value.second);
    return attributes;
}

TEST(SubObjects, RefreshTimeIsPublishedWhenRequired)
{
    CModelRig rig;
    rig.factory.GetRequiredIds().AddId("clock.refresh_time_ms");
    CTimed timed;
    // The published id is joined from the object's id and the attribute name,
    // clock.refresh_time_ms, and is already among the required ids when the setup call runs.
    ASSERT_TRUE(rig.factory.SetupRefreshTimeAttribute(
        timed, Attributes({{"id", "clock"}, {"refresh_time_ms", "100"}}), nullptr));
    EXPECT_EQ(100, timed.period);
    AppEngine::CParamFaces::Writable* period = rig.Param("clock.refresh_time_ms");
    ASSERT_NE(nullptr, period);
    EXPECT_EQ(100.0, period->GetValue());
    // The default is the period the object had before the attribute was applied, 50, not the 100
    // just set.
    EXPECT_EQ(50.0, period->GetInfo().GetDefault());
    EXPECT_EQ(DataModel::Objects::kParamTypeInteger, period->GetInfo().GetType());
    EXPECT_EQ(1000000.0, period->GetInfo().GetMax());
    EXPECT_STREQ("ms", period->GetInfo().GetUnit());

    // Fractions are cut off, not rounded: rounding would give 100 for 99.9 and 3 for 2.7. -0.5
    // ends at 0.
    const std::pair<double, int> writes[] = {{99.9, 99}, {-0.5, 0}, {2.7, 2}};
    for (const auto& write : writes)
    {
        SCOPED_TRACE(write.first);
        period->SetValue(write.first);
        EXPECT_EQ(write.second, timed.period);
    }
    // The timed object is declared after the rig and dies first, so the parameter that writes to
    // it is cut off here. The cast to a reference throws if the parameter lacks the interface.
    dynamic_cast<Core::IDisconnect&>(*period).Disconnect();
}

TEST(SubObjects, NothingIsPublishedUnlessRequired)
{
    struct SCase
    {
        const char* required;
        const char* id;
        bool published;
    };
    // Besides an exact id, the required list can hold patterns: clock.* and a bare asterisk both
    // cover clock.refresh_time_ms. Setup returns true in each row, published or not.
    const SCase cases[] = {
        {"other", "clock", false},
        {"clock.refresh_time_ms", "", false},
        {"clock.*", "clock", true},
        {"*", "clock", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.required);
        CModelRig rig;
        rig.factory.GetRequiredIds().AddId(c.required);
        CTimed timed;
        EXPECT_TRUE(rig.factory.SetupRefreshTimeAttribute(timed, Attributes({{"id", c.id}}), nullptr));
        EXPECT_EQ(50, timed.period) << "a missing attribute keeps the period";
        EXPECT_EQ(c.published, rig.Param("clock.refresh_time_ms") != nullptr);
        rig.model.DisconnectAll();
    }
}

// Starts disabled, so an expected true shows that the setup call really switched the object on
// instead of leaving it alone. The event is mutable because the const getter hands out a non-const
// reference.
struct CSwitch : Core::IEnable
{
    bool enabled = false;
    mutable Core::CEventProvider changed;
    void SetEnabled(bool on) override { enabled = on; }
    bool IsEnabled() const override { return enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return changed; }
};

TEST(SubObjects, OnlyTheExactFalseDisables)
{
    const std::pair<const char*, bool> cases[] = {{nullptr, true}, {"false", false}, {"False", true}, {"true", true},
                                                  {"", true},      {"0", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first != nullptr ? c.first : "(absent)");
        CModelRig rig;
        CSwitch object;
        Containers::CNamedAttributes attributes;
        // A null value leaves the attribute out altogether, which is a different case from an
        // attribute that is present but empty.
        if (c.first != nullptr)
            attributes.SetValue("x_enabled", c.first);
        EXPECT_TRUE(rig.factory.SetupEnabledAttribute(object, attributes, "x_"));
        EXPECT_EQ(c.second, object.enabled);
    }
}

TEST(SubObjects, AnimatorPublishesRefreshTimeAndEnabled)
{
    CModelRig rig;
    ASSERT_TRUE(rig.Parse("<PARAM id='gain' max='1'/>"
                          "<PARAM_ANIMATOR id='anim' param_id='gain' refresh_time_ms='100' enabled='false'/>",
                          false))
        << rig.AllMessages();
    AppEngine::CParamFaces::Writable* period = rig.Param("anim.refresh_time_ms");
    AppEngine::CParamFaces::Writable* enabled = rig.Param("anim.enabled");
    ASSERT_NE(nullptr, period);
    ASSERT_NE(nullptr, enabled);
    EXPECT_EQ(100.0, period->GetValue());
    EXPECT_EQ(50.0, period->GetInfo().GetDefault());
    EXPECT_EQ(0.0, enabled->GetValue());
    enabled->SetValue(0.4);
    EXPECT_EQ(1.0, enabled->GetValue()) << "any value but 0 switches on";
    // A null pointer survives dynamic_cast, so the assertion below catches both a missing object
    // and one without the interface. The final check shows that the write through the parameter
    // reached the animator.
    auto* animator = dynamic_cast<Core::IEnable*>(rig.Param("anim"));
    ASSERT_NE(nullptr, animator);
    EXPECT_TRUE(animator->IsEnabled());
}

TEST(SubObjects, ReverseFollowsItsOwnersEvent)
{
    struct CReversible : DataModel::IReverse
    {
        bool reverse = false;
        mutable Core::CEventProvider changed;
        void SetReverse(bool value) override
        {
            // Fires only on a real change, and after the flag is stored, so that a listener that
            // reads it gets the new value. The count of notifications below depends on this early
            // return.
            if (value == reverse)
                return;
            reverse = value;
            changed.Notify();
        }
        bool IsReverse() const override { return reverse; }
        Core::IEventProvider& GetReverseChangedEvent() const override { return changed; }
    };
    struct CCounter : Core::ICommand
    {
        int count = 0;
        void Execute() override { ++count; }
    };

    CModelRig rig;
    rig.factory.GetRequiredIds().AddId("link.reverse");
    CReversible link;
    ASSERT_TRUE(rig.factory.SetupReverseAttribute(link, Attributes({{"id", "link"}, {"reverse", "true"}}), nullptr));
    EXPECT_TRUE(link.reverse);
    AppEngine::CParamFaces::Writable* reverse = rig.Param("link.reverse");
    ASSERT_NE(nullptr, reverse);
    EXPECT_EQ(DataModel::Objects::kParamTypeBoolean, reverse->GetInfo().GetType());
    EXPECT_EQ(1.0, reverse->GetInfo().GetDefault()) << "the flag after the attribute";
    char* text = nullptr;
    // The text comes back as an array the caller owns and frees with delete[].
    reverse->GetInfo().GetValueToText().ValueToText(0.0, text);
    EXPECT_STREQ("normal", text);
    delete[] text;

    CCounter changes;
    reverse->GetValueChangedEvent().Connect(changes);
    reverse->SetValue(1.0);
    EXPECT_EQ(0, changes.count) << "an unchanged flag: the owner fired nothing, so neither does the sub-object";
    reverse->SetValue(0.0);
    EXPECT_FALSE(link.reverse);
    EXPECT_EQ(1, changes.count);
    link.SetReverse(true);
    EXPECT_EQ(1.0, reverse->GetValue());
    EXPECT_EQ(2, changes.count) << "a change made elsewhere is announced through the owner's event";
    // Both the counter and the link are locals declared after the rig, so the event and the model
    // must drop them before they are destroyed.
    reverse->GetValueChangedEvent().DisconnectAll(&changes);
    rig.model.DisconnectAll();
}

TEST(SubObjects, AliveIsPublishedForATopLevelModelWhenRequired)
{
    for (bool required : {false, true})
    {
        SCOPED_TRACE(required);
        CModelRig rig;
        if (required) {
            // Pre-parsing collects the ids a text refers to: the animator's param_id makes alive
            // required, although the model parsed afterwards has no animator.
            ASSERT_TRUE(rig.factory.PreParseModelText("<MODEL><PARAM_ANIMATOR id='x' param_id='alive'/></MODEL>"));
        }
        ASSERT_TRUE(rig.factory.ParseModelText("<MODEL/>", true)) << rig.AllMessages();
        AppEngine::CParamFaces::Writable* alive = rig.Param("alive");
        ASSERT_EQ(required, alive != nullptr);
        if (alive == nullptr)
            continue;
        EXPECT_EQ(1.0, alive->GetValue());
        // The parameter is wired to the model itself: writing 0 disables it.
        alive->SetValue(0.0);
        EXPECT_FALSE(rig.model.IsEnabled());
    }
}

} // namespace

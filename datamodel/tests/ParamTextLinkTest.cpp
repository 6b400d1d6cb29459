#include "datamodel/links/ParamTextLink.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
namespace {

using Testing::CEventLog;
using Testing::Log;

std::string Format(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, text);
    std::string result = text;
    delete[] text;
    return result;
}

// A source over 0..10 at 3.3 with unit "dB" (its own converter shows two
// decimals), a string target, and a disabled link between them.
class ParamTextLinkFixture : public ::testing::Test
{
protected:
    ParamTextLinkFixture()
    {
        source.GetInfo().SetMax(10.0);
        source.GetInfo().SetUnit("dB");
        source.SetValue(3.3);
        link.reset(new CCaptureParamToStringLink(&source, &target));
        log.Watch(target.GetValueChangedEvent(), "text", [this] { return std::string(target.GetValue()); });
    }
    ~ParamTextLinkFixture() override
    {
        log.DisconnectAll();
        link.reset();
    }

    std::string Text() const { return target.GetValue(); }

    CCaptureParam source;
    CCaptureString target{"initial"};
    std::unique_ptr<CCaptureParamToStringLink> link;
    CEventLog log;
};

TEST_F(ParamTextLinkFixture, ConstructionWritesNothingAndEnablingShowsDisplayTextAndUnit)
{
    EXPECT_EQ(Text(), "initial");
    link->SetEnabled(true);
    // The source's own display text ("%.2f"), not the link's "%.1f".
    EXPECT_EQ(Text(), "3.30 dB");
    EXPECT_EQ(log.Entries(), (Log{"text:3.30 dB"}));
}

TEST_F(ParamTextLinkFixture, ParameterWithoutUnitGivesDisplayTextAndOneSpace)
{
    source.GetInfo().SetUnit("");
    link->SetEnabled(true);
    EXPECT_EQ(Text(), "3.30 ");
}

TEST_F(ParamTextLinkFixture, FollowsValueChangesOnlyWhileEffective)
{
    link->SetEnabled(true);
    source.SetValue(7.0);
    EXPECT_EQ(Text(), "7.00 dB");
    source.SetValue(20.0); // clamped by the source
    EXPECT_EQ(Text(), "10.00 dB");

    link->SetPaused(true);
    source.SetValue(1.0);
    EXPECT_EQ(Text(), "10.00 dB");
    link->SetPaused(false);
    EXPECT_EQ(Text(), "1.00 dB");

    link->SetEnabled(false);
    source.SetValue(2.0);
    EXPECT_EQ(Text(), "1.00 dB");
}

// Changes of the converter and of the source's description write the
// target at once, even while the link is disabled.
TEST_F(ParamTextLinkFixture, ConverterAndDescriptionChangesRewriteEvenWhileDisabled)
{
    ASSERT_FALSE(link->IsEnabled());
    link->GetTextConverter().SetTemplate("{value}");
    EXPECT_EQ(Text(), "3.3");
    link->GetTextConverter().SetTemplate("{name}: {text_value}{unit}");
    source.GetInfo().SetName("Gain");
    EXPECT_EQ(Text(), "Gain: 3.30dB");
    source.GetInfo().SetUnit("%");
    EXPECT_EQ(Text(), "Gain: 3.30%");
    // A value change does not reach a disabled link.
    source.SetValue(4.0);
    EXPECT_EQ(Text(), "Gain: 3.30%");
}

TEST_F(ParamTextLinkFixture, TriggerOnModifyWritesOnlyOnValueChanges)
{
    link->SetTriggerOnModify(true);
    link->SetEnabled(true);
    link->GetTextConverter().SetTemplate("{value}");
    source.GetInfo().SetUnit("Hz");
    EXPECT_EQ(Text(), "initial");
    source.SetValue(5.0);
    EXPECT_EQ(Text(), "5.0");
}

TEST_F(ParamTextLinkFixture, NullSourceLeavesTextAndGivesTheConverterAFreshDescription)
{
    link->SetEnabled(true);
    ASSERT_EQ(Text(), "3.30 dB");
    link->SetSource(nullptr);
    EXPECT_EQ(Text(), "3.30 dB");
    EXPECT_EQ(Format(link->GetTextConverter(), 1.0), "1.00 ");
    // No longer listening to the old source's description.
    source.GetInfo().SetUnit("Hz");
    EXPECT_EQ(Format(link->GetTextConverter(), 1.0), "1.00 ");
    EXPECT_EQ(Text(), "3.30 dB");
}

TEST_F(ParamTextLinkFixture, NewSourceBringsItsOwnDescription)
{
    CCaptureParam other;
    other.GetInfo().SetMax(100.0);
    other.GetInfo().SetUnit("ms");
    other.SetValue(50.0);
    link->SetEnabled(true);
    link->SetSource(&other);
    EXPECT_EQ(Text(), "50.00 ms");
    other.GetInfo().SetUnit("s");
    EXPECT_EQ(Text(), "50.00 s");
    source.GetInfo().SetUnit("Hz"); // the old source is forgotten
    EXPECT_EQ(Text(), "50.00 s");
    link->SetSource(nullptr);
}

TEST_F(ParamTextLinkFixture, WithoutTargetNothingIsWritten)
{
    link->SetTarget(nullptr);
    link->SetEnabled(true);
    link->GetTextConverter().SetTemplate("{value}");
    source.SetValue(1.0);
    EXPECT_EQ(Text(), "initial");
}

// A link torn down in the middle of a gesture it began on the target ends
// that gesture; afterwards the source's events reach nothing of the link.
TEST_F(ParamTextLinkFixture, TearDownEndsTheGestureItBeganAndStopsListening)
{
    link->SetEnabled(true);
    source.BeginCapture();
    ASSERT_TRUE(target.IsCaptured());
    link.reset();
    EXPECT_FALSE(target.IsCaptured());
    source.GetInfo().SetUnit("Hz");
    source.SetValue(9.0);
    source.EndCapture();
    EXPECT_EQ(Text(), "3.30 dB");
}

} // namespace
} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

// The MIDI control settings and the last control change as a skin finds
// them in its model.

#include "SkinEngine/model/MIDIBindings.h"
#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "datamodel/objects/ParamValueToText.h"
#include "foundation/tests/support/TestTimerProvider.h"
#include "foundation/utilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CParamFaces;
using AppEngine::CSkinModel;
using DataModel::Objects::CParamInfo;

namespace {

// Appended to "midi.input0", these give the ids of the five properties of one control setting.
const char* const kSuffixes[] = {".channel", ".cc", ".min", ".max", ".enabled"};

// A gain parameter with its own unit and text, its setting and the message
// record; the model is cleared before they go.
struct CMIDIRig : public ::testing::Test
{
    // The setting's limits borrow their range and text from this parameter, so -6 reads as "-6.0
    // dB", and its name goes in front of the published names, as in "Gain CC".
    CParamInfo gain{DataModel::Objects::kParamTypeReal,
                    -24.0,
                    24.0,
                    0.0,
                    "Gain",
                    "dB",
                    "",
                    new DataModel::Objects::CParamValueToText("%.1f", false, "{value} dB")};
    Audio::Plugin::CInputMIDICCSetting setting;
    Audio::Plugin::CMIDICCMessage message;
    Tests::CTestTimerProvider timer;
    CoreUtilities::CMemMessageLog log;
    // Declared last because it is given pointers to the timer and the log: members are destroyed
    // in reverse order, so the model goes before them.
    CSkinModel model{&timer, nullptr, &log};

    ~CMIDIRig() override { model.Clear(); }

    // The id or pattern has to be in the required set before the two publish calls, since they
    // make only the parameters the set asks for. A failed ASSERT here ends Publish but not the
    // test that called it.
    void Publish(const char* required)
    {
        model.GetRequiredObjects().AddId(required);
        ASSERT_TRUE(AppEngine::PublishMIDICCSetting(model, &model.GetRequiredObjects(), "midi.input0", setting, gain));
        ASSERT_TRUE(AppEngine::PublishMIDILastMessage(model, &model.GetRequiredObjects(), message));
    }
    // A missing id is recorded as a failure and answered with the model's stand-by parameter, so
    // the test can go on without a null reference.
    CParamFaces::Writable& Writable(const std::string& id)
    {
        CParamFaces::Writable* param = FindWritableParam(model, id.c_str());
        EXPECT_NE(nullptr, param) << id;
        return param != nullptr ? *param : model.GetMissingParam();
    }
};

// The setting's channel goes from 0 to 16 but that of the last message from 1. The properties for
// min and max span the gain's range, -24 to 24, with 0 as their default.
TEST_F(CMIDIRig, DescriptionsAsTheSkinSeesThem)
{
    Publish("midi.*");
    const SPublishedParam rows[] = {
        {"midi.input0.channel", true, "Gain Channel", 0, 16, 0, 1, {{16, "16"}, {0, "0"}}},
        {"midi.input0.cc", true, "Gain CC", 0, 127, 65, 1, {{65, "65"}}},
        {"midi.input0.min", true, "Gain min", -24, 24, 0, 2, {{-6, "-6.0 dB"}}},
        {"midi.input0.max", true, "Gain max", -24, 24, 0, 2, {{12.5, "12.5 dB"}}},
        {"midi.input0.enabled", true, "Gain Enabled", 0, 1, 0, 0, {{0, "Off"}, {1, "On"}}},
        {"midi.last_message.channel", false, "Channel", 1, 16, 1, 1, {{16, "16"}}},
        {"midi.last_message.cc", false, "CC", 0, 127, 0, 1, {{127, "127"}}},
    };
    for (const SPublishedParam& row : rows)
        ExpectPublished(model, row);
    // The record's refresh period is found under the plain id "midi.last_message", beside the
    // parameters that have that id as a prefix.
    EXPECT_NE(nullptr, AppEngine::GetDictionaryObject<Core::IRefreshTime>(model.GetObjectsDictionary(),
                                                                          "midi.last_message", false));
}

// Written values lose their fraction toward zero, and one outside the range leaves the setting as
// it was. The range has to be checked before the conversion, because turning 1e300 or a NaN into
// an int is undefined in C++.
TEST_F(CMIDIRig, ChannelAndControllerWritesAreTruncatedAndRefusedOutOfRange)
{
    Publish("midi.input0.*");
    setting.SetChannel(5);
    setting.SetNumber(10);
    struct SCase
    {
        const char* suffix;
        double written;
        int stored;
    };
    // The cases build on each other. The channel goes from 16 to 0, as -0.5 truncates to 0, and
    // the refused 17 leaves that 0. The controller keeps its 10 when 200 is refused, takes 127
    // from 127.9 and holds it to the end.
    const SCase cases[] = {
        {".channel", 16.7, 16}, {".channel", -0.5, 0},   {".channel", 17.0, 0},
        {".channel", 1e300, 0}, {".channel", -1e300, 0}, {".channel", std::nan(""), 0},
        {".cc", 200.0, 10},     {".cc", 127.9, 127},     {".cc", 1e300, 127},
        {".cc", -3.0, 127},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.suffix) + " " + std::to_string(c.written));
        CParamFaces::Writable& property = Writable(std::string("midi.input0") + c.suffix);
        property.SetValue(c.written);
        EXPECT_EQ(c.stored, std::string(c.suffix) == ".cc" ? setting.GetNumber() : setting.GetChannel());
        // The skin reads what the setting kept, not what it wrote.
        EXPECT_EQ(c.stored, property.GetValue());
        EXPECT_GE(setting.GetChannel(), 0);
        EXPECT_LE(setting.GetChannel(), 16);
        EXPECT_LE(setting.GetNumber(), 127);
    }
}

// A reset writes the property's own default, 65. The switch does not truncate as the channel does:
// 0.5 turns it on, and only 0 turns it off here.
TEST_F(CMIDIRig, ControllerResetGoesToSixtyFiveAndEnabledTakesAnyNonZero)
{
    Publish("midi.input0.*");
    CParamFaces::Writable& number = Writable("midi.input0.cc");
    number.SetValue(number.GetInfo().GetDefault());
    EXPECT_EQ(65, setting.GetNumber());

    CParamFaces::Writable& enabled = Writable("midi.input0.enabled");
    enabled.SetValue(0.5);
    EXPECT_TRUE(setting.IsMIDIEnabled());
    enabled.SetValue(0.0);
    EXPECT_FALSE(setting.IsMIDIEnabled());

    // -30 lies below the gain's minimum of -24 and is stored all the same.
    Writable("midi.input0.min").SetValue(-30.0); // no clamping on the way
    EXPECT_EQ(-30.0, setting.GetMin());
}

// The setting does not tell its properties which field changed, so one new maximum makes all five
// announce. Nothing is announced inside SetMax; the tick delivers it, once for each property.
TEST_F(CMIDIRig, ANewMaximumMakesAllFivePropertiesAnnounceOnTheNextTick)
{
    Publish("midi.input0.*");
    std::vector<std::unique_ptr<CNotifications>> changes;
    for (const char* suffix : kSuffixes)
        changes.emplace_back(new CNotifications(Writable(std::string("midi.input0") + suffix).GetValueChangedEvent()));

    setting.SetMax(6.0);
    for (const auto& counted : changes)
        EXPECT_EQ(0, counted->count);
    timer.TickAll();
    for (const auto& counted : changes)
        EXPECT_EQ(1, counted->count);
    EXPECT_EQ(6.0, Writable("midi.input0.max").GetValue());
}

// Two writes to the record between ticks reach the channel's listeners as one notification, and
// after it both values are up to date.
TEST_F(CMIDIRig, LastMessageFollowsTheRecordOnTheMessageTick)
{
    Publish("midi.last_message.*");
    CParamFaces::Const* channel = FindParam(model, "midi.last_message.channel");
    CParamFaces::Const* number = FindParam(model, "midi.last_message.cc");
    ASSERT_NE(nullptr, channel);
    ASSERT_NE(nullptr, number);
    CNotifications changes(channel->GetValueChangedEvent());
    message.SetChannel(3);
    message.SetNumber(74);
    EXPECT_EQ(0, changes.count);
    timer.TickAll();
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(3.0, channel->GetValue());
    EXPECT_EQ(74.0, number->GetValue());
}

// Only the controller is asked for, so the setting's other four properties and both message
// parameters must be absent.
TEST_F(CMIDIRig, OnlyRequiredIdsArePublished)
{
    Publish("midi.input0.cc");
    EXPECT_NE(nullptr, FindParam(model, "midi.input0.cc"));
    for (const char* id : {"midi.input0.channel", "midi.input0.min", "midi.input0.max", "midi.input0.enabled",
                           "midi.last_message.channel", "midi.last_message.cc"})
        EXPECT_EQ(nullptr, FindParam(model, id)) << id;
    EXPECT_NE(nullptr, AppEngine::GetDictionaryObject<Core::IRefreshTime>(model.GetObjectsDictionary(),
                                                                          "midi.last_message", false))
        << "the message's refresh period is there whatever is required";
    EXPECT_FALSE(AppEngine::PublishMIDICCSetting(model, nullptr, "", setting, gain));
}

// These wrappers are made without a model. Unlike the published min and max, whose default is 0,
// they default to the ends of the gain's range and carry its plain name. The last argument chooses
// the maximum.
TEST_F(CMIDIRig, SetupDialogLimitsDefaultToTheParameterRange)
{
    std::unique_ptr<AppEngine::CMIDICCLimitWrapper> minimum(AppEngine::CreateMIDILimitWrapper(setting, gain, false));
    std::unique_ptr<AppEngine::CMIDICCLimitWrapper> maximum(AppEngine::CreateMIDILimitWrapper(setting, gain, true));
    EXPECT_EQ(-24.0, minimum->GetInfo().GetDefault());
    EXPECT_EQ(24.0, maximum->GetInfo().GetDefault());
    EXPECT_STREQ("Gain", maximum->GetInfo().GetName());
    maximum->SetValue(maximum->GetInfo().GetDefault());
    EXPECT_EQ(24.0, setting.GetMax());
}

// The setting changes on another thread while the model's thread ticks and
// reads: the wrappers only pass the change on, the proxies bring it over.
TEST_F(CMIDIRig, ChangesFromAnotherThreadReachTheSkinOnItsTicks)
{
    Publish("midi.input0.*");
    CParamFaces::Writable& maximum = Writable("midi.input0.max");
    CParamFaces::Writable& channel = Writable("midi.input0.channel");
    CNotifications changes(maximum.GetValueChangedEvent());
    std::atomic<bool> done{false};
    // The remainder by 17 keeps the channel within 0 to 16, so each write is one the setting
    // accepts.
    std::thread changer([&] {
        for (int i = 1; i <= 2000; ++i)
        {
            setting.SetMax(i);
            setting.SetChannel(i % 17);
        }
        done = true;
    });
    // How often this loop runs depends on the scheduling, possibly not at all, so inside it only
    // bounds that hold at each moment are checked.
    while (!done)
    {
        timer.TickAll();
        EXPECT_LE(maximum.GetValue(), 2000.0);
        EXPECT_LE(channel.GetValue(), 16.0);
    }
    // The join comes before the last tick, so that tick surely finds the final maximum of 2000.
    // Changes between two ticks may merge, which is why only one notification at least is
    // expected.
    changer.join();
    timer.TickAll();
    EXPECT_EQ(2000.0, maximum.GetValue());
    EXPECT_GE(changes.count, 1);
}

} // namespace

// The values of the settings UI: what each writes into its settings object
// and reads back, the descriptions its creator gives it, whom it notifies,
// and how it brackets a gesture.

#include "editor/SettingValues.h"

#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/MIDILearner.h"
#include "editor/tests/support/PublicationRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace Tavrel;
using namespace Tavrel::Audio::Plugin;
using DataModel::ICaptureParam;
using DataModel::Objects::IConstParamInfo;
using EditorTests::CCountingCommand;

namespace {

// NaN compares unequal to everything, itself included, yet its row in the first table expects 0. A
// conversion written as a plain comparison with 0 would give 1 there.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Counts a value's notifications while it lives.
struct CWatch
{
    // The event is handed the address of a member, so a watch has to stay where it was built and
    // end before the event it refers to. Declaring it after the watched value is enough, because
    // locals are destroyed in reverse order.
    explicit CWatch(Core::IEventProvider& event_) : event(event_) { event.Connect(&command); }
    ~CWatch() { event.DisconnectAll(&command); }
    int Count() const { return command.count; }
    Core::IEventProvider& event;
    CCountingCommand command;
};

// A setting away from every value the cases write.
CMIDICCSetting MadeSetting()
{
    // The start values make a refused write visible: channel 17 leaves 3 and number 200 leaves 20.
    // Both switches start off, so a row that expects 1 proves that the write switched it on.
    CMIDICCSetting setting;
    setting.SetChannel(3);
    setting.SetNumber(20);
    setting.SetCurve(2);
    setting.SetMIDIEnabled(false);
    setting.SetAutomationEnabled(false);
    return setting;
}

} // namespace

// One table drives five kinds of value through the common ICaptureParam interface. Each row writes
// a double through the value and then reads the setting itself, so an error in the value's own
// GetValue cannot hide a wrong write.
TEST(SettingValuesTest, NumbersWrittenIntoASettingAreTruncatedAndSwitchesTakeAnythingButZero)
{
    // The creators return different wrapper types. Converting each result to ICaptureParam* lets
    // them share one column, and the caller owns the object returned.
    typedef std::function<ICaptureParam*(IMIDICCSetting&)> CMake;
    typedef std::function<double(const IMIDICCSetting&)> CRead;
    // The flag false selects the input form, whose range starts at 0, so -0.5 truncated to 0 is
    // still a channel it may store. The output form starts at 1.
    const CMake channel = [](IMIDICCSetting& s) { return CreateChannelValue(s, false, nullptr); };
    const CMake number = [](IMIDICCSetting& s) { return CreateControllerNumberValue(s, nullptr); };
    const CMake curve = [](IMIDICCSetting& s) { return CreateCurveValue(s, nullptr); };
    const CMake midi = [](IMIDICCSetting& s) { return CreateMIDIEnabledValue(s, nullptr); };
    const CMake automation = [](IMIDICCSetting& s) { return CreateAutomationEnabledValue(s, nullptr); };
    const CRead readChannel = [](const IMIDICCSetting& s) { return double(s.GetChannel()); };
    const CRead readNumber = [](const IMIDICCSetting& s) { return double(s.GetNumber()); };
    const CRead readCurve = [](const IMIDICCSetting& s) { return double(s.GetCurve()); };
    const CRead readMIDI = [](const IMIDICCSetting& s) { return s.IsMIDIEnabled() ? 1.0 : 0.0; };
    const CRead readAutomation = [](const IMIDICCSetting& s) { return s.IsAutomationEnabled() ? 1.0 : 0.0; };
    const struct
    {
        const char* name;
        // The two references point at the named functions above, which outlive the table.
        const CMake& make;
        const CRead& read;
        double written;
        // The stored column shows the cut towards zero: 15.9 gives 15 instead of 16, and -0.5
        // gives 0 where rounding down would give -1. A number out of range is not clamped: 17
        // leaves the old 3 instead of becoming 16. For the switches even 1e-300 counts as on.
        double stored;
    } cases[] = {
        {"channel 15.9", channel, readChannel, 15.9, 15},
        {"channel -0.5", channel, readChannel, -0.5, 0},
        {"channel 16", channel, readChannel, 16, 16},
        {"channel 17 is refused", channel, readChannel, 17, 3},
        {"number 127.99", number, readNumber, 127.99, 127},
        {"number 200 is refused", number, readNumber, 200, 20},
        {"curve 12.7", curve, readCurve, 12.7, 12},
        {"curve 0.3", curve, readCurve, 0.3, 0},
        {"MIDI 0.5", midi, readMIDI, 0.5, 1},
        {"MIDI -1", midi, readMIDI, -1, 1},
        {"automation 1e-300", automation, readAutomation, 1e-300, 1},
        {"automation NaN", automation, readAutomation, kNaN, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh setting for each row keeps an earlier write from passing for the result of a
        // refused one.
        CMIDICCSetting setting = MadeSetting();
        std::unique_ptr<ICaptureParam> value(c.make(setting));
        value->SetValue(c.written);
        EXPECT_EQ(c.read(setting), c.stored);
    }

    // The table starts with the switches off and so cannot show a write that turns one off. This
    // part starts from on.
    CMIDICCSetting setting = MadeSetting();
    setting.SetMIDIEnabled(true);
    std::unique_ptr<ICaptureParam> midiValue(CreateMIDIEnabledValue(setting, nullptr));
    midiValue->SetValue(0.0);
    EXPECT_FALSE(setting.IsMIDIEnabled()) << "0 is the one value that switches off";
    // Negative zero compares equal to 0, so it must not switch the setting back on.
    midiValue->SetValue(-0.0);
    EXPECT_FALSE(setting.IsMIDIEnabled());
}

// Reading is checked apart from writing: the setting is filled directly and the wrappers turn its
// integers and flags into doubles. Automation is not set here, so its 0 is the state of a new
// setting.
TEST(SettingValuesTest, ASettingReadsBackExactly)
{
    CMIDICCSetting setting;
    setting.SetCurve(12);
    setting.SetChannel(16);
    setting.SetNumber(127);
    setting.SetMIDIEnabled(true);
    setting.SetMin(-3.25);
    std::unique_ptr<CMIDICCCurveValueWrapper> curve(CreateCurveValue(setting, nullptr));
    std::unique_ptr<CMIDICCIntValueWrapper> channel(CreateChannelValue(setting, true, nullptr));
    std::unique_ptr<CMIDICCIntValueWrapper> number(CreateControllerNumberValue(setting, nullptr));
    std::unique_ptr<CMIDICCBoolValueWrapper> midi(CreateMIDIEnabledValue(setting, nullptr));
    std::unique_ptr<CMIDICCBoolValueWrapper> automation(CreateAutomationEnabledValue(setting, nullptr));
    EXPECT_EQ(curve->GetValue(), 12.0);
    EXPECT_EQ(channel->GetValue(), 16.0);
    EXPECT_EQ(number->GetValue(), 127.0);
    EXPECT_EQ(midi->GetValue(), 1.0);
    EXPECT_EQ(automation->GetValue(), 0.0);

    // The curve is a number of the curve list: a stored value below it
    // reads as an unsigned number, far above the list, not as a negative one.
    setting.SetCurve(-1);
    // As an unsigned 32-bit number, -1 is 2^32 - 1. A double holds that exactly, so an exact
    // comparison is right.
    EXPECT_EQ(curve->GetValue(), 4294967295.0);
}

// The rows pin the contract a control relies on: type, range, default, and empty name and unit.
// The two channel rows differ just in the creator's flag, which moves both the minimum and the
// default from 0 to 1.
TEST(SettingValuesTest, EachCreatorDescribesItsValue)
{
    CMIDICCSetting setting;
    CMIDICCMessage message;
    CMIDILearner learner(message, setting, false);
    CDoubleSettingValue rate(20.0);
    CBoolSettingValue useGlobal(false);
    const struct
    {
        const char* name;
        // The makers capture the objects above by reference and run in the loop, so each value is
        // created and destroyed within its own row while those objects are alive.
        std::function<ICaptureParam*()> make;
        DataModel::Objects::EParamType type;
        double minimum;
        double maximum;
        // The 20 of the refresh rate row comes from MakeRefreshRateValueInfo, which takes no
        // argument. It is not read from the rate object, which happens to hold 20 as well.
        double defaultValue;
    } cases[] = {
        {"curve", [&] { return CreateCurveValue(setting, nullptr); }, DataModel::Objects::kParamTypeInteger, 0, 12, 6},
        {"input channel", [&] { return CreateChannelValue(setting, false, nullptr); },
         DataModel::Objects::kParamTypeInteger, 0, 16, 0},
        {"output channel", [&] { return CreateChannelValue(setting, true, nullptr); },
         DataModel::Objects::kParamTypeInteger, 1, 16, 1},
        {"number", [&] { return CreateControllerNumberValue(setting, nullptr); },
         DataModel::Objects::kParamTypeInteger, 0, 127, 65},
        {"MIDI enabled", [&] { return CreateMIDIEnabledValue(setting, nullptr); },
         DataModel::Objects::kParamTypeBoolean, 0, 1, 0},
        {"automation enabled", [&] { return CreateAutomationEnabledValue(setting, nullptr); },
         DataModel::Objects::kParamTypeBoolean, 0, 1, 0},
        {"learn", [&] { return CreateEnableValue(learner, nullptr); }, DataModel::Objects::kParamTypeBoolean, 0, 1, 0},
        {"refresh rate", [&] { return CreateDoubleValue(rate, MakeRefreshRateValueInfo()); },
         DataModel::Objects::kParamTypeReal, 1, 500, 20},
        {"use global", [&] { return CreateBoolValue(useGlobal); }, DataModel::Objects::kParamTypeBoolean, 0, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ICaptureParam> value(c.make());
        const IConstParamInfo& info = value->GetInfo();
        EXPECT_EQ(info.GetType(), c.type);
        EXPECT_EQ(info.GetMin(), c.minimum);
        EXPECT_EQ(info.GetMax(), c.maximum);
        EXPECT_EQ(info.GetDefault(), c.defaultValue);
        // The string form of the check compares characters; EXPECT_EQ on two char pointers would
        // compare addresses.
        EXPECT_STREQ(info.GetName(), "");
        EXPECT_STREQ(info.GetUnit(), "");
    }
}

// The stored 7, 1 and 9 differ from the defaults 65, 6 and 1, so a value that still read the
// setting after Disconnect would be noticed.
TEST(SettingValuesTest, ADisconnectedValueReadsItsDefaultAndWritesNothing)
{
    CMIDICCSetting setting;
    setting.SetNumber(7);
    setting.SetCurve(1);
    setting.SetChannel(9);
    std::unique_ptr<CMIDICCIntValueWrapper> number(
        CreateControllerNumberValue(setting, &setting.GetChangedEvent()));
    std::unique_ptr<CMIDICCCurveValueWrapper> curve(CreateCurveValue(setting, &setting.GetChangedEvent()));
    std::unique_ptr<CMIDICCIntValueWrapper> channel(CreateChannelValue(setting, true, &setting.GetChangedEvent()));
    CWatch watch(number->GetValueChangedEvent());
    number->Disconnect();
    curve->Disconnect();
    channel->Disconnect();
    EXPECT_EQ(number->GetValue(), 65.0);
    EXPECT_EQ(curve->GetValue(), 6.0);
    EXPECT_EQ(channel->GetValue(), 1.0);
    // The write is dropped as far as the setting goes, but the value still notifies its own
    // listeners. That is the one count expected below.
    number->SetValue(30.0);
    EXPECT_EQ(setting.GetNumber(), 7);
    // This is a real change, from 7 to 8, so a value still attached to the setting's event would
    // raise the count to 2.
    setting.SetNumber(8);
    EXPECT_EQ(watch.Count(), 1) << "only its own write, no longer the setting's";
}

// The event passed to the creator decides who notifies. With it, the value relays the owner's
// event and stays quiet itself; with nullptr, it notifies after its own writes and hears nothing
// of other changes.
TEST(SettingValuesTest, OnlyAValueWithoutTheOwnersEventNotifiesEveryWrite)
{
    CMIDICCSetting setting;
    setting.SetNumber(10);
    std::unique_ptr<CMIDICCIntValueWrapper> following(
        CreateControllerNumberValue(setting, &setting.GetChangedEvent()));
    std::unique_ptr<CMIDICCIntValueWrapper> own(CreateControllerNumberValue(setting, nullptr));
    CWatch followingWatch(following->GetValueChangedEvent());
    CWatch ownWatch(own->GetValueChangedEvent());

    own->SetValue(10.0); // unchanged
    EXPECT_EQ(ownWatch.Count(), 1);
    EXPECT_EQ(followingWatch.Count(), 0) << "the setting fires only for a real change";
    // The write is truncated to 10 before it reaches the setting, which therefore sees no change
    // and fires nothing.
    following->SetValue(10.4); // still 10
    EXPECT_EQ(followingWatch.Count(), 0);
    // A count of 2 here would mean that the value notified in addition to the setting.
    following->SetValue(11.0);
    EXPECT_EQ(followingWatch.Count(), 1) << "once, by the setting";
    EXPECT_EQ(ownWatch.Count(), 1) << "a change made elsewhere stays unseen";
    // The event belongs to the whole setting, so listeners of the number must expect notifications
    // in which the number is the same.
    setting.SetChannel(4); // any property of the setting
    EXPECT_EQ(followingWatch.Count(), 2);

    // CreateDoubleValue is given no event, so the value notifies by itself: writing the 20 it
    // already holds counts as well, which makes two.
    CDoubleSettingValue rate(20.0);
    std::unique_ptr<CDoubleValueWrapper> rateValue(CreateDoubleValue(rate, MakeRefreshRateValueInfo()));
    CWatch rateWatch(rateValue->GetValueChangedEvent());
    rateValue->SetValue(20.0);
    rateValue->SetValue(35.5);
    EXPECT_EQ(rate.GetValue(), 35.5) << "a double passes unchanged";
    EXPECT_EQ(rateWatch.Count(), 2);
}

// Control runs both ways: the value switches the learner, and the learner's event brings a switch
// made elsewhere back to the value. While enabled, the learner copies the message's number into
// the setting.
TEST(SettingValuesTest, TheLearnValueSwitchesTheLearnerAndFollowsIt)
{
    CMIDICCSetting setting;
    CMIDICCMessage message;
    CMIDILearner learner(message, setting, false);
    std::unique_ptr<CEnableValueWrapper> learn(CreateEnableValue(learner, &learner.GetEnabledChangedEvent()));
    CWatch watch(learn->GetValueChangedEvent());
    learn->SetValue(1.0);
    EXPECT_TRUE(learner.IsEnabled());
    EXPECT_EQ(watch.Count(), 1);
    message.SetNumber(42);
    EXPECT_EQ(setting.GetNumber(), 42) << "learning";
    // The learner is switched directly here, so the second count can come only through its event.
    learner.SetEnabled(false);
    EXPECT_EQ(learn->GetValue(), 0.0);
    EXPECT_EQ(watch.Count(), 2);
}

// Capture is a flag and not a depth: two begins raise one event, and the first end closes the
// gesture, so the second end has nothing left to report.
TEST(SettingValuesTest, ValuesWithoutGesturesOfTheirOwnerBracketEditsThemselves)
{
    CMIDICCSetting setting;
    std::unique_ptr<CMIDICCIntValueWrapper> number(
        CreateControllerNumberValue(setting, &setting.GetChangedEvent()));
    CWatch begins(number->GetBeginCaptureEvent());
    CWatch ends(number->GetEndCaptureEvent());
    number->BeginCapture();
    number->BeginCapture();
    EXPECT_TRUE(number->IsCaptured());
    EXPECT_EQ(begins.Count(), 1) << "once per gesture";
    number->EndCapture();
    number->EndCapture();
    EXPECT_FALSE(number->IsCaptured());
    EXPECT_EQ(ends.Count(), 1);

    // A new gesture is opened first, so that Disconnect finds the flag set.
    number->BeginCapture();
    number->Disconnect();
    EXPECT_FALSE(number->IsCaptured()) << "disconnecting ends the flag";
}

// This value keeps no gesture or description of its own. Begin, end and writes go to the
// parameter, and the parameter's events come back through the value, so both report the same state
// throughout.
TEST(SettingValuesTest, TheCapturedParameterValueIsTheParametersOwnGesture)
{
    DataModel::Objects::CCaptureParam parameter;
    parameter.GetInfo().CopyFrom(DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, -1.0, 1.0, 0.25,
                                                                "Curve", "dB", ""));
    std::unique_ptr<CCapturedParamValueWrapper> value(CreateCapturedParamValue(parameter));
    EXPECT_STREQ(value->GetInfo().GetName(), "Curve");
    EXPECT_EQ(value->GetInfo().GetMax(), 1.0);
    EXPECT_EQ(value->GetInfo().GetDefault(), 0.25);

    // Three separate watches show that each kind of event is relayed as its own kind. They count
    // from here to the end of the test, so the later 2 means one more of each.
    CWatch changes(value->GetValueChangedEvent());
    CWatch begins(value->GetBeginCaptureEvent());
    CWatch ends(value->GetEndCaptureEvent());
    value->BeginCapture();
    EXPECT_TRUE(parameter.IsCaptured());
    EXPECT_TRUE(value->IsCaptured());
    // The write travels to the parameter and its notification returns, which gives one change; a
    // value that also notified by itself would give two.
    value->SetValue(0.5);
    EXPECT_EQ(parameter.GetValue(), 0.5);
    value->EndCapture();
    EXPECT_FALSE(parameter.IsCaptured());
    EXPECT_FALSE(value->IsCaptured());
    EXPECT_EQ(begins.Count(), 1);
    EXPECT_EQ(ends.Count(), 1);
    EXPECT_EQ(changes.Count(), 1) << "the parameter's notification, relayed";

    // A gesture of the parameter made elsewhere reaches the value too.
    parameter.BeginCapture();
    EXPECT_TRUE(value->IsCaptured());
    parameter.SetValue(-0.5);
    parameter.EndCapture();
    EXPECT_EQ(begins.Count(), 2);
    EXPECT_EQ(ends.Count(), 2);
    EXPECT_EQ(changes.Count(), 2);
    EXPECT_EQ(value->GetValue(), -0.5);
}

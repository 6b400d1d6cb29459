/*
 * Checks the MIDI controller setting in its two kinds, CInputMIDICCSetting and CMIDICCSetting,
 * which differ in whether automation starts enabled. The tests follow a setting through its
 * setters, copying, writing to XML and reading back from full records or undo deltas, and then
 * through lists of settings. An event counter attached before each change shows when listeners are
 * told, so a refused or repeated value must leave both the state and the count alone. Reading is
 * held to the same ranges as the setters, but gathers its changes into a single event.
 */
#include "audio/plugin/MIDICCSetting.h"

#include "audio/plugin/tests/support/PluginTestSupport.h"
#include "audio/plugin/tests/support/StreamTestSupport.h"
#include "foundation/core/Command.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::Plugin::Testing::CEventCounter;
using Tavrel::Audio::Plugin::Testing::CUndoDelta;
using Tavrel::Audio::Plugin::Testing::ReadXml;
using Tavrel::Audio::Plugin::Testing::WrittenXml;

namespace {

// The curve index that is written as "Exp2". It differs from the construction value 6, so a curve
// that was lost or reset shows up.
const int kExp2 = 11;

// A setting with every member away from its construction value.
CInputMIDICCSetting Custom()
{
    CInputMIDICCSetting setting;
    setting.SetChannel(5);
    setting.SetNumber(74);
    setting.SetMIDIEnabled(true);
    // Off is the unusual state for an input setting, which is constructed with automation on.
    setting.SetAutomationEnabled(false);
    setting.SetCurve(kExp2);
    setting.SetMin(-12.5);
    setting.SetMax(6.25);
    setting.SetType(kMIDICCTypeNote);
    return setting;
}

} // namespace

TEST(MIDICCSettingTest, NewSettingsDifferOnlyInAutomation)
{
    const CInputMIDICCSetting input;
    const CMIDICCSetting output;
    EXPECT_TRUE(input.IsAutomationEnabled());
    EXPECT_FALSE(output.IsAutomationEnabled());
    // The cast gives both list elements the same pointer type; without it the type of the braced
    // list could not be deduced.
    for (const CMIDICCSetting* setting : {static_cast<const CMIDICCSetting*>(&input), &output})
    {
        EXPECT_EQ(setting->GetCurve(), 6);
        EXPECT_EQ(setting->GetType(), kMIDICCTypeControlChange);
        EXPECT_EQ(setting->GetChannel(), 0);
        EXPECT_EQ(setting->GetNumber(), 0);
        EXPECT_FALSE(setting->IsMIDIEnabled());
        EXPECT_EQ(setting->GetMin(), 0.0);
        EXPECT_EQ(setting->GetMax(), 0.0);
    }
}

TEST(MIDICCSettingTest, SettersFireOnlyForARealChange)
{
    // NaN compares unequal to everything, so a plain "is it different" test would take it for a
    // change every time. The setter has to refuse it explicitly.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct CCase
    {
        const char* what;
        // Takes the interface, so the setters are exercised as a caller without knowledge of the
        // concrete class would use them.
        std::function<void(IMIDICCSetting&)> change;
        int events;
    } const cases[] = {
        {"same minimum", [](IMIDICCSetting& s) { s.SetMin(0.0); }, 0},
        {"new minimum", [](IMIDICCSetting& s) { s.SetMin(2.0); }, 1},
        {"NaN maximum", [nan](IMIDICCSetting& s) { s.SetMax(nan); }, 0},
        {"same channel", [](IMIDICCSetting& s) { s.SetChannel(0); }, 0},
        {"channel, number, type, curve", [](IMIDICCSetting& s) {
             s.SetChannel(3);
             s.SetNumber(7);
             s.SetType(1);
             s.SetCurve(0);
         }, 4},
        {"both flags twice", [](IMIDICCSetting& s) {
             // Two events for four calls: MIDI goes from off to on and automation from on to off,
             // and each repeat changes nothing.
             s.SetMIDIEnabled(true);
             s.SetMIDIEnabled(true);
             s.SetAutomationEnabled(false);
             s.SetAutomationEnabled(false);
         }, 2},
    };
    for (const CCase& c : cases)
    {
        // A fresh setting for each row, so the expected counts are relative to the construction
        // values: curve 0 counts as a change because a new setting has 6.
        CInputMIDICCSetting setting;
        CEventCounter counter(setting.GetChangedEvent());
        c.change(setting);
        EXPECT_EQ(counter.count, c.events) << c.what;
    }
    CInputMIDICCSetting setting;
    setting.SetMax(nan);
    EXPECT_EQ(setting.GetMax(), 0.0) << "a NaN is never stored as a change";
}

TEST(MIDICCSettingTest, CopiesKeepValuesButNotListeners)
{
    CInputMIDICCSetting original = Custom();
    CEventCounter originalCounter(original.GetChangedEvent());
    const CInputMIDICCSetting copy(original);
    EXPECT_TRUE(copy == original);
    // The default is held apart from the current value: automation is off in the original, yet its
    // default is still on.
    EXPECT_TRUE(copy.GetAutomationDefault());

    CInputMIDICCSetting assigned;
    // Attached before the assignment, so it would catch an event fired by the assignment and also
    // shows afterwards that the listener was not replaced.
    CEventCounter assignedCounter(assigned.GetChangedEvent());
    assigned = original;
    EXPECT_TRUE(assigned == original);
    EXPECT_EQ(assignedCounter.count, 0) << "assignment fires nothing";
    assigned.SetChannel(9);
    EXPECT_EQ(assignedCounter.count, 1) << "the target's listeners stay";
    EXPECT_EQ(originalCounter.count, 0);

    // Through the interface the automation default is the one of the source
    // setting when it has one.
    const CMIDICCSetting fromInterface(static_cast<const IMIDICCSetting&>(original));
    // A CMIDICCSetting made from nothing has automation off, so a true default here must have come
    // from the source.
    EXPECT_TRUE(fromInterface.GetAutomationDefault());
}

TEST(MIDICCSettingTest, WritesTheRecordInOrder)
{
    // The whole string is compared, which fixes the order of the attributes, the version number
    // and the use of names instead of indices for curve and type. Existing records depend on those
    // names.
    bool result = false;
    EXPECT_EQ(WrittenXml(CInputMIDICCSetting(), &result),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r channel=\"0\" version=\"3\" number=\"0\" midiEnabled=\"0\" "
              "automationEnabled=\"1\" curve=\"Linear\" min=\"0\" max=\"0\" type=\"CC\"/>");
    EXPECT_TRUE(result);
    // Curve 11 appears as "Exp2" and the note type as "Note"; searching for the joined text also
    // checks that the four attributes are adjacent.
    EXPECT_NE(WrittenXml(Custom()).find("curve=\"Exp2\" min=\"-12.5\" max=\"6.25\" type=\"Note\""), std::string::npos);
}

TEST(MIDICCSettingTest, NamesOutsideTheListsAreNotWritten)
{
    struct CCase
    {
        int curve;
        int type;
        const char* absent;
    } const cases[] = {{13, 0, "curve="}, {-1, 0, "curve="}, {6, 3, "type="}, {6, -1, "type="}};
    // The values lie just outside the lists: curves have names for 0 to 12, types for 0 to 2. The
    // setters accept such values, so it is the writer that has to report them, by leaving the
    // attribute out and returning false.
    for (const CCase& c : cases)
    {
        CMIDICCSetting setting;
        setting.SetCurve(c.curve);
        setting.SetType(c.type);
        bool result = true;
        const std::string xml = WrittenXml(setting, &result);
        EXPECT_FALSE(result) << c.curve << "/" << c.type;
        EXPECT_EQ(xml.find(c.absent), std::string::npos) << xml;
        // In the record max follows curve, so for the bad curves this proves that writing went on
        // after the failure.
        EXPECT_NE(xml.find("max="), std::string::npos) << "the rest is still written";
    }
}

TEST(MIDICCSettingTest, ReadsEveryRecordVersion)
{
    struct CCase
    {
        const char* what;
        const char* xml;
        bool result;
        bool midi;
        bool automation;
        int type;
        int curve;
    } const cases[] = {
        {"version 3", "<r channel='2' version='3' number='9' midiEnabled='1' automationEnabled='0' curve='Exp' min='1' "
                      "max='2' type='NoteOnOff'/>",
         true, true, false, 1, 7},
        // Version 2: one "enabled" flag; automation goes back to its default.
        {"version 2", "<r channel='2' version='2' number='9' enabled='1' midiEnabled='0' automationEnabled='0' "
                      "curve='Exp' min='1' max='2' type='Note'/>",
         true, true, true, 2, 7},
        // Version 1 has no type: the current one stays and costs nothing.
        {"version 1", "<r channel='2' version='1' number='9' enabled='1' curve='Log' min='1' max='2' type='Note'/>",
         true, true, true, 0, 5},
        {"no version", "<r channel='2' number='9' enabled='0' curve='Log' min='1' max='2'/>", false, false, true, 0, 5},
        {"curve in wrong case", "<r channel='2' version='3' number='9' midiEnabled='1' automationEnabled='1' "
                                "curve='linear' min='1' max='2' type='CC'/>",
         false, true, true, 0, 6},
        {"unknown type", "<r channel='2' version='3' number='9' midiEnabled='1' automationEnabled='1' curve='Square' "
                         "min='1' max='2' type='Pitch'/>",
         false, true, true, 0, 8},
    };
    for (const CCase& c : cases)
    {
        CInputMIDICCSetting setting;
        // Both values are moved off their defaults first. Automation that reads as on must then
        // come from the record or from a reset, and a curve of 6 after the unknown name "linear"
        // is a fallback, not the old value 11 left in place.
        setting.SetAutomationEnabled(false);
        setting.SetCurve(kExp2);
        // A false result does not mean that nothing was read: the checks below expect channel,
        // number, minimum and maximum from the failing records too. A record without a version
        // fails, yet its single "enabled" flag is still used.
        EXPECT_EQ(ReadXml(setting, c.xml), c.result) << c.what;
        EXPECT_EQ(setting.GetChannel(), 2) << c.what;
        EXPECT_EQ(setting.GetNumber(), 9) << c.what;
        EXPECT_EQ(setting.IsMIDIEnabled(), c.midi) << c.what;
        EXPECT_EQ(setting.IsAutomationEnabled(), c.automation) << c.what;
        // The version 1 record does contain a type, "Note", which must be ignored: the expected
        // type is still 0.
        EXPECT_EQ(setting.GetType(), c.type) << c.what;
        EXPECT_EQ(setting.GetCurve(), c.curve) << c.what;
        EXPECT_EQ(setting.GetMin(), 1.0) << c.what;
        EXPECT_EQ(setting.GetMax(), 2.0) << c.what;
    }
}

TEST(MIDICCSettingTest, ReadingFiresOnceAndOnlyForAChange)
{
    const CInputMIDICCSetting stored = Custom();
    const std::string xml = WrittenXml(stored);

    CInputMIDICCSetting same = Custom();
    CEventCounter sameCounter(same.GetChangedEvent());
    // Reading equal values must be silent, or merely reloading a state would look like an edit to
    // the listeners.
    EXPECT_TRUE(ReadXml(same, xml));
    EXPECT_EQ(sameCounter.count, 0);

    CInputMIDICCSetting other;
    CEventCounter otherCounter(other.GetChangedEvent());
    // Set one by one, these members would each announce their change; the read has to hold that
    // back until the whole record is in.
    EXPECT_TRUE(ReadXml(other, xml));
    EXPECT_TRUE(other == stored);
    EXPECT_EQ(otherCounter.count, 1) << "eight members changed, one event";
}

TEST(MIDICCSettingTest, AnUndoDeltaLeavesTheCurveAlone)
{
    // Only the channel differs between the two states: the delta holds
    // nothing else, and the custom curve must survive reading it.
    CInputMIDICCSetting earlier = Custom();
    CInputMIDICCSetting current = Custom();
    current.SetChannel(12);
    // The delta leads from the current state back to the earlier one, so reading it turns channel
    // 12 into 5 again.
    const CUndoDelta delta(earlier, current);
    ASSERT_TRUE(delta.IsBuilt());
    // The incremental mark is what lets the reader tell an absent curve, meaning unchanged, from a
    // bad curve in a full record, which falls back to linear.
    ASSERT_TRUE(delta.Stream().IsIncremental());

    delta.ReadInto(current);
    EXPECT_EQ(current.GetChannel(), 5);
    EXPECT_EQ(current.GetCurve(), kExp2);
    EXPECT_TRUE(current == earlier);
}

TEST(MIDICCSettingTest, AnUndoDeltaReadsFlagsAndTypeWithoutAVersion)
{
    CInputMIDICCSetting earlier = Custom();
    CInputMIDICCSetting current = Custom();
    current.SetAutomationEnabled(true);
    current.SetMIDIEnabled(false);
    current.SetType(kMIDICCTypeControlChange);
    const CUndoDelta delta(earlier, current);
    // The version is the same in both states and so is not part of the delta. In a full record its
    // absence selects the old single "enabled" flag and fails the read; here the separate flags
    // and the type must be read all the same.
    ASSERT_FALSE(delta.Stream().HasValue("version"));
    delta.ReadInto(current);
    EXPECT_TRUE(current == earlier);
}

TEST(MIDICCSettingTest, CopyingListsTouchesOnlyTheCommonEntries)
{
    struct CCase
    {
        int from;
        int to;
    } const cases[] = {{3, 5}, {5, 3}};
    for (const CCase& c : cases)
    {
        CInputMIDICCSettings source(c.from);
        for (int i = 0; i < c.from; ++i)
        {
            source.GetItem(i).SetNumber(100 + i);
            source.GetItem(i).SetCurve(kExp2);
            source.GetItem(i).SetMax(i + 0.5);
        }
        // The destination is of the plain kind, whose automation starts off. That is why the flag
        // "copied" can also serve below as the expected automation value.
        CMIDICCSettings destination(c.to);
        CopyMIDICCSettings(source, destination);
        EXPECT_EQ(destination.GetCount(), c.to);
        for (int i = 0; i < c.to; ++i)
        {
            const bool copied = i < c.from;
            EXPECT_EQ(destination.GetItem(i).GetNumber(), copied ? 100 + i : 0) << i;
            EXPECT_EQ(destination.GetItem(i).GetCurve(), copied ? kExp2 : 6) << i;
            // Entry 2 of three, for example, must arrive with 2.5, while entry 3 keeps 0.
            EXPECT_EQ(destination.GetItem(i).GetMax(), copied ? i + 0.5 : 0.0) << i;
            // Automation is a value like the others: an input's true arrives.
            EXPECT_EQ(destination.GetItem(i).IsAutomationEnabled(), copied) << i;
        }
    }
}

TEST(MIDICCSettingTest, GrowingAListMakesSettingsOfItsKind)
{
    CInputMIDICCSettings inputs(1);
    inputs.GetItem(0).SetNumber(42);
    // Growing must keep the existing entries and their values; the new ones are constructed as the
    // list's own kind, which the automation flag reveals.
    inputs.SetCount(4);
    EXPECT_EQ(inputs.GetItem(0).GetNumber(), 42);
    EXPECT_TRUE(inputs.GetItem(3).IsAutomationEnabled());
    CMIDICCSettings outputs(0);
    outputs.SetCount(2);
    EXPECT_FALSE(outputs.GetItem(1).IsAutomationEnabled());
}

// Skins and dialogs write channel and controller numbers unchecked: a number
// the setting cannot hold leaves it as it was and announces nothing.
TEST(MIDICCSetting, RefusesChannelsAndControllerNumbersOutsideTheirRanges)
{
    struct SCase
    {
        int channel;
        int number;
        bool taken;
    };
    // Channels run from 0 to 16 and numbers from 0 to 127. Where only one value of a row is out of
    // range, the other equals what Custom already holds, channel 5 or number 74, so no event is
    // due for it either.
    const SCase cases[] = {{0, 0, true},     {16, 127, true},         {17, 74, false},
                           {-1, 74, false},  {5, 128, false},         {5, -1, false},
                           {200, 200, false}, {INT_MIN, INT_MAX, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.number));
        CInputMIDICCSetting setting = Custom();
        const int channel = setting.GetChannel();
        const int number = setting.GetNumber();
        CEventCounter changes(setting.GetChangedEvent());
        setting.SetChannel(c.channel);
        setting.SetNumber(c.number);
        EXPECT_EQ(c.taken ? c.channel : channel, setting.GetChannel());
        EXPECT_EQ(c.taken ? c.number : number, setting.GetNumber());
        // Both values of an accepted row differ from Custom's 5 and 74, which makes one event for
        // each setter.
        EXPECT_EQ(c.taken ? 2 : 0, changes.count);
    }
}

// A stored record (a preset, an undo delta) is held to the same ranges: a
// channel or controller number outside them is not taken and the read fails.
TEST(MIDICCSetting, ReadingRefusesChannelsAndControllerNumbersOutsideTheirRanges)
{
    struct SCase
    {
        const char* xml;
        bool result;
        int channel;
        int number;
    };
    // The second row shows that refusal goes member by member: channel 17 is dropped and the old 3
    // stays, while number 127 from the same record is taken. In the third row both old values
    // stay.
    const SCase cases[] = {
        {"<r channel='16' version='3' number='127' midiEnabled='1' automationEnabled='1' curve='Linear' min='0' "
         "max='1' type='CC'/>",
         true, 16, 127},
        {"<r channel='17' version='3' number='127' midiEnabled='1' automationEnabled='1' curve='Linear' min='0' "
         "max='1' type='CC'/>",
         false, 3, 127},
        {"<r channel='-1' version='3' number='200' midiEnabled='1' automationEnabled='1' curve='Linear' min='0' "
         "max='1' type='CC'/>",
         false, 3, 40},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.xml);
        CInputMIDICCSetting setting;
        // The starting values 3 and 40 are valid and appear in none of the records, so a kept
        // value cannot be mistaken for one that was read.
        setting.SetChannel(3);
        setting.SetNumber(40);
        EXPECT_EQ(c.result, ReadXml(setting, c.xml));
        EXPECT_EQ(c.channel, setting.GetChannel());
        EXPECT_EQ(c.number, setting.GetNumber());
    }
}

TEST(MIDICCSettingTest, CurveLabelsRunFromFastestToSlowestAroundLinear)
{
    // Index 6 is the middle. "Fast n" lies at 5 - n, so 0 is "Fast 5", and "Slow n" at 7 + n, so
    // 12 is "Slow 5". These labels are separate from the names in stored records, where index 5 is
    // "Log" rather than "Fast".
    const struct
    {
        int curve;
        const char* label;
    } cases[] = {{0, "Fast 5"}, {4, "Fast 1"}, {5, "Fast"}, {6, "Linear"}, {7, "Slow"}, {8, "Slow 1"}, {12, "Slow 5"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetMIDICCCurveLabel(c.curve), c.label) << c.curve;
    // Outside 0 to 12 the result is a null pointer, not an empty text, so a caller has to test it
    // before using it as a string.
    EXPECT_EQ(GetMIDICCCurveLabel(-1), nullptr);
    EXPECT_EQ(GetMIDICCCurveLabel(13), nullptr);
}

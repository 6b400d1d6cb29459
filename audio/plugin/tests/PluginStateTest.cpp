// The plug-in state record: what a chunk, a preset file and an undo
// snapshot hold, written and read back exactly; the fall-backs of reading
// (defaults in a full stream, nothing in an undo delta); the versions.

#include "audio/plugin/tests/support/FaceFixture.h"

#include "math/Constants.h"
#include "serialization/IncrementalMemoryDataObject.h"
#include "serialization/UndoHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tavrel;
using namespace Tavrel::Audio;
using namespace Tavrel::Audio::Plugin;
using namespace Tavrel::Audio::Plugin::Testing;

namespace {

class StateTest : public CFaceFixture
{
protected:
    CTestFilter* BuildRich()
    {
        CTestFilterShape shape;
        shape.params = 3;
        shape.inputStrings = 2;
        shape.inputCurves = 1;
        shape.internalState = true;
        return Build(shape);
    }

    // Moves every part of the state away from its default.
    void ChangeEverything(CTestFilter& filter, double offset)
    {
        // MIDI input settings of its own (a full read: parameters go to
        // their defaults first), with a controller on parameter 2.
        ReadState("<Preset version=\"4\" progName=\"Mine\" MIDIInputDefault=\"0\"/>");
        IMIDICCSetting& setting = Core().GetMIDIController().GetInputCCSettings().GetItem(2);
        setting.SetChannel(5);
        setting.SetNumber(74);
        SetParam(1, 1.0 / 3.0 + offset);
        SetParam(2, 7.125 + offset);
        SetParam(3, 0.1 + offset);
        Core().GetInputStrings().GetFactory(0).SetValue("first <&> \"text\"");
        Core().GetInputStrings().GetFactory(1).SetValue("");
        Core().GetInputCurves().GetFactory(0).SetValue(Math::CConstantFunction(2.5 + offset));
        filter.InternalValue() = 0.75 + offset;
    }

    std::string CurveType()
    {
        std::unique_ptr<Math::IFunction> curve(Core().GetInputCurves().GetFactory(0).CreateValue());
        return curve->GetTypeId();
    }
    std::string InputString(int index) { return Take(Core().GetInputStrings().GetFactory(index).CreateValue()); }
};

// Written, read into another plug-in, written again: the same text, for a
// chunk (XML) and for a memory snapshot.
TEST_F(StateTest, AStateReadBackWritesTheSameText)
{
    CTestFilter* filter = BuildRich();
    ChangeEverything(*filter, 0.0);
    const std::string written = StateText();
    EXPECT_NE(written.find("MIDIInputSettings"), std::string::npos);
    EXPECT_NE(written.find("internalDSPState"), std::string::npos);

    // XML, through a second plug-in.
    CTestFilter* other = BuildRich();
    ReadState(written);
    EXPECT_EQ(StateText(), written);
    EXPECT_EQ(Param(1), 1.0 / 3.0) << "doubles come back exactly";
    EXPECT_EQ(other->InternalValue(), 0.75);
    EXPECT_EQ(InputString(0), "first <&> \"text\"");

    // A memory snapshot, through a third.
    Serialization::CIncrementalMemDataObject snapshot(nullptr, false, nullptr);
    ASSERT_TRUE(Core().Serialize(snapshot));
    BuildRich();
    EXPECT_TRUE(Core().DeSerialize(snapshot));
    EXPECT_EQ(StateText(), written);
}

// Undo restores every earlier state exactly, from full snapshots and from
// deltas, the current preset file path included.
TEST_F(StateTest, UndoRestoresTheStateExactly)
{
    for (const bool incremental : {false, true})
    {
        SCOPED_TRACE(incremental);
        CTestFilter* filter = BuildRich();
        Serialization::CIncrementalHistoryManager history(Core());
        history.SetIncrementalRestore(incremental);
        // A curve of a class the objects factory knows, as every stored one is.
        Core().GetInputCurves().GetFactory(0).SetValue(Math::CConstantFunction(-1.0));
        const std::string first = UserFolder() + "First.preset";
        ASSERT_TRUE(Core().SavePreset(first.c_str()));
        const std::string original = StateText();
        history.SaveState();

        ChangeEverything(*filter, 1.0);
        ASSERT_TRUE(Core().SavePreset((UserFolder() + "Second.preset").c_str()));
        const std::string changed = StateText();
        history.SaveState();
        ASSERT_NE(changed, original);

        history.Undo();
        EXPECT_EQ(StateText(), original);
        EXPECT_EQ(Take(Core().GetCurrentPresetFilePath()), first);
        EXPECT_EQ(filter->InternalValue(), 0.0);
        history.Redo();
        EXPECT_EQ(StateText(), changed);
    }
}

// What a full stream falls back to, and what the versions read.
TEST_F(StateTest, ReadingFallsBackByVersionAndKey)
{
    const std::string objects = "<inputStrings count=\"2\" s0=\"stored\"/><internalDSPState v=\"0.5\"/>";
    struct
    {
        const char* what;
        std::string text;
        std::string name, string0;
        double internal, param1;
    } const cases[] = {
        {"no version", "<Preset progName=\"X\">" + objects + "</Preset>", "X", "default", 0.25, 1.0},
        {"version 2", "<Preset version=\"2\">" + objects + "</Preset>", "Default", "default", 0.25, 1.0},
        {"version 3", "<Preset version=\"3\">" + objects + "</Preset>", "Default", "stored", 0.25, 1.0},
        {"version 4", "<Preset version=\"4\">" + objects + "</Preset>", "Default", "stored", 0.5, 1.0},
        // Without their records, the input objects stay as they are.
        {"values without count", "<Preset version=\"4\"><inputParams p1=\"6\"/></Preset>", "Default", "before",
         0.25, 1.0},
        {"values with count", "<Preset version=\"4\"><inputParams count=\"1\" p1=\"6\"/></Preset>", "Default",
         "before", 0.25, 6.0},
        {"empty stream", "<Preset/>", "Default", "default", 0.25, 1.0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        CTestFilter* filter = BuildRich();
        SetParam(1, 9.0);
        Core().GetInputStrings().GetFactory(0).SetValue("before");
        filter->InternalValue() = 0.25;
        ReadState(test.text);
        EXPECT_EQ(Take(Core().GetCurrentPresetName()), test.name);
        EXPECT_EQ(InputString(0), test.string0);
        EXPECT_EQ(filter->InternalValue(), test.internal);
        EXPECT_EQ(Param(1), test.param1);
        EXPECT_EQ(Param(2), 1.0);
    }
}

// A state with zero host parameters, read into a plug-in with some: every
// parameter back to its default.
TEST_F(StateTest, AnEmptyParameterRecordResetsTheParameters)
{
    BuildRich();
    SetParam(2, 4.0);
    ReadState("<Preset version=\"4\"><inputParams/></Preset>");
    EXPECT_EQ(Param(2), 1.0);
}

// Following the global MIDI settings replaces the plug-in's own, even when
// the state carries a list; a list longer than the settings fills only the
// existing ones.
TEST_F(StateTest, MIDISettingsFollowTheFlag)
{
    BuildRich();
    config->GetDefaultSettings().SetProgramChangeChannel(0);
    IMIDICCSetting& setting = Core().GetMIDIController().GetInputCCSettings().GetItem(1);
    const int globalChannel = setting.GetChannel();
    const std::string list = "<MIDIInputSettings settingCount=\"99\"><setting1 channel=\"9\"/>"
                             "<setting50 channel=\"3\"/></MIDIInputSettings>";
    ReadState("<Preset version=\"4\" MIDIInputDefault=\"1\">" + list + "</Preset>");
    EXPECT_TRUE(Core().GetMIDIInputDefault().GetValue());
    EXPECT_EQ(setting.GetChannel(), globalChannel);

    ReadState("<Preset version=\"4\" MIDIInputDefault=\"0\">" + list + "</Preset>");
    EXPECT_FALSE(Core().GetMIDIInputDefault().GetValue());
    EXPECT_EQ(setting.GetChannel(), 9);
    EXPECT_EQ(Core().GetMIDIController().GetInputCCSettings().GetCount(), 4);
}

// A state's own MIDI settings with bounds no parameter can take read as
// the parameter's range (parameters range from 0 to 10 here), and what is
// written back is clean.
TEST_F(StateTest, CCBoundsBeyondTheParametersRangeReadAsTheRange)
{
    BuildRich();
    struct
    {
        const char* min;
        const char* max;
        double readMin;
        double readMax;
    } const cases[] = {{"nan", "1e300", 0.0, 10.0}, {"-1", "11", 0.0, 10.0}, {"-inf", "7", 0.0, 7.0},
                       {"9", "1", 9.0, 1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.min) + " " + c.max);
        ReadState(std::string("<Preset version=\"4\" MIDIInputDefault=\"0\"><MIDIInputSettings>"
                              "<setting2 channel=\"4\" version=\"3\" number=\"9\" midiEnabled=\"1\" "
                              "automationEnabled=\"1\" curve=\"Linear\" min=\"") +
                  c.min + "\" max=\"" + c.max + "\" type=\"CC\"/></MIDIInputSettings></Preset>");
        const IMIDICCSetting& setting = Core().GetMIDIController().GetInputCCSettings().GetItem(2);
        EXPECT_EQ(setting.GetMin(), c.readMin);
        EXPECT_EQ(setting.GetMax(), c.readMax);
        EXPECT_EQ(setting.GetNumber(), 9);
        EXPECT_NEAR(Core().InputCCToParamValue(2, 127), c.readMax, 1e-9);
        const std::string written = StateText();
        for (const char* unclean : {"nan", "inf", "1e+300", "min=\"-1\"", "max=\"11\""})
            EXPECT_EQ(written.find(unclean), std::string::npos) << unclean;
    }
}

// A value a state stores between the entries of a whole-number (or list)
// parameter, or between the two states of a switch, loads snapped as a host
// or the editor would set it; real values load as they are.
TEST_F(StateTest, LoadedValuesAreSnappedToTheParametersType)
{
    CTestFilterShape shape;
    shape.params = 4;
    shape.paramTypes = {DataModel::Objects::kParamTypeInteger, DataModel::Objects::kParamTypeBoolean,
                        DataModel::Objects::kParamTypeTrigger, DataModel::Objects::kParamTypeReal};
    Build(shape);
    struct
    {
        const char* stored;
        double integer; // parameter 1
        double boolean; // 2
        double trigger; // 3
        double real;    // 4
    } const cases[] = {
        {"2.5", 3.0, 0.0, 0.0, 2.5},  {"2.4999", 2.0, 0.0, 0.0, 2.4999}, {"5.0001", 5.0, 10.0, 10.0, 5.0001},
        {"7", 7.0, 10.0, 10.0, 7.0},  {"12.7", 10.0, 10.0, 10.0, 10.0},  {"-0.6", 0.0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        std::string params = "<inputParams count=\"5\" p0=\"0\"";
        for (int i = 1; i <= 4; ++i)
            params += " p" + std::to_string(i) + "=\"" + c.stored + "\"";
        ReadState("<Preset version=\"4\">" + params + "/></Preset>");
        EXPECT_EQ(Param(1), c.integer);
        EXPECT_EQ(Param(2), c.boolean);
        EXPECT_EQ(Param(3), c.trigger);
        EXPECT_EQ(Param(4), c.real);
    }
    // A NaN is no value: the parameter keeps the one it had.
    SetParam(1, 4.0);
    ReadState("<Preset version=\"4\"><inputParams count=\"5\" p1=\"nan\"/></Preset>");
    EXPECT_EQ(Param(1), 4.0);
}

// Reading a chunk or a preset empties the current file path; an undo
// snapshot carries it.
TEST_F(StateTest, OnlyUndoSnapshotsCarryThePresetPath)
{
    BuildRich();
    const std::string path = UserFolder() + "P.preset";
    ASSERT_TRUE(Core().SavePreset(path.c_str()));
    EXPECT_EQ(StateText().find("currentPresetFilePath"), std::string::npos);
    ReadState(StateText());
    EXPECT_EQ(Take(Core().GetCurrentPresetFilePath()), "");
}

TEST_F(StateTest, WithStateSavingOffTheChunkIsEmpty)
{
    CTestFilter* filter = new CTestFilter();
    CAudioPluginDefinition definition;
    definition.filter = filter;
    definition.packageInfo = &package;
    definition.options.stateSaving = false;
    plugin.reset(new CAudioPluginFromCore("test", definition, new CAudioPluginInternalsBase(definition, *config)));
    Serialization::CXmlDataObject xml("Preset", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(Core().SerializeState(xml));
    char* text = nullptr;
    xml.PrintToString(text);
    EXPECT_EQ(Take(text), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Preset/>");
}

} // namespace

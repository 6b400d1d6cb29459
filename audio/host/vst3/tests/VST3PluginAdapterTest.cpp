/*
 * Drives the VST3 plug-in adapter against small test modules and checks what it exposes, saves and
 * restores. Saving goes through Serialize into a stream that lists the key names or into a data
 * object; loading feeds such an object to DeSerialize. Effects are read back through the adapter's
 * getters and through the module's probe, which logs the calls the plug-in received. A test that
 * compares log lines clears the log just before the step it examines, so a call added ahead of
 * that clearing goes unnoticed.
 */
#include <gtest/gtest.h>

#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/tests/support/VST3TestPlugins.h"
#include "serialization/IncrementalMemoryDataObject.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/XMLDataObject.h"

#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::VST3Host;
using namespace Tavrel::Testing;
using Tavrel::Serialization::CIncrementalMemDataObject;
using Tavrel::Serialization::CMemDataObject;
using Tavrel::Serialization::CXmlDataObject;

namespace {

// Returns the keys in the order they were written, also when the save fails, so a caller can check
// both which keys went out and, through the optional pointer, whether Serialize succeeded.
std::vector<std::string> NamesWritten(const CVST3PluginAdapter& plugin, bool* result = nullptr)
{
    CNamesStream names;
    const bool saved = plugin.Serialize(names);
    if (result != nullptr)
        *result = saved;
    return names.names;
}

// Joins the names into one string so that a single comparison covers count, order and spelling; an
// empty list gives "".
std::string ProgramNames(CVST3PluginAdapter& plugin)
{
    std::string names;
    Containers::IVector<Audio::Plugin::IPreset>* programs = plugin.GetPrograms();
    for (int i = 0; i < programs->GetCount(); ++i)
        names += (i > 0 ? "," : "") + std::string(programs->GetItem(i).GetName());
    return names;
}

} // namespace

TEST(VST3PluginAdapterTest, APluginWithoutControllerHasNoHandlerEditorProgramsOrControllerChunk)
{
    CLoadedVST3 plain("VST3TestNoController");
    ASSERT_NE(plain.plugin, nullptr);
    EXPECT_EQ(plain.plugin->GetController(), nullptr);
    EXPECT_EQ(plain.plugin->GetComponentHandler(), nullptr);
    EXPECT_EQ(plain.plugin->GetEditor(), nullptr);
    EXPECT_EQ(plain.plugin->GetPrograms()->GetCount(), 0);
    EXPECT_EQ(plain.Processor().GetParams().GetCount(), 0);
    // -1 stands for no bypass parameter. The record below still has its "bypassed" key, so the
    // saved bypass does not depend on the plug-in offering such a parameter.
    EXPECT_EQ(plain.Processor().GetBypassParamIndex(), -1);
    bool saved = false;
    EXPECT_EQ(NamesWritten(*plain.plugin, &saved), (std::vector<std::string>{"version", "bypassed", "chunk"}));
    EXPECT_TRUE(saved);
}

TEST(VST3PluginAdapterTest, TheRootUnitsProgramsArePresetsSpreadOverTheProgramParameter)
{
    CLoadedVST3 gain("VST3TestGain");
    ASSERT_NE(gain.plugin, nullptr);
    Containers::IVector<Audio::Plugin::IPreset>* programs = gain.plugin->GetPrograms();
    // Stops the test on a wrong count, because the loop below indexes the presets up to 4.
    ASSERT_EQ(programs->GetCount(), 5);
    EXPECT_EQ(ProgramNames(*gain.plugin), "Unity,Warm,Bright,Dark,Loud");
    // The vector interface does not offer the preset's parameter id and value used here, hence the
    // cast. It is unchecked and relies on GetPrograms handing out a CVST3Programs.
    std::vector<CVST3Preset>& presets = static_cast<CVST3Programs*>(programs)->GetPresets();
    // Program p of n sits at p / (n - 1): with five programs, number 3 gives 3 / 4 = 0.75. These
    // five values are exact in binary, so plain equality is enough.
    const double values[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    for (int p = 0; p < 5; ++p)
    {
        EXPECT_EQ(presets[p].GetParamId(), 102);
        EXPECT_EQ(presets[p].GetValue(), values[p]) << p;
    }
    // Selecting one sets the controller and, through the handler, the value
    // the processor sends next.
    gain.Init(44100.0, 256, 0);
    gain.probe->ClearLog();
    EXPECT_TRUE(programs->GetItem(3).Load());
    EXPECT_EQ(gain.probe->GetControllerValue(102), 0.75);
    // The controller knows the parameter by its id, 102, while the params adapter takes an index,
    // here 1. Both must show the same 0.75.
    EXPECT_EQ(gain.Processor().GetParamsAdapter().GetParamValue(1), 0.75);
    CTestBlock block(2, 2, 256);
    // Loading a program only queues the value on the host side; it takes a processed block to
    // carry it to the plug-in, which is why the received point is read after this call.
    gain.Processor().Process(block.Block());
    STestVST3Point point{};
    ASSERT_EQ(gain.probe->GetReceivedPoints(&point, 1), 1);
    EXPECT_EQ(point.id, 102u);
    EXPECT_EQ(point.value, 0.75);

    // A program without parameter selects nothing.
    CVST3Preset none;
    EXPECT_FALSE(none.Load());
    EXPECT_STREQ(none.GetName(), "");
    // Plug-ins without a program parameter have no programs.
    CLoadedVST3 params("VST3TestParams");
    EXPECT_EQ(params.plugin->GetPrograms()->GetCount(), 0);
}

TEST(VST3PluginAdapterTest, TheRecordHoldsTheComponentsAndTheControllersStateWhenTheyGiveIt)
{
    const struct
    {
        const char* file;
        // Compared as a sequence, so the order of the keys counts as well as their presence.
        std::vector<std::string> names;
        bool result;
    } cases[] = {
        {"VST3TestParams", {"version", "bypassed", "chunk", "controllerChunk"}, true},
        // The controller keeps no state of its own.
        {"VST3TestGain", {"version", "bypassed", "chunk"}, true},
        // A component that refuses its state fails the save and writes no chunk; the controller's still goes.
        {"VST3TestRefusedState", {"version", "bypassed", "controllerChunk"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        CLoadedVST3 loaded(c.file);
        ASSERT_NE(loaded.plugin, nullptr);
        // Starts as the opposite of the expected result, so the check below can pass only if
        // NamesWritten really stored the outcome.
        bool result = !c.result;
        EXPECT_EQ(NamesWritten(*loaded.plugin, &result), c.names);
        EXPECT_EQ(result, c.result);
    }
}

// Edits one instance, saves it, loads the record into a fresh instance and saves that again. Equal
// texts show that nothing is lost or reformatted on the way, and the call log shows the order in
// which the parts were handed over.
TEST(VST3PluginAdapterTest, SaveLoadSaveGivesTheSameBytes)
{
    CLoadedVST3 first("VST3TestParams");
    ASSERT_NE(first.plugin, nullptr);
    first.Init(44100.0, 256);
    first.Processor().GetParams().GetItem(2).SetValue(1234.5);
    first.Processor().GetParams().GetItem(5).SetValue(2.0);
    CTestBlock block(2, 2, 256);
    // Parameter edits travel to the component with a block. Saving before this call could leave
    // them out of the component's chunk.
    first.Processor().Process(block.Block());
    first.Processor().SetBypass(true);
    bool saved = false;
    const std::string text = SavedText(*first.plugin, &saved);
    ASSERT_TRUE(saved);
    // The third call expected below, the controller's own setState, depends on this key being in
    // the record.
    EXPECT_NE(text.find("controllerChunk"), std::string::npos);

    CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
    ASSERT_TRUE(first.plugin->Serialize(xml));
    CLoadedVST3 second("VST3TestParams");
    ASSERT_NE(second.plugin, nullptr);
    // Cleared after the load, so the calls compared below come from DeSerialize alone and not from
    // setting the plug-in up.
    second.probe->ClearLog();
    EXPECT_TRUE(second.plugin->DeSerialize(xml));
    // The component's bytes go to the component and, as its state, to the
    // controller; then the controller's own.
    const std::vector<std::string> calls =
        LogStartingWith(*second.probe, {"component setState", "controller setComponentState", "controller setState"});
    // Only the start of each line is compared. The trailing space closes the call's name, and
    // whatever the log adds after it may vary with the state.
    const std::vector<std::string> order = {"component setState ", "controller setComponentState ",
                                            "controller setState "};
    ASSERT_EQ(calls.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(calls[i].compare(0, order[i].size(), order[i]), 0) << calls[i];
    EXPECT_TRUE(second.Processor().IsBypassed());
    // Given in the parameter's own units. The comparison allows a few units in the last place, as
    // the value may be rounded on its way through the saved state.
    EXPECT_DOUBLE_EQ(second.Processor().GetParams().GetItem(2).GetValue(), 1234.5);
    EXPECT_EQ(SavedText(*second.plugin), text);
}

// One plug-in serves all cases. A full record needs its keys to succeed, an incremental one may
// lack them. A false result does not mean nothing happened: without "bypassed" the restore reports
// failure, yet the chunk still reaches the component and the controller.
TEST(VST3PluginAdapterTest, RestoringSucceedsWithItsThreeKeysOrInAnIncrementalStream)
{
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    const struct
    {
        const char* name;
        bool incremental;
        // The first three choose which keys the record gets; emptyChunk writes the chunk's key
        // with a length of 0.
        bool version, bypassed, chunk, emptyChunk;
        bool result;
        // The 3 in the expected lines matches the three bytes of "C 1" written below.
        std::vector<std::string> calls;
    } cases[] = {
        {"whole", false, true, true, true, false, true, {"component setState 3", "controller setComponentState 3"}},
        {"without bypass", false, true, false, true, false, false,
         {"component setState 3", "controller setComponentState 3"}},
        {"without chunk", false, true, true, false, false, false, {}},
        // A chunk that is there but empty counts as read and changes nothing.
        {"empty chunk", false, true, true, true, true, true, {}},
        {"bypass alone, incremental", true, false, true, false, false, true, {}},
        {"nothing, incremental", true, false, false, false, false, true, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Undoes the bypass of the previous case, which would otherwise look like a value restored
        // by this one.
        params.Processor().SetBypass(false);
        CIncrementalMemDataObject record(nullptr, c.incremental, nullptr);
        if (c.version)
            record.WriteInt32("version", 1);
        if (c.bypassed)
            record.WriteBool("bypassed", true);
        if (c.chunk)
            record.WriteData("chunk", "C 1", c.emptyChunk ? 0 : 3);
        params.probe->ClearLog();
        EXPECT_EQ(params.plugin->DeSerialize(record), c.result);
        // The prefix "controller set" matches both setComponentState and setState. As no record
        // here has a controller chunk, a stray setState would show up as an extra line.
        EXPECT_EQ(LogStartingWith(*params.probe, {"component setState", "controller set"}), c.calls);
        // c.bypassed can serve as the expected value because the record, when it has the key,
        // holds true, and the bypass was switched off before.
        EXPECT_EQ(params.Processor().IsBypassed(), c.bypassed) << "the bypass only when the record holds it";
    }
}

TEST(VST3PluginAdapterTest, AKeptRecordIsWrittenBackUnchanged)
{
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    params.Processor().SetBypass(true);
    bool saved = false;
    const std::string text = SavedText(*params.plugin, &saved);
    ASSERT_TRUE(saved);
    CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
    ASSERT_TRUE(params.plugin->Serialize(xml));
    // Holds a record without any plug-in behind it, reading and writing it through the same two
    // calls as the adapter.
    CVST3StateData kept;
    EXPECT_TRUE(kept.DeSerialize(xml));
    // Every value comes back as it was read.
    CXmlDataObject written("Plugin", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(kept.Serialize(written));
    for (const char* key : {"version", "bypassed", "chunk", "controllerChunk"})
    {
        SCOPED_TRACE(key);
        std::string values[2];
        const Serialization::IReadDataStream* streams[2] = {&xml, &written};
        for (int s = 0; s < 2; ++s)
        {
            void* bytes = nullptr;
            unsigned int count = 0;
            std::int32_t number = 0;
            bool flag = false;
            // The key's type is not known here, so the readers are tried in turn and the first
            // that succeeds supplies the text. Both streams take the same path, which keeps the
            // two results comparable.
            if (streams[s]->ReadNewData(key, bytes, count))
                values[s].assign(static_cast<const char*>(bytes), count);
            else if (streams[s]->ReadInt32(key, number))
                values[s] = std::to_string(number);
            else if (streams[s]->ReadBool(key, flag))
                values[s] = flag ? "true" : "false";
            // ReadNewData leaves the buffer to the caller. The pointer is still null if nothing
            // was allocated, and deleting null does nothing.
            delete[] static_cast<char*>(bytes);
        }
        // Without this, a key that neither stream could read would pass as two equal empty
        // strings.
        EXPECT_FALSE(values[0].empty());
        EXPECT_EQ(values[1], values[0]);
    }

    // A full record without a key forgets it; an incremental one keeps it.
    CIncrementalMemDataObject partial(nullptr, true, nullptr);
    partial.WriteBool("bypassed", false);
    EXPECT_TRUE(kept.DeSerialize(partial));
    EXPECT_TRUE(kept.GetData().HasValue("controllerChunk"));
    // Starts as the opposite of the stored value, so the check below proves that the read took
    // place.
    bool bypassed = true;
    EXPECT_TRUE(kept.GetData().ReadBool("bypassed", bypassed));
    EXPECT_FALSE(bypassed);
    CMemDataObject full;
    full.WriteInt32("version", 1);
    full.WriteBool("bypassed", true);
    // Fails for want of a chunk but still replaces the kept record: the old chunk and
    // controllerChunk are gone and the new version is in.
    EXPECT_FALSE(kept.DeSerialize(full));
    EXPECT_FALSE(kept.GetData().HasValue("chunk"));
    EXPECT_FALSE(kept.GetData().HasValue("controllerChunk"));
    EXPECT_TRUE(kept.GetData().HasValue("version"));
}

TEST(VST3PluginAdapterTest, AViewThatTakesNoNativeParentGivesNoEditorAndGoesAtOnce)
{
    // The probe is fetched and its log cleared before the plug-in is created, so the log covers
    // the instance's whole life.
    ITestVST3PluginProbe* probe = VST3ProbeOf("VST3TestParams");
    const Steinberg::FUID id = VST3ClassOf("VST3TestParams");
    probe->ClearLog();
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    EXPECT_EQ(params.plugin->GetEditor(), nullptr);
    // Read while the plug-in is still loaded, so "view released" must come from GetEditor itself
    // and not from the adapter's destruction.
    const std::vector<std::string> log = LogStartingWith(*probe, {"controller createView", "view"});
    EXPECT_EQ(log, (std::vector<std::string>{"controller createView editor", "view released"}));
    (void)id;
}

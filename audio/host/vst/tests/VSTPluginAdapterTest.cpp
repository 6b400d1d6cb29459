/*
 * Checks CVSTPluginAdapter on several test plug-ins: product info, categories, programs and, above
 * all, the saved record. Serialize writes version, bypass and unique id, then a chunk or the
 * parameters, then the program; DeSerialize applies such a record, and the probe's log shows which
 * calls reached the plug-in and in what order. The record's version and the kind of stream, full
 * or incremental, decide which keys are asked for and whether a missing one is a failure. The last
 * test does the same for CVSTStateData, which keeps a record without a plug-in.
 */
#include <gtest/gtest.h>

#include "audio/host/vst/VSTModule.h"
#include "audio/host/vst/tests/support/TestPlugins.h"
#include "serialization/IncrementalMemoryDataObject.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/XMLDataObject.h"

#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::VSTHost;
using Tavrel::Serialization::CIncrementalMemDataObject;
using Tavrel::Serialization::CMemDataObject;
using Tavrel::Serialization::CXmlDataObject;
using Tavrel::Testing::CNamesStream;
using Tavrel::Testing::LogOf;
using Tavrel::Testing::LogStartingWith;
using Tavrel::Testing::ProbeOf;
using Tavrel::Testing::SavedText;
using Tavrel::Testing::TestPluginPath;

namespace {

// The caller owns the plug-in. Loading can give null, so the tests assert on the result before
// using it.
std::unique_ptr<CVSTPluginAdapter> Load(const std::string& name)
{
    return std::unique_ptr<CVSTPluginAdapter>(CreateVSTPlugin(TestPluginPath(name).c_str(), 0));
}

} // namespace

TEST(VSTPluginAdapterTest, TheProductInfoComesFromThePluginWithTheFileNameAsFallback)
{
    const struct
    {
        const char* file;
        const char* name;
        const char* vendor;
        const char* description;
        int category;
    } cases[] = {
        {"VSTTestGain", "Test Gain", "Tavrel Tests", "Test Suite", 2},
        {"VSTTestEcho", "Test Echo", "Tavrel Tests", "Test Suite", 10}, // an effect flagged as a synth
        {"VSTTestParams", "Test Params", "Tavrel Tests", "Test Suite", 1},
        {"VSTTestLatency", "VSTTestLatency", "Tavrel Tests", "Test Suite", 14}, // no name, an unknown category
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::unique_ptr<CVSTPluginAdapter> plugin = Load(c.file);
        ASSERT_NE(plugin, nullptr);
        const Audio::DSP::IConstFilterProductInfo& info = plugin->GetProductInfo();
        EXPECT_STREQ(info.GetName(), c.name);
        EXPECT_STREQ(info.GetVendor(), c.vendor);
        EXPECT_STREQ(info.GetCopyright(), c.vendor);
        EXPECT_STREQ(info.GetComment(), c.description);
        EXPECT_EQ(info.GetCategory(), c.category);
    }
}

TEST(VSTPluginAdapterTest, CategoriesMapOntoTheFrameworksAndASynthIsAnInstrument)
{
    // The position in the table is the plug-in's category: category 1 gives 2, and category 6
    // gives 7. With the synth flag the category no longer matters and the result is 10.
    const int expected[] = {13, 2, 10, 0, 1, 14, 7, 14, 14, 14, 14, 11};
    for (int category = 0; category < 12; ++category)
    {
        EXPECT_EQ(CVSTPluginAdapter::MapCategory(category, false), expected[category]) << category;
        EXPECT_EQ(CVSTPluginAdapter::MapCategory(category, true), 10) << category;
    }
    // Values outside the table get 14, the same result as categories 5 and 7 to 10.
    for (VstIntPtr other : {-1, 12, 1000})
        EXPECT_EQ(CVSTPluginAdapter::MapCategory(other, false), 14) << other;
}

TEST(VSTPluginAdapterTest, ProgramsArePresetsNamedByThePlugin)
{
    std::unique_ptr<CVSTPluginAdapter> params = Load("VSTTestParams");
    ASSERT_NE(params, nullptr);
    Containers::IVector<Audio::Plugin::IPreset>* programs = params->GetPrograms();
    ASSERT_NE(programs, nullptr);
    ASSERT_EQ(programs->GetCount(), 3);
    const char* names[] = {"Init", "Warm", "Bright"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(programs->GetItem(i).GetName(), names[i]);
    Testing::ITestPluginProbe* probe = ProbeOf("VSTTestParams");
    // Reading the names may have left calls in the log, so it is cleared to show just what Load
    // sends.
    probe->ClearLog();
    EXPECT_TRUE(programs->GetItem(2).Load());
    EXPECT_EQ(LogOf(*probe), std::vector<std::string>{"effSetProgram 2"});
    // Asks the plug-in itself, so the switch is seen to have happened and not merely to have been
    // sent.
    EXPECT_EQ(params->GetEffect()->dispatcher(params->GetEffect(), effGetProgram, 0, 0, nullptr, 0.0f), 2);

    // Three programs have the indices 0 to 2, so 3 is the first one past the end. That preset and
    // a default-made one must refuse to load without a call showing up in the log.
    CVSTPreset beyond(params->GetEffect(), 3);
    CVSTPreset none;
    probe->ClearLog();
    EXPECT_FALSE(beyond.Load());
    EXPECT_FALSE(none.Load());
    EXPECT_STREQ(none.GetName(), "");
    EXPECT_EQ(probe->GetLogCount(), 0);

    std::unique_ptr<CVSTPluginAdapter> gain = Load("VSTTestGain");
    ASSERT_NE(gain, nullptr);
    // A plug-in without programs still gives a vector, an empty one, so callers can ask for its
    // count.
    EXPECT_EQ(gain->GetPrograms()->GetCount(), 0);
}

// The names are compared in the order of writing. VSTTestParams has four parameters, yet its
// record holds no p0 to p3, because the chunk stands in for them. VSTTestEcho writes neither a
// chunk nor parameters.
TEST(VSTPluginAdapterTest, TheRecordHoldsAChunkOrTheParametersBetweenIdentityAndProgram)
{
    const struct
    {
        const char* file;
        std::vector<std::string> names;
    } cases[] = {
        {"VSTTestParams", {"version", "bypassed", "uniqueID", "chunk", "programNumber", "programName"}},
        {"VSTTestGain", {"version", "bypassed", "uniqueID", "p0", "programNumber", "programName"}},
        {"VSTTestEcho", {"version", "bypassed", "uniqueID", "programNumber", "programName"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::unique_ptr<CVSTPluginAdapter> plugin = Load(c.file);
        ASSERT_NE(plugin, nullptr);
        CNamesStream stream;
        EXPECT_TRUE(plugin->Serialize(stream));
        EXPECT_EQ(stream.names, c.names);
    }
}

TEST(VSTPluginAdapterTest, APluginThatGivesNoChunkFailsTheSaveAndWritesNoChunk)
{
    std::unique_ptr<CVSTPluginAdapter> plugin = Load("VSTTestParams");
    ASSERT_NE(plugin, nullptr);
    Testing::ITestPluginProbe* probe = ProbeOf("VSTTestParams");
    for (int mode : {1, 2}) // a null buffer, no bytes
    {
        SCOPED_TRACE(mode);
        probe->SetChunkMode(mode);
        // A new record for each mode, so that no chunk from another save can be found in it.
        CMemDataObject record;
        EXPECT_FALSE(plugin->Serialize(record));
        EXPECT_FALSE(record.HasValue("chunk"));
        EXPECT_TRUE(record.HasValue("programName")) << "the rest is still written";
    }
    // The probe belongs to the module and not to this plug-in object, so a mode left set could
    // reach later tests. The save that follows also shows that the failed ones left the plug-in
    // able to save.
    probe->SetChunkMode(0);
    CMemDataObject record;
    EXPECT_TRUE(plugin->Serialize(record));
    EXPECT_TRUE(record.HasValue("chunk"));
}

TEST(VSTPluginAdapterTest, SaveLoadSaveGivesTheSameText)
{
    for (const char* file : {"VSTTestParams", "VSTTestGain"})
    {
        SCOPED_TRACE(file);
        std::unique_ptr<CVSTPluginAdapter> source = Load(file);
        ASSERT_NE(source, nullptr);
        Audio::Plugin::IAudioProcessor& processor = source->GetAudioProcessor();
        // 0.3125 is 5/16, exact in float, so it comes back unchanged from the plug-in and from the
        // text.
        processor.GetParams().GetItem(0).SetValue(0.3125);
        // Freshly loaded plug-ins are at program 0, so for VSTTestParams program 1 shows whether
        // the program travels with the record.
        source->GetEffect()->dispatcher(source->GetEffect(), effSetProgram, 0, 1, nullptr, 0.0f);
        processor.SetBypass(true);
        const std::string first = SavedText(*source);
        // The source goes before the target is loaded, so the text is all that links the two.
        source.reset();

        std::unique_ptr<CVSTPluginAdapter> target = Load(file);
        ASSERT_NE(target, nullptr);
        CXmlDataObject xml("Plugin", Serialization::kXmlModeAttributes);
        ASSERT_TRUE(xml.LoadFromString(first.c_str(), first.size()));
        EXPECT_TRUE(target->DeSerialize(xml));
        EXPECT_TRUE(target->GetAudioProcessor().IsBypassed());
        EXPECT_EQ(target->GetAudioProcessor().GetParams().GetItem(0).GetValue(), 0.3125);
        EXPECT_EQ(SavedText(*target), first);
    }
}

// Selecting a program can replace a plug-in's parameter values, so the saved parameters have to
// come last or they would be lost. With a chunk the order is different: the chunk goes first, then
// the program and its name.
TEST(VSTPluginAdapterTest, ReadingAppliesTheProgramBeforeTheParameters)
{
    std::unique_ptr<CVSTPluginAdapter> gain = Load("VSTTestGain");
    ASSERT_NE(gain, nullptr);
    Testing::ITestPluginProbe* probe = ProbeOf("VSTTestGain");
    CMemDataObject record;
    ASSERT_TRUE(gain->Serialize(record));
    // The adapter stops a value that the plug-in already holds, so p0 is changed to make
    // setParameter show up in the log.
    record.WriteDouble("p0", 0.25);
    probe->ClearLog();
    EXPECT_TRUE(gain->DeSerialize(record));
    EXPECT_EQ(LogStartingWith(*probe, {"effSet", "setParameter"}),
              (std::vector<std::string>{"effSetBypass 0", "effSetProgram 0", "effSetProgramName ",
                                        "setParameter 0 0.25"}));

    std::unique_ptr<CVSTPluginAdapter> params = Load("VSTTestParams");
    ASSERT_NE(params, nullptr);
    Testing::ITestPluginProbe* paramsProbe = ProbeOf("VSTTestParams");
    CMemDataObject chunkRecord;
    ASSERT_TRUE(params->Serialize(chunkRecord));
    paramsProbe->ClearLog();
    EXPECT_TRUE(params->DeSerialize(chunkRecord));
    const std::vector<std::string> calls = LogStartingWith(*paramsProbe, {"effSet"});
    // The list has no effSetBypass, unlike the one for VSTTestGain. The assert guards the indexing
    // below.
    ASSERT_EQ(calls.size(), 3u);
    // Compares just the 13 characters of "effSetChunk 0"; what the log adds after them is left
    // open.
    EXPECT_EQ(calls[0].compare(0, 13, "effSetChunk 0"), 0) << calls[0];
    EXPECT_EQ(calls[1], "effSetProgram 0");
    EXPECT_EQ(calls[2], "effSetProgramName Init");
}

// A wrong unique id stops the reading after the bypass, whatever the stream. A missing id does
// not: the values are applied, and the missing keys, uniqueID and programName, make just the full
// stream report failure.
TEST(VSTPluginAdapterTest, AForeignRecordAppliesOnlyTheBypassAndAPartialOneFailsOnlyInAFullStream)
{
    std::unique_ptr<CVSTPluginAdapter> gain = Load("VSTTestGain");
    ASSERT_NE(gain, nullptr);
    Testing::ITestPluginProbe* probe = ProbeOf("VSTTestGain");
    const struct
    {
        const char* name;
        bool incremental;
        bool writeUniqueID;
        std::int32_t uniqueID;
        bool result;
        std::vector<std::string> calls;
    } cases[] = {
        {"foreign id", false, true, 1234, false, {"effSetBypass 1"}},
        {"foreign id, incremental", true, true, 1234, false, {"effSetBypass 1"}},
        {"no id", false, false, 0, false, {"effSetBypass 1", "effSetProgram 0", "setParameter 0 0.75"}},
        {"no id, incremental", true, false, 0, true, {"effSetBypass 1", "effSetProgram 0", "setParameter 0 0.75"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Puts the plug-in back to a state that differs from the record. Otherwise the bypass and
        // the 0.75 left by one case would already be in place for the next, and its calls could be
        // missing from the log.
        gain->GetAudioProcessor().SetBypass(false);
        gain->GetAudioProcessor().GetParams().GetItem(0).SetValue(1.0);
        CIncrementalMemDataObject record(nullptr, c.incremental, nullptr);
        record.WriteInt32("version", 2);
        record.WriteBool("bypassed", true);
        if (c.writeUniqueID)
            record.WriteInt32("uniqueID", c.uniqueID);
        record.WriteDouble("p0", 0.75);
        record.WriteInt32("programNumber", 0);
        probe->ClearLog();
        EXPECT_EQ(gain->DeSerialize(record), c.result);
        EXPECT_EQ(LogStartingWith(*probe, {"effSet", "setParameter"}), c.calls);
        EXPECT_TRUE(gain->GetAudioProcessor().IsBypassed());
    }
}

// Version 2 restores a whole bank (index 0 of effSetChunk) and then the program; version 1
// restores a single program (index 1) and leaves the program keys unread.
TEST(VSTPluginAdapterTest, TheRecordsVersionDecidesTheChunkKindAndWhetherTheProgramIsRead)
{
    std::unique_ptr<CVSTPluginAdapter> params = Load("VSTTestParams");
    ASSERT_NE(params, nullptr);
    Testing::ITestPluginProbe* probe = ProbeOf("VSTTestParams");
    CMemDataObject saved;
    ASSERT_TRUE(params->Serialize(saved));
    const struct
    {
        const char* name;
        bool incremental;
        int version; // 0: not written
        std::int32_t stateVersion;
        const char* chunkCall;
        bool programRead;
    } cases[] = {
        {"version 2", false, 2, 2, "effSetChunk 0", true},
        {"version 1", false, 1, 1, "effSetChunk 1", false},
        {"no version, full", false, 0, 1, "effSetChunk 1", false},
        {"no version, incremental, after 1", true, 0, 1, "effSetChunk 1", false},
    };
    // The cases share one plug-in, and their order matters. The last record is incremental and has
    // no version, so the state version stays as it was; it is 1 because the cases before it left
    // it there.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CIncrementalMemDataObject record(nullptr, c.incremental, nullptr);
        // The copy includes the program keys, so when they are not applied it is the version that
        // kept them out, not their absence.
        ASSERT_TRUE(saved.CopyTo(record));
        if (c.version == 0)
            record.RemoveValue("version");
        else
            record.WriteInt32("version", c.version);
        probe->ClearLog();
        params->DeSerialize(record);
        EXPECT_EQ(params->GetStateVersion(), c.stateVersion);
        const std::vector<std::string> calls = LogStartingWith(*probe, {"effSet"});
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].compare(0, 13, c.chunkCall), 0) << calls[0];
        // The chunk is the first effSet call; a further one means that the program was read.
        EXPECT_EQ(calls.size() > 1, c.programRead);
    }
}

// Parameters are taken from p0 upwards until a key is missing. With p0 to p3 and p5 in the record,
// the missing p4 ends the list, so p5 is not kept.
TEST(VSTPluginAdapterTest, AKeptRecordCopiesTheKeysOfItsVersionAndEndsTheParametersWhereTheRecordDoes)
{
    CMemDataObject parameters;
    parameters.WriteInt32("version", 2);
    parameters.WriteBool("bypassed", false);
    parameters.WriteInt32("uniqueID", 77);
    for (const char* key : {"p0", "p1", "p2", "p3", "p5"})
        parameters.WriteDouble(key, 0.5);
    parameters.WriteInt32("programNumber", 1);
    parameters.WriteString("programName", "Warm");

    CVSTStateData kept;
    EXPECT_TRUE(kept.DeSerialize(parameters));
    for (const char* key : {"version", "bypassed", "uniqueID", "p0", "p1", "p2", "p3", "programNumber", "programName"})
        EXPECT_TRUE(kept.GetData().HasValue(key)) << key;
    EXPECT_FALSE(kept.GetData().HasValue("p5"));

    // A shorter record from a full stream leaves no parameter of the
    // longer one behind.
    CMemDataObject shorter;
    shorter.WriteInt32("version", 2);
    shorter.WriteBool("bypassed", true);
    shorter.WriteInt32("uniqueID", 77);
    shorter.WriteDouble("p0", 0.25);
    EXPECT_FALSE(kept.DeSerialize(shorter)) << "no program keys in a version 2 record";
    EXPECT_TRUE(kept.GetData().HasValue("p0"));
    for (const char* key : {"p1", "p2", "p3", "programNumber", "programName"})
        EXPECT_FALSE(kept.GetData().HasValue(key)) << key;

    // Version 1 does not ask for the program keys.
    CMemDataObject old;
    old.WriteInt32("version", 1);
    old.WriteBool("bypassed", true);
    old.WriteInt32("uniqueID", 77);
    unsigned char bytes[] = {1, 2, 3};
    old.WriteData("chunk", bytes, 3);
    CVSTStateData chunked;
    EXPECT_TRUE(chunked.DeSerialize(old));
    EXPECT_TRUE(chunked.GetData().HasValue("chunk"));

    // What is kept is written back unchanged.
    CXmlDataObject first("Plugin", Serialization::kXmlModeAttributes);
    CXmlDataObject second("Plugin", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(kept.Serialize(first));
    CVSTStateData copy;
    // By now kept holds the shorter record, without program keys, so the result of this read is
    // not checked; the two texts are what counts.
    copy.DeSerialize(first);
    EXPECT_TRUE(copy.Serialize(second));
    // PrintToString hands over arrays that are freed with delete[] below.
    char* a = nullptr;
    char* b = nullptr;
    first.PrintToString(a);
    second.PrintToString(b);
    EXPECT_STREQ(a, b);
    delete[] a;
    delete[] b;

    // An incremental stream without keys keeps everything and succeeds.
    CIncrementalMemDataObject nothing(nullptr, true, nullptr);
    EXPECT_TRUE(kept.DeSerialize(nothing));
    EXPECT_TRUE(kept.GetData().HasValue("uniqueID"));
}

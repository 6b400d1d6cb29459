// Presets and the program list of the plug-in core: one numbering over the
// factory programs and the user preset files, the user banks that MIDI bank
// select and program change address, preset files in and out, the user
// default, and stepping through the list.

#include "audio/plugin/tests/support/FaceFixture.h"

#include "audio/dsp/LegacyPresets.h"
#include "audio/dsp/ParamValueVectors.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "serialization/tests/support/OtherXmlReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <string>
#include <vector>

using namespace Tavrel::Audio;
using namespace Tavrel::Audio::Plugin;
using namespace Tavrel::Audio::Plugin::Testing;

namespace {

// A test filter that defines programs of its own.
class CLegacyFilter : public CTestFilter
{
public:
    CLegacyFilter(const CTestFilterShape& shape, const DSP::CLegacyPresets& presets)
        : CTestFilter(shape), m_presets(presets)
    {
    }
    const DSP::ILegacyPresets& GetLegacyPresets() const override { return m_presets; }

private:
    DSP::CLegacyPresets m_presets;
};

// The value preset `index` of the numbering gives host parameter 1.
double ValueOf(int index) { return 0.5 + index; }

class PresetsTest : public CFaceFixture
{
protected:
    void Write(const std::string& folder, const std::string& name, double value)
    {
        std::filesystem::create_directories(folder);
        WriteText(folder + name, PresetWithFirstParam(value));
    }

    // Five factory presets F0 to F4; in the user folder a sub-folder "A" with
    // two presets, an empty sub-folder "B" and three presets of its own,
    // made in an order unlike the names'. Indices 0 to 9, each preset giving
    // ValueOf(index).
    void MakeBankLayout()
    {
        for (int i = 4; i >= 0; --i)
            Write(FactoryFolder(), "F" + std::to_string(i) + ".preset", ValueOf(i));
        Write(UserFolder(), "u3.preset", ValueOf(9));
        std::filesystem::create_directories(UserFolder() + "B");
        Write(UserFolder(), "u1.preset", ValueOf(7));
        Write(UserFolder() + "A/", "a2.preset", ValueOf(6));
        Write(UserFolder(), "u2.preset", ValueOf(8));
        Write(UserFolder() + "A/", "a1.preset", ValueOf(5));
    }

    std::vector<int> BankStarts()
    {
        const Tavrel::Core::Array<int> starts = Core().GetBankStarts();
        std::vector<int> result;
        for (int i = 0; i < starts.GetSize(); ++i)
            result.push_back(starts[i]);
        return result;
    }

    std::vector<std::string> UserNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Core().GetPresetFiles().GetCount(); ++i)
            names.push_back(Core().GetPresetFiles().GetItem(i).GetName());
        return names;
    }
};

// Sub-folders first (each a bank, even an empty one), then the folder's own
// files as one more bank; every list in name order.
TEST_F(PresetsTest, UserBanksFollowTheFolderLayout)
{
    MakeBankLayout();
    Build();
    ASSERT_EQ(Core().GetPrograms()->GetCount(), 5);
    EXPECT_STREQ(Core().GetPrograms()->GetItem(0).GetName(), "F0");
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"a1", "a2", "u1", "u2", "u3"}));
    EXPECT_EQ(BankStarts(), (std::vector<int>{5, 7, 7}));

    const Tavrel::Containers::IFolder<int>& user = Core().GetUserPresets();
    EXPECT_STREQ(user.GetName(), "User Presets");
    ASSERT_EQ(user.GetSubFolders().GetCount(), 2);
    EXPECT_STREQ(user.GetSubFolders().GetItem(0).GetName(), "A");
    EXPECT_EQ(user.GetSubFolders().GetItem(0).GetItems().GetCount(), 2);
    EXPECT_EQ(user.GetSubFolders().GetItem(1).GetItems().GetCount(), 0);
    ASSERT_EQ(user.GetItems().GetCount(), 3);
    EXPECT_EQ(user.GetItems().GetItem(0), 2) << "items are positions in the flat list";
    EXPECT_STREQ(Core().GetFactoryPresets().GetName(), "Factory Presets");
}

// A large presets folder is scanned in one pass over its entries: every
// list (files, tree items, sub-folders, bank starts) grows by doubling, so
// each preset costs a few allocations however many there are. Growing the
// lists one entry at a time copied every earlier entry for each new one.
TEST_F(PresetsTest, ScanningManyPresetsCostsAFewAllocationsEach)
{
    struct
    {
        const char* layout;
        int folders;
        int presetsPerFolder;
        int ownPresets;
    } cases[] = {{"one flat folder", 0, 0, 3000}, {"one preset per sub-folder", 1500, 1, 0}, {"both", 300, 4, 300}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layout);
        const std::string folder = root + "/scale " + c.layout + "/";
        std::filesystem::create_directories(folder);
        const std::string text = PresetWithFirstParam(1.0);
        char name[32];
        for (int f = 0; f < c.folders; ++f)
        {
            std::snprintf(name, sizeof name, "F%04d/", f);
            std::filesystem::create_directories(folder + name);
            for (int i = 0; i < c.presetsPerFolder; ++i)
                WriteText(folder + name + std::to_string(i) + ".preset", text);
        }
        for (int i = 0; i < c.ownPresets; ++i)
        {
            std::snprintf(name, sizeof name, "P%04d.preset", i);
            WriteText(folder + name, text);
        }
        const int presets = c.folders * c.presetsPerFolder + c.ownPresets;

        CPresetFolder tree("User Presets");
        CXMLPresetFiles files;
        Tavrel::Core::Array<int> starts;
        Tavrel::Testing::CScopedAllocationCounter counter;
        const int found = CAudioPluginInternalsBase::ScanPresetFolder(folder.c_str(), tree, files, nullptr, 7, &starts);
        const long long allocations = counter.GetCount();
        ASSERT_EQ(found, presets);
        EXPECT_EQ(files.GetCount(), presets);
        EXPECT_EQ(starts.GetSize(), c.folders + (c.ownPresets > 0 ? 1 : 0));
        EXPECT_EQ(tree.GetSubFoldersCount(), c.folders);
        if (c.ownPresets > 0)
        {
            std::snprintf(name, sizeof name, "P%04d", c.ownPresets - 1);
            EXPECT_STREQ(files.GetItem(presets - 1).GetName(), name) << "the folder's own files come last";
        }
        EXPECT_LT(allocations, 40LL * (presets + c.folders)) << "allocations for " << presets << " presets";
        // The entries are still in name order and numbered from the offset.
        for (int i = 0; i < presets; ++i)
            ASSERT_EQ(files.GetStorage()[i].GetIndex(), i + 7);
    }
}

TEST_F(PresetsTest, ProgramChangesAddressTheNumberingByBank)
{
    MakeBankLayout();
    Build();
    struct
    {
        int bank, program;
        int index; // -1: nothing selected
        int bankAfter;
    } const cases[] = {
        {0, 3, 3, 0},   {0, 5, -1, 0},  {1, 0, 5, 1},   {1, 1, 6, 1},  {1, 2, -1, 0}, {2, 0, -1, 0},
        {3, 0, 7, 3},   {3, 2, 9, 3},   {3, 3, -1, 0},  {4, 0, -1, 0}, {-1, 0, -1, 0}, {0, -1, -1, 0},
        {0, 2147483647, -1, 0}, {3, 2147483647, -1, 0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE("bank " + std::to_string(test.bank) + " program " + std::to_string(test.program));
        Core().ApplyProgramChange(0, 0);
        SetParam(1, 9.75);
        const int before = Core().GetCurrentProgram();
        const bool applied = Core().ApplyProgramChange(test.bank, test.program);
        EXPECT_EQ(applied, test.index >= 0);
        if (test.index < 0)
        {
            EXPECT_EQ(Core().GetCurrentProgram(), before);
            EXPECT_EQ(Param(1), 9.75);
            continue;
        }
        EXPECT_EQ(Core().GetCurrentProgram(), test.index);
        EXPECT_EQ(Param(1), ValueOf(test.index));
        EXPECT_EQ(Core().GetBank(), test.bankAfter);
    }
}

// Through the audio processor: bank select then program change on the
// program-change channel select the preset once the core has taken it.
TEST_F(PresetsTest, MIDIBankSelectThenProgramChangeLoadsThePreset)
{
    MakeBankLayout();
    config->GetDefaultSettings().SetProgramChangeChannel(0);
    Build();
    Processor().Init(44100.0, DSP::CAudioInitSettings());
    struct
    {
        int bankMSB; // -1: no bank select
        int program;
        int index;
    } const cases[] = {{3, 2, 9}, {1, 1, 6}, {0, 4, 4}, {-1, 1, 1}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.index);
        MIDI::CBufferMIDITarget events(4);
        if (test.bankMSB >= 0)
            events.SendEvent(MakeControlChange(1, 0, test.bankMSB));
        events.SendEvent(MakeProgramChange(1, test.program));
        RunMIDI(events);
        ASSERT_TRUE(WaitForProgramChange());
        EXPECT_EQ(Core().GetCurrentProgram(), test.index);
        EXPECT_EQ(Param(1), ValueOf(test.index));
    }
}

TEST_F(PresetsTest, NoSubFoldersAndNoPresetsMeanNoUserBanks)
{
    Write(FactoryFolder(), "Only.preset", 2.0);
    Build();
    EXPECT_TRUE(BankStarts().empty());
    EXPECT_FALSE(Core().ApplyProgramChange(1, 0));
    EXPECT_TRUE(Core().ApplyProgramChange(0, 0));
    EXPECT_EQ(Param(1), 2.0);
}

// Only names ending exactly in ".preset" are presets; a folder link lists
// as a file and so is not a bank.
TEST_F(PresetsTest, WhatCountsAsAPresetFile)
{
    for (const char* name : {"Mix.PRESET", "Mix.preset.bak", ".preset", "b.preset", "a.preset", "notes.txt"})
        Write(UserFolder(), name, 1.0);
    std::filesystem::create_directories(root + "/elsewhere");
    Write(root + "/elsewhere/", "far.preset", 1.0);
    std::filesystem::create_directory_symlink(root + "/elsewhere", UserFolder() + "link");
    Build();
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"", "a", "b"}));
    EXPECT_EQ(Core().GetUserPresets().GetSubFolders().GetCount(), 0);
    EXPECT_EQ(BankStarts(), (std::vector<int>{0}));
}

// A document that is not a preset would read as an empty state and reset
// everything: it is refused and nothing changes, no event fires.
TEST_F(PresetsTest, LoadingWhatIsNotAPresetChangesNothing)
{
    Build();
    const std::string kept = UserFolder() + "Kept.preset";
    SetParam(1, 3.0);
    ASSERT_TRUE(Core().SavePreset(kept.c_str()));
    SetParam(2, 4.0);
    struct
    {
        const char* what;
        const char* text; // null: no file
    } const cases[] = {
        {"settings file", "<?xml version=\"1.0\"?>\n<GlobalSettings version=\"1\"/>\n"},
        {"not well-formed", "<?xml version=\"1.0\"?>\n<Preset version=\"4\"><inputParams p1=\"7\">\n"},
        {"empty file", ""},
        {"no file", nullptr},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        const std::string path = root + "/candidate.preset";
        std::filesystem::remove(path);
        if (test.text != nullptr)
            WriteText(path, test.text);
        CEventCounter changed(Core().GetPresetChangedEvent());
        EXPECT_FALSE(Core().LoadPreset(path.c_str()));
        EXPECT_EQ(changed.count, 0);
        EXPECT_EQ(Param(1), 3.0);
        EXPECT_EQ(Param(2), 4.0);
        EXPECT_EQ(Take(Core().GetCurrentPresetName()), "Kept");
        EXPECT_EQ(Take(Core().GetCurrentPresetFilePath()), kept);
    }
}

// Each refusal says why, as it follows the file's name in a message; a pipe
// is refused without waiting for a writer, a deep document as too deep.
TEST_F(PresetsTest, ARefusedPresetSaysWhy)
{
    Build();
    std::string deep = "<Preset>";
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    struct
    {
        const char* what;
        std::string text;
        const char* reason;
    } const cases[] = {
        {"settings file", "<?xml version=\"1.0\"?>\n<GlobalSettings version=\"1\"/>\n",
         "is not a preset: its root element is \"GlobalSettings\", not \"Preset\""},
        {"not well-formed", "<?xml version=\"1.0\"?>\n<Preset version=\"4\">\n<inputParams p1=\"7\" p1=\"8\"/>",
         "is not well-formed XML (line 3)"},
        {"too deep", deep, "nests its elements too deep (more than 100 levels) (line 1)"},
        {"empty", "", "holds no XML element"},
        {"no file", "", "cannot be read"},
        {"pipe", "", "is not a regular file"},
        {"folder", "", "is not a regular file"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        const std::string path = root + "/candidate " + test.what;
        const std::string what = test.what;
        if (what == "pipe")
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else if (what == "folder")
            std::filesystem::create_directories(path);
        else if (what != "no file")
            WriteText(path, test.text);
        Tavrel::Core::CCharString refusal;
        CEventCounter changed(Core().GetPresetChangedEvent());
        EXPECT_FALSE(Core().LoadPresetFile(path.c_str(), refusal));
        EXPECT_STREQ(refusal.GetString(), test.reason);
        EXPECT_EQ(changed.count, 0);
    }
}

// A program name with bytes that are no text (a file named so, an older
// preset that stored them raw) is saved as a well-formed document, which
// another reader reads, and which reads back, and saves again, as written.
TEST_F(PresetsTest, ABadlyEncodedProgramNameIsSavedWellFormed)
{
    Build();
    const std::string kReplaced = "Bad \xEF\xBF\xBD\xEF\xBF\xBD name \xEF\xBF\xBD";
    const std::string old = root + "/old.preset";
    WriteText(old, "<?xml version=\"1.0\"?>\n<Preset version=\"4\" progName=\"Bad \xff\xfe name \x01\"/>\n");
    ASSERT_TRUE(Core().LoadPreset(old.c_str()));
    EXPECT_EQ(Take(Core().GetCurrentPresetName()), "Bad \xff\xfe name \x01") << "read as it was stored";

    struct
    {
        const char* how;
        std::string path;
    } const saves[] = {{"the loaded name", ""}, {"a file named so", root + "/Bad \xff\xfe name \x01.preset"}};
    for (const auto& save : saves)
    {
        SCOPED_TRACE(save.how);
        ASSERT_TRUE(Core().LoadPreset(old.c_str()));
        std::string path = save.path;
        if (path.empty())
        {
            // Written as a host's chunk is: the name the state holds.
            path = root + "/saved.preset";
            Tavrel::Serialization::CXmlDataObject xml("Preset", Tavrel::Serialization::kXmlModeAttributes);
            ASSERT_TRUE(Core().Serialize(xml));
            ASSERT_TRUE(xml.SaveToFile(path.c_str()));
        }
        else
        {
            ASSERT_TRUE(Core().SavePreset(path.c_str()));
        }
        const std::string written = ReadText(path);
        const Tavrel::Testing::COtherXmlRead other = Tavrel::Testing::ReadWithOtherXmlReader(written);
        ASSERT_TRUE(other.wellFormed) << other.error << "\n" << written;
        EXPECT_EQ(other.attributes.at("Preset/progName"), kReplaced);

        ASSERT_TRUE(Core().LoadPreset(path.c_str()));
        EXPECT_EQ(Take(Core().GetCurrentPresetName()), kReplaced);
        const std::string again = root + "/again.preset";
        Tavrel::Serialization::CXmlDataObject xml("Preset", Tavrel::Serialization::kXmlModeAttributes);
        ASSERT_TRUE(Core().Serialize(xml));
        ASSERT_TRUE(xml.SaveToFile(again.c_str()));
        EXPECT_EQ(ReadText(again), written);
    }
}

// Reading never stops early: unknown keys are skipped, values out of range
// are clamped, missing ones go to their defaults.
TEST_F(PresetsTest, UnknownKeysAreIgnoredAndOutOfRangeValuesClamped)
{
    CTestFilterShape shape;
    shape.params = 3;
    Build(shape);
    SetParam(3, 6.0);
    const std::string path = root + "/odd.preset";
    WriteText(path, "<?xml version=\"1.0\"?>\n<Preset version=\"4\" progName=\"Odd\" colour=\"red\">"
                    "<inputParams count=\"4\" p1=\"25\" p2=\"-4\" p9=\"1\" shade=\"2\"/><unknown a=\"1\"/></Preset>\n");
    CEventCounter changed(Core().GetPresetChangedEvent());
    EXPECT_TRUE(Core().LoadPreset(path.c_str()));
    EXPECT_EQ(Param(1), 10.0);
    EXPECT_EQ(Param(2), 0.0);
    EXPECT_EQ(Param(3), 1.0) << "absent: the default";
    EXPECT_EQ(Take(Core().GetCurrentPresetName()), "Odd");
    EXPECT_EQ(Take(Core().GetCurrentPresetFilePath()), path);
    EXPECT_EQ(changed.count, 2) << "once for the state's name, once for the path";
}

TEST_F(PresetsTest, ASavedPresetJoinsTheUserListAndNamesTheProgram)
{
    Write(FactoryFolder(), "F0.preset", 1.0);
    Build();
    ASSERT_TRUE(Core().ApplyProgramChange(0, 0));
    SetParam(1, 8.0);
    const std::string path = UserFolder() + "Mine.preset";
    CEventCounter changed(Core().GetPresetChangedEvent());
    EXPECT_TRUE(Core().SavePreset(path.c_str()));
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(Take(Core().GetCurrentPresetName()), "Mine");
    EXPECT_EQ(Take(Core().GetCurrentPresetFilePath()), path);
    EXPECT_EQ(Core().GetCurrentProgram(), 0) << "the index is kept";

    SetParam(1, 2.0);
    ASSERT_TRUE(Core().ApplyProgramChange(1, 0));
    EXPECT_EQ(Param(1), 8.0);
}

// A save that cannot write reports failure; the program is named after the
// file all the same, the event fires, and files already there stay.
TEST_F(PresetsTest, ASaveThatCannotWriteReportsFailure)
{
    Build();
    const std::string path = UserFolder() + "Mine.preset";
    SetParam(1, 8.0);
    ASSERT_TRUE(Core().SavePreset(path.c_str()));
    const std::string before = ReadText(path);
    SetParam(1, 2.0);
    const std::string nowhere = root + "/missing/folder/Lost.preset";
    CEventCounter changed(Core().GetPresetChangedEvent());
    EXPECT_FALSE(Core().SavePreset(nowhere.c_str()));
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(Take(Core().GetCurrentPresetName()), "Lost");
    EXPECT_EQ(Take(Core().GetCurrentPresetFilePath()), nowhere);
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"Mine"}));
}

// "Default.preset" directly in the user folder wins over the factory
// "Default"; one in a sub-folder does not count; clearing the user default
// falls back to the factory one, or else to every input's default.
TEST_F(PresetsTest, TheUserDefaultIsAppliedUntilItIsCleared)
{
    struct
    {
        bool factoryDefault;
        double afterClear;
    } const cases[] = {{true, 4.0}, {false, 1.0}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.factoryDefault);
        std::filesystem::remove_all(FactoryFolder());
        std::filesystem::remove_all(UserFolder());
        if (test.factoryDefault)
            Write(FactoryFolder(), "Default.preset", 4.0);
        Write(UserFolder() + "Sub/", "Default.preset", 9.0);
        Build();
        EXPECT_EQ(Param(1), test.afterClear) << "the sub-folder's Default is not the default";

        SetParam(1, 7.0);
        ASSERT_TRUE(Core().SaveUserDefault());
        Build();
        EXPECT_EQ(Param(1), 7.0) << "a new plug-in starts on the user default";

        Core().ClearUserDefault();
        EXPECT_FALSE(std::filesystem::exists(UserFolder() + "Default.preset"));
        SetParam(1, 9.5);
        EXPECT_TRUE(Core().LoadDefaultSettings());
        EXPECT_EQ(Param(1), test.afterClear);
    }
}

TEST_F(PresetsTest, NextAndPreviousWrapAround)
{
    for (int i = 0; i < 5; ++i)
        Write(FactoryFolder(), "F" + std::to_string(i) + ".preset", ValueOf(i));
    Write(UserFolder(), "u0.preset", ValueOf(5));
    Write(UserFolder(), "u1.preset", ValueOf(6));
    Build();
    ASSERT_EQ(Core().GetCurrentProgram(), -1);
    Core().SelectPreviousPreset();
    EXPECT_EQ(Core().GetCurrentProgram(), 6);
    EXPECT_EQ(Param(1), ValueOf(6));
    Core().SelectNextPreset();
    EXPECT_EQ(Core().GetCurrentProgram(), 0);
    EXPECT_EQ(Param(1), ValueOf(0));
    Core().SelectNextPreset();
    EXPECT_EQ(Core().GetCurrentProgram(), 1);
    EXPECT_EQ(Take(Core().GetCurrentPresetName()), "Default") << "the file names no program: the state's name wins";
}

// The filter's own programs are the program list, and the factory files
// are not read. Loading one turns "Bypass" off first; a standard program
// sets every parameter (0 beyond its values), a random one draws a value in
// range for every parameter whose value is not 0 and leaves the others.
TEST_F(PresetsTest, TheFiltersOwnProgramsAreTheProgramList)
{
    Write(FactoryFolder(), "Ignored.preset", 2.0);
    const double standard[] = {2.0, 3.0};
    const double random[] = {0.0, 1.0, 0.0};
    const DSP::CLegacyPreset programs[] = {
        DSP::CLegacyPreset(DSP::kLegacyPresetStandard, DSP::CParamsValues(2, standard), "Short"),
        DSP::CLegacyPreset(DSP::kLegacyPresetRandom, DSP::CParamsValues(3, random), "Dice"),
    };
    CTestFilterShape shape;
    shape.params = 3;
    BuildWith(new CLegacyFilter(shape, DSP::CLegacyPresets(2, programs)));
    ASSERT_EQ(Core().GetPrograms()->GetCount(), 2);
    EXPECT_STREQ(Core().GetPrograms()->GetItem(1).GetName(), "Dice");
    EXPECT_EQ(Core().GetFactoryPresets().GetItems().GetCount(), 2);

    SetParam(0, 1.0);
    ASSERT_TRUE(Core().ApplyProgramChange(0, 0));
    EXPECT_EQ(Param(0), 0.0);
    EXPECT_EQ(Param(1), 2.0);
    EXPECT_EQ(Param(2), 3.0);
    EXPECT_EQ(Param(3), 0.0);
    EXPECT_EQ(Take(Core().GetCurrentPresetName()), "Short");

    SetParam(0, 1.0);
    SetParam(1, 4.0);
    SetParam(2, 9.999);
    SetParam(3, 6.0);
    ASSERT_TRUE(Core().ApplyProgramChange(0, 1));
    EXPECT_EQ(Param(0), 0.0);
    EXPECT_EQ(Param(1), 4.0);
    EXPECT_NE(Param(2), 9.999);
    EXPECT_GE(Param(2), 0.0);
    EXPECT_LE(Param(2), 10.0);
    EXPECT_EQ(Param(3), 6.0);
}

TEST_F(PresetsTest, WithNothingToSelectStepsDoNothing)
{
    Build();
    SetParam(1, 5.0);
    Core().SelectNextPreset();
    Core().SelectPreviousPreset();
    EXPECT_EQ(Core().GetCurrentProgram(), -1);
    EXPECT_EQ(Param(1), 5.0);
}

// An editor that, when the core begins to read a state, has another thread
// ask the core for the current preset's name, as an editor's own thread
// may while it holds the editor's lock: the answer must come while the
// state is being read.
class CProbeGUI : public IPluginGUI
{
public:
    void SetConnections(const IPluginGUIConnections*) override {}
    bool Open(void*) override { return true; }
    void Close() override {}
    void SetVisible(bool) override {}
    Tavrel::Core::C2DSize GetSize() const override { return Tavrel::Core::C2DSize(); }
    Tavrel::Core::IEventProvider& GetSizeChangedEvent() const override { return m_event; }
    Tavrel::Core::IEventProvider& GetStateChangedEvent() const override { return m_event; }
    double GetOpacity() const override { return 1.0; }
    Tavrel::Core::IEventProvider& GetOpacityChangedEvent() const override { return m_event; }
    void BeginStateChange() override
    {
        if (core == nullptr)
            return;
        ++reads;
        // Kept: its end waits for the other thread, which must not happen
        // here if the answer is late.
        m_asked = std::async(std::launch::async, [this] { delete[] core->GetCurrentPresetName(); });
        answered = m_asked.wait_for(std::chrono::seconds(2)) == std::future_status::ready && answered;
    }
    void EndStateChange() override {}
    bool Serialize(Tavrel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Tavrel::Serialization::IReadDataStream&) override { return true; }

    const CAudioPluginInternalsBase* core = nullptr;
    int reads = 0;
    bool answered = true;

private:
    mutable Tavrel::Core::CEventProvider m_event;
    std::future<void> m_asked;
};

// Every way a preset file loads reads its state without the presets lock:
// reading a state calls into the editor, which must be able to wait for a
// thread that reads the presets.
TEST_F(PresetsTest, APresetFileIsReadWithThePresetsLockReleased)
{
    Write(FactoryFolder(), "F0.preset", 1.0);
    Write(FactoryFolder(), "F1.preset", 2.0);
    Write(UserFolder(), "Default.preset", 3.0);
    CProbeGUI* gui = new CProbeGUI;
    BuildWith(new CTestFilter, [gui](CAudioPluginDefinition& definition) { definition.gui = gui; });
    gui->core = &Core();
    const struct
    {
        const char* name;
        std::function<void()> load;
    } cases[] = {
        {"next", [this] { Core().SelectNextPreset(); }},
        {"previous", [this] { Core().SelectPreviousPreset(); }},
        {"program change", [this] { Core().ApplyProgramChange(0, 1); }},
        {"the user default", [this] { Core().LoadDefaultSettings(); }},
        {"a file", [this] { Core().LoadPreset((FactoryFolder() + "F0.preset").c_str()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gui->reads = 0;
        gui->answered = true;
        c.load();
        EXPECT_EQ(gui->reads, 1);
        EXPECT_TRUE(gui->answered);
    }
}

} // namespace

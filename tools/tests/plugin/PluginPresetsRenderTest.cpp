// Presets through tavrel-host, in-process over the product: a saved preset
// renders as the settings it was saved from and saves back the same text;
// refused presets render nothing; the program list with its user banks;
// MIDI program changes; the user default; the factory presets exported by
// the plug-in's editor as preset files of the user's.

#include "tools/host/CommandLine.h"

#include "audio/plugin/PluginModule.h"
#include "effect/ProductDefinition.h"
#include "foundation/system/SystemFolders.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using Tavrel::Tools::Testing::CScratchFolder;
using Tavrel::Tools::Testing::FileExists;
using Tavrel::Tools::Testing::MakeSine;
using Tavrel::Tools::Testing::ReadTextFile;
using Tavrel::Tools::Testing::RunHostCommand;
using Tavrel::Tools::Testing::WriteSoundFile;
using Tavrel::Tools::Testing::WriteTextFile;
typedef Tavrel::Tools::Testing::CHostRun CRun;

namespace {

class PluginPresetsRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        user = folder.File("user");
        input = folder.File("in.wav");
        ASSERT_TRUE(WriteSoundFile(input, MakeSine(2, 44100 / 2, 44100, 220.0, 0.5), 44100));
    }

    void TearDown() override
    {
        Tavrel::System::SetStandardFoldersRoot(nullptr);
        Tavrel::Audio::Plugin::SetPluginDataPathOverride(nullptr);
    }

    CRun Host(std::vector<std::string> arguments)
    {
        arguments.push_back("--user-root");
        arguments.push_back(user);
        return RunHostCommand(arguments, &CreatePluginFilter);
    }

    // Renders the input into `name` with the options; the run.
    CRun Render(const std::string& name, std::vector<std::string> options)
    {
        options.insert(options.begin(), {"render", input, folder.File(name)});
        return Host(options);
    }

    std::string Diff(const std::string& a, const std::string& b)
    {
        // As cmp answers: 0 the same, 1 different.
        const CRun run = Host({"diff", folder.File(a), folder.File(b)});
        EXPECT_EQ(run.code, run.out == "0\n" ? 0 : 1) << run.err;
        return run.out;
    }

    // The user presets folder, as the plug-in reports it.
    std::string UserPresets()
    {
        const CRun run = Host({"paths"});
        std::smatch match;
        if (!std::regex_search(run.out, match, std::regex("User presets: +([^\n]*)\n")))
            return "";
        return match[1];
    }

    CScratchFolder folder;
    std::string user;
    std::string input;
};

TEST_F(PluginPresetsRenderTest, ASavedPresetRendersAsItsSettingsAndSavesBackTheSameText)
{
    ASSERT_EQ(Render("set.wav", {"--set", "Drive=6", "--set", "Out Gain=-6", "--save-preset", folder.File("p.preset")}).code, 0);
    ASSERT_TRUE(FileExists(folder.File("p.preset")));
    const CRun loaded =
        Render("loaded.wav", {"--preset", folder.File("p.preset"), "--save-preset", folder.File("q.preset")});
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    EXPECT_EQ(Diff("set.wav", "loaded.wav"), "0\n");
    EXPECT_EQ(ReadTextFile(folder.File("q.preset")), ReadTextFile(folder.File("p.preset")));

    ASSERT_EQ(Render("plain.wav", {}).code, 0);
    EXPECT_NE(Diff("plain.wav", "loaded.wav"), "0\n") << "the preset changes the sound";
    // --set applies over the preset.
    ASSERT_EQ(Render("over.wav", {"--preset", folder.File("p.preset"), "--set", "Drive=0", "--set", "Out Gain=0"}).code,
              0);
    EXPECT_EQ(Diff("plain.wav", "over.wav"), "0\n");
}

// A settings file, a file that is not well-formed XML, one nested too deep,
// an empty file, a missing one, a pipe and a folder: a message naming the
// file and saying why, exit code 4, no output and no saved preset. The pipe
// is refused at once, without waiting for a writer.
TEST_F(PluginPresetsRenderTest, ARefusedPresetRendersNothing)
{
    ASSERT_EQ(Host({"prefs", "--refresh-rate", "30", "--save"}).code, 0);
    std::string settings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user))
        if (entry.path().filename() == "global.pref")
            settings = entry.path().string();
    ASSERT_FALSE(settings.empty());
    WriteTextFile(folder.File("broken.preset"), "<?xml version=\"1.0\"?>\n<Preset version=\"4\"><inputParams>\n");
    WriteTextFile(folder.File("empty.preset"), "");
    std::string deep = "<?xml version=\"1.0\"?>\n<Preset version=\"4\">";
    for (int i = 0; i < 150; ++i)
        deep += "<model>";
    WriteTextFile(folder.File("deep.preset"), deep);
    ASSERT_EQ(mkfifo(folder.File("pipe.preset").c_str(), 0600), 0);
    std::filesystem::create_directories(folder.File("folder.preset"));
    const struct
    {
        std::string path;
        std::string reason;
    } cases[] = {
        {settings, "is not a preset: its root element is \"GlobalSettings\", not \"Preset\""},
        {folder.File("broken.preset"), "is not well-formed XML (line 3)"},
        {folder.File("deep.preset"), "nests its elements too deep (more than 100 levels) (line 2)"},
        {folder.File("empty.preset"), "holds no XML element"},
        {folder.File("missing.preset"), "cannot be read"},
        {folder.File("pipe.preset"), "is not a regular file"},
        {folder.File("folder.preset"), "is not a regular file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const bool regular = c.reason != "is not a regular file";
        const std::string before = regular && FileExists(c.path) ? ReadTextFile(c.path) : "";
        const CRun run = Render("out.wav", {"--preset", c.path, "--save-preset", folder.File("saved.preset")});
        EXPECT_EQ(run.code, 4);
        EXPECT_NE(run.err.find("the preset \"" + c.path + "\" " + c.reason + "\n"), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(folder.File("out.wav")));
        EXPECT_FALSE(FileExists(folder.File("saved.preset")));
        if (regular)
        {
            EXPECT_EQ(FileExists(c.path) ? ReadTextFile(c.path) : "", before);
        }
    }
}

// A preset that cannot be saved is found before the render: nothing is
// rendered, reported or written, and the run ends with exit code 1.
TEST_F(PluginPresetsRenderTest, APresetPathThatCannotBeWrittenEndsTheRunBeforeIt)
{
    for (const std::string& path : {folder.File("missing folder/p.preset"), folder.File("")})
    {
        SCOPED_TRACE(path);
        const CRun run = Render("out.wav", {"--report-outputs", folder.File("report.txt"), "--save-preset", path});
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(folder.File("out.wav")));
        EXPECT_FALSE(FileExists(folder.File("report.txt"))) << "no render ran";
    }
}

// Reading never stops early: unknown keys are skipped, a value out of range
// loads clamped.
TEST_F(PluginPresetsRenderTest, UnknownKeysAreIgnoredAndOutOfRangeValuesClamped)
{
    ASSERT_EQ(Render("set.wav", {"--set", "Drive=6", "--set", "Out Gain=-6", "--save-preset", folder.File("p.preset")}).code, 0);
    std::string text = ReadTextFile(folder.File("p.preset"));
    text = std::regex_replace(text, std::regex("p60=\"6\""), "p60=\"50\" shade=\"blue\"");
    text = std::regex_replace(text, std::regex("<model/>"), "<model/><futureThing a=\"1\"/>");
    ASSERT_NE(text.find("p60=\"50\""), std::string::npos);
    WriteTextFile(folder.File("odd.preset"), text);
    const CRun run = Render("odd.wav", {"--preset", folder.File("odd.preset"), "--print-params"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("\nDrive=11 ("), std::string::npos) << run.out;
}

// A list parameter stored between two entries loads snapped to the nearer
// one, as --set snaps it, and sounds like that entry.
TEST_F(PluginPresetsRenderTest, AListValueBetweenEntriesLoadsSnapped)
{
    ASSERT_EQ(Render("plain.wav", {"--save-preset", folder.File("p.preset")}).code, 0);
    std::string text = ReadTextFile(folder.File("p.preset"));
    text = std::regex_replace(text, std::regex("p14=\"[^\"]*\""), "p14=\"2.5\"");
    ASSERT_NE(text.find("p14=\"2.5\""), std::string::npos);
    WriteTextFile(folder.File("between.preset"), text);
    const CRun loaded = Render("between.wav", {"--preset", folder.File("between.preset"), "--print-params"});
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("\nPre LC Slope=3 (18)\n"), std::string::npos) << loaded.out;
    ASSERT_EQ(Render("set.wav", {"--set", "Pre LC Slope=2.5"}).code, 0);
    EXPECT_EQ(Diff("between.wav", "set.wav"), "0\n");
}

// The layout of banks over the five factory presets: a sub-folder A
// with two presets, an empty B, three presets of the folder's own.
TEST_F(PluginPresetsRenderTest, ProgramsListsTheNumberingAndTheBankStarts)
{
    ASSERT_EQ(Render("set.wav", {"--set", "Drive=6", "--set", "Out Gain=-6", "--save-preset", folder.File("p.preset")}).code, 0);
    const std::string presets = UserPresets();
    ASSERT_FALSE(presets.empty());
    std::filesystem::create_directories(presets + "A");
    std::filesystem::create_directories(presets + "B");
    for (const char* name : {"A/a2", "A/a1", "u2", "u3", "u1"})
        std::filesystem::copy_file(folder.File("p.preset"), presets + std::string(name) + ".preset");
    const CRun run = Host({"programs"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("\nBank starts: 5 7 7\n"), std::string::npos) << run.out;
    const std::vector<std::string> rows = {"0 +0 +0 +Crunch +Factory Presets\n", "5 +1 +0 +a1 +User Presets/A\n",
                                           "6 +1 +1 +a2 +User Presets/A\n", "9 +3 +2 +u3 +User Presets\n"};
    for (const std::string& row : rows)
        EXPECT_TRUE(std::regex_search(run.out, std::regex("\n" + row))) << row << run.out;
}

// Bank select then program change on the program-change channel loads the
// preset before the next block, the same way every run.
TEST_F(PluginPresetsRenderTest, AProgramChangeFromTheStreamLoadsThePreset)
{
    ASSERT_EQ(Host({"prefs", "--program-change-channel", "0", "--save"}).code, 0);
    ASSERT_EQ(Render("set.wav", {"--set", "Drive=6", "--set", "Out Gain=-6", "--save-preset", folder.File("p.preset")}).code, 0);
    const std::string presets = UserPresets();
    std::filesystem::create_directories(presets + "A");
    std::filesystem::create_directories(presets + "B");
    WriteTextFile(presets + "u1.preset", "<?xml version=\"1.0\"?>\n<Preset version=\"4\"/>\n");
    WriteTextFile(presets + "u2.preset", "<?xml version=\"1.0\"?>\n<Preset version=\"4\"/>\n");
    std::filesystem::copy_file(folder.File("p.preset"), presets + "u3.preset");
    WriteTextFile(folder.File("pc.txt"), "# bank 3, program 2: u3\n0 cc 1 0 3\n0 pc 1 2\n");
    std::vector<std::string> options = {"--midi", folder.File("pc.txt"), "--block", "256", "--print-params"};
    const CRun first = Render("pc1.wav", options);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("\nDrive=6 ("), std::string::npos) << first.out;
    ASSERT_EQ(Render("pc2.wav", options).code, 0);
    EXPECT_EQ(Diff("pc1.wav", "pc2.wav"), "0\n");
    // From the second block on, the sound is the preset's.
    const CRun tail = Host({"diff", folder.File("pc1.wav"), folder.File("set.wav"), "--from", "4410"});
    EXPECT_EQ(tail.out, "0\n") << tail.err;
}

// A plain render starts on the user's "Default.preset" and says so; one
// that loads a preset, or finds no user default, starts as it says.
TEST_F(PluginPresetsRenderTest, AUserDefaultPresetIsAppliedByAPlainRender)
{
    const CRun plain = Render("plain.wav", {});
    ASSERT_EQ(plain.code, 0);
    EXPECT_EQ(plain.out.find("starting on"), std::string::npos) << plain.out;
    ASSERT_EQ(Render("set.wav", {"--set", "Drive=6", "--set", "Out Gain=-6", "--save-preset", folder.File("p.preset")}).code, 0);
    const std::string presets = UserPresets();
    std::filesystem::copy_file(folder.File("p.preset"), presets + "Default.preset");
    const CRun started = Render("default.wav", {});
    ASSERT_EQ(started.code, 0);
    EXPECT_EQ(Diff("default.wav", "set.wav"), "0\n");
    EXPECT_NE(started.out.find(", starting on the user preset \"" + presets + "Default.preset\"\n"), std::string::npos)
        << started.out;
    const CRun loaded = Render("loaded.wav", {"--preset", folder.File("p.preset")});
    EXPECT_EQ(loaded.out.find("starting on"), std::string::npos) << loaded.out;

    std::filesystem::remove(presets + "Default.preset");
    ASSERT_EQ(Render("cleared.wav", {}).code, 0);
    EXPECT_EQ(Diff("cleared.wav", "plain.wav"), "0\n");
}

// A user preset that cannot be read keeps its number but is listed as
// unreadable; a program change to it, or to a program that does not exist,
// loads nothing, leaves the sound as it was and is reported.
TEST_F(PluginPresetsRenderTest, AProgramChangeToAnUnreadablePresetOrNoProgramIsReported)
{
    ASSERT_EQ(Host({"prefs", "--program-change-channel", "0", "--save"}).code, 0);
    const std::string presets = UserPresets();
    WriteTextFile(presets + "broken.preset", "<?xml version=\"1.0\"?>\n<Preset version=\"4\"><inputParams>\n");
    ASSERT_EQ(Render("set.wav", {"--set", "Drive=6", "--set", "Out Gain=-6", "--save-preset", presets + "good.preset"}).code,
              0);
    const CRun list = Host({"programs"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_TRUE(std::regex_search(list.out, std::regex("\n5 +1 +0 +broken \\(unreadable\\) +User Presets\n"))) << list.out;
    EXPECT_TRUE(std::regex_search(list.out, std::regex("\n6 +1 +1 +good +User Presets\n"))) << list.out;
    EXPECT_NE(list.err.find("note: the preset \"" + presets + "broken.preset\" is not well-formed XML"), std::string::npos)
        << list.err;

    // good, then broken, then no program: the sound stays good's.
    WriteTextFile(folder.File("pc.txt"), "0 cc 1 0 1\n0 pc 1 1\n2048 pc 1 0\n4096 cc 1 0 0\n4096 pc 1 99\n");
    const CRun run = Render("pc.wav", {"--midi", folder.File("pc.txt"), "--block", "256", "--print-params"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("\nDrive=6 ("), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("note: the program change at frame 2048 (bank 1, program 0) addresses the preset "
                           "\"broken\", which cannot be read; it was skipped\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("note: the program change at frame 4096 (bank 0, program 99) addresses no program"),
              std::string::npos)
        << run.err;
    const CRun tail = Host({"diff", folder.File("pc.wav"), folder.File("set.wav"), "--from", "4410"});
    EXPECT_EQ(tail.out, "0\n") << tail.err;
}

// The plug-in's factory presets (its own data folder's) become
// "Factory/<program>.preset" in the user presets folder, each rendering as
// the factory preset it was saved from.
TEST_F(PluginPresetsRenderTest, ExportedFactoryPresetsRenderAsTheFactoryPresets)
{
    const std::string module = TAVREL_RTAS_MODULE;
    const CRun run = Host({"plugin", "export-factory", module});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string exported = UserPresets() + "Factory";
    EXPECT_EQ(run.out, "Exported 5 factory presets to " + exported + "\n");
    const std::string factory = module.substr(0, module.size() - 3) + " data/Presets/";
    for (const char* name : {"Crunch", "Default", "Fuzz", "Lo-Fi", "Warm Drive"})
    {
        SCOPED_TRACE(name);
        const std::string file = exported + "/" + name + ".preset";
        ASSERT_TRUE(FileExists(file));
        ASSERT_EQ(Render("factory.wav", {"--preset", factory + name + ".preset"}).code, 0);
        ASSERT_EQ(Render("exported.wav", {"--preset", file}).code, 0);
        EXPECT_EQ(Diff("factory.wav", "exported.wav"), "0\n");
    }
}

TEST_F(PluginPresetsRenderTest, TheFactoryExportRefusesAFileThatIsNoPlugin)
{
    const std::string text = folder.File("text.so");
    WriteTextFile(text, "not a plug-in\n");
    const struct
    {
        std::vector<std::string> arguments;
        int code;
    } cases[] = {
        {{"plugin", "export-factory", text}, 1},
        {{"plugin", "export-factory"}, 2},
        {{"plugin", "export-factory", TAVREL_RTAS_MODULE, "extra"}, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.size());
        const CRun run = Host(c.arguments);
        EXPECT_EQ(run.code, c.code) << run.out;
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(UserPresets() + "Factory"));
}

} // namespace

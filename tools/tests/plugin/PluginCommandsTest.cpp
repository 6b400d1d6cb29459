// The plug-in commands of tavrel-host, run in-process over the product, as
// the program runs them.

#include "tools/host/CommandLine.h"

#include "audio/plugin/PluginModule.h"
#include "effect/ProductDefinition.h"
#include "foundation/system/FilePath.h"
#include "foundation/system/SystemFolders.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Tavrel::Tools::RunCommandLine;

namespace {

typedef Tavrel::Tools::Testing::CHostRun CRun;

// Binds each run to the product's own filter factory, so a test supplies just the arguments. The
// run happens in this process, which is why folder options given here outlive the call until
// TearDown resets them.
CRun RunHost(const std::vector<std::string>& arguments)
{
    return Tavrel::Tools::Testing::RunHostCommand(arguments, &CreatePluginFilter);
}

// A file that cannot be opened yields an empty string, not an error, so a missing file shows up in
// the comparison that follows. Binary mode keeps the bytes exactly as stored.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The text is flushed when the stream closes at the end of the
// function, so a host run after the call sees all of it.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The file name of the plug-in module without its folder and last extension: "/a/b/Name.ext" gives
// "Name". Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is the
// name; without a dot the name stays whole.
std::string ModuleStem()
{
    const std::string path = Tavrel::Audio::Plugin::GetPluginModule().GetPath();
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// nftw passes no user data to its callback, so the folders it finds go through this global. Clear
// it before each walk, or the folders of an earlier one are checked again.
std::vector<std::string> g_folders;
int CollectFolder(const char* path, const struct stat*, int type, struct FTW*)
{
    // FTW_D marks a readable folder reported before its contents; files and, with FTW_PHYS,
    // symbolic links arrive with other types and are skipped.
    if (type == FTW_D)
        g_folders.push_back(path);
    // Anything but zero would end the walk early and become nftw's own result.
    return 0;
}

// Counted from a fresh effect instead of being written down, so the expectation follows the chain:
// 88 parameters and the bypass switch give 89.
int InputParameterCount()
{
    std::unique_ptr<Tavrel::Audio::DSP::IFilter> effect(CreatePluginFilter());
    return effect->GetInputParamInfos().GetCount() + 1; // "Bypass" first
}

class PluginCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tavrel-host-plugin-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        // Only the scratch folder exists at this point; the user root is left for the host to
        // make, which the folder tests rely on.
        user = scratch + "/user";
        // The settings folder is named after the module's file, not after the product, so the path
        // has to be worked out at run time.
        preferences = user + "/Library/Preferences/Orvane Audio/" + ModuleStem() + "/";
        settingsFile = preferences + "global.pref";
    }

    void TearDown() override
    {
        // The options are process-wide: the next test starts without them.
        Tavrel::System::SetStandardFoldersRoot(nullptr);
        Tavrel::Audio::Plugin::SetPluginDataPathOverride(nullptr);
        std::system(("rm -rf '" + scratch + "'").c_str());
    }

    CRun Prefs(std::vector<std::string> options)
    {
        // The command and the user root go in front of the caller's options: {"--save"} runs as
        // prefs --user-root <user> --save. Without the root the command would work on the real
        // user's settings.
        options.insert(options.begin(), {"prefs", "--user-root", user});
        return RunHost(options);
    }

    // Replaces one attribute of the saved settings file.
    void Rewrite(const std::string& attribute, const std::string& value)
    {
        // Every match in the file is replaced, so an attribute name that the items also carry,
        // such as version, changes there too. The value serves as a regex replacement format, in
        // which "$" is special. When nothing matches, the file is written back unchanged.
        const std::string text = ReadText(settingsFile);
        WriteText(settingsFile, std::regex_replace(text, std::regex(attribute + "=\"[^\"]*\""),
                                                   attribute + "=\"" + value + "\""));
    }

    std::string scratch;
    std::string user;
    std::string preferences;
    std::string settingsFile;
};

} // namespace

TEST_F(PluginCommandsTest, PathsNamesTheProductsFoldersAndMakesThemOwnerOnly)
{
    const CRun run = RunHost({"paths", "--user-root", user});
    ASSERT_EQ(run.code, 0) << run.err;
    // Not saved yet: marked so.
    EXPECT_NE(run.out.find("Global settings file:  " + settingsFile + "  (missing)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("User presets:          " + user + "/Documents/Orvane Audio/Orvane's Drevak/Presets/\n"),
              std::string::npos)
        << run.out;

    // The walk starts at the user root and collects that folder as well as those below it.
    g_folders.clear();
    // 16 is the number of folders nftw may hold open at once, not a limit on the depth.
    ASSERT_EQ(nftw(user.c_str(), &CollectFolder, 16, FTW_PHYS), 0);
    // The two paths above account for nine: the root, then Library, Preferences, Orvane Audio and
    // the module's folder, then Documents, Orvane Audio, Orvane's Drevak and Presets.
    EXPECT_GE(g_folders.size(), 9u);
    for (const std::string& folder : g_folders)
    {
        struct stat info;
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions; 0700 gives the owner
        // everything, and group and others nothing.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(PluginCommandsTest, DataDirMovesTheDataFiles)
{
    // Making Presets makes data as well, which --data-dir needs to exist. Skins is left out on
    // purpose of the check below: the skin is marked missing while the presets folder is not.
    ASSERT_TRUE(Tavrel::System::CFilePath::CreateDirectories((scratch + "/data/Presets/").c_str()));
    // Here --data-dir stands before the command and --user-root after it; both positions are
    // accepted.
    const CRun run = RunHost({"--data-dir", scratch + "/data/", "paths", "--user-root", user});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Default skin:          " + scratch + "/data/Skins/default.xml  (missing)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Factory presets:       " + scratch + "/data/Presets/\n"), std::string::npos) << run.out;
}

// The folders the options name are checked before anything runs: a data
// folder must exist and be one, a user root must be a folder or not exist
// yet (it is made then).
TEST_F(PluginCommandsTest, FolderOptionsThatNameNoFolderAreRefused)
{
    const std::string file = scratch + "/file.txt";
    WriteText(file, "not a folder\n");
    const struct
    {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"paths", "--data-dir", scratch + "/nonexistent"}, "--data-dir \"" + scratch + "/nonexistent\": No such file"},
        {{"paths", "--data-dir", file}, "--data-dir \"" + file + "\" is not a folder"},
        {{"paths", "--user-root", file}, "--user-root \"" + file + "\" is not a folder"},
        {{"paths", "--user-root", file + "/below"}, "--user-root \"" + file + "/below\": Not a directory"},
        {{"render", "in.wav", "out.wav", "--data-dir", file}, "--data-dir \"" + file + "\" is not a folder"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        const CRun run = RunHost(c.arguments);
        EXPECT_EQ(run.code, 1);
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // must open the error output, and whatever follows it is left free.
        EXPECT_EQ(run.err.rfind("tavrel-host: " + c.message, 0), 0u) << run.err;
        // One newline means one line of error, with no usage text after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // The opposite case: a root that does not exist yet, with a space in its name, is accepted.
    const CRun fresh = RunHost({"paths", "--user-root", scratch + "/new root"});
    EXPECT_EQ(fresh.code, 0) << fresh.err;
}

TEST_F(PluginCommandsTest, SavedPrefsAreVersionFourWithTheDefaults)
{
    const CRun run = Prefs({"--save"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Saved " + settingsFile), std::string::npos) << run.out;
    const std::string text = ReadText(settingsFile);
    EXPECT_NE(text.find("<GlobalSettings version=\"4\" skinFile=\"Skins/default.xml\" outputRefreshRate=\"50\" "
                        "programChangeChannel=\"-1\">"),
              std::string::npos)
        << text;
    // The saved file has an item for each input parameter, with "Bypass" as item0, so the chain's
    // parameters start at item1.
    EXPECT_NE(text.find("<inputCCSettings itemCount=\"" + std::to_string(InputParameterCount()) + "\">"),
              std::string::npos);
    EXPECT_NE(text.find("<outputCCSettings itemCount=\"0\"/>"), std::string::npos);
    EXPECT_NE(text.find("<item0 channel=\"0\" version=\"3\" number=\"0\" midiEnabled=\"0\" automationEnabled=\"1\" "
                        "curve=\"Linear\" min=\"0\" max=\"1\" type=\"CC\"/>"),
              std::string::npos)
        << "Bypass";
    // No temporary file is left beside it.
    EXPECT_EQ(ReadText(settingsFile).size(), text.size());
    // The deleter is pclose because the stream comes from popen. The -A option lists dot files
    // too, so a hidden leftover would also be seen, and the quotes are needed for the space in
    // "Orvane Audio".
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> listing(
        popen(("ls -A '" + preferences + "'").c_str(), "r"), &pclose);
    char name[256] = {0};
    ASSERT_NE(std::fgets(name, sizeof(name), listing.get()), nullptr);
    EXPECT_STREQ(name, "global.pref\n");
    // A second name would mean that something besides the settings file was left in the folder.
    EXPECT_EQ(std::fgets(name, sizeof(name), listing.get()), nullptr);
}

TEST_F(PluginCommandsTest, StoredRefreshRatesOutsideTheUsableRangeShowAsFifty)
{
    ASSERT_EQ(Prefs({"--save"}).code, 0);
    struct CCase
    {
        const char* stored;
        const char* shown;
    } const cases[] = {{"0", "50"}, {"-5", "50"}, {"1e9", "50"}, {"nan", "50"}, {"25", "25"}};
    // Each pass overwrites the value of the one before, so a single saved file serves all cases.
    // The last one, 25, shows that a usable rate comes through and that 50 is not simply printed
    // every time.
    for (const CCase& c : cases)
    {
        Rewrite("outputRefreshRate", c.stored);
        const CRun run = Prefs({});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("Output refresh rate:     ") + c.shown + " Hz\n"), std::string::npos)
            << c.stored << "\n"
            << run.out.substr(0, 200);
    }
}

TEST_F(PluginCommandsTest, OlderFilesTakeNoProgramChangeChannel)
{
    ASSERT_EQ(Prefs({"--program-change-channel", "5", "--save"}).code, 0);
    // Shows that the channel was stored and read back, so the "off" below can come only from the
    // changed version.
    EXPECT_NE(Prefs({}).out.find("Program change channel:  5\n"), std::string::npos);
    // The channel attribute with its 5 stays in the file; the version alone decides that it is not
    // taken.
    Rewrite("version", "3");
    EXPECT_NE(Prefs({}).out.find("Program change channel:  off\n"), std::string::npos);
}

TEST_F(PluginCommandsTest, ChangesAreSavedAndAMappedControllerGivesItsValue)
{
    // Channel 0 stands for any channel, while the stored default of -1 shows as off. "Drive=1:20"
    // maps controller 20 on channel 1.
    const CRun saved = Prefs({"--program-change-channel", "0", "--refresh-rate", "25", "--cc", "Drive=1:20", "--save"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    const CRun shown = Prefs({});
    EXPECT_NE(shown.out.find("Output refresh rate:     25 Hz\n"), std::string::npos) << shown.out.substr(0, 300);
    EXPECT_NE(shown.out.find("Program change channel:  any\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(shown.out, std::regex("\\n  [0-9]+ +Drive +on +1 +20 +CC +Linear +0 +11 +on\\n")))
        << shown.out;

    // 64 of 127 over the 0 to 11 range, linear.
    const CRun mapped = RunHost({"map", "--user-root", user, "Drive", "64"});
    EXPECT_EQ(mapped.code, 0) << mapped.err;
    // The value is the text up to the first space. 64 / 127 * 11 = 5.543307..., compared in full
    // so that a loss of precision in the printing shows.
    EXPECT_EQ(mapped.out.substr(0, mapped.out.find(' ')), "5.543307086614173") << mapped.out;
    EXPECT_EQ(mapped.err, "");
    // The top controller value must land exactly on the end of the range, with no rounding
    // residue.
    const CRun top = RunHost({"map", "--user-root", user, "Drive", "127"});
    EXPECT_EQ(top.out.substr(0, top.out.find(' ')), "11");
}

// A settings file that cannot be read is reported by every command, and a
// save keeps it aside before writing the defaults; values the command line
// refuses are refused from the file too, and the bounds of a controller
// mapping read as the parameter's range.
TEST_F(PluginCommandsTest, AnUnreadableOrOddSettingsFileIsReportedAndKept)
{
    // The mapping gives "In Gain" a controller, so that the map command further down has something
    // to work with.
    ASSERT_EQ(Prefs({"--cc", "In Gain=1:7", "--save"}).code, 0);
    std::string text = ReadText(settingsFile);
    text = std::regex_replace(text, std::regex("programChangeChannel=\"-1\""), "programChangeChannel=\"99\"");
    // "In Gain" is item1, directly after "Bypass". [^>]* keeps the match inside that one tag, so
    // another item with the same bounds is not touched.
    text = std::regex_replace(text, std::regex("(<item1 [^>]*)min=\"-40\" max=\"40\""), "$1min=\"nan\" max=\"1e300\"");
    // regex_replace returns the text unchanged when nothing matches; this makes sure that the odd
    // bounds really went in before the test relies on them.
    ASSERT_NE(text.find("max=\"1e300\""), std::string::npos);
    WriteText(settingsFile, text);
    // The file is still well-formed, so the run succeeds with a warning, and the save writes the
    // corrected settings over the odd ones.
    const CRun odd = Prefs({"--save"});
    ASSERT_EQ(odd.code, 0) << odd.err;
    EXPECT_NE(odd.err.find("warning: the global settings file \"" + settingsFile + "\": the program change channel 99"),
              std::string::npos)
        << odd.err;
    EXPECT_NE(odd.out.find("Program change channel:  off\n"), std::string::npos);
    const CRun mapped = RunHost({"map", "--user-root", user, "In Gain", "64"});
    // The range is back to -40 to 40: -40 + 80 * 64 / 127 = 0.31496...
    EXPECT_EQ(mapped.out.substr(0, mapped.out.find(' ')), "0.3149606299212593") << mapped.out;
    EXPECT_EQ(mapped.err, "") << "the saved file is clean";

    // Neither element is closed, so the parser has to reject the file as a whole.
    const std::string broken = "<GlobalSettings version=\"4\"><inputCCSettings>";
    WriteText(settingsFile, broken);
    for (const char* command : {"info", "params", "programs"})
    {
        const CRun run = RunHost({command, "--user-root", user});
        EXPECT_EQ(run.code, 0);
        EXPECT_NE(run.err.find("error: the global settings file \"" + settingsFile + "\" is not well-formed XML"),
                  std::string::npos)
            << command << ": " << run.err;
    }
    // Commands that only read must leave the broken file as it was; just the save below moves it
    // aside.
    EXPECT_EQ(ReadText(settingsFile), broken);
    const CRun saved = Prefs({"--save"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    const std::string kept = "note: the unreadable global settings file was kept as \"" + settingsFile + ".unreadable\"";
    EXPECT_NE(saved.err.find(kept), std::string::npos) << saved.err;
    EXPECT_EQ(ReadText(settingsFile + ".unreadable"), broken);
    // After the save the file is readable again, so a further run has nothing to report.
    EXPECT_EQ(Prefs({}).err, "");

    // A pipe in the file's place is not read (it would wait for a writer for
    // ever) and is not a file of the user's to keep.
    std::remove(settingsFile.c_str());
    // mkfifo fails when the name is taken, hence the removal just before it.
    ASSERT_EQ(mkfifo(settingsFile.c_str(), 0600), 0);
    // No writer ever opens the pipe, so a host that tried to read it would hang here instead of
    // failing an expectation.
    const CRun piped = RunHost({"info", "--user-root", user});
    EXPECT_EQ(piped.code, 0);
    EXPECT_NE(piped.err.find("\"" + settingsFile + "\" is not a regular file; the default settings are in use\n"),
              std::string::npos)
        << piped.err;
}

TEST_F(PluginCommandsTest, BadArgumentsAreRefusedWithoutWriting)
{
    struct CCase
    {
        std::vector<std::string> arguments;
        int code;
    } const cases[] = {
        {{"prefs", "--refresh-rate", "0", "--save"}, 2},
        {{"prefs", "--refresh-rate", "nan", "--save"}, 2},
        {{"prefs", "--program-change-channel", "17", "--save"}, 2},
        {{"prefs", "--cc", "Drive=17:1", "--save"}, 2},
        {{"prefs", "--cc", "Drive=1:128", "--save"}, 2},
        {{"prefs", "--cc", "Drive", "--save"}, 2},
        {{"prefs", "--cc", "Nothing=1:2", "--save"}, 1},
        {{"map", "Drive", "128"}, 2},
        {{"map", "Drive"}, 2},
        {{"map", "Nothing", "3"}, 1},
        {{"paths", "extra"}, 2},
        {{"paths", "--user-root"}, 2},
        {{"paths", "--data-dir", "a", "--data-dir", "b"}, 2},
    };
    // Code 2 is for arguments that are wrong in themselves: a value out of range, one missing, one
    // too many or an option given twice. Code 1 is for well-formed ones that name a parameter the
    // plug-in does not have.
    for (const CCase& c : cases)
    {
        std::vector<std::string> arguments = c.arguments;
        // The case that ends in a bare --user-root tests the missing value, so nothing may be
        // appended to it.
        if (arguments.back() != "--user-root")
            arguments.insert(arguments.end(), {"--user-root", user});
        const CRun run = RunHost(arguments);
        EXPECT_EQ(run.code, c.code) << arguments[0] << " " << arguments[1] << "\n" << run.err;
        EXPECT_NE(run.err.find("tavrel-host: "), std::string::npos);
        // Holds for the cases with --save too: the arguments are checked before anything is
        // written.
        EXPECT_FALSE(Tavrel::System::CFilePath::Exists(settingsFile.c_str())) << arguments[1];
    }
}

TEST_F(PluginCommandsTest, AFailedSaveIsReported)
{
    // Puts a folder at the settings file's own path. A file cannot be written there whatever the
    // user's rights, so the save also fails for root, whom read-only permissions would not stop.
    ASSERT_TRUE(Tavrel::System::CFilePath::CreateDirectories(settingsFile.c_str()));
    const CRun run = Prefs({"--save"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    // A failed save must not also claim success.
    EXPECT_EQ(run.out.find("Saved"), std::string::npos);
}

TEST_F(PluginCommandsTest, EveryCommandTakesTheFolderOptions)
{
    ASSERT_TRUE(Tavrel::System::CFilePath::CreateDirectories((scratch + "/data/").c_str()));
    // params prints no folder, yet it accepts both options. The data folder is given without its
    // closing slash here.
    const CRun run = RunHost({"params", "--user-root", user, "--data-dir", scratch + "/data"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("Index  Name", 0), 0u);
}

// 89 rows through the core: "Bypass" (a switch from 0 to 1 that starts
// "Off"), then the effect chain's 88 parameters in the chain's order.
TEST_F(PluginCommandsTest, ParamsListsBypassThenTheChainsParameters)
{
    const CRun run = RunHost({"params", "--user-root", user});
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // Cuts the output at each newline; text after the last one would be dropped, so only complete
    // lines are counted.
    for (std::string::size_type end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(run.out.substr(start, end - start));
    ASSERT_EQ(lines.size(), 90u) << "a header and 89 rows";
    // Runs of spaces shrink to one, so the column widths do not matter; the single leading space
    // is what remains of the index column's padding.
    EXPECT_EQ(std::regex_replace(lines[1], std::regex(" +"), " "), " 0 Bypass 0 to 1 0 Off Off;On");

    std::unique_ptr<Tavrel::Audio::DSP::IFilter> effect(CreatePluginFilter());
    const auto& infos = effect->GetInputParamInfos();
    ASSERT_EQ(infos.GetCount(), 88);
    // "Bypass" has index 0 and the header is lines[0], so the chain's parameter i has index i + 1
    // and stands in lines[i + 2]: the first one has index 1, in lines[2].
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        const std::string prefix = std::to_string(i + 1) + "  " + infos.GetItem(i).GetName() + " ";
        // The index is padded on the left, so the prefix must begin at the first character that is
        // not a space. The space that ends the prefix keeps a longer name from passing for a
        // shorter one.
        EXPECT_EQ(lines[i + 2].find(prefix), lines[i + 2].find_first_not_of(' ')) << lines[i + 2];
    }
}

// The core reports the product definition's description, not the chain's
// ("Drevak", category 13).
TEST_F(PluginCommandsTest, InfoDescribesThePluginAsTheCoreSeesIt)
{
    const CRun run = RunHost({"info", "--user-root", user});
    ASSERT_EQ(run.code, 0) << run.err;
    // A second effect, made directly from the factory, supplies the counts that the command's
    // output is compared with.
    std::unique_ptr<Tavrel::Audio::DSP::IFilter> effect(CreatePluginFilter());
    const std::string expected[] = {
        "Product:            Orvane's Drevak\n",
        "Category:           5\n",
        "Input parameters:   89\n",
        "Private outputs:    " + std::to_string(effect->GetPrivateOutputParamInfos().GetCount()) + "\n",
        "Output curves:      " + std::to_string(effect->GetOutputCurveInfos().GetCount()) + "\n",
        "Input objects:      0 strings, 0 curves, 0 surfaces, 0 custom properties\n",
        "Locked mode:        no\n",
        "Model loaded:       yes (main)\n",
        "Model requires:     dsp.input0, dsp.input1, dsp.private_output0, dsp.sample_rate\n",
    };
    // Each line is looked for on its own, so neither their order nor further lines in between
    // matter.
    for (const std::string& line : expected)
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
    // Keeps the private outputs line above meaningful: the count reported is not merely an empty
    // list's zero.
    EXPECT_GT(effect->GetPrivateOutputParamInfos().GetCount(), 0);

    EXPECT_EQ(RunHost({"info", "extra", "--user-root", user}).code, 2);
}

// info shows the latency a host sees once processing is set up: none with
// the defaults, which do not oversample.
TEST_F(PluginCommandsTest, InfoShowsTheLatency)
{
    const CRun run = RunHost({"info", "--user-root", user});
    ASSERT_EQ(run.code, 0) << run.err;
    // The newline in front ties the match to the start of a line, and the text stops at "tail " so
    // that the tail's length stays open.
    EXPECT_NE(run.out.find("\nLatency:            0 samples (stereo at 44100 Hz, tail "), std::string::npos) << run.out;
}

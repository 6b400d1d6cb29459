// tavrel-host's plugin commands over the plug-in built for the host plug-in
// library, loaded from its shared object as a host loads it, against the
// product itself run through the plug-in face in this process.

#include "tools/host/CommandLine.h"

#include "audio/plugin/ChannelCounts.h"
#include "effect/ProductDefinition.h"
#include "foundation/utilities/FourCharCode.h"
#include "foundation/utilities/TextShortening.h"
#include "tools/host/PluginHost.h"
#include "tools/host/RTASPluginHost.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tavrel::Tools::Testing::CChannels;
using Tavrel::Tools::Testing::CHostRun;
using Tavrel::Tools::Testing::CScratchFolder;

// The path comes in through the macro, and these tests hand it to the host commands as a plain
// argument, so the loading of the library is part of what each such command is tested for.
const char* const kModule = TAVREL_RTAS_MODULE;

// The arguments are taken by value because two more are appended. The appended --user-root gives
// the run the fixture's scratch root, which is how a setting saved by one command can be found by
// a later one in the same test.
CHostRun RunHost(std::vector<std::string> arguments, const std::string& userRoot)
{
    arguments.push_back("--user-root");
    arguments.push_back(userRoot);
    return Tavrel::Tools::Testing::RunHostCommand(arguments, &CreatePluginFilter);
}

// A closing newline gives no extra empty line, and empty text gives no lines, so the exact line
// counts checked below count printed lines. Empty lines in the middle are kept.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Empty fields between two tabs are kept, but an empty field after the last tab is dropped:
// "a\t\tb" gives three fields and "a\t" gives one. A count check on the result therefore also
// requires that the last column is filled.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

// Shared base of the plain tests and of the two parameterized suites below, which inherit its
// scratch root and SetUp.
class RTASPluginCommandTest : public ::testing::Test
{
protected:
    CScratchFolder m_folder;
    // Initialized from m_folder, so it must stay declared after it.
    std::string m_root = m_folder.File("root");

    // The root has to exist before the first command runs; the preferences test also walks it with
    // a directory iterator, which throws on a missing folder.
    void SetUp() override { std::filesystem::create_directories(m_root); }

    // The product's parameter descriptions, as this build has them.
    std::unique_ptr<Tavrel::Tools::CPluginInstance> OpenProduct()
    {
        std::unique_ptr<Tavrel::Tools::CPluginInstance> instance(new Tavrel::Tools::CPluginInstance());
        std::string error;
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value. After a failed Open the caller still gets the instance.
        EXPECT_TRUE(instance->Open(&CreatePluginFilter, &GetPluginPackageInfo(), error)) << error;
        return instance;
    }
};

TEST_F(RTASPluginCommandTest, ListShowsOneEffectTypePerSupportedConfiguration)
{
    const CHostRun run = RunHost({"plugin", "list", kModule}, m_root);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = SplitLines(run.out);
    // Guards the indexing of the four heading lines that follow.
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], "manufacturer\tOrvane Audio\t'orvn'");
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test;
    // what follows the bar is left open.
    EXPECT_EQ(lines[1].rfind("names\tOrvane's Drevak | ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "version\t1");

    // What the effect's own layouts give: one type per exposable
    // configuration, its id from the configuration index.
    std::unique_ptr<Tavrel::Audio::DSP::IFilter> effect(CreatePluginFilter());
    const Tavrel::Audio::DSP::IProcessInfo& info = effect->GetProcessInfo();
    const Tavrel::Core::Array<int> supported = Tavrel::Audio::Plugin::GetSupportedChannelConfigurations(info);
    ASSERT_EQ(lines[3], "effect types\t" + std::to_string(supported.GetSize()));
    // Four heading lines and six per effect type: two types make 16 lines. Being fatal, it also
    // keeps the indexing in the loop within range.
    ASSERT_EQ(lines.size(), 4u + 6u * static_cast<std::size_t>(supported.GetSize()));
    for (int i = 0; i < supported.GetSize(); ++i)
    {
        const Tavrel::Audio::DSP::IIOConfiguration& configuration = info.GetIOConfiguration(supported[i]);
        int inputs = 0;
        int outputs = 0;
        Tavrel::Audio::Plugin::GetConfigurationChannelCounts(configuration, inputs, outputs);
        // The first input bus replaces the count obtained above, because the listing shows the
        // main input's channels and names the side chain separately.
        if (configuration.GetInputBusses().GetCount() > 0)
            inputs = configuration.GetInputBusses().GetItem(0).GetChannelsCount();
        const bool sideChain = Tavrel::Audio::Plugin::HasSideChainInput(configuration);
        const std::size_t at = 4 + 6 * static_cast<std::size_t>(i);
        SCOPED_TRACE(i);
        // The type's number is its place in the supported list, while its id is made from the
        // configuration index times ten, so index 2 gives the code for 20. The two differ as soon
        // as an unsupported configuration is skipped.
        EXPECT_EQ(lines[at], "type " + std::to_string(i) + "\t" +
                                 Tavrel::Tools::FormatFourCharCode(
                                     Tavrel::CoreUtilities::IntToFourCharCode(supported[i] * 10)) +
                                 "\tproduct 'vuza'\tcategory 64");
        // One channel is stem 0; any other count is expected as stem 1, which holds as long as the
        // product offers no layout wider than stereo.
        const std::string stem = inputs == 1 ? "0" : "1";
        EXPECT_EQ(lines[at + 1], "  inputs\t" + std::to_string(inputs) + " (stem " + stem + ")" +
                                     (sideChain ? " + side chain" : ""));
        // The outputs line is expected to repeat the main input's count and stem.
        EXPECT_EQ(lines[at + 2], "  outputs\t" + std::to_string(inputs) + " (stem " + stem + ")");
        EXPECT_EQ(lines[at + 3], std::string("  options\t8,48,55,60") + (sideChain ? ",5" : ""));
        EXPECT_EQ(lines[at + 4], "  query 32\t6");
        // Dropping the five letters of "names" leaves the tab and the name list, so each type must
        // repeat the names of the heading.
        EXPECT_EQ(lines[at + 5], "  names" + lines[1].substr(5));
    }
    // This product: mono and stereo, each with its side chain.
    EXPECT_EQ(supported.GetSize(), 2);
}

TEST_F(RTASPluginCommandTest, ControlsListBypassThenEveryParameter)
{
    const CHostRun run = RunHost({"plugin", "controls", kModule, "--type", "0020"}, m_root);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = SplitLines(run.out);
    std::unique_ptr<Tavrel::Tools::CPluginInstance> product = OpenProduct();
    const auto& inputs = product->GetCore().GetInputParamInfos();
    const auto& outputs = product->GetCore().GetOutputParamInfos();
    // One heading row, then the inputs, then the outputs. Bypass is input 0, so it needs no row of
    // its own in this sum.
    ASSERT_EQ(lines.size(), 1u + inputs.GetCount() + outputs.GetCount());
    // The host's control number (from 1) beside the parameter's index as
    // params and --set count it (from 0).
    EXPECT_EQ(lines[0], "control\tparameter\tid\tname\tshort names\tsteps\tcontinuous");
    EXPECT_EQ(lines[1], "1\t0\t'bypa'\tBypass\tBypass/Bypass/Byp\t2\tno");
    // Starts at 1 because input 0, bypass, has just been checked. Index i runs on from the inputs
    // into the outputs, as the control numbers do.
    for (int i = 1; i < inputs.GetCount() + outputs.GetCount(); ++i)
    {
        const bool output = i >= inputs.GetCount();
        // With n inputs, index n is output 0.
        const auto& info = output ? outputs.GetItem(i - inputs.GetCount()) : inputs.GetItem(i);
        std::string steps;
        std::string continuous;
        switch (info.GetType())
        {
        case Tavrel::DataModel::Objects::kParamTypeBoolean:
        case Tavrel::DataModel::Objects::kParamTypeTrigger:
            steps = "2";
            continuous = "no";
            break;
        case Tavrel::DataModel::Objects::kParamTypeInteger:
            // Both ends of the range count as steps: a list from 0 to 4 has 5.
            steps = std::to_string(static_cast<int>(std::fabs(info.GetMax() - info.GetMin()) + 1.0));
            continuous = "no";
            break;
        default:
            steps = "1024";
            continuous = "yes";
        }
        const std::vector<std::string> fields = SplitTabs(lines[static_cast<std::size_t>(i) + 1]);
        SCOPED_TRACE(info.GetName());
        ASSERT_EQ(fields.size(), 7u);
        EXPECT_EQ(fields[0], std::to_string(i + 1));
        // Outputs show a word in place of an index, while their control number in the first column
        // goes on counting.
        EXPECT_EQ(fields[1], output ? "output" : std::to_string(i));
        EXPECT_EQ(fields[2], std::to_string(i + 1));
        // The prefix is put on before the shortening, so its four letters count towards the limit
        // of 31.
        const std::string name = std::string(output ? "OUT:" : "") + info.GetName();
        EXPECT_EQ(fields[3], Tavrel::CoreUtilities::ShortenText(name.c_str(), 31, false).GetString());
        // Short names never carry the output prefix and fit their length.
        EXPECT_EQ(fields[4].find("OUT:"), std::string::npos);
        EXPECT_EQ(fields[5], steps);
        EXPECT_EQ(fields[6], continuous);
    }
    // This product's lists and switches, by name.
    EXPECT_NE(run.out.find("\tSide Chain\tSide Chain/SidChain/SChn\t5\tno\n"), std::string::npos);
    // The tab in front and the newline behind make whole columns match, not just a part of a
    // longer name.
    EXPECT_NE(run.out.find("\tOversample\tOversample/Oversmpl/Ovrl\t3\tno\n"), std::string::npos);
}

// One row of the render comparison: the input to make and the options that both renders get.
struct CRenderCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores, as GoogleTest requires.
    const char* name;
    int channels;
    bool sideChain;
    // An entry that is exactly "MIDI" is replaced by the path of the event file, which isn't known
    // until the scratch folder exists.
    std::vector<std::string> options;
};

// Adds GetParam to the common fixture. It is a suite of its own because GoogleTest doesn't allow
// TEST_F and TEST_P in one suite.
class RTASPluginRenderTest : public RTASPluginCommandTest, public ::testing::WithParamInterface<CRenderCase>
{
};

// Each case renders the same input through the face (render) and through
// the loaded plug-in (plugin render) with the same options; the files must
// be sample-identical.
TEST_P(RTASPluginRenderTest, IsSampleIdenticalToTheFaceRender)
{
    const CRenderCase& c = GetParam();
    const std::string input = m_folder.File("in.wav");
    const int rate = 44100;
    CChannels audio = Tavrel::Tools::Testing::MakeSine(c.channels, 30000, rate, 330.0, 0.6);
    // Frames 12000 to 20000, both included, become zero, so the sine stops and starts again within
    // the 30000 frames.
    for (std::size_t ch = 0; ch < audio.size(); ++ch)
        for (std::size_t i = 0; i < audio[ch].size(); ++i)
            audio[ch][i] *= i < 12000 || i > 20000 ? 1.0f : 0.0f; // a silent stretch inside
    ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(input, audio, rate));
    std::vector<std::string> options = c.options;
    if (c.sideChain)
    {
        // The side chain is a single channel, with the length and rate of the main input.
        const std::string sideChain = m_folder.File("sc.wav");
        ASSERT_TRUE(
            Tavrel::Tools::Testing::WriteSoundFile(sideChain, Tavrel::Tools::Testing::MakeSine(1, 30000, rate, 55.0), rate));
        options.push_back("--sidechain");
        options.push_back(sideChain);
    }
    // Written in every case, but it has an effect only where the options name it.
    const std::string midi = m_folder.File("events.txt");
    Tavrel::Tools::Testing::WriteTextFile(midi, "100 cc 1 20 90\n7000 cc 1 20 10\n15000 pc 1 3\n");
    for (std::string& option : options)
        if (option == "MIDI")
            option = midi;

    // The two command lines differ in the command, the module and the output file; the same
    // options follow the file names in both.
    std::vector<std::string> face = {"render", input, m_folder.File("face.wav")};
    std::vector<std::string> plugin = {"plugin", "render", kModule, input, m_folder.File("plugin.wav")};
    face.insert(face.end(), options.begin(), options.end());
    plugin.insert(plugin.end(), options.begin(), options.end());
    const CHostRun faceRun = RunHost(face, m_root);
    ASSERT_EQ(faceRun.code, 0) << faceRun.err;
    const CHostRun pluginRun = RunHost(plugin, m_root);
    ASSERT_EQ(pluginRun.code, 0) << pluginRun.err;

    CChannels a;
    CChannels b;
    int rateA = 0;
    int rateB = 0;
    ASSERT_TRUE(Tavrel::Tools::Testing::ReadSoundFile(m_folder.File("face.wav"), a, rateA));
    ASSERT_TRUE(Tavrel::Tools::Testing::ReadSoundFile(m_folder.File("plugin.wav"), b, rateB));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t ch = 0; ch < a.size(); ++ch)
    {
        ASSERT_EQ(a[ch].size(), b[ch].size());
        // Exact comparison with no tolerance, ending at the first difference so that a mismatch
        // doesn't print thousands of lines. A NaN fails even against a NaN.
        for (std::size_t i = 0; i < a[ch].size(); ++i)
            ASSERT_EQ(a[ch][i], b[ch][i]) << "channel " << ch << ", frame " << i;
    }
    // The render is not trivially silent.
    float peak = 0.0f;
    // Two silent files would pass the comparison above. Looking at one of them is enough, since
    // they are known to be equal here.
    for (const auto& channel : b)
        for (float sample : channel)
            peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.01f);
}

// The block sizes put events and the end of the sound inside blocks: 30000 frames are 309 blocks
// of 97 and 27 frames more, and with blocks of 256 the change at frame 3000 falls 184 frames into
// its block. Two changes share frame 9000, so changes on the same frame are covered too.
INSTANTIATE_TEST_SUITE_P(
    Cases, RTASPluginRenderTest,
    ::testing::Values(
        CRenderCase{"StereoDefaults", 2, false, {}},
        CRenderCase{"MonoOddBlocks", 1, false, {"--block", "97"}},
        CRenderCase{"StartingValues", 2, false, {"--set", "In Gain=7.5", "--set", "Drevation=On", "--set", "Drive=4"}},
        CRenderCase{"Automation", 2, false,
                    {"--block", "256", "--automate", "3000:In Gain=-12", "--automate", "9000:Oversample=2x",
                     "--automate", "9000:Mix=35"}},
        CRenderCase{"BypassAndMIDI", 2, false, {"--midi", "MIDI", "--bypass-from", "20000"}},
        CRenderCase{"SideChain", 2, true, {"--set", "Side Chain=External", "--block", "128"}},
        CRenderCase{"Tail", 1, false, {"--tail", "--block", "1024"}}),
    [](const ::testing::TestParamInfo<CRenderCase>& info) { return std::string(info.param.name); });

TEST_F(RTASPluginCommandTest, LearnedControllerIsRecordedAsTouchValueReleaseAndItsEchoChangesNothing)
{
    // The controller setting, saved for this host's module and copied for
    // the plug-in's, whose preferences folder is named after its file.
    const CHostRun prefs = RunHost({"prefs", "--cc", "In Gain=1:20", "--save"}, m_root);
    ASSERT_EQ(prefs.code, 0) << prefs.err;
    namespace fs = std::filesystem;
    fs::path saved;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_root))
        if (entry.path().filename() == "global.pref")
            saved = entry.path();
    // An empty path means that --save wrote no global.pref under the root, and the copy below
    // would have no source.
    ASSERT_FALSE(saved.empty());
    // Two steps up from the file and down again: a setting in X/host/global.pref is copied to
    // X/FlexibleDistortion/global.pref.
    const fs::path pluginFolder = saved.parent_path().parent_path() / "FlexibleDistortion";
    // copy_file doesn't create folders, so this comes first. Both must precede the plug-in render,
    // which depends on the learned controller.
    fs::create_directories(pluginFolder);
    fs::copy_file(saved, pluginFolder / "global.pref");

    const std::string input = m_folder.File("in.wav");
    ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(input, Tavrel::Tools::Testing::MakeSine(2, 8192, 44100, 440.0),
                                                       44100));
    const std::string midi = m_folder.File("events.txt");
    // The event at frame 1000 lies in the second block of 512, frames 512 to 1023, which is why
    // the log lines below carry frame 512. Its value, 127, is the highest a MIDI controller can
    // send.
    Tavrel::Tools::Testing::WriteTextFile(midi, "1000 cc 1 20 127\n");
    const std::string log = m_folder.File("automation.txt");
    const CHostRun run = RunHost({"plugin", "render", kModule, input, m_folder.File("OUT"), "--midi", midi,
                                  "--block", "512", "--automation-log", log},
                                 m_root);
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<std::string> lines = SplitLines(Tavrel::Tools::Testing::ReadTextFile(log));
    // The plug-in starts on its factory preset "Default", which the data
    // folder holds: one gesture over every control at frame 0 that moves
    // none of them.
    std::vector<std::string> start;
    // Moves the opening lines into their own list, leaving the gesture caused by the event. The
    // tab in the prefix keeps other frame numbers from matching.
    while (!lines.empty() && lines.front().rfind("0\t", 0) == 0)
    {
        start.push_back(lines.front());
        lines.erase(lines.begin());
    }
    std::unique_ptr<Tavrel::Audio::DSP::IFilter> effect(CreatePluginFilter());
    // Bypass plus the effect's own input parameters: 89 of them would make 90 controls and 180
    // opening lines.
    const std::size_t controls = 1 + static_cast<std::size_t>(effect->GetInputParamInfos().GetCount());
    ASSERT_EQ(start.size(), 2 * controls) << Tavrel::Tools::Testing::ReadTextFile(log);
    // The controls are touched one after another before the first is released, so the first half
    // must be touches and the second half releases; a value line anywhere would fail.
    for (std::size_t i = 0; i < start.size(); ++i)
        EXPECT_EQ(SplitTabs(start[i])[1], i < controls ? "touch" : "release") << start[i];
    // One gesture in the block that held the event; the echo the host
    // answered with added nothing.
    ASSERT_EQ(lines.size(), 3u) << Tavrel::Tools::Testing::ReadTextFile(log);
    EXPECT_EQ(lines[0], "512\ttouch\t2\tIn Gain");
    // The highest controller value is expected as the largest signed 32-bit number, with the
    // parameter's own value, 40, beside it.
    EXPECT_EQ(lines[1], "512\tvalue\t2\tIn Gain\t2147483647\t40");
    EXPECT_EQ(lines[2], "512\trelease\t2\tIn Gain");

    // The same events through the face sound the same.
    const CHostRun face = RunHost({"render", input, m_folder.File("face.wav"), "--midi", midi, "--block", "512"},
                                  m_root);
    ASSERT_EQ(face.code, 0) << face.err;
    CChannels a;
    CChannels b;
    int rate = 0;
    ASSERT_TRUE(Tavrel::Tools::Testing::ReadSoundFile(m_folder.File("face.wav"), a, rate));
    ASSERT_TRUE(Tavrel::Tools::Testing::ReadSoundFile(m_folder.File("OUT"), b, rate));
    // Compares channel count, lengths and samples at once, again exactly. The face run finds its
    // controller setting in the preferences saved at the start, the plug-in in the copy.
    EXPECT_EQ(a, b);
}

// One command line that must be refused, with the exit code and message expected.
struct CBadCase
{
    const char* name;
    // The entries "SO", "IN" and "OUT" are replaced by real paths when the test runs; others are
    // passed on as they are.
    std::vector<std::string> arguments;
    // In these cases 2 goes with a command line that is wrong in itself, and 1 with one that is
    // well formed but can't be carried out.
    int code;
    // A part of the error text is enough to match.
    const char* message;
};

class RTASPluginCommandErrorTest : public RTASPluginCommandTest, public ::testing::WithParamInterface<CBadCase>
{
};

TEST_P(RTASPluginCommandErrorTest, FailsWithAMessage)
{
    const CBadCase& c = GetParam();
    std::vector<std::string> arguments;
    // The whole argument must match, so an option or path that merely contains one of these words
    // is untouched.
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument == "SO" ? std::string(kModule) : argument == "IN"    ? m_folder.File("in.wav")
                            : argument == "OUT" ? m_folder.File("OUT")
                                                : argument);
    // The input exists in every case, so a refusal can't come from a missing sound file. For
    // NotAPlugin it is also the file that isn't a library.
    ASSERT_TRUE(Tavrel::Tools::Testing::WriteSoundFile(m_folder.File("in.wav"),
                                                       Tavrel::Tools::Testing::MakeSine(2, 100, 44100, 440.0), 44100));
    const CHostRun run = RunHost(arguments, m_root);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A refused render must not leave an output file behind.
    EXPECT_FALSE(Tavrel::Tools::Testing::FileExists(m_folder.File("OUT")));
}

// MonoTypeForSideChain relies on in.wav having two channels, which the type it asks for doesn't
// take.
INSTANTIATE_TEST_SUITE_P(
    Cases, RTASPluginCommandErrorTest,
    ::testing::Values(CBadCase{"NotAPlugin", {"plugin", "list", "IN"}, 1, "cannot be loaded"},
                      CBadCase{"MissingFile", {"plugin", "list", "/nonexistent/x.so"}, 1, "cannot be loaded"},
                      CBadCase{"UnknownType", {"plugin", "controls", "SO", "--type", "9999"}, 1, "no effect type"},
                      CBadCase{"UnknownCommand", {"plugin", "play", "SO"}, 2, "unknown plugin command"},
                      CBadCase{"NoFile", {"plugin", "list"}, 2, "takes a command"},
                      CBadCase{"MonoTypeForSideChain",
                               {"plugin", "render", "SO", "IN", "OUT", "--type", "0000", "--sidechain", "IN"},
                               1, "is not for 2 channels"},
                      CBadCase{"FilterEngine", {"plugin", "render", "SO", "IN", "OUT", "--engine", "filter"}, 2,
                               "always renders through the plug-in"}),
    [](const ::testing::TestParamInfo<CBadCase>& info) { return std::string(info.param.name); });

} // namespace

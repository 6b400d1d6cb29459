// Rendering through the plug-in, as tavrel-host does it in-process over the
// product: the same sound as the effect driven directly, bypass fades, MIDI
// control and learn, output publication, a processing thread of its own,
// and a block that allocates nothing.

#include "tools/host/CommandLine.h"
#include "tools/host/PluginHost.h"

#include "audio/dsp/MIDIEventBuffer.h"
#include "foundation/tests/allocation/AllocationCounter.h"
#include "audio/plugin/PluginModule.h"
#include "effect/ProductDefinition.h"
#include "foundation/system/SystemFolders.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using Tavrel::Tools::CPluginHost;
using Tavrel::Tools::Testing::CChannels;
using Tavrel::Tools::Testing::ReadTextFile;
using Tavrel::Tools::Testing::RunHostCommand;
using Tavrel::Tools::Testing::WriteTextFile;
typedef Tavrel::Tools::Testing::CHostRun CRun;
using Tavrel::Tools::Testing::CScratchFolder;
using Tavrel::Tools::Testing::MakeSine;
using Tavrel::Tools::Testing::ReadSoundFile;
using Tavrel::Tools::Testing::WriteSoundFile;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The value --print-params gives a parameter, as printed.
std::string PrintedValue(const std::string& out, const std::string& name)
{
    std::smatch match;
    if (std::regex_search(out, match, std::regex("\n" + name + "=([^ ]+) \\(")))
        return match[1];
    return "<none>";
}

class PluginRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        user = folder.File("user");
        input = folder.File("in.wav");
        ASSERT_TRUE(WriteSoundFile(input, MakeSine(2, 3 * 44100 / 2, 44100, 220.0, 0.5), 44100));
    }

    void TearDown() override
    {
        // The folder options are process-wide.
        Tavrel::System::SetStandardFoldersRoot(nullptr);
        Tavrel::Audio::Plugin::SetPluginDataPathOverride(nullptr);
    }

    CRun Host(std::vector<std::string> arguments)
    {
        arguments.push_back("--user-root");
        arguments.push_back(user);
        return RunHostCommand(arguments, &CreatePluginFilter);
    }

    // Renders the input into `name` with the options; the output's path.
    std::string Render(const std::string& name, std::vector<std::string> options)
    {
        const std::string output = folder.File(name);
        options.insert(options.begin(), {"render", input, output});
        const CRun run = Host(options);
        EXPECT_EQ(run.code, 0) << run.err;
        return output;
    }

    std::string Diff(const std::string& a, const std::string& b)
    {
        // As cmp answers: 0 the same, 1 different.
        const CRun run = Host({"diff", a, b});
        EXPECT_EQ(run.code, run.out == "0\n" ? 0 : 1) << run.err;
        return run.out;
    }

    CScratchFolder folder;
    std::string user;
    std::string input;
};

} // namespace

// The face adds nothing to the sound: with the same settings, automation
// and blocks, the plug-in render is sample for sample the effect's own.
TEST_F(PluginRenderTest, ThePluginSoundsExactlyAsTheEffectDrivenDirectly)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--set", "Drive=6", "--set", "Oversample=2x"},
        {"--set", "Drive=6", "--set", "Oversample=2x", "--tail", "--block", "300"},
        {"--set", "Drive=3", "--block", "441", "--automate", "4410:Drive=9", "--automate", "30000:In Gain=6",
         "--automate", "30000:Drive=1.5", "--automate", "44100:Oversample=4x"},
    };
    int index = 0;
    for (const std::vector<std::string>& options : cases)
    {
        SCOPED_TRACE(index);
        const std::string plugin = Render("plugin" + std::to_string(index) + ".wav", options);
        std::vector<std::string> direct = options;
        direct.insert(direct.end(), {"--engine", "filter"});
        const std::string filter = Render("filter" + std::to_string(index) + ".wav", direct);
        EXPECT_EQ(Diff(plugin, filter), "0\n");
        ++index;
    }
    // And the settings do change the sound.
    EXPECT_NE(Diff(folder.File("plugin0.wav"), folder.File("plugin1.wav")), "0\n");
}

// A render that starts bypassed is bypassed from its first frame, through
// the plug-in in-process and through its shared object alike: no fade, the
// output is the input.
TEST_F(PluginRenderTest, ARenderThatStartsBypassedIsBypassedFromItsFirstFrame)
{
    const std::vector<std::string> settings = {"--set", "Bypass=On", "--set", "Out Gain=-12"};
    const std::string local = Render("bypassed.wav", settings);
    EXPECT_EQ(Diff(local, input), "0\n");
    std::vector<std::string> loaded = {"plugin", "render", TAVREL_RTAS_MODULE, input, folder.File("loaded.wav")};
    loaded.insert(loaded.end(), settings.begin(), settings.end());
    const CRun run = Host(loaded);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Diff(folder.File("loaded.wav"), input), "0\n");
}

// From the bypass frame on, the plug-in fades from the processed to the dry
// signal in two phases (10 ms each, or the latency when that is longer);
// afterwards the output is the input delayed by the latency, sample for
// sample. The switch makes no step larger than the signal's own.
TEST_F(PluginRenderTest, BypassFadesToTheInputDelayedByTheLatency)
{
    const std::vector<std::string> settings = {"Drive=6", "Oversample=2x"};
    int latency = 0;
    {
        CPluginHost host;
        std::string error;
        ASSERT_TRUE(host.Open(&CreatePluginFilter, nullptr, error)) << error;
        std::vector<Tavrel::Tools::CParameterSetting> initial;
        for (const std::string& text : settings)
        {
            Tavrel::Tools::CParameterSetting setting;
            ASSERT_TRUE(Tavrel::Tools::ParseAssignment(host.GetParamInfos(), text, setting, error)) << error;
            initial.push_back(setting);
        }
        ASSERT_TRUE(host.Prepare(44100.0, 2, false, 512, initial, error)) << error;
        latency = host.GetInstance().GetProcessor().GetLatency();
    }
    const int from = 16 * 512;
    const int phase = std::max(441, latency);
    const std::string output =
        Render("bypass.wav", {"--set", settings[0], "--set", settings[1], "--bypass-from", std::to_string(from)});

    CChannels in;
    CChannels out;
    int rate = 0;
    ASSERT_TRUE(ReadSoundFile(input, in, rate));
    ASSERT_TRUE(ReadSoundFile(output, out, rate));
    ASSERT_EQ(out[0].size(), in[0].size());
    const int frames = static_cast<int>(out[0].size());
    const auto dry = [&](int c, int n) { return n >= latency ? in[c][n - latency] : 0.0f; };

    bool differedDuringFades = false;
    for (int c = 0; c < 2; ++c)
    {
        for (int n = from + 2 * phase; n < frames; ++n)
            ASSERT_EQ(out[c][n], dry(c, n)) << "channel " << c << ", frame " << n;
        for (int n = from; n < from + 2 * phase; ++n)
            differedDuringFades = differedDuringFades || out[c][n] != dry(c, n);
    }
    EXPECT_TRUE(differedDuringFades);
    // Before the switch the plug-in was not bypassed: the output is not dry.
    bool processedBefore = false;
    for (int n = latency; n < from; ++n)
        processedBefore = processedBefore || out[0][n] != dry(0, n);
    EXPECT_TRUE(processedBefore);

    double ownStep = 0.0;
    double switchStep = 0.0;
    for (int c = 0; c < 2; ++c)
    {
        for (int n = 1; n < frames; ++n)
        {
            const double step = std::fabs(static_cast<double>(out[c][n]) - out[c][n - 1]);
            const bool switching = n >= from && n < from + 2 * phase;
            double& target = switching ? switchStep : ownStep;
            target = std::max(target, step);
        }
    }
    EXPECT_GT(ownStep, 0.0);
    EXPECT_LE(switchStep, ownStep);
}

// A controller mapped to Drive in the global settings moves Drive to the
// value the mapping gives; MIDI learn takes the stream's first control
// change, and that controller then moves the parameter.
TEST_F(PluginRenderTest, MIDIControlMovesMappedAndLearntParameters)
{
    ASSERT_EQ(Host({"prefs", "--cc", "Drive=1:60", "--save"}).code, 0);
    const CRun mapped = Host({"map", "Drive", "64"});
    ASSERT_EQ(mapped.code, 0) << mapped.err;
    const std::string expected = mapped.out.substr(0, mapped.out.find(' '));
    EXPECT_NE(expected, "0");

    const std::string midi = folder.File("drive.midi");
    WriteTextFile(midi, "# Drive to the middle\n0 cc 1 60 64\n");
    CRun run = Host({"render", input, folder.File("cc.wav"), "--midi", midi, "--print-params"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(PrintedValue(run.out, "Drive"), expected) << run.out;
    // The same controller on another channel is not Drive's.
    WriteTextFile(midi, "0 cc 2 60 64\n");
    run = Host({"render", input, folder.File("cc2.wav"), "--midi", midi, "--print-params"});
    EXPECT_EQ(PrintedValue(run.out, "Drive"), "0") << run.out;

    const CRun bottom = Host({"map", "In Gain", "0"});
    const std::string lowest = bottom.out.substr(0, bottom.out.find(' '));
    WriteTextFile(midi, "0 cc 3 21 127\n1000 cc 4 22 127\n20000 cc 3 21 0\n");
    run = Host({"render", input, folder.File("learn.wav"), "--midi", midi, "--learn", "In Gain", "--print-params"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Learned: In Gain follows controller 21 on channel 3\n"), std::string::npos) << run.out;
    EXPECT_EQ(PrintedValue(run.out, "In Gain"), lowest) << run.out;
}

// Output data is published at the refresh rate: with 441-sample blocks at
// 44.1 kHz, every second block at 50 Hz, every block at 100 Hz; each report
// line starts with the block's first frame.
TEST_F(PluginRenderTest, OutputDataIsReportedAtTheRefreshRate)
{
    struct CCase
    {
        const char* rate;
        int every;
    };
    const CCase cases[] = {{"50", 2}, {"100", 1}, {"25", 4}};
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.rate);
        ASSERT_EQ(Host({"prefs", "--refresh-rate", test.rate, "--save"}).code, 0);
        const std::string report = folder.File(std::string("report") + test.rate + ".txt");
        Render("report.wav", {"--block", "441", "--report-outputs", report});
        const std::vector<std::string> lines = Lines(ReadTextFile(report));
        const int blocks = (3 * 44100 / 2 + 440) / 441;
        ASSERT_EQ(static_cast<int>(lines.size()), (blocks + test.every - 1) / test.every);
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].substr(0, lines[i].find('\t')), std::to_string(i * test.every * 441));
            EXPECT_NE(lines[i].find("\tPeak(1) #1="), std::string::npos) << lines[i];
            // Every column has a name of its own.
            std::vector<std::string> names;
            std::stringstream columns(lines[i]);
            std::string column;
            std::getline(columns, column, '\t');
            while (std::getline(columns, column, '\t'))
                names.push_back(column.substr(0, column.find('=')));
            EXPECT_GT(names.size(), 20u);
            std::vector<std::string> sorted = names;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << lines[i];
        }
    }
}

// With processing on a thread of its own and automation before every
// block, the render is the same as on one thread, run after run.
TEST_F(PluginRenderTest, AThreadedRenderIsTheSameEveryTime)
{
    std::vector<std::string> options = {"--block", "441", "--set", "Drive=4"};
    for (int k = 0; k < 150; ++k)
    {
        options.push_back("--automate");
        options.push_back(std::to_string(k * 441) + ":Drive=" + std::to_string(k % 11));
        options.push_back("--automate");
        options.push_back(std::to_string(k * 441 + 100) + ":In Gain=" + std::to_string(k % 7 - 3));
    }
    const std::string single = Render("single.wav", options);
    std::vector<std::string> threaded = options;
    threaded.push_back("--threads");
    const std::string first = Render("threaded1.wav", threaded);
    const std::string second = Render("threaded2.wav", threaded);
    EXPECT_EQ(Diff(single, first), "0\n");
    EXPECT_EQ(Diff(first, second), "0\n");
}

// After Init a block of the plug-in around the effect allocates nothing,
// with automation and MIDI control running.
TEST_F(PluginRenderTest, APluginBlockAllocatesNothing)
{
    ASSERT_EQ(Host({"prefs", "--cc", "Drive=0:60", "--save"}).code, 0);
    Tavrel::System::SetStandardFoldersRoot(user.c_str());
    CPluginHost host;
    std::string error;
    ASSERT_TRUE(host.Open(&CreatePluginFilter, nullptr, error)) << error;
    ASSERT_TRUE(host.Prepare(44100.0, 2, false, 256, {}, error)) << error;
    const int drive = Tavrel::Tools::FindParameter(host.GetParamInfos(), "Drive");
    const int gain = Tavrel::Tools::FindParameter(host.GetParamInfos(), "In Gain");
    ASSERT_GT(drive, 0);
    const CChannels signal = MakeSine(2, 256, 44100, 440.0);
    const float* in[2] = {signal[0].data(), signal[1].data()};
    std::vector<float> left(256);
    std::vector<float> right(256);
    float* out[2] = {left.data(), right.data()};
    Tavrel::Audio::MIDI::CBufferMIDITarget events(4);
    host.ProcessBlock(in, nullptr, out, 256);

    const double before = host.GetParameter(drive);
    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int k = 0; k < 100; ++k)
    {
        host.SetParameter(gain, k % 5);
        Tavrel::Audio::MIDI::CMIDIEvent event;
        event.GetData()[0] = static_cast<uint8_t>(0xB0 | (k % 16));
        event.GetData()[1] = 60;
        event.GetData()[2] = static_cast<uint8_t>(k);
        events.Clear();
        events.SendEvent(event);
        host.SetBlockMIDI(&events.GetEvents());
        host.ProcessBlock(in, nullptr, out, 256);
    }
    const long long allocations = counter.GetCount();
    const long long releases = counter.GetReleasesCount();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(releases, 0);
    EXPECT_NE(host.GetParameter(drive), before) << "the controller moved Drive";
}

// The diff command: the largest difference and where it is, over a range
// of frames when asked; a file past its end counts as silence.
TEST_F(PluginRenderTest, DiffFindsTheLargestDifference)
{
    CChannels a = MakeSine(2, 1000, 44100, 100.0);
    a[0][100] = 0.5f;
    a[1][700] = 0.0f;
    CChannels b = a;
    b[0][100] = 0.375f;
    b[1][700] = 0.25f;
    ASSERT_TRUE(WriteSoundFile(folder.File("a.wav"), a, 44100));
    ASSERT_TRUE(WriteSoundFile(folder.File("b.wav"), b, 44100));
    CChannels shorter = a;
    shorter[0].resize(900);
    shorter[1].resize(900);
    ASSERT_TRUE(WriteSoundFile(folder.File("short.wav"), shorter, 44100));
    ASSERT_TRUE(WriteSoundFile(folder.File("mono.wav"), CChannels{a[0]}, 44100));

    struct CCase
    {
        std::vector<std::string> arguments;
        int code;
        std::string out;
    };
    const CCase cases[] = {
        {{"a.wav", "a.wav"}, 0, "0\n"},
        {{"a.wav", "b.wav"}, 1, "0.25 at frame 700, channel 2\n"},
        {{"a.wav", "b.wav", "--to", "700"}, 1, "0.125 at frame 100, channel 1\n"},
        {{"a.wav", "b.wav", "--from", "101", "--to", "700"}, 0, "0\n"},
        {{"a.wav", "a.wav", "--from", "2000"}, 0, "0\n"},
        // Trouble, as cmp has it: files that cannot be compared, a command
        // line that is not understood.
        {{"a.wav", "mono.wav"}, 2, ""},
        {{"a.wav", "missing.wav"}, 2, ""},
        {{"a.wav"}, 2, ""},
        {{"a.wav", "b.wav", "--from", "10", "--to", "5"}, 2, ""},
        {{"a.wav", "b.wav", "--fast"}, 2, ""},
    };
    for (const CCase& test : cases)
    {
        std::vector<std::string> arguments = {"diff"};
        for (const std::string& argument : test.arguments)
            arguments.push_back(argument[0] == '-' || std::isdigit(argument[0]) ? argument : folder.File(argument));
        const CRun run = Host(arguments);
        EXPECT_EQ(run.code, test.code) << run.err;
        EXPECT_EQ(run.out, test.out);
    }
    const CRun run = Host({"diff", folder.File("a.wav"), folder.File("short.wav")});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("has 1000 frames"), std::string::npos) << run.err;
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int n = 900; n < 1000; ++n)
            largest = std::max(largest, std::fabs(a[c][n]));
    EXPECT_EQ(run.out.substr(0, run.out.find(' ')), Tavrel::Tools::FormatNumber(largest));
}

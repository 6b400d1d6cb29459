/*
 * Runs the hosted commands against VST test plug-ins and checks the exit code, the printed text
 * and the files written. The tests go from listing and describing a module, through usage and load
 * failures, to rendering sound and notes, the editor's picture and a folder scan. Inputs are
 * generated into a scratch folder, and render results are compared with values computed from that
 * same input. Two tests change environment variables of the whole process, so they put the old
 * value back before they check anything.
 */
#include <gtest/gtest.h>

#include "audio/host/vst/tests/support/TestPlugins.h"
#include "tools/host/CommandLine.h"
#include "tools/host/HostedCommandLine.h"
#include "tools/tests/support/HostTestSupport.h"
#include "tools/tests/support/HostedTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Tools;
using namespace Tavrel::Tools::Testing;
using Tavrel::Testing::TestPluginPath;

TEST(HostedCommandsTest, ListShowsAModulesPluginsAndParamsThePluginsFace)
{
    const CHostRun shell = RunHosted({"hosted", "list", TestPluginPath("VSTTestShell")});
    EXPECT_EQ(shell.code, kExitSuccess) << shell.err;
    // A shell module holds several plug-ins, listed by the ids that --shell accepts. A module with
    // a single plug-in gets id 0 and is listed under its module name, VSTTestGain, whereas params
    // prints the plug-in's own name, Test Gain.
    EXPECT_EQ(shell.out, "1001\tShell Gain\n1002\tShell Echo\n1003\tShell Latency\n");
    const CHostRun single = RunHosted({"hosted", "list", TestPluginPath("VSTTestGain")});
    EXPECT_EQ(single.out, "0\tVSTTestGain\n");

    const CHostRun params = RunHosted({"hosted", "params", TestPluginPath("VSTTestGain")});
    EXPECT_EQ(params.code, kExitSuccess) << params.err;
    for (const char* line : {"name: Test Gain\n", "inputs: 2 (In 1, In 2)\n", "outputs: 2 (Out 1, Out 2)\n",
                             "latency: 0\n", "tail: 0\n", "parameters: 1\n", "0\tGain\t\t1\t1.000\n", "programs: 0\n"})
        EXPECT_NE(params.out.find(line), std::string::npos) << line << params.out;
    // With --shell the values are those of the chosen member: 1003 is listed as Shell Latency and
    // reports 64 frames, not the 0 of the plain gain.
    const CHostRun member = RunHosted({"hosted", "params", TestPluginPath("VSTTestShell"), "--shell", "1003"});
    EXPECT_NE(member.out.find("latency: 64\n"), std::string::npos) << member.out;
    const CHostRun programs = RunHosted({"hosted", "params", TestPluginPath("VSTTestParams")});
    EXPECT_NE(programs.out.find("program 1\tWarm\n"), std::string::npos) << programs.out;
}

TEST(HostedCommandsTest, WhatCannotBeLoadedOrUnderstoodEndsWithAMessage)
{
    CScratchFolder folder;
    WriteSoundFile(folder.File("in.wav"), MakeHostedInput(2, 64), 44100);
    WriteTextFile(folder.File("bad.midi"), "# notes\n10 90 3C 64\n12 90 3C\n20 3C 64 10\n");
    // The usage cases come first, then those whose arguments are well formed but whose module,
    // shell id, input, parameter or editor is not there. Each expects a piece of the message that
    // names the cause, so a command failing for some other reason does not pass.
    ExpectHostedFailures({
        {{"hosted"}, kExitUsage, "needs a command"},
        {{"hosted", "play", "x"}, kExitUsage, "unknown hosted command"},
        {{"hosted", "params"}, kExitUsage, "needs a MODULE"},
        {{"hosted", "render", TestPluginPath("VSTTestGain"), folder.File("in.wav")}, kExitUsage, "INPUT.wav and OUTPUT.wav"},
        {{"hosted", "render", TestPluginPath("VSTTestGain"), folder.File("in.wav"), folder.File("out.wav"), "--block", "0"},
         kExitUsage, "--block takes"},
        {{"hosted", "params", TestPluginPath("VSTTestGain"), "--bypass"}, kExitUsage, "belongs to hosted render"},
        {{"hosted", "editor", TestPluginPath("VSTTestParams"), "--snapshot"}, kExitUsage, "--snapshot needs a value"},
        {{"hosted", "list", TestPluginPath("VSTTestGain"), "--shell", "3"}, kExitUsage, "does not take"},
        {{"hosted", "list", TestPluginPath("VSTTestBroken")}, kExitFailure, "cannot open"},
        {{"hosted", "params", TestPluginPath("VSTTestNoEntry")}, kExitFailure, "cannot load the plug-in"},
        {{"hosted", "params", TestPluginPath("VSTTestShell"), "--shell", "99"}, kExitFailure, "(shell id 99)"},
        {{"hosted", "render", TestPluginPath("VSTTestGain"), folder.File("missing.wav"), folder.File("out.wav")},
         kExitFailure, "missing.wav"},
        {{"hosted", "render", TestPluginPath("VSTTestGain"), folder.File("in.wav"), folder.File("out.wav"), "--midi",
          folder.File("bad.midi")},
         kExitFailure, "bad.midi:4: the status"},
        {{"hosted", "render", TestPluginPath("VSTTestGain"), folder.File("in.wav"), folder.File("out.wav"), "--set",
          "Volume=0.5"},
         kExitFailure, "Volume"},
        {{"hosted", "editor", TestPluginPath("VSTTestGain"), "--snapshot", folder.File("e.png")}, kExitFailure,
         "has no editor"},
    });
    // The failing render and editor cases above all name these two outputs, so one check at the
    // end covers them: a failed command must not leave a file behind.
    EXPECT_FALSE(FileExists(folder.File("out.wav")));
    EXPECT_FALSE(FileExists(folder.File("e.png")));
}

TEST(HostedCommandsTest, TheGainAtOneHalfRendersTheInputTimesOneHalf)
{
    // Each case renders with the gain at one half, and neither the block size, the way the
    // parameter is named nor the use of a thread may change the result.
    ExpectGainRendersHalf(TestPluginPath("VSTTestGain"),
                          {{"by name", {"--set", "Gain=0.5"}},
                           {"by index, slices", {"--set", "0=0.5", "--block", "3000"}},
                           {"announced blocks", {"--set", "0=0.5", "--block", "700", "--max-block", "700"}},
                           {"on a thread of its own", {"--set", "Gain=0.5", "--threads"}}});
}

TEST(HostedCommandsTest, TheEchoHandsBackTheNotesAtTheirFramesAndBypassDelaysByTheLatency)
{
    CScratchFolder folder;
    ASSERT_TRUE(WriteSoundFile(folder.File("in.wav"), MakeHostedInput(1, 3000), 44100));
    // The lines are out of order on purpose, while the notes must come back sorted by frame. 2999
    // is the last frame of the 3000 in the input, so an event at the very end must not be lost.
    WriteTextFile(folder.File("notes.midi"), "2000 90 3C 64\n10 90 40 50\n2999 80 3C 00\n");
    // With 3000 the whole input fits in one block. With 512, frame 2000 lies in the fourth block
    // at offset 464 (2000 - 1536) and frame 2999 in the short sixth block at offset 439 (2999 -
    // 2560), so offsets within a block must be turned back into frames of the whole render.
    for (const char* block : {"3000", "512"})
    {
        SCOPED_TRACE(block);
        const CHostRun run = RunHosted({"hosted", "render", TestPluginPath("VSTTestEcho"), folder.File("in.wav"),
                                  folder.File("out.wav"), "--midi", folder.File("notes.midi"), "--midi-out",
                                  folder.File("sent.midi"), "--block", block});
        ASSERT_EQ(run.code, kExitSuccess) << run.err;
        EXPECT_EQ(ReadTextFile(folder.File("sent.midi")), "10 90 40 50\n2000 90 3C 64\n2999 80 3C 00\n");
    }

    // The same notes as a Standard MIDI File, and as render's raw lines: 441
    // ticks to the quarter note at 10,000 microseconds each make one tick
    // one frame at 44,100 Hz.
    using Tavrel::Tools::Testing::MIDIDelta;
    // The length is given because the bytes contain a zero, at which a plain literal would end.
    // The last three bytes are the tempo: 00 27 10 hex is 10,000.
    const std::string tempo = MIDIDelta(0) + std::string("\xFF\x51\x03\x00\x27\x10", 6);
    // Deltas count from the event before: 10, then 10 + 1990 = 2000, then 2000 + 999 = 2999, the
    // same frames as in the text file. Only the last event ends in a zero byte and needs its
    // length given.
    const std::string notes = MIDIDelta(10) + "\x90\x40\x50" + MIDIDelta(1990) + "\x90\x3C\x64" + MIDIDelta(999) +
                              std::string("\x80\x3C\x00", 3);
    WriteTextFile(folder.File("notes.mid"), Tavrel::Tools::Testing::MakeStandardMIDIFile(441, {tempo, notes}));
    WriteTextFile(folder.File("raw.midi"), "2000 raw 90 3C 64\n10 raw 90 40 50\n2999 raw 80 3C 00\n");
    for (const char* file : {"notes.mid", "raw.midi"})
    {
        SCOPED_TRACE(file);
        const CHostRun run = RunHosted({"hosted", "render", TestPluginPath("VSTTestEcho"), folder.File("in.wav"),
                                        folder.File("out.wav"), "--midi", folder.File(file), "--midi-out",
                                        folder.File("sent.midi")});
        ASSERT_EQ(run.code, kExitSuccess) << run.err;
        EXPECT_EQ(ReadTextFile(folder.File("sent.midi")), "10 90 40 50\n2000 90 3C 64\n2999 80 3C 00\n");
    }

    const CHostRun bypassed = RunHosted({"hosted", "render", TestPluginPath("VSTTestLatency"), folder.File("in.wav"),
                                   folder.File("late.wav"), "--bypass", "--block", "256"});
    ASSERT_EQ(bypassed.code, kExitSuccess) << bypassed.err;
    CChannels output;
    int rate = 0;
    ASSERT_TRUE(ReadSoundFile(folder.File("late.wav"), output, rate));
    const CChannels input = MakeHostedInput(1, 3000);
    // Bypass must delay the sound by exactly 64 frames: 0 to 63 are silent, frame 64 holds input
    // frame 0, and frame 2999 holds input frame 2935. With blocks of 256 the delay has to carry
    // over from block to block, as frame 256 needs input frame 192 of the block before.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(output[0][i], i < 64 ? 0.0f : input[0][i - 64]) << i;
}

TEST(HostedCommandsTest, TheEditorSnapshotShowsThePluginsColour)
{
    Tavrel::Testing::ITestPluginProbe* probe = Tavrel::Testing::ProbeOf("VSTTestParams");
    // Stops the test here when there is no probe, since the next line dereferences it. The
    // expected colour is asked of the plug-in rather than written down a second time.
    ASSERT_NE(probe, nullptr);
    ExpectEditorSnapshot(TestPluginPath("VSTTestParams"), probe->GetEditorColour());
}

TEST(HostedCommandsTest, ScanListsThePluginsOfTheFoldersAndWhatDoesNotLoadWithItsReason)
{
    CScratchFolder folder;
    const std::string plugins = folder.File("plugins");
    std::filesystem::create_directories(plugins + "/sub");
    // Links give the test plug-ins names and places of the test's choosing, one of them in a
    // subfolder, and the scan must report the path of the link, not its target.
    std::filesystem::create_directory_symlink(TestPluginPath("VSTTestGain"), plugins + "/Gain.vst");
    std::filesystem::create_directory_symlink(TestPluginPath("VSTTestShell"), plugins + "/sub/Shell.vst");
    std::filesystem::create_directory_symlink(TestPluginPath("VSTTestCrash"), plugins + "/Crash.vst");
    WriteTextFile(plugins + "/Text.so", "This is no plug-in.\n");
    const char* old = std::getenv("VST_PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned. The null check keeps
    // an unset variable apart from an empty one, so that it is unset again afterwards.
    const std::string kept = old != nullptr ? old : "";
    setenv("VST_PATH", plugins.c_str(), 1);
    const CHostRun scan = RunHosted({"hosted", "scan", "--format", "vst"});
    if (old != nullptr)
        setenv("VST_PATH", kept.c_str(), 1);
    else
        unsetenv("VST_PATH");
    // Two of the entries cannot be loaded, yet the scan succeeds: a failure is a line in the list
    // and must not stop the entries after it.
    EXPECT_EQ(scan.code, kExitSuccess) << scan.err;
    const std::vector<std::string> expected = {
        // (the sanitizers turn the fault into an abort or an exit of their own)
        plugins + "/Crash.vst\terror: ",
        plugins + "/Gain.vst\tTest Gain\tTavrel Tests\t1413964142\tcategory 2\t2 in / 2 out\teditor no\n",
        plugins + "/Text.so\terror: ",
        plugins + "/sub/Shell.vst\tTest Gain\tTavrel Tests\t1001\t",
        plugins + "/sub/Shell.vst\tTest Echo\tTavrel Tests\t1002\t",
        plugins + "/sub/Shell.vst\tShell\tTavrel Tests\t1003\t",
    };
    // Each search starts where the previous line was found, which checks the order as well as the
    // content. A line that is not found leaves the position alone, so the remaining ones are still
    // checked.
    std::size_t at = 0;
    for (const std::string& line : expected)
    {
        const std::size_t found = scan.out.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\nin\n" << scan.out;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_NE(scan.out.find("Text.so\": it is too short for a shared object"), std::string::npos) << scan.out;
    EXPECT_EQ(RunHosted({"hosted", "scan", "--format", "au"}).code, kExitUsage);
}

TEST(HostedCommandsTest, AnEditorShownUntilClosedNeedsADisplay)
{
    const char* old = std::getenv("DISPLAY");
    const std::string kept = old != nullptr ? old : "";
    unsetenv("DISPLAY");
    const CHostRun run = RunHosted({"hosted", "editor", TestPluginPath("VSTTestParams")});
    // There is no other branch: if the variable was not set before, the test leaves it unset, as
    // it found it.
    if (old != nullptr)
        setenv("DISPLAY", kept.c_str(), 1);
    EXPECT_EQ(run.code, kExitFailure);
    EXPECT_NE(run.err.find("X display"), std::string::npos) << run.err;
}

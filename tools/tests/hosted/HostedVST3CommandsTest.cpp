/*
 * Runs the hosted commands (list, params, render, editor and state) on VST3 modules and checks the
 * exit code, the printed text and the files they write. RunHosted takes the arguments as a user
 * would type them and hands back code, out and err, while a scratch folder carries files between a
 * command and the checks. The editor tests choose their X display by putting a CDisplayVariable in
 * scope before the run, because the command takes the display from the environment. Tests that
 * need Xvfb or the zam-plugins bundles skip where these are missing.
 */
#include <gtest/gtest.h>

#include "audio/host/vst3/tests/support/VST3TestPlugins.h"
#include "tools/host/CommandLine.h"
#include "tools/host/HostedCommandLine.h"
#include "tools/host/gui/HostedPlugins.h"
#include "tools/tests/support/HostTestSupport.h"
#include "tools/tests/support/HostedTestSupport.h"

#include "gui/macos/tests/support/VirtualScreen.h"

#include <cairo.h>
#include <stdlib.h>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Tools;
using namespace Tavrel::Tools::Testing;
using Tavrel::Testing::VST3PluginPath;

TEST(HostedVST3CommandsTest, AModuleIsAVST3OneByItsExtension)
{
    // A trailing slash and a path inside the bundle still count as VST3. A longer extension such
    // as .vst3x does not, nor does a folder merely named vst3 on the way to another kind of
    // module.
    const struct
    {
        const char* path;
        bool vst3;
    } cases[] = {{"/x/Gain.vst3", true},      {"/x/Gain.vst3/", true}, {"/x/Gain.vst3/Contents/Linux/Gain.so", true},
                 {"/x/Gain.vst", false},      {"/x/gain.so", false},   {"/x/Gain.vst3x", false},
                 {"/x/vst3/Gain.vst", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsVST3Module(c.path), c.vst3) << c.path;
}

TEST(HostedVST3CommandsTest, ListShowsTheAudioClassesAndParamsThePluginsFace)
{
    const CHostRun two = RunHosted({"hosted", "list", VST3PluginPath("VST3TestTwoEffects")});
    EXPECT_EQ(two.code, kExitSuccess) << two.err;
    // The whole output is compared, so an additional class or another order fails here.
    EXPECT_EQ(two.out, "5456535433434C530000000100000004\tEffect A\n5456535433434C530000000300000004\tEffect B\n");

    const CHostRun params = RunHosted({"hosted", "params", VST3PluginPath("VST3TestGain")});
    EXPECT_EQ(params.code, kExitSuccess) << params.err;
    // Each piece is searched for on its own, so the order of the lines is not checked. The newline
    // at the end pins the value: "parameters: 3" would otherwise also be found in "parameters:
    // 30".
    for (const char* line : {"name: Test Gain\n", "vendor: Tavrel Tests 1\n", "category: 1\n",
                             "class id: 5456535433434C530000000100000001\n", "inputs: 4 (In, In, In, In)\n",
                             "outputs: 2 (Out, Out)\n", "latency: 0\n", "parameters: 3\n", "0\tGain\t\t1\t1.000\n",
                             "2\tBypass\t\t0\t0.000\n", "programs: 5\n", "program 4\tLoud\n"})
        EXPECT_NE(params.out.find(line), std::string::npos) << line << params.out;
    // The id is the one list printed for Effect B, here in lower case, so the option has to accept
    // either case. It names the second class, so a command that took the first one regardless
    // would fail.
    const CHostRun second = RunHosted(
        {"hosted", "params", VST3PluginPath("VST3TestTwoEffects"), "--class", "5456535433434c530000000300000004"});
    EXPECT_NE(second.out.find("name: Effect B\n"), std::string::npos) << second.out;
}

TEST(HostedVST3CommandsTest, WhatCannotBeLoadedEndsWithAMessage)
{
    CScratchFolder folder;
    // The render case below needs an input that reads, so that the unknown parameter name is what
    // ends it.
    WriteSoundFile(folder.File("in.wav"), MakeHostedInput(2, 64), 44100);
    // Each says why.
    const std::string broken = "as a VST3 module: \"" + VST3PluginPath("VST3TestBroken") + "\": it is too short";
    // The exit codes differ on purpose: --class given to list, which has no such option, is a
    // usage error, while a malformed or unknown id given to params is a failure.
    ExpectHostedFailures({
        {{"hosted", "list", VST3PluginPath("VST3TestBroken")}, kExitFailure, broken.c_str()},
        {{"hosted", "list", VST3PluginPath("VST3TestFalseEntry")}, kExitFailure,
         "as a VST3 module: its \"ModuleEntry\" refused it"},
        {{"hosted", "params", VST3PluginPath("VST3TestEmpty")}, kExitFailure,
         "VST3TestEmpty.vst3/Contents/x86_64-linux/VST3TestEmpty.so\": it cannot be opened"},
        {{"hosted", "params", VST3PluginPath("VST3TestGain"), "--class", "12"}, kExitFailure, "32 hexadecimal digits"},
        {{"hosted", "params", VST3PluginPath("VST3TestGain"), "--class", "00000000000000000000000000000001"},
         kExitFailure, "(class id 00000000000000000000000000000001)"},
        {{"hosted", "list", VST3PluginPath("VST3TestGain"), "--class", "1"}, kExitUsage, "does not take"},
        {{"hosted", "render", VST3PluginPath("VST3TestGain"), folder.File("in.wav"), folder.File("out.wav"), "--set",
          "Volume=0.5"},
         kExitFailure, "Volume"},
        {{"hosted", "editor", VST3PluginPath("VST3TestParams"), "--snapshot", folder.File("e.png")}, kExitFailure,
         "has no editor"},
    });
    // A command that fails must not leave an output file behind.
    EXPECT_FALSE(FileExists(folder.File("out.wav")));
    EXPECT_FALSE(FileExists(folder.File("e.png")));
}

TEST(HostedVST3CommandsTest, TheGainAtOneHalfRendersTheInputTimesOneHalf)
{
    // Index 0 is the Gain, as the params listing above shows, so all three runs set the same
    // parameter and must give the same sound.
    ExpectGainRendersHalf(VST3PluginPath("VST3TestGain"),
                          {{"by name, slices", {"--set", "Gain=0.5", "--block", "3000"}},
                           {"by index, announced blocks", {"--set", "0=0.5", "--block", "700", "--max-block", "700"}},
                           {"on a thread of its own", {"--set", "Gain=0.5", "--threads"}}});
}

TEST(HostedVST3CommandsTest, TheEchoHandsBackTheNotesAtTheirFramesAndItsAudioLate)
{
    CScratchFolder folder;
    const CChannels input = MakeHostedInput(2, 3000);
    ASSERT_TRUE(WriteSoundFile(folder.File("in.wav"), input, 44100));
    // A line is a decimal frame and the event's bytes in hexadecimal. The line for 2000 stands
    // before the one for 10, so the order expected below shows that events are sorted by frame;
    // 2999 is the input's last frame.
    WriteTextFile(folder.File("notes.midi"), "2000 90 3C 64\n10 90 40 50\n2058 91 3E 40\n2999 8F 3C 00\n");
    // The first size takes the sound in one block, the second splits it. With 512, frame 2000 is
    // frame 464 of the fourth block and 2058 is frame 10 of the fifth, so the frames sent back are
    // right only if each block's start is added again.
    for (const char* block : {"3000", "512"})
    {
        SCOPED_TRACE(block);
        const CHostRun run = RunHosted({"hosted", "render", VST3PluginPath("VST3TestEcho"), folder.File("in.wav"),
                                        folder.File("out.wav"), "--midi", folder.File("notes.midi"), "--midi-out",
                                        folder.File("sent.midi"), "--block", block});
        ASSERT_EQ(run.code, kExitSuccess) << run.err;
        EXPECT_EQ(ReadTextFile(folder.File("sent.midi")), "10 90 40 50\n2000 90 3C 64\n2058 91 3E 40\n2999 8F 3C 00\n");
        CChannels output;
        int rate = 0;
        ASSERT_TRUE(ReadSoundFile(folder.File("out.wav"), output, rate));
        // The echo is 64 frames late: output frames 0 to 63 are silent, frame 64 equals input
        // frame 0 and frame 2999 equals input frame 2935. Samples are compared exactly, as a pure
        // delay changes none.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 3000; ++i)
                ASSERT_EQ(output[ch][i], i < 64 ? 0.0f : input[ch][i - 64]) << ch << " " << i;
    }
}

TEST(HostedVST3CommandsTest, TheEditorSnapshotShowsTheViewsColour)
{
    Tavrel::Testing::ITestVST3PluginProbe* probe = Tavrel::Testing::VST3ProbeOf("VST3TestGain");
    ASSERT_NE(probe, nullptr);
    // The expected colour is asked of the plug-in itself, so changing it there needs no change
    // here.
    ExpectEditorSnapshot(VST3PluginPath("VST3TestGain"), probe->GetViewColour());
}

namespace {

// Points DISPLAY at a display while it lives, then puts the old one back.
class CDisplayVariable
{
public:
    explicit CDisplayVariable(const char* display)
    {
        // The value is copied before setenv runs, since the pointer getenv returns may not stay
        // valid after it.
        const char* kept = getenv("DISPLAY");
        m_had = kept != nullptr;
        m_kept = kept != nullptr ? kept : "";
        setenv("DISPLAY", display, 1);
    }
    ~CDisplayVariable()
    {
        if (m_had)
            setenv("DISPLAY", m_kept.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    // Tells an unset variable from an empty one, so that the destructor removes DISPLAY instead of
    // leaving it empty.
    bool m_had;
    std::string m_kept;
};

// The distinct colours of a PNG file; none when it does not read.
std::set<std::uint32_t> ColoursOf(const std::string& file)
{
    std::set<std::uint32_t> colours;
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    // On failure cairo returns a surface in an error state, not null, so the destroy below is
    // right on both paths.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
    {
        const int width = cairo_image_surface_get_width(image);
        const int height = cairo_image_surface_get_height(image);
        for (int y = 0; y < height; ++y)
        {
            // The stride is in bytes and can exceed four times the width, so the row is found
            // before the cast to pixels. A pixel has its alpha in the top byte: opaque 0x123456 is
            // read as 0xFF123456.
            const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(
                cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
            colours.insert(row, row + width);
        }
    }
    cairo_surface_destroy(image);
    return colours;
}

// While it lives, the leak checker leaves alone what this thread allocates:
// third-party editors keep memory of their toolkits (X, and OpenGL drivers
// that are unloaded before the process ends, so that no report can name
// them).
class CThirdPartyAllocations
{
public:
    CThirdPartyAllocations()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The checker counts these calls per thread, so each needs its enable on the same thread;
        // the object must be destroyed where it was made.
        __lsan_disable();
#endif
    }
    ~CThirdPartyAllocations()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    // A copy would enable once more than was disabled, which the leak checker treats as an error.
    CThirdPartyAllocations(const CThirdPartyAllocations&) = delete;
    CThirdPartyAllocations& operator=(const CThirdPartyAllocations&) = delete;
};

} // namespace

TEST(HostedVST3CommandsTest, AnEditorShownUntilClosedNeedsADisplay)
{
    // Replaces any display the machine really has, on which the editor could open and wait to be
    // closed.
    CDisplayVariable nowhere("no-such-host:99");
    ExpectHostedFailures({{{"hosted", "editor", VST3PluginPath("VST3TestGain")}, kExitFailure, "none opens"}});
}

TEST(HostedVST3CommandsTest, OnADisplayTheSnapshotIsWhatTheViewDrewInItsXWindow)
{
    GUI::Testing::CVirtualScreen screen;
    if (!screen.IsRunning())
        GTEST_SKIP() << "Xvfb is not available";
    // Declared after the screen and so destroyed before it: DISPLAY is put back while the screen
    // object still exists.
    CDisplayVariable display(screen.GetDisplayName());
    CScratchFolder folder;
    const CHostRun run = RunHosted({"hosted", "editor", VST3PluginPath("VST3TestGain"), "--snapshot", folder.File("e.png")});
    ASSERT_EQ(run.code, kExitSuccess) << run.err;
    // The comparison below is exact: both colours must occur and no third, so even a blended edge
    // between the halves would fail. The alpha is added because the PNG's pixels are read as
    // opaque.
    Tavrel::Testing::ITestVST3PluginProbe* probe = Tavrel::Testing::VST3ProbeOf("VST3TestGain");
    ASSERT_NE(probe, nullptr);
    // Its X window's two halves, drawn from the run loop.
    EXPECT_EQ(ColoursOf(folder.File("e.png")),
              (std::set<std::uint32_t>{0xFF000000u | probe->GetViewColour(), 0xFF000000u | probe->GetViewSecondColour()}));
}

TEST(HostedVST3CommandsTest, TheEditorsOfDebiansVST3BundlesOpenOnADisplayAndDrawInColours)
{
    const char* const bundles[] = {"ZamEQ2", "ZamComp", "ZaMaximX2"};
    struct stat info;
    // The first bundle stands for the whole package; if only another one is missing, its run fails
    // instead of being skipped.
    if (stat((std::string("/usr/lib/vst3/") + bundles[0] + ".vst3").c_str(), &info) != 0)
        GTEST_SKIP() << "zam-plugins is missing";
    GUI::Testing::CVirtualScreen screen;
    if (!screen.IsRunning())
        GTEST_SKIP() << "Xvfb is not available";
    CDisplayVariable display(screen.GetDisplayName());
    CScratchFolder folder;
    for (const char* name : bundles)
    {
        SCOPED_TRACE(name);
        const std::string snapshot = folder.File(std::string(name) + ".png");
        // Made anew for each bundle and alive during its run, so that the checker is on again
        // between bundles.
        CThirdPartyAllocations toolkits;
        const CHostRun run =
            RunHosted({"hosted", "editor", std::string("/usr/lib/vst3/") + name + ".vst3", "--snapshot", snapshot});
        ASSERT_EQ(run.code, kExitSuccess) << run.err;
        // An unreadable file gives no colours and a blank picture gives one, so both fail.
        EXPECT_GT(ColoursOf(snapshot).size(), 1u);
    }
}

TEST(HostedVST3CommandsTest, ADebianBundlesStateSavesAndLoadsBackThroughTheCommands)
{
    const std::string bundle = "/usr/lib/vst3/ZamEQ2.vst3";
    struct stat info;
    if (stat(bundle.c_str(), &info) != 0)
        GTEST_SKIP() << "zam-plugins is missing";
    CScratchFolder folder;
    const CHostRun saved = RunHosted({"hosted", "state", "save", bundle, folder.File("state.xml")});
    ASSERT_EQ(saved.code, kExitSuccess) << saved.err;
    const std::string text = ReadTextFile(folder.File("state.xml"));
    const std::string::size_type chunk = text.find("chunk=\"");
    ASSERT_NE(chunk, std::string::npos) << text;
    // The search for the closing quote starts after the 7 characters of the attribute's opening.
    // With chunk at 10 and the closing quote at 21, the length is 12: the opening, 4 characters of
    // data and the quote.
    const std::string bytes = text.substr(chunk, text.find('"', chunk + 7) + 1 - chunk);
    const CHostRun loaded = RunHosted({"hosted", "state", "load", bundle, folder.File("state.xml")});
    ASSERT_EQ(loaded.code, kExitSuccess) << loaded.err;
    EXPECT_NE(loaded.out.find("state\tloaded\n"), std::string::npos) << loaded.out;
    // Both quotes are part of the searched text, so data that was cut short or has grown does not
    // match.
    EXPECT_NE(loaded.out.find(bytes), std::string::npos) << "the plug-in's own bytes come back";
}

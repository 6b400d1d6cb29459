#pragma once

// What the tests of `tavrel-host hosted` share for every plug-in format:
// running a hosted command, the checks of commands that fail, the input
// they render, the check that a gain
// at one half renders exactly half its input, and the check of an editor's
// snapshot. Header only.

#include "tools/host/CommandLine.h"
#include "tools/host/HostedCommandLine.h"
#include "tools/tests/support/HostTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {
namespace Testing {

inline CHostRun RunHosted(const std::vector<std::string>& arguments)
{
    return RunHostCommand(arguments, []() -> Audio::DSP::IFilter* { return nullptr; });
}

// A ramp of period 200 on every channel (halved and inverted past the
// first) and an impulse at frame 100.
inline CChannels MakeHostedInput(int channels, int frames)
{
    CChannels input(channels, std::vector<float>(frames, 0.0f));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            input[c][i] = static_cast<float>((i % 200) - 100) / 128.0f * (c == 0 ? 1.0f : -0.5f);
    input[0][100] = 1.0f;
    return input;
}

// A command that fails: its exit code and a part of its message.
struct CHostedFailure
{
    std::vector<std::string> arguments;
    int code;
    const char* message;
};

inline void ExpectHostedFailures(const std::vector<CHostedFailure>& cases)
{
    for (const CHostedFailure& c : cases)
    {
        SCOPED_TRACE(c.message);
        const CHostRun run = RunHosted(c.arguments);
        EXPECT_EQ(run.code, c.code);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

struct CHostedRenderCase
{
    const char* name;
    std::vector<std::string> options;
};

// Renders 3,000 stereo frames at 48 kHz through the gain module with each
// case's options (which set the gain to 0.5); each output is exactly the
// input times 0.5.
inline void ExpectGainRendersHalf(const std::string& module, const std::vector<CHostedRenderCase>& cases)
{
    CScratchFolder folder;
    const CChannels input = MakeHostedInput(2, 3000);
    ASSERT_TRUE(WriteSoundFile(folder.File("in.wav"), input, 48000));
    for (const CHostedRenderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"hosted", "render", module, folder.File("in.wav"),
                                              folder.File("out.wav")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CHostRun run = RunHosted(arguments);
        ASSERT_EQ(run.code, kExitSuccess) << run.err;
        CChannels output;
        int rate = 0;
        ASSERT_TRUE(ReadSoundFile(folder.File("out.wav"), output, rate));
        EXPECT_EQ(rate, 48000);
        ASSERT_EQ(output.size(), 2u);
        ASSERT_EQ(output[0].size(), 3000u);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 3000; ++i)
                ASSERT_EQ(output[ch][i], input[ch][i] * 0.5f) << ch << " " << i;
    }
}

// `hosted editor` writes a 400 x 300 snapshot of the module's editor whose
// pixel (10, 10) has the colour (0xRRGGBB).
inline void ExpectEditorSnapshot(const std::string& module, unsigned colour)
{
    CScratchFolder folder;
    const CHostRun run = RunHosted({"hosted", "editor", module, "--snapshot", folder.File("e.png")});
    ASSERT_EQ(run.code, kExitSuccess) << run.err;
    EXPECT_NE(run.out.find("(400 x 300)"), std::string::npos) << run.out;
    cairo_surface_t* image = cairo_image_surface_create_from_png(folder.File("e.png").c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 400);
    EXPECT_EQ(cairo_image_surface_get_height(image), 300);
    const unsigned char* row = cairo_image_surface_get_data(image) + 10 * cairo_image_surface_get_stride(image);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + 10 * 4, 4);
    EXPECT_EQ(pixel, 0xFF000000u | colour);
    cairo_surface_destroy(image);
}

} // namespace Testing
} // namespace Tools
} // namespace Tavrel

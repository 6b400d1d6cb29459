// What the factory presets and the main job sound like, measured on a sine:
// -6 dBFS at 440 Hz, one second at 44,100 Hz, so that the last half second
// holds exactly 220 periods and a single-bin discrete Fourier transform over
// it reads each harmonic's amplitude without leakage.

#include "tools/host/CommandLine.h"

#include "audio/plugin/PluginModule.h"
#include "effect/ProductDefinition.h"
#include "foundation/system/SystemFolders.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using Tavrel::Tools::Testing::CChannels;
using Tavrel::Tools::Testing::CScratchFolder;
using Tavrel::Tools::Testing::MakeSine;
using Tavrel::Tools::Testing::ReadSoundFile;
using Tavrel::Tools::Testing::RunHostCommand;
using Tavrel::Tools::Testing::WriteSoundFile;
typedef Tavrel::Tools::Testing::CHostRun CRun;

namespace {

const int kRate = 44100;
const double kFrequency = 440.0;

// The amplitude of harmonic h of the rendered sine in channel 0, over the
// last half second (whole periods of every harmonic).
double Harmonic(const CChannels& channels, int h)
{
    const std::vector<float>& x = channels[0];
    const std::size_t from = kRate / 2;
    const std::size_t to = kRate;
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = from; i < to; ++i)
    {
        const double w = 2.0 * M_PI * kFrequency * h * static_cast<double>(i) / kRate;
        re += x[i] * std::cos(w);
        im += x[i] * std::sin(w);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(to - from);
}

// The third harmonic relative to the fundamental, in dB.
double ThirdHarmonicDB(const CChannels& channels)
{
    return 20.0 * std::log10(Harmonic(channels, 3) / Harmonic(channels, 1));
}

class FactoryPresetsSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        input = folder.File("sine.wav");
        ASSERT_TRUE(WriteSoundFile(input, MakeSine(2, kRate, kRate, kFrequency, 0.5), kRate));
        const CRun paths = Host({"paths"});
        std::smatch match;
        ASSERT_TRUE(std::regex_search(paths.out, match, std::regex("Factory presets: +([^\n]*)\n"))) << paths.out;
        factory = match[1];
        if (!factory.empty() && factory.back() != '/')
            factory += "/";
    }

    void TearDown() override
    {
        Tavrel::System::SetStandardFoldersRoot(nullptr);
        Tavrel::Audio::Plugin::SetPluginDataPathOverride(nullptr);
    }

    CRun Host(std::vector<std::string> arguments)
    {
        arguments.push_back("--user-root");
        arguments.push_back(folder.File("user"));
        return RunHostCommand(arguments, &CreatePluginFilter);
    }

    // The sine rendered with the options.
    CChannels Render(std::vector<std::string> options)
    {
        const std::string output = folder.File("out.wav");
        options.insert(options.begin(), {"render", input, output});
        const CRun run = Host(options);
        EXPECT_EQ(run.code, 0) << run.err;
        CChannels channels;
        int rate = 0;
        EXPECT_TRUE(ReadSoundFile(output, channels, rate));
        return channels;
    }

    CScratchFolder folder;
    std::string input;
    std::string factory;
};

} // namespace

// Each distorting preset adds a third harmonic well above -40 dB, and its
// Drive matters: none, half the preset's and the preset's own give more and
// more of it.
TEST_F(FactoryPresetsSoundTest, TheDrivePresetsDistortMoreWithMoreDrive)
{
    const struct
    {
        const char* name;
        const char* halfDrive;
    } presets[] = {{"Crunch", "0.75"}, {"Warm Drive", "0.75"}, {"Fuzz", "3"}};
    for (const auto& preset : presets)
    {
        SCOPED_TRACE(preset.name);
        const std::string file = factory + preset.name + ".preset";
        const double own = ThirdHarmonicDB(Render({"--preset", file}));
        const double half = ThirdHarmonicDB(Render({"--preset", file, "--set", std::string("Drive=") + preset.halfDrive}));
        const double none = ThirdHarmonicDB(Render({"--preset", file, "--set", "Drive=0"}));
        EXPECT_GT(own, -40.0);
        EXPECT_GT(own, half);
        EXPECT_GT(half, none);
    }
}

// "Warm Drive" is asymmetric: its even harmonics are there too.
TEST_F(FactoryPresetsSoundTest, WarmDriveAddsEvenHarmonics)
{
    const CChannels warm = Render({"--preset", factory + "Warm Drive.preset"});
    EXPECT_GT(20.0 * std::log10(Harmonic(warm, 2) / Harmonic(warm, 1)), -40.0);
    const CChannels crunch = Render({"--preset", factory + "Crunch.preset"});
    EXPECT_LT(20.0 * std::log10(Harmonic(crunch, 2) / Harmonic(crunch, 1)), -100.0) << "a symmetric curve";
}

// Every factory preset but "Default" sounds otherwise without its Drive;
// "Default" leaves the sine as it is.
TEST_F(FactoryPresetsSoundTest, DriveMattersInEveryPresetButDefault)
{
    for (const char* name : {"Crunch", "Warm Drive", "Fuzz", "Lo-Fi"})
    {
        SCOPED_TRACE(name);
        const std::string file = factory + name + ".preset";
        EXPECT_NE(Render({"--preset", file}), Render({"--preset", file, "--set", "Drive=0"}));
    }
    const CChannels plain = Render({"--preset", factory + "Default.preset"});
    EXPECT_LT(ThirdHarmonicDB(plain), -100.0);
    EXPECT_NEAR(Harmonic(plain, 1), 0.5, 1e-3);
}

// The main job (scripts/render-demo.sh) plainly distorts with its settings,
// and without its Drive it distorts far less.
TEST_F(FactoryPresetsSoundTest, TheMainJobsSettingsDistort)
{
    std::ifstream script(std::string(TAVREL_SOURCE_DIR) + "/scripts/render-demo.sh");
    ASSERT_TRUE(script.good());
    std::stringstream text;
    text << script.rdbuf();
    std::vector<std::string> settings;
    const std::string body = text.str();
    const std::regex set("--set \"([^\"]*)\"");
    for (std::sregex_iterator it(body.begin(), body.end(), set), end; it != end; ++it)
    {
        settings.push_back("--set");
        settings.push_back((*it)[1]);
    }
    ASSERT_GE(settings.size(), 2u);
    const double distorted = ThirdHarmonicDB(Render(settings));
    EXPECT_GT(distorted, -20.0);
    settings.push_back("--set");
    settings.push_back("Drive=0");
    EXPECT_LT(ThirdHarmonicDB(Render(settings)), distorted - 10.0);
}

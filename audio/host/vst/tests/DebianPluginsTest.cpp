// Real VST 2 plug-ins that Debian packages install (zam-plugins,
// dpf-plugins-vst, lsp-plugins-vst, dragonfly-reverb-vst): hosted as any
// host would. A test skips only when its package's file is missing.

#include "audio/host/tests/support/HostingTestSupport.h"
#include "audio/host/tests/support/ScratchUserRoot.h"
#include "audio/host/vst/VSTModule.h"
#include "serialization/MemoryDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using Audio::VSTHost::CreateVSTPlugin;
using Audio::VSTHost::CVSTPluginAdapter;

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Asks for id 0, so no particular member of a module is chosen. EXPECT_NE records a failure with
// the loader's message but still returns the null pointer, which is why the tests assert on the
// result before they use it.
std::unique_ptr<CVSTPluginAdapter> Load(const std::string& path)
{
    std::string error;
    std::unique_ptr<CVSTPluginAdapter> plugin(CreateVSTPlugin(path.c_str(), 0, &error));
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

void Init(CVSTPluginAdapter& plugin)
{
    Audio::DSP::CAudioInitSettings settings;
    settings.maxBlockSize = kBlock;
    plugin.GetAudioProcessor().Init(kRate, settings);
}

// `blocks` blocks of a sine of `frequency` (or silence) on every input; the
// outputs of every block, channel by channel.
std::vector<std::vector<float>> Render(CVSTPluginAdapter& plugin, int blocks, double frequency,
                                       const std::vector<std::pair<int, std::vector<unsigned char>>>& events = {})
{
    // The channel counts come from the processor's present process info, so Init has to run before
    // Render.
    const int inputs = plugin.GetAudioProcessor().GetProcessInfo().GetInputs().GetCount();
    const int outputs = plugin.GetAudioProcessor().GetProcessInfo().GetOutputs().GetCount();
    Testing::CTestBlock block(inputs, outputs, kBlock);
    std::vector<std::vector<float>> rendered(outputs);
    for (int b = 0; b < blocks; ++b)
    {
        // The phase runs on from b * kBlock + i, so the sine has no jump between blocks; a restart
        // at each block would add clicks to the measured level.
        for (int c = 0; c < inputs; ++c)
            for (int i = 0; i < kBlock; ++i)
                block.Input(c)[i] = frequency > 0.0
                                        ? static_cast<float>(0.25 * std::sin(2.0 * M_PI * frequency * (b * kBlock + i) / kRate))
                                        : 0.0f;
        block.ClearEvents();
        // An event's position counts from the start of the whole rendering. Position 3000 falls
        // into block 3000 / 512 = 5, at offset 3000 % 512 = 440.
        for (const auto& event : events)
            if (event.first / kBlock == b)
                block.AddEvent(event.first % kBlock, event.second[0], event.second[1], event.second[2]);
        plugin.GetAudioProcessor().Process(block.Block());
        for (int c = 0; c < outputs; ++c)
            rendered[c].insert(rendered[c].end(), block.Output(c).begin(), block.Output(c).end());
    }
    return rendered;
}

// Root mean square of the samples from index `from` on. `from` must be less than the sample count,
// or the division has no samples to count.
double RMS(const std::vector<float>& samples, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t i = from; i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

// GTEST_SKIP returns from the function it stands in, so this has to be used in the test body
// itself and not in a helper.
#define REQUIRE_FILE(path)                                                                                         \
    if (!std::filesystem::exists(path))                                                                            \
    GTEST_SKIP() << path << " is not installed"

} // namespace

TEST(DebianPluginsTest, EachListsWithItsPublishedNameVendorAndUniqueId)
{
    const struct
    {
        const char* path;
        const char* name;
        const char* vendor;
        std::int32_t uniqueID;
        bool synth;
    } cases[] = {
        {"/usr/lib/vst/ZamEQ2-vst.so", "ZamEQ2", "Damien Zammit", 1514492210, false},
        {"/usr/lib/vst/3BandEQ-vst.so", "3 Band EQ", "DISTRHO", 1144210769, false},
        {"/usr/lib/vst/Kars-vst.so", "Kars", "falkTX", 1145795187, true},
        {"/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "Dragonfly Room Reverb", "Michael Willis", 1684435506, false},
        {"/usr/lib/vst/lsp-plugins/comp-delay-mono.so", "Delay Compensator Mono", "LSP VST", 1784772152, false},
    };
    // Packages are checked one by one: a missing file is passed over, and the test counts as
    // skipped only when not one file was found.
    int found = 0;
    for (const auto& c : cases)
    {
        if (!std::filesystem::exists(c.path))
            continue;
        ++found;
        SCOPED_TRACE(c.path);
        std::unique_ptr<CVSTPluginAdapter> plugin = Load(c.path);
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->GetEffect()->magic, kEffectMagic);
        EXPECT_STREQ(plugin->GetProductInfo().GetName(), c.name);
        EXPECT_STREQ(plugin->GetProductInfo().GetVendor(), c.vendor);
        EXPECT_EQ(plugin->GetUniqueID(), c.uniqueID);
        EXPECT_EQ((plugin->GetEffect()->flags & effFlagsIsSynth) != 0, c.synth);
        // Asks the effect itself through its dispatcher, past the adapter, so the answer is the
        // plug-in's own.
        EXPECT_EQ(plugin->GetEffect()->dispatcher(plugin->GetEffect(), effGetVstVersion, 0, 0, nullptr, 0.0f),
                  kVstVersion);
    }
    if (found == 0)
        GTEST_SKIP() << "none of the plug-ins is installed";
}

TEST(DebianPluginsTest, AnEQsMasterGainRendersItsDisplayedGainWithinATenthOfADecibel)
{
    const char* path = "/usr/lib/vst/3BandEQ-vst.so";
    REQUIRE_FILE(path);
    std::unique_ptr<CVSTPluginAdapter> plugin = Load(path);
    ASSERT_NE(plugin, nullptr);
    auto& params = plugin->GetAudioProcessor().GetParams();
    ASSERT_GE(params.GetCount(), 4);
    ASSERT_STREQ(params.GetItem(3).GetInfo().GetName(), "Master");
    // Each value is set, read back as the text the plug-in displays, and then compared with the
    // gain measured in the rendered sound.
    for (const double normalised : {0.5, 0.75, 0.3})
    {
        SCOPED_TRACE(normalised);
        params.GetItem(3).SetValue(normalised);
        char* text = nullptr;
        // ValueToText hands back an array that the caller owns, hence the delete[] once the number
        // has been parsed.
        params.GetItem(3).GetInfo().GetValueToText().ValueToText(params.GetItem(3).GetValue(), text);
        const double shown = std::atof(text);
        delete[] text;
        // The two values other than 0.5 must display more than 3 dB away from zero; otherwise a
        // plug-in that ignored the parameter could pass by copying its input.
        if (normalised != 0.5)
        {
            EXPECT_GT(std::fabs(shown), 3.0) << "a gain away from 0 dB is shown";
        }
        Init(*plugin);
        const std::vector<std::vector<float>> out = Render(*plugin, 40, 1000.0);
        plugin->GetAudioProcessor().Deactivate();
        // The first 10 blocks are left out so that the plug-in can settle. The other 30 hold 15360
        // samples, exactly 320 periods of 1000 Hz at 48000. The input's level is 0.25 / sqrt(2),
        // about 0.177, so a measured 0.354 would be about 6 dB.
        const double gain = 20.0 * std::log10(RMS(out[0], 10 * kBlock) / (0.25 / std::sqrt(2.0)));
        EXPECT_NEAR(gain, shown, 0.1);
    }
}

TEST(DebianPluginsTest, AChunkPluginsStateReadsBackIdenticalAndRendersAsBefore)
{
    // A delay in samples, its dry and wet levels: it renders the same from
    // the same state, sample for sample.
    const char* path = "/usr/lib/vst/lsp-plugins/comp-delay-mono.so";
    REQUIRE_FILE(path);
    std::unique_ptr<CVSTPluginAdapter> first = Load(path);
    ASSERT_NE(first, nullptr);
    // Without this flag the state would be saved as single parameters and the test would not touch
    // the chunk path.
    ASSERT_NE(first->GetEffect()->flags & effFlagsProgramChunks, 0);
    auto& params = first->GetAudioProcessor().GetParams();
    ASSERT_GT(params.GetCount(), 9);
    ASSERT_STREQ(params.GetItem(3).GetInfo().GetName(), "samp");
    params.GetItem(3).SetValue(0.01);
    params.GetItem(8).SetValue(0.7);
    params.GetItem(9).SetValue(0.5);
    Serialization::CMemDataObject saved;
    // The state is saved before Init, and the second instance is restored before its own Init, so
    // both renderings start from the same order of calls.
    ASSERT_TRUE(first->Serialize(saved));
    Init(*first);
    const std::vector<std::vector<float>> before = Render(*first, 30, 440.0);

    std::unique_ptr<CVSTPluginAdapter> second = Load(path);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->DeSerialize(saved));
    EXPECT_EQ(Testing::SavedText(*first), Testing::SavedText(*second)) << "the state reads back identical";
    Init(*second);
    const std::vector<std::vector<float>> after = Render(*second, 30, 440.0);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t c = 0; c < before.size(); ++c)
        EXPECT_EQ(before[c], after[c]) << "channel " << c;
    // Two silent renderings would also compare equal, so the first must contain sound.
    EXPECT_GT(RMS(before[0], 0), 0.0);

    // A fresh instance without the state renders otherwise: the state
    // mattered.
    std::unique_ptr<CVSTPluginAdapter> fresh = Load(path);
    ASSERT_NE(fresh, nullptr);
    Init(*fresh);
    EXPECT_NE(Render(*fresh, 30, 440.0)[0], before[0]);
}

TEST(DebianPluginsTest, AnInstrumentSoundsForItsNotesAndIsSilentWithout)
{
    const char* path = "/usr/lib/vst/Kars-vst.so";
    REQUIRE_FILE(path);
    std::unique_ptr<CVSTPluginAdapter> plugin = Load(path);
    ASSERT_NE(plugin, nullptr);
    Init(*plugin);
    const std::vector<std::vector<float>> silent = Render(*plugin, 10, 0.0);
    ASSERT_EQ(silent.size(), 1u);
    // Exact zero is expected: without notes the instrument must add nothing, not even a small
    // residue.
    EXPECT_EQ(RMS(silent[0], 0), 0.0);
    // Two note-ons with velocity 100: pitch 60 at sample 100 of the first block, and pitch 67 at
    // sample 3000, which is offset 440 of the sixth.
    const std::vector<std::vector<float>> played =
        Render(*plugin, 20, 0.0, {{100, {0x90, 60, 100}}, {3000, {0x90, 67, 100}}});
    EXPECT_GT(RMS(played[0], 0), 1e-3) << "the notes reached the plug-in and its output came back";
    // If no sample were different from zero, the search would give the end and the check below
    // would pass; the level check above rules that out.
    const auto first = std::find_if(played[0].begin(), played[0].end(), [](float s) { return s != 0.0f; });
    EXPECT_GE(first - played[0].begin(), 100) << "nothing before the first note";
}

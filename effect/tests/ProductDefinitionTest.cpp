/*
 * Pins down what the plug-in library hands to its framework: the filter and editor factories, the
 * product and package descriptions, the numeric codes, the class identifier and the options. Most
 * checks compare returned data with literal values or compare addresses to tell shared objects
 * from new ones. Where two filters must behave alike, they go through Init first and then through
 * RenderBlock, which sends one block of a fixed tone and returns the first output channel.
 */
#include "effect/ProductDefinition.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/plugin/FilePaths.h"
#include "audio/plugin/PluginModule.h"
#include "editor/AudioPluginSkinGUI.h"
#include "effect/StereoDrevak.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IFilter;

namespace {

// One block of a tone through the effect; the first output channel.
std::vector<float> RenderBlock(IFilter& effect)
{
    // Equal to the maxBlockSize that Init passes, so the block stays within what the effect was
    // prepared for.
    const int samples = 128;
    // Channels 0 and 1 get the tone below; 2 and 3 keep the zeros the vectors start with.
    std::vector<std::vector<float>> in(4, std::vector<float>(samples)), out(2, std::vector<float>(samples));
    // A sawtooth of 16 samples per period: it climbs from 0.25 * -8 / 8 = -0.25 to 0.25 * 7 / 8 =
    // 0.21875. 128 samples hold eight whole periods, so consecutive blocks join without a jump.
    for (int i = 0; i < samples; ++i)
        in[0][i] = in[1][i] = 0.25f * static_cast<float>((i % 16) - 8) / 8.0f;
    CAudioStreams inputs(4);
    CAudioStreams outputs(2);
    // The streams point into the vectors, so in and out must keep their storage until Process has
    // returned.
    for (int c = 0; c < 4; ++c)
        inputs.GetStream(c).SetBuffer(in[c].data(), samples, 1);
    for (int c = 0; c < 2; ++c)
        outputs.GetStream(c).SetBuffer(out[c].data(), samples, 1);
    CProcessingBlock block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.samplesCount = samples;
    effect.Process(block);
    return out[0];
}

void Init(IFilter& effect)
{
    CAudioInitSettings settings;
    settings.applyDefaults = true;
    settings.maxBlockSize = 128;
    effect.Init(44100.0, settings);
}

} // namespace

TEST(ProductDefinitionTest, EachFilterIsANewIndependentStereoEffect)
{
    // The caller owns what the factory returns; first.reset() below relies on that.
    std::unique_ptr<IFilter> first(CreatePluginFilter());
    std::unique_ptr<IFilter> second(CreatePluginFilter());
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first.get(), second.get());
    const auto* stereo = dynamic_cast<PluginsFilters::CStereoDrevak*>(first.get());
    ASSERT_NE(nullptr, stereo);
    EXPECT_EQ(2, stereo->GetChannelsCount());
    EXPECT_EQ(88, first->GetInputParamInfos().GetCount());

    std::unique_ptr<IFilter> reference(CreatePluginFilter());
    Init(*first);
    Init(*second);
    Init(*reference);
    // One block each, so that first is destroyed after real processing and not straight after
    // initialisation.
    RenderBlock(*first);
    RenderBlock(*second);
    RenderBlock(*reference);
    // Deleting one leaves the other intact: it renders on like an effect
    // that never had a sibling.
    first.reset();
    for (int block = 0; block < 3; ++block)
    {
        const std::vector<float> expected = RenderBlock(*reference);
        // memcmp compares bit patterns, so even 0.0 against -0.0 would differ. The vector returned
        // by RenderBlock is a temporary that lives until the whole expression ends, which keeps
        // its data pointer valid.
        EXPECT_EQ(0, std::memcmp(expected.data(), RenderBlock(*second).data(), expected.size() * sizeof(float)));
    }
}

TEST(ProductDefinitionTest, ProductDescriptionIsStaticAndThePlugInsOwn)
{
    const auto& info = GetPluginProductInfo();
    EXPECT_EQ(&info, &GetPluginProductInfo());
    EXPECT_STREQ("Orvane Audio", info.GetVendor());
    EXPECT_STREQ("Orvane's Drevak", info.GetName());
    EXPECT_STREQ("1.0", info.GetVersion());
    EXPECT_STRNE("", info.GetCopyright());
    EXPECT_STREQ("", info.GetComment());
    EXPECT_EQ(5, info.GetCategory());
    EXPECT_STREQ("OV Drevak", info.GetShortName());

    // The effect chain keeps its own description.
    std::unique_ptr<IFilter> effect(CreatePluginFilter());
    EXPECT_STREQ("Drevak", effect->GetProductInfo().GetName());
    EXPECT_EQ(13, effect->GetProductInfo().GetCategory());
}

TEST(ProductDefinitionTest, PackageDescriptionIsStaticAndNamesThePlugInModule)
{
    const Tavrel::Audio::Plugin::IPackageInfo& package = GetPluginPackageInfo();
    EXPECT_EQ(&package, &GetPluginPackageInfo());
    EXPECT_STREQ("Orvane Audio", package.GetVendor());
    EXPECT_STREQ("Orvane's Drevak", package.GetProductName());
    EXPECT_STREQ("", package.GetVariantName());

    // The framework finds this library, not itself, as the plug-in module,
    // and the product's own package description with it.
    EXPECT_EQ(Tavrel::Audio::Plugin::GetProductPackageInfo(), &package);
    const std::string module = Tavrel::Audio::Plugin::GetPluginModule().GetPath();
    // With "/a/b/x.so" the last slash is at index 4 and the name starts at 5. Without a slash,
    // npos + 1 wraps to 0 and the whole path is the name.
    const std::string name = module.substr(module.rfind('/') + 1);
    EXPECT_EQ(name, "libeffect.so") << "one file name, without a version suffix";
    char* data = nullptr;
    // The path arrives in an array that the caller must release with delete[].
    Tavrel::Audio::Plugin::GetPluginDataPath(&data);
    // The data folder lies beside the library: same directory, with ".so" replaced by " data".
    EXPECT_EQ(std::string(data), module.substr(0, module.rfind('/') + 1) + "libeffect data");
    delete[] data;
}

TEST(ProductDefinitionTest, Constants)
{
    EXPECT_EQ(0x6F72766Eu, GetManufacturerCode()); // 'orvn'
    EXPECT_EQ(0x76757A61u, GetProductCode());      // 'vuza'
    EXPECT_EQ(0x4F727661u, GetSecondManufacturerCode()); // 'Orva'
    EXPECT_FALSE(HasMonoEffectType());
    EXPECT_DOUBLE_EQ(50.0, GetDefaultOutputDataRefreshRate());

    const char* prefix = GetBundleIdentifierPrefix();
    ASSERT_NE(nullptr, prefix);
    EXPECT_EQ(prefix, GetBundleIdentifierPrefix());
    // Only the first four characters are fixed; the rest of the prefix is left open.
    EXPECT_EQ(0, std::strncmp("com.", prefix, 4));

    const Tavrel::Audio::Plugin::CPluginClassId id = GetPluginClassId();
    static_assert(sizeof(id) == 16, "a 16-byte class identifier");
    const std::uint32_t expected[4] = {0xB72E46BBu, 0x6648894Du, 0x34A0F8A4u, 0x54C73504u};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], id.words[i]) << i;
}

// A fresh record on every call, always with the product's values; no
// editor yet.
TEST(ProductDefinitionTest, OptionsAndEditor)
{
    for (int call = 0; call < 2; ++call)
    {
        const Tavrel::Audio::Plugin::CAudioPluginOptions options = GetPluginOptions();
        EXPECT_TRUE(options.stateSaving);
        EXPECT_EQ(options.maxUndoStates, 128);
        EXPECT_TRUE(options.guiOption1);
        EXPECT_TRUE(options.guiOption2);
        EXPECT_FALSE(options.numericEffectTypeIds);
        EXPECT_FALSE(options.guiOption3);
        EXPECT_FALSE(options.guiDrivenRelease);
        EXPECT_FALSE(options.guiDrivenProgramChanges);
    }
    // The skinned editor, a new one for every instance.
    std::unique_ptr<Tavrel::Audio::Plugin::IPluginGUI> first(CreatePluginGUI());
    // Both editors exist at the same time, so different addresses do mean two objects; a deleted
    // one could have had its address reused.
    std::unique_ptr<Tavrel::Audio::Plugin::IPluginGUI> second(CreatePluginGUI());
    EXPECT_NE(dynamic_cast<Tavrel::Audio::Plugin::CAudioPluginSkinGUI*>(first.get()), nullptr);
    EXPECT_NE(second.get(), first.get());
}

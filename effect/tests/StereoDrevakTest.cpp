/*
 * Exercises the complete effect from outside: parameter and curve tables, I/O configurations,
 * bypass states, side-chain routing, cloning, publication of meters and curves, non-finite input
 * and allocation. A typical test constructs an effect, calls InitEffect, edits a value vector made
 * by Defaults, sends it with SetParams and then runs blocks through CBuffers, either directly or
 * with Render. Audio is mostly compared bit for bit, which works because the test signal depends
 * only on channel and sample number. An effect carries its state from block to block, so tests
 * that need equal starting points use fresh effects or call InitEffect again.
 */
#include "effect/StereoDrevak.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using PluginsFilters::CDrevak;
using PluginsFilters::CStereoDrevak;
using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterChain;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IConstFilterPropertiesVariations;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::IIOConfiguration;

namespace {

// Parameter values in host order: element i belongs to GetInputParamInfos().GetItem(i).
typedef std::vector<double> CValues;

const double kRate = 44100.0;
// Default for both the largest block announced at Init and the block size of Render. The positions
// in kBadSamples are chosen against this size, so changing it moves them away from the block edges
// they are meant to hit.
const int kBlock = 256;

// Owns the sample memory together with the stream lists that point into it. The streams keep raw
// pointers, so the inner vectors must not be resized after construction; tests write samples in
// place or assign vectors of the same length, which reuses the storage.
struct CBuffers
{
    // inputsCount covers the side-chain channels too, and these follow the main ones. A stereo
    // effect with a side chain takes 4 inputs: 0 and 1 main, 2 and 3 side chain.
    CBuffers(int inputsCount, int outputsCount, int samples)
        : in(inputsCount, std::vector<float>(samples, 0.0f)), out(outputsCount, std::vector<float>(samples, 0.0f)),
          inputs(inputsCount), outputs(outputsCount)
    {
        for (int c = 0; c < inputsCount; ++c)
            inputs.GetStream(c).SetBuffer(in[c].data(), samples, 1);
        for (int c = 0; c < outputsCount; ++c)
            outputs.GetStream(c).SetBuffer(out[c].data(), samples, 1);
    }

    // The block points at this object's stream lists, so it is usable only while the CBuffers
    // lives. samples may be smaller than the buffers: tests pass 0, 1 and half a block to process
    // just the leading part.
    CProcessingBlock Block(int samples, const IConstFilterPropertiesVariations* variations = nullptr)
    {
        CProcessingBlock block;
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.samplesCount = samples;
        block.propertiesVariations = variations;
        return block;
    }

    // A sine per channel (different frequencies) plus a little noise; each
    // channel's signal depends only on the channel and the time.
    void Fill(int blockIndex, float scale = 0.5f)
    {
        for (size_t c = 0; c < in.size(); ++c)
            for (size_t i = 0; i < in[c].size(); ++i)
            {
                // The sample number runs on across blocks, so the sine has no phase jump at a
                // block border: with 256 samples per block, block 2 starts at n = 512.
                const unsigned n = static_cast<unsigned>(blockIndex * in[c].size() + i);
                const double t = n / kRate;
                // Noise from a hash of the position and not from a generator, so there is no state
                // to keep: filling the same block twice, or in two CBuffers, gives the same
                // samples. The unsigned products wrap modulo 2^32, which is well defined.
                const unsigned hash = (n * 2654435761u) ^ (static_cast<unsigned>(c) * 40503u);
                // hash % 2001 lies in 0 to 2000, so the bracket lies in -1 to 1 and the noise
                // within 0.05 of zero. It is added outside scale, so scale 0 leaves this faint
                // noise alone; the metering tests use that as their quiet passage.
                const float noise = 0.05f * (static_cast<float>(hash % 2001u) / 1000.0f - 1.0f);
                // Channels 0 to 3 carry 220, 330, 440 and 550 Hz, so a mix-up of channels shows in
                // the output.
                in[c][i] = scale * static_cast<float>(std::sin(6.283185307179586 * (220.0 + 110.0 * c) * t)) + noise;
            }
    }

    // Declared before the stream lists, so the memory is created first and destroyed last.
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    CAudioStreams inputs;
    CAudioStreams outputs;
};

// Linear search by exact name; the first match wins. An unknown name records a failure and returns
// -1 without ending the test, so callers have to check the index before they use it.
int ParamIndex(const IFilter& filter, const char* name)
{
    const auto& infos = filter.GetInputParamInfos();
    for (int i = 0; i < infos.GetCount(); ++i)
        if (std::string(infos.GetItem(i).GetName()) == name)
            return i;
    ADD_FAILURE() << "no parameter " << name;
    return -1;
}

CValues Defaults(const IFilter& filter)
{
    CValues values;
    const auto& infos = filter.GetInputParamInfos();
    for (int i = 0; i < infos.GetCount(); ++i)
        values.push_back(infos.GetItem(i).GetDefault());
    return values;
}

// Changes the vector only; the effect hears of it at the next SetParams. With an unknown name the
// vector stays as it is and ParamIndex has already recorded the failure.
void Set(const IFilter& filter, CValues& values, const char* name, double value)
{
    const int index = ParamIndex(filter, name);
    if (index >= 0)
        values[index] = value;
}

// Sends the complete set in one SetProperties call, unchanged values included. Tests therefore
// keep one CValues per effect and edit it: starting again from Defaults would reset what earlier
// calls had set.
void SetParams(IFilter& filter, const CValues& values)
{
    CFilterProperties properties;
    properties.Init(filter);
    for (size_t i = 0; i < values.size(); ++i)
        properties.GetParams().SetValue(static_cast<int>(i), values[i]);
    filter.SetProperties(properties);
}

// Two effects made within one calendar second. Their spectrum analysers draw
// a random frame offset from a generator seeded with the current second, so
// only effects made within the same second analyse a signal alike.
struct CAlikeEffects
{
    CStereoDrevak effect;
    CStereoDrevak reference;
};

std::unique_ptr<CAlikeEffects> MakeAlikeEffects()
{
    for (;;)
    {
        // Reads the clock on both sides of the construction. If the second changed in between, the
        // pair is dropped, freed by its unique_ptr, and built again; the loop ends with the first
        // pair made within one second.
        const std::time_t before = std::time(nullptr);
        std::unique_ptr<CAlikeEffects> made(new CAlikeEffects);
        if (std::time(nullptr) == before)
            return made;
    }
}

// configuration -1 takes the effect's main configuration, which for the stereo effect is 4 inputs
// and 2 outputs; 0 to 3 pick one of its alternatives. maxBlock is the largest block the test may
// then send. Because applyDefaults is set, the effect starts from its default values without a
// SetParams call.
void InitEffect(IFilter& effect, int configuration = -1, int maxBlock = kBlock)
{
    CAudioInitSettings settings;
    settings.applyDefaults = true;
    settings.maxBlockSize = maxBlock;
    settings.ioConfigurationIndex = configuration;
    effect.Init(kRate, settings);
}

// Parameters under which the side-chain level shapes the output: the
// envelope sets the shape amount, the drive makes the shaping audible.
CValues SideChainSensitive(const IFilter& effect)
{
    // The default Dyn Range is 0 % and the default Drive 0, so a test on default values could find
    // two side chains equal without proving anything. The short attack and release, 1 and 20 ms in
    // place of 5 and 1000, let the envelope move within a few blocks, as one block of 256 samples
    // lasts about 5.8 ms.
    CValues values = Defaults(effect);
    Set(effect, values, "Dyn Range", 100.0);
    Set(effect, values, "Dyn Attack", 1.0);
    Set(effect, values, "Dyn Release", 20.0);
    Set(effect, values, "Drive", 8.0);
    Set(effect, values, "X+ Up", 0.3);
    Set(effect, values, "X- Up", -0.3);
    return values;
}

// Renders `blocks` blocks; the side chain (when the configuration has it)
// comes from `sideChain` (called with the block's main input).
typedef std::vector<std::vector<float>> CChannels;
// outputsCount also serves as the number of main channels passed to sideChain, so side-chain
// channel c is input outputsCount + c. The input restarts at block 0 on every call, but the
// effect's state does not: a second Render on the same effect continues its history.
CChannels Render(IFilter& effect, int inputsCount, int outputsCount, int blocks,
                 void (*sideChain)(CBuffers&, int mainCount, int block) = nullptr)
{
    CBuffers buffers(inputsCount, outputsCount, kBlock);
    CChannels result(outputsCount);
    for (int b = 0; b < blocks; ++b)
    {
        buffers.Fill(b);
        // Has to follow Fill, since the callback overwrites the side-chain channels that Fill has
        // just written or copies the fresh main channels into them.
        if (sideChain != nullptr)
            sideChain(buffers, outputsCount, b);
        effect.Process(buffers.Block(kBlock));
        for (int c = 0; c < outputsCount; ++c)
            result[c].insert(result[c].end(), buffers.out[c].begin(), buffers.out[c].end());
    }
    return result;
}

// Compares channel counts and lengths first, so memcmp does not read past a shorter channel, and
// then bit patterns. Unlike ==, this tells 0.0 from -0.0 and accepts two NaNs with the same bits.
bool Identical(const CChannels& a, const CChannels& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t c = 0; c < a.size(); ++c)
        if (a[c].size() != b[c].size() ||
            std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) != 0)
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Parameters

struct CParamCase
{
    const char* name;
    double minimum;
    double maximum;
    double defaultValue;
    const char* unit;
};

// The 88 input parameters in host order.
const CParamCase kParams[] = {
    {"In Gain", -40, 40, 0, "dB"},
    {"Side Chain", 0, 4, 0, ""},
    {"G Threshold", -80, 0, -60, "dB"},
    {"G Ratio", 1, 30, 1, ""},
    {"G Attack", 0, 1000, 10, "ms"},
    {"G Release", 0, 1000, 400, "ms"},
    {"C Threshold", -60, 0, 0, "dB"},
    {"C Ratio", 0, 1, 1, ""},
    {"C Attack", 0, 1000, 10, "ms"},
    {"C Release", 0, 1000, 400, "ms"},
    {"Makeup Gain", -40, 40, 0, "dB"},
    {"Pre Enable", 0, 1, 1, ""},
    {"Pre LC Frequency", 20, 22000, 20, "Hz"},
    {"Pre LC Slope", 0, 20, 0, "dB/oct"},
    {"Pre LS Frequency", 20, 22000, 125, "Hz"},
    {"Pre LS Gain", -40, 40, 0, "dB"},
    {"Pre P1 Frequency", 20, 22000, 250, "Hz"},
    {"Pre P1 Bandwidth", 0.01, 10, 1, "Oct"},
    {"Pre P1 Gain", -40, 40, 0, "dB"},
    {"Pre P2 Frequency", 20, 22000, 500, "Hz"},
    {"Pre P2 Bandwidth", 0.01, 10, 1, "Oct"},
    {"Pre P2 Gain", -40, 40, 0, "dB"},
    {"Pre P3 Frequency", 20, 22000, 1000, "Hz"},
    {"Pre P3 Bandwidth", 0.01, 10, 1, "Oct"},
    {"Pre P3 Gain", -40, 40, 0, "dB"},
    {"Pre HS Frequency", 20, 22000, 2000, "Hz"},
    {"Pre HS Gain", -40, 40, 0, "dB"},
    {"Pre HC Frequency", 20, 22000, 22000, "Hz"},
    {"Pre HC Slope", 0, 20, 0, "dB/oct"},
    {"Pre Comb Frequency", 20, 22000, 4000, "Hz"},
    {"Pre Comb Mix", -100, 100, 0, "%"},
    {"Pre Gain", -40, 40, 0, "dB"},
    {"Pre Analysis", 0, 1, 0, ""},
    {"Drevation", 0, 1, 1, ""},
    {"Dyn Range", 0, 100, 0, "%"},
    {"Dyn Attack", 0, 500, 5, "ms"},
    {"Dyn Release", 0, 5000, 1000, "ms"},
    {"Dyn Attack Shape", -100, 100, 0, "%"},
    {"Dyn Release Shape", -100, 100, 0, "%"},
    {"Dyn Threshold", 0, 100, 0, "%"},
    {"Dyn Ceiling", 0, 100, 100, "%"},
    {"Oversample", 0, 2, 0, ""},
    {"Shift Freq", 20, 22000, 20, "Hz"},
    {"Shift Amount", 0, 100, 0, ""},
    {"X+ Down", 0, 1, 0, ""},
    {"Y+ Down", 0, 1, 0, ""},
    {"X+ Up", 0, 1, 1, ""},
    {"Y+ Up", 0, 1, 1, ""},
    {"Y+ Max", 0, 1, 1, ""},
    {"X- Down", -1, 0, 0, ""},
    {"Y- Down", -1, 0, 0, ""},
    {"X- Up", -1, 0, -1, ""},
    {"Y- Up", -1, 0, -1, ""},
    {"Y- Max", -1, 0, -1, ""},
    {"Symmetric", 0, 1, 1, ""},
    {"Smooth", 0, 100, 0, "%"},
    {"Rectify", 0, 100, 0, "%"},
    {"Bit Depth", 1, 32, 32, ""},
    {"Shape Mix", 0, 100, 100, "%"},
    {"Drive", 0, 11, 0, ""},
    {"Decimation", 0, 8, 0, ""},
    {"Anti Alias", 0, 6, 0, ""},
    {"Mix", 0, 100, 100, "%"},
    {"Gain", -40, 40, 0, "dB"},
    {"Post Enable", 0, 1, 1, ""},
    {"Post LC Frequency", 20, 22000, 20, "Hz"},
    {"Post LC Slope", 0, 20, 0, "dB/oct"},
    {"Post LS Frequency", 20, 22000, 125, "Hz"},
    {"Post LS Gain", -40, 40, 0, "dB"},
    {"Post P1 Frequency", 20, 22000, 250, "Hz"},
    {"Post P1 Bandwidth", 0.01, 10, 1, "Oct"},
    {"Post P1 Gain", -40, 40, 0, "dB"},
    {"Post P2 Frequency", 20, 22000, 500, "Hz"},
    {"Post P2 Bandwidth", 0.01, 10, 1, "Oct"},
    {"Post P2 Gain", -40, 40, 0, "dB"},
    {"Post P3 Frequency", 20, 22000, 1000, "Hz"},
    {"Post P3 Bandwidth", 0.01, 10, 1, "Oct"},
    {"Post P3 Gain", -40, 40, 0, "dB"},
    {"Post HS Frequency", 20, 22000, 2000, "Hz"},
    {"Post HS Gain", -40, 40, 0, "dB"},
    {"Post HC Frequency", 20, 22000, 22000, "Hz"},
    {"Post HC Slope", 0, 20, 0, "dB/oct"},
    {"Post Comb Frequency", 20, 22000, 4000, "Hz"},
    {"Post Comb Mix", -100, 100, 0, "%"},
    {"Post Gain", -40, 40, 0, "dB"},
    {"Post Analysis", 0, 1, 0, ""},
    {"Out Gain", -40, 40, 0, "dB"},
    {"Limiter", 0, 1, 1, ""},
};

TEST(StereoDrevakTest, InputParametersInHostOrder)
{
    CStereoDrevak effect;
    const auto& infos = effect.GetInputParamInfos();
    const int count = static_cast<int>(sizeof(kParams) / sizeof(kParams[0]));
    // Checks the table itself, so that a row lost from both the table and the effect would still
    // be noticed. Both counts are asserted, not merely expected, because the loop uses i as an
    // index into both lists.
    ASSERT_EQ(88, count);
    ASSERT_EQ(count, infos.GetCount());
    for (int i = 0; i < count; ++i)
    {
        const auto& info = infos.GetItem(i);
        const CParamCase& expected = kParams[i];
        EXPECT_STREQ(expected.name, info.GetName()) << i;
        EXPECT_DOUBLE_EQ(expected.minimum, info.GetMin()) << expected.name;
        EXPECT_DOUBLE_EQ(expected.maximum, info.GetMax()) << expected.name;
        EXPECT_DOUBLE_EQ(expected.defaultValue, info.GetDefault()) << expected.name;
        // A missing unit and an empty one count as the same: a null pointer is read as "" before
        // the comparison.
        EXPECT_STREQ(expected.unit, info.GetUnit() != nullptr ? info.GetUnit() : "") << expected.name;
    }
}

TEST(StereoDrevakTest, ChainLevelParameterTexts)
{
    CStereoDrevak effect;
    const auto& infos = effect.GetInputParamInfos();
    struct CTextCase
    {
        const char* name;
        double value;
        const char* text;
    };
    // The shown text is not always the plain number. Slope 3 reads "18", choices and switches read
    // as words, frequencies from 1000 up get a "k", and a gain carries its sign even at zero.
    const CTextCase cases[] = {
        {"Side Chain", 0, "Input"},      {"Side Chain", 1, "Gate"},      {"Side Chain", 2, "Comp"},
        {"Side Chain", 3, "Preamp"},     {"Side Chain", 4, "External"},  {"Pre Enable", 1, "On"},
        {"Post Enable", 0, "Off"},       {"Drevation", 1, "On"},         {"Limiter", 0, "Off"},
        {"Pre Analysis", 0, "Off"},      {"Pre LS Frequency", 125, "125"}, {"Pre P3 Frequency", 1000, "1.00 k"},
        {"Post Comb Frequency", 4000, "4.00 k"}, {"Pre P1 Bandwidth", 1, "1.00"}, {"In Gain", 0, "+0.0"},
        {"Pre LC Slope", 3, "18"},
    };
    for (const CTextCase& c : cases)
    {
        const int index = ParamIndex(effect, c.name);
        ASSERT_GE(index, 0);
        char* text = nullptr;
        // The text comes back in an array that belongs to the caller, hence the delete[] at the
        // end of each pass. It is copied into a string first so that it can be trimmed.
        infos.GetItem(index).GetValueToText().ValueToText(c.value, text);
        std::string shown(text);
        // Trailing spaces are padding for the display and are not part of the expectation; leading
        // ones would still count.
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        EXPECT_EQ(c.text, shown) << c.name << " " << c.value;
        delete[] text;
    }
}

// ---------------------------------------------------------------------------
// Outputs

TEST(StereoDrevakTest, PrivateOutputsAndCurvesInOrder)
{
    CStereoDrevak effect;
    const char* const meter[] = {"Peak(1)", "Peak Hold(1)", "Peak(2)", "Peak Hold(2)"};
    // Built in the order of the signal path. Names such as "Peak(1)" and "Attenuation" occur
    // several times in it, so a reader of these outputs has to go by position and not by name.
    std::vector<std::string> expected;
    auto addMeter = [&](const char* prefix) {
        for (const char* name : meter)
            expected.push_back(std::string(prefix) + name);
    };
    // Six meters of four values and five single values, 6 * 4 + 5 = 29 outputs. They run from the
    // input meter through gate, compressor and make-up meter, the pre chain, the core's two levels
    // and its meter, the post chain and the limiter to the output meter.
    addMeter("");
    expected.push_back("G Attenuation");
    expected.push_back("Attenuation");
    addMeter("");
    addMeter("Pre ");
    expected.push_back("Dyn Level");
    expected.push_back("Dist Level");
    addMeter("");
    addMeter("Post ");
    expected.push_back("Attenuation");
    addMeter("");

    const auto& privates = effect.GetPrivateOutputParamInfos();
    ASSERT_EQ(static_cast<int>(expected.size()), privates.GetCount());
    for (int i = 0; i < privates.GetCount(); ++i)
        EXPECT_EQ(expected[i], privates.GetItem(i).GetName()) << i;

    std::vector<std::string> curves;
    for (const char* prefix : {"Pre ", "Post "})
    {
        curves.push_back("Input EQ");
        for (int i = 0; i < 8; ++i)
            curves.push_back(std::string(prefix) + "Frequency Response (Gain dB)");
        // Closes a section's run of ten curves: the combined response, eight bands and the
        // spectrum. The five core curves follow the pre section alone, because the core sits
        // between the two equaliser chains.
        curves.push_back(std::string(prefix) + "Instant Spectrum(1)");
        if (std::string(prefix) == "Pre ")
            for (const char* core : {"Input Waveform", "Input Values", "Response", "Full Response", "Output Values"})
                curves.push_back(core);
    }
    const auto& curveInfos = effect.GetOutputCurveInfos();
    ASSERT_EQ(static_cast<int>(curves.size()), curveInfos.GetCount());
    for (int i = 0; i < curveInfos.GetCount(); ++i)
        EXPECT_EQ(curves[i], curveInfos.GetItem(i).GetName()) << i;
    // The pre section starts the list, and 1 + 8 + 1 of its own curves plus 5 of the core put the
    // post section at 15. Inserting a curve before the post section moves the second index; the
    // equaliser tests below address bands relative to these two.
    EXPECT_EQ(0, effect.GetPreResponseIndex());
    EXPECT_EQ(15, effect.GetPostResponseIndex());

    const auto& response = curveInfos.GetItem(0);
    EXPECT_STREQ("Freq", response.GetXInfo().GetName());
    EXPECT_DOUBLE_EQ(20.0, response.GetXInfo().GetMin());
    EXPECT_DOUBLE_EQ(22000.0, response.GetXInfo().GetMax());
    EXPECT_STREQ("Gain", response.GetYInfo().GetName());
    EXPECT_DOUBLE_EQ(-40.0, response.GetYInfo().GetMin());
    EXPECT_DOUBLE_EQ(40.0, response.GetYInfo().GetMax());
}

TEST(StereoDrevakTest, ProductDescription)
{
    CStereoDrevak effect;
    const auto& info = effect.GetProductInfo();
    EXPECT_STREQ("Orvane Audio", info.GetVendor());
    EXPECT_STREQ("Drevak", info.GetName());
    EXPECT_STREQ("1.0", info.GetVersion());
    EXPECT_STREQ("Flexible Distortion", info.GetComment());
    EXPECT_EQ(13, info.GetCategory());
    // No short name of its own: the name stands in.
    EXPECT_STREQ("Drevak", info.GetShortName());
    EXPECT_EQ(&CDrevak::GetDrevakProductInfo(), &CDrevak::GetDrevakProductInfo());
}

// ---------------------------------------------------------------------------
// I/O configurations

struct CConfigurationCase
{
    // Total streams, side-chain channels included: {4, 2, 2} stands for two main and two
    // side-chain inputs with two outputs.
    int inputs;
    int outputs;
    // -1: no bus at all; otherwise main bus (0, k) and "Side Chain" (k, k).
    int busChannels;
};

// index only labels the messages, with -1 for the effect's main configuration. An ASSERT in here
// leaves this helper and not the calling test, so the caller goes on to its next configuration.
void ExpectConfiguration(const IIOConfiguration& configuration, const CConfigurationCase& expected, int index)
{
    EXPECT_EQ(expected.inputs, configuration.GetInputs().GetCount()) << index;
    EXPECT_EQ(expected.outputs, configuration.GetOutputs().GetCount()) << index;
    if (expected.busChannels < 0)
    {
        EXPECT_EQ(0, configuration.GetInputBusses().GetCount()) << index;
        EXPECT_EQ(0, configuration.GetOutputBusses().GetCount()) << index;
        for (int i = 0; i < expected.inputs; ++i)
            EXPECT_STREQ("In", configuration.GetInputs().GetItem(i).GetName());
        for (int i = 0; i < expected.outputs; ++i)
            EXPECT_STREQ("Out", configuration.GetOutputs().GetItem(i).GetName());
        return;
    }
    ASSERT_EQ(2, configuration.GetInputBusses().GetCount()) << index;
    const auto& main = configuration.GetInputBusses().GetItem(0);
    const auto& side = configuration.GetInputBusses().GetItem(1);
    EXPECT_STREQ("", main.GetName());
    EXPECT_EQ(0, main.GetFirstChannel());
    EXPECT_EQ(expected.busChannels, main.GetChannelsCount());
    EXPECT_STREQ("Side Chain", side.GetName());
    // The side chain starts where the main bus ends: with 2 bus channels the main bus covers
    // inputs 0 and 1, the side chain 2 and 3. Render and the side-chain callbacks rely on this
    // layout.
    EXPECT_EQ(expected.busChannels, side.GetFirstChannel());
    EXPECT_EQ(expected.busChannels, side.GetChannelsCount());
}

TEST(StereoDrevakTest, MonoEffectOffersOnlyTheMainConfiguration)
{
    CDrevak::CSettings settings;
    settings.channelsCount = 1;
    CDrevak effect(settings);
    const auto& info = effect.GetProcessInfo();
    EXPECT_STREQ("Main", info.GetName());
    ExpectConfiguration(info, {2, 1, 1}, -1);
    EXPECT_EQ(0, info.GetIOConfigurations().GetCount());
}

TEST(StereoDrevakTest, StereoEffectOffersFourAlternatives)
{
    CStereoDrevak effect;
    const auto& info = effect.GetProcessInfo();
    ExpectConfiguration(info, {4, 2, 2}, -1);
    // The order matters because ioConfigurationIndex is an index into this list: 0 is mono with a
    // side chain, 1 mono without, 2 stereo with, 3 stereo without. The main configuration turns up
    // again as number 2.
    const CConfigurationCase alternatives[] = {{2, 1, 1}, {1, 1, -1}, {4, 2, 2}, {2, 2, -1}};
    ASSERT_EQ(4, info.GetIOConfigurations().GetCount());
    for (int i = 0; i < 4; ++i)
        ExpectConfiguration(info.GetIOConfigurations().GetItem(i), alternatives[i], i);
}

// The channels a member was initialised for.
void ChannelsOf(const IFilter& member, int& inputs, int& outputs)
{
    // Single filters and chains report their channels through different classes, so both are
    // tried. A member of neither kind leaves the caller's zeros in place, and the expectations
    // then fail instead of passing unnoticed.
    if (const auto* single = dynamic_cast<const Tavrel::Audio::DSP::CBaseCoreDSPFilter*>(&member))
    {
        inputs = single->GetInputsCount();
        outputs = single->GetOutputsCount();
    }
    else if (const auto* chain = dynamic_cast<const Tavrel::Audio::DSP::CAggregateFilter*>(&member))
    {
        inputs = chain->GetCurrentInputsCount();
        outputs = chain->GetCurrentOutputsCount();
    }
}

// Every configuration initialises its members with the channels they work
// on, and renders: the configurations without buses have no bus 0 to read.
TEST(StereoDrevakTest, MemberChannelsInEveryConfiguration)
{
    struct CCase
    {
        int configuration;
        int inputs;
        int outputs;
    };
    // Case -1 is the main configuration, and the others repeat the numbers of the alternatives.
    // The counts are written out here because they drive both the expectations and the render at
    // the end of the loop.
    const CCase cases[] = {{-1, 4, 2}, {0, 2, 1}, {1, 1, 1}, {2, 4, 2}, {3, 2, 2}};
    for (const CCase& c : cases)
    {
        CStereoDrevak effect;
        InitEffect(effect, c.configuration);
        const int k = c.outputs;
        // Selectors need room for the main and the side-chain signal even if the host sends no
        // side chain. Configuration 3 has 2 inputs and 2 outputs, so wide = max(4, 2) = 4;
        // configuration 1 gives max(2, 1) = 2.
        const int wide = std::max(2 * c.outputs, c.inputs);
        for (int m = 0; m < CDrevak::kMembersCount; ++m)
        {
            int inputs = 0;
            int outputs = 0;
            ChannelsOf(*effect.GetFilter(m), inputs, outputs);
            if (CDrevak::IsSelector(m))
            {
                EXPECT_EQ(wide, inputs) << c.configuration << " member " << m;
                EXPECT_EQ(wide, outputs) << c.configuration << " member " << m;
                EXPECT_EQ(wide, effect.GetSubFilterMaxChannels(m));
            }
            else if (m == CDrevak::kCore)
            {
                // The core reads k main channels and k side-chain channels but returns only the k
                // processed ones, so from here on the side chain is gone and later members work on
                // k channels.
                EXPECT_EQ(2 * k, inputs) << c.configuration;
                EXPECT_EQ(k, outputs) << c.configuration;
            }
            else
            {
                EXPECT_EQ(k, inputs) << c.configuration << " member " << m;
            }
        }

        CValues values = SideChainSensitive(effect);
        SetParams(effect, values);
        // Passes exactly as many input streams as the configuration declares, so the two without
        // buses run with no side-chain buffers at all. The settings make the core depend on its
        // side chain, which it must still find there.
        const CChannels out = Render(effect, c.inputs, c.outputs, 4);
        for (const auto& channel : out)
            for (float x : channel)
                ASSERT_TRUE(std::isfinite(x));
    }
}

// ---------------------------------------------------------------------------
// Enable states

bool Bypassed(const Tavrel::Audio::DSP::CAggregateFilter& chain, int member)
{
    // Reads the bypass state that a chain holds for its member. Tests read it straight after
    // SetParams, with no block in between, so the state must follow the parameters at once.
    return chain.GetFilterItem(member)->IsFilterBypassed();
}

TEST(StereoDrevakTest, MembersBypassedAtTheDefaults)
{
    CStereoDrevak effect;
    InitEffect(effect);

    // true means bypassed. With both ratios at 1, the gate and the compressor have nothing to do,
    // and the side-chain choice "Input" leaves selector 2 as the only one running. The position in
    // this table is the member number.
    const bool expected[CDrevak::kMembersCount] = {
        false, false, // input gain and meter
        true,  false, // selector 1 (External), selector 2 (Input)
        true,  true,  // gate, selector 3
        true,  false, false, true, // compressor, make-up gain and meter, selector 4
        false, true,               // pre chain, selector 5
        false, false, false,       // core, core gain, core meter
        false, false, false, false // post chain, out gain, limiter, out meter
    };
    for (int m = 0; m < CDrevak::kMembersCount; ++m)
        EXPECT_EQ(expected[m], Bypassed(effect, m)) << "member " << m;

    // The same table holds for both equaliser chains. With slopes, band gains and comb mix at 0
    // and analysis off, nine of the eleven members are bypassed; those at positions 8 and 10 run
    // at the defaults.
    const bool equaliser[CDrevak::kEqualiserMembersCount] = {true, true, true, true, true, true,
                                                             true, true, false, true, false};
    for (const CFilterChain* chain : {&effect.GetPreChain(), &effect.GetPostChain()})
        for (int m = 0; m < CDrevak::kEqualiserMembersCount; ++m)
            EXPECT_EQ(equaliser[m], Bypassed(*chain, m)) << "equaliser member " << m;
}

// Every member's latency is fixed until the next Init, so the bypass
// managers keep the latency they read at Init instead of reading every
// member's again and recording dry lines each block.
TEST(StereoDrevakTest, EveryMemberDeclaresAConstantLatency)
{
    CStereoDrevak effect;
    InitEffect(effect);
    const auto constant = [](const IFilter* filter) {
        // Constant latency is declared through an interface of its own. A filter that does not
        // implement it gives a null cast and counts as not constant, so a new member has to
        // implement it and also answer true.
        const auto* declared = dynamic_cast<const Tavrel::Audio::DSP::IConstantLatency*>(filter);
        return declared != nullptr && declared->HasConstantLatency();
    };
    for (const CFilterChain* chain : {&effect.GetPreChain(), &effect.GetPostChain()})
    {
        for (int m = 0; m < CDrevak::kEqualiserMembersCount; ++m)
            EXPECT_TRUE(constant(chain->GetFilter(m))) << "equaliser member " << m;
        // The chains are members of the effect themselves, so they have to make the same
        // declaration for the loop below, and for the effect as a whole, to hold.
        EXPECT_TRUE(chain->HasConstantLatency());
    }
    for (int m = 0; m < CDrevak::kMembersCount; ++m)
        EXPECT_TRUE(constant(effect.GetFilter(m))) << "member " << m;
    EXPECT_TRUE(effect.HasConstantLatency());
}

// The tail is what is heard after the input ends: the core's and the
// limiter's at the defaults; meters and analysers (watching only) and
// bypassed members add nothing, a member switched on adds its own.
TEST(StereoDrevakTest, TheTailCountsOnlyMembersThatShapeTheOutput)
{
    CStereoDrevak effect;
    InitEffect(effect);
    CValues values = Defaults(effect);
    // Both analysers are switched on deliberately: they now run, and the sum below must still be
    // that of the core and the limiter alone.
    Set(effect, values, "Pre Analysis", 1.0);
    Set(effect, values, "Post Analysis", 1.0);
    SetParams(effect, values);
    const int core = effect.GetCore().GetTailSize();
    const int limiter = effect.GetFilter(CDrevak::kLimiter)->GetTailSize();
    // Positive tails are required first, because with a tail of zero the sum would hold whether
    // the member was counted or not.
    ASSERT_GT(core, 0);
    ASSERT_GT(limiter, 0);
    EXPECT_EQ(effect.GetTailSize(), core + limiter);

    Set(effect, values, "G Ratio", 4.0);
    SetParams(effect, values);
    // Read after SetParams, as the gate's tail may depend on its parameters. A ratio of 4 takes
    // the gate out of bypass, which is what makes its tail count.
    const int gate = effect.GetFilter(CDrevak::kGate)->GetTailSize();
    ASSERT_GT(gate, 0);
    EXPECT_EQ(effect.GetTailSize(), core + limiter + gate);
}

TEST(StereoDrevakTest, EnableConditionsFollowTheirParameters)
{
    struct CCase
    {
        const char* name;
        double value;
        // Picks the chain that holds the member, since member numbers are only meaningful within
        // their own chain: the effect, its pre chain or its post chain.
        const CFilterChain* (*chain)(const CDrevak&);
        int member;
        bool bypassed;
    };
    // The explicit return type is needed. Without it the lambda would return const CDrevak*, and a
    // lambda converts only to a function pointer with exactly its own return type. The chain
    // accessors below already give the right type.
    auto effectChain = [](const CDrevak& e) -> const CFilterChain* { return &e; };
    auto pre = [](const CDrevak& e) { return &e.GetPreChain(); };
    auto post = [](const CDrevak& e) { return &e.GetPostChain(); };
    // Each member hangs on one deciding parameter with a neutral value: ratio 1, slope 0, gain 0,
    // mix 0 or a switch at 0. Other parameters of the same member do not wake it, as the low cut
    // shows: a new frequency leaves it bypassed until the slope changes.
    const CCase cases[] = {
        {"G Ratio", 1.0, effectChain, CDrevak::kGate, true},
        {"G Ratio", 1.5, effectChain, CDrevak::kGate, false},
        {"C Ratio", 1.0, effectChain, CDrevak::kCompressor, true},
        {"C Ratio", 0.5, effectChain, CDrevak::kCompressor, false},
        {"Pre LC Frequency", 1000.0, pre, CDrevak::kLowCut, true}, // slope still "0"
        {"Pre LC Slope", 1.0, pre, CDrevak::kLowCut, false},
        {"Post HC Slope", 2.0, post, CDrevak::kHighCut, false},
        {"Pre P2 Gain", -3.0, pre, CDrevak::kPeak2, false},
        {"Post Comb Mix", 50.0, post, CDrevak::kComb, false},
        {"Post Analysis", 1.0, post, CDrevak::kAnalyser, false},
        {"Pre Enable", 0.0, effectChain, CDrevak::kPreChain, true},
        {"Limiter", 0.0, effectChain, CDrevak::kLimiter, true},
    };
    for (const CCase& c : cases)
    {
        // A new effect for each case, so that a member enabled by one row cannot influence the
        // next.
        CStereoDrevak effect;
        InitEffect(effect);
        CValues values = Defaults(effect);
        Set(effect, values, c.name, c.value);
        SetParams(effect, values);
        EXPECT_EQ(c.bypassed, Bypassed(*c.chain(effect), c.member)) << c.name << " = " << c.value;
    }

    // One switch for the core, its gain and its meter.
    CStereoDrevak effect;
    InitEffect(effect);
    CValues values = Defaults(effect);
    Set(effect, values, "Drevation", 0.0);
    SetParams(effect, values);
    EXPECT_TRUE(Bypassed(effect, CDrevak::kCore));
    EXPECT_TRUE(Bypassed(effect, CDrevak::kCoreGain));
    EXPECT_TRUE(Bypassed(effect, CDrevak::kCoreMeter));

    // Exactly one selector runs for each side-chain choice.
    const int selectorFor[5] = {CDrevak::kSelector2, CDrevak::kSelector3, CDrevak::kSelector4, CDrevak::kSelector5,
                                CDrevak::kSelector1};
    // Choices 0 to 3 (Input, Gate, Comp, Preamp) use selectors 2 to 5, which sit further and
    // further down the chain, while 4 (External) uses selector 1 at its start. The same effect
    // steps through the choices, so each SetParams has to switch the previous selector off as well
    // as the new one on. "Drevation" is still 0 here, so the selectors do not depend on the core
    // running.
    for (int choice = 0; choice < 5; ++choice)
    {
        Set(effect, values, "Side Chain", choice);
        SetParams(effect, values);
        for (int m = 0; m < CDrevak::kMembersCount; ++m)
        {
            if (CDrevak::IsSelector(m))
            {
                EXPECT_EQ(m != selectorFor[choice], Bypassed(effect, m)) << "choice " << choice << " member " << m;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Side chain

namespace {

// Delivers on the side-chain bus exactly what the main input carries. Works on the signal that
// Fill has just written, so it has to run after it for every block.
void SideChainIsMain(CBuffers& buffers, int n, int)
{
    for (int c = 0; c < n; ++c)
        buffers.in[n + c] = buffers.in[c];
}

// block / 3 is even for blocks 0 to 2 and odd for 3 to 5, so three loud blocks alternate with
// three silent ones, about 17 ms each, and the envelope both rises and falls. The loud part is a
// square wave of 0.9 that changes sign every 8 samples.
void SideChainBursts(CBuffers& buffers, int n, int block)
{
    for (int c = 0; c < n; ++c)
        for (size_t i = 0; i < buffers.in[n + c].size(); ++i)
            buffers.in[n + c][i] = (block / 3) % 2 == 0 ? 0.9f * ((i / 8) % 2 == 0 ? 1.0f : -1.0f) : 0.0f;
}

void SideChainSilent(CBuffers& buffers, int n, int)
{
    for (int c = 0; c < n; ++c)
        std::fill(buffers.in[n + c].begin(), buffers.in[n + c].end(), 0.0f);
}

// Uses a new effect on every call, so two results can differ only through the choice and the
// side-chain signal; the main input is the same each time. 24 blocks cover four full cycles of the
// bursts.
CChannels RenderWithSideChain(double choice, void (*sideChain)(CBuffers&, int, int))
{
    CStereoDrevak effect;
    InitEffect(effect);
    CValues values = SideChainSensitive(effect);
    Set(effect, values, "Side Chain", choice);
    SetParams(effect, values);
    return Render(effect, 4, 2, 24, sideChain);
}

} // namespace

TEST(StereoDrevakTest, InputCopiesTheMainInputIntoTheSideChain)
{
    const CChannels withBursts = RenderWithSideChain(CDrevak::kSideChainInput, SideChainBursts);
    const CChannels withSilence = RenderWithSideChain(CDrevak::kSideChainInput, SideChainSilent);
    // The host's side-chain signal plays no part...
    EXPECT_TRUE(Identical(withBursts, withSilence));
    // ...the main input does: as if it had been delivered on the bus.
    EXPECT_TRUE(Identical(withBursts, RenderWithSideChain(CDrevak::kSideChainExternal, SideChainIsMain)));
}

TEST(StereoDrevakTest, ExternalTakesTheSideChainInput)
{
    const CChannels bursts = RenderWithSideChain(CDrevak::kSideChainExternal, SideChainBursts);
    const CChannels silence = RenderWithSideChain(CDrevak::kSideChainExternal, SideChainSilent);
    const CChannels main = RenderWithSideChain(CDrevak::kSideChainExternal, SideChainIsMain);
    // These inequalities give the equalities in the neighbouring tests their weight: with these
    // settings the side chain does change the output, so equal renders there mean equal side
    // chains.
    EXPECT_FALSE(Identical(bursts, silence));
    EXPECT_FALSE(Identical(bursts, main));
    EXPECT_FALSE(Identical(silence, main));
}

// Without a "Side Chain" bus, "External" hears silence, as from an
// unconnected side-chain input.
TEST(StereoDrevakTest, ExternalWithoutSideChainBusIsSilence)
{
    CStereoDrevak plain;
    InitEffect(plain, 3); // 2 in, 2 out, no bus
    CValues values = SideChainSensitive(plain);
    Set(plain, values, "Side Chain", CDrevak::kSideChainExternal);
    SetParams(plain, values);
    // No callback here: in has only two channels, and the side-chain callbacks would write to
    // channels 2 and 3, beyond its end.
    const CChannels withoutBus = Render(plain, 2, 2, 24);
    // Compares across configurations, the 2-in effect against the 4-in one with zeros on its bus,
    // so the missing bus may not change anything else in the processing either.
    EXPECT_TRUE(Identical(withoutBus, RenderWithSideChain(CDrevak::kSideChainExternal, SideChainSilent)));
}

// ---------------------------------------------------------------------------
// Processing edge cases and copies

TEST(StereoDrevakTest, BlocksOfZeroSamplesChangeNothing)
{
    CStereoDrevak reference;
    CStereoDrevak effect;
    // Both effects get the same set-up. From here on they differ only in the extra calls that
    // effect receives between the real blocks.
    for (IFilter* e : {static_cast<IFilter*>(&reference), static_cast<IFilter*>(&effect)})
    {
        InitEffect(*e);
        SetParams(*e, SideChainSensitive(*e));
    }

    CBuffers buffers(4, 2, kBlock);
    CBuffers referenceBuffers(4, 2, kBlock);
    for (int b = 0; b < 8; ++b)
    {
        buffers.Fill(b);
        referenceBuffers.Fill(b);
        // Empty blocks, with and without stream lists, between the real ones.
        std::vector<std::vector<float>> before = buffers.out;
        effect.Process(buffers.Block(0));
        // A default-constructed block, with neither stream lists nor a sample count filled in, so
        // Process has to return before it touches a stream.
        CProcessingBlock empty;
        effect.Process(empty);
        EXPECT_TRUE(Identical(before, buffers.out));
        // Publication happens on effect alone and reference never publishes, so the comparison
        // below also shows that publishing does not disturb the audio.
        effect.UpdateOutputParams();
        effect.UpdateOutputData();

        effect.Process(buffers.Block(kBlock));
        reference.Process(referenceBuffers.Block(kBlock));
        // Asserts and so stops at the first difference: the state would have parted there, and
        // every later block would only repeat the failure.
        ASSERT_TRUE(Identical(buffers.out, referenceBuffers.out)) << "block " << b;
    }
}

TEST(StereoDrevakTest, CloneRendersTheSameOutputAsItsSource)
{
    // Held by pointer so that the source can be destroyed while its clone is still in use.
    std::unique_ptr<CStereoDrevak> source(new CStereoDrevak());
    CValues values = SideChainSensitive(*source);
    Set(*source, values, "G Ratio", 2.0);
    Set(*source, values, "G Threshold", -30.0);
    Set(*source, values, "C Ratio", 0.5);
    Set(*source, values, "C Threshold", -12.0);
    Set(*source, values, "Pre LC Slope", 2.0);
    Set(*source, values, "Pre LC Frequency", 80.0);
    Set(*source, values, "Pre P2 Gain", 6.0);
    Set(*source, values, "Post Comb Mix", 40.0);
    Set(*source, values, "Post HC Slope", 3.0);
    Set(*source, values, "Post HC Frequency", 8000.0);
    Set(*source, values, "Oversample", 1.0);
    Set(*source, values, "Side Chain", CDrevak::kSideChainComp);
    InitEffect(*source);
    SetParams(*source, values);
    // A source with a history: it has processed audio, and a few members
    // are fading in or out.
    Render(*source, 4, 2, 3, SideChainBursts);
    Set(*source, values, "Pre P2 Gain", 0.0);
    Set(*source, values, "C Ratio", 1.0);
    // Gain 0 and ratio 1 are the neutral values, so this call sends the bell and the compressor
    // into bypass. No block is processed before Clone, which therefore copies a source in the
    // middle of that change.
    SetParams(*source, values);

    std::unique_ptr<IFilter> clone(source->Clone());
    ASSERT_NE(nullptr, clone);
    // A CDrevak, not a CStereoDrevak, with the same face.
    EXPECT_EQ(nullptr, dynamic_cast<CStereoDrevak*>(clone.get()));
    CDrevak* copy = dynamic_cast<CDrevak*>(clone.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(2, copy->GetChannelsCount());
    EXPECT_EQ(source->GetFilterCount(), copy->GetFilterCount());
    ASSERT_EQ(source->GetInputParamInfos().GetCount(), copy->GetInputParamInfos().GetCount());
    for (int i = 0; i < copy->GetInputParamInfos().GetCount(); ++i)
        EXPECT_STREQ(source->GetInputParamInfos().GetItem(i).GetName(), copy->GetInputParamInfos().GetItem(i).GetName());
    EXPECT_EQ(source->GetOutputCurveInfos().GetCount(), copy->GetOutputCurveInfos().GetCount());
    EXPECT_EQ(source->GetPrivateOutputParamInfos().GetCount(), copy->GetPrivateOutputParamInfos().GetCount());
    EXPECT_EQ(source->GetProcessInfo().GetIOConfigurations().GetCount(),
              copy->GetProcessInfo().GetIOConfigurations().GetCount());
    // Its members are its own.
    for (int m = 0; m < CDrevak::kMembersCount; ++m)
        EXPECT_NE(source->GetFilter(m), copy->GetFilter(m));

    // Both are initialised again so that they start level. The source has processed three blocks
    // with other settings, and without this step its history would enter the comparison.
    InitEffect(*source);
    SetParams(*source, values);
    InitEffect(*copy);
    SetParams(*copy, values);
    const CChannels expected = Render(*source, 4, 2, 16, SideChainBursts);
    // Destroyed between the two renders: anything the copy still shared with its source would now
    // be gone.
    source.reset(); // the copy does not depend on its source
    const CChannels actual = Render(*copy, 4, 2, 16, SideChainBursts);
    EXPECT_TRUE(Identical(expected, actual));
}

// The meters keep small blocks and meter several together: what the effect
// publishes is the same whether it publishes after every block, every few
// blocks or only at the end.
TEST(StereoDrevakTest, PublishedValuesDoNotDependOnHowOftenTheyArePublished)
{
    // Sixteen samples last about 0.36 ms, short enough for the meters to collect several blocks
    // before they work on them. 1200 blocks make 19200 samples, about 435 ms.
    const int kSmall = 16;
    const int kBlocks = 1200;
    // Three effects receive the same blocks and differ only in publication: number 0 after every
    // block, 1 after every 23rd, 2 once at the end.
    CStereoDrevak effects[3];
    for (CStereoDrevak& effect : effects)
    {
        InitEffect(effect, -1, kSmall);
        CValues values = Defaults(effect);
        Set(effect, values, "In Gain", 9.0);
        Set(effect, values, "Pre LS Gain", 4.0);
        SetParams(effect, values);
    }
    CBuffers buffers(4, 2, kSmall);
    // Publishes and then copies the values, so a call is not a mere read: it changes the schedule
    // under test. Calling it on effects[2] inside the loop would take away the case that publishes
    // only once.
    const auto published = [](CStereoDrevak& effect) {
        effect.UpdateOutputParams();
        const auto& values = effect.GetPrivateOutputParamValues();
        std::vector<double> copy;
        for (int i = 0; i < values.GetCount(); ++i)
            copy.push_back(values.GetValue(i));
        return copy;
    };
    for (int b = 0; b < kBlocks; ++b)
    {
        // Loud, then only the faint noise, then loud again.
        buffers.Fill(b, b >= 400 && b < 800 ? 0.0f : 0.9f);
        for (int e = 0; e < 3; ++e)
            effects[e].Process(buffers.Block(kSmall));
        const std::vector<double> every = published(effects[0]);
        // True for b = 22, 45 and so on. The last time is b = 1195, so effects[1] still has four
        // unpublished blocks when the loop ends and the final comparison has something left to
        // test.
        if (b % 23 == 22)
        {
            ASSERT_EQ(every, published(effects[1])) << "block " << b;
        }
    }
    // Publishes effects[0] a second time with no block since, so an idle publication has to agree
    // with the first and only one of effects[2].
    const std::vector<double> last = published(effects[0]);
    EXPECT_EQ(last, published(effects[1]));
    EXPECT_EQ(last, published(effects[2]));
}

// The effect publishes its members one by one as their own types; the
// chains' general publication, member by member through the interface,
// must read the same: every output and private output value bit for bit,
// the same curve objects and the same raised flags (the two "Input EQ"
// curves aside, which only the effect combines), after blocks that change
// parameters and after blocks that change none, published after every
// block with the flags taken by the host in between.
TEST(StereoDrevakTest, PublicationMatchesTheChainsGeneralOneMemberByMember)
{
    const int kSmall = 16;
    // The pre analyser is switched on below, and its spectrum is among the curves compared bit for
    // bit, so the two effects have to be made within the same second.
    const std::unique_ptr<CAlikeEffects> effects = MakeAlikeEffects();
    CStereoDrevak& effect = effects->effect;
    CStereoDrevak& reference = effects->reference;
    EXPECT_TRUE(effect.HoldsAssembledMembers());
    // A copy made through the copy constructor has to qualify as well, since it builds its members
    // anew; Clone returns such a plain CDrevak too.
    EXPECT_TRUE(CDrevak(effect).HoldsAssembledMembers());
    CValues values = SideChainSensitive(effect);
    Set(effect, values, "G Ratio", 2.0);
    Set(effect, values, "G Threshold", -30.0);
    Set(effect, values, "C Ratio", 0.5);
    Set(effect, values, "C Threshold", -18.0);
    Set(effect, values, "Pre LC Slope", 2.0);
    Set(effect, values, "Post HC Slope", 3.0);
    Set(effect, values, "Post Comb Mix", 40.0);
    Set(effect, values, "Pre Analysis", 1.0);
    Set(effect, values, "In Gain", 6.0);
    for (CStereoDrevak* e : {&effect, &reference})
    {
        InitEffect(*e, -1, kSmall);
        SetParams(*e, values);
    }
    // Plays the host's part: notes which curves were raised and lowers their flags. Both effects
    // must go through it after each block, or a flag raised once would stay up and hide whether
    // the next publication raised it.
    const auto takeFlags = [](IFilter& e, std::vector<int>& raised) {
        auto& flags = e.GetOutputCurvesDirty();
        raised.clear();
        for (int i = 0; i < flags.GetCount(); ++i)
        {
            raised.push_back(flags.GetItem(i).IsDirty() ? 1 : 0);
            flags.GetItem(i).ClearDirty();
        }
    };
    // Turns each double into its 64 bits so that ASSERT_EQ compares representations. Compared as
    // numbers, 0.0 and -0.0 would pass as equal and a NaN would not even equal itself.
    const auto bits = [](const Tavrel::Containers::IConstValueVector<double>& v) {
        std::vector<std::uint64_t> all;
        for (int i = 0; i < v.GetCount(); ++i)
        {
            const double value = v.GetValue(i);
            std::uint64_t b;
            std::memcpy(&b, &value, sizeof(b));
            all.push_back(b);
        }
        return all;
    };
    CBuffers buffers(4, 2, kSmall);
    std::vector<int> raised, expectedRaised;
    int changes = 0;
    for (int b = 0; b < 600; ++b)
    {
        // Every 7th block moves a band, the drive and the output gain; the
        // others change nothing. Loud, faint, loud again.
        if (b % 7 == 3)
        {
            // The three cycles have different lengths, so the parameters do not move in step. At b
            // = 10 they become 1 * 4 - 4 = 0, 0 * 2 - 4 = -4 and 2 * -1.5 = -3; a band gain of 0
            // also sends its member into bypass.
            Set(effect, values, "Pre P2 Gain", (b % 3) * 4.0 - 4.0);
            Set(effect, values, "Post LS Gain", (b % 5) * 2.0 - 4.0);
            Set(effect, values, "Out Gain", (b % 4) * -1.5);
            SetParams(effect, values);
            SetParams(reference, values);
        }
        buffers.Fill(b, b >= 200 && b < 400 ? 0.0f : 0.9f);
        // Both effects use the same buffers, and the second call overwrites the output of the
        // first. That does no harm here, as only published values are compared and the input stays
        // as it was.
        effect.Process(buffers.Block(kSmall));
        reference.Process(buffers.Block(kSmall));
        effect.UpdateOutputParams();
        effect.UpdateOutputData();
        // The qualified name switches off virtual dispatch and runs the chain's general
        // publication on an object of the same type. A plain reference.UpdateOutputParams() would
        // compare the effect's own version with itself.
        reference.CFilterChain::UpdateOutputParams();
        reference.CFilterChain::UpdateOutputData();

        ASSERT_EQ(bits(reference.GetOutputParamValues()), bits(effect.GetOutputParamValues())) << "block " << b;
        ASSERT_EQ(bits(reference.GetPrivateOutputParamValues()), bits(effect.GetPrivateOutputParamValues()))
            << "block " << b;
        const auto& curves = effect.GetOutputCurves();
        const auto& expectedCurves = reference.GetOutputCurves();
        ASSERT_EQ(expectedCurves.GetCount(), curves.GetCount());
        takeFlags(effect, raised);
        takeFlags(reference, expectedRaised);
        for (int i = 0; i < curves.GetCount(); ++i)
        {
            // Both combined curves are left out before anything is compared, their flags included;
            // the tests of the "Input EQ" below cover them.
            if (i == effect.GetPreResponseIndex() || i == effect.GetPostResponseIndex())
                continue;
            // The same curve: the same values wherever the editor reads it.
            for (double x : {-0.5, 0.25, 100.0, 1000.0, 10000.0})
            {
                // Each curve is read at every point although their domains differ: -0.5 and 0.25
                // suit the shaping curves, which work between -1 and 1, and the others suit the
                // curves over frequency.
                const double value = curves.GetValue(i).Evaluate(x);
                const double expectedValue = expectedCurves.GetValue(i).Evaluate(x);
                EXPECT_EQ(0, std::memcmp(&value, &expectedValue, sizeof(double)))
                    << "block " << b << ", curve " << i << " at " << x;
            }
            EXPECT_EQ(expectedRaised[i], raised[i]) << "block " << b << ", curve " << i;
            // Counts raised flags across the run. If none were raised, the flag comparison above
            // would hold without showing anything, so the test ends by requiring at least one.
            changes += raised[i];
        }
    }
    // The schedule moves curves.
    EXPECT_GT(changes, 0);
}

// A host initialises without defaults and sets all its values before the
// first block: the comb starts on its delay (441 Hz, 100 samples) instead of
// gliding up to it.
TEST(StereoDrevakTest, CombSetBeforeTheFirstBlockEchoesAtItsDelayAtOnce)
{
    CStereoDrevak effect;
    CAudioInitSettings settings;
    settings.maxBlockSize = kBlock;
    // applyDefaults is not set here, unlike in InitEffect, so the values sent below are the first
    // the effect gets.
    effect.Init(kRate, settings);
    CValues values = Defaults(effect);
    Set(effect, values, "Pre Comb Frequency", 441.0);
    Set(effect, values, "Pre Comb Mix", 100.0);
    SetParams(effect, values);
    CBuffers buffers(4, 2, kBlock);
    CChannels output(2);
    // The pulse is at sample 220 and its echo 44100 / 441 = 100 samples later, at 320. That lies
    // in the second block, at its sample 64, so one block would not show it.
    for (int b = 0; b < 2; ++b)
    {
        for (auto& channel : buffers.in)
            std::fill(channel.begin(), channel.end(), 0.0f);
        if (b == 0)
            buffers.in[0][220] = buffers.in[1][220] = 0.5f; // 5 ms
        effect.Process(buffers.Block(kBlock));
        for (int c = 0; c < 2; ++c)
            output[c].insert(output[c].end(), buffers.out[c].begin(), buffers.out[c].end());
    }
    // Checks every sample, not just the two peaks: a delay that moved during the render would
    // spread the echo over neighbouring samples. The pulse appears at its own position, so the
    // effect adds no latency, and at full mix the echo has the level of the pulse.
    for (int c = 0; c < 2; ++c)
        for (size_t n = 0; n < output[c].size(); ++n)
            ASSERT_NEAR(output[c][n], n == 220 || n == 320 ? 0.5f : 0.0f, 1e-6f) << "channel " << c << " sample " << n;
}

// A forged sample rate far above the highest supported one (768 kHz) must
// not size delay lines, display histories or analysis frames for itself:
// initialising the whole effect (both analysers on) reserves what it
// reserves at 768 kHz.
TEST(StereoDrevakTest, BuffersSizedFromTheRateStopAtTheHighestSupportedRate)
{
    auto initBytes = [](double rate) {
        CStereoDrevak effect;
        CValues values = Defaults(effect);
        Set(effect, values, "Pre Analysis", 1.0);
        Set(effect, values, "Post Analysis", 1.0);
        // Starts after the effect and the value vector exist, so their own memory is left out and
        // only Init and the parameter update are measured. SetParams belongs inside, because Init
        // applies the defaults and the analysers come on only with the new values.
        Tavrel::Testing::CScopedAllocationCounter counter;
        CAudioInitSettings settings;
        settings.applyDefaults = true;
        settings.maxBlockSize = kBlock;
        effect.Init(rate, settings);
        SetParams(effect, values);
        const long long bytes = counter.GetBytes();
        return bytes;
    };
    // Measured: 9.35 MB at 768 kHz; 18.4 MB at 1.536 MHz and 146 MB at
    // 12.288 MHz when the buffers followed the rate.
    const long long highest = initBytes(768000.0);
    // Shows that the measured size does follow the rate below the limit; if it were constant, the
    // comparisons after it would hold for any limit.
    EXPECT_GT(highest, initBytes(44100.0));
    // Two and sixteen times the highest supported rate. Buffers that grew with the rate would
    // exceed the bound by far even in the first case, so no tolerance is needed.
    for (double rate : {1536000.0, 12288000.0})
    {
        SCOPED_TRACE(rate);
        EXPECT_LE(initBytes(rate), highest);
    }
}

// ---------------------------------------------------------------------------
// Non-finite input

namespace {

struct CBadSample
{
    int channel; // 0, 1 main; 2, 3 side chain
    // Counted from the start of the render: the block is position / 256 and the sample within it
    // position % 256. 512 is the first sample of block 2, 767 its last, and 1500 falls on sample
    // 220 of block 5.
    int position;
    float value;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// One NaN in the first blocks, infinities later, on main and side-chain
// channels (a block start and a block end among them).
const CBadSample kBadSamples[] = {{0, 300, kNaN}, {1, 300, kNaN},   {2, 512, kInf},
                                  {1, 767, -kInf}, {3, 1100, -kNaN}, {0, 1500, kInf}};
const int kBadSamplesCount = static_cast<int>(sizeof(kBadSamples) / sizeof(kBadSamples[0]));

struct CNonFiniteRender
{
    CChannels output;
    // Every private output value after every block.
    std::vector<double> privateOutputs;
    // The effect's own count at the end of the render, which has been adding up since InitEffect.
    std::int64_t replaced = 0;
    // Stays true in the run without bad samples, where there is nothing to check.
    bool inputKept = true;
};

// Renders `blocks` blocks of the test signal, with subnormal samples, with
// the bad samples written in (or zeros in their place), and an active side
// chain.
CNonFiniteRender RenderNonFinite(const CValues& values, bool poison, int blocks = 12)
{
    CStereoDrevak effect;
    InitEffect(effect);
    SetParams(effect, values);
    CBuffers buffers(4, 2, kBlock);
    CNonFiniteRender result;
    result.output.resize(2);
    for (int b = 0; b < blocks; ++b)
    {
        buffers.Fill(b);
        // The side chain gets a copy of the main channels, so a case that chooses "External" has a
        // signal there to work on.
        for (int c = 2; c < 4; ++c)
            buffers.in[c] = buffers.in[c - 2];
        // Every seventh sample becomes a multiple of the smallest subnormal, on channel i % 4 and
        // negative for odd i: at i = 7, channel 3 gets -8 times that value. They are finite, so
        // the effect must not count them as replaced.
        for (int i = 0; i < kBlock; i += 7)
            buffers.in[i % 4][i] = (i % 2 ? -1.0f : 1.0f) * std::numeric_limits<float>::denorm_min() * (i + 1);
        // Written last so that nothing overwrites these positions. Both runs touch the same six
        // samples, one with the bad value and one with 0, and are otherwise equal.
        for (const CBadSample& bad : kBadSamples)
            if (bad.position / kBlock == b)
                buffers.in[bad.channel][bad.position % kBlock] = poison ? bad.value : 0.0f;
        effect.Process(buffers.Block(kBlock));
        // Looks at the caller's buffer after Process. memcmp is needed because a NaN does not
        // equal itself, and it also requires the sign and the remaining bits to be untouched.
        for (const CBadSample& bad : kBadSamples)
            if (poison && bad.position / kBlock == b)
                result.inputKept &= std::memcmp(&buffers.in[bad.channel][bad.position % kBlock], &bad.value,
                                                sizeof(float)) == 0;
        effect.UpdateOutputParams();
        const auto& outputs = effect.GetPrivateOutputParamValues();
        for (int i = 0; i < outputs.GetCount(); ++i)
            result.privateOutputs.push_back(outputs.GetValue(i));
        for (int c = 0; c < 2; ++c)
            result.output[c].insert(result.output[c].end(), buffers.out[c].begin(), buffers.out[c].end());
    }
    result.replaced = effect.GetReplacedInputSamplesCount();
    return result;
}

} // namespace

// A NaN or an infinity in the input is read as 0 before any member sees it:
// the render is the one with zeros in their places, bit for bit, meters
// included, however the members are set; the caller's buffers keep their
// samples, and the effect counts what it replaced.
TEST(StereoDrevakTest, NonFiniteInputSamplesAreProcessedAsZerosAndCounted)
{
    struct CCase
    {
        const char* name;
        std::vector<std::pair<const char*, double>> settings;
    };
    const CCase cases[] = {
        {"defaults", {}},
        {"a bell in the pre chain", {{"Pre P2 Gain", 3.0}}},
        {"a bell, limiter off", {{"Pre P2 Gain", 3.0}, {"Limiter", 0.0}}},
        {"every dynamics and equaliser stage",
         {{"G Ratio", 2.0}, {"G Threshold", -30.0}, {"C Ratio", 0.5}, {"C Threshold", -12.0},
          {"Pre LC Slope", 2.0}, {"Pre LS Gain", 4.0}, {"Pre P1 Gain", -6.0}, {"Pre HS Gain", 3.0},
          {"Pre HC Slope", 3.0}, {"Pre HC Frequency", 9000.0}, {"Pre Comb Mix", 40.0}, {"Pre Analysis", 1.0},
          {"Post P3 Gain", 5.0}, {"Post Comb Mix", -30.0}, {"Side Chain", CDrevak::kSideChainExternal},
          {"Dyn Range", 60.0}, {"Drive", 6.0}, {"X+ Up", 0.3}, {"X- Up", -0.3}, {"Shift Amount", 5.0},
          {"Oversample", 2.0}, {"Decimation", 1.0}, {"Anti Alias", 3.0}, {"Mix", 70.0}}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Supplies parameter names and defaults only; it is not initialised and processes nothing.
        CStereoDrevak probe;
        CValues values = Defaults(probe);
        for (const auto& setting : c.settings)
            Set(probe, values, setting.first, setting.second);
        const CNonFiniteRender poisoned = RenderNonFinite(values, true);
        const CNonFiniteRender zeroed = RenderNonFinite(values, false);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Searches for the first sample that is not finite and reports its position once per
            // channel, which says more than the plain yes or no of the comparison below.
            long firstNonFinite = -1;
            for (size_t n = 0; n < poisoned.output[ch].size() && firstNonFinite < 0; ++n)
                if (!std::isfinite(poisoned.output[ch][n]))
                    firstNonFinite = static_cast<long>(n);
            EXPECT_EQ(-1, firstNonFinite) << "channel " << ch;
        }
        EXPECT_TRUE(Identical(poisoned.output, zeroed.output));
        ASSERT_EQ(poisoned.privateOutputs.size(), zeroed.privateOutputs.size());
        // Compares the meters and levels after every block and not just at the end. The equal
        // sizes asserted before keep memcmp within both vectors.
        EXPECT_EQ(0, std::memcmp(poisoned.privateOutputs.data(), zeroed.privateOutputs.data(),
                                 poisoned.privateOutputs.size() * sizeof(double)));
        // Each of the six samples counts once, although the effect passes its input through many
        // members; the run with zeros must count none.
        EXPECT_EQ(kBadSamplesCount, poisoned.replaced);
        EXPECT_EQ(0, zeroed.replaced);
        EXPECT_TRUE(poisoned.inputKept);
    }
}

TEST(StereoDrevakTest, ReplacedInputSamplesAreCountedPerChannelAndClearedByInit)
{
    CStereoDrevak effect;
    InitEffect(effect);
    SetParams(effect, Defaults(effect));
    CBuffers buffers(4, 2, kBlock);
    buffers.Fill(0);
    std::fill(buffers.in[3].begin(), buffers.in[3].end(), kInf);
    buffers.in[0][5] = kNaN;
    effect.Process(buffers.Block(kBlock));
    // All 256 samples of channel 3 and the single NaN on channel 0 make 257.
    EXPECT_EQ(kBlock + 1, effect.GetReplacedInputSamplesCount());
    // Only the samples of the block count, and only the channels the
    // configuration reads: a fifth stream is not an input.
    CBuffers wider(5, 2, kBlock);
    wider.Fill(1);
    wider.in[4][0] = kNaN;
    wider.in[1][kBlock - 1] = -kInf;
    // Half a block covers samples 0 to 127. The infinity at 255 lies beyond it and channel 4 is
    // not an input, so the count stays at 257. The full block that follows reaches the infinity
    // and gives 258, still without channel 4.
    effect.Process(wider.Block(kBlock / 2));
    EXPECT_EQ(kBlock + 1, effect.GetReplacedInputSamplesCount());
    effect.Process(wider.Block(kBlock));
    EXPECT_EQ(kBlock + 2, effect.GetReplacedInputSamplesCount());
    // Init starts a new count, so a reader of the total has to take it before the effect is
    // initialised again.
    InitEffect(effect);
    EXPECT_EQ(0, effect.GetReplacedInputSamplesCount());
}

TEST(StereoDrevakTest, CleaningNonFiniteInputAllocatesNothing)
{
    CStereoDrevak effect;
    const int samples = 128;
    InitEffect(effect, -1, samples);
    CValues values = Defaults(effect);
    Set(effect, values, "Pre P2 Gain", 3.0);
    Set(effect, values, "Oversample", 2.0);
    SetParams(effect, values);
    CBuffers buffers(4, 2, samples);
    for (int block = 0; block < 8; ++block)
    {
        buffers.Fill(block);
        // The bad sample moves through the four channels and from index 0 to 7 * 13 = 91, with
        // minus infinity in even blocks and NaN in odd ones. The shorter calls below do not reach
        // it in every block, so the effect is measured both with and without something to replace.
        buffers.in[block % 4][block * 13] = block % 2 ? kNaN : -kInf;
        for (int n : {samples, samples / 2, 1})
        {
            // Created for each call, after the buffers are filled, so it covers Process alone. The
            // first block is measured as well: whatever cleaning needs must have been reserved by
            // Init or SetParams.
            Tavrel::Testing::CScopedAllocationCounter counter;
            effect.Process(buffers.Block(n));
            // Read into a variable first so that nothing the assertion does can enter the count.
            const long long allocations = counter.GetCount();
            ASSERT_EQ(0, allocations) << "block " << block << ", " << n << " samples";
        }
    }
}

// ---------------------------------------------------------------------------
// Combined equaliser responses

TEST(StereoDrevakTest, InputEQIsTheSumOfTheBandsInDecibels)
{
    CStereoDrevak effect;
    InitEffect(effect);
    CValues values = Defaults(effect);
    Set(effect, values, "Pre LS Gain", 6.0);
    Set(effect, values, "Pre P1 Gain", -4.0);
    Set(effect, values, "Pre P3 Gain", 3.0);
    Set(effect, values, "Pre HS Gain", -2.0);
    Set(effect, values, "Pre LC Slope", 2.0);
    Set(effect, values, "Pre LC Frequency", 60.0);
    Set(effect, values, "Pre HC Slope", 4.0);
    Set(effect, values, "Pre HC Frequency", 9000.0);
    Set(effect, values, "Pre Comb Mix", 30.0);
    Set(effect, values, "Pre Gain", 1.5);
    Set(effect, values, "Post Gain", -6.0);
    SetParams(effect, values);
    // No audio is processed in this test: the responses depend on the parameters alone, so
    // SetParams and a publication are enough to bring them up to date.
    effect.UpdateOutputParams();
    effect.UpdateOutputData();

    const auto& curves = effect.GetOutputCurves();
    auto& dirty = effect.GetOutputCurvesDirty();
    EXPECT_TRUE(dirty.GetItem(effect.GetPreResponseIndex()).IsDirty());
    EXPECT_TRUE(dirty.GetItem(effect.GetPostResponseIndex()).IsDirty());
    for (double f : {30.0, 100.0, 440.0, 1000.0, 3000.0, 12000.0, 20000.0})
    {
        // The eight band curves in dB follow the pre "Input EQ"; the gain
        // adds its own level.
        double sum = 1.5;
        // Offsets 1 to 8 are the band curves of the pre section. Decibels add where factors
        // multiply, so filters in series sum here; the loop starts from the 1.5 dB of "Pre Gain",
        // which is not among the eight.
        for (int i = 1; i <= 8; ++i)
            sum += curves.GetValue(effect.GetPreResponseIndex() + i).Evaluate(f);
        // (The gain's curve holds its single-precision factor.)
        EXPECT_NEAR(sum, curves.GetValue(effect.GetPreResponseIndex()).Evaluate(f), 1e-5) << f;
        // The post section is flat except for its gain.
        EXPECT_NEAR(-6.0, curves.GetValue(effect.GetPostResponseIndex()).Evaluate(f), 1e-5) << f;
    }

    // No change: the flags stay clear; a change of a band raises its
    // section's flag only.
    dirty.GetItem(effect.GetPreResponseIndex()).ClearDirty();
    dirty.GetItem(effect.GetPostResponseIndex()).ClearDirty();
    // Publishes once more with the parameters as they were. A flag raised here would make an
    // editor redraw for nothing.
    effect.UpdateOutputData();
    EXPECT_FALSE(dirty.GetItem(effect.GetPreResponseIndex()).IsDirty());
    EXPECT_FALSE(dirty.GetItem(effect.GetPostResponseIndex()).IsDirty());
    Set(effect, values, "Post P2 Gain", 5.0);
    SetParams(effect, values);
    effect.UpdateOutputData();
    EXPECT_FALSE(dirty.GetItem(effect.GetPreResponseIndex()).IsDirty());
    EXPECT_TRUE(dirty.GetItem(effect.GetPostResponseIndex()).IsDirty());
    // 500 Hz is the default centre of this band, where a bell has its full gain: -6 dB from "Post
    // Gain" plus 5 dB from the band give -1 dB.
    EXPECT_NEAR(-1.0, curves.GetValue(effect.GetPostResponseIndex()).Evaluate(500.0), 1e-5);
}

// A band's own curve is flagged and moves with its gain, next to the
// section's "Input EQ"; the other bands' curves stay unflagged. Moving the
// members' flags to the "Input EQ" must leave the band curves' own flags to
// the chain, or the editor's band lines stay where they were.
TEST(StereoDrevakTest, ABandsOwnCurveFollowsItsGainBesideTheInputEQ)
{
    struct SBand
    {
        const char* gain;
        bool post;
        int offset; // after the section's "Input EQ": LC 1, LS 2, P1 3, P2 4, P3 5
        // The default frequency of the band. The test does not move it, so each bell stays centred
        // here.
        double centre;
    };
    const SBand bands[] = {
        {"Pre P1 Gain", false, 3, 250.0},
        {"Pre P3 Gain", false, 5, 1000.0},
        {"Post P2 Gain", true, 4, 500.0},
    };
    for (const SBand& band : bands)
    {
        SCOPED_TRACE(band.gain);
        CStereoDrevak effect;
        InitEffect(effect);
        CValues values = Defaults(effect);
        auto& dirty = effect.GetOutputCurvesDirty();
        const auto& curves = effect.GetOutputCurves();
        const int eq = band.post ? effect.GetPostResponseIndex() : effect.GetPreResponseIndex();
        // The first publication raises flags for curves that have just come into being. They are
        // lowered before the loop so that the flags seen there come from the gain alone.
        effect.UpdateOutputData();
        for (int i = 0; i < dirty.GetCount(); ++i)
            dirty.GetItem(i).ClearDirty();
        // Goes to the upper limit of the range, to a cut and back to 0. At 0 the band returns to
        // bypass, and its curve must still be flagged and drop to a flat line.
        for (double gain : {40.0, -7.5, 0.0})
        {
            Set(effect, values, band.gain, gain);
            SetParams(effect, values);
            Render(effect, 4, 2, 2);
            effect.UpdateOutputParams();
            effect.UpdateOutputData();
            EXPECT_TRUE(dirty.GetItem(eq).IsDirty()) << gain;
            // Exactly one of the eight bands may be raised, the one that was moved. Lowering the
            // flags at the end of each pass is what makes this hold for the next gain too.
            for (int offset = 1; offset <= 8; ++offset)
                EXPECT_EQ(offset == band.offset, dirty.GetItem(eq + offset).IsDirty()) << gain << ", band " << offset;
            // A bell's gain at its centre is its own gain exactly.
            EXPECT_NEAR(gain, curves.GetValue(eq + band.offset).Evaluate(band.centre), 1e-6) << gain;
            // The section's other bands are flat, so the combined curve equals the single band at
            // its centre. The tolerance is wider here because the sum includes the gain's curve
            // with its single-precision factor.
            EXPECT_NEAR(gain, curves.GetValue(eq).Evaluate(band.centre), 1e-5) << gain;
            for (int i = 0; i < dirty.GetCount(); ++i)
                dirty.GetItem(i).ClearDirty();
        }
    }
}

// A full notch of the comb reads the floor, never minus infinity.
TEST(StereoDrevakTest, InputEQNeverReadsMinusInfinity)
{
    CStereoDrevak effect;
    InitEffect(effect);
    CValues values = Defaults(effect);
    // A full negative mix subtracts the delayed signal at its own level. At the comb's frequency
    // the delay is one whole period, so the two cancel, and the logarithm of zero would be minus
    // infinity.
    Set(effect, values, "Pre Comb Mix", -100.0);
    Set(effect, values, "Pre Comb Frequency", 1000.0);
    SetParams(effect, values);
    effect.UpdateOutputData();
    const auto& response = effect.GetOutputCurves().GetValue(effect.GetPreResponseIndex());
    double lowest = 0.0;
    // Steps of 5 Hz from 20 Hz meet the notches themselves and not just their slopes: i = 196
    // gives 1000 Hz and i = 396 gives 2000 Hz. The scan ends at 20020 Hz.
    for (int i = 0; i <= 4000; ++i)
    {
        const double y = response.Evaluate(20.0 + i * 5.0);
        ASSERT_TRUE(std::isfinite(y)) << 20.0 + i * 5.0;
        lowest = std::min(lowest, y);
    }
    // The lowest reading must respect the floor, with a small margin for rounding. The second
    // condition makes sure the scan did find a deep notch; a flat curve would satisfy the first
    // one alone.
    EXPECT_GE(lowest, CDrevak::kResponseFloordB - 1e-9);
    EXPECT_LT(lowest, -20.0);
}

// ---------------------------------------------------------------------------
// Real time

TEST(StereoDrevakTest, NoAllocationPerBlockWhileEveryParameterRamps)
{
    CStereoDrevak effect;
    const int samples = 128;
    InitEffect(effect, -1, samples);
    const auto& infos = effect.GetInputParamInfos();
    const int count = infos.GetCount();
    // A fixed seed gives the same sequence on every run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(11);
    auto randomValues = [&]() {
        CValues values(count);
        for (int i = 0; i < count; ++i)
        {
            const auto& info = infos.GetItem(i);
            std::uniform_real_distribution<double> unit(info.GetMin(), info.GetMax());
            values[i] = unit(random);
        }
        return values;
    };
    // Everything running: every switch on, every band active.
    CValues start = randomValues();
    for (int i = 0; i < count; ++i)
        if (infos.GetItem(i).GetMax() == 1.0 && infos.GetItem(i).GetMin() == 0.0)
            start[i] = 1.0;
    SetParams(effect, start);

    CFilterPropertiesVariations variations;
    variations.Init(effect, 1);
    // Start and end are made equal to the values the effect already has, so the first ramp begins
    // where SetParams left it.
    for (int i = 0; i < count; ++i)
    {
        variations.GetStartProperties().GetParams().SetValue(i, start[i]);
        variations.GetEndProperties().GetParams().SetValue(i, start[i]);
    }
    CBuffers buffers(4, 2, samples);
    for (int block = 0; block < 32; ++block)
    {
        buffers.Fill(block, 0.9f);
        // Start values are written only once, before the loop. From block 1 on this step carries
        // the previous end over, so that each ramp continues from where the last one stopped.
        if (block > 0)
            variations.CommitChanges();
        CValues end = randomValues();
        for (int i = 0; i < count; ++i)
        {
            // The switches stay on half of the time so that what they enable
            // keeps running.
            if (infos.GetItem(i).GetMax() == 1.0 && infos.GetItem(i).GetMin() == 0.0 && block % 2 == 0)
                end[i] = 1.0;
            variations.GetEndProperties().GetParams().SetValue(i, end[i]);
            // Flags each parameter as changed along with its new end value. Both must be in place
            // before ComputeVariations, which prepares the ramps for this block length.
            variations.GetEndProperties().GetDirtyFlags(0).GetItem(i).SetDirty();
        }
        variations.ComputeVariations(samples);

        // Created only now, because randomValues and the preparation of the ramps may allocate; a
        // host does that work outside the effect.
        Tavrel::Testing::CScopedAllocationCounter counter;
        effect.Process(buffers.Block(samples, &variations));
        const long long processing = counter.GetCount();
        // Starts again from zero so that publication gets a count of its own. Both counts are
        // stored before the assertions, and a failure names the phase that allocated.
        counter.Restart();
        effect.UpdateOutputParams();
        effect.UpdateOutputData();
        const long long publication = counter.GetCount();
        ASSERT_EQ(0, processing) << "block " << block;
        // The first publication after Init included: the published copies
        // of the Butterworth responses and of the analyser spectra have
        // their storage from Init and the parameter updates.
        ASSERT_EQ(0, publication) << "block " << block;
    }
}

// The core's response curves reach the editor as the published copies,
// never as the transfer function the audio thread keeps rewriting.
TEST(StereoDrevakTest, CoreResponsesArePublishedCopies)
{
    CStereoDrevak effect;
    InitEffect(effect);
    SetParams(effect, SideChainSensitive(effect));
    Render(effect, 4, 2, 2, SideChainBursts);
    effect.UpdateOutputParams();
    effect.UpdateOutputData();
    const auto& infos = effect.GetOutputCurveInfos();
    const auto& curves = effect.GetOutputCurves();
    const PluginsFilters::CDrevakCore& core = effect.GetCore();
    // Counts the curves met by name. If they were renamed or missing, the loop would compare
    // nothing, and the check for 2 at the end turns that into a failure.
    int found = 0;
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        const std::string name = infos.GetItem(i).GetName();
        if (name == "Response")
        {
            // Compares addresses, so the published curve has to be this very object and not one
            // with equal values. Both sides are taken as IFunction pointers, because a base class
            // part can have another address than the whole object.
            EXPECT_EQ(static_cast<const Tavrel::Math::IFunction*>(&core.GetDisplay().GetResponseCopy()),
                      &curves.GetValue(i));
            ++found;
        }
        else if (name == "Full Response")
        {
            EXPECT_EQ(static_cast<const Tavrel::Math::IFunction*>(&core.GetDisplay().GetFullResponseCopy()),
                      &curves.GetValue(i));
            // The counterpart to the check before it: the object the audio thread works on must
            // not be the one the editor reads.
            EXPECT_NE(static_cast<const Tavrel::Math::IFunction*>(&core.GetTransferFunction()), &curves.GetValue(i));
            ++found;
        }
    }
    EXPECT_EQ(2, found);
}

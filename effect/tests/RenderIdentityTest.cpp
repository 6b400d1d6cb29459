// Renders of the whole effect compared with stored renders of an earlier
// build, so that work on the speed of the processing cannot change what the
// effect sounds like unnoticed.
//
// Each scenario renders a few hundred milliseconds of a deterministic signal.
// Stored for each (support/RenderReferences.h): a checksum of every output
// bit, 256 output samples per channel spread over the render, and the energy
// of each channel in every 256-sample segment. A scenario whose processing
// is exactly the earlier arithmetic must match the checksum; every scenario
// must stay within -120 dB of the stored samples (error energy against
// signal energy) and within the segment energies that bound implies, so a
// fault anywhere in a render is seen even between the stored samples.
// Scenarios cover defaults, 2x and 4x shaping through driven curves, the
// blend's general form with the phase shifter, bit reduction and
// decimation, the equaliser sections and dynamics, ramps in 16-sample
// blocks, every parameter ramping, and one and three channels.
//
// The references are produced by this test itself: with
// TAVREL_WRITE_RENDER_REFERENCES=<file> set it writes the header to <file>
// instead of comparing. The stored header was written by the build before
// the processing was vectorised, on x86-64 with glibc's libm (whose sin,
// cos, exp and pow the renders go through).

#include "effect/StereoDrevak.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "datamodel/objects/ParamInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if __has_include("support/RenderReferences.h")
#include "support/RenderReferences.h"
#define TAVREL_HAVE_RENDER_REFERENCES 1
#endif

using PluginsFilters::CDrevak;
using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IConstFilterPropertiesVariations;

namespace {

const double kRate = 44100.0;
const int kStoredSamples = 256;
const int kSegment = 256;

typedef std::vector<std::pair<const char*, double>> CSettingsList;

struct CScenario
{
    const char* name;
    int channels;
    int blockSize;
    int blocks;
    CSettingsList settings;
    // Every parameter ramps in every block between two value sets.
    bool automated;
    // Blocks whose start ramps these parameters (name, end value) while
    // the others keep their values; the next block ramps back.
    CSettingsList ramps;
};

const CSettingsList kDriven4x = {{"Oversample", 2.0}, {"Drive", 6.0},  {"X+ Down", 0.1}, {"Y+ Down", 0.3},
                                 {"X+ Up", 0.5},      {"Y+ Up", 0.8},  {"Y+ Max", 0.9},  {"Smooth", 30.0}};

const CSettingsList kAsymmetric2x = {{"Oversample", 1.0}, {"Drive", 4.0},    {"Symmetric", 0.0}, {"X+ Up", 0.4},
                                     {"Y+ Up", 0.7},      {"X- Down", -0.2}, {"Y- Down", -0.4},  {"X- Up", -0.6},
                                     {"Y- Up", -0.65},    {"Y- Max", -0.7},  {"Rectify", 40.0},  {"Mix", 70.0}};

// The shape amount follows the side chain, so the blend runs its general
// form; the phase shifter, bit reduction and decimation all at work.
const CSettingsList kDynamic4x = {{"Oversample", 2.0},    {"Drive", 7.0},         {"Symmetric", 0.0},
                                  {"X+ Down", 0.2},       {"Y+ Down", 0.05},      {"X+ Up", 0.4},
                                  {"Y+ Up", 0.9},         {"Y+ Max", 0.95},       {"X- Down", -0.1},
                                  {"Y- Down", -0.3},      {"X- Up", -0.6},        {"Y- Up", -0.7},
                                  {"Smooth", 60.0},       {"Rectify", 30.0},      {"Bit Depth", 12.0},
                                  {"Decimation", 2.0},    {"Anti Alias", 4.0},    {"Dyn Range", 80.0},
                                  {"Dyn Attack", 2.0},    {"Dyn Release", 80.0},  {"Dyn Attack Shape", 30.0},
                                  {"Dyn Ceiling", 40.0},  {"Shift Amount", 40.0}, {"Shift Freq", 800.0},
                                  {"Mix", 80.0},          {"Side Chain", 4.0}};

const CSettingsList kEqualisers = {{"Pre LC Slope", 3.0},     {"Pre LC Frequency", 60.0}, {"Pre LS Gain", 4.0},
                                   {"Pre P1 Gain", -6.0},     {"Pre P2 Gain", 3.0},       {"Pre P3 Gain", 5.0},
                                   {"Pre HS Gain", -3.0},     {"Pre HC Slope", 4.0},      {"Pre HC Frequency", 9000.0},
                                   {"Pre Comb Mix", 30.0},    {"Pre Gain", 2.0},          {"Pre Analysis", 1.0},
                                   {"Post LC Slope", 2.0},    {"Post LS Gain", -2.0},     {"Post P2 Gain", 6.0},
                                   {"Post HS Gain", 2.0},     {"Post HC Slope", 5.0},     {"Post Comb Mix", -40.0},
                                   {"Post Analysis", 1.0},    {"G Ratio", 3.0},           {"G Threshold", -40.0},
                                   {"C Ratio", 0.5},          {"C Threshold", -20.0},     {"In Gain", 3.0},
                                   {"Out Gain", -2.0},        {"Oversample", 1.0},        {"Drive", 3.0},
                                   {"X+ Up", 0.6},            {"Y+ Up", 0.8}};

const CScenario kScenarios[] = {
    {"Defaults", 2, 512, 24, {}, false, {}},
    {"Driven4x", 2, 512, 24, kDriven4x, false, {}},
    {"Asymmetric2x", 2, 512, 24, kAsymmetric2x, false, {}},
    {"Dynamic4x", 2, 512, 24, kDynamic4x, false, {}},
    {"StaticSections", 2, 256, 48, kEqualisers, false, {}},
    {"DriveRampsSmallBlocks", 2, 16, 512, kDriven4x, false, {{"Drive", 9.0}, {"Mix", 60.0}}},
    {"ShiftRamps", 2, 128, 64, {{"Shift Freq", 300.0}, {"Oversample", 1.0}}, false, {{"Shift Amount", 37.0},
                                                                                    {"Shift Freq", 1200.0}}},
    {"EveryParameterAutomated", 2, 128, 64, {}, true, {}},
    {"ThreeChannels", 3, 256, 32, kDynamic4x, false, {}},
    {"Mono", 1, 256, 32, kAsymmetric2x, false, {{"Shift Amount", 13.0}}},
};

int ParamIndex(const CDrevak& effect, const char* name)
{
    const auto& infos = effect.GetInputParamInfos();
    for (int i = 0; i < infos.GetCount(); ++i)
        if (std::string(infos.GetItem(i).GetName()) == name)
            return i;
    ADD_FAILURE() << "no parameter " << name;
    return -1;
}

std::vector<double> Values(const CDrevak& effect, const CSettingsList& settings)
{
    const auto& infos = effect.GetInputParamInfos();
    std::vector<double> values(infos.GetCount());
    for (int i = 0; i < infos.GetCount(); ++i)
        values[i] = infos.GetItem(i).GetDefault();
    for (const auto& setting : settings)
    {
        const int index = ParamIndex(effect, setting.first);
        if (index >= 0)
            values[index] = setting.second;
    }
    return values;
}

// Two value sets for the automated scenario: random inside every range,
// levels moderate, switches on, choices fixed so every section runs.
void AutomationSets(const CDrevak& effect, std::vector<double> sets[2])
{
    using Tavrel::DataModel::Objects::kParamTypeBoolean;
    const auto& infos = effect.GetInputParamInfos();
    const int count = infos.GetCount();
    std::mt19937 random(7);
    sets[0].assign(count, 0.0);
    sets[1].assign(count, 0.0);
    const CSettingsList fixed = {{"Side Chain", 3.0}, {"Oversample", 2.0}, {"Decimation", 1.0},
                                 {"Anti Alias", 3.0}, {"Symmetric", 0.0}, {"G Ratio", 4.0}, {"C Ratio", 0.5}};
    for (int i = 0; i < count; ++i)
    {
        const auto& info = infos.GetItem(i);
        const std::string name = info.GetName();
        const std::string unit = info.GetUnit() != nullptr ? info.GetUnit() : "";
        const double low = info.GetMin();
        const double high = info.GetMax();
        // Plain integer arithmetic on the generator's output: the same
        // values from every standard library.
        auto unit01 = [&random] { return static_cast<double>(random() % 1000000u) / 1000000.0; };
        double a = low + (high - low) * unit01();
        if (unit == "dB")
            a = std::max(low, std::min(high, -12.0 + 24.0 * unit01()));
        if (unit == "Hz")
            a = low * std::pow(high / low, unit01());
        double b = std::max(low, std::min(high, a + 0.05 * (high - low) * (unit01() < 0.5 ? -1.0 : 1.0)));
        if (info.GetType() == kParamTypeBoolean)
            a = b = 1.0;
        for (const auto& choice : fixed)
            if (name == choice.first)
                a = b = choice.second;
        sets[0][i] = a;
        sets[1][i] = b;
    }
}

void Apply(CDrevak& effect, const std::vector<double>& values)
{
    CFilterProperties properties;
    properties.Init(effect);
    for (size_t i = 0; i < values.size(); ++i)
        properties.GetParams().SetValue(static_cast<int>(i), values[i]);
    effect.SetProperties(properties);
}

// Main channel c: two tones and a little hashed noise; side-chain channel c:
// noise bursts. Depends only on the channel and the frame index.
float InputSample(int channel, int mainChannels, long frame)
{
    const double t = frame / kRate;
    const std::uint32_t hash = (static_cast<std::uint32_t>(frame) * 2654435761u) ^
                               (static_cast<std::uint32_t>(channel + 1) * 40503u);
    const double noise = static_cast<double>(hash % 20001u) / 10000.0 - 1.0;
    if (channel < mainChannels)
    {
        const double f = 180.0 + 70.0 * channel;
        return static_cast<float>(0.5 * std::sin(6.283185307179586 * f * t) +
                                  0.2 * std::sin(6.283185307179586 * 7.3 * f * t) + 0.02 * noise);
    }
    const bool on = (frame / 2000) % 3 == 0;
    return static_cast<float>((on ? 0.6 : 0.01) * noise);
}

typedef std::vector<std::vector<float>> CRender;

CRender RenderScenario(const CScenario& scenario)
{
    CDrevak::CSettings effectSettings;
    effectSettings.channelsCount = scenario.channels;
    CDrevak effect(effectSettings);
    CAudioInitSettings init;
    init.applyDefaults = true;
    init.maxBlockSize = scenario.blockSize;
    effect.Init(kRate, init);

    const int n = scenario.channels;
    const int inputsCount = 2 * n;
    const int samples = scenario.blockSize;
    std::vector<std::vector<float>> in(inputsCount, std::vector<float>(samples));
    std::vector<std::vector<float>> out(n, std::vector<float>(samples));
    CAudioStreams inputs(inputsCount);
    CAudioStreams outputs(n);
    for (int c = 0; c < inputsCount; ++c)
        inputs.GetStream(c).SetBuffer(in[c].data(), samples, 1);
    for (int c = 0; c < n; ++c)
        outputs.GetStream(c).SetBuffer(out[c].data(), samples, 1);

    std::vector<double> base = Values(effect, scenario.settings);
    Apply(effect, base);

    std::vector<double> sets[2];
    if (scenario.automated)
    {
        AutomationSets(effect, sets);
        Apply(effect, sets[0]);
    }
    else
    {
        sets[0] = base;
        sets[1] = base;
        for (const auto& ramp : scenario.ramps)
        {
            const int index = ParamIndex(effect, ramp.first);
            if (index >= 0)
                sets[1][index] = ramp.second;
        }
    }
    const bool ramping = scenario.automated || !scenario.ramps.empty();
    CFilterPropertiesVariations variations;
    variations.Init(effect, 1);
    const int count = static_cast<int>(sets[0].size());
    for (int i = 0; i < count; ++i)
    {
        variations.GetStartProperties().GetParams().SetValue(i, sets[0][i]);
        variations.GetEndProperties().GetParams().SetValue(i, sets[0][i]);
    }

    CRender render(n);
    for (int b = 0; b < scenario.blocks; ++b)
    {
        for (int c = 0; c < inputsCount; ++c)
            for (int i = 0; i < samples; ++i)
                in[c][i] = InputSample(c, n, static_cast<long>(b) * samples + i);
        CProcessingBlock block;
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.samplesCount = samples;
        if (ramping)
        {
            if (b > 0)
                variations.CommitChanges();
            const std::vector<double>& end = sets[(b + 1) % 2];
            for (int i = 0; i < count; ++i)
            {
                variations.GetEndProperties().GetParams().SetValue(i, end[i]);
                variations.GetEndProperties().GetDirtyFlags(0).GetItem(i).SetDirty();
            }
            variations.ComputeVariations(samples);
            block.propertiesVariations = &variations;
        }
        effect.Process(block);
        effect.UpdateOutputParams();
        effect.UpdateOutputData();
        for (int c = 0; c < n; ++c)
            render[c].insert(render[c].end(), out[c].begin(), out[c].end());
    }
    return render;
}

std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// FNV-1a over every output bit, channel after channel.
std::uint64_t Checksum(const CRender& render)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto& channel : render)
        for (float value : channel)
        {
            const std::uint32_t bits = Bits(value);
            for (int k = 0; k < 4; ++k)
            {
                hash ^= (bits >> (8 * k)) & 0xFFu;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}

// Frame of stored sample k: spread evenly over the render (every render is
// at least 8192 frames long), a little after each block start.
size_t StoredFrame(size_t frames, int k) { return (frames * static_cast<size_t>(k)) / kStoredSamples + 7; }

double SegmentEnergy(const std::vector<float>& channel, size_t segment)
{
    double energy = 0.0;
    for (size_t i = segment * kSegment; i < std::min(channel.size(), (segment + 1) * kSegment); ++i)
        energy += static_cast<double>(channel[i]) * channel[i];
    return energy;
}

void WriteReferences(const char* path)
{
    FILE* file = std::fopen(path, "w");
    ASSERT_NE(nullptr, file);
    std::fprintf(file, "#pragma once\n\n"
                       "// Written by RenderIdentityTest (TAVREL_WRITE_RENDER_REFERENCES); do not edit.\n\n");
    std::fprintf(file, "#include <cstdint>\n\nnamespace RenderReferences {\n\nstruct CReference\n{\n"
                       "    const char* name;\n    std::uint64_t checksum;\n    int channels;\n    int segments;\n"
                       "    // channels x 256 float bit patterns\n    const std::uint32_t* samples;\n"
                       "    // channels x segments energies\n    const double* energies;\n};\n\n");
    std::string table;
    for (const CScenario& scenario : kScenarios)
    {
        const CRender render = RenderScenario(scenario);
        const size_t frames = render[0].size();
        const size_t segments = frames / kSegment;
        std::fprintf(file, "const std::uint32_t k%sSamples[] = {", scenario.name);
        int column = 0;
        for (const auto& channel : render)
            for (int k = 0; k < kStoredSamples; ++k)
                std::fprintf(file, "%s0x%08" PRIx32 ",", column++ % 8 == 0 ? "\n    " : " ",
                             Bits(channel[StoredFrame(frames, k)]));
        std::fprintf(file, "\n};\nconst double k%sEnergies[] = {", scenario.name);
        column = 0;
        for (const auto& channel : render)
            for (size_t s = 0; s < segments; ++s)
                std::fprintf(file, "%s%.17g,", column++ % 4 == 0 ? "\n    " : " ", SegmentEnergy(channel, s));
        std::fprintf(file, "\n};\n\n");
        char line[256];
        std::snprintf(line, sizeof(line), "    {\"%s\", 0x%016" PRIx64 "ull, %d, %d, k%sSamples, k%sEnergies},\n",
                      scenario.name, Checksum(render), static_cast<int>(render.size()), static_cast<int>(segments),
                      scenario.name, scenario.name);
        table += line;
    }
    std::fprintf(file, "const CReference kReferences[] = {\n%s};\n\n} // namespace RenderReferences\n", table.c_str());
    std::fclose(file);
}

class RenderIdentityTest : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST(RenderIdentityReferences, WrittenOnRequest)
{
    const char* path = std::getenv("TAVREL_WRITE_RENDER_REFERENCES");
    if (path == nullptr)
        GTEST_SKIP() << "comparing with the stored references";
    WriteReferences(path);
}

#ifdef TAVREL_HAVE_RENDER_REFERENCES

namespace {

float FromBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Scenarios whose processing is, operation for operation, the arithmetic of
// the build that wrote the references. The others run arithmetic that was
// reordered since (cascade sections summed in another order, the blend's
// power taken through its logarithm, ramp designs from series, recurrences
// and rotations, with fewer divisions) and are held to -120 dB.
bool BitIdentical(const std::string& name)
{
    static const char* const kExact[] = {"Defaults", "Driven4x", "Asymmetric2x", "DriveRampsSmallBlocks"};
    for (const char* exact : kExact)
        if (name == exact)
            return true;
    return false;
}

} // namespace

TEST_P(RenderIdentityTest, MatchesTheStoredRender)
{
    const CScenario& scenario = kScenarios[GetParam()];
    SCOPED_TRACE(scenario.name);
    const RenderReferences::CReference* reference = nullptr;
    for (const auto& candidate : RenderReferences::kReferences)
        if (std::string(candidate.name) == scenario.name)
            reference = &candidate;
    ASSERT_NE(nullptr, reference);

    const CRender render = RenderScenario(scenario);
    ASSERT_EQ(reference->channels, static_cast<int>(render.size()));
    const size_t frames = render[0].size();
    ASSERT_EQ(static_cast<size_t>(reference->segments), frames / kSegment);

    if (BitIdentical(scenario.name))
    {
        EXPECT_EQ(reference->checksum, Checksum(render)) << "the render is no longer bit-identical";
    }

    for (int c = 0; c < reference->channels; ++c)
    {
        SCOPED_TRACE(c);
        double signal = 0.0;
        double error = 0.0;
        for (int k = 0; k < kStoredSamples; ++k)
        {
            const double expected = FromBits(reference->samples[c * kStoredSamples + k]);
            const double actual = render[c][StoredFrame(frames, k)];
            signal += expected * expected;
            error += (actual - expected) * (actual - expected);
        }
        ASSERT_GT(signal, 0.0) << "a silent reference tells nothing";
        EXPECT_LE(error, 1e-12 * signal) << "error " << 10.0 * std::log10(error / signal + 1e-300) << " dB";

        // An error within -120 dB of the signal moves an energy E by at most
        // about 2e-6 E; the floor covers segments that are nearly silent.
        double total = 0.0;
        for (int s = 0; s < reference->segments; ++s)
            total += reference->energies[c * reference->segments + s];
        for (int s = 0; s < reference->segments; ++s)
        {
            const double expected = reference->energies[c * reference->segments + s];
            const double actual = SegmentEnergy(render[c], static_cast<size_t>(s));
            EXPECT_NEAR(expected, actual, 2e-6 * expected + 1e-12 * total) << "segment " << s;
        }
    }
}

// The bit-identical scenarios render the same bits in two-double lanes
// only, where the processor would choose four-double ones.
TEST(RenderIdentityLanes, TwoDoubleLanesRenderTheStoredBits)
{
    if (!Tavrel::Audio::DSP::Lanes::WideLanes())
        GTEST_SKIP() << "the processor has two-double lanes only: the scenarios ran in them";
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(false);
    for (const CScenario& scenario : kScenarios)
    {
        if (!BitIdentical(scenario.name))
            continue;
        SCOPED_TRACE(scenario.name);
        for (const auto& reference : RenderReferences::kReferences)
        {
            if (std::string(reference.name) == scenario.name)
            {
                EXPECT_EQ(reference.checksum, Checksum(RenderScenario(scenario)));
            }
        }
    }
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RenderIdentityTest,
                         ::testing::Range(0, static_cast<int>(sizeof(kScenarios) / sizeof(kScenarios[0]))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kScenarios[info.param].name);
                         });

#endif

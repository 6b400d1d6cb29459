/*
 * Exercises the command-line effect host with GoogleTest: layout choice, parameter parsing, block
 * processing, side chains, tails and sample rate limits. Many tests go through files, where Render
 * writes the input as a WAV, calls RenderFile and reads the result back to compare it with values
 * computed in the test. Others drive CEffectHost directly, calling Prepare first, then
 * SetParameter and ProcessBlock, and look at what reached the filter. CSideChainTestFilter serves
 * as the probe, since it records its Init, update, block and Terminate calls and has a predictable
 * output. Files live in the fixture's scratch folder, while filters and hosts are created inside
 * each test.
 */
#include "tools/host/EffectHost.h"

#include "foundation/tests/allocation/AllocationCounter.h"
#include "audio/filters/BiquadFilter.h"
#include "audio/filters/ButterworthFilters.h"
#include "audio/filters/GainFilter.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ParamValueToText.h"
#include "datamodel/objects/ValueToTextConverters.h"
#include "tools/tests/support/HostTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::Filters::CButterworthHighPassFilter;
using Tavrel::Audio::DSP::Filters::CGain;
using Tavrel::Audio::DSP::Filters::CPeakFilter;
using Tavrel::Tools::CChannelLayout;
using Tavrel::Tools::CEffectHost;
using Tavrel::Tools::CParameterSetting;
using Tavrel::Tools::CRenderOptions;
using Tavrel::Tools::CRenderResult;
using Tavrel::Tools::RenderFile;
using Tavrel::Tools::Testing::CChannels;
using Tavrel::Tools::Testing::CScratchFolder;
using Tavrel::Tools::Testing::CSideChainTestFilter;
using Tavrel::Tools::Testing::FileExists;
using Tavrel::Tools::Testing::MakeConstant;
using Tavrel::Tools::Testing::MakeSine;
using Tavrel::Tools::Testing::ReadSoundFile;
using Tavrel::Tools::Testing::WriteSoundFile;

namespace {

// Rate of the test files unless a test names another one. As a count of frames it is also one
// second, which the tail tests use for their expected lengths.
const int kRate = 44100;

// Turns decibels into an amplitude factor, 20 dB per factor of ten: 0 dB gives 1.0 and -6 dB gives
// 10^(-0.3), about 0.5012.
double FromdB(double dB) { return std::pow(10.0, dB / 20.0); }

// Returns an object the caller must own; the tests put it straight into a unique_ptr. The channel
// count is fixed here, and a gain built for one channel offers no stereo layout.
CGain* NewGain(int channels)
{
    CGain::CSettings settings;
    settings.channelsCount = channels;
    return new CGain(settings);
}

// GoogleTest builds a new fixture for each test, so file names need to be distinct only within one
// test, and there only while an earlier file is still needed.
class HostDriverTest : public ::testing::Test
{
protected:
    // Renders `input` (written as a float WAV file) through the filter and
    // reads the output back; fails the test when the render fails.
    CChannels Render(IFilter& filter, const CChannels& input, CRenderOptions options, const std::string& name)
    {
        // Both file names come from `name`, so a second call with the same name replaces the
        // earlier files. That does no harm to earlier results, because the output has been read
        // into memory before this method returns.
        const std::string inputPath = folder.File(name + "-in.wav");
        // EXPECT is used throughout because the ASSERT macros return without a value and so do not
        // compile in a method that returns one. After a failure the method carries on and may
        // return an empty result, which is why callers check the channel count before indexing.
        EXPECT_TRUE(WriteSoundFile(inputPath, input, kRate));
        // `options` is a copy, so the caller can use its own object for several renders without
        // these paths sticking to it.
        options.inputPath = inputPath;
        options.outputPath = folder.File(name + "-out.wav");
        CRenderResult result;
        std::string error;
        EXPECT_TRUE(RenderFile(filter, options, result, error)) << error;
        CChannels output;
        int rate = 0;
        EXPECT_TRUE(ReadSoundFile(options.outputPath, output, rate));
        EXPECT_EQ(rate, kRate);
        // framesWritten counts frames, not samples: a stereo file of 700 frames reports 700, not
        // 1400. The empty check keeps output[0] from being read when the file could not be read.
        EXPECT_EQ(result.framesWritten, output.empty() ? 0 : static_cast<long long>(output[0].size()));
        return output;
    }

    CScratchFolder folder;
};

// Filters that keep state from block to block, with settings that make
// them work; each case is rendered with several block sizes.
struct CFilterCase
{
    const char* name;
    // A factory rather than a filter, so that a test can decide whether runs share one object or
    // each get a new one. The caller owns what it returns.
    std::function<IFilter*()> make;
    // Texts of the form NAME=VALUE, passed unchanged as the render's assignments; an empty list
    // leaves the parameters at their defaults.
    std::vector<std::string> settings;
};

// The last case delays by 37 frames with no tail. That is less than a block of 64 but spans many
// blocks of one frame, so its state has to survive from block to block.
std::vector<CFilterCase> FilterCases()
{
    return {
        {"gain", [] { return NewGain(2); }, {"Gain=-4.5"}},
        {"peak", [] { return new CPeakFilter(2); }, {"Frequency=800", "Bandwidth=0.5", "Gain=9"}},
        {"delay", [] { return new CSideChainTestFilter(2, 37, 0); }, {}},
    };
}

} // namespace

TEST_F(HostDriverTest, RenderingTwiceGivesIdenticalOutput)
{
    // A length of 20000 frames at the default block size; both renders split it alike, which is
    // what allows the exact comparison below.
    const CChannels input = MakeSine(2, 20000, kRate, 440.0);
    for (const CFilterCase& filterCase : FilterCases())
    {
        SCOPED_TRACE(filterCase.name);
        std::unique_ptr<IFilter> filter(filterCase.make());
        CRenderOptions options;
        options.assignments = filterCase.settings;
        const CChannels first = Render(*filter, input, options, std::string(filterCase.name) + "-1");
        // The same filter object again: Init must start it afresh.
        const CChannels second = Render(*filter, input, options, std::string(filterCase.name) + "-2");
        // Stops the test before first[0] is indexed if the render gave no channels.
        ASSERT_EQ(first.size(), 2u);
        // Compares every sample exactly. State left over from the first run, such as delayed
        // frames, would show up at the start of the second.
        EXPECT_EQ(first, second);
        EXPECT_EQ(first[0].size(), input[0].size());
    }
}

TEST_F(HostDriverTest, BlockSizeChangesNothingButRounding)
{
    // 30011 is not a multiple of 64 or 4096: it leaves 59 and 1339 frames over, so a short last
    // block is covered too. A block size of 65536 is longer than the whole input.
    const CChannels input = MakeSine(2, 30011, kRate, 997.0, 0.7);
    for (const CFilterCase& filterCase : FilterCases())
    {
        SCOPED_TRACE(filterCase.name);
        std::vector<CChannels> outputs;
        for (int block : {64, 4096, 1, 65536})
        {
            // A new filter for each block size, so a difference can only come from the splitting
            // and not from an earlier run.
            std::unique_ptr<IFilter> filter(filterCase.make());
            CRenderOptions options;
            options.assignments = filterCase.settings;
            options.blockSize = block;
            outputs.push_back(Render(*filter, input, options, filterCase.name + std::to_string(block)));
        }
        // The run with blocks of 64 is the reference, and the other three are compared with it. A
        // small tolerance is allowed because smoothing or recursion may round differently when the
        // blocks are split differently.
        for (std::size_t k = 1; k < outputs.size(); ++k)
        {
            ASSERT_EQ(outputs[k].size(), outputs[0].size());
            for (std::size_t c = 0; c < outputs[0].size(); ++c)
            {
                ASSERT_EQ(outputs[k][c].size(), input[c].size());
                for (std::size_t i = 0; i < outputs[0][c].size(); ++i)
                    ASSERT_NEAR(outputs[k][c][i], outputs[0][c][i], 1e-6f) << "channel " << c << " frame " << i;
            }
        }
        // The filter did something (a delay, a gain, a boost).
        EXPECT_NE(outputs[0], input);
    }
}

TEST_F(HostDriverTest, ValuesSetByNameReachTheFilterFromTheFirstSample)
{
    std::unique_ptr<IFilter> gain(NewGain(1));
    const CChannels input = MakeConstant(1, 3000, 0.8f);
    CRenderOptions options;
    options.assignments = {"Gain=-6"};
    const CChannels output = Render(*gain, input, options, "gain");
    ASSERT_EQ(output.size(), 1u);
    ASSERT_EQ(output[0].size(), 3000u);
    // -6 dB is (just over) half the amplitude, with no ramp from 0 dB.
    for (float sample : output[0])
        ASSERT_NEAR(sample, 0.8 * FromdB(-6.0), 1e-6);
    // Checks the level without relying on FromdB: -6 dB is 0.5012 of the amplitude, 0.0012 away
    // from one half and so inside the tolerance of 0.002.
    EXPECT_NEAR(output[0][0] / 0.8, 0.5, 0.002);
}

TEST_F(HostDriverTest, AChangeBetweenBlocksRampsFromThePreviousValue)
{
    std::unique_ptr<IFilter> gain(NewGain(1));
    CEffectHost host(*gain);
    std::string error;
    const int block = 256;
    // The arguments are rate, channels, whether there is a side chain, the largest block and the
    // starting values. With no starting values the gain stays at its default of 0 dB.
    ASSERT_TRUE(host.Prepare(kRate, 1, false, block, {}, error)) << error;

    std::vector<float> input(block, 1.0f);
    std::vector<float> output(block, 0.0f);
    const float* in[1] = {input.data()};
    float* out[1] = {output.data()};

    // This block at 0 dB gives the filter a previous value to ramp from. Without it the change
    // below could count as a starting value, which is applied without a ramp.
    host.ProcessBlock(in, nullptr, out, block);
    EXPECT_FLOAT_EQ(output[block - 1], 1.0f);

    // The host reports the new value at once, but the filter hears of it only with the next
    // ProcessBlock.
    host.SetParameter(0, -6.0);
    EXPECT_EQ(host.GetParameter(0), -6.0);
    // Frame i is expected at -6 * i / 256 dB: frame 0 is still at 0 dB and the last one, 255, is
    // at about -5.98 dB. The step of 17 lands on both, as 15 * 17 is 255.
    host.ProcessBlock(in, nullptr, out, block);
    // The gain glides from 0 dB to -6 dB over the block in equal dB steps.
    for (int i = 0; i < block; i += 17)
        EXPECT_NEAR(output[i], FromdB(-6.0 * i / block), 1e-4) << i;
    EXPECT_GT(output[1], output[block - 1]);

    // The ramp ends just short of its target, so this is the first block in which every frame
    // should be at the full -6 dB.
    host.ProcessBlock(in, nullptr, out, block);
    for (int i = 0; i < block; ++i)
        ASSERT_NEAR(output[i], FromdB(-6.0), 1e-5) << i;
}

TEST_F(HostDriverTest, PrepareInitialisesAndHandsOverTheStartingValuesOnce)
{
    CSideChainTestFilter filter(2);
    CEffectHost host(filter);
    std::string error;
    // The starting values are given as index and value pairs, out of order on purpose: index 1
    // comes first. The filter must still get them as one update in index order, {0.25, 1.0}.
    ASSERT_TRUE(host.Prepare(48000.0, 2, false, 333, {{1, 1.0}, {0, 0.25}}, error)) << error;
    EXPECT_EQ(filter.initCount, 1);
    EXPECT_EQ(filter.initSampleRate, 48000.0);
    EXPECT_EQ(filter.initSettings.maxBlockSize, 333);
    // The host hands over the starting values itself, so the filter is told not to apply its
    // defaults.
    EXPECT_FALSE(filter.initSettings.applyDefaults);
    EXPECT_EQ(filter.initSettings.variationPointsCount, 1);
    // No side chain: the plain stereo configuration.
    EXPECT_EQ(filter.initSettings.ioConfigurationIndex, 3);
    EXPECT_EQ(filter.GetInputsCount(), 2);
    ASSERT_EQ(filter.updates.size(), 1u);
    EXPECT_EQ(filter.updates[0], (std::vector<double>{0.25, 1.0}));

    // Blocks without changes carry no variations; a change carries them
    // once.
    std::vector<float> buffer(333, 0.1f);
    // Both channels may read the same buffer because the inputs are const; the outputs need one
    // buffer each.
    const float* in[2] = {buffer.data(), buffer.data()};
    std::vector<float> left(333), right(333);
    float* out[2] = {left.data(), right.data()};
    host.ProcessBlock(in, nullptr, out, 333);
    // Set between two blocks, so it belongs to the second block alone: the flags recorded below
    // are false, true, false.
    host.SetParameter(0, 0.5);
    host.ProcessBlock(in, nullptr, out, 100);
    host.ProcessBlock(in, nullptr, out, 333);
    // Nothing for lengths the host was not prepared for.
    host.ProcessBlock(in, nullptr, out, 0);
    host.ProcessBlock(in, nullptr, out, 334);
    // Only three of the five calls are recorded. The blocks of 0 and 334 frames never reached the
    // filter, as the host was prepared for at most 333.
    EXPECT_EQ(filter.blockSizes, (std::vector<int>{333, 100, 333}));
    EXPECT_EQ(filter.blockHadVariations, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(filter.mix, 0.5);
    // The host is still alive here, and it terminates the filter only when it is prepared again or
    // destroyed.
    EXPECT_EQ(filter.terminateCount, 0);
}

TEST_F(HostDriverTest, TheHostTerminatesWhatItInitialised)
{
    // Declared outside the inner scope because the host's destructor calls into the filter, so the
    // filter must outlive the host.
    CSideChainTestFilter filter(1);
    {
        CEffectHost host(filter);
        std::string error;
        ASSERT_TRUE(host.Prepare(kRate, 1, false, 64, {}, error));
        // Preparing again ends the first initialisation before starting another, hence one
        // termination while the host still exists. The destructor adds the second.
        ASSERT_TRUE(host.Prepare(kRate, 1, true, 64, {}, error));
        EXPECT_EQ(filter.terminateCount, 1);
    }
    EXPECT_EQ(filter.terminateCount, 2);
    // A host that was never prepared has initialised nothing, so destroying it must leave the
    // filter alone.
    CSideChainTestFilter untouched(1);
    {
        CEffectHost host(untouched);
    }
    EXPECT_EQ(untouched.terminateCount, 0);
}

TEST_F(HostDriverTest, ConfigurationsAreChosenForTheChannelsAndTheSideChain)
{
    struct CCase
    {
        int channels;
        bool sideChain;
        // Position of the chosen configuration in the filter's list. For each channel count the
        // one with a side chain comes just before the plain one: 0 and 1 for mono, 2 and 3 for
        // stereo.
        int index;
        // Main and side-chain channels together. For stereo with a side chain that is 4: channels
        // 0 and 1 carry the input, and the side chain starts at 2 and has 2.
        int inputs;
        int sideChainFirst;
        int sideChainCount;
    };
    const CCase cases[] = {
        {1, false, 1, 1, 0, 0},
        {1, true, 0, 2, 1, 1},
        {2, false, 3, 2, 0, 0},
        {2, true, 2, 4, 2, 2},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.channels) + (test.sideChain ? " with side chain" : ""));
        // Built for two channels, as the effect is, offering one and two.
        CSideChainTestFilter filter(2);
        CChannelLayout layout;
        std::string error;
        ASSERT_TRUE(Tavrel::Tools::SelectChannelLayout(filter, test.channels, test.sideChain, layout, error)) << error;
        EXPECT_EQ(layout.configurationIndex, test.index);
        EXPECT_EQ(layout.inputsCount, test.inputs);
        EXPECT_EQ(layout.outputsCount, test.channels);
        EXPECT_EQ(layout.sideChainFirst, test.sideChainFirst);
        EXPECT_EQ(layout.sideChainCount, test.sideChainCount);
    }

    // A filter without the layout refuses clearly.
    std::unique_ptr<IFilter> mono(NewGain(1));
    CChannelLayout layout;
    std::string error;
    // The two refusals have different causes, and the message must name the right one: too many
    // channels here, no side-chain input in the next call.
    EXPECT_FALSE(Tavrel::Tools::SelectChannelLayout(*mono, 2, false, layout, error));
    EXPECT_NE(error.find("2-channel"), std::string::npos) << error;
    EXPECT_FALSE(Tavrel::Tools::SelectChannelLayout(*mono, 1, true, layout, error));
    EXPECT_NE(error.find("side-chain"), std::string::npos) << error;
    // The same filter, layout and error text are used after two refusals, so a failed selection
    // must not spoil a later one.
    EXPECT_TRUE(Tavrel::Tools::SelectChannelLayout(*mono, 1, false, layout, error));
}

TEST_F(HostDriverTest, AShorterSideChainIsContinuedWithSilence)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        CSideChainTestFilter filter(2);
        const CChannels input = MakeSine(channels, 5000, kRate, 300.0, 0.25);
        // The side chain ends after 1234 frames, which with blocks of 1000 is 234 frames into the
        // second block. The silence therefore has to begin in the middle of a block, not only at a
        // block's edge.
        const CChannels side = MakeConstant(channels, 1234, 0.5f);
        const std::string sidePath = folder.File("side" + std::to_string(channels) + ".wav");
        ASSERT_TRUE(WriteSoundFile(sidePath, side, kRate));
        CRenderOptions options;
        options.sideChainPath = sidePath;
        options.blockSize = 1000;
        const CChannels output = Render(filter, input, options, "sc" + std::to_string(channels));
        ASSERT_EQ(output.size(), static_cast<std::size_t>(channels));
        ASSERT_EQ(output[0].size(), 5000u);
        // The filter adds the side chain to its input, so the expected sample is the input plus
        // 0.5 up to frame 1233 and the bare input from 1234 on.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 5000; ++i)
                ASSERT_EQ(output[c][i], input[c][i] + (i < 1234 ? 0.5f : 0.0f)) << c << " " << i;
    }
}

TEST_F(HostDriverTest, AMonoSideChainFeedsBothChannelsAndALongerOneIsCut)
{
    CSideChainTestFilter filter(2);
    // A silent input leaves only the side chain in the output, so each channel can be compared
    // directly with the file.
    const CChannels input = MakeConstant(2, 700, 0.0f);
    CChannels side = MakeSine(1, 2000, kRate, 50.0);
    const std::string sidePath = folder.File("mono-side.wav");
    ASSERT_TRUE(WriteSoundFile(sidePath, side, kRate));
    CRenderOptions options;
    options.sideChainPath = sidePath;
    // Scales the side chain by one half, which also shows that an assignment works together with a
    // side chain.
    options.assignments = {"Mix=0.5"};
    const CChannels output = Render(filter, input, options, "mono-side");
    ASSERT_EQ(output.size(), 2u);
    ASSERT_EQ(output[0].size(), 700u);
    // Both channels are compared with the file's only channel. The file has 2000 frames, but the
    // output must stop at the input's 700.
    for (int i = 0; i < 700; ++i)
    {
        ASSERT_EQ(output[0][i], 0.5f * side[0][i]);
        ASSERT_EQ(output[1][i], 0.5f * side[0][i]);
    }
}

TEST_F(HostDriverTest, SideChainFilesMustMatchTheInput)
{
    // A mono filter and a mono input: a stereo side chain has no place here, whereas a mono one
    // for a stereo input is accepted.
    CSideChainTestFilter filter(1);
    const std::string inputPath = folder.File("in.wav");
    ASSERT_TRUE(WriteSoundFile(inputPath, MakeConstant(1, 100, 0.1f), kRate));
    const std::string otherRate = folder.File("rate.wav");
    ASSERT_TRUE(WriteSoundFile(otherRate, MakeConstant(1, 100, 0.1f), 48000));
    const std::string stereo = folder.File("stereo.wav");
    ASSERT_TRUE(WriteSoundFile(stereo, MakeConstant(2, 100, 0.1f), kRate));
    struct CCase
    {
        std::string sideChain;
        const char* message;
    };
    const CCase cases[] = {
        {otherRate, "48000 Hz"},
        {stereo, "has 2 channels"},
        {folder.File("missing.wav"), "cannot read"},
    };
    for (const CCase& test : cases)
    {
        CRenderOptions options;
        options.inputPath = inputPath;
        options.outputPath = folder.File("out.wav");
        options.sideChainPath = test.sideChain;
        CRenderResult result;
        std::string error;
        EXPECT_FALSE(RenderFile(filter, options, result, error));
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
        // A refused render must not create its output file, not even an empty one.
        EXPECT_FALSE(FileExists(options.outputPath));
    }
    // The exact list also catches leftovers under other names. Any file this test writes in future
    // has to be added here.
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"in.wav", "rate.wav", "stereo.wav"}));
}

TEST_F(HostDriverTest, ZeroLengthInputGivesAnEmptyOutputFile)
{
    std::unique_ptr<IFilter> gain(NewGain(2));
    // Two channels with no frames, which is different from having no channels: the output must
    // still be a stereo file.
    const CChannels input(2);
    const CChannels output = Render(*gain, input, CRenderOptions(), "empty");
    ASSERT_EQ(output.size(), 2u);
    EXPECT_TRUE(output[0].empty());

    // With the tail rendered, the latency and tail still come out.
    CSideChainTestFilter delay(2, 10, 5);
    CRenderOptions options;
    options.renderTail = true;
    const CChannels tail = Render(delay, input, options, "empty-tail");
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0].size(), 15u);
}

TEST_F(HostDriverTest, TheTailAddsLatencyAndTailAfterTheInput)
{
    const int latency = 100;
    const int frames = 1000;
    const CChannels input = MakeConstant(1, frames, 0.5f);
    // The sizes cover an input spread over many blocks, one that fills a single block exactly, and
    // a block longer than the whole 1150-frame output.
    for (int block : {64, 1000, 4096})
    {
        SCOPED_TRACE(block);
        CSideChainTestFilter filter(1, latency, 50);
        CRenderOptions options;
        options.blockSize = block;
        // Without the tail the output is cut to the input's length, so the last 100 frames, still
        // delayed in the filter, do not come out.
        const CChannels plain = Render(filter, input, options, "plain");
        ASSERT_EQ(plain[0].size(), static_cast<std::size_t>(frames));

        options.renderTail = true;
        const CChannels output = Render(filter, input, options, "tail");
        ASSERT_EQ(output[0].size(), static_cast<std::size_t>(frames + latency + 50));
        // Of the 1150 frames, 0 to 99 are the silent latency, 100 to 1099 the delayed input and
        // 1100 to 1149 the silent tail.
        for (int i = 0; i < frames + latency + 50; ++i)
            ASSERT_EQ(output[0][i], i >= latency && i < frames + latency ? 0.5f : 0.0f) << i;
    }

    // An endless tail ends after a stretch of silence, whatever the block.
    for (int block : {64, 4096})
    {
        // A tail of -1 stands for one without an end, so the host itself must decide when to stop.
        CSideChainTestFilter endless(1, latency, -1);
        CRenderOptions options;
        options.blockSize = block;
        options.renderTail = true;
        const CChannels output = Render(endless, input, options, "endless");
        const std::size_t quiet = static_cast<std::size_t>(Tavrel::Tools::kTailSilenceSeconds * kRate);
        // The silence is counted from the last audible frame and not from a block's edge, so the
        // length is the same for both block sizes.
        EXPECT_EQ(output[0].size(), frames + latency + quiet) << block;
    }
}

TEST_F(HostDriverTest, ALongTailEndsOnceTheOutputStaysBelowMinus120dBForASecond)
{
    const std::size_t second = static_cast<std::size_t>(kRate);
    // The input is a constant level; the filter delays it by its latency, so
    // the tail starts with the latency's stretch of that level.
    struct CCase
    {
        const char* name;
        int frames;
        float level;
        int latency;
        int tail;
        // Frames after the input's end.
        std::size_t after;
    };
    // The silence is counted from the input's end. In the -114 dB case the delayed level sounds
    // for 60000 frames, longer than a second, and the count starts only after it: 60000 + 44100.
    // At -160 dB the same stretch already counts as silence, so the render ends after 44100
    // frames. The short tail gives 100 + 500 = 600 frames, too few for a second of silence to end
    // it early.
    const CCase cases[] = {
        {"loud, then silence", 1000, 0.5f, 100, 10 * kRate, 100 + second},
        {"-114 dB is heard", 70000, 2e-6f, 60000, 10 * kRate, 60000 + second},
        {"-160 dB is quiet", 70000, 1e-8f, 60000, 10 * kRate, second},
        {"not a number is heard", 1000, std::nanf(""), 100, 10 * kRate, 100 + second},
        {"a short tail is rendered whole", 1000, 0.5f, 100, 500, 600},
        {"endless", 1000, 0.5f, 100, -1, 100 + second},
    };
    for (const CCase& test : cases)
    {
        for (int block : {64, 4096})
        {
            SCOPED_TRACE(std::string(test.name) + ", block " + std::to_string(block));
            CSideChainTestFilter filter(1, test.latency, test.tail);
            CRenderOptions options;
            options.blockSize = block;
            options.renderTail = true;
            const CChannels output = Render(filter, MakeConstant(1, test.frames, test.level), options, "long");
            ASSERT_EQ(output.size(), 1u);
            // Only the length is compared, which works for the not-a-number case too; comparing
            // its samples would fail, because such a value is not equal to itself.
            EXPECT_EQ(output[0].size(), test.frames + test.after);
        }
    }
}

TEST_F(HostDriverTest, ABlockAllocatesNothingAfterPrepare)
{
    std::unique_ptr<IFilter> gain(NewGain(2));
    CEffectHost host(*gain);
    std::string error;
    ASSERT_TRUE(host.Prepare(kRate, 2, false, 512, {{0, -3.0}}, error));
    std::vector<float> buffer(512, 0.25f);
    std::vector<float> left(512), right(512);
    const float* in[2] = {buffer.data(), buffer.data()};
    float* out[2] = {left.data(), right.data()};
    // Runs before the counter exists, so anything the filter or host allocates on its first block
    // is not counted.
    host.ProcessBlock(in, nullptr, out, 512);

    // Counts from here on. The buffers and the host were made above, as any vector created below
    // this line would be counted as well.
    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int i = 0; i < 20; ++i)
    {
        // A new value and a shorter block each time, from 512 down to 493 frames, so ramps and
        // changing lengths are covered and not just a steady state.
        host.SetParameter(0, -3.0 - i);
        host.ProcessBlock(in, nullptr, out, 512 - i);
    }
    // Taken before the check, so that whatever the GoogleTest macro allocates stays out of the
    // count.
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
}

TEST_F(HostDriverTest, NamesAndValuesAreReadAsTyped)
{
    CSideChainTestFilter filter(1);
    struct CCase
    {
        const char* text;
        bool ok;
        // Compared only when the text is accepted; the -1 and 0.0 in the refused cases are
        // placeholders.
        int index;
        double value;
        const char* message;
    };
    // Covers spaces around name and value, letter case, a leading plus and exponents. A list takes
    // an entry's text or a number, which is snapped to the nearest index: 0.7 becomes 1. "Mix=nan"
    // and "Mix=inf" are refused as values, while 1.5 is a proper number that fails the range
    // check.
    const CCase cases[] = {
        {"Mix=0.25", true, 0, 0.25, ""},
        {" Mix = +.5 ", true, 0, 0.5, ""},
        {"mix=1", true, 0, 1.0, ""},
        {"Mix=1e-1", true, 0, 0.1, ""},
        {"Mode=External", true, 1, 1.0, ""},
        {"Mode=1", true, 1, 1.0, ""},
        {"Mode=0.7", true, 1, 1.0, ""},
        {"Mix=abc", false, -1, 0.0, "\"abc\" is not a value of \"Mix\""},
        {"Mix=", false, -1, 0.0, "is not a value"},
        {"Mix=nan", false, -1, 0.0, "is not a value"},
        {"Mix=inf", false, -1, 0.0, "is not a value"},
        {"Mix=1.5", false, -1, 0.0, "outside the range of \"Mix\" (0 to 1)"},
        {"Mode=Sometimes", false, -1, 0.0, "is not a value of \"Mode\""},
        {"Volume=1", false, -1, 0.0, "unknown parameter \"Volume\""},
        {"Mix", false, -1, 0.0, "NAME=VALUE"},
        {"=1", false, -1, 0.0, "NAME=VALUE"},
    };
    // The German locale writes a decimal comma, which the C library's number functions follow.
    // Parsing and formatting must use the point in both.
    for (const char* locale : {"C", "de_DE.UTF-8"})
    {
        // Copied into a string because the pointer setlocale returns may be overwritten by the
        // next call, and the name is needed to restore the locale.
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        const bool switched = std::setlocale(LC_ALL, locale) != nullptr;
        if (!switched && std::string(locale) != "C")
            continue; // the machine lacks the locale
        for (const CCase& test : cases)
        {
            SCOPED_TRACE(std::string(test.text) + " in " + locale);
            CParameterSetting setting;
            std::string error;
            // EXPECT rather than ASSERT: an ASSERT would leave the test at once and skip the
            // restoring of the locale, which is global to the process and would affect later
            // tests.
            EXPECT_EQ(Tavrel::Tools::ParseAssignment(filter, test.text, setting, error), test.ok) << error;
            if (test.ok)
            {
                EXPECT_EQ(setting.index, test.index);
                EXPECT_DOUBLE_EQ(setting.value, test.value);
            }
            else
            {
                EXPECT_NE(error.find(test.message), std::string::npos) << error;
            }
        }
        EXPECT_EQ(Tavrel::Tools::FormatNumber(-0.5), "-0.5");
        EXPECT_EQ(Tavrel::Tools::FormatNumber(22000.0), "22000");
        // Negative zero has a sign bit that ordinary formatting prints as "-0"; it must be shown
        // as plain zero.
        EXPECT_EQ(Tavrel::Tools::FormatNumber(-0.0), "0");
        std::setlocale(LC_ALL, previous.c_str());
    }
}

// A list whose entries are numbers ("Slope": 0, 6, 12 ... 120 dB/oct): the
// text that names an entry selects it, with or without the unit and in any
// letter case; a number that names none is an index.
TEST_F(HostDriverTest, AListEntryIsMatchedByItsTextBeforeItsIndex)
{
    CButterworthHighPassFilter slopes{CButterworthHighPassFilter::CSettings()};
    CSideChainTestFilter modes(1);
    struct CCase
    {
        const IFilter* filter;
        const char* text;
        bool ok;
        double value;
    };
    // The value is the entry's index, and entry n reads 6 * n: "12" is index 2 and "120" index 20.
    // Taken as an index first, "Slope=12" would have chosen 72 dB/oct instead. With 21 entries the
    // last index is 20, so 21 matches neither way.
    const CCase cases[] = {
        {&slopes, "Slope=12", true, 2.0},
        {&slopes, "Slope=12 dB/oct", true, 2.0},
        {&slopes, "slope= 12DB/OCT ", true, 2.0},
        {&slopes, "Slope=120dB/oct", true, 20.0},
        {&slopes, "Slope=0", true, 0.0},
        {&slopes, "Slope=13", true, 13.0},  // no entry reads 13: the index
        {&slopes, "Slope=7.4", true, 7.0},  // an index, snapped
        {&slopes, "Slope=21", false, 0.0},  // neither an entry nor an index
        {&slopes, "Slope=dB/oct", false, 0.0},
        {&modes, "Mode=external", true, 1.0},
        {&modes, "Mode=INPUT", true, 0.0},
        {&modes, "Mode=1", true, 1.0},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.text);
        CParameterSetting setting;
        std::string error;
        ASSERT_EQ(Tavrel::Tools::ParseAssignment(*test.filter, test.text, setting, error), test.ok) << error;
        if (test.ok) {
            EXPECT_EQ(setting.value, test.value);
        }
    }

    // Parameter 1 is the slope list, and its entries come back without the unit. Parameter 0 is
    // continuous and gives an empty list.
    const std::vector<std::string> entries = Tavrel::Tools::GetListEntries(slopes.GetInputParamInfos().GetItem(1));
    ASSERT_EQ(entries.size(), 21u);
    EXPECT_EQ(entries[2], "12");
    EXPECT_EQ(entries[20], "120");
    // Continuous parameters have no entries.
    EXPECT_TRUE(Tavrel::Tools::GetListEntries(slopes.GetInputParamInfos().GetItem(0)).empty());
}

// A value is read as its parameter's display shows it: the number, the SI
// prefix the display uses and the unit, inside the template's own text; an
// off text or a ratio as shown; anything left over is refused, naming the
// parameter and what is left.
TEST_F(HostDriverTest, AValueIsReadAsItsDisplayShowsIt)
{
    using Tavrel::DataModel::Objects::CParamInfo;
    using Tavrel::DataModel::Objects::CParamValueToText;
    CParamValueToText* shown = new CParamValueToText("%.2f", true, "{value}");
    shown->SetSignificantDigits(3);
    shown->SetAddSpaceAfterValue(true);
    const CParamInfo frequency(Tavrel::DataModel::Objects::kParamTypeReal, 0.0, 1e6, 1000.0, "Frequency", "Hz", "",
                               shown, nullptr);
    const CParamInfo drive(Tavrel::DataModel::Objects::kParamTypeReal, 0.0, 11.0, 0.0, "Drive", "", "",
                           new CParamValueToText("%.1f", false, "{value}"), nullptr);
    const CParamInfo times(Tavrel::DataModel::Objects::kParamTypeReal, 1.0, 16.0, 1.0, "Times", "", "",
                           new CParamValueToText("%.0f", false, "{value}x"), nullptr);
    const CParamInfo threshold(Tavrel::DataModel::Objects::kParamTypeReal, -60.0, 0.0, -60.0, "Threshold", "dB", "",
                               new Tavrel::DataModel::Objects::CParamValueToTextWithOffThreshold(-60.0, "%.1f", "Off",
                                                                                                false, "{value}"),
                               nullptr);
    const CParamInfo ratio(Tavrel::DataModel::Objects::kParamTypeReal, 1.0, 30.0, 1.0, "Ratio", "", "",
                           new Tavrel::DataModel::Objects::CRatioToText("%.1f"), nullptr);
    struct CCase
    {
        // A reference, so the parameter infos above must outlive the table.
        const CParamInfo& info;
        const char* text;
        bool ok;
        double value;
        const char* message;
    };
    // A prefix multiplies the number: "22.0 k" is 22 * 1000 and "500 m" is 500 / 1000. "1.5 M" is
    // understood as 1500000 and fails only on the maximum of 1e6, while a capital K is no prefix
    // at all. Prefixes work for the frequency but not for the drive, where "3 k" leaves "k" over.
    // "0x3" reads as 0 with "x3" left, so there is no hexadecimal input. "1:4.0" is the ratio
    // exactly as displayed, while "1:4" reads as 1 with ":4" left.
    const CCase cases[] = {
        {frequency, "22.0 k", true, 22000.0, ""},
        {frequency, "22.0 kHz", true, 22000.0, ""},
        {frequency, "22kHz", true, 22000.0, ""},
        {frequency, "22000", true, 22000.0, ""},
        {frequency, "22000 Hz", true, 22000.0, ""},
        {frequency, "1.00 k", true, 1000.0, ""},
        {frequency, "500 m", true, 0.5, ""},
        {frequency, "500 mHz", true, 0.5, ""},
        {frequency, "2 u", true, 2e-6, ""},
        {frequency, "2 \xC2\xB5", true, 2e-6, ""},
        {frequency, "1.5 M", false, 0.0, "1500000 is outside the range of \"Frequency\""},
        {frequency, "22.0 K", false, 0.0, "\"22.0 K\" is not a value of \"Frequency\": \"K\" is left over"},
        {frequency, "22.0 kHz!", false, 0.0, "\"kHz!\" is left over"},
        {drive, "3", true, 3.0, ""},
        {drive, "3,5", false, 0.0, "\"3,5\" is not a value of \"Drive\": \",5\" is left over"},
        {drive, "3x", false, 0.0, "\"x\" is left over"},
        {drive, "3 volts", false, 0.0, "\"volts\" is left over"},
        {drive, "3 k", false, 0.0, "\"k\" is left over"},
        {drive, "0x3", false, 0.0, "\"x3\" is left over"},
        {times, "4x", true, 4.0, ""},
        {times, "4", true, 4.0, ""},
        {threshold, "Off", true, -60.0, ""},
        {threshold, "-6 dB", true, -6.0, ""},
        {threshold, "-6dB", true, -6.0, ""},
        {threshold, "Offish", false, 0.0, "is not a value of \"Threshold\""},
        {ratio, "1:4.0", true, 4.0, ""},
        {ratio, "4", true, 4.0, ""},
        {ratio, "1:4", false, 0.0, "\":4\" is left over"},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.text);
        double value = 0.0;
        std::string error;
        ASSERT_EQ(Tavrel::Tools::ParseParameterValue(test.info, test.text, value, error), test.ok) << error;
        if (test.ok)
            EXPECT_DOUBLE_EQ(value, test.value);
        else
            EXPECT_NE(error.find(test.message), std::string::npos) << error;
    }
}

TEST_F(HostDriverTest, RatesOutsideTheSupportedOnesNeverReachTheFilter)
{
    // The first two lie just outside either limit. Not a number needs its own case, since it
    // compares false with both limits and would pass a test that only asks whether the rate is too
    // low or too high.
    for (double rate : {7999.0, 768001.0, 2147483647.0, 0.0, -44100.0, std::nan("")})
    {
        SCOPED_TRACE(rate);
        CSideChainTestFilter filter(2);
        CEffectHost host(filter);
        std::string error;
        EXPECT_FALSE(host.Prepare(rate, 2, false, 512, {}, error));
        EXPECT_NE(error.find("outside 8000 to 768000 Hz"), std::string::npos) << error;
        // The refusal must come before Init, so the filter never sees a rate it might size its
        // buffers by.
        EXPECT_EQ(filter.initCount, 0);
    }
    CSideChainTestFilter filter(2);
    CEffectHost host(filter);
    std::string error;
    // The upper limit itself is allowed, so the range includes its end.
    EXPECT_TRUE(host.Prepare(768000.0, 2, false, 512, {}, error)) << error;
}

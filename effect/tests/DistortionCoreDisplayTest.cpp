/*
 * Checks what the distortion core shows of its signal: histograms of input and output values, a
 * ring of recent waveform points, and response curves copied out for readers. The histogram tests
 * drive CValueHistogram directly and compare its pair and run entry points with single Adds. The
 * core tests build a CCore, push audio from CBuffers through Process and then call Publish,
 * because the copies are refreshed at publication and not while audio runs. Init has to come
 * before SetParams, and a core of n channels is fed 2n input streams, main channels first, side
 * chain after them.
 */
#include "effect/DistortionCore.h"
#include "effect/DistortionCoreDisplay.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using PluginsFilters::CDrevakCore;
using PluginsFilters::CDrevakCoreDisplay;
using PluginsFilters::CValueHistogram;
using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Math::IFunction;
using namespace PluginsFilters::DrevakCoreParams;

namespace {

typedef std::vector<double> CValues;

// Planar audio for one core: a vector per channel, starting as silence, and streams that point
// into those vectors. A test writes to in and the core sees the samples in its next block, so in
// and out must not be resized after construction.
struct CBuffers
{
    CBuffers(int inputsCount, int outputsCount, int samples)
        : in(inputsCount, std::vector<float>(samples, 0.0f)), out(outputsCount, std::vector<float>(samples, 0.0f)),
          inputs(inputsCount), outputs(outputsCount)
    {
        for (int c = 0; c < inputsCount; ++c)
            inputs.GetStream(c).SetBuffer(in[c].data(), samples, 1);
        for (int c = 0; c < outputsCount; ++c)
            outputs.GetStream(c).SetBuffer(out[c].data(), samples, 1);
    }

    // The block points at this object's streams and must not outlive it. The count may be smaller
    // than the allocated length, down to 0, but nothing here checks that it is not larger.
    CProcessingBlock Block(int samples)
    {
        CProcessingBlock block;
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.samplesCount = samples;
        return block;
    }

    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    CAudioStreams inputs;
    CAudioStreams outputs;
};

CValues Defaults(const IFilter& filter)
{
    CValues values;
    const auto& infos = filter.GetInputParamInfos();
    for (int i = 0; i < infos.GetCount(); ++i)
        values.push_back(infos.GetItem(i).GetDefault());
    return values;
}

// Fills a fresh property set and hands it over in one call. Init ties the set to this filter and
// so comes first; entry i of values goes to parameter i, which is why tests can subscript their
// lists with the parameter constants.
void SetParams(IFilter& filter, const CValues& values)
{
    CFilterProperties properties;
    properties.Init(filter);
    for (size_t i = 0; i < values.size(); ++i)
        properties.GetParams().SetValue(static_cast<int>(i), values[i]);
    filter.SetProperties(properties);
}

// Curves and copies read after Process alone still show the previous publication, so tests call
// this before they look.
void Publish(IFilter& filter)
{
    filter.UpdateOutputParams();
    filter.UpdateOutputData();
}

// Bin b of the 151 covers x = b / 75 - 1.
double BinCentre(int bin) { return bin / 75.0 - 1.0; }

// The cast is to a reference, so a curve of another type throws std::bad_cast instead of yielding
// a null pointer. The result refers to the published copy, not to the curve the audio runs
// through.
const CDrevakCore::CTransferFunction& FullResponse(const IFilter& filter)
{
    return dynamic_cast<const CDrevakCore::CTransferFunction&>(filter.GetOutputCurves().GetValue(kFullResponseCurve));
}

// A core at `rate` with its defaults.
struct CCore
{
    // Init first, then the defaults. The list stays in values, so a test can copy it, change a few
    // entries and send the whole list again.
    CCore(int channels, double rate) : core(channels)
    {
        core.Init(rate, CAudioInitSettings());
        values = Defaults(core);
        SetParams(core, values);
    }
    CDrevakCore core;
    CValues values;
};

} // namespace

// ---------------------------------------------------------------------------
// The value histogram

TEST(DistortionCoreDisplayTest, ValuesLandInTheirNearestBin)
{
    // The bin is (x + 1) * 75 rounded, with halves going up: 0.5 gives 112.5 and lands in 113,
    // -0.5 gives 37.5 and lands in 38. Values beyond the range, infinities included, count in the
    // end bins, and not-a-number goes to bin 0, so odd input still gives a valid index.
    const struct
    {
        double value;
        int bin;
    } cases[] = {
        {1.0, 150},
        {-1.0, 0},
        {0.0, 75},
        {0.5, 113},
        {-0.5, 38},
        {1.0 / 75.0, 76},
        {3.5, 150},
        {-2.0, 0},
        {std::numeric_limits<double>::infinity(), 150},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, 150},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.bin, CValueHistogram::BinOf(c.value)) << "value " << c.value;
        CValueHistogram histogram;
        histogram.SetWindow(8);
        histogram.Add(c.value);
        EXPECT_EQ(1.0f, histogram.GetTable().GetSamples()[c.bin]) << "value " << c.value;
    }
}

TEST(DistortionCoreDisplayTest, WindowIsKeptAndSlidesForEveryWindowSize)
{
    // Powers of two included: the ring is always larger than the window, so
    // the value leaving the window is the oldest one counted.
    for (int window : {1, 2, 3, 4, 5, 8, 64, 100, 1024})
    {
        SCOPED_TRACE(::testing::Message() << "window " << window);
        CValueHistogram histogram;
        histogram.SetWindow(window);
        EXPECT_EQ(window, histogram.GetWindow());
        EXPECT_GT(histogram.GetCapacity(), window);
        // Fetched once and read during all the Adds below, so adding values must update the table
        // in place.
        const float* bins = histogram.GetTable().GetSamples();
        const int a = CValueHistogram::BinOf(0.5);
        const int b = CValueHistogram::BinOf(-0.25);
        // Enough values to fill the window and push older ones out again: for window 1 these are 8
        // values, of which 2 stay counted.
        for (int i = 0; i < 3 * window + 5; ++i)
            histogram.Add(0.5);
        // The counts cover the newest window + 1 values.
        ASSERT_EQ(static_cast<float>(window + 1), bins[a]);
        // From here one old value leaves for each new one. With window 2 the two counts go from 3
        // and 0 through 2 and 1, then 1 and 2, to 0 and 3.
        for (int i = 1; i <= window + 1; ++i)
        {
            histogram.Add(-0.25);
            ASSERT_EQ(static_cast<float>(window + 1 - i), bins[a]) << "after " << i;
            ASSERT_EQ(static_cast<float>(i), bins[b]) << "after " << i;
        }
        histogram.Add(-0.25);
        EXPECT_EQ(static_cast<float>(window + 1), bins[b]);
    }

    // Window 0 counts nothing.
    CValueHistogram idle;
    idle.SetWindow(0);
    idle.Add(0.0);
    EXPECT_EQ(0.0f, idle.GetTable().GetSamples()[75]);
}

TEST(DistortionCoreDisplayTest, PairsCountAsTwoValuesInOrder)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Limits, values beyond them, not-a-number, signed zeros and subnormals,
    // and values on both sides of bin borders (in single precision too).
    std::vector<double> special = {1.0,  -1.0, 0.0,   -0.0,  inf,    -inf,   nan,     -nan,  1e300,
                                   -1e300, 4.9e-324, -4.9e-324, 1.0 + 1e-12, -1.0 - 1e-12};
    // Borders lie midway between two bin centres, for example 0.5 / 75 - 1 between bins 0 and 1.
    // Each goes in as computed, one double step up, and one step down from its single-precision
    // rounding, to catch a calculation that rounds differently.
    for (int bin = 0; bin < CValueHistogram::kBinsCount; bin += 7)
    {
        const double border = (bin + 0.5) / 75.0 - 1.0;
        special.push_back(border);
        special.push_back(std::nextafter(border, 2.0));
        special.push_back(std::nextafter(static_cast<double>(static_cast<float>(border)), -2.0));
    }
    for (const double value : special)
    {
        // -1 is no valid bin, so an output that BinsOf leaves unset fails the comparison.
        int first = -1;
        int second = -1;
        CValueHistogram::BinsOf(value, -value, first, second);
        EXPECT_EQ(CValueHistogram::BinOf(value), first) << "value " << value;
        EXPECT_EQ(CValueHistogram::BinOf(-value), second) << "value " << -value;
    }

    // Against single values over windows that wrap the ring many times, the
    // window of 1 (ring of 2) included.
    std::mt19937 random(56);
    // Wider than -1 to 1, so some values are clamped to the end bins. The fixed seed makes a
    // failure repeatable.
    std::uniform_real_distribution<double> spread(-1.3, 1.3);
    for (int window : {1, 2, 3, 7, 8, 100})
    {
        SCOPED_TRACE(::testing::Message() << "window " << window);
        CValueHistogram pairs;
        CValueHistogram singles;
        pairs.SetWindow(window);
        singles.SetWindow(window);
        // Window 1 gets 60 pairs, or 120 values, through its ring of 2. The single values go in as
        // a, then b, because the ring comparison below depends on the order.
        for (int i = 0; i < 20 * window + 40; ++i)
        {
            const double a = i % 5 == 0 ? special[i % special.size()] : spread(random);
            const double b = spread(random);
            pairs.AddPair(a, b);
            singles.Add(a);
            singles.Add(b);
        }
        for (int bin = 0; bin < CValueHistogram::kBinsCount; ++bin)
            ASSERT_EQ(singles.GetTable().GetSamples()[bin], pairs.GetTable().GetSamples()[bin]) << "bin " << bin;
        // Equal counts are not enough: the ring decides which value leaves next, so its position
        // and contents must match too, or the histograms would drift apart later.
        ASSERT_EQ(singles.GetHistory().GetPosition(), pairs.GetHistory().GetPosition());
        for (int k = 0; k < singles.GetCapacity(); ++k)
            ASSERT_EQ(singles.GetHistory()[k], pairs.GetHistory()[k]) << "entry " << k;
    }

    // Runs of bins, of one and of two channels, against single values:
    // runs of every length up to 64 frames, over windows whose rings wrap
    // inside runs, at every offset.
    for (int channels : {1, 2})
        for (int window : {1, 2, 3, 7, 8, 100})
        {
            SCOPED_TRACE(::testing::Message() << channels << " channels, window " << window);
            CValueHistogram runs;
            CValueHistogram singles;
            runs.SetWindow(window);
            singles.SetWindow(window);
            std::vector<int> bins[2] = {std::vector<int>(64), std::vector<int>(64)};
            // Lengths go 1 to 8, then 13, 18 and on to 63. The histograms are not cleared in
            // between, so each run starts in the ring where the last one stopped.
            for (int frames = 1; frames <= 64; frames += frames < 8 ? 1 : 5)
            {
                for (int s = 0; s < frames; ++s)
                    for (int c = 0; c < channels; ++c)
                    {
                        const double value = spread(random);
                        bins[c][s] = CValueHistogram::BinOf(value);
                    }
                // Single values go in frame by frame and, within a frame, channel by channel;
                // AddBins must count in that order. The bin is turned back into its centre, well
                // away from a border: bin 113 gives about 0.5067 and lands in 113 again.
                for (int s = 0; s < frames; ++s)
                    for (int c = 0; c < channels; ++c)
                        singles.Add(-1.0 + bins[c][s] * 2.0 / (CValueHistogram::kBinsCount - 1));
                const int* const lists[2] = {bins[0].data(), bins[1].data()};
                runs.AddBins(lists, channels, frames);
            }
            for (int bin = 0; bin < CValueHistogram::kBinsCount; ++bin)
                ASSERT_EQ(singles.GetTable().GetSamples()[bin], runs.GetTable().GetSamples()[bin]) << "bin " << bin;
            ASSERT_EQ(singles.GetHistory().GetPosition(), runs.GetHistory().GetPosition());
            for (int k = 0; k < singles.GetCapacity(); ++k)
                ASSERT_EQ(singles.GetHistory()[k], runs.GetHistory()[k]) << "entry " << k;
        }

    // Window 0 counts nothing.
    CValueHistogram idle;
    // There was no SetWindow call, so this also covers a histogram just as constructed.
    idle.AddPair(0.0, 0.0);
    EXPECT_EQ(0.0f, idle.GetTable().GetSamples()[75]);
}

// Runs of bins counted after a histogram took over another's history (a
// full one's, and one with entries still empty over a full one) go on as
// in the source, and as single values would.
TEST(DistortionCoreDisplayTest, RunsGoOnFromATakenOverHistory)
{
    std::mt19937 random(71);
    std::uniform_int_distribution<int> bin(0, CValueHistogram::kBinsCount - 1);
    const int window = 50; // a ring of 64
    // `frames` random frames of two channels: to `singles` value by value,
    // to each of `runs` as one run of bins.
    const auto feed = [&random, &bin](int frames, std::initializer_list<CValueHistogram*> runs,
                                      CValueHistogram& singles) {
        // The bins are drawn once and handed to all of runs, so histograms fed in the same call
        // see identical frames. The generator is captured by reference and moves on, so a second
        // call draws new ones.
        std::vector<int> bins[2] = {std::vector<int>(frames), std::vector<int>(frames)};
        for (int s = 0; s < frames; ++s)
            for (int c = 0; c < 2; ++c)
            {
                bins[c][s] = bin(random);
                singles.Add(-1.0 + bins[c][s] * 2.0 / (CValueHistogram::kBinsCount - 1));
            }
        // With 0 frames the vectors are empty and data() may be null, so AddBins must not read
        // through the lists.
        const int* const lists[2] = {bins[0].data(), bins[1].data()};
        for (CValueHistogram* h : runs)
            h->AddBins(lists, 2, frames);
    };
    // At two values per frame and a ring of 64, 100 frames wrap the source's ring, 5 leave most of
    // it empty, 31 and 33 stop just short of and just past a full ring (62 and 66 values), and 0
    // copies an empty source over a target that has gone round exactly twice.
    const struct
    {
        int sourceFrames;
        int targetFrames;
    } cases[] = {{100, 3}, {5, 100}, {31, 33}, {0, 64}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.sourceFrames << " frames over " << c.targetFrames);
        CValueHistogram source;
        CValueHistogram sourceSingles;
        CValueHistogram target;
        // feed needs somewhere to put the single values; the target's own are not compared,
        // because CopyFrom replaces them.
        CValueHistogram ignored;
        for (CValueHistogram* h : {&source, &sourceSingles, &target, &ignored})
            h->SetWindow(window);
        feed(c.sourceFrames, {&source}, sourceSingles);
        feed(c.targetFrames, {&target}, ignored);
        // The target must take over the counts together with the ring and its position. With a
        // full source, the 51 values counted after the next 7 frames are 14 new ones and 37 from
        // the copied history, and those must later leave in the source's order.
        target.CopyFrom(source, true);
        for (int frames : {7, 40, 64})
        {
            feed(frames, {&source, &target}, sourceSingles);
            for (int b = 0; b < CValueHistogram::kBinsCount; ++b)
            {
                ASSERT_EQ(sourceSingles.GetTable().GetSamples()[b], source.GetTable().GetSamples()[b]) << "bin " << b;
                ASSERT_EQ(sourceSingles.GetTable().GetSamples()[b], target.GetTable().GetSamples()[b]) << "bin " << b;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Sizing

TEST(DistortionCoreDisplayTest, InitialisationSizesHistogramsAndRing)
{
    // Points are 0.2 s of samples: 44100 * 0.2 = 8820. The histogram window is points times
    // channels, 17640 for stereo, and the ring is the next power of two strictly above it, so a
    // window of 8192 needs 16384.
    const struct
    {
        double rate;
        int channels;
        int points;
        int window;
        int capacity;
    } cases[] = {
        {44100.0, 2, 8820, 17640, 32768},
        {44100.0, 1, 8820, 8820, 16384},
        {40960.0, 1, 8192, 8192, 16384}, // a power-of-two window is kept
        {40960.0, 2, 8192, 16384, 32768},
        {96000.0, 3, 19200, 57600, 65536},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        CCore fixture(c.channels, c.rate);
        const CDrevakCoreDisplay& display = fixture.core.GetDisplay();
        EXPECT_EQ(c.points, display.GetPointsCount());
        EXPECT_EQ(c.window, display.GetInputValues().GetWindow());
        EXPECT_EQ(c.window, display.GetOutputValues().GetWindow());
        EXPECT_EQ(c.capacity, display.GetInputValues().GetCapacity());
        EXPECT_EQ(c.capacity, display.GetOutputValues().GetCapacity());
        EXPECT_EQ(c.points, display.GetWaveform().GetTable().GetCount());
        EXPECT_FLOAT_EQ(-0.2f, display.GetWaveform().GetTable().GetMin());
        EXPECT_EQ(0.0f, display.GetWaveform().GetTable().GetMax());
        // The table spans -0.2 to 0 with its first and last points on the ends, so the scale is
        // (points - 1) / 0.2, or 44095 for 8820 points.
        EXPECT_FLOAT_EQ((c.points - 1) * 5.0f, display.GetWaveform().GetTable().GetScale());
    }
}

// 48000 Hz gives 9600 points, so the 9000 samples written first do not wrap. At 22050 Hz the ring
// has 4410 points, and an index left at 9000 would write far outside it.
TEST(DistortionCoreDisplayTest, ReinitialisationAtALowerRateKeepsTheRingIndexInside)
{
    CCore fixture(1, 48000.0);
    CDrevakCore& core = fixture.core;
    const int samples = 3000;
    CBuffers buffers(2, 1, samples);
    for (int s = 0; s < samples; ++s)
        buffers.in[0][s] = 0.25f;
    for (int block = 0; block < 3; ++block)
        core.Process(buffers.Block(samples));
    ASSERT_EQ(9000, core.GetDisplay().GetWaveform().GetCurrentIndex());

    core.Init(22050.0, CAudioInitSettings());
    SetParams(core, fixture.values);
    const CDrevakCoreDisplay& display = core.GetDisplay();
    EXPECT_EQ(4410, display.GetPointsCount());
    EXPECT_EQ(4410, display.GetInputValues().GetWindow());
    EXPECT_EQ(8192, display.GetInputValues().GetCapacity());
    EXPECT_GE(display.GetWaveform().GetCurrentIndex(), 0);
    EXPECT_LT(display.GetWaveform().GetCurrentIndex(), display.GetPointsCount());

    // Writing goes on inside the smaller ring.
    for (int s = 0; s < samples; ++s)
        buffers.in[0][s] = static_cast<float>(s) / samples;
    for (int block = 0; block < 3; ++block)
    {
        core.Process(buffers.Block(samples));
        ASSERT_LT(display.GetWaveform().GetCurrentIndex(), display.GetPointsCount());
    }
    Publish(core);
    const CDrevakCoreDisplay::CWaveform& published = core.GetDisplay().GetWaveformCopy();
    const int count = published.GetCount();
    // The current index is where the next point goes, so the newest one lies just before it.
    // Adding count keeps the result from going negative when the index is 0.
    const int newest = (published.GetCurrentIndex() + count - 1) % count;
    // The side-chain scale of a mono core is 1: the point is the input.
    EXPECT_EQ(buffers.in[0][samples - 1], published.GetTable().GetSamples()[newest]);
}

// ---------------------------------------------------------------------------
// Publication

TEST(DistortionCoreDisplayTest, WaveformRingHoldsTheMainInputMeanOldestFirst)
{
    CCore fixture(2, 1000.0); // 200 points
    CDrevakCore& core = fixture.core;
    const int samples = 250;
    CBuffers buffers(4, 2, samples);
    for (int s = 0; s < samples; ++s)
    {
        buffers.in[0][s] = 0.001f * static_cast<float>(s);
        buffers.in[1][s] = -0.0005f * static_cast<float>(s);
        buffers.in[2][s] = 0.9f; // the side chain is not drawn
    }
    core.Process(buffers.Block(samples));
    Publish(core);

    const CDrevakCoreDisplay::CWaveform& waveform = core.GetDisplay().GetWaveformCopy();
    ASSERT_EQ(200, waveform.GetCount());
    // 250 samples in 200 points overwrite the first 50, so the next slot to write, 50, also holds
    // the oldest point.
    EXPECT_EQ(50, waveform.GetCurrentIndex());
    EXPECT_EQ(50, waveform.GetOffset());
    EXPECT_EQ(50, waveform.GetLimit());
    // The comparison is exact, so this sums and halves in double and rounds to float once. For
    // sample 249 the inputs are about 0.249 and -0.1245 and the point is 0.06225.
    const auto point = [&buffers](int s) {
        return static_cast<float>((static_cast<double>(buffers.in[0][s]) + buffers.in[1][s]) * 0.5);
    };
    // Walks back from the newest point: k = 0 reads slot 49, k = 49 slot 0, and k = 50 wraps to
    // slot 199.
    for (int k = 0; k < 200; ++k)
    {
        const int s = samples - 1 - k; // k-th newest
        ASSERT_EQ(point(s), waveform.GetTable().GetSamples()[(50 - 1 - k + 200) % 200]) << "k " << k;
    }
    // The curve starts with the oldest point.
    EXPECT_EQ(point(samples - 200), static_cast<float>(core.GetOutputCurves().GetValue(0).Evaluate(-0.2)));
}

// Blocks of every size against the ring of 200 points, published after
// some blocks and not after others: the published ring always equals the
// live one, point for point, with the same positions.
TEST(DistortionCoreDisplayTest, PublishedWaveformIsTheLiveRingAfterBlocksOfAnySize)
{
    CCore fixture(1, 1000.0); // 200 points
    CDrevakCore& core = fixture.core;
    // The sizes 199, 200 and 250 fall just short of the ring, fill it and overrun it. Unpublished
    // blocks leave samples for the next publication to catch up on, even when that follows a block
    // of 0 samples; the 400 near the end go round the ring twice.
    const struct
    {
        int samples;
        bool publish;
    } blocks[] = {{16, true}, {7, true},    {1, true},  {199, true}, {200, true}, {250, true}, {3, false},
                  {5, true},  {120, false}, {90, true}, {16, false}, {16, false}, {0, true},   {13, true},
                  {400, false}, {1, true}};
    CBuffers buffers(2, 1, 400);
    int written = 0;
    for (const auto& b : blocks)
    {
        // The counter runs on across blocks and repeats after 997 samples, so no two of the 200
        // points in the ring are alike and a stale one shows up.
        for (int s = 0; s < b.samples; ++s)
            buffers.in[0][s] = static_cast<float>(++written % 997) / 1000.0f;
        core.Process(buffers.Block(b.samples));
        if (!b.publish)
            continue;
        Publish(core);
        const CDrevakCoreDisplay::CWaveform& live = core.GetDisplay().GetWaveform();
        const CDrevakCoreDisplay::CWaveform& published = core.GetDisplay().GetWaveformCopy();
        ASSERT_EQ(live.GetCount(), published.GetCount());
        EXPECT_EQ(live.GetCurrentIndex(), published.GetCurrentIndex()) << "after " << written;
        EXPECT_EQ(live.GetOffset(), published.GetOffset());
        EXPECT_EQ(live.GetLimit(), published.GetLimit());
        // The guard entries behind the last point are compared too, since copying the points alone
        // could leave them out of date.
        const int values = live.GetTable().GetCount() + CDrevakCoreDisplay::CTable::kGuardCount;
        for (int i = 0; i < values; ++i)
            ASSERT_EQ(live.GetTable().GetValues()[i], published.GetTable().GetValues()[i])
                << "value " << i << " after " << written;
    }
}

TEST(DistortionCoreDisplayTest, HistogramCurvesAreNormalisedAndForgetAfterTheWindow)
{
    CCore fixture(2, 1000.0); // window 400 values
    CDrevakCore& core = fixture.core;

    // Nothing counted yet: every bin 0, gain 0, the curves read 0.
    Publish(core);
    for (int bin = 0; bin < 151; bin += 5)
    {
        EXPECT_EQ(0.0, core.GetOutputCurves().GetValue(kInputValuesCurve).Evaluate(BinCentre(bin)));
        EXPECT_EQ(0.0, core.GetOutputCurves().GetValue(kOutputValuesCurve).Evaluate(BinCentre(bin)));
    }

    const int samples = 100;
    CBuffers buffers(4, 2, samples);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // 4 blocks of 100 stereo frames are 800 values, twice the window, so old values are already
    // leaving. Whatever the counts, the fullest bin must read 1 on the curve.
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (float& x : buffers.in[c])
                x = unit(random);
        core.Process(buffers.Block(samples));
    }
    Publish(core);
    const IFunction& inputValues = core.GetOutputCurves().GetValue(kInputValuesCurve);
    double largest = 0.0;
    for (int bin = 0; bin < 151; ++bin)
        largest = std::fmax(largest, inputValues.Evaluate(BinCentre(bin)));
    EXPECT_DOUBLE_EQ(1.0, largest);

    // Silence for longer than the window: bin 75 holds everything.
    for (auto& channel : buffers.in)
        std::fill(channel.begin(), channel.end(), 0.0f);
    // 1000 values of silence against a window that counts 401, so no noise can be left. The raw
    // table then holds 401 in bin 75 where the curve reads 1.
    for (int block = 0; block < 5; ++block)
        core.Process(buffers.Block(samples));
    Publish(core);
    for (int curve : {kInputValuesCurve, kOutputValuesCurve})
        for (int bin = 0; bin < 151; ++bin)
            ASSERT_DOUBLE_EQ(bin == 75 ? 1.0 : 0.0, core.GetOutputCurves().GetValue(curve).Evaluate(BinCentre(bin)))
                << "curve " << curve << " bin " << bin;
    EXPECT_EQ(401.0f, core.GetDisplay().GetInputValues().GetTable().GetSamples()[75]);

    // Reset empties both histograms and keeps the ring.
    const int index = core.GetDisplay().GetWaveform().GetCurrentIndex();
    core.Reset();
    for (int bin = 0; bin < 151; ++bin)
    {
        ASSERT_EQ(0.0f, core.GetDisplay().GetInputValues().GetTable().GetSamples()[bin]);
        ASSERT_EQ(0.0f, core.GetDisplay().GetOutputValues().GetTable().GetSamples()[bin]);
    }
    EXPECT_EQ(index, core.GetDisplay().GetWaveform().GetCurrentIndex());
}

TEST(DistortionCoreDisplayTest, OutputHistogramCountsShapedValues)
{
    CCore fixture(1, 1000.0);
    CDrevakCore& core = fixture.core;
    CValues v = fixture.values;
    // A curve that maps everything above 0.5 to at most 0.6.
    v[kXPlusUp] = 0.5;
    v[kYPlusUp] = 0.5;
    v[kYPlusMax] = 0.6;
    SetParams(core, v);
    CBuffers buffers(2, 1, 50);
    std::fill(buffers.in[0].begin(), buffers.in[0].end(), 1.0f);
    core.Process(buffers.Block(50));
    // 50 values are fewer than the window of 200, so all are still counted. The input 1.0 sits in
    // bin 150; the shaped value is the curve's maximum, 0.6, in bin (0.6 + 1) * 75 = 120.
    EXPECT_EQ(50.0f, core.GetDisplay().GetInputValues().GetTable().GetSamples()[150]);
    EXPECT_EQ(50.0f, core.GetDisplay().GetOutputValues().GetTable().GetSamples()[CValueHistogram::BinOf(0.6)]);
}

TEST(DistortionCoreDisplayTest, ShapeMixChangeWithoutAudioRefreshesTheFullResponse)
{
    CCore fixture(2, 44100.0);
    CDrevakCore& core = fixture.core;
    CValues v = fixture.values;
    v[kDrive] = 5; // a curve that differs from the identity
    v[kXPlusDown] = 0.4;
    v[kYPlusDown] = 0.6;
    v[kDynRange] = 100; // with audio and no side chain, no shaping at all
    SetParams(core, v);
    Publish(core);
    EXPECT_FALSE(core.IsDisplayRefreshPending());

    v[kShapeMix] = 40;
    SetParams(core, v);
    // A second change before the publication keeps the refresh pending.
    v[kSmooth] = 10;
    SetParams(core, v);
    EXPECT_TRUE(core.IsDisplayRefreshPending());
    Publish(core);
    EXPECT_FALSE(core.IsDisplayRefreshPending());

    // Before any audio the amount follows the mix directly: 40 % becomes 0.4, although the dynamic
    // range is at 100.
    const CDrevakCore::CTransferFunction& published = FullResponse(core);
    EXPECT_DOUBLE_EQ(0.4, published.GetShapeAmount());
    CDrevakCore::CTransferFunction shaped(published);
    shaped.SetShapeAmount(1.0);
    for (double x : {0.05, 0.2, 0.5, 0.9})
    {
        // With amount 1 the copy returns the fully shaped value a, and the mix is a geometric
        // blend of it with x: a = 0.9 at x = 0.5 would give about 0.63. The blend is checked for a
        // above 0, hence the assertion before pow.
        const double a = shaped.Evaluate(x);
        ASSERT_GT(a, 0.0);
        EXPECT_NEAR(std::pow(a, 0.4) * std::pow(x, 0.6), published.Evaluate(x), 1e-12) << "x " << x;
    }

    // As soon as audio flows, the envelope drives the shape amount: range
    // 100 % without side-chain signal gives none.
    CBuffers buffers(4, 2, 64);
    core.Process(buffers.Block(64));
    Publish(core);
    EXPECT_EQ(0.0, FullResponse(core).GetShapeAmount());
}

TEST(DistortionCoreDisplayTest, PublishedCurvesAreCopiesRefreshedOnlyAtPublication)
{
    CCore fixture(1, 44100.0);
    CDrevakCore& core = fixture.core;
    CValues v = fixture.values;
    v[kXPlusDown] = 0.3;
    v[kYPlusDown] = 0.5;
    v[kDrive] = 2;
    SetParams(core, v);
    Publish(core);

    // Held across the publications below, so publishing has to update these curve objects in
    // place.
    const auto& curves = core.GetOutputCurves();
    ASSERT_EQ(5, curves.GetCount());
    for (int i = 0; i < 5; ++i)
    {
        // Clearing the flags here lets the check after Process tell whether something was marked
        // dirty in between.
        EXPECT_TRUE(core.GetOutputCurvesDirty().GetItem(i).IsDirty()) << "curve " << i;
        core.GetOutputCurvesDirty().GetItem(i).ClearDirty();
    }
    // Compares addresses: a reader must not get the object the core works with, or new settings
    // would show through at once.
    EXPECT_NE(static_cast<const IFunction*>(&core.GetTransferFunction()), &curves.GetValue(kFullResponseCurve));
    EXPECT_NE(static_cast<const IFunction*>(&core.GetDisplayCurve()), &curves.GetValue(kResponseCurve));
    // "Response" has no drive: the down point stays at 0.3.
    EXPECT_DOUBLE_EQ(0.5, curves.GetValue(kResponseCurve).Evaluate(0.3));
    EXPECT_DOUBLE_EQ(core.GetTransferFunction().Evaluate(0.2), curves.GetValue(kFullResponseCurve).Evaluate(0.2));

    // New settings reach the published curves only with the next publication.
    const double response = curves.GetValue(kResponseCurve).Evaluate(0.2);
    const double full = curves.GetValue(kFullResponseCurve).Evaluate(0.2);
    v[kYPlusDown] = 0.1;
    v[kDrive] = 8;
    SetParams(core, v);
    CBuffers buffers(2, 1, 32);
    // Running a block shows that audio alone does not refresh the curves, so the old readings must
    // match exactly.
    core.Process(buffers.Block(32));
    EXPECT_EQ(response, curves.GetValue(kResponseCurve).Evaluate(0.2));
    EXPECT_EQ(full, curves.GetValue(kFullResponseCurve).Evaluate(0.2));
    EXPECT_FALSE(core.GetOutputCurvesDirty().GetItem(kResponseCurve).IsDirty());
    Publish(core);
    EXPECT_NE(response, curves.GetValue(kResponseCurve).Evaluate(0.2));
    EXPECT_DOUBLE_EQ(core.GetTransferFunction().Evaluate(0.2), curves.GetValue(kFullResponseCurve).Evaluate(0.2));
}

// A clone takes over the sizes, 200 points and 400 values for stereo at 1000 Hz, without an Init
// of its own, but none of the counts.
TEST(DistortionCoreDisplayTest, CloneStartsWithFreshDisplayData)
{
    CCore fixture(2, 1000.0);
    CDrevakCore& core = fixture.core;
    CBuffers buffers(4, 2, 100);
    std::fill(buffers.in[0].begin(), buffers.in[0].end(), 0.5f);
    core.Process(buffers.Block(100));
    std::unique_ptr<IFilter> copy(core.Clone());
    const CDrevakCoreDisplay& display = dynamic_cast<CDrevakCore&>(*copy).GetDisplay();
    EXPECT_EQ(400, display.GetInputValues().GetWindow());
    EXPECT_EQ(200, display.GetPointsCount());
    for (int bin = 0; bin < 151; ++bin)
        ASSERT_EQ(0.0f, display.GetInputValues().GetTable().GetSamples()[bin]);
    // Its curves are its own.
    EXPECT_NE(&copy->GetOutputCurves().GetValue(0), &core.GetOutputCurves().GetValue(0));
}

TEST(DistortionCoreDisplayTest, PublicationAllocatesNothing)
{
    CCore fixture(2, 44100.0);
    CDrevakCore& core = fixture.core;
    CBuffers buffers(4, 2, 64);
    std::mt19937 random(2);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int block = 0; block < 8; ++block)
    {
        for (auto& channel : buffers.in)
            for (float& x : channel)
                x = unit(random);
        // Started after the input is filled, so Process and the publication are what is measured.
        // Block 0 is held to the same limit: the memory they use has to be in place after Init and
        // SetParams.
        Tavrel::Testing::CScopedAllocationCounter counter;
        core.Process(buffers.Block(64));
        Publish(core);
        // Read before the assertion, which may itself allocate when it builds a message.
        const long long allocations = counter.GetCount();
        ASSERT_EQ(0, allocations) << "block " << block;
    }
}

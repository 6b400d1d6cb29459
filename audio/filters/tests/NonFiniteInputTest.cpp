// NaN and infinite input samples through every filter that keeps state: the
// filter must render exactly what it renders when those samples are 0, so
// nothing of them settles in a recursive section, an envelope or a delay
// line.

#include "audio/filters/BiquadFilter.h"
#include "audio/filters/BrickwallLimiter.h"
#include "audio/filters/ButterworthFilters.h"
#include "audio/filters/CombFilter.h"
#include "audio/filters/GateCompressor.h"
#include "audio/filters/ShelfFilters.h"
#include "audio/filters/tests/support/FilterTestDriving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace Tavrel::Audio::DSP::Filters;
using FilterTesting::CBuffers;
using FilterTesting::InitFilter;
using FilterTesting::SetParams;
using Tavrel::Audio::DSP::IFilter;

namespace {

const double kRate = 44100.0;
const int kChannels = 2;
const int kBlock = 256;
// Sixteen blocks of 256 make a run of 4096 samples per channel, which is the upper bound for every
// position in kBadSamples.
const int kBlocks = 16;

CButterworthFilter::CSettings Butterworth()
{
    CButterworthFilter::CSettings settings;
    settings.channelsCount = kChannels;
    settings.maxOrder = 20;
    return settings;
}

struct CCase
{
    const char* name;
    // Returns a new filter that the caller owns; Render puts it in a unique_ptr. A fresh one for
    // each render means no state passes from one run to the next.
    std::function<IFilter*()> make;
    std::vector<double> values;
};

const CCase kCases[] = {
    {"peak", [] { return new CPeakFilter(kChannels); }, {1000.0, 1.0, 12.0}},
    {"low shelf", [] { return new CLowShelfFilter(kChannels); }, {300.0, 9.0}},
    {"high shelf", [] { return new CHighShelfFilter(kChannels); }, {3000.0, -9.0}},
    {"low cut", [] { return new CButterworthHighPassFilter(Butterworth()); }, {200.0, 8.0}},
    {"high cut", [] { return new CButterworthLowPassFilter(Butterworth()); }, {5000.0, 20.0}},
    {"comb", [] { return new CCombFilter(CCombFilter::CSettings{kChannels}); }, {441.0, 70.0}},
    {"gate", [] { return new CSimpleGate(kChannels); }, {-12.0, 4.0, 1.0, 50.0}},
    {"compressor", [] { return new CSimpleCompressor(kChannels); }, {-20.0, 0.25, 1.0, 50.0}},
    {"limiter",
     [] {
         CBrickwallLimiter::CSettings settings;
         settings.channelsCount = kChannels;
         return new CBrickwallLimiter(settings);
     },
     {100.0, 3.0}},
};

// Two sines with a level swell (the dynamics stages move), plus whatever
// `poison` writes over them.
typedef std::vector<std::vector<float>> CChannels;
// Builds the same input on each call, so two renders of one case differ only by what `poison`
// writes. The result is the output of all blocks joined, indexed like the input.
CChannels Render(const CCase& c, const std::function<void(CChannels&)>& poison)
{
    const int total = kBlock * kBlocks;
    CChannels input(kChannels, std::vector<float>(total));
    for (int ch = 0; ch < kChannels; ++ch)
        for (int n = 0; n < total; ++n)
        {
            // The level starts at 0.05, peaks at 0.95 at sample 2048 and falls back towards 0.05.
            const double level = 0.05 + 0.9 * std::fabs(std::sin(3.14159265358979 * n / total));
            // 330 Hz on channel 0 and 550 Hz on channel 1, so the two channels never carry the
            // same signal.
            input[ch][n] = static_cast<float>(level * std::sin(6.283185307179586 * (330.0 + 220.0 * ch) * n / kRate));
        }
    // Runs on the whole input before it is cut into blocks, so positions count over the run and
    // not within a block.
    poison(input);

    std::unique_ptr<IFilter> filter(c.make());
    InitFilter(*filter, kRate);
    SetParams(*filter, c.values);
    CBuffers buffers(kChannels, kBlock);
    CChannels output(kChannels);
    for (int b = 0; b < kBlocks; ++b)
    {
        for (int ch = 0; ch < kChannels; ++ch)
            std::memcpy(buffers.in[ch].data(), &input[ch][b * kBlock], sizeof(float) * kBlock);
        filter->Process(buffers.Block(kBlock));
        for (int ch = 0; ch < kChannels; ++ch)
            output[ch].insert(output[ch].end(), buffers.out[ch].begin(), buffers.out[ch].end());
    }
    return output;
}

// Positions of the bad samples: one block start, inside blocks, one block end.
struct CBadSample
{
    int channel;
    // Index over the whole run, used unchecked: 1024 is the first sample of block 4 (4 x 256),
    // 2047 the last of block 7, and 700 is sample 188 of block 2.
    int position;
    float value;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Each channel gets both NaN and infinity. The last one, at 2900, leaves 1195 samples in which a
// value stuck in the state would still show.
const CBadSample kBadSamples[] = {
    {0, 700, kNaN}, {1, 700, kInf}, {0, 1024, -kInf}, {1, 1500, kNaN}, {0, 2047, kInf}, {1, 2900, -kNaN},
};

} // namespace

TEST(NonFiniteInputTest, StatefulFiltersRenderNonFiniteSamplesAsZeros)
{
    for (const CCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const CChannels poisoned = Render(c, [](CChannels& input) {
            for (const CBadSample& bad : kBadSamples)
                input[bad.channel][bad.position] = bad.value;
        });
        const CChannels zeroed = Render(c, [](CChannels& input) {
            for (const CBadSample& bad : kBadSamples)
                input[bad.channel][bad.position] = 0.0f;
        });
        // The untouched signal serves only to prove that zeroing the samples is audible in the
        // output at all.
        const CChannels clean = Render(c, [](CChannels&) {});
        for (int ch = 0; ch < kChannels; ++ch)
        {
            // Bit for bit: the bad samples count as zeros and nothing else.
            long firstNonFinite = -1;
            // -1 means none was found; otherwise the first index is kept, so a failure prints
            // where the trouble starts.
            long firstDifference = -1;
            for (size_t n = 0; n < poisoned[ch].size(); ++n)
            {
                // Checked apart from the comparison below, which would pass if both renders held
                // the same NaN bits.
                if (firstNonFinite < 0 && !std::isfinite(poisoned[ch][n]))
                    firstNonFinite = static_cast<long>(n);
                // Compares bytes because == would call 0.0 and -0.0 equal and a NaN different from
                // itself.
                if (firstDifference < 0 && std::memcmp(&poisoned[ch][n], &zeroed[ch][n], sizeof(float)) != 0)
                    firstDifference = static_cast<long>(n);
            }
            EXPECT_EQ(-1, firstNonFinite) << "channel " << ch;
            EXPECT_EQ(-1, firstDifference) << "channel " << ch;
            // The filter really runs: a zeroed sample changes its output.
            EXPECT_NE(0, std::memcmp(zeroed[ch].data(), clean[ch].data(), sizeof(float) * zeroed[ch].size()));
        }
    }
}

/*
 * Checks a filter that passes its main inputs to the main outputs and fills the auxiliary outputs
 * either with the auxiliary inputs or, when its switch is off, with the main inputs again. Input
 * channels carry distinct sample values, so the content of an output tells which input it came
 * from, and untouched outputs keep -1. Tests construct a selector for a number of main channels,
 * initialise it with a layout index, set the switch through properties or block variations, and
 * process one block at a time. Layouts, silent flags, routing tables, short stream lists, cloning
 * and allocations are checked as well.
 */
#include "audio/filters/SideChainSelector.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/RoutingTable.h"
#include "foundation/tests/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IAudioStreams;
using Tavrel::Audio::DSP::IFilter;
using Tavrel::Audio::DSP::IIOConfiguration;
using Tavrel::Audio::DSP::Filters::CSideChainSelector;

namespace {

const double kSampleRate = 48000.0;
const int kSamples = 16;

// `channels` plain streams; channel c holds the value 100 (c + 1) + i at
// sample i, so every channel is told apart from every other.
struct CStreams
{
    CStreams(int channels, int samples, bool marked)
        : buffers(channels, std::vector<float>(samples, -1.0f)), list(channels)
    {
        for (int c = 0; c < channels; ++c)
        {
            // The assignment replaces the vector's storage, so it has to come before data() is
            // handed to the stream. Unmarked buffers keep -1, a value Marked never produces.
            if (marked)
                buffers[c] = Marked(c, samples);
            list.GetStream(c).SetBuffer(buffers[c].data(), samples, 1);
        }
    }

    // Channel 0 holds 100 to 115 and channel 1 holds 200 to 215 with 16 samples, so the ranges do
    // not meet. Such whole numbers are exact in a float, which allows comparison by equality.
    static std::vector<float> Marked(int channel, int samples)
    {
        std::vector<float> values(samples);
        for (int i = 0; i < samples; ++i)
            values[i] = 100.0f * static_cast<float>(channel + 1) + static_cast<float>(i);
        return values;
    }

    std::vector<std::vector<float>> buffers;
    CAudioStreams list;
};

// Index -1 selects the main layout; 0 and up select an alternative.
CAudioInitSettings Configuration(int index)
{
    CAudioInitSettings settings;
    settings.ioConfigurationIndex = index;
    return settings;
}

// Starts from the filter's own parameter layout, then changes value 0 and applies the set at once,
// without going through a block's variations.
void SetSideChain(IFilter& filter, double value)
{
    CFilterProperties properties;
    properties.Init(filter);
    properties.GetParams().SetValue(0, value);
    filter.SetProperties(properties);
}

// The block only borrows the lists, and either may be null. Passing the same list twice makes the
// processing run in place. Tests that need variations or routing add them afterwards.
CProcessingBlock Block(IAudioStreams* inputs, IAudioStreams* outputs, int samples = kSamples)
{
    CProcessingBlock block;
    block.inputs = inputs;
    block.outputs = outputs;
    block.samplesCount = samples;
    return block;
}

struct CBus
{
    std::string name;
    int first;
    int count;
};

// The assertion on the count leaves only this function when it fails, so the calling test goes on;
// it also keeps the loop from reading past the expected list.
void ExpectBusses(const Tavrel::Containers::IVector<Tavrel::Audio::DSP::IBusInfo>& busses,
                  const std::vector<CBus>& expected, const std::string& where)
{
    ASSERT_EQ(busses.GetCount(), static_cast<int>(expected.size())) << where;
    for (int b = 0; b < busses.GetCount(); ++b)
    {
        EXPECT_EQ(std::string(busses.GetItem(b).GetName()), expected[b].name) << where;
        EXPECT_EQ(busses.GetItem(b).GetFirstChannel(), expected[b].first) << where;
        EXPECT_EQ(busses.GetItem(b).GetChannelsCount(), expected[b].count) << where;
    }
}

// Main channels come first and the same number of auxiliary channels follows, on both sides: m = 2
// gives four streams, with Main at 0 and 1 and Aux at 2 and 3.
void ExpectLayout(const IIOConfiguration& configuration, int m, const std::string& where)
{
    EXPECT_EQ(configuration.GetInputs().GetCount(), 2 * m) << where;
    EXPECT_EQ(configuration.GetOutputs().GetCount(), 2 * m) << where;
    const std::vector<CBus> busses = {{"Main", 0, m}, {"Aux", m, m}};
    ExpectBusses(configuration.GetInputBusses(), busses, where + " inputs");
    ExpectBusses(configuration.GetOutputBusses(), busses, where + " outputs");
}

} // namespace

TEST(SideChainSelectorTest, DescribesItsParameterLayoutsAndProduct)
{
    for (int m = 1; m <= 3; ++m)
    {
        const CSideChainSelector selector(m);
        const std::string where = "m = " + std::to_string(m);
        const auto& info = selector.GetProcessInfo();
        EXPECT_STREQ(info.GetName(), "Main");
        ExpectLayout(info, m, where + " main");
        EXPECT_EQ(info.GetDefaultConfigurationIndex(), -1);
        const int alternatives = info.GetIOConfigurations().GetCount();
        // A selector for one main channel lists no alternatives. For m = 3 there are three, with
        // 1, 2 and 3 main channels, so the last one repeats the main layout.
        EXPECT_EQ(alternatives, m >= 2 ? m : 0) << where;
        for (int i = 0; i < alternatives; ++i)
        {
            const IIOConfiguration& alternative = info.GetIOConfigurations().GetItem(i);
            EXPECT_STREQ(alternative.GetName(), "");
            ExpectLayout(alternative, i + 1, where + " alternative " + std::to_string(i));
        }
    }
    // One channel: exactly one configuration to choose from, 2 in / 2 out.
    const CSideChainSelector mono(1);
    // The count is 1 although the list of alternatives is empty for a mono selector.
    EXPECT_EQ(mono.GetProcessInfo().GetIOConfigurationsCount(), 1);

    const CSideChainSelector selector(2);
    ASSERT_EQ(selector.GetInputParamInfos().GetCount(), 1);
    const auto& param = selector.GetInputParamInfos().GetItem(0);
    EXPECT_STREQ(param.GetName(), "Side Chain");
    EXPECT_EQ(param.GetType(), Tavrel::DataModel::Objects::kParamTypeBoolean);
    EXPECT_EQ(param.GetMin(), 0.0);
    EXPECT_EQ(param.GetMax(), 1.0);
    EXPECT_EQ(param.GetDefault(), 0.0);
    // ValueToText hands back an array that the caller must release with delete[]. Starting from
    // null keeps the comparison and the release well defined if no text is set.
    char* text = nullptr;
    param.GetValueToText().ValueToText(1.0, text);
    EXPECT_STREQ(text, "1");
    delete[] text;
    EXPECT_EQ(selector.GetOutputParamInfos().GetCount(), 0);
    EXPECT_EQ(selector.GetTailSize(), 0);
    EXPECT_EQ(selector.GetLatency(), 0);

    const auto& product = selector.GetProductInfo();
    EXPECT_STREQ(product.GetVendor(), "Orvane Audio");
    EXPECT_STREQ(product.GetName(), "Side Chain selector");
    EXPECT_STREQ(product.GetVersion(), "1.0");
    EXPECT_STREQ(product.GetComment(), "");
    EXPECT_EQ(product.GetCategory(), 13);
    EXPECT_NE(std::string(product.GetCopyright()), "");
}

// Each row gives the input channel expected on every output. With the switch off, a stereo
// selector expects 0, 1, 0, 1, so output 2 must hold channel 0's values 100 to 115; with it on,
// output 2 holds 300 to 315.
TEST(SideChainSelectorTest, EverySourceChoiceRoutesTheRightStreams)
{
    struct Case
    {
        const char* name;
        int m;
        int configuration; // -1: main
        double sideChain;
        // The switch turns on only above 0.5. NaN fails any such comparison and so counts as off.
        // In alternative 0 of a stereo selector the auxiliary input is stream 1, not 2, because
        // that layout has a single main channel.
        std::vector<int> sourceOf; // input channel expected on each output
    } cases[] = {
        {"stereo, switch off (fresh)", 2, -1, 0.0, {0, 1, 0, 1}},
        {"stereo, switch on", 2, -1, 1.0, {0, 1, 2, 3}},
        {"stereo, exactly 0.5 is off", 2, -1, 0.5, {0, 1, 0, 1}},
        {"stereo, just above 0.5 is on", 2, -1, 0.5000001, {0, 1, 2, 3}},
        {"stereo, NaN is off", 2, -1, std::numeric_limits<double>::quiet_NaN(), {0, 1, 0, 1}},
        {"mono, switch off", 1, -1, 0.0, {0, 0}},
        {"mono, switch on", 1, -1, 1.0, {0, 1}},
        {"stereo alternative 0, switch off", 2, 0, 0.0, {0, 0}},
        {"stereo alternative 0, switch on", 2, 0, 1.0, {0, 1}},
        {"stereo alternative 1, switch off", 2, 1, 0.0, {0, 1, 0, 1}},
        {"three channels, switch off", 3, -1, 0.0, {0, 1, 2, 0, 1, 2}},
        {"three channels alternative 1, switch off", 3, 1, 0.0, {0, 1, 0, 1}},
    };
    for (const Case& c : cases)
    {
        CSideChainSelector selector(c.m);
        selector.Init(kSampleRate, Configuration(c.configuration));
        // Rows with 0.0 leave the selector as constructed and thereby cover its default. NaN is
        // unequal to 0.0, so it does get set.
        if (c.sideChain != 0.0)
            SetSideChain(selector, c.sideChain);
        const int channels = static_cast<int>(c.sourceOf.size());
        // The streams below are sized from the row, so the test stops if the chosen layout has a
        // different width.
        ASSERT_EQ(selector.GetIOConfiguration().GetInputs().GetCount(), channels) << c.name;
        CStreams in(channels, kSamples, true);
        CStreams out(channels, kSamples, false);
        selector.Process(Block(&in.list, &out.list));
        for (int o = 0; o < channels; ++o)
            EXPECT_EQ(out.buffers[o], CStreams::Marked(c.sourceOf[o], kSamples)) << c.name << ", output " << o;
        // The inputs are only read.
        for (int i = 0; i < channels; ++i)
            EXPECT_EQ(in.buffers[i], CStreams::Marked(i, kSamples)) << c.name << ", input " << i;
    }
}

TEST(SideChainSelectorTest, InPlaceSwitchOffOverwritesOnlyTheAuxiliaryHalf)
{
    CSideChainSelector selector(2);
    selector.Init(kSampleRate, Configuration(-1));
    CStreams io(4, kSamples, true);
    // The same list serves as input and output. Streams 0 and 1 would be copied onto themselves
    // and must come through intact, while 2 and 3 lose their own values to those of 0 and 1.
    selector.Process(Block(&io.list, &io.list));
    EXPECT_EQ(io.buffers[0], CStreams::Marked(0, kSamples));
    EXPECT_EQ(io.buffers[1], CStreams::Marked(1, kSamples));
    EXPECT_EQ(io.buffers[2], CStreams::Marked(0, kSamples));
    EXPECT_EQ(io.buffers[3], CStreams::Marked(1, kSamples));

    // A silent main signal makes the side-chain half silent by flag.
    CStreams in(4, kSamples, true);
    CStreams out(4, kSamples, true);
    // The samples of stream 0 stay nonzero, so what is tested is the flag being passed on, not
    // silence being detected. Stream 0 feeds outputs 0 and 2, while output 3 comes from stream 1
    // and must not be flagged.
    in.list.GetStream(0).SetSilent(true);
    selector.Process(Block(&in.list, &out.list));
    EXPECT_TRUE(out.list.GetStream(0).IsSilent());
    EXPECT_TRUE(out.list.GetStream(2).IsSilent());
    EXPECT_FALSE(out.list.GetStream(3).IsSilent());
}

// Blocks whose lists are routing tables the block carries resolved give
// what the same blocks asked stream by stream give: the samples and every
// silent flag, in place and between separate lists, with a silent main
// channel (whose flag is handed on), outputs flagged silent before, and
// interleaved streams.
TEST(SideChainSelectorTest, RoutedBlocksCopyAsAskedOnes)
{
    struct CCase
    {
        bool inPlace;
        bool silentMain;
        bool silentOutputs;
        int stride;
    };
    const CCase cases[] = {{true, false, false, 1}, {true, true, false, 1},  {false, false, false, 1},
                           {false, true, false, 1}, {false, false, true, 1}, {false, false, true, 2},
                           {true, false, true, 2}};
    for (const CCase& testCase : cases)
    {
        SCOPED_TRACE(std::string(testCase.inPlace ? "in place" : "separate") + (testCase.silentMain ? ", silent main" : "") +
                     (testCase.silentOutputs ? ", silent outputs" : "") + ", stride " +
                     std::to_string(testCase.stride));
        // Each way gets its own memory, streams and selector, so that the results can be compared
        // afterwards without one run touching the other.
        std::vector<float> memory[2];
        std::vector<std::unique_ptr<CAudioStreams>> inputs, outputs;
        std::vector<std::unique_ptr<CSideChainSelector>> selectors;
        for (int way = 0; way < 2; ++way)
        {
            const int stride = testCase.stride;
            // Four input and four output streams share the block. With stride 2 that is 8 * 16 * 2
            // = 256 floats; input c starts at c * 32 and output c at (4 + c) * 32. The size must
            // be final before the streams take pointers into it.
            memory[way].assign(static_cast<size_t>(8 * kSamples * stride), -1.0f);
            inputs.emplace_back(new CAudioStreams(4));
            outputs.emplace_back(new CAudioStreams(4));
        }
        for (int way = 0; way < 2; ++way)
        {
            const int stride = testCase.stride;
            for (int c = 0; c < 4; ++c)
            {
                float* in = memory[way].data() + c * kSamples * stride;
                const std::vector<float> marked = CStreams::Marked(c, kSamples);
                for (int i = 0; i < kSamples; ++i)
                    in[i * stride] = marked[i];
                // The length passed is the whole span including the gaps, so a stride of 2 gives
                // 32 for 16 samples.
                inputs[way]->GetStream(c).SetBuffer(in, kSamples * stride, stride);
                outputs[way]->GetStream(c).SetBuffer(memory[way].data() + (4 + c) * kSamples * stride,
                                                    kSamples * stride, stride);
                outputs[way]->GetStream(c).SetSilent(testCase.silentOutputs);
            }
            inputs[way]->GetStream(0).SetSilent(testCase.silentMain);
            selectors.emplace_back(new CSideChainSelector(2));
            selectors.back()->Init(kSampleRate, Configuration(-1));
        }
        // Way 0 through routing tables, way 1 asked.
        Tavrel::Audio::DSP::CRoutingTable inputTable;
        Tavrel::Audio::DSP::CRoutingTable outputTable;
        inputTable.SetSize(4, false);
        outputTable.SetSize(4, false);
        for (int c = 0; c < 4; ++c)
        {
            // Entry c refers to stream c of the first way's list by plain pointer, so that list
            // must live until processing is done.
            inputTable.SetItem(c, inputs[0].get(), c);
            outputTable.SetItem(c, testCase.inPlace ? inputs[0].get() : outputs[0].get(), c);
        }
        Tavrel::Audio::DSP::CResolvedRouting routing;
        routing.first = &inputTable;
        // In place, a single table stands for both directions and the second one is left null.
        routing.second = testCase.inPlace ? nullptr : &outputTable;
        CProcessingBlock routed = Block(&inputTable, testCase.inPlace ? &inputTable : &outputTable);
        routed.routing = &routing;
        selectors[0]->Process(routed);
        selectors[1]->Process(Block(inputs[1].get(), testCase.inPlace ? inputs[1].get() : outputs[1].get()));
        // The entire memory is compared, including inputs and the gaps between interleaved
        // samples, so a stray write by one way is noticed too.
        EXPECT_EQ(memory[0], memory[1]);
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(inputs[0]->GetStream(c).IsSilent(), inputs[1]->GetStream(c).IsSilent()) << "input " << c;
            // For the cases in place these output lists take no part in processing, and the flags
            // that matter are those of the inputs above.
            EXPECT_EQ(outputs[0]->GetStream(c).IsSilent(), outputs[1]->GetStream(c).IsSilent()) << "output " << c;
        }
    }
}

// The switch value at the start of a block decides the whole block, and the end value takes effect
// from the next one. The output therefore lags the change by one block, while UsesAuxInput already
// reports the new state.
TEST(SideChainSelectorTest, BlockStartValueAppliesToThatBlock)
{
    CSideChainSelector selector(1);
    selector.Init(kSampleRate, Configuration(-1));
    CFilterPropertiesVariations variations;
    variations.Init(selector, 1);
    variations.GetEndProperties().GetParams().SetValue(0, 1.0);
    // The value and its dirty flag are set separately, and both before ComputeVariations, which
    // works out the block's variations from them.
    variations.GetEndProperties().GetDirtyFlags(0).GetItem(0).SetDirty();
    variations.ComputeVariations(kSamples);
    // The start set holds the default (0, off) with every flag set; the
    // change to 1 arrives as the block's end value.
    CStreams in(2, kSamples, true);
    CStreams out(2, kSamples, false);
    CProcessingBlock block = Block(&in.list, &out.list);
    block.propertiesVariations = &variations;
    selector.Process(block);
    // Still off for this block, so the auxiliary output repeats the main channel, 100 to 115,
    // rather than 200 to 215.
    EXPECT_EQ(out.buffers[1], CStreams::Marked(0, kSamples));
    EXPECT_TRUE(selector.UsesAuxInput());
    // Makes the end value the start value of the next block.
    variations.CommitChanges();

    // Now the start value is on: the next block with variations passes the
    // auxiliary input at once, even though its end value switches it off.
    variations.GetEndProperties().GetParams().SetValue(0, 0.0);
    variations.GetEndProperties().GetDirtyFlags(0).GetItem(0).SetDirty();
    variations.ComputeVariations(kSamples);
    CStreams out2(2, kSamples, false);
    // The block still points at the same variations object, so only the output list has to be
    // exchanged.
    block.outputs = &out2.list;
    selector.Process(block);
    EXPECT_EQ(out2.buffers[1], CStreams::Marked(1, kSamples));
    EXPECT_FALSE(selector.UsesAuxInput());
}

TEST(SideChainSelectorTest, ShortOrMissingStreamListsAreRefusedSafely)
{
    CSideChainSelector selector(2);
    selector.Init(kSampleRate, Configuration(-1));
    // Fewer streams than the configuration's four channels: only the copies
    // whose streams exist are made, nothing beyond a list is touched.
    {
        // Output 3 has no stream. The other three copies must still be made, so a short list does
        // not cancel the whole block.
        CStreams in(4, kSamples, true);
        CStreams out(3, kSamples, false);
        selector.Process(Block(&in.list, &out.list));
        EXPECT_EQ(out.buffers[0], CStreams::Marked(0, kSamples));
        EXPECT_EQ(out.buffers[1], CStreams::Marked(1, kSamples));
        EXPECT_EQ(out.buffers[2], CStreams::Marked(0, kSamples));
    }
    {
        // Only main input 0 exists, and with the switch off it feeds outputs 0 and 2. Outputs 1
        // and 3 would need input 1 and so keep their -1.
        CStreams in(1, kSamples, true);
        CStreams out(4, kSamples, false);
        selector.Process(Block(&in.list, &out.list));
        EXPECT_EQ(out.buffers[0], CStreams::Marked(0, kSamples));
        EXPECT_EQ(out.buffers[2], CStreams::Marked(0, kSamples));
        EXPECT_EQ(out.buffers[1], std::vector<float>(kSamples, -1.0f));
        EXPECT_EQ(out.buffers[3], std::vector<float>(kSamples, -1.0f));
    }
    {
        CStreams empty(0, kSamples, false);
        CStreams out(4, kSamples, false);
        selector.Process(Block(&empty.list, &out.list));
        // Repeats the empty input list with the switch on, which reads the auxiliary inputs
        // instead. The switch stays on for the rest of the test.
        SetSideChain(selector, 1.0);
        selector.Process(Block(&empty.list, &out.list));
        for (int o = 0; o < 4; ++o)
            EXPECT_EQ(out.buffers[o], std::vector<float>(kSamples, -1.0f));
    }
    // Without a list nothing happens.
    CStreams in(4, kSamples, true);
    selector.Process(Block(&in.list, nullptr));
    // The marked list is now the output, so its unchanged values show that nothing was written.
    selector.Process(Block(nullptr, &in.list));
    EXPECT_EQ(in.buffers[3], CStreams::Marked(3, kSamples));

    // An empty value vector switches the auxiliary input off instead of
    // reading past it.
    CFilterProperties properties;
    properties.Init(selector);
    // The switch is on at this point, so the false expected below can only come from the empty
    // vector being taken as off.
    properties.GetParams().SetCount(0);
    selector.SetProperties(properties);
    EXPECT_FALSE(selector.UsesAuxInput());
}

// The selector is cloned without having been initialised, so both the switch value and the layouts
// must come from the object itself.
TEST(SideChainSelectorTest, CloneKeepsTheSwitchAndTheLayout)
{
    CSideChainSelector selector(2);
    SetSideChain(selector, 1.0);
    std::unique_ptr<IFilter> clone(selector.Clone());
    // A plain view of the object that clone owns; the cast yields null if the clone has another
    // type.
    const auto* copy = dynamic_cast<CSideChainSelector*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->UsesAuxInput());
    EXPECT_EQ(copy->GetProcessInfo().GetIOConfigurations().GetCount(), 2);
    ExpectLayout(copy->GetProcessInfo(), 2, "clone");
}

TEST(SideChainSelectorTest, ProcessingAllocatesNothing)
{
    CSideChainSelector selector(2);
    selector.Init(kSampleRate, Configuration(-1));
    CStreams in(4, kSamples, true);
    CStreams out(4, kSamples, false);
    // The block and both property sets are built before the counter starts, as preparing them may
    // allocate.
    const CProcessingBlock block = Block(&in.list, &out.list);
    CFilterProperties on;
    on.Init(selector);
    on.GetParams().SetValue(0, 1.0);
    CFilterProperties off;
    off.Init(selector);

    Tavrel::Testing::CScopedAllocationCounter counter;
    for (int b = 0; b < 5000; ++b)
    {
        // Alternating the sets switches the auxiliary source on every block, so changing the
        // parameter is counted along with the copying in both states.
        selector.SetProperties(b % 2 == 0 ? on : off);
        selector.Process(block);
    }
    // Read before the expectation, so that the test framework's own work stays out of the count.
    const long long allocations = counter.GetCount();
    EXPECT_EQ(allocations, 0);
}

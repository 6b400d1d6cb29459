/*
 * Checks how channel counts, side-chain support and the list of offered configurations are worked
 * out from a plug-in's bus and channel description. Small builders turn vectors of bus sizes into
 * configurations and wrap these as the alternatives of a CProcessInfo, which goes to the free
 * functions under test. Results come back through reference arguments, as a bool or as indices
 * into the alternatives. The tests share no state and can run in any order.
 */
#include "audio/plugin/ChannelCounts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tavrel::Audio::Plugin;
using Tavrel::Audio::DSP::CBusInfo;
using Tavrel::Audio::DSP::CIOConfiguration;
using Tavrel::Audio::DSP::CProcessInfo;

namespace {

// A configuration with the given buses (channels follow from them).
CIOConfiguration WithBuses(std::vector<int> inputs, std::vector<int> outputs)
{
    std::vector<CBusInfo> in;
    for (int channels : inputs)
        in.push_back(CBusInfo("In", 0, channels));
    std::vector<CBusInfo> out;
    for (int channels : outputs)
        out.push_back(CBusInfo("Out", 0, channels));
    return CIOConfiguration(static_cast<int>(in.size()), static_cast<int>(out.size()), in.data(), out.data(), "c");
}

// A configuration of plain channels without buses.
CIOConfiguration WithoutBuses(int inputs, int outputs)
{
    CIOConfiguration configuration(inputs, outputs, "c");
    // Emptying both bus lists after construction leaves the plain channel counts as the sole
    // source of the answer.
    configuration.GetInputBusses().Rebuild(0);
    configuration.GetOutputBusses().Rebuild(0);
    return configuration;
}

CProcessInfo WithAlternatives(const std::vector<CIOConfiguration>& alternatives)
{
    // The alternatives go in as count and pointer. Callers use the result within the same full
    // expression or pass a longer-lived vector, so the pointer stays valid while it is needed.
    return CProcessInfo(static_cast<int>(alternatives.size()), alternatives.data(), -1);
}

std::vector<int> Supported(const CProcessInfo& info)
{
    const Tavrel::Core::Array<int> indices = GetSupportedChannelConfigurations(info);
    return std::vector<int>(indices.GetData(), indices.GetData() + indices.GetSize());
}

} // namespace

TEST(ChannelCountsTest, MissingSidesTakeTheOtherOrStereo)
{
    struct CCase
    {
        int inputs, outputs, resolvedInputs, resolvedOutputs;
    } const cases[] = {{0, 0, 2, 2}, {0, 5, 5, 5}, {3, 0, 3, 3}, {1, 2, 1, 2}, {0, 1, 1, 1}};
    for (const CCase& c : cases)
    {
        int inputs = c.inputs;
        int outputs = c.outputs;
        ResolveDefaultChannelCounts(inputs, outputs);
        EXPECT_EQ(inputs, c.resolvedInputs) << c.inputs << "," << c.outputs;
        EXPECT_EQ(outputs, c.resolvedOutputs) << c.inputs << "," << c.outputs;
        // The same table must hold when the counts come from a configuration, so both routes share
        // one fallback rule.
        GetConfigurationChannelCounts(WithoutBuses(c.inputs, c.outputs), inputs, outputs);
        EXPECT_EQ(inputs, c.resolvedInputs) << c.inputs << "," << c.outputs;
        EXPECT_EQ(outputs, c.resolvedOutputs) << c.inputs << "," << c.outputs;
    }
}

TEST(ChannelCountsTest, LargestCountsCoverEveryConfiguration)
{
    int inputs = 0;
    int outputs = 0;
    // An analyser: two inputs, nothing out, still one output for the host.
    GetMaxChannelCounts(CProcessInfo(2, 0), inputs, outputs);
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(outputs, 1);
    GetMaxChannelCounts(WithAlternatives({WithBuses({1}, {1}), WithBuses({2, 2}, {2}), WithoutBuses(6, 0)}), inputs,
                        outputs);
    // Each side is maximised on its own: 6 comes from the third entry, 2 from the second. The
    // third entry's missing outputs are not filled from its inputs here, or the second number
    // would be 6 as well.
    EXPECT_EQ(inputs, 6);
    EXPECT_EQ(outputs, 2);
    GetMaxChannelCounts(CProcessInfo(0, 0), inputs, outputs);
    EXPECT_EQ(inputs, 0);
    EXPECT_EQ(outputs, 0);
}

TEST(ChannelCountsTest, ASideChainIsASecondInputBus)
{
    EXPECT_TRUE(HasSideChainInput(WithBuses({2, 2}, {2})));
    // Buses decide, not channels: one input bus of 4 is no side chain, and extra output buses do
    // not count either.
    EXPECT_FALSE(HasSideChainInput(WithBuses({4}, {2, 2})));
    EXPECT_FALSE(HasSideChainInput(WithoutBuses(4, 4)));
    EXPECT_TRUE(SupportsSideChainInput(WithAlternatives({WithBuses({2}, {2}), WithBuses({2, 1}, {2})})));
    EXPECT_FALSE(SupportsSideChainInput(WithAlternatives({WithBuses({2}, {2}), WithBuses({1}, {1})})));
    // No alternatives are given, so the answer has to come from the info's own buses: the 4 inputs
    // are split 2 and 2.
    const CBusInfo inputs[2] = {CBusInfo("Main", 0, 2), CBusInfo("Side Chain", 2, 2)};
    const CBusInfo output[1] = {CBusInfo("Main", 0, 2)};
    EXPECT_TRUE(SupportsSideChainInput(CProcessInfo(4, 2, nullptr, nullptr, 2, 1, inputs, output)));
}

TEST(ChannelCountsTest, OfferedConfigurationsAreValidAndOnePerChannelLayout)
{
    struct CCase
    {
        const char* what;
        std::vector<CIOConfiguration> alternatives;
        // Indices into alternatives, in key order. The key is the size of the first input bus and
        // the first output bus. In the last case the keys are (6, 6), (1, 2) and (1, 1), so
        // sorting them gives 2, 1, 0. An empty list of alternatives still offers index 0.
        std::vector<int> offered;
    } const cases[] = {
        {"no alternatives", {}, {0}},
        // Mono, stereo, and stereo with a side chain: the two stereo entries
        // share (2, 2) and the side chain wins; the result is in key order.
        {"side chain wins", {WithBuses({2}, {2}), WithBuses({1}, {1}), WithBuses({2, 2}, {2})}, {1, 2}},
        {"plain one does not replace a side chain", {WithBuses({2, 2}, {2}), WithBuses({2}, {2})}, {0}},
        {"more output buses win among equals", {WithBuses({2}, {2}), WithBuses({2}, {2, 2})}, {1}},
        {"fewer output buses never win", {WithBuses({2}, {2, 2}), WithBuses({2}, {2})}, {0}},
        {"side chain with more output buses", {WithBuses({2, 2}, {2}), WithBuses({2, 1}, {2, 2})}, {1}},
        {"channels without buses, up to 8", {WithoutBuses(9, 2), WithoutBuses(8, 8)}, {1}},
        {"bus sizes 1 to 9", {WithBuses({9}, {9}), WithBuses({0}, {2}), WithBuses({10}, {2})}, {0}},
        {"nothing valid", {WithoutBuses(9, 9)}, {}},
        {"keys order by inputs, then outputs", {WithBuses({6}, {6}), WithBuses({1}, {2}), WithBuses({1}, {1})},
         {2, 1, 0}},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(Supported(WithAlternatives(c.alternatives)), c.offered) << c.what;
}

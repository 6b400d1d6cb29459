/*
 * Checks which speaker arrangements the host picks for a plug-in's buses and which IO
 * configurations come of them. The probing already happens while CLoadedVST3 loads a test plug-in,
 * so a test sets the probe's switches before the load and reads the results after it. The
 * processor then holds two lists that run in step, the configurations of its process info and the
 * arrangement sets: index 1 of one belongs to index 1 of the other. Init takes such an index and
 * sends the matching set to the plug-in.
 */
#include <gtest/gtest.h>

#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/tests/support/VST3TestPlugins.h"

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio;
using namespace Tavrel::Audio::VST3Host;
using namespace Tavrel::Testing;
using Steinberg::Vst::SpeakerArrangement;

namespace {

// "in+in/out" channel counts of a configuration's buses, e.g. "2+2/2".
std::string Layout(const DSP::IIOConfiguration& configuration)
{
    // A side without buses adds nothing, so no inputs and one stereo output read "/2".
    std::string text;
    for (int i = 0; i < configuration.GetInputBusses().GetCount(); ++i)
        text += (i > 0 ? "+" : "") + std::to_string(configuration.GetInputBusses().GetItem(i).GetChannelsCount());
    text += "/";
    for (int i = 0; i < configuration.GetOutputBusses().GetCount(); ++i)
        text += (i > 0 ? "+" : "") + std::to_string(configuration.GetOutputBusses().GetItem(i).GetChannelsCount());
    return text;
}

std::vector<std::string> Layouts(const DSP::IProcessInfo& info)
{
    std::vector<std::string> layouts;
    for (int i = 0; i < info.GetIOConfigurations().GetCount(); ++i)
        layouts.push_back(Layout(info.GetIOConfigurations().GetItem(i)));
    return layouts;
}

} // namespace

TEST(VST3BusArrangementsTest, ChannelCountsWithoutAnArrangementTakeTheDefaultOneIn64Bits)
{
    // The arrangements set one bit per channel: 4 channels give 0x107, with bits 0, 1, 2 and 8
    // set. 40 channels need more than 32 bits, so the type has to be 64 bits wide. 63 is the
    // largest count with an arrangement; 64, 65 and negative counts give 0. 24 has a pattern of
    // its own between the plain runs of 23 and 25 low bits.
    const struct
    {
        int channels;
        SpeakerArrangement arrangement;
    } cases[] = {{0, 0x0},         {1, 0x80000},      {2, 0x3},           {3, 0x7},
                 {4, 0x107},       {5, 0x37},         {6, 0x3F},          {7, 0x13F},
                 {8, 0xFF},        {9, 0x2D037},      {10, 0x2D03F},      {11, 0x2D83F},
                 {12, 0x2F83F},    {13, 0x2FE37},     {14, 0x2FE3F},      {15, 0x7FFF},
                 {16, 0xFFFF},     {23, 0x7FFFFF},    {24, 0x7307FFFF},   {25, 0x1FFFFFF},
                 {31, 0x7FFFFFFF}, {32, 0xFFFFFFFF},  {40, 0xFFFFFFFFFFull}, {63, 0x7FFFFFFFFFFFFFFFull},
                 {64, 0},          {65, 0},           {-1, 0},            {-2147483647 - 1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channels);
        EXPECT_EQ(CVST3AudioProcessor::DefaultSpeakerArrangement(c.channels), c.arrangement);
        // Counts of 64 and more and negative ones answer 0, which has no channels to compare with
        // the count asked for.
        if (c.channels > 0 && c.channels < 64)
        {
            EXPECT_EQ(Steinberg::Vst::SpeakerArr::getChannelCount(c.arrangement), c.channels);
        }
    }
}

TEST(VST3BusArrangementsTest, AStereoPluginAcceptingOnlyStereoIsTried64TimesAndKeepsItsOwnLayoutAlone)
{
    CLoadedVST3 echo("VST3TestEcho");
    ASSERT_NE(echo.plugin, nullptr);
    EXPECT_EQ(echo.probe->GetArrangementTrials(), 64);
    // The one accepted trial is the plug-in's own stereo layout again, so it adds no second
    // configuration below.
    EXPECT_EQ(echo.probe->GetAcceptedArrangements(), 1);
    const DSP::IProcessInfo& info = echo.Processor().GetProcessInfo();
    EXPECT_EQ(Layouts(info), std::vector<std::string>{"2/2"});
    EXPECT_EQ(info.GetDefaultConfigurationIndex(), 0);
    ASSERT_EQ(echo.Processor().GetArrangementSets().size(), 1u);
    // A set has one entry per bus, inputs first: here entry 0 is the input and entry 1 the output.
    const CVST3AudioProcessor::CArrangementSet& set = echo.Processor().GetArrangementSets()[0];
    ASSERT_EQ(set.size(), 2u);
    EXPECT_TRUE(set[0].active);
    EXPECT_EQ(set[0].arrangement, Steinberg::Vst::SpeakerArr::kStereo);
    EXPECT_TRUE(set[1].active);
    // These two count channels over the buses, not the buses themselves.
    EXPECT_EQ(info.GetInputs().GetCount(), 2);
    EXPECT_EQ(info.GetOutputs().GetCount(), 2);
    EXPECT_STREQ(info.GetIOConfigurations().GetItem(0).GetInputBusses().GetItem(0).GetName(), "Main In");
    EXPECT_EQ(echo.Processor().GetEventInputBuses(), 1);
}

TEST(VST3BusArrangementsTest, ASideChainThatIsNotActiveByDefaultIsLeftOutOfTheOwnLayoutButProbed)
{
    CLoadedVST3 gain("VST3TestGain");
    ASSERT_NE(gain.plugin, nullptr);
    // Three bus groups (main in, side chain, main out): 512 trials of
    // inputs 1 or 2 wide and outputs 1 wide.
    EXPECT_EQ(gain.probe->GetArrangementTrials(), 1024);
    const DSP::IProcessInfo& info = gain.Processor().GetProcessInfo();
    const std::vector<std::string> layouts = Layouts(info);
    // The own layout (the side chain left out), then what probing adds in
    // the order it is found; layouts that are found again are dropped.
    EXPECT_EQ(layouts, (std::vector<std::string>{"2/2", "1/1", "1+1/1", "1+2/1", "2+1/2", "2+2/2"}));
    // The set keeps an entry for the side chain although "2/2" leaves it out, so the entries still
    // line up with the plug-in's buses: main in, side chain, main out.
    const CVST3AudioProcessor::CArrangementSet& own = gain.Processor().GetArrangementSets()[0];
    EXPECT_TRUE(own[0].active);
    EXPECT_FALSE(own[1].active);
    EXPECT_EQ(own[1].arrangement, Steinberg::Vst::SpeakerArr::kStereo) << "the side chain's own arrangement stays";
    // The main configuration is as wide as the widest.
    EXPECT_EQ(info.GetInputBusses().GetCount(), 2);
    // Two channels of the main input plus two of the side chain, as in "2+2/2", although the own
    // layout uses only the first two.
    EXPECT_EQ(info.GetInputs().GetCount(), 4);
    EXPECT_EQ(info.GetOutputs().GetCount(), 2);
    ASSERT_EQ(gain.Processor().GetArrangementSets().size(), layouts.size());
    const CVST3AudioProcessor::CArrangementSet& mono = gain.Processor().GetArrangementSets()[1];
    EXPECT_FALSE(mono[1].active);
    EXPECT_EQ(mono[1].arrangement, 0u) << "tried without the side chain";
}

TEST(VST3BusArrangementsTest, ALayoutFoundInsideAWiderTrialKeepsTheTrialsArrangementsForItsInactiveBuses)
{
    ITestVST3PluginProbe* probe = VST3ProbeOf("VST3TestGain");
    ASSERT_NE(probe, nullptr);
    // The switch must be on before the load, since the trials run during it. It is taken back
    // before the next assertion, which could leave the test, so that later tests of the same
    // module do not find it on.
    probe->SetSideChainRequired(true);
    CLoadedVST3 gain("VST3TestGain");
    probe->SetSideChainRequired(false);
    ASSERT_NE(gain.plugin, nullptr);
    EXPECT_EQ(Layouts(gain.Processor().GetProcessInfo()),
              (std::vector<std::string>{"2/2", "1/1", "1+1/1", "1+2/1", "2+1/2", "2+2/2"}));
    // "1/1" came from the trial of a mono main input with a mono side chain:
    // the side chain is given to the plug-in but switched off.
    const CVST3AudioProcessor::CArrangementSet& mono = gain.Processor().GetArrangementSets()[1];
    EXPECT_TRUE(mono[0].active);
    EXPECT_EQ(mono[0].arrangement, Steinberg::Vst::SpeakerArr::kMono);
    EXPECT_FALSE(mono[1].active);
    EXPECT_EQ(mono[1].arrangement, Steinberg::Vst::SpeakerArr::kMono);
    gain.probe->ClearLog();
    // The last argument picks configuration 1, "1/1". The log writes arrangements in hex, inputs
    // before outputs, so 80000 is mono, and "in 1 0" means that input bus 1 is switched off.
    gain.Init(44100.0, 512, 1);
    EXPECT_EQ(LogStartingWith(*gain.probe, {"component setBusArrangements", "component activateBus"}),
              (std::vector<std::string>{"component setBusArrangements 80000,80000 80000",
                                        "component activateBus in 0 1", "component activateBus in 1 0",
                                        "component activateBus out 0 1"}));
    EXPECT_EQ(gain.Processor().GetTotalInputChannels(), 2) << "the inactive side chain still counts its channel";
}

TEST(VST3BusArrangementsTest, BusesThatNameNoArrangementTakeTheDefaultOneOfTheirChannels)
{
    ITestVST3PluginProbe* probe = VST3ProbeOf("VST3TestParams");
    ASSERT_NE(probe, nullptr);
    probe->SetWideBuses(true);
    CLoadedVST3 wide("VST3TestParams");
    probe->SetWideBuses(false);
    ASSERT_NE(wide.plugin, nullptr);
    const std::vector<CVST3AudioProcessor::CArrangementSet>& sets = wide.Processor().GetArrangementSets();
    ASSERT_EQ(sets.size(), 1u) << "every trial was refused";
    // 24 and 16 channels give the same values here as in the table of the first test.
    EXPECT_EQ(sets[0][0].arrangement, 0x7307FFFFu);
    EXPECT_EQ(sets[0][1].arrangement, 0xFFFFu);
    EXPECT_EQ(Layouts(wide.Processor().GetProcessInfo()), std::vector<std::string>{"24/16"});
    wide.Init(48000.0, 256, 0);
    EXPECT_EQ(wide.Processor().GetTotalInputChannels(), 24);
    EXPECT_EQ(wide.Processor().GetTotalOutputChannels(), 16);
}

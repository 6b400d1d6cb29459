/*
 * Reads component lists from test bundles, opens units by id and compares what the adapters report
 * with what the units declare. Listing and opening are checked separately because they take their
 * names by different rules. A live unit count shows that failed and finished opens leave no unit
 * behind. The last test turns the channel pairs of a unit into the input and output configurations
 * that a host can choose from.
 */
#include "audio/host/au/tests/support/AUTestUnits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::AUHost;
using Testing::AUBundlePath;
using Testing::AUTestUnit;
using Testing::OpenTestUnit;

namespace {

// Keeps the order and any duplicates of the entries, so a comparison with an expected vector also
// checks order and count.
std::vector<std::string> NamesOf(const CAUComponentEntries& entries)
{
    std::vector<std::string> names;
    for (const AUComponentEntry& entry : entries)
        names.push_back(entry.name.GetString());
    return names;
}

} // namespace

TEST(AUDiscoveryTest, ABundleListsItsEffectsGeneratorsAndMIDIProcessorsButNoOutputUnitOrView)
{
    const CAUComponentEntries pair = FindBundleComponents(AUBundlePath("AUTestPair").c_str());
    // An assertion that stops the test, because the next lines read the first element and would
    // run past the end of an empty list.
    ASSERT_EQ(pair.size(), 1u);
    EXPECT_EQ(pair[0].id, AUTestUnit("phsr", TAVREL_AU_CODE('P', 'a', 'i', 'r')));
    EXPECT_STREQ(pair[0].name.GetString(), "Phaser");

    // Comparing whole vectors means that an additional entry, such as an output unit or a view
    // component, fails the test just as a missing one does.
    EXPECT_EQ(NamesOf(FindBundleComponents(AUBundlePath("AUTestUnits").c_str())),
              (std::vector<std::string>{"Phaser", "Gain", "Tone", "Side", "Params", "Echo"}));

    // Each of these paths, the empty string included, must give an empty list, not an error; the
    // path is printed because the loop hides which one failed.
    for (const std::string& path : {AUBundlePath("AUTestEmpty"), AUBundlePath("AUTestBroken"),
                                    AUBundlePath("AUTestMissing"), std::string()})
        EXPECT_TRUE(FindBundleComponents(path.c_str()).empty()) << path;
    // Null is tested outside the loop because a std::string cannot be made from a null pointer.
    EXPECT_TRUE(FindBundleComponents(nullptr).empty());
}

TEST(AUDiscoveryTest, NamesSplitAtTheFirstColonForTheListAndTheAdapter)
{
    struct Case
    {
        AUComponentId id;
        const char* listed;
        const char* name;
        const char* vendor;
    };
    // This manufacturer code marks the units of the names bundle, and the loop below uses it to
    // pick the list to search.
    const OSType names = TAVREL_AU_CODE('N', 'a', 'm', 'e');
    // The list and the adapter agree in the first two rows only. For "coln" the list shows
    // "Phaser" while the adapter keeps ": Phaser", and for "empt" the list shows "Name Tests"
    // while the adapter has an empty name.
    const Case cases[] = {
        {AUTestUnit("phsr"), "Phaser", "Phaser", "Maker"},
        {AUTestUnit("plan", names), "Phaser", "Phaser", ""},
        {AUTestUnit("coln", names), "Phaser", ": Phaser", ""},
        {AUTestUnit("empt", names), "Name Tests", "", ""},
    };
    const CAUComponentEntries units = FindBundleComponents(AUBundlePath("AUTestUnits").c_str());
    const CAUComponentEntries named = FindBundleComponents(AUBundlePath("AUTestNames").c_str());
    for (const Case& c : cases)
    {
        const CAUComponentEntries& list = c.id.manufacturer == names ? named : units;
        // Without this flag, a unit absent from the list would pass unnoticed, since the name
        // check runs only on a match.
        bool listed = false;
        for (const AUComponentEntry& entry : list)
            if (entry.id == c.id)
            {
                listed = true;
                EXPECT_STREQ(entry.name.GetString(), c.listed) << c.name;
            }
        EXPECT_TRUE(listed) << c.name;
        std::unique_ptr<CAUPluginAdapter> adapter = OpenTestUnit(c.id);
        ASSERT_NE(adapter, nullptr) << c.name;
        EXPECT_STREQ(adapter->GetProductInfo().GetName(), c.name);
        EXPECT_STREQ(adapter->GetProductInfo().GetVendor(), c.vendor);
    }
}

TEST(AUDiscoveryTest, NoUnitOpensForAnEmptyOrUnknownDescription)
{
    // Counts are compared with this starting value, not with zero, so units that are alive for
    // other reasons do not matter.
    const int live = Testing::AUProbe().GetLiveUnitsCount();
    EXPECT_EQ(CreateAUPluginAdapter(AUComponentId()), nullptr);
    EXPECT_EQ(CreateAUPluginAdapter(AUTestUnit("none")), nullptr);
    EXPECT_EQ(Testing::AUProbe().GetLiveUnitsCount(), live);
    {
        // The adapter lives only inside this block. Its destruction at the closing brace must give
        // up the unit, which brings the count from live + 1 back to live.
        std::unique_ptr<CAUPluginAdapter> adapter = OpenTestUnit(AUTestUnit("gain"));
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(Testing::AUProbe().GetLiveUnitsCount(), live + 1);
        EXPECT_EQ(adapter->GetProductInfo().GetCategory(), 2);
    }
    EXPECT_EQ(Testing::AUProbe().GetLiveUnitsCount(), live);
}

// The configurations follow from the channel pairs the unit answers.
TEST(AUDiscoveryTest, ConfigurationsFollowTheSupportedChannelPairs)
{
    struct Case
    {
        const char* unit;
        OSType type;
        int count;
    };
    const Case cases[] = {
        {"gain", kAudioUnitType_Effect, 1},           // (2, 2)
        {"phsr", kAudioUnitType_Effect, 8},           // (-1, -1)
        {"parm", kAudioUnitType_Effect, 15},          // (-2, -4): (2 + 1) x (4 + 1)
        {"side", kAudioUnitType_Effect, 2},           // (2, 2) with a side-chain element
        {"tone", kAudioUnitType_Generator, 1},        // (0, 2)
    };
    // A unit that answers 130 pairs: the first 128 are read.
    std::unique_ptr<CAUPluginAdapter> many = OpenTestUnit(AUTestUnit("phsr", TAVREL_AU_CODE('P', 'a', 'i', 'r')));
    ASSERT_NE(many, nullptr);
    // With 130 pairs answered, the last two are dropped and 128 configurations remain, one for
    // each pair read.
    EXPECT_EQ(many->GetAudioProcessor().GetProcessInfo().GetIOConfigurations().GetCount(), 128);
    for (const Case& c : cases)
    {
        std::unique_ptr<CAUPluginAdapter> adapter =
            OpenTestUnit(AUTestUnit(c.unit, TAVREL_AU_CODE('T', 'v', 'r', 'l'), c.type));
        ASSERT_NE(adapter, nullptr) << c.unit;
        const auto& configurations = adapter->GetAudioProcessor().GetProcessInfo().GetIOConfigurations();
        EXPECT_EQ(configurations.GetCount(), c.count) << c.unit;
    }

    std::unique_ptr<CAUPluginAdapter> phaser = OpenTestUnit(AUTestUnit("phsr"));
    // This is a reference into the adapter, so the adapter has to outlive its use.
    const auto& flexible = phaser->GetAudioProcessor().GetProcessInfo().GetIOConfigurations();
    // A pair of (-1, -1) asks for equal counts on both sides: item 0 is 1 in and 1 out, item 7 is
    // 8 in and 8 out.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(flexible.GetItem(i).GetInputs().GetCount(), i + 1);
        EXPECT_EQ(flexible.GetItem(i).GetOutputs().GetCount(), i + 1);
    }
    // The process info itself reports 8 inputs, as many as the last of the eight configurations.
    EXPECT_EQ(phaser->GetAudioProcessor().GetProcessInfo().GetInputs().GetCount(), 8);

    std::unique_ptr<CAUPluginAdapter> tone =
        OpenTestUnit(AUTestUnit("tone", TAVREL_AU_CODE('T', 'v', 'r', 'l'), kAudioUnitType_Generator));
    const auto& generator = tone->GetAudioProcessor().GetProcessInfo().GetIOConfigurations().GetItem(0);
    // A generator has no input bus at all, which is different from a bus with zero channels.
    EXPECT_EQ(generator.GetInputBusses().GetCount(), 0);
    ASSERT_EQ(generator.GetOutputBusses().GetCount(), 1);
    EXPECT_EQ(generator.GetOutputBusses().GetItem(0).GetChannelsCount(), 2);

    std::unique_ptr<CAUPluginAdapter> side = OpenTestUnit(AUTestUnit("side"));
    const auto& sideChain = side->GetAudioProcessor().GetProcessInfo().GetIOConfigurations();
    // The side chain doubles the single (2, 2) pair: item 0 has the main bus alone, item 1 adds
    // the second bus. Channels are numbered across busses, so the main bus takes 0 and 1, the side
    // chain starts at 2, and the inputs add up to 4.
    EXPECT_EQ(sideChain.GetItem(0).GetInputBusses().GetCount(), 1);
    ASSERT_EQ(sideChain.GetItem(1).GetInputBusses().GetCount(), 2);
    EXPECT_EQ(sideChain.GetItem(1).GetInputBusses().GetItem(1).GetFirstChannel(), 2);
    EXPECT_EQ(sideChain.GetItem(1).GetInputs().GetCount(), 4);

    std::unique_ptr<CAUPluginAdapter> params = OpenTestUnit(AUTestUnit("parm"));
    const auto& ranges = params->GetAudioProcessor().GetProcessInfo().GetIOConfigurations();
    // Inputs run from 0 to 2 and outputs from 0 to 4, which makes 3 x 5 = 15 items. Item 0 has no
    // channels on either side, and item 14, the last, has 2 in and 4 out.
    EXPECT_EQ(ranges.GetItem(0).GetInputs().GetCount(), 0);
    EXPECT_EQ(ranges.GetItem(0).GetOutputs().GetCount(), 0);
    EXPECT_EQ(ranges.GetItem(14).GetInputs().GetCount(), 2);
    EXPECT_EQ(ranges.GetItem(14).GetOutputs().GetCount(), 4);
}

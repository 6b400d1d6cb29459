// The plug-in's description for the host: stem formats, host categories,
// names and the effect types declared for a process info.

#include "formats/rtas/RTASProcessGroup.h"

#include "audio/dsp/IOConfiguration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TavrelExt {
namespace RTASPlugin {
namespace {

using Tavrel::Audio::DSP::CBusInfo;
using Tavrel::Audio::DSP::CFilterProductInfo;
using Tavrel::Audio::DSP::CIOConfiguration;
using Tavrel::Audio::DSP::CProcessInfo;

// Two negative answers are told apart: -1 for zero channels or a kind outside the table (3 and -1
// here), -100 for a known kind that has no format for that count. Four channels give 3 as kind 0
// but 4 as kind 1, so the count alone doesn't settle the format.
TEST(RTASStemFormatTest, FollowsTheLayoutTable)
{
    struct
    {
        int channels;
        int kind;
        int32_t format;
    } const cases[] = {{0, 0, -1},   {1, 0, 0},    {2, 0, 1},    {3, 0, 2},     {4, 0, 3},    {5, 0, 5},
                       {6, 0, 6},    {7, 0, 8},    {8, 0, 10},   {9, 0, -100},  {-1, 0, -100}, {4, 1, 4},
                       {5, 1, -100}, {6, 1, 7},    {7, 1, 9},    {2, 1, -100},  {8, 1, -100}, {2, 2, -100},
                       {4, 2, -100}, {2, 3, -1},   {2, -1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(GetStemFormat(c.channels, c.kind), c.format) << c.channels << " channels, kind " << c.kind;
}

TEST(RTASHostCategoryTest, FollowsTheCategoryTable)
{
    // Indexed by category number, 0 to 16. Several categories share a host value, such as 2 and 4,
    // which both give 8192.
    const int32_t expected[] = {0, 2, 8192, 1, 8192, 64, 16, 8, 32, 0, 2048, 2048, 0, 0, 0, 0, 0};
    for (int c = 0; c < 17; ++c)
        EXPECT_EQ(GetHostCategory(c), expected[c]) << c;
    EXPECT_EQ(GetHostCategory(-1), 0);
}

TEST(RTASPluginNamesTest, DropOrShortenChannelTags)
{
    // A null "names" means the exact text isn't fixed and only the form lengths are checked. In
    // the other rows the first form comes from the name and the four shorter ones from the short
    // name. A stereo tag disappears, a mono tag leaves "M" in the first form only, and "Dual"
    // stays until four characters force "FzDl".
    struct
    {
        const char* name;
        const char* shortName;
        const char* names;
    } const cases[] = {
        {"Fuzz (Mono)", "Fz (Mono)", "Fuzz M\nFz\nFz\nFz\nFz"},
        {"Fuzz (Stereo)", "Fz(Stereo)", "Fuzz\nFz\nFz\nFz\nFz"},
        {"Fuzz (Dual)", "Fz(Dual)", "Fuzz Dual\nFz Dual\nFz Dual\nFz Dual\nFzDl"},
        {"Fuzz(Mono)", "Fz", "Fuzz M\nFz\nFz\nFz\nFz"},
        // Long names are shortened to 31, then 16, 12, 8 and 4 characters.
        {"An Exceedingly Long Distortion Name", "Long Distortion Name",
         nullptr},
    };
    for (const auto& c : cases)
    {
        const CFilterProductInfo info("Vendor", c.name, "1", nullptr, nullptr, 5, c.shortName);
        const std::string names = BuildPluginNames(info).GetString();
        if (c.names != nullptr)
        {
            EXPECT_EQ(names, c.names) << c.name;
            continue;
        }
        std::vector<std::string> forms;
        size_t start = 0;
        // Splits at newlines. The last form has no newline after it, so the loop ends after
        // storing a piece, not before; an empty trailing form would be kept and counted.
        for (;;)
        {
            const size_t end = names.find('\n', start);
            forms.push_back(names.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        // Must stop the test on a mismatch, since the loop below indexes five forms.
        ASSERT_EQ(forms.size(), 5u) << names;
        const size_t limits[] = {31, 16, 12, 8, 4};
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_LE(forms[i].size(), limits[i]) << forms[i];
            EXPECT_FALSE(forms[i].empty());
        }
    }
}

// What one declared effect type should report; the id is its type code written as four characters.
struct CTypeExpectation
{
    std::string id;
    int32_t input;
    int32_t output;
    bool sideChain;
};

struct CDeclareCase
{
    const char* name;
    // The test framework copies the parameters, and the copies share this one process info. It
    // stays alive while a case refers to it.
    std::shared_ptr<CProcessInfo> info;
    bool extraMono;
    std::vector<CTypeExpectation> types;
};

// Reads the code from its highest byte down, so 0x30303130 becomes "0010".
std::string CodeText(uint32_t code)
{
    std::string text;
    for (int i = 3; i >= 0; --i)
        text += static_cast<char>((code >> (8 * i)) & 0xff);
    return text;
}

// Takes ownership of info, so callers pass a newly created object and don't delete it.
CDeclareCase MakeCase(const char* name, CProcessInfo* info, bool extraMono, std::vector<CTypeExpectation> types)
{
    return CDeclareCase{name, std::shared_ptr<CProcessInfo>(info), extraMono, types};
}

// A configuration with a main bus of `main` channels and a side-chain bus
// of `sideChain` channels (none for 0), and `main` outputs.
CIOConfiguration SideChainConfiguration(int main, int sideChain)
{
    // Both entries are always built; with sideChain 0 the count of 1 passed below leaves the
    // second one out.
    const CBusInfo inputs[] = {CBusInfo("Main", 0, main), CBusInfo("Side Chain", main, sideChain)};
    const CBusInfo outputs[] = {CBusInfo("Main", 0, main)};
    return CIOConfiguration(sideChain > 0 ? 2 : 1, 1, inputs, outputs, "Config");
}

std::vector<CDeclareCase> DeclareCases()
{
    std::vector<CDeclareCase> cases;
    // In the expected ids of these cases, the third character follows the configuration and the
    // last one tells apart types of the same configuration.
    cases.push_back(MakeCase("DefaultStereo", new CProcessInfo(2, 2), false, {{"0000", 1, 1, false}}));
    cases.push_back(MakeCase("FourChannelsBothKinds", new CProcessInfo(4, 4), false,
                             {{"0000", 3, 3, false}, {"0001", 4, 4, false}}));
    cases.push_back(MakeCase("FiveChannelsOrdinaryOnly", new CProcessInfo(5, 5), false, {{"0000", 5, 5, false}}));
    {
        // The expected formats follow the main bus alone: two main channels plus one side-chain
        // channel give format 1, as for stereo, not the 2 that three channels would give.
        const CIOConfiguration configurations[] = {SideChainConfiguration(1, 1), SideChainConfiguration(2, 1)};
        cases.push_back(MakeCase("SideChainBuses",
                                 new CProcessInfo(SideChainConfiguration(2, 1), 2, configurations, 1), false,
                                 {{"0000", 0, 0, true}, {"0010", 1, 1, true}}));
    }
    {
        // Nine channels have no stem format (-100), so no type is declared, yet Initialize is
        // still expected to return 0.
        const CBusInfo inputs[] = {CBusInfo("Main", 0, 9)};
        const CBusInfo outputs[] = {CBusInfo("Main", 0, 9)};
        const CIOConfiguration nine(1, 1, inputs, outputs, "Nine");
        cases.push_back(MakeCase("NineChannelBusDeclaresNothing", new CProcessInfo(nine, 1, &nine, 0), false, {}));
    }
    // The extra mono type is added after the stereo one. The next case asks for it too, but its
    // layout is already mono, so a single type remains.
    cases.push_back(MakeCase("ExtraMonoBesideStereo", new CProcessInfo(2, 2), true,
                             {{"0000", 1, 1, false}, {"0001", 0, 0, false}}));
    cases.push_back(MakeCase("NoExtraMonoBesideMono", new CProcessInfo(1, 1), true, {{"0000", 0, 0, false}}));
    return cases;
}

class RTASDeclareEffectTypesTest : public ::testing::TestWithParam<CDeclareCase>
{
};

TEST_P(RTASDeclareEffectTypesTest, DeclaresOneTypePerSupportedLayout)
{
    const CDeclareCase& c = GetParam();
    const CFilterProductInfo product("Vendor", "Fuzz (Stereo)", "1", nullptr, nullptr, 7, "Fz");
    CRTASProcessGroup group(0x70726F64u, nullptr, product, *c.info, 3);
    // Set before Initialize, after which the declared types are read.
    group.SetExtraMonoType(c.extraMono);
    ASSERT_EQ(group.Initialize(), 0);
    EXPECT_EQ(group.GetVersion(), 3);
    EXPECT_EQ(group.GetPlugInNames(), "Fuzz\nFz\nFz\nFz\nFz");
    // Fatal on mismatch, because the loop uses the expected count to fetch types.
    ASSERT_EQ(group.GetEffectTypesCount(), static_cast<int32_t>(c.types.size()));
    for (size_t i = 0; i < c.types.size(); ++i)
    {
        const CEffectType& type = *group.GetEffectType(static_cast<int32_t>(i));
        const CTypeExpectation& expected = c.types[i];
        SCOPED_TRACE(expected.id);
        EXPECT_EQ(CodeText(type.GetTypeId()), expected.id);
        EXPECT_EQ(type.GetProductCode(), 0x70726F64u);
        // The product is built with 7, which the category table above turns into 8.
        EXPECT_EQ(type.GetCategory(), 8);
        EXPECT_EQ(type.GetInputStemFormat(), expected.input);
        EXPECT_EQ(type.GetOutputStemFormat(), expected.output);
        EXPECT_EQ(type.GetThirdStemValue(), 0);
        EXPECT_EQ(type.GetQueryAnswer(32), 6);
        // The vectors are compared in order, so the side-chain option 5 must come last, and must
        // be absent from types without a side chain.
        std::vector<int32_t> options = {8, 48, 55, 60};
        if (expected.sideChain)
            options.push_back(5);
        EXPECT_EQ(type.GetOptionCodes(), options);
        EXPECT_EQ(type.GetNames(), group.GetPlugInNames());
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RTASDeclareEffectTypesTest, ::testing::ValuesIn(DeclareCases()),
                         [](const ::testing::TestParamInfo<CDeclareCase>& info) { return std::string(info.param.name); });

TEST(RTASProcessGroupTest, ProductGroupNamesTheMakerAndTheProduct)
{
    // The caller owns the created group, so it is put straight into a unique_ptr.
    std::unique_ptr<CProcessGroup> group(CreateProcessGroup());
    ASSERT_EQ(group->Initialize(), 0);
    EXPECT_EQ(group->GetManufacturerNames(), "Orvane Audio");
    EXPECT_EQ(group->GetManufacturerId(), 0x6F72766Eu);
    EXPECT_EQ(group->GetVersion(), 1);
    // Without this check an empty group would pass, as the loop would compare nothing.
    ASSERT_GT(group->GetEffectTypesCount(), 0);
    for (int i = 0; i < group->GetEffectTypesCount(); ++i)
        EXPECT_EQ(group->GetEffectType(i)->GetProductCode(), 0x76757A61u);
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt

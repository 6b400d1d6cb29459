/*
 * Runs the hosted commands against Audio Unit test bundles and checks the exit code, the printed
 * text and the files they leave. The id parser and formatter are tested first, because the later
 * tests pick a unit from a bundle by that same type:subtype:manufacturer id through --class. The
 * state test is a chain: the file written by save is read back by load, then altered to name a
 * different unit and loaded again. Its scratch folder holds those files as well as the malformed
 * ones for the failure cases.
 */
#include <gtest/gtest.h>

#include "audio/host/au/tests/support/AUTestUnits.h"
#include "tools/host/CommandLine.h"
#include "tools/host/gui/HostedAUPlugins.h"
#include "tools/host/HostedCommandLine.h"
#include "tools/tests/support/HostTestSupport.h"
#include "tools/tests/support/HostedTestSupport.h"

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Tools;
using namespace Tavrel::Tools::Testing;
using Tavrel::Testing::AUBundlePath;

TEST(HostedAUCommandsTest, AModuleIsAComponentBundleByItsExtensionAndUnitsAreNamedByTheirCodes)
{
    // The extension has to match a whole path component, at the end or further up: a binary inside
    // Gain.component counts, while Gain.componentx does not although it starts with the same
    // letters.
    const struct
    {
        const char* path;
        bool au;
    } cases[] = {{"/x/Gain.component", true}, {"/x/Gain.component/Contents/Linux/Gain.so", true},
                 {"/x/Gain.vst3", false},      {"/x/Gain.componentx", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsAUModule(c.path), c.au) << c.path;
    std::uint32_t codes[3] = {0, 0, 0};
    ASSERT_TRUE(ParseAUComponentId("aufx:gain:Tvrl", codes));
    EXPECT_EQ(codes[1], TAVREL_AU_CODE('g', 'a', 'i', 'n'));
    EXPECT_EQ(FormatAUComponentId(codes), "aufx:gain:Tvrl");
    // One bad id for each way to fail: a part missing, the wrong separator, a code of five
    // characters instead of four, and nothing at all.
    for (const char* bad : {"aufx:gain", "aufx-gain-Tvrl", "aufx:gain:Tvrlx", ""})
        EXPECT_FALSE(ParseAUComponentId(bad, codes)) << bad;
}

TEST(HostedAUCommandsTest, ListParamsAndRenderDriveTheUnits)
{
    // The whole output is compared, so a second unit listed for this bundle would fail the test.
    const CHostRun list = RunHosted({"hosted", "list", AUBundlePath("AUTestPair")});
    EXPECT_EQ(list.code, kExitSuccess) << list.err;
    EXPECT_EQ(list.out, "aufx:phsr:Pair\tPhaser\n");

    const CHostRun params = RunHosted({"hosted", "params", AUBundlePath("AUTestUnits"), "--class", "aufx:parm:Tvrl"});
    EXPECT_EQ(params.code, kExitSuccess) << params.err;
    for (const char* line : {"name: Params\n", "vendor: Tavrel\n", "unit: aufx:parm:Tvrl\n", "parameters: 6\n",
                             "programs: 3\n", "program 1\tMedium\n"})
        EXPECT_NE(params.out.find(line), std::string::npos) << line << params.out;

    // The parameter is addressed once by name (Gain) and once by index (0); both must reach the
    // same gain.
    ExpectGainRendersHalf(AUBundlePath("AUTestUnits"),
                          {{"slices", {"--class", "aufx:gain:Tvrl", "--set", "Gain=0.5", "--block", "3000"}},
                           {"announced blocks",
                            {"--class", "aufx:gain:Tvrl", "--set", "0=0.5", "--block", "700", "--max-block", "700"}}});
}

TEST(HostedAUCommandsTest, TheStateIsSavedAndReadBackAsThePluginStateKeepsIt)
{
    CScratchFolder folder;
    const std::string bundle = AUBundlePath("AUTestUnits");
    const CHostRun save = RunHosted({"hosted", "state", "save", bundle, folder.File("params.xml"), "--class",
                                     "aufx:parm:Tvrl"});
    ASSERT_EQ(save.code, kExitSuccess) << save.err;
    EXPECT_EQ(save.out, "saved\tParams\n");
    const std::string saved = ReadTextFile(folder.File("params.xml"));
    // The saved name holds the three codes as decimal numbers of their four bytes, in the order
    // type, manufacturer, subtype. For aufx:parm:Tvrl that is 1635083896 (aufx), 1417048684
    // (Tvrl), 1885434477 (parm), so the last two are swapped against the command line's id.
    EXPECT_NE(saved.find("plugin1635083896_1417048684_1885434477"), std::string::npos) << saved;

    // No --class here: the unit to load comes from the saved file.
    const CHostRun load = RunHosted({"hosted", "state", "load", bundle, folder.File("params.xml")});
    ASSERT_EQ(load.code, kExitSuccess) << load.err;
    // 27 is the length of the expected text: 12 characters for the name line, 13 for the state
    // line and 2 for the start of the XML that follows.
    EXPECT_EQ(load.out.compare(0, 27, "name\tParams\nstate\tloaded\n<?"), 0) << load.out;

    // A unit that is not installed: missing, its state written back.
    std::string missing = saved;
    // Changes the subtype number wherever it occurs. Both numbers have ten digits, so the rest of
    // the text keeps its place, and the new one does not contain the old, so searching on from the
    // same position comes to an end.
    for (std::size_t at = missing.find("1885434477"); at != std::string::npos; at = missing.find("1885434477", at))
        missing.replace(at, 10, "1684368505");
    WriteTextFile(folder.File("missing.xml"), missing);
    const CHostRun kept = RunHosted({"hosted", "state", "load", bundle, folder.File("missing.xml")});
    // A missing unit is no failure: the command still succeeds, and the altered id must come back
    // in the state it prints.
    ASSERT_EQ(kept.code, kExitSuccess) << kept.err;
    EXPECT_NE(kept.out.find("name\tParams\nstate\tmissing\n"), std::string::npos) << kept.out;
    EXPECT_NE(kept.out.find("plugin1635083896_1417048684_1684368505"), std::string::npos) << kept.out;

    // The first is cut off inside its tag and fails as XML; the second is well formed but lacks
    // the saved content, so it gets past the XML check and fails with a different message.
    WriteTextFile(folder.File("broken.xml"), "<HostedPlugin");
    WriteTextFile(folder.File("other.xml"), "<HostedPlugin type=\"au\"/>");
    // Wrong or incomplete arguments end with kExitUsage; arguments that are understood but cannot
    // be carried out end with kExitFailure. A folder given as the state file is refused like a
    // file that does not exist.
    ExpectHostedFailures({
        {{"hosted", "state", "load", bundle}, kExitUsage, "save or load"},
        {{"hosted", "state", "keep", bundle, folder.File("x.xml")}, kExitUsage, "save or load"},
        {{"hosted", "state", "load", bundle, folder.File("none.xml")}, kExitFailure, "no regular file"},
        {{"hosted", "state", "load", bundle, folder.GetPath()}, kExitFailure, "no regular file"},
        {{"hosted", "state", "load", bundle, folder.File("broken.xml")}, kExitFailure, "no well-formed XML"},
        {{"hosted", "state", "load", bundle, folder.File("other.xml")}, kExitFailure, "no complete saved form"},
        {{"hosted", "state", "save", bundle, folder.File("y.xml"), "--class", "aufx:none:Tvrl"}, kExitFailure,
         "cannot load"},
        {{"hosted", "state", "save", bundle, folder.File("no/such/folder/y.xml"), "--class", "aufx:gain:Tvrl"},
         kExitFailure, "cannot write"},
    });
}

/*
 * Runs the layout check on the real source tree and on small trees written into a scratch folder,
 * and compares the problem lines that come back with what each test expects. A scratch tree is
 * filled file by file, then its manifest is saved in its root and the whole is handed to
 * CheckTree, so these tests go through the same call as the command-line program. The table of
 * cases feeds one parameterised test, which compares the number of problems as well as their
 * words. The tests of the real tree need TAVREL_SOURCE_ROOT, and one of them
 * TAVREL_LAYOUT_MANIFEST, defined by the build as strings.
 */
#include "tools/layout/LayoutCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Tavrel::LayoutCheck::CheckTree;
using Tavrel::LayoutCheck::CLayout;
using Tavrel::LayoutCheck::SRules;
using Tavrel::LayoutCheck::TreeRules;

namespace {

// Builds the text of a failure message, one problem per line; an empty list gives an empty string.
// GoogleTest evaluates what is streamed into an assertion only when that assertion fails, so
// passing tests never call this.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A small tree of sources in a scratch folder, with the manifest a build of
// it would write.
class CScratchTree
{
public:
    CScratchTree()
    {
        // create_directories accepts a folder that already exists, so the random part of the name
        // alone keeps two test processes running at once out of each other's trees.
        std::random_device seed;
        m_root = fs::temp_directory_path() / ("tavrel-layout-" + std::to_string(seed()) + std::to_string(seed()));
        fs::create_directories(m_root);
    }
    // Takes the whole tree away with the object, also when an ASSERT leaves the test early.
    ~CScratchTree()
    {
        // The overload with an error code reports a failed removal there instead of throwing; an
        // exception leaving a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // Writes one file, its path relative to the scratch root, and makes the folders it needs. A
    // second call for the same path replaces the text, which is how a test plants an include in a
    // tree that passed before.
    void Write(const std::string& path, const std::string& text)
    {
        fs::create_directories((m_root / path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the text is on disk before a check reads it. An empty text still creates the file, which
        // is enough for a header that only has to be found.
        std::ofstream(m_root / path) << text;
    }

    // Checks the tree as it stands now; it may be called again after further writes, since the
    // manifest is written anew and CheckTree reads everything from disk. The default rules are
    // empty: no order of main folders, and no sub-folder circle excused.
    std::vector<std::string> Check(const std::string& manifest, const SRules& rules = SRules())
    {
        // The manifest lies inside the tree being checked. As it is no C or C++ file it is not
        // reported as a file without an owner, and trees that should pass still give an empty
        // list.
        Write("manifest.txt", manifest);
        return CheckTree(m_root.string(), (m_root / "manifest.txt").string(), rules);
    }

private:
    // The object owns this folder and removes it, so it must not be copied: the first copy
    // destroyed would delete the tree under the other.
    fs::path m_root;
};

// True when a single problem contains every word, in whatever order. Words spread over two
// problems do not count: with the problems "a only" and "b only", asking for {"a", "b"} gives
// false. An empty word list matches as soon as there is one problem, and an empty problem list
// never matches.
bool Mentions(const std::vector<std::string>& problems, const std::vector<std::string>& words)
{
    for (const std::string& problem : problems) {
        bool all = true;
        for (const std::string& word : words)
            all = all && problem.find(word) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

// Two layers: high links low.
const char* const kTwoLayers =
    "target\tlow\tSHARED_LIBRARY\tlow\n"
    "source\tlow\tlow/Low.cpp\n"
    "target\thigh\tSHARED_LIBRARY\thigh\n"
    "source\thigh\thigh/High.cpp\n"
    "dep\thigh\tlow\n";

} // namespace

// Holds the tree this test is built from to its declared links and its own rules. It fails as soon
// as an include is added whose layer is not linked, and the message gives the number of problems
// and each of them.
TEST(LayoutCheck, TheTreeKeepsItsLayers)
{
    const std::vector<std::string> problems = CheckTree(TAVREL_SOURCE_ROOT, TAVREL_LAYOUT_MANIFEST, TreeRules());
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << Joined(problems);
}

// The order of the main folders, whatever the libraries declare (the rules
// themselves: TreeRules()).
TEST(LayoutCheck, TheMainFoldersKeepTheirOrder)
{
    // Needs the sources alone and no manifest, so a crossing of the order shows up here apart from
    // the link problems that CheckTree would list beside it.
    const std::vector<std::string> crossings = Tavrel::LayoutCheck::CheckFolderOrder(
        Tavrel::LayoutCheck::CollectIncludes(TAVREL_SOURCE_ROOT), TreeRules().order);
    EXPECT_TRUE(crossings.empty()) << Joined(crossings);
}

// Checks the same tree twice with one line changed in between, so whatever the second check
// reports comes from that line.
TEST(LayoutCheck, APlantedUpwardIncludeIsNamedWithItsFile)
{
    CScratchTree tree;
    tree.Write("low/Low.h", "#pragma once\n");
    // The include in angle brackets is there to be ignored: the check reads only the quoted ones.
    tree.Write("low/Low.cpp", "#include \"low/Low.h\"\n#include <vector>\n");
    tree.Write("high/High.h", "#pragma once\n#include \"low/Low.h\"\n");
    tree.Write("high/High.cpp", "#include \"high/High.h\"\n");
    // This has to be an ASSERT: if the tree had problems before the planting, the reports below
    // would prove nothing. The second check in the message runs only on failure.
    ASSERT_TRUE(tree.Check(kTwoLayers).empty()) << Joined(tree.Check(kTwoLayers));

    // The blanks before and after the hash are valid for the preprocessor, so the check must see
    // through them. The report expected below still spells the include in its plain form.
    tree.Write("low/Low.cpp", "#include \"low/Low.h\"\n  #  include \"high/High.h\"\n");
    // The include itself, and the circle it closes between the layers:
    // every report names the planted line.
    const std::vector<std::string> problems = tree.Check(kTwoLayers);
    // A layer is named by its target with its folder in brackets, hence "low (low)". The words
    // must stand in one problem, which ties the file, the include and both layers together.
    EXPECT_TRUE(Mentions(problems, {"low/Low.cpp: #include \"high/High.h\"", "low (low)", "does not depend on",
                                    "high (high)"}))
        << Joined(problems);
    EXPECT_TRUE(Mentions(problems, {"layers include each other in a circle"})) << Joined(problems);
    // High including low is what the manifest allows, so a report that named only high's files
    // would blame the wrong side of the circle.
    for (const std::string& problem : problems)
        EXPECT_NE(problem.find("low/Low.cpp"), std::string::npos) << problem;
}

// One row of the table below. The rows are written as aggregates, so the order of the fields
// matters, and a row that leaves out the last one gets empty rules.
struct SLayoutCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores only, as GoogleTest demands.
    const char* name;
    // Path and text of each file, the path relative to the scratch root.
    std::vector<std::pair<std::string, std::string>> files;
    // Lines of fields parted by tabs, in three kinds: "target" with name, type and CMake folder,
    // "source" with a target and one of its files, "dep" with a target and one it links. A linked
    // name need not be declared as a target: one case links GTest::gtest.
    std::string manifest;
    // Words one problem must all mention; empty when the tree must pass.
    std::vector<std::vector<std::string>> expected;
    // The rules besides the declared links.
    SRules rules = SRules();
};

class LayoutCases : public testing::TestWithParam<SLayoutCase>
{
};

// Builds the tree of one row, checks it once and compares. Each row has a scratch folder of its
// own, so rows do not see each other's files and can run in any order.
TEST_P(LayoutCases, ReportExactlyWhatBreaksTheLayers)
{
    const SLayoutCase& c = GetParam();
    CScratchTree tree;
    for (const auto& [path, text] : c.files)
        tree.Write(path, text);
    const std::vector<std::string> problems = tree.Check(c.manifest, c.rules);
    // The count is what proves that permitted includes stay unreported. In the hosting case four
    // includes are planted and three problems expected: audio/host including gui/ is the fourth,
    // and a report of it would make the count 4.
    EXPECT_EQ(problems.size(), c.expected.size()) << Joined(problems);
    // Nothing ties a row of words to a problem of its own, so two rows must not both fit the same
    // problem, or another could go unnoticed. Each row needs at least one word, because front()
    // names it in the message.
    for (const auto& words : c.expected)
        EXPECT_TRUE(Mentions(problems, words)) << "missing: " << words.front() << "\n" << Joined(problems);
}

// In the first case c links b and b links a, so c reaches a and may include a/A.h without naming a
// in a dep line. In the last case the allowed circle lists lib/a, lib/b and lib/c: the circle of a
// and b lies wholly inside the list and is excused, while that of c and d is reported because d is
// not on it. The function at the end names each test after its row, in place of GoogleTest's
// running index.
INSTANTIATE_TEST_SUITE_P(
    Trees, LayoutCases,
    testing::Values(
        SLayoutCase{"ThroughADependencyOfADependency",
                    {{"a/A.h", ""}, {"a/A.cpp", ""}, {"b/B.cpp", "#include \"a/A.h\""},
                     {"c/C.cpp", "#include \"a/A.h\"\n#include \"b/B.h\""}, {"b/B.h", ""}},
                    "target\ta\tSHARED_LIBRARY\ta\nsource\ta\ta/A.cpp\n"
                    "target\tb\tSTATIC_LIBRARY\tb\nsource\tb\tb/B.cpp\ndep\tb\ta\n"
                    "target\tc\tSHARED_LIBRARY\tc\nsource\tc\tc/C.cpp\ndep\tc\tb\n",
                    {}},
        SLayoutCase{"BesideTheFileAndUpwardsByDots",
                    {{"low/Low.cpp", "#include \"Near.h\"\n#include \"../high/High.h\""},
                     {"low/Near.h", ""}, {"high/High.h", ""}, {"high/High.cpp", ""}},
                    kTwoLayers,
                    {{"low/Low.cpp", "\"../high/High.h\"", "high/High.h"}}},
        SLayoutCase{"AHeaderOnlyFolderBelowALibraryIsItsOwn",
                    {{"low/detail/Detail.h", "#include \"high/High.h\""}, {"low/Low.cpp", ""},
                     {"high/High.h", ""}, {"high/High.cpp", ""}},
                    kTwoLayers,
                    {{"low/detail/Detail.h", "low (low)", "high/High.h"}}},
        SLayoutCase{"TestProgramsMayIncludeWhatTheyLinkAndNothingElse",
                    {{"low/Low.cpp", ""}, {"high/High.h", ""}, {"high/High.cpp", ""},
                     {"other/Other.h", ""}, {"other/Other.cpp", ""},
                     {"low/tests/LowTest.cpp", "#include \"high/High.h\"\n#include \"other/Other.h\""},
                     {"low/tests/support/Support.h", "#include \"low/Low.h\""}, {"low/Low.h", ""}},
                    std::string(kTwoLayers) +
                        "target\tother\tSHARED_LIBRARY\tother\nsource\tother\tother/Other.cpp\n"
                        "target\tlow_LowTest\tEXECUTABLE\tlow\nsource\tlow_LowTest\tlow/tests/LowTest.cpp\n"
                        "dep\tlow_LowTest\thigh\ndep\tlow_LowTest\tGTest::gtest\n",
                    {{"low/tests/LowTest.cpp", "\"other/Other.h\"", "the programs of low/tests"}}},
        SLayoutCase{"ATestHelperServesTheTestsOfEveryFolderAboveItsOwn",
                    {{"low/Low.h", ""}, {"low/Low.cpp", ""}, {"high/High.cpp", ""},
                     {"low/tests/support/Helper.h", "#include \"low/Low.h\""},
                     {"high/tests/support/HighHelper.h", "#include \"low/tests/support/Helper.h\""},
                     {"high/tests/HighTest.cpp", "#include \"low/tests/support/Helper.h\"\n"
                                                 "#include \"high/tests/support/HighHelper.h\""},
                     {"low/tests/LowTest.cpp", "#include \"high/tests/support/HighHelper.h\""}},
                    std::string(kTwoLayers) +
                        "target\thigh_HighTest\tEXECUTABLE\thigh\nsource\thigh_HighTest\thigh/tests/HighTest.cpp\n"
                        "dep\thigh_HighTest\thigh\n"
                        "target\tlow_LowTest\tEXECUTABLE\tlow\nsource\tlow_LowTest\tlow/tests/LowTest.cpp\n"
                        "dep\tlow_LowTest\tlow\n",
                    {{"low/tests/LowTest.cpp", "\"high/tests/support/HighHelper.h\"", "the test support of high"}}},
        SLayoutCase{"TestCodeServesTheTestsOfItsFolderAndAboveButNoLibrary",
                    {{"low/Low.cpp", ""}, {"low/tests/plugins/Probe.h", ""}, {"low/tests/plugins/Probe.cpp", ""},
                     {"high/tests/HighTest.cpp", "#include \"low/tests/plugins/Probe.h\""},
                     {"low/sub/tests/SubTest.cpp", "#include \"low/tests/plugins/Probe.h\""},
                     {"high/High.cpp", "#include \"low/tests/plugins/Probe.h\""}},
                    std::string(kTwoLayers) +
                        "target\tprobe\tMODULE_LIBRARY\tlow\nsource\tprobe\tlow/tests/plugins/Probe.cpp\n"
                        "target\thigh_HighTest\tEXECUTABLE\thigh\nsource\thigh_HighTest\thigh/tests/HighTest.cpp\n"
                        "dep\thigh_HighTest\thigh\n"
                        "target\tlow_SubTest\tEXECUTABLE\tlow\nsource\tlow_SubTest\tlow/sub/tests/SubTest.cpp\n",
                    {{"high/High.cpp", "\"low/tests/plugins/Probe.h\"", "the programs of low/tests/plugins"}}},
        SLayoutCase{"AProgramInALibrarysCMakeFolderHasItsOwnLinks",
                    {{"tools/host/Host.cpp", "#include \"effect/Effect.h\""}, {"tools/Main.cpp", "#include \"effect/Effect.h\""},
                     {"effect/Effect.h", ""}, {"effect/Effect.cpp", ""}},
                    "target\thost\tSHARED_LIBRARY\ttools\nsource\thost\ttools/host/Host.cpp\n"
                    "target\teffect\tSHARED_LIBRARY\teffect\nsource\teffect\teffect/Effect.cpp\n"
                    "target\tprogram\tEXECUTABLE\ttools\nsource\tprogram\ttools/Main.cpp\n"
                    "dep\tprogram\thost\ndep\tprogram\teffect\n",
                    {{"tools/host/Host.cpp", "host (tools)", "effect (effect)"}}},
        SLayoutCase{"AModuleCompilingALibrarysSourcesLeavesThemToTheLibrary",
                    {{"effect/Effect.cpp", "#include \"bridge/Bridge.h\""}, {"bridge/Bridge.h", ""},
                     {"bridge/Bridge.cpp", ""}},
                    "target\teffect\tSHARED_LIBRARY\teffect\nsource\teffect\teffect/Effect.cpp\n"
                    "target\tbridge\tSTATIC_LIBRARY\tbridge\nsource\tbridge\tbridge/Bridge.cpp\n"
                    "target\tplugin\tMODULE_LIBRARY\tbridge\nsource\tplugin\teffect/Effect.cpp\n"
                    "dep\tplugin\tbridge\ndep\tplugin\teffect\n",
                    {{"effect/Effect.cpp", "effect (effect)", "bridge (bridge)"}}},
        SLayoutCase{"AFileNoTargetOwns",
                    {{"low/Low.cpp", ""}, {"high/High.cpp", ""}, {"stray/Stray.h", ""}},
                    kTwoLayers,
                    {{"stray/Stray.h", "no library or program"}}},
        SLayoutCase{"LayersThatLinkEachOtherInACircle",
                    {{"a/A.h", ""}, {"a/A.cpp", "#include \"b/B.h\""}, {"b/B.h", ""}, {"b/B.cpp", "#include \"a/A.h\""}},
                    "target\ta\tSTATIC_LIBRARY\ta\nsource\ta\ta/A.cpp\ndep\ta\tb\n"
                    "target\tb\tSTATIC_LIBRARY\tb\nsource\tb\tb/B.cpp\ndep\tb\ta\n",
                    {{"layers include each other in a circle", "a (a)", "b (b)", "a/A.cpp includes \"b/B.h\"",
                      "b/B.cpp includes \"a/A.h\""}}},
        // The rules besides the links: each holds although the manifest
        // declares every link the planted includes would need.
        SLayoutCase{"TheGUIIncludesNothingOfTheAudioSide",
                    {{"gui/Widget.cpp", "#include \"audio/dsp/Stream.h\""}, {"audio/dsp/Stream.h", ""},
                     {"audio/dsp/Stream.cpp", ""}},
                    "target\taudio_dsp\tSHARED_LIBRARY\taudio/dsp\nsource\taudio_dsp\taudio/dsp/Stream.cpp\n"
                    "target\tgui\tSHARED_LIBRARY\tgui\nsource\tgui\tgui/Widget.cpp\ndep\tgui\taudio_dsp\n",
                    {{"gui/Widget.cpp: #include \"audio/dsp/Stream.h\"", "gui/ includes nothing of audio/"}},
                    TreeRules()},
        SLayoutCase{"TheDataModelIncludesNothingOfTheSkinEngine",
                    {{"datamodel/Param.cpp", "#include \"SkinEngine/model/Factory.h\""},
                     {"SkinEngine/model/Factory.h", ""}, {"SkinEngine/model/Factory.cpp", ""}},
                    "target\tskin_model\tSHARED_LIBRARY\tSkinEngine/model\n"
                    "source\tskin_model\tSkinEngine/model/Factory.cpp\n"
                    "target\tdatamodel\tSHARED_LIBRARY\tdatamodel\nsource\tdatamodel\tdatamodel/Param.cpp\n"
                    "dep\tdatamodel\tskin_model\n",
                    {{"datamodel/Param.cpp", "datamodel/ includes nothing of SkinEngine/"}},
                    TreeRules()},
        SLayoutCase{"HostingSitsAboveTheGUIAndTheSkinEngineAndBelowTheEditor",
                    {{"gui/Widget.h", ""}, {"gui/Widget.cpp", ""}, {"editor/Editor.h", ""}, {"editor/Editor.cpp", ""},
                     {"audio/host/Slot.h", ""},
                     {"audio/host/Slot.cpp", "#include \"gui/Widget.h\"\n#include \"editor/Editor.h\""},
                     {"audio/dsp/Stream.cpp", "#include \"gui/Widget.h\""},
                     {"SkinEngine/ui/Element.cpp", "#include \"audio/host/Slot.h\""}},
                    "target\tgui\tSHARED_LIBRARY\tgui\nsource\tgui\tgui/Widget.cpp\n"
                    "target\teditor\tSHARED_LIBRARY\teditor\nsource\teditor\teditor/Editor.cpp\n"
                    "target\taudio_host\tSHARED_LIBRARY\taudio/host\nsource\taudio_host\taudio/host/Slot.cpp\n"
                    "dep\taudio_host\tgui\ndep\taudio_host\teditor\n"
                    "target\taudio_dsp\tSHARED_LIBRARY\taudio/dsp\nsource\taudio_dsp\taudio/dsp/Stream.cpp\n"
                    "dep\taudio_dsp\tgui\n"
                    "target\tskin_ui\tSHARED_LIBRARY\tSkinEngine/ui\n"
                    "source\tskin_ui\tSkinEngine/ui/Element.cpp\ndep\tskin_ui\taudio_host\n",
                    {{"audio/host/Slot.cpp: #include \"editor/Editor.h\"", "audio/host/ includes nothing of editor/"},
                     {"audio/dsp/Stream.cpp: #include \"gui/Widget.h\"", "audio/ includes nothing of gui/"},
                     {"SkinEngine/ui/Element.cpp", "SkinEngine/ includes nothing of audio/host/"}},
                    TreeRules()},
        SLayoutCase{"SubFoldersOfOneLibraryInACircle",
                    {{"lib/a/A.h", ""}, {"lib/a/A.cpp", "#include \"lib/b/B.h\""}, {"lib/b/B.h", ""},
                     {"lib/b/B.cpp", "#include \"lib/a/A.h\""}, {"lib/c/C.cpp", "#include \"lib/a/A.h\""},
                     {"lib/a/tests/ATest.cpp", "#include \"lib/c/C.h\""}, {"lib/c/C.h", "#include \"lib/a/A.h\""}},
                    "target\tlib\tSHARED_LIBRARY\tlib\nsource\tlib\tlib/a/A.cpp\nsource\tlib\tlib/b/B.cpp\n"
                    "source\tlib\tlib/c/C.cpp\n"
                    "target\tlib_ATest\tEXECUTABLE\tlib\nsource\tlib_ATest\tlib/a/tests/ATest.cpp\n"
                    "dep\tlib_ATest\tlib\n",
                    // c is below a alone, and a's tests do not count.
                    {{"sub-folders of lib (lib) include each other in a circle", "lib/a;", "lib/b;",
                      "lib/a/A.cpp includes \"lib/b/B.h\"", "lib/b/B.cpp includes \"lib/a/A.h\""}},
                    TreeRules()},
        SLayoutCase{"AnAllowedSubFolderCircleExcusesItsOwnFoldersAlone",
                    {{"lib/a/A.h", ""}, {"lib/a/A.cpp", "#include \"lib/b/B.h\""}, {"lib/b/B.h", ""},
                     {"lib/b/B.cpp", "#include \"lib/a/A.h\""}, {"lib/c/C.h", ""},
                     {"lib/c/C.cpp", "#include \"lib/d/D.h\""}, {"lib/d/D.h", ""},
                     {"lib/d/D.cpp", "#include \"lib/c/C.h\""}},
                    "target\tlib\tSHARED_LIBRARY\tlib\nsource\tlib\tlib/a/A.cpp\nsource\tlib\tlib/b/B.cpp\n"
                    "source\tlib\tlib/c/C.cpp\nsource\tlib\tlib/d/D.cpp\n",
                    {{"sub-folders of lib (lib) include each other in a circle", "lib/c;", "lib/d;"}},
                    SRules{{}, {{{"lib/a", "lib/b", "lib/c"}, "a and b are being put in one order"}}}}),
    [](const testing::TestParamInfo<SLayoutCase>& info) { return std::string(info.param.name); });

// The two stray files belong to no layer, so if build/ or .git/ were read, each would be reported
// as a file without an owner; the empty result shows they are skipped.
TEST(LayoutCheck, BuildTreesHiddenFoldersAndForeignIncludesAreNotChecked)
{
    CScratchTree tree;
    // Both names are quoted, so they are read, but neither is found beside low/Low.cpp or from the
    // root, and such includes are passed over.
    tree.Write("low/Low.cpp", "#include \"generated/Parser.h\"\n#include \"stdio.h\"\n");
    tree.Write("high/High.cpp", "");
    tree.Write("build/default/stray.cpp", "#include \"high/High.cpp\"\n");
    tree.Write(".git/hooks/x.c", "");
    EXPECT_TRUE(tree.Check(kTwoLayers).empty()) << Joined(tree.Check(kTwoLayers));
}

TEST(LayoutCheck, AManifestLineOfNoKnownKindFailsTheRead)
{
    CLayout layout;
    std::string error;
    EXPECT_FALSE(layout.ReadManifest("target\ta\tSHARED_LIBRARY\ta\nsauce\ta\ta/A.cpp\n", error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    // A manifest that cannot be read must give exactly one problem. An empty list would pass for a
    // tree in order, and the command-line program would exit with 0.
    EXPECT_EQ(CheckTree("/nonexistent", "/nonexistent/manifest.txt").size(), 1u);
}

// Asks for owners straight from a manifest. The files named need not exist, since ownership
// follows from the folders in the target and source lines.
TEST(LayoutCheck, OwnersFollowTheStrongestClaimOfTheDeepestFolder)
{
    CLayout layout;
    std::string error;
    ASSERT_TRUE(layout.ReadManifest("target\thost\tSHARED_LIBRARY\ttools\nsource\thost\ttools/host/Host.cpp\n"
                                    "target\tprogram\tEXECUTABLE\ttools\nsource\tprogram\ttools/Main.cpp\n"
                                    "target\tobjects\tOBJECT_LIBRARY\tgui\nsource\tobjects\tgui/macos/View.cpp\n"
                                    "target\tgui\tSHARED_LIBRARY\tgui\ndep\tgui\tobjects\n",
                                    error))
        << error;
    // The source in tools/host gives host a strong claim on that folder, and it is the deepest
    // claimed folder above the header.
    EXPECT_EQ(layout.OwnerOf("tools/host/Host.h"), "host (tools)");
    // Two claims meet in tools: host's weak one, from its CMake folder, and the program's, from a
    // source lying directly there. The program's is the stronger and wins.
    EXPECT_EQ(layout.OwnerOf("tools/Main.h"), "the programs of tools");
    // The library gui has no sources of its own and links the object library, so the two form one
    // layer that carries both names.
    EXPECT_EQ(layout.OwnerOf("gui/macos/View.h"), "gui+objects (gui)");
    // No source lies directly in gui, so here the weak claim from the CMake folder decides;
    // without it a header-only folder would have no owner.
    EXPECT_EQ(layout.OwnerOf("gui/Widget.h"), "gui+objects (gui)");
    // No folder above this file is claimed, and the empty name says so; a check of a tree reports
    // such a file as belonging to no library or program.
    EXPECT_EQ(layout.OwnerOf("elsewhere/X.h"), "");
}

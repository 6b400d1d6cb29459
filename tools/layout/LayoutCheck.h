#pragma once

// The layout check: every folder of the tree is one layer, and a file may
// include only what the library or program it belongs to links, directly or
// through the libraries it links in turn.
//
// The build writes what it declares into a manifest (cmake/Layout.cmake):
// each target with its folder, its sources and the targets it links. From
// that the check knows which layer owns each folder:
// - a library owns the folders that hold its sources, strongly, and the
//   folder of its CMakeLists, weakly (a header-only folder below it is
//   still its own);
// - the programs and modules built from sources of one folder (the test
//   programs of a tests/ folder, a tool's program) own that folder
//   together, with the union of what they link, unless those sources belong
//   to a library;
// - a file belongs to the owner of the deepest folder above it that has
//   one, the stronger claim winning in one folder (between two libraries,
//   the one with more of its sources in that folder);
// - a shared library made of an object library's objects is one layer with
//   it;
// - the test support of a folder X (X/tests/support/ and below) is a layer
//   of its own just above X: it may include what the programs and libraries
//   built from X/tests link, and every layer that reaches the library
//   owning X may include it, so a test helper serves the tests of every
//   folder above its own; in the same way, any test code of X (a test
//   plug-in's probe header, say) serves the test code of X and its
//   sub-folders and of every layer that reaches X's library.
//
// Then it reads every `#include "…"` of the C and C++ files under the root
// (tests and benchmarks included; build trees and hidden folders left out),
// resolves it beside the including file first and from the root second, and
// reports:
// - an include of a file whose layer the including file's layer does not
//   depend on;
// - library layers that include each other in a circle (which their links
//   allow only where static libraries link each other);
// - files that no layer owns.
// Includes that resolve to no file of the tree (the system's, generated
// ones) are not checked.
//
// Besides the declared links, two kinds of rules hold whatever a library
// links (TreeRules() gives this tree's):
// - the fixed order of the main folders: files under one folder include
//   nothing under the folders it must never build on;
// - the sub-folders of one library include each other in no circle (the
//   files of tests/ folders aside), but for the circles a rule allows, each
//   with its reason.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tavrel {
namespace LayoutCheck {

// One quoted include of the tree that names a file of the tree.
struct SInclude
{
    std::string file;     // the including file, relative to the root
    std::string include;  // the text between the quotes
    std::string resolved; // the included file, relative to the root
};

// Every such include of the tree under `root`, file by file in order.
std::vector<SInclude> CollectIncludes(const std::string& root);

// One rule of the main folders' order: no file under `from`, outside the
// folders `besides`, includes a file under any of `never`; with
// `testsAside`, the files of tests/ folders under `from` may.
struct SFolderRule
{
    std::string from;
    std::vector<std::string> besides;
    std::vector<std::string> never;
    bool testsAside = false;
};

// Sub-folders of one library allowed to include each other in a circle: a
// circle is allowed when every folder of it is one of `folders`.
struct SAllowedCircle
{
    std::vector<std::string> folders;
    std::string reason;
};

struct SRules
{
    std::vector<SFolderRule> order;
    std::vector<SAllowedCircle> circles;
};

// The rules of this tree: the order of the main folders as the README's
// Layout gives it, and the sub-folder circles allowed for now.
const SRules& TreeRules();

// The includes that break a rule of the order, one sentence each.
std::vector<std::string> CheckFolderOrder(const std::vector<SInclude>& includes, const std::vector<SFolderRule>& rules);

class CLayout
{
public:
    // Reads a manifest's text. False, with a message naming the line, when
    // a line is not one of the three kinds.
    bool ReadManifest(const std::string& text, std::string& error);

    // Every problem of the tree under `root`, one sentence each, naming the
    // file and the include; empty when the tree keeps its layers and the
    // rules.
    std::vector<std::string> Check(const std::string& root, const SRules& rules = SRules());

    // The layer that owns a file (a path relative to the root), as the
    // problems name it; empty when none does.
    std::string OwnerOf(const std::string& file) const;

private:
    struct STarget
    {
        std::string type;
        std::string folder;
        std::vector<std::string> sources;
        std::vector<std::string> deps;
    };
    struct SUnit
    {
        std::string name;
        std::set<std::string> targets;
        std::set<int> deps;
        bool library = false;
        // For a test support layer: the library layer it sits on, or -1.
        int supportedLayer = -1;
    };
    struct SClaim
    {
        int strength = -1;
        int unit = -1;
    };

    void Build();
    void ComputeReach();
    int AddSupportUnit(const std::string& prefix);
    int UnitOf(const std::string& file) const;
    int LibraryOwnerOf(const std::string& folder) const;
    bool MayInclude(int unit, int other, const std::string& file, const std::string& included) const;
    int AddUnit(const std::string& name);

    std::map<std::string, STarget> m_targets;
    std::vector<SUnit> m_units;
    std::map<std::string, SClaim> m_claims;
    // The strongest claim of a library on each folder it claims.
    std::map<std::string, SClaim> m_libraryClaims;
    // Test support layers by their folder ("X/tests/support").
    std::map<std::string, int> m_supportUnits;
    // What each unit may include: itself and everything it reaches.
    std::vector<std::set<int>> m_reach;
};

// Reads the manifest file and checks the tree; the problems, or one line
// saying why the manifest could not be read.
std::vector<std::string> CheckTree(const std::string& root, const std::string& manifestPath,
                                   const SRules& rules = SRules());

} // namespace LayoutCheck
} // namespace Tavrel

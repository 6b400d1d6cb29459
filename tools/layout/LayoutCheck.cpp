#include "tools/layout/LayoutCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace Tavrel {
namespace LayoutCheck {

namespace {

// How firmly a layer holds a folder; the stronger claim wins in one folder.
enum EStrength
{
    kCMakeFolder = 0,   // the folder of a library's CMakeLists
    kProgramSources = 1, // a folder of sources that programs build
    kLibrarySources = 2, // a folder of a library's sources
};

bool IsLibrary(const std::string& type)
{
    return type == "SHARED_LIBRARY" || type == "STATIC_LIBRARY" || type == "OBJECT_LIBRARY" ||
           type == "INTERFACE_LIBRARY";
}

bool IsProgram(const std::string& type)
{
    return type == "EXECUTABLE" || type == "MODULE_LIBRARY";
}

// "a/./b/../c" → "a/c"; a path that climbs above the root keeps its "..".
std::string Normalize(const std::string& path)
{
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else
            parts.push_back(part);
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// The folder of a path relative to the root; "" for the root itself.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// True when `path` lies in `folder` or below ("" is the root, above all).
bool IsInside(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool IsSourceFile(const fs::path& path)
{
    static const char* const kExtensions[] = {".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inc", ".ipp"};
    const std::string ext = path.extension().string();
    return std::find_if(std::begin(kExtensions), std::end(kExtensions),
                        [&](const char* e) { return ext == e; }) != std::end(kExtensions);
}

// The quoted includes of a file, in order.
std::vector<std::string> QuotedIncludes(const fs::path& file)
{
    std::vector<std::string> includes;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#')
            continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0)
            continue;
        i = line.find_first_not_of(" \t", i + 7);
        if (i == std::string::npos || line[i] != '"')
            continue;
        const std::size_t end = line.find('"', i + 1);
        if (end != std::string::npos && end > i + 1)
            includes.push_back(line.substr(i + 1, end - i - 1));
    }
    return includes;
}

bool IsFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The groups of nodes that reach each other (Tarjan), each of two or more.
std::vector<std::vector<int>> Circles(const std::vector<std::set<int>>& edges)
{
    const int n = static_cast<int>(edges.size());
    std::vector<int> index(n, -1), low(n, 0), stack;
    std::vector<bool> onStack(n, false);
    std::vector<std::vector<int>> circles;
    int next = 0;
    std::function<void(int)> visit = [&](int v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack[v] = true;
        for (int w : edges[v]) {
            if (index[w] < 0) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack[w]) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] == index[v]) {
            std::vector<int> group;
            int w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = false;
                group.push_back(w);
            } while (w != v);
            if (group.size() > 1) {
                std::sort(group.begin(), group.end());
                circles.push_back(group);
            }
        }
    };
    for (int v = 0; v < n; ++v)
        if (index[v] < 0)
            visit(v);
    return circles;
}

} // namespace

bool CLayout::ReadManifest(const std::string& text, std::string& error)
{
    m_targets.clear();
    std::stringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            fields.push_back(cell);
        const bool known = (fields.size() == 4 && fields[0] == "target") ||
                           (fields.size() == 3 && (fields[0] == "source" || fields[0] == "dep"));
        if (!known) {
            error = "manifest line " + std::to_string(number) + " is not a target, source or dep line: " + line;
            return false;
        }
        STarget& target = m_targets[fields[1]];
        if (fields[0] == "target") {
            target.type = fields[2];
            target.folder = fields[3] == "." ? std::string() : Normalize(fields[3]);
        } else if (fields[0] == "source") {
            target.sources.push_back(Normalize(fields[2]));
        } else {
            target.deps.push_back(fields[2]);
        }
    }
    Build();
    return true;
}

int CLayout::AddUnit(const std::string& name)
{
    for (std::size_t i = 0; i < m_units.size(); ++i)
        if (m_units[i].name == name)
            return static_cast<int>(i);
    m_units.push_back(SUnit{name, {}, {}, false, -1});
    return static_cast<int>(m_units.size()) - 1;
}

void CLayout::Build()
{
    m_units.clear();
    m_claims.clear();
    m_libraryClaims.clear();
    m_supportUnits.clear();

    // How many of a library's sources lie in one folder: between two
    // libraries claiming a folder equally, the one with more there wins.
    std::map<std::pair<int, std::string>, int> weight;
    auto claim = [&](std::map<std::string, SClaim>& claims, const std::string& folder, int strength, int unit) {
        SClaim& c = claims[folder];
        const bool heavier = c.strength == strength && c.unit != unit &&
                             weight[{unit, folder}] > weight[{c.unit, folder}];
        if (c.strength < strength || heavier)
            c = SClaim{strength, unit};
    };

    // A shared library made of an object library's objects is its layer.
    std::map<std::string, std::string> layerOf;
    for (const auto& [name, target] : m_targets)
        layerOf[name] = name;
    for (const auto& [name, target] : m_targets) {
        if (target.type != "SHARED_LIBRARY" && target.type != "STATIC_LIBRARY")
            continue;
        for (const std::string& dep : target.deps) {
            auto found = m_targets.find(dep);
            if (found != m_targets.end() && found->second.type == "OBJECT_LIBRARY" &&
                found->second.folder == target.folder && target.sources.empty())
                layerOf[dep] = name;
        }
    }

    // Libraries first: a source a library builds is the library's, whoever
    // else compiles it too.
    std::map<std::string, int> libraryUnits; // layer target → unit
    std::set<std::string> librarySources;
    for (const auto& [name, target] : m_targets) {
        if (!IsLibrary(target.type))
            continue;
        const std::string& layer = layerOf[name];
        auto found = libraryUnits.find(layer);
        const int unit = found != libraryUnits.end() ? found->second : (libraryUnits[layer] = AddUnit("library " + layer));
        m_units[unit].library = true;
        m_units[unit].targets.insert(name);
        for (const std::string& source : target.sources) {
            librarySources.insert(source);
            if (IsInside(source, target.folder))
                ++weight[{unit, FolderOf(source)}];
        }
    }
    for (const auto& [name, target] : m_targets) {
        if (!IsLibrary(target.type))
            continue;
        const int unit = libraryUnits[layerOf[name]];
        for (auto* claims : {&m_claims, &m_libraryClaims}) {
            claim(*claims, target.folder, kCMakeFolder, unit);
            for (const std::string& source : target.sources)
                if (IsInside(source, target.folder))
                    claim(*claims, FolderOf(source), kLibrarySources, unit);
        }
    }
    // A library layer is named by its targets and its CMake folder.
    for (const auto& [layer, unit] : libraryUnits) {
        std::string names;
        for (const std::string& t : m_units[unit].targets)
            names += (names.empty() ? "" : "+") + t;
        const std::string& folder = m_targets[layer].folder;
        m_units[unit].name = names + " (" + (folder.empty() ? std::string(".") : folder) + ")";
    }

    // Programs: the folders of their own sources.
    for (const auto& [name, target] : m_targets) {
        if (!IsProgram(target.type))
            continue;
        for (const std::string& source : target.sources) {
            if (librarySources.count(source) != 0)
                continue;
            const std::string folder = FolderOf(source);
            const int unit = AddUnit("the programs of " + (folder.empty() ? std::string(".") : folder));
            m_units[unit].targets.insert(name);
            claim(m_claims, folder, kProgramSources, unit);
        }
    }

    // What each unit links, as units.
    for (auto& unit : m_units) {
        for (const std::string& t : unit.targets) {
            for (const std::string& dep : m_targets[t].deps) {
                auto found = m_targets.find(dep);
                if (found == m_targets.end() || !IsLibrary(found->second.type))
                    continue;
                unit.deps.insert(libraryUnits[layerOf[dep]]);
            }
        }
    }
    ComputeReach();
}

void CLayout::ComputeReach()
{
    m_reach.assign(m_units.size(), {});
    for (std::size_t u = 0; u < m_units.size(); ++u) {
        std::vector<int> todo{static_cast<int>(u)};
        std::set<int>& reach = m_reach[u];
        while (!todo.empty()) {
            const int v = todo.back();
            todo.pop_back();
            if (!reach.insert(v).second)
                continue;
            for (int w : m_units[v].deps)
                todo.push_back(w);
        }
    }
}

namespace {

// "X/tests/support" for a file in a folder's test support, else "".
std::string SupportFolderOf(const std::string& file)
{
    const std::string mark = "tests/support/";
    for (std::size_t at = file.find(mark); at != std::string::npos; at = file.find(mark, at + 1))
        if (at == 0 || file[at - 1] == '/')
            return file.substr(0, at + mark.size() - 1);
    return std::string();
}

// True for a file under a tests folder; `owner` is the folder the tests
// are of ("Y" for "Y/tests/…", "" for "tests/…" at the root).
bool IsTestCode(const std::string& file, std::string& owner)
{
    const std::string mark = "tests/";
    for (std::size_t at = file.find(mark); at != std::string::npos; at = file.find(mark, at + 1))
    {
        if (at == 0 || file[at - 1] == '/')
        {
            owner = at == 0 ? std::string() : file.substr(0, at - 1);
            return true;
        }
    }
    return false;
}

} // namespace

int CLayout::AddSupportUnit(const std::string& prefix)
{
    auto found = m_supportUnits.find(prefix);
    if (found != m_supportUnits.end())
        return found->second;
    // prefix is "X/tests/support"; the tests are "X/tests".
    const std::string tests = FolderOf(prefix);
    const std::string owner = FolderOf(tests);
    const int unit = AddUnit("the test support of " + (owner.empty() ? std::string(".") : owner));
    m_supportUnits[prefix] = unit;
    m_units[unit].supportedLayer = LibraryOwnerOf(owner);
    if (m_units[unit].supportedLayer >= 0)
        m_units[unit].deps.insert(m_units[unit].supportedLayer);
    // It may include what everything built from the folder's tests links.
    for (const auto& [name, target] : m_targets) {
        const bool buildsTests =
            std::any_of(target.sources.begin(), target.sources.end(),
                        [&](const std::string& source) { return IsInside(source, tests); });
        if (!buildsTests)
            continue;
        for (const std::string& dep : target.deps) {
            auto t = m_targets.find(dep);
            if (t == m_targets.end() || !IsLibrary(t->second.type))
                continue;
            for (std::size_t u = 0; u < m_units.size(); ++u)
                if (m_units[u].library && m_units[u].targets.count(dep) != 0)
                    m_units[unit].deps.insert(static_cast<int>(u));
        }
    }
    return unit;
}

int CLayout::LibraryOwnerOf(const std::string& folder) const
{
    std::string f = folder;
    for (;;) {
        auto found = m_libraryClaims.find(f);
        if (found != m_libraryClaims.end())
            return found->second.unit;
        if (f.empty())
            return -1;
        f = FolderOf(f);
    }
}

int CLayout::UnitOf(const std::string& file) const
{
    const std::string support = SupportFolderOf(file);
    if (!support.empty()) {
        auto found = m_supportUnits.find(support);
        if (found != m_supportUnits.end())
            return found->second;
    }
    std::string folder = FolderOf(file);
    for (;;) {
        auto found = m_claims.find(folder);
        if (found != m_claims.end())
            return found->second.unit;
        if (folder.empty())
            return -1;
        folder = FolderOf(folder);
    }
}

bool CLayout::MayInclude(int unit, int other, const std::string& file, const std::string& included) const
{
    if (unit == other || m_reach[unit].count(other) != 0)
        return true;
    const int supported = m_units[other].supportedLayer;
    if (supported >= 0 && m_reach[unit].count(supported) != 0)
        return true;
    // Test code serves the test code of its own folder and below, and of
    // every folder that builds on that folder's library; library code never
    // includes test code.
    std::string owner, ignored;
    if (!IsTestCode(included, owner) || !IsTestCode(file, ignored))
        return false;
    if (owner.empty() || IsInside(file, owner))
        return true;
    const int library = LibraryOwnerOf(owner);
    return library >= 0 && m_reach[unit].count(library) != 0;
}

std::string CLayout::OwnerOf(const std::string& file) const
{
    const int unit = UnitOf(Normalize(file));
    return unit < 0 ? std::string() : m_units[unit].name;
}

namespace {

// The C and C++ files of the tree, relative to the root and in order; build
// trees and hidden folders are not the tree's own code.
bool SourceFiles(const fs::path& root, std::vector<std::string>& files, std::string& error)
{
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec), end;
    if (ec) {
        error = "cannot read the tree at " + root.string() + ": " + ec.message();
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec)
            break;
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (it->is_directory(ec)) {
            const bool top = it.depth() == 0;
            if (name[0] == '.' || (top && name.compare(0, 5, "build") == 0))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && IsSourceFile(path))
            files.push_back(fs::relative(path, root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return true;
}

// The quoted includes of one file that name a file of the tree, resolved
// beside the file first and from the root second.
std::vector<SInclude> TreeIncludes(const fs::path& root, const std::string& file)
{
    std::vector<SInclude> found;
    for (const std::string& include : QuotedIncludes(root / file)) {
        std::string resolved = Normalize(FolderOf(file) + "/" + include);
        if (!IsFile(root / resolved))
            resolved = Normalize(include);
        if (resolved.compare(0, 3, "../") != 0 && IsFile(root / resolved))
            found.push_back(SInclude{file, include, resolved});
    }
    return found;
}

} // namespace

std::vector<SInclude> CollectIncludes(const std::string& root)
{
    std::vector<std::string> files;
    std::string error;
    std::vector<SInclude> includes;
    if (!SourceFiles(root, files, error))
        return includes;
    for (const std::string& file : files)
        for (SInclude& include : TreeIncludes(root, file))
            includes.push_back(std::move(include));
    return includes;
}

namespace {

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool IsInTests(const std::string& file)
{
    std::string owner;
    return IsTestCode(file, owner);
}

// One sentence for a circle: the heading, the names of its members, then
// the include that makes each edge between them.
std::string CircleReport(const std::string& heading, const std::vector<int>& circle,
                         const std::vector<std::string>& names, const std::vector<std::set<int>>& edges,
                         const std::map<std::pair<int, int>, std::string>& examples)
{
    std::string text = heading;
    for (int v : circle)
        text += " " + names[v] + ";";
    for (int v : circle)
        for (int w : edges[v])
            if (std::find(circle.begin(), circle.end(), w) != circle.end())
                text += " " + examples.at({v, w}) + ";";
    text.pop_back();
    return text;
}

} // namespace

const SRules& TreeRules()
{
    // The order of the README's Layout: the toolkit knows nothing of
    // skins, hosting or the editor; the audio side nothing of the GUI but
    // for the hosting of other plug-ins, which sits above the GUI and the
    // skin engine and below the editor; the data model nothing of skins;
    // the host bridge nothing of the product; the platform's stand-ins
    // nothing of the framework above them (their tests may drive it).
    static const SRules rules = {
        {
            {"gui/", {}, {"audio/", "SkinEngine/", "editor/"}, false},
            {"datamodel/", {}, {"SkinEngine/"}, false},
            {"SkinEngine/", {}, {"audio/host/", "editor/"}, false},
            {"audio/", {"audio/host/"}, {"gui/", "SkinEngine/", "editor/", "effect/"}, false},
            {"audio/host/", {}, {"editor/", "effect/"}, false},
            {"formats/", {}, {"effect/"}, false},
            {"platform/",
             {},
             {"foundation/", "serialization/", "math/", "datamodel/", "graphics/", "gui/", "script/", "SkinEngine/",
              "audio/", "effect/", "formats/", "editor/", "tools/"},
             true},
        },
        {
            {{"gui", "gui/macos"},
             "one layer by design: the toolkit's adapter, custom widget and windows derive from the native "
             "layer's classes, which derive from the toolkit's roots"},
        },
    };
    return rules;
}

std::vector<std::string> CheckFolderOrder(const std::vector<SInclude>& includes, const std::vector<SFolderRule>& rules)
{
    std::vector<std::string> problems;
    for (const SInclude& include : includes) {
        for (const SFolderRule& rule : rules) {
            if (!StartsWith(include.file, rule.from))
                continue;
            if (std::any_of(rule.besides.begin(), rule.besides.end(),
                            [&](const std::string& b) { return StartsWith(include.file, b); }))
                continue;
            if (rule.testsAside && IsInTests(include.file))
                continue;
            for (const std::string& never : rule.never)
                if (StartsWith(include.resolved, never))
                    problems.push_back(include.file + ": #include \"" + include.include + "\": " + rule.from +
                                       " includes nothing of " + never + " in the order of the main folders, "
                                       "whatever it links (" + include.resolved + ")");
        }
    }
    return problems;
}

std::vector<std::string> CLayout::Check(const std::string& root, const SRules& rules)
{
    std::vector<std::string> problems;
    const fs::path rootPath(root);
    std::vector<std::string> files;
    std::string error;
    if (!SourceFiles(rootPath, files, error)) {
        problems.push_back(error);
        return problems;
    }

    // Test support layers exist where their files do.
    for (const std::string& file : files) {
        const std::string support = SupportFolderOf(file);
        if (!support.empty())
            AddSupportUnit(support);
    }
    ComputeReach();

    // Include edges between library layers, each with the first include
    // that makes it, for the circle report.
    std::vector<std::set<int>> edges(m_units.size());
    std::map<std::pair<int, int>, std::string> examples;
    // Include edges between the sub-folders of each library (tests aside),
    // folders numbered in `folders`, with the library of each.
    std::vector<std::string> folders;
    std::map<std::string, int> folderIndex;
    std::vector<int> folderLibrary;
    std::vector<std::set<int>> folderEdges;
    std::map<std::pair<int, int>, std::string> folderExamples;
    auto folderNode = [&](const std::string& folder, int library) {
        auto found = folderIndex.find(folder);
        if (found != folderIndex.end())
            return found->second;
        folders.push_back(folder);
        folderLibrary.push_back(library);
        folderEdges.emplace_back();
        return folderIndex[folder] = static_cast<int>(folders.size()) - 1;
    };
    std::vector<SInclude> includes;

    for (const std::string& file : files) {
        const int unit = UnitOf(file);
        if (unit < 0) {
            problems.push_back(file + ": no library or program of the build owns its folder");
            continue;
        }
        for (const SInclude& found : TreeIncludes(rootPath, file)) {
            const std::string& include = found.include;
            const std::string& resolved = found.resolved;
            includes.push_back(found);
            const int other = UnitOf(resolved);
            const std::string example = file + " includes \"" + include + "\"";
            if (other == unit && m_units[unit].library && !IsInTests(file) && !IsInTests(resolved) &&
                FolderOf(file) != FolderOf(resolved)) {
                const int from = folderNode(FolderOf(file), unit);
                const int to = folderNode(FolderOf(resolved), unit);
                if (folderEdges[from].insert(to).second)
                    folderExamples[{from, to}] = example;
            }
            if (other < 0 || other == unit)
                continue;
            if (!MayInclude(unit, other, file, resolved))
                problems.push_back(file + ": #include \"" + include + "\": " + m_units[unit].name +
                                   " does not depend on " + m_units[other].name + ", which holds " + resolved);
            // Circles among tests and programs harm no layer; those among
            // libraries do.
            if (m_units[unit].library && m_units[other].library && edges[unit].insert(other).second)
                examples[{unit, other}] = example;
        }
    }

    std::vector<std::string> unitNames;
    for (const SUnit& u : m_units)
        unitNames.push_back(u.name);
    for (const std::vector<int>& circle : Circles(edges))
        problems.push_back(CircleReport("layers include each other in a circle:", circle, unitNames, edges, examples));

    // Folders of one library only ever link each other: every circle is
    // one library's.
    for (const std::vector<int>& circle : Circles(folderEdges)) {
        const bool allowed = std::any_of(rules.circles.begin(), rules.circles.end(), [&](const SAllowedCircle& a) {
            return std::all_of(circle.begin(), circle.end(), [&](int v) {
                return std::find(a.folders.begin(), a.folders.end(), folders[v]) != a.folders.end();
            });
        });
        if (allowed)
            continue;
        problems.push_back(CircleReport("sub-folders of " + m_units[folderLibrary[circle.front()]].name +
                                            " include each other in a circle:",
                                        circle, folders, folderEdges, folderExamples));
    }

    for (std::string& problem : CheckFolderOrder(includes, rules.order))
        problems.push_back(std::move(problem));
    return problems;
}

std::vector<std::string> CheckTree(const std::string& root, const std::string& manifestPath, const SRules& rules)
{
    std::ifstream in(manifestPath);
    if (!in)
        return {"cannot read the layout manifest " + manifestPath};
    std::stringstream text;
    text << in.rdbuf();
    CLayout layout;
    std::string error;
    if (!layout.ReadManifest(text.str(), error))
        return {error};
    return layout.Check(root, rules);
}

} // namespace LayoutCheck
} // namespace Tavrel

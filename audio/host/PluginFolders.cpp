/*
 * Works out which Linux folders may hold plug-ins of two formats and collects the module paths
 * beneath a list of folders. A format's folder list comes from its environment variable or, when
 * that names none, from fixed places under the home folder and the system. A search goes through
 * its folders in the given order, each depth first and by sorted name. One CWalk serves the whole
 * search, so the module limit and the check for duplicates span all its folders.
 */
#include "audio/host/PluginFolders.h"

#include "platform/folders/StandardFolders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace Tavrel {
namespace Audio {
namespace PluginHost {

namespace {

// The text must be longer than the ending: "a.vst3" matches ".vst3", but a folder named just
// ".vst3" does not and is searched like any other.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> FoldersFrom(const char* variable, const std::vector<const char*>& homeFolders,
                                     const std::vector<const char*>& systemFolders)
{
    std::vector<std::string> folders = SplitFolderList(std::getenv(variable));
    // One named folder is enough to replace all the defaults; a variable that is unset, empty or
    // only colons leaves them in force.
    if (!folders.empty())
        return folders;
    std::string home;
    if (Platform::FindStandardFolder(Platform::kFolderUserHome, home))
        for (const char* name : homeFolders)
            folders.push_back(home + "/" + name);
    for (const char* folder : systemFolders)
        folders.push_back(folder);
    return folders;
}

enum EKind
{
    kVST,
    kVST3
};

struct CWalk
{
    EKind kind;
    std::vector<std::string> found;
    std::set<std::string> seen; // resolved places
};

void Add(CWalk& walk, const std::string& path)
{
    if (static_cast<int>(walk.found.size()) >= kMaxModules)
        return;
    // Paths that resolve to one place count once, and the first one met is kept, unresolved. If
    // resolving fails, the path itself is the key.
    char* real = realpath(path.c_str(), nullptr);
    const std::string key = real != nullptr ? real : path;
    std::free(real);
    if (walk.seen.insert(key).second)
        walk.found.push_back(path);
}

void Walk(CWalk& walk, const std::string& folder, int depth)
{
    if (depth > kMaxFolderDepth || static_cast<int>(walk.found.size()) >= kMaxModules)
        return;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    // Names are gathered and the folder closed before descending, so recursion holds no folders
    // open. Sorting makes the result, and which duplicate wins, independent of readdir's order.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const std::string path = folder + "/" + name;
        struct stat own;
        struct stat target;
        // lstat describes the entry and stat what it leads to; a dangling link fails here and is
        // skipped.
        if (lstat(path.c_str(), &own) != 0 || stat(path.c_str(), &target) != 0)
            continue;
        const bool isFolder = S_ISDIR(target.st_mode);
        const bool isFile = S_ISREG(target.st_mode);
        if (walk.kind == kVST3)
        {
            // A linked module is accepted, but a linked folder is not entered, which keeps link
            // cycles out of the walk.
            if (EndsWith(name, ".vst3") && (isFolder || isFile))
                Add(walk, path);
            else if (isFolder && !S_ISLNK(own.st_mode))
                Walk(walk, path, depth + 1);
            continue;
        }
        if (isFolder && EndsWith(name, ".vst3"))
            continue; // the other format's bundle
        if (isFolder && EndsWith(name, ".vst"))
            Add(walk, path);
        else if (isFile && EndsWith(name, ".so"))
            Add(walk, path);
        else if (isFolder && !S_ISLNK(own.st_mode))
            Walk(walk, path, depth + 1);
    }
}

std::vector<std::string> Find(EKind kind, const std::vector<std::string>& folders)
{
    CWalk walk{kind, {}, {}};
    for (const std::string& folder : folders)
    {
        std::string trimmed = folder;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        Walk(walk, trimmed, 0);
    }
    return walk.found;
}

} // namespace

std::vector<std::string> SplitFolderList(const char* list)
{
    std::vector<std::string> folders;
    if (list == nullptr)
        return folders;
    std::string current;
    for (const char* c = list;; ++c)
    {
        // The terminator also ends a piece, so "/a::/b" gives "/a" and "/b".
        if (*c == ':' || *c == '\0')
        {
            if (!current.empty())
                folders.push_back(current);
            current.clear();
            if (*c == '\0')
                break;
        }
        else
            current += *c;
    }
    return folders;
}

std::vector<std::string> GetLinuxVSTFolders()
{
    return FoldersFrom("VST_PATH", {".vst", ".lxvst"},
                       {"/usr/local/lib/vst", "/usr/local/lib/lxvst", "/usr/lib/vst", "/usr/lib/lxvst"});
}

std::vector<std::string> GetLinuxVST3Folders()
{
    return FoldersFrom("VST3_PATH", {".vst3"}, {"/usr/local/lib/vst3", "/usr/lib/vst3"});
}

std::vector<std::string> FindVSTModules(const std::vector<std::string>& folders) { return Find(kVST, folders); }

std::vector<std::string> FindVST3Modules(const std::vector<std::string>& folders) { return Find(kVST3, folders); }

} // namespace PluginHost
} // namespace Audio
} // namespace Tavrel

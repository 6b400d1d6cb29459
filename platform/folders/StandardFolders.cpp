#include "platform/folders/StandardFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace Tavrel {
namespace Platform {

namespace {

std::mutex& RootLock()
{
    static std::mutex lock;
    return lock;
}

std::string& Root()
{
    static std::string root;
    return root;
}

// A variable that names an absolute path, without trailing "/"; empty when
// it is not set, empty or relative (such a value counts as not set).
std::string AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::string();
    std::string path = value;
    while (path.size() > 1 && path[path.size() - 1] == '/')
        path.erase(path.size() - 1);
    return path;
}

// The home folder: $HOME, else the effective user's from the account
// database.
bool FindHomeFolder(std::string& home)
{
    home = AbsoluteVariable("HOME");
    if (!home.empty())
        return true;
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::size_t size = suggested > 0 ? static_cast<std::size_t>(suggested) : 1024;
    for (;;)
    {
        std::vector<char> buffer(size);
        struct passwd entry;
        struct passwd* found = nullptr;
        const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && size < (1u << 20))
        {
            size *= 2;
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0')
            return false;
        home = found->pw_dir;
        while (home.size() > 1 && home[home.size() - 1] == '/')
            home.erase(home.size() - 1);
        return true;
    }
}

// `base` followed by "/" and `name`, without doubling the root's "/".
std::string Join(const std::string& base, const char* name)
{
    return base == "/" ? base + name : base + "/" + name;
}

// The documents folder that the user's folder list (user-dirs.dirs in the
// configuration folder) names: a line XDG_DOCUMENTS_DIR="$HOME/NAME" or
// "/PATH". Empty when there is no such line, or it names the home folder
// itself (which turns the folder off).
std::string ReadListedDocumentsFolder(const std::string& configuration, const std::string& home)
{
    std::ifstream file(Join(configuration, "user-dirs.dirs"));
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::string line;
    std::string found;
    // The list is a few lines long; a huge file is not one.
    for (int lines = 0; lines < 1000 && std::getline(file, line); ++lines)
    {
        std::string::size_type at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0)
            continue;
        std::string value = line.substr(at + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        if (value.empty() || value[0] != '/' || value == home)
            continue;
        found = value; // the last line counts, as the shell reads the file
    }
    return found;
}

} // namespace

bool FindStandardFolder(EStandardFolder folder, std::string& path)
{
    path.clear();
    const std::string root = GetStandardFoldersRoot();
    if (!root.empty())
    {
        switch (folder)
        {
        case kFolderUserLibrary:
            path = Join(root, "Library");
            return true;
        case kFolderUserDocuments:
            path = Join(root, "Documents");
            return true;
        case kFolderSharedApplicationSupport:
            path = Join(root, "Shared");
            return true;
        case kFolderApplications:
            path = Join(root, "Applications");
            return true;
        case kFolderTemporary:
            path = Join(root, "tmp");
            return true;
        case kFolderUserHome:
            path = Join(root, "Home");
            return true;
        }
        return false;
    }

    switch (folder)
    {
    case kFolderSharedApplicationSupport:
    {
        // The first folder of the list that is an absolute path.
        const char* list = std::getenv("XDG_CONFIG_DIRS");
        std::string dirs = list != nullptr ? list : "";
        std::string::size_type start = 0;
        while (start <= dirs.size())
        {
            std::string::size_type end = dirs.find(':', start);
            if (end == std::string::npos)
                end = dirs.size();
            std::string entry = dirs.substr(start, end - start);
            while (entry.size() > 1 && entry.back() == '/')
                entry.pop_back();
            if (!entry.empty() && entry[0] == '/')
            {
                path = entry;
                return true;
            }
            start = end + 1;
        }
        path = "/etc/xdg";
        return true;
    }
    // Where add-on programs of the computer are installed, one folder each.
    case kFolderApplications:
        path = "/opt";
        return true;
    case kFolderTemporary:
        path = AbsoluteVariable("TMPDIR");
        if (path.empty())
            path = "/tmp";
        return true;
    default:
        break;
    }
    if (folder == kFolderUserHome)
    {
        if (FindHomeFolder(path))
            return true;
        path.clear();
        return false;
    }
    if (folder != kFolderUserLibrary && folder != kFolderUserDocuments)
        return false;
    std::string configuration = AbsoluteVariable("XDG_CONFIG_HOME");
    std::string home;
    const bool hasHome = FindHomeFolder(home);
    if (configuration.empty())
    {
        if (!hasHome)
            return false;
        configuration = Join(home, ".config");
    }
    if (folder == kFolderUserLibrary)
    {
        path = configuration;
        return true;
    }
    path = AbsoluteVariable("XDG_DOCUMENTS_DIR");
    if (path.empty() && hasHome)
        path = ReadListedDocumentsFolder(configuration, home);
    if (path.empty() && hasHome)
        path = Join(home, "Documents");
    return !path.empty();
}

void SetStandardFoldersRoot(const std::string& root)
{
    std::string trimmed = root;
    while (trimmed.size() > 1 && trimmed[trimmed.size() - 1] == '/')
        trimmed.erase(trimmed.size() - 1);
    std::lock_guard<std::mutex> guard(RootLock());
    Root() = trimmed;
}

std::string GetStandardFoldersRoot()
{
    std::lock_guard<std::mutex> guard(RootLock());
    return Root();
}

} // namespace Platform
} // namespace Tavrel

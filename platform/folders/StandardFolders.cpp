#include "platform/folders/StandardFolders.h"

#include <cerrno>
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

// The effective user's home folder from the account database.
bool FindHomeFolder(std::string& home)
{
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
        path = "/etc/xdg";
        return true;
    // Where add-on programs of the computer are installed, one folder each.
    case kFolderApplications:
        path = "/opt";
        return true;
    // Never taken from the environment: the system reads no variables.
    case kFolderTemporary:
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
    std::string home;
    if (!FindHomeFolder(home))
        return false;
    path = Join(home, folder == kFolderUserLibrary ? ".config" : "Documents");
    return true;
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

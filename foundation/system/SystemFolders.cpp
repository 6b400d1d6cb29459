#include "foundation/system/SystemFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/folders/StandardFolders.h"

namespace Tavrel {
namespace System {

namespace {

char* NewText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Joins like CFilePath::Append: a "/" unless the path ends with one.
std::string Join(std::string path, const char* leaf)
{
    if (path.empty() || path[path.size() - 1] != '/')
        path += '/';
    return path + leaf;
}

// The folders come from the account database as plain texts, not as
// framework objects: nothing here is autoreleased, so no pool is held and
// the foundation needs none of the frameworks.
bool FindFolder(Platform::EStandardFolder folder, std::string& path)
{
    return Platform::FindStandardFolder(folder, path) && !path.empty();
}

void StoreFolder(Platform::EStandardFolder folder, const char* leaf, char** out)
{
    if (out == nullptr)
        return;
    *out = nullptr;
    std::string path;
    if (!FindFolder(folder, path))
        return;
    *out = NewText(leaf != nullptr ? Join(path, leaf) : path);
}

} // namespace

void GetUserPreferencesFolder(char** out)
{
    StoreFolder(Platform::kFolderUserLibrary, "Preferences", out);
}

void GetUserDocumentsFolder(char** out)
{
    StoreFolder(Platform::kFolderUserDocuments, nullptr, out);
}

void GetSharedPreferencesFolder(char** out)
{
    StoreFolder(Platform::kFolderSharedApplicationSupport, "Preferences", out);
}

void GetApplicationsFolder(char** out)
{
    StoreFolder(Platform::kFolderApplications, nullptr, out);
}

void GetApplicationsFolderX86(char** out)
{
    GetApplicationsFolder(out);
}

void GetApplicationsFolderX64(char** out)
{
    GetApplicationsFolder(out);
}

void GetTemporaryFolder(char** out)
{
    StoreFolder(Platform::kFolderTemporary, nullptr, out);
}

void SetStandardFoldersRoot(const char* root)
{
    Platform::SetStandardFoldersRoot(root != nullptr ? root : "");
}

bool MakeTemporaryFileName(const char* prefix, char** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    std::string folder;
    if (!FindFolder(Platform::kFolderTemporary, folder))
        return false;
    static const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t kPlaceholders = 16;
    const std::string base = Join(folder, prefix != nullptr ? prefix : "");
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kCharacters) - 2);
    // 62^16 names: a clash is all but impossible, but a name someone else
    // holds is never taken.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string path = base;
        for (std::size_t i = 0; i < kPlaceholders; ++i)
            path += kCharacters[pick(device)];
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file >= 0)
        {
            close(file);
            *out = NewText(path);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace System
} // namespace Tavrel

#include "gui/macos/folders/SystemFolders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "gui/macos/AutoreleasePoolScope.h"
#include "platform/folders/StandardFolders.h"

extern char** environ;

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

bool FindFolder(Platform::EStandardFolder folder, std::string& path)
{
    return Platform::FindStandardFolder(folder, path) && !path.empty();
}

void StoreFolder(Platform::EStandardFolder folder, const char* leaf, char** out)
{
    if (out == nullptr)
        return;
    *out = nullptr;
    CAutoreleasePoolScope pool;
    std::string path;
    if (!FindFolder(folder, path))
        return;
    *out = NewText(leaf != nullptr ? Join(path, leaf) : path);
}

std::mutex g_openerMutex;
std::string g_opener = "xdg-open";

std::string GetOpener()
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    return g_opener;
}

// A text given quoted by its caller loses its enclosing double quotes.
std::string Unquote(const char* text)
{
    std::string result = text != nullptr ? text : "";
    if (!result.empty() && result[0] == '"')
    {
        result.erase(0, 1);
        if (!result.empty() && result[result.size() - 1] == '"')
            result.erase(result.size() - 1);
    }
    return result;
}

// The folder that holds the item: everything up to its last "/" (a
// trailing "/" of a folder does not count); "." for a bare name.
std::string HoldingFolder(std::string path)
{
    while (path.size() > 1 && path[path.size() - 1] == '/')
        path.erase(path.size() - 1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Runs the program (found on the search path) with the arguments and waits
// for it; true when it exits with status 0.
bool Run(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    CAutoreleasePoolScope pool;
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

bool OpenDocument(const char* path, const char* application)
{
    CAutoreleasePoolScope pool;
    const std::string item = Unquote(path);
    const std::string program = Unquote(application);
    if (!item.empty() && item[0] == '-')
        return false;
    if (program == "Finder")
    {
        if (!item.empty())
            return Run(GetOpener(), {HoldingFolder(item)});
        std::string documents;
        if (!FindFolder(Platform::kFolderUserDocuments, documents))
            return false;
        return Run(GetOpener(), {documents});
    }
    if (!program.empty())
    {
        if (item.empty())
            return Run(program, {});
        return Run(program, {item});
    }
    if (item.empty())
        return false;
    return Run(GetOpener(), {item});
}

void SetDocumentOpener(const char* program)
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = program != nullptr && *program != '\0' ? program : "xdg-open";
}

} // namespace System
} // namespace Tavrel

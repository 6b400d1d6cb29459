/*
 * Asks the platform layer for a folder, adds a fixed subfolder where one applies and hands the
 * caller a new[] copy. FolderText builds the text and Store settles who owns it.
 */
#include "foundation/system/StandardFolders.h"

#include "platform/folders/StandardFolders.h"

#include <cstring>
#include <string>

namespace Tavrel {
namespace System {

namespace {

// The folder, optionally followed by "/" and `leaf`, as a new[] text; null
// when the platform reports no such folder.
char* FolderText(Platform::EStandardFolder folder, const char* leaf)
{
    std::string path;
    // Ruling out an empty path also keeps path.size() - 1 below from wrapping around.
    if (!Platform::FindStandardFolder(folder, path) || path.empty())
        return nullptr;
    if (leaf != nullptr)
    {
        // "/x/Library" and "/x/Library/" both become "/x/Library/Preferences".
        if (path[path.size() - 1] != '/')
            path += '/';
        path += leaf;
    }
    char* text = new char[path.size() + 1];
    std::memcpy(text, path.c_str(), path.size() + 1);
    return text;
}

void Store(char** out, char* text)
{
    // Without a place to store it nobody would own the text, so it is freed here; delete[] accepts
    // null.
    if (out != nullptr)
        *out = text;
    else
        delete[] text;
}

} // namespace

void GetUserPreferencesFolder(char** out)
{
    Store(out, FolderText(Platform::kFolderUserLibrary, "Preferences"));
}

void GetUserDocumentsFolder(char** out)
{
    Store(out, FolderText(Platform::kFolderUserDocuments, nullptr));
}

void GetSharedPreferencesFolder(char** out)
{
    Store(out, FolderText(Platform::kFolderSharedApplicationSupport, "Preferences"));
}

void SetStandardFoldersRoot(const char* root)
{
    Platform::SetStandardFoldersRoot(root != nullptr ? root : "");
}

} // namespace System
} // namespace Tavrel

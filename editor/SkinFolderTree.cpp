#include "editor/SkinFolderTree.h"

#include "foundation/system/DirectoryWalker.h"
#include "foundation/system/FilePath.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

const char* const kSkinExtension = ".xml";

// A new[] text of a path operation, freed when it goes; never null.
std::string Take(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned != nullptr ? owned.get() : "";
}

// The file name without its extension, its first letter in upper case.
std::string DisplayName(const System::CFilePath& path)
{
    std::string name = Take(path.GetFileNameWithoutExtension());
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

} // namespace

int ScanSkinFolder(const char* path, CSkinFolder& folder, bool withSubFolders)
{
    int count = 0;
    for (const System::CDirectoryEntry& entry : System::ListDirectoryInNameOrder(path))
    {
        System::CFilePath entryPath(path);
        entryPath.Append(entry.name.c_str());
        const std::string name = DisplayName(entryPath);
        if (withSubFolders && entry.isDirectory)
        {
            CSkinFolder sub(name.c_str());
            const int found = ScanSkinFolder(entryPath.GetString(), sub, false);
            if (found >= 2)
            {
                folder.AddSubFolder(name.c_str()) = sub;
            }
            else if (found == 1)
            {
                // A folder of one skin is that skin, under the folder's name.
                folder.AddItem(SkinFile{name.c_str(), sub.GetItem(0).path});
            }
            count += found;
            continue;
        }
        if (Take(entryPath.GetExtension()) == kSkinExtension)
        {
            folder.AddItem(SkinFile{name.c_str(), entryPath.GetString()});
            ++count;
        }
    }
    return count;
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

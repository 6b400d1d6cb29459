#pragma once

// The skins the editor's "Preset Skin" menu lists: the factory skins of the
// plug-in's data folder and the user's skins, as a tree of folders made by
// scanning a directory. A skin is a file whose name ends in ".xml"
// (case-sensitive); its display name is the file name without its
// extension, its first letter in upper case. The user skins folder may hold
// skins directly and in sub-folders one level deep: a sub-folder with one
// skin shows as that skin, named after the sub-folder; one with two or more
// as a folder. Entries are listed in name order, as the preset folders are.

#include "foundation/containers/Folder.h"
#include "foundation/core/CharString.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

struct SkinFile
{
    Core::CCharString name;
    // Absolute, as built from the scanned directory.
    Core::CCharString path;
};

typedef Containers::Folder<SkinFile, SkinFile> CSkinFolder;

// Fills the folder from the directory (sub-folders one level deep when
// asked); the number of skins found, those of the sub-folders included.
int ScanSkinFolder(const char* path, CSkinFolder& folder, bool withSubFolders);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

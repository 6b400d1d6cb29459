#pragma once

// Lists of folders that the skin's file actions read from one attribute
// ("root_path", ";"-separated) and the two ways a path moves between a
// relative form (stored in the model, portable between machines) and an
// absolute one (handed to the file system and the dialogs).
//
// Root folders are compared exactly, at component boundaries: on this system
// /R1 and /r1 are different folders, and /R1 does not contain /R10/x.

#include "foundation/system/FilePath.h"

#include <vector>

namespace Tavrel {
namespace AppEngine {

typedef std::vector<System::CFilePath> CPathList;

// Appends every non-empty piece of the ";"-separated text, normalised ("\"
// becomes "/", runs of "/" collapse), in order. The list is not emptied
// first. A null text appends nothing.
void SplitPathList(CPathList& paths, const char* text);

// Makes a relative path absolute against one of the roots and returns the
// index of the root used, or -1 with the path unchanged (an absolute path,
// no roots, or no candidate accepted). The preferred root is tried first
// when it is a valid index, then every root in order; with `mustExist` a
// candidate is accepted only when a file or folder of that path exists.
int ResolveInRootPaths(const CPathList& roots, System::CFilePath& path, bool mustExist, int preferredIndex);

// The reverse step: when the normalised path lies inside a root (the first
// in list order that holds it), the path becomes the rest after that root
// and the result is the root's index; otherwise the path stays absolute
// (normalised) and the result is -1.
int MakeRelativeToRootPaths(const CPathList& roots, System::CFilePath& path);

} // namespace AppEngine
} // namespace Tavrel

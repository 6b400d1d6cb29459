#pragma once

// The platform's standard folders as framework paths: each function sets
// `*out` to null first and, when the system reports the folder, to a new[]
// UTF-8 path (no trailing "/") that the caller frees with delete[]. Nothing
// is created. Where the folders are on this system, and the root that moves
// all of them for tests and tools, is explained in platform/folders.
//
// This small library has no widgets, so that code which only needs folders
// (the plug-in framework, the skin reader) need not link the GUI. The user's
// preferences and documents folders and the computer's shared preferences
// folder come from foundation/system/StandardFolders.h, included here so that
// one header gives every folder.

#include "foundation/system/StandardFolders.h"

namespace Tavrel {
namespace System {

// The computer's applications folder.
void GetApplicationsFolder(char** out);
// The same folder, named for the skin variables of 32-bit and 64-bit
// program folders.
void GetApplicationsFolderX86(char** out);
void GetApplicationsFolderX64(char** out);

// The process's folder for temporary files.
void GetTemporaryFolder(char** out);

} // namespace System
} // namespace Tavrel

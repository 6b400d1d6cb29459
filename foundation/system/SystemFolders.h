#pragma once

// The platform's standard folders as framework paths.
//
// Each folder function sets `*out` to null first and, when the system
// reports the folder, to a new[] UTF-8 path (no trailing "/") that the
// caller frees with delete[]. Nothing is created. Where the folders are on
// this system, and the root that moves all of them for tests and tools, is
// explained in platform/folders/StandardFolders.h. Opening a document with
// the system's programs is the native view layer's (gui/macos/OpenDocument.h).

namespace Tavrel {
namespace System {

// The user's library folder followed by "Preferences".
void GetUserPreferencesFolder(char** out);
// The user's documents folder.
void GetUserDocumentsFolder(char** out);
// The computer-wide application support folder followed by "Preferences".
void GetSharedPreferencesFolder(char** out);

// The computer's applications folder.
void GetApplicationsFolder(char** out);
// The same folder, named for the skin variables of 32-bit and 64-bit
// program folders.
void GetApplicationsFolderX86(char** out);
void GetApplicationsFolderX64(char** out);

// The process's folder for temporary files.
void GetTemporaryFolder(char** out);

// Moves every standard folder under `root` for the rest of the process (or
// until the next call): root/Library, root/Documents, root/Shared,
// root/Applications, root/tmp. Null or empty restores the system's folders.
// For tests and tools.
void SetStandardFoldersRoot(const char* root);

// Creates an empty file of a new name in the temporary folder: the prefix
// followed by 16 letters and digits chosen so that no file of that name
// existed (the file is created exclusively, so no other process can take
// the name). Stores its path as a new[] text in `*out` (null on failure)
// and answers true; false when no such file can be made. The caller owns
// the file.
bool MakeTemporaryFileName(const char* prefix, char** out);

} // namespace System
} // namespace Tavrel

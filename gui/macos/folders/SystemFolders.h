#pragma once

// The platform's standard folders as framework paths, and handing documents,
// folders and web addresses to the system to be opened.
//
// Each folder function sets `*out` to null first and, when the system
// reports the folder, to a new[] UTF-8 path (no trailing "/") that the
// caller frees with delete[]. Nothing is created. Where the folders are on
// this system, and the root that moves all of them for tests and tools, is
// explained in platform/folders.
//
// This small library has no widgets, so that code which only needs folders
// (the plug-in framework, the skin reader) need not link the GUI.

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

// Hands a document, a folder or a web address to the system's opener
// (xdg-open), run as a child process with an argument vector (no shell),
// and waits for it. Both texts are UTF-8 and may be null or empty.
// - application "Finder" with a path: opens the folder that holds the path
//   (revealing the item); "Finder" without a path opens the user's
//   documents folder;
// - another application: runs that program with the path as its argument
//   (or none without a path);
// - no application: the opener opens the path with the default program for
//   its kind.
// A text that begins with a double quote loses its enclosing quotes; any
// other text is passed as one argument, unchanged. A path that begins with
// "-" would be taken for an option and is refused: nothing is run. True
// when the program exits with status 0.
bool OpenDocument(const char* path, const char* application);

// The program run in place of xdg-open (found on the search path like it);
// null restores xdg-open. For tests, which substitute a recording program.
void SetDocumentOpener(const char* program);

} // namespace System
} // namespace Tavrel

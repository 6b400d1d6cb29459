#pragma once

// The standard folders of the user and of the computer, as new[] texts that
// the caller frees with delete[]; null when the system reports none. The
// folders themselves come from platform/folders (which also explains where
// they are on this system); nothing is created here.

namespace Tavrel {
namespace System {

// The user's Library folder followed by "Preferences".
void GetUserPreferencesFolder(char** out);
// The user's Documents folder.
void GetUserDocumentsFolder(char** out);
// The computer-wide Application Support folder followed by "Preferences".
void GetSharedPreferencesFolder(char** out);

// Moves every standard folder under `root` for the rest of the process (or
// until the next call): root/Library, root/Documents, root/Shared. Null or
// empty restores the system's folders. For tests and tools.
void SetStandardFoldersRoot(const char* root);

} // namespace System
} // namespace Tavrel

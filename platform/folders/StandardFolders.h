#pragma once

// The standard folders of the account and of the computer: where a program
// keeps the user's preferences, the user's documents and the settings that
// every user of the computer shares.
//
//   user Library               $XDG_CONFIG_HOME, else <home>/.config
//   user Documents             $XDG_DOCUMENTS_DIR, else the documents folder
//                              that <Library>/user-dirs.dirs names, else
//                              <home>/Documents
//   shared Application Support the first folder of $XDG_CONFIG_DIRS, else
//                              /etc/xdg
//   computer's applications    /opt
//   temporary files            $TMPDIR, else /tmp
//
// as Linux programs find them: the home folder is $HOME, else the one the
// account database gives for the effective user (getpwuid_r). A variable
// that is empty or holds a relative path counts as not set, as the base
// folder conventions say.
//
// A process-wide root replaces all of them at once, for tests and tools that
// must not touch the real account: with root R the folders are R/Library,
// R/Documents, R/Shared, R/Applications and R/tmp. Every operation is
// thread-safe.

#include <string>

namespace Tavrel {
namespace Platform {

enum EStandardFolder
{
    kFolderUserLibrary,
    kFolderUserDocuments,
    kFolderSharedApplicationSupport,
    kFolderApplications,
    kFolderTemporary,
    // The account's home folder itself (R/Home under a root R), where
    // programs keep their dot-folders.
    kFolderUserHome
};

// The folder's path, without a trailing "/". False (and `path` empty) when
// the system reports none: no account entry or no home folder for the
// effective user, or an unknown folder kind. Creates nothing.
bool FindStandardFolder(EStandardFolder folder, std::string& path);

// Every standard folder moves under `root` (trailing "/" ignored; "/" stays
// the file-system root); an empty root restores the system's folders.
void SetStandardFoldersRoot(const std::string& root);
// The root in force, empty when none.
std::string GetStandardFoldersRoot();

} // namespace Platform
} // namespace Tavrel

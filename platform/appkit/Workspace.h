#pragma once

// The workspace: hands documents, folders and web addresses to the desktop's
// programs. One shared object (sharedWorkspace).
//
// Each call runs one program as a child process, with an argument vector
// (no shell, so no text is ever read as a command line), and waits for it;
// it answers YES when the program exits with status 0, NO when it fails or
// cannot be started.
// - openFile: (path): the desktop's opener (xdg-open) opens the path with
//   the default program for its kind; it takes files, folders and web
//   addresses alike.
// - openFile:withApplication: (path, application): runs the application
//   (a program on the search path, or a path to one) with the path as its
//   one argument; without an application it is openFile:.
// - selectFile:inFileViewerRootedAtPath: (path, root): shows the item in the
//   file browser, which here is the opener opening the folder that holds it
//   (the root is not used).
// - launchApplication: (application): runs the application without
//   arguments; the file browser, "Finder", opens the user's documents folder
//   (platform/folders, so it follows the folders' root).
// A path that begins with "-" would be taken for an option of the program
// and is refused: nothing runs and the answer is NO. So is an empty path,
// or an argument that is not a string.
//
// Any thread.

#include "platform/appkit/Foundation.h"

class NSWorkspace : public Tavrel::Platform::CObject
{
public:
    explicit NSWorkspace(Class cls = GetNativeClass());

    static Class GetNativeClass();
    // The one workspace (lives as long as the process).
    static NSWorkspace* GetShared();

    // Methods; the arguments are strings.
    bool OpenFile(id path);
    bool OpenFileWithApplication(id path, id application);
    bool SelectFileInFileViewerRootedAtPath(id path, id root);
    bool LaunchApplication(id application);
};

namespace Tavrel {
namespace Platform {

// The program run in the opener's place (found on the search path like it);
// null or empty restores xdg-open. For tests, which put a recording program
// there.
void SetDesktopOpener(const char* program);

} // namespace Platform
} // namespace Tavrel

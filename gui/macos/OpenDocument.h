#pragma once

// Handing a document, a folder or a web address to the system to be opened
// or shown, through the application layer's workspace
// (platform/appkit/Workspace.h), which runs the desktop's programs.

namespace Tavrel {
namespace System {

// Opens the path (a document, a folder or a web address) and waits for the
// program that opens it. Both texts are UTF-8 and may be null or empty.
// - application "Finder" with a path: opens the folder that holds the path
//   (revealing the item); "Finder" without a path starts the file browser,
//   which opens the user's documents folder;
// - another application: runs that program with the path as its argument
//   (or none without a path);
// - no application: the path opens with the default program for its kind.
// A text that begins with a double quote was quoted by its caller and loses
// its enclosing quotes; any other text is passed as one argument, unchanged.
// A path that begins with "-" would be taken for an option and is refused:
// nothing is run. True when the program exits with status 0.
bool OpenDocument(const char* path, const char* application);

} // namespace System
} // namespace Tavrel

/*
 * Turns a path and a program name into NSString objects and asks the shared NSWorkspace to open,
 * launch or reveal. OpenDocument strips the caller's quotes, Open picks the workspace message by
 * which of the two texts is empty, and the answer to that message becomes the result.
 */
#include "gui/macos/OpenDocument.h"

#include <string>

#include "gui/macos/Utilities.h"
#include "platform/appkit/Workspace.h"

using Tavrel::Platform::Send;

namespace Tavrel {
namespace System {

namespace {

const char* const kFileBrowser = "Finder";

// A text given quoted by its caller loses its enclosing double quotes.
std::string Unquote(const char* text)
{
    std::string result = text != nullptr ? text : "";
    // The leading quote decides: "a b" in quotes becomes a b, a lone quote becomes empty, and abc"
    // keeps its closing quote.
    if (!result.empty() && result[0] == '"')
    {
        result.erase(0, 1);
        if (!result.empty() && result[result.size() - 1] == '"')
            result.erase(result.size() - 1);
    }
    return result;
}

bool Open(NSString* item, NSString* application)
{
    id workspace = Send<id>(NSWorkspace::GetNativeClass(), "sharedWorkspace");
    const bool withItem = item->Length() != 0;
    // With both texts empty nothing is opened and the answer is false.
    if (application->Length() == 0)
        return withItem && Send<bool>(workspace, "openFile:", item);
    if (!withItem)
        return Send<bool>(workspace, "launchApplication:", application);
    if (std::string(application->GetUTF8()) == kFileBrowser)
        return Send<bool>(workspace, "selectFile:inFileViewerRootedAtPath:", item, nullptr);
    return Send<bool>(workspace, "openFile:withApplication:", item, application);
}

} // namespace

bool OpenDocument(const char* path, const char* application)
{
    CAutoreleasePoolScope pool;
    NSString* item = GUI::OSX::ToNSString(Unquote(path).c_str());
    NSString* program = GUI::OSX::ToNSString(Unquote(application).c_str());
    const bool opened = Open(item, program);
    Send<void>(item, "release");
    Send<void>(program, "release");
    return opened;
}

} // namespace System
} // namespace Tavrel

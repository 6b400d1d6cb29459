#include "platform/appkit/Workspace.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "platform/folders/StandardFolders.h"

extern char** environ;

using namespace Tavrel::Platform;

namespace {

const char* const kDefaultOpener = "xdg-open";
const char* const kFileBrowser = "Finder";

std::mutex g_openerMutex;
std::string g_opener = kDefaultOpener;

std::string GetOpener()
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    return g_opener;
}

// An argument the program could take for one of its options.
bool LooksLikeAnOption(const std::string& text) { return !text.empty() && text[0] == '-'; }

// The folder that holds the item: everything up to its last "/" (a
// trailing "/" of a folder does not count); "." for a bare name.
std::string HoldingFolder(std::string path)
{
    while (path.size() > 1 && path[path.size() - 1] == '/')
        path.erase(path.size() - 1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Runs the program (found on the search path) with the arguments and waits
// for it; true when it exits with status 0.
bool Run(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The path of a call: empty when it is missing, empty or option-like, so
// that nothing runs.
std::string PathOf(id path)
{
    const std::string text = NSString::TextOf(path);
    return LooksLikeAnOption(text) ? std::string() : text;
}

NSWorkspace* SharedWorkspace(id, SEL) { return NSWorkspace::GetShared(); }

Class BuildWorkspaceClass()
{
    Class cls = AllocateNativeClass<NSWorkspace>("NSWorkspace", GetRootClass());
    AddMethod<&NSWorkspace::OpenFile>(cls, "openFile:");
    AddMethod<&NSWorkspace::OpenFileWithApplication>(cls, "openFile:withApplication:");
    AddMethod<&NSWorkspace::SelectFileInFileViewerRootedAtPath>(cls, "selectFile:inFileViewerRootedAtPath:");
    AddMethod<&NSWorkspace::LaunchApplication>(cls, "launchApplication:");
    AddMethod<&SharedWorkspace>(object_getClass(cls), "sharedWorkspace");
    objc_registerClassPair(cls);
    return cls;
}

} // namespace

NSWorkspace::NSWorkspace(Class cls) : CObject(cls) {}

Class NSWorkspace::GetNativeClass()
{
    static Class cls = BuildWorkspaceClass();
    return cls;
}

NSWorkspace* NSWorkspace::GetShared()
{
    static NSWorkspace* shared = new NSWorkspace;
    return shared;
}

bool NSWorkspace::OpenFile(id path) { return OpenFileWithApplication(path, nullptr); }

bool NSWorkspace::OpenFileWithApplication(id path, id application)
{
    const std::string item = PathOf(path);
    if (item.empty())
        return false;
    const std::string program = NSString::TextOf(application);
    return Run(program.empty() ? GetOpener() : program, {item});
}

bool NSWorkspace::SelectFileInFileViewerRootedAtPath(id path, id)
{
    const std::string item = PathOf(path);
    if (item.empty())
        return false;
    return Run(GetOpener(), {HoldingFolder(item)});
}

bool NSWorkspace::LaunchApplication(id application)
{
    const std::string program = NSString::TextOf(application);
    if (program != kFileBrowser)
        return Run(program, {});
    std::string documents;
    if (!FindStandardFolder(kFolderUserDocuments, documents) || documents.empty())
        return false;
    return Run(GetOpener(), {documents});
}

static const bool s_workspaceClassMade = NSWorkspace::GetNativeClass() != nullptr;

namespace Tavrel {
namespace Platform {

void SetDesktopOpener(const char* program)
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = program != nullptr && *program != '\0' ? program : kDefaultOpener;
}

} // namespace Platform
} // namespace Tavrel

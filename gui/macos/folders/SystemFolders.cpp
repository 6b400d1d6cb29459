#include "gui/macos/folders/SystemFolders.h"

#include "platform/folders/StandardFolders.h"

#include <cstring>
#include <string>

namespace Tavrel {
namespace System {

namespace {

void StoreFolder(Platform::EStandardFolder folder, char** out)
{
    if (out == nullptr)
        return;
    *out = nullptr;
    std::string path;
    if (!Platform::FindStandardFolder(folder, path) || path.empty())
        return;
    char* text = new char[path.size() + 1];
    std::memcpy(text, path.c_str(), path.size() + 1);
    *out = text;
}

} // namespace

void GetApplicationsFolder(char** out)
{
    StoreFolder(Platform::kFolderApplications, out);
}

void GetApplicationsFolderX86(char** out)
{
    GetApplicationsFolder(out);
}

void GetApplicationsFolderX64(char** out)
{
    GetApplicationsFolder(out);
}

void GetTemporaryFolder(char** out)
{
    StoreFolder(Platform::kFolderTemporary, out);
}

} // namespace System
} // namespace Tavrel

/*
 * Finds the loaded image that holds an address, and wraps the dl and bundle calls that load code
 * and look up functions in it. Each CModule owns a heap copy of its path, so copies share no
 * buffer. GetModuleOf and GetMainModule both go through the address constructor, which does the
 * lookup. Bundles are counted by reference: a successful load leaves one reference for the caller
 * and one that is kept for good.
 */
#include "foundation/system/Module.h"

#include "platform/bundle/Bundle.h"
#include "platform/executable/ExecutablePath.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <vector>

namespace Tavrel {
namespace System {

namespace {

char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // The terminator is counted: "a.so" takes 5 bytes.
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

// A new[] copy of the main executable's path, or null. The size is asked
// first; the loop covers a path that changes in between.
char* GetExecutablePath()
{
    uint32_t size = 0;
    TavrelGetExecutablePath(nullptr, &size);
    for (int attempt = 0; attempt < 4 && size > 0; ++attempt)
    {
        char* path = new char[size];
        uint32_t room = size;
        // On failure, room is taken as the size for the next try; after four failures, or a size
        // of 0, the result is null.
        if (TavrelGetExecutablePath(path, &room) == 0)
            return path;
        delete[] path;
        size = room;
    }
    return nullptr;
}

// An address inside this library, for GetModuleOf(null).
void ModuleAnchor()
{
}

} // namespace

CModule::CModule(const void* address) : m_baseAddress(const_cast<void*>(address)), m_path(nullptr)
{
    Dl_info info;
    struct link_map* image = nullptr;
    if (address != nullptr &&
        dladdr1(address, &info, reinterpret_cast<void**>(&image), RTLD_DL_LINKMAP) != 0)
    {
        // Each address inside one image gives the same base, so bases can be compared to tell
        // images apart.
        m_baseAddress = info.dli_fbase;
        // The loader names the main program by its argv[0] (possibly relative
        // or bare); its real file is the executable path.
        const bool isMainProgram = image != nullptr && image->l_name != nullptr && image->l_name[0] == '\0';
        m_path = isMainProgram ? GetExecutablePath() : CopyText(info.dli_fname);
    }
    else
    {
        // With a null address the base stays null too, which is how GetMainModule's result looks.
        m_path = GetExecutablePath();
    }
}

CModule::CModule(const CModule& other) : m_baseAddress(other.m_baseAddress), m_path(CopyText(other.m_path))
{
}

CModule& CModule::operator=(const CModule& other)
{
    if (this != &other)
    {
        // Copied before the old path is freed, so if new[] throws, this object is unchanged.
        char* path = CopyText(other.m_path);
        delete[] m_path;
        m_path = path;
        m_baseAddress = other.m_baseAddress;
    }
    return *this;
}

CModule::~CModule()
{
    delete[] m_path;
}

CModule CModule::GetModuleOf(const void* address)
{
    if (address != nullptr)
        return CModule(address);
    Dl_info info;
    // Only the base address is passed on; the constructor looks it up again to get the path.
    if (dladdr(reinterpret_cast<const void*>(&ModuleAnchor), &info) != 0 && info.dli_fbase != nullptr)
        return CModule(info.dli_fbase);
    return GetMainModule();
}

CModule CModule::GetMainModule()
{
    return CModule(nullptr);
}

// The pointer belongs to this object and is good until the object is assigned to or destroyed.
const char* CModule::GetPath() const
{
    return m_path != nullptr ? m_path : "";
}

const char* CModule::GetFileName() const
{
    if (m_path == nullptr)
        return "";
    // "/a/b.so" gives "b.so"; a path without a slash is returned whole. The result points into
    // m_path.
    const char* slash = std::strrchr(m_path, '/');
    return slash != nullptr ? slash + 1 : m_path;
}

void* LoadLibrary(const char* path)
{
    // RTLD_LAZY resolves functions at their first call, so an unresolved one need not fail here.
    // With a null path dlopen gives the main program's handle.
    return dlopen(path, RTLD_LAZY);
}

void* GetLibraryFunction(void* handle, const char* name)
{
    if (handle == nullptr || name == nullptr)
        return nullptr;
    return dlsym(handle, name);
}

bool UnloadLibrary(void* handle)
{
    return handle != nullptr && dlclose(handle) == 0;
}

void GetLibraryError(char*& text)
{
    // dlerror clears the error it reports, so a second call without a new failure gives null. The
    // old value of text is overwritten, not freed.
    text = CopyText(dlerror());
}

BundleHandle LoadBundle(const char* path)
{
    std::string reason;
    return LoadBundle(path, reason);
}

BundleHandle LoadBundle(const char* path, std::string& reason)
{
    reason.clear();
    if (path == nullptr || path[0] == '\0')
    {
        reason = "no module is named";
        return nullptr;
    }
    BundleHandle bundle = TavrelBundleCreate(path);
    if (bundle == nullptr)
    {
        reason = "there is no module file or folder at \"" + std::string(path) + "\"";
        return nullptr;
    }
    // The extra reference keeps the code loaded for the life of the process.
    TavrelBundleRetain(bundle);
    if (TavrelBundleIsExecutableLoaded(bundle) != 0 || TavrelBundleLoadExecutable(bundle) != 0)
        return bundle;
    // Nothing was loaded: give back both references rather than keep a dead
    // bundle alive.
    std::vector<char> text(TavrelBundleCopyLoadError(bundle, nullptr, 0) + 1, '\0');
    TavrelBundleCopyLoadError(bundle, text.data(), text.size());
    reason = text.data();
    // The buffer starts zeroed, so a missing message reads as empty and gets the general reason.
    if (reason.empty())
        reason = "its code cannot be loaded";
    // One release is for the create, the other for the extra retain above.
    TavrelBundleRelease(bundle);
    TavrelBundleRelease(bundle);
    return nullptr;
}

void* GetBundleFunction(BundleHandle bundle, const char* name)
{
    if (bundle == nullptr || name == nullptr)
        return nullptr;
    return TavrelBundleGetFunctionPointerForName(bundle, name);
}

void* GetBundleLibraryHandle(BundleHandle bundle)
{
    return bundle != nullptr ? TavrelBundleGetExecutableHandle(bundle) : nullptr;
}

void ReleaseBundle(BundleHandle bundle)
{
    if (bundle != nullptr)
        TavrelBundleRelease(bundle);
}

} // namespace System
} // namespace Tavrel

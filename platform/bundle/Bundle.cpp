/*
 * Turns paths into shared, reference-counted bundles and loads their code on demand.
 * TavrelBundleCreate resolves a path and looks it up in one registry keyed by resolved location;
 * the calls that need the code go through LoadLocked, which has the file checked, opens it and
 * keeps either the handle or the reason of the failure. One recursive lock guards the table, the
 * reference counts and the loading. The last TavrelBundleRelease takes the bundle out of the table
 * first and closes its code afterwards.
 */
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ModuleFile.h"

#include <dlfcn.h>
#include <stdio.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

struct TavrelBundle
{
    std::string location;       // resolved path of the folder or file (registry key)
    std::string executablePath; // the shared object holding the code
    void* handle = nullptr;     // dlopen handle once loaded
    std::string loadError;      // why the last load failed
    long references = 1;
};

namespace {

// Live bundles by resolved location. Entries leave the table when their last
// reference goes, so the table never holds a freed bundle.
struct CBundleRegistry
{
    // Recursive: the constructors of code being loaded may create bundles.
    std::recursive_mutex lock;
    std::map<std::string, TavrelBundle*> bundles;
};

CBundleRegistry& GetRegistry()
{
    // Never destroyed: bundles may be released from other static destructors.
    static CBundleRegistry* registry = new CBundleRegistry;
    return *registry;
}

bool ResolvePath(const char* path, std::string& resolved)
{
    // Given no buffer, realpath allocates the result with malloc, hence the free below. It also
    // follows symbolic links and removes "..", so different spellings of one place share a
    // registry key.
    char* real = realpath(path, nullptr);
    if (real == nullptr)
        return false;
    resolved = real;
    free(real);
    return true;
}

// The folder of a bundle's code for this machine, as VST3 bundles name it.
#if defined(__x86_64__)
const char* const kArchitectureFolder = "x86_64-linux";
#elif defined(__aarch64__)
const char* const kArchitectureFolder = "aarch64-linux";
#elif defined(__i386__)
const char* const kArchitectureFolder = "i386-linux";
#else
const char* const kArchitectureFolder = "Linux";
#endif

std::string GetFolderExecutable(const std::string& folder)
{
    const std::string::size_type slash = folder.rfind('/');
    std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const std::string::size_type dot = name.rfind('.');
    // Only the last extension goes, and a leading dot is part of the name: "Effect.v2.vst3" gives
    // "Effect.v2", while ".vst3" stays whole.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    // When neither file exists the machine's path is the one kept, so a later load error names it.
    const std::string machine = folder + "/Contents/" + kArchitectureFolder + "/" + name + ".so";
    const std::string plain = folder + "/Contents/Linux/" + name + ".so";
    struct stat info;
    // The machine's folder, unless only the other one holds the code.
    return stat(machine.c_str(), &info) != 0 && stat(plain.c_str(), &info) == 0 ? plain : machine;
}

// Set by a successful load and not reset when bundles are unloaded; atomic, so it can be read
// without the registry lock.
std::atomic<bool> s_loadedCode{false};

// Called with the registry lock held. The file is checked before the
// loader maps it (platform/bundle/ModuleFile.h).
bool LoadLocked(TavrelBundle* bundle)
{
    // A failed load leaves handle null, so the next call tries again, starting with the file
    // check.
    if (bundle->handle != nullptr)
        return true;
    char reason[512];
    if (TavrelCheckModuleFile(bundle->executablePath.c_str(), reason, sizeof(reason)) == 0)
    {
        bundle->loadError = "\"" + bundle->executablePath + "\": " + reason;
        return false;
    }
    // Discards an older error, so that the message read below belongs to this dlopen.
    dlerror();
    bundle->handle = dlopen(bundle->executablePath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (bundle->handle == nullptr)
    {
        const char* error = dlerror();
        bundle->loadError = error != nullptr ? error : "the loader refused it";
        return false;
    }
    bundle->loadError.clear();
    s_loadedCode.store(true);
    return true;
}

} // namespace

extern "C" TavrelBundle* TavrelBundleCreate(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    std::string location;
    if (!ResolvePath(path, location))
        return nullptr;
    struct stat info;
    if (stat(location.c_str(), &info) != 0)
        return nullptr;
    const bool isFolder = S_ISDIR(info.st_mode);
    if (!isFolder && !S_ISREG(info.st_mode))
        return nullptr;

    CBundleRegistry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    // The look-up and the insertion happen under one hold of the lock; otherwise two threads could
    // create two bundles for one location.
    auto found = registry.bundles.find(location);
    if (found != registry.bundles.end())
    {
        ++found->second->references;
        return found->second;
    }
    TavrelBundle* bundle = new TavrelBundle;
    bundle->location = location;
    bundle->executablePath = isFolder ? GetFolderExecutable(location) : location;
    registry.bundles[location] = bundle;
    return bundle;
}

extern "C" TavrelBundle* TavrelBundleRetain(TavrelBundle* bundle)
{
    if (bundle != nullptr)
    {
        std::lock_guard<std::recursive_mutex> guard(GetRegistry().lock);
        ++bundle->references;
    }
    return bundle;
}

extern "C" void TavrelBundleRelease(TavrelBundle* bundle)
{
    if (bundle == nullptr)
        return;
    CBundleRegistry& registry = GetRegistry();
    {
        std::lock_guard<std::recursive_mutex> guard(registry.lock);
        // The count drops and the entry goes under the same hold of the lock, so
        // TavrelBundleCreate cannot hand out a bundle whose count has reached 0.
        if (--bundle->references > 0)
            return;
        registry.bundles.erase(bundle->location);
    }
    // The lock is released by now, so destructors run by dlclose do not hold up the bundle calls
    // of other threads.
    if (bundle->handle != nullptr)
        dlclose(bundle->handle);
    delete bundle;
}

extern "C" int TavrelBundleIsExecutableLoaded(const TavrelBundle* bundle)
{
    if (bundle == nullptr)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(GetRegistry().lock);
    return bundle->handle != nullptr ? 1 : 0;
}

extern "C" int TavrelBundleLoadExecutable(TavrelBundle* bundle)
{
    if (bundle == nullptr)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(GetRegistry().lock);
    return LoadLocked(bundle) ? 1 : 0;
}

extern "C" void* TavrelBundleGetExecutableHandle(TavrelBundle* bundle)
{
    if (bundle == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(GetRegistry().lock);
    return LoadLocked(bundle) ? bundle->handle : nullptr;
}

extern "C" int TavrelBundleHasLoadedCode(void) { return s_loadedCode.load() ? 1 : 0; }

extern "C" size_t TavrelBundleCopyLoadError(const TavrelBundle* bundle, char* buffer, size_t size)
{
    if (bundle == nullptr)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(GetRegistry().lock);
    if (buffer != nullptr && size > 0)
        snprintf(buffer, size, "%s", bundle->loadError.c_str());
    // The full length, not the number of characters written: a 40-character error with a size of
    // 16 writes 15 characters and the terminator, and returns 40.
    return bundle->loadError.size();
}

extern "C" void* TavrelBundleGetFunctionPointerForName(TavrelBundle* bundle, const char* name)
{
    if (bundle == nullptr || name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(GetRegistry().lock);
    if (!LoadLocked(bundle))
        return nullptr;
    // The address is good only while a reference to the bundle keeps its code loaded.
    return dlsym(bundle->handle, name);
}

#pragma once

// Code images and dynamic loading.
//
// CModule names a loaded code image (a shared library, a loaded bundle or the
// main executable): its load address and its file. The plug-in finds its
// package folders from the file of its own image; the view layer names its
// run-time classes after the load address.
//
// The free functions load and unload shared libraries and bundles and look
// up their exported functions, for hosting other plug-ins. A bundle is a
// folder that holds its shared object at
// <folder>/Contents/x86_64-linux/<stem>.so or <folder>/Contents/Linux/<stem>.so
// (<stem>: the folder name without its extension), or a shared object file
// itself; see platform/bundle/Bundle.h.

#include <string>

struct TavrelBundle;

namespace Tavrel {
namespace System {

typedef ::TavrelBundle* BundleHandle;

class CModule
{
public:
    // The image that contains `address`. When no image contains it (also for
    // null) the base address stays `address` and the path is the main
    // executable's.
    explicit CModule(const void* address);
    CModule(const CModule& other);
    CModule& operator=(const CModule& other);
    ~CModule();

    // The image containing `address`; with null, the image containing this
    // code (the framework library).
    static CModule GetModuleOf(const void* address = nullptr);
    // The main executable.
    static CModule GetMainModule();

    // The image's file path; "" when there is none.
    const char* GetPath() const;
    // The text after the last "/" of the path ("" when the path ends with
    // "/" or there is none).
    const char* GetFileName() const;
    void* GetBaseAddress() const { return m_baseAddress; }

private:
    void* m_baseAddress;
    char* m_path; // new[], or null
};

// dlopen(path, RTLD_LAZY): the library handle, or null.
void* LoadLibrary(const char* path);
// dlsym: the address of the exported symbol, or null.
void* GetLibraryFunction(void* handle, const char* name);
// dlclose; true when the library was closed (a null handle gives false).
bool UnloadLibrary(void* handle);
// `text` becomes a new[] copy of the last loader error message (freed by the
// caller with delete[]), or null when there is none.
void GetLibraryError(char*& text);

// Loads a bundle's code and returns the bundle, or null (null or empty path,
// no bundle there, or its code cannot be loaded). A loaded bundle keeps one
// extra reference of its own, so its code stays loaded for the life of the
// process even after ReleaseBundle.
BundleHandle LoadBundle(const char* path);
// The same; when nothing is loaded, `reason` says why (no file there, the
// file's check, or the loader's message).
BundleHandle LoadBundle(const char* path, std::string& reason);
// The exported function `name` of the bundle's code, or null (also for a
// null bundle or name).
void* GetBundleFunction(BundleHandle bundle, const char* name);
// The library handle (dlopen's) of the bundle's code, or null (also for a
// null bundle); it stays valid while the bundle is held.
void* GetBundleLibraryHandle(BundleHandle bundle);
// Releases one reference; null is ignored.
void ReleaseBundle(BundleHandle bundle);

} // namespace System
} // namespace Tavrel

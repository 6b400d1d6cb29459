#pragma once

// Loadable bundles over dlopen: a small, reference-counted bundle object with
// the operations plug-in hosting needs (create from a path, load the code,
// look up an exported function, release). Plain C interface; no dependency on
// the framework.
//
// A bundle is made from either
//   - a bundle folder: its code is the shared object at
//         <folder>/Contents/<machine>-linux/<stem>.so
//     (the machine's folder, as VST3 bundles lay out their code:
//     "x86_64-linux" here), or at
//         <folder>/Contents/Linux/<stem>.so
//     when only that one is there
//     where <stem> is the folder's name without its last extension
//     ("/x/Effect.vst3" -> "/x/Effect.vst3/Contents/x86_64-linux/Effect.so";
//     a name without "." is used whole), or
//   - a shared object file itself, which is then the bundle's code.
//
// Bundles are unique per file-system object: creating a bundle for a path
// whose resolved location (realpath) already has a live bundle returns that
// bundle with one more reference. The code is opened with
// dlopen(RTLD_LAZY | RTLD_LOCAL) on the first load and closed (dlclose) when
// the last reference is released. All functions are thread-safe.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TavrelBundle TavrelBundle;

// A bundle with one reference for the caller, or null when `path` is null,
// empty, does not exist, or is neither a folder nor a regular file. The code
// is not loaded yet. A folder without a shared object at the place above still
// gives a bundle; loading it then fails.
TavrelBundle* TavrelBundleCreate(const char* path);

// Adds one reference and returns `bundle`; null is ignored.
TavrelBundle* TavrelBundleRetain(TavrelBundle* bundle);

// Removes one reference; the last one unloads the code and frees the bundle.
// Null is ignored.
void TavrelBundleRelease(TavrelBundle* bundle);

// 1 when the bundle's code is loaded, else 0 (also for null).
int TavrelBundleIsExecutableLoaded(const TavrelBundle* bundle);

// Loads the bundle's code when it is not loaded yet; 1 when it is loaded
// afterwards, else 0 (also for null). The code's file is checked first
// (platform/bundle/ModuleFile.h): a file that fails the check is never
// handed to the loader.
int TavrelBundleLoadExecutable(TavrelBundle* bundle);

// The dlopen handle of the bundle's code, loading the code first when
// needed; null when the bundle is null or its code cannot be loaded. The
// handle stays the bundle's (it is closed with the bundle's last
// reference).
void* TavrelBundleGetExecutableHandle(TavrelBundle* bundle);

// 1 once any bundle's code has been loaded in this process, else 0. Code
// of others (hosted plug-ins) may hold on to shared libraries' state until
// the process ends, so clean-ups at exit that insist on nothing being in
// use skip themselves then.
int TavrelBundleHasLoadedCode(void);

// Why the last load of the bundle's code failed (the check's reason with
// the file's path, or the loader's message), written into `buffer` (cut and
// terminated) when it is not null; the length of the whole text, 0 when
// the last load did not fail (also for null).
size_t TavrelBundleCopyLoadError(const TavrelBundle* bundle, char* buffer, size_t size);

// The address of the exported symbol `name` of the bundle's code, loading the
// code first when needed; null when the bundle or name is null, the code
// cannot be loaded or the symbol is not exported.
void* TavrelBundleGetFunctionPointerForName(TavrelBundle* bundle, const char* name);

#ifdef __cplusplus
}
#endif

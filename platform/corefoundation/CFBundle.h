#pragma once

// Bundles of the foundation layer over the system's bundle functions
// (platform/bundle/Bundle.h): a folder holding its code at
// Contents/Linux/<stem>.so, or a shared object file.
//
// A folder bundle's information dictionary is read once, when the bundle is
// made, from Contents/Info.plist: the <key> and <string> pairs of its
// top-level <dict> (other values are left out); a bundle without the file
// has an empty dictionary.

#include "platform/corefoundation/CFURL.h"

struct TavrelBundle;

extern "C" {

typedef struct __CFBundle* CFBundleRef;

// A new bundle (one reference, the caller's) for the file or folder the URL
// names; null when there is none. The code is not loaded yet.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// A value of the information dictionary (not retained for the caller), or
// null.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
// A new URL of the bundle.
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
// The exported function of the bundle's code, loading the code first; null
// when there is none.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef name);

} // extern "C"

namespace Tavrel {
namespace Platform {

// The system's bundle under a bundle of this layer (valid while it lives).
::TavrelBundle* GetBundleCode(CFBundleRef bundle);

} // namespace Platform
} // namespace Tavrel

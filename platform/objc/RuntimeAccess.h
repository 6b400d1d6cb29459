#pragma once

// The run time's way into the object core. Only platform/objc/ includes it.

#include <cstddef>

#include "platform/objc/Object.h"

namespace Tavrel {
namespace Platform {

class CRuntimeAccess
{
public:
    // Called by the object core's constructors and destructor.
    static void Construct(CObject* object, CClass* cls);
    static void Destruct(CObject* object);
    // The release that took the count to 0: sends dealloc.
    static void Deallocate(CObject* object);

    static void SetIsa(CObject* object, CClass* cls);
    // Runs the destructor (the root class's dealloc).
    static void Destroy(CObject* object);
    // An object of no framework class, for classes without a native base.
    static CObject* MakePlainObject(CClass* cls);
    // The object's variables, grown to at least `end` bytes.
    static unsigned char* GetIvarStorage(CObject* object, std::size_t end);
};

} // namespace Platform
} // namespace Tavrel

#pragma once

// Holds an autorelease pool of the application layer for its scope, after
// making sure the layer is loaded. Code below the native view layer (the
// system clipboard) guards its platform calls with the run time's own pool
// guard (platform/corefoundation/AutoreleasePool.h) instead.

#include "platform/appkit/AppKit.h"

class CAutoreleasePoolScope
{
public:
    CAutoreleasePoolScope() : m_pool(nullptr)
    {
        NSApplicationLoad();
        m_pool = Tavrel::Platform::Send<id>(
            Tavrel::Platform::Send<id>(objc_getClass("NSAutoreleasePool"), "alloc"), "init");
    }
    ~CAutoreleasePoolScope() { Tavrel::Platform::Send<void>(m_pool, "release"); }
    CAutoreleasePoolScope(const CAutoreleasePoolScope&) = delete;
    CAutoreleasePoolScope& operator=(const CAutoreleasePoolScope&) = delete;

private:
    id m_pool;
};

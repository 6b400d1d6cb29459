#pragma once

// Holds an autorelease pool of the application layer for its scope, after
// making sure the layer is loaded. Header-only, so that libraries below the
// GUI (the folder functions, the system clipboard) can guard their platform
// calls with it without linking the GUI.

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

/*
 * Forwards reference counting on untyped handles to the object core: FromHandle finds the CObject,
 * and a handle that yields none is left alone and counts 0.
 */
#include "platform/corefoundation/CoreFoundation.h"

#include "platform/objc/Object.h"

using Tavrel::Platform::CObject;

extern "C" {

CFTypeRef CFRetain(CFTypeRef object)
{
    if (const CObject* core = CObject::FromHandle(object))
        core->Retain();
    return object;
}

void CFRelease(CFTypeRef object)
{
    if (const CObject* core = CObject::FromHandle(object))
        core->Release();
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
    const CObject* core = CObject::FromHandle(object);
    return core != nullptr ? core->GetRetainCount() : 0;
}

} // extern "C"

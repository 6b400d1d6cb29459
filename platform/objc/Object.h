#pragma once

// The object core that every object of the platform frameworks shares: one
// reference count, taken and given back by retain and release (the
// foundation layer's CFRetain and CFRelease are the same two operations), and
// a virtual destructor run by the release that drops the count to 0.
//
// Handles that the frameworks hand out (contexts, colour spaces, images,
// shapes, ...) point at objects of classes derived from CObject, with CObject
// as their first and only base, so that a handle converted to an untyped
// pointer converts back to its CObject unchanged.

#include <atomic>

namespace Tavrel {
namespace Platform {

class CObject
{
public:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Counts are atomic: objects may be retained and released on any thread.
    void Retain() const;
    void Release() const;
    long GetRetainCount() const;

    // The object behind an untyped handle; null stays null.
    static const CObject* FromHandle(const void* handle) { return static_cast<const CObject*>(handle); }

protected:
    // A new object holds one reference, its creator's.
    CObject();
    virtual ~CObject();

private:
    mutable std::atomic<long> m_retainCount;
};

// Typed access to an object behind a handle: null when the handle is null or
// the object is not of class T. Every entry point checks its handles this way.
template <class T>
T* ObjectCast(const void* handle)
{
    return const_cast<T*>(dynamic_cast<const T*>(CObject::FromHandle(handle)));
}

} // namespace Platform
} // namespace Tavrel

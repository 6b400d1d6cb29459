#pragma once

// The object core that every object of the platform frameworks shares: one
// reference count, taken and given back by retain and release (the
// foundation layer's CFRetain and CFRelease are the same two operations), and
// a virtual destructor run when the object is deallocated.
//
// Handles that the frameworks hand out (contexts, colour spaces, images,
// shapes, ...) point at objects of classes derived from CObject, with CObject
// as their first and only base, so that a handle converted to an untyped
// pointer converts back to its CObject unchanged.
//
// Every object is also an object of the run time (platform/objc/Runtime.h):
// it has a run-time class, which answers the messages sent to it, and the
// instance variables that class declares. A foundation handle and the
// object it stands for in the run time are therefore one and the same
// object: a CoreFoundation object can be sent the messages of its
// Foundation twin, and retain and release are the same count either way. An
// object made without a class names the root class, NSObject.
//
// The release that drops the count to 0 sends the object `dealloc`: a class
// of the run time may override it (and must end with the superclass's
// dealloc); the root class's dealloc runs the destructor.

#include <atomic>
#include <cstddef>

namespace Tavrel {
namespace Platform {

class CClass;
class CRuntimeAccess;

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

    // The object's class in the run time.
    CClass* GetClass() const { return m_isa.load(std::memory_order_acquire); }

protected:
    // A new object holds one reference, its creator's. Without a class it is
    // an object of the root class.
    CObject();
    explicit CObject(CClass* objectClass);
    virtual ~CObject();

private:
    friend class CRuntimeAccess;
    friend class CClass;

    struct SClassObjectTag
    {
    };
    // Class objects: their class (the metaclass) is set once they exist, and
    // they are not counted as live instances.
    explicit CObject(SClassObjectTag);

    mutable std::atomic<long> m_retainCount;
    std::atomic<CClass*> m_isa;
    // Instance variables of run-time classes: m_ivarSize bytes, or none.
    unsigned char* m_ivars;
    std::size_t m_ivarSize;
    // Counted among its class's live instances (class objects are not).
    const bool m_counted;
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

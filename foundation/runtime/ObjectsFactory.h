#pragma once

// Object factories and the process-wide objects registry.
//
// Every factory is entered in the registry under the pair (class identifier,
// interface identifier). Readers of stored objects re-create an object from
// the class identifier found in the data and the interface identifier they
// expect, without knowing the concrete class:
//
//   Math::IFunction* f = static_cast<Math::IFunction*>(
//       Runtime::CreateObject(classId, Runtime::TTypeInfo<Math::IFunction>::TypeId()));
//
// The result is a new object owned by the caller (deleted through the
// interface), or null when no factory is registered for the pair.
//
// A unit that defines creatable classes registers them from its static
// initialiser, one line per pair, at global scope, in the order wanted:
//
//   TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Foo::CBar, Tavrel::Foo::CBar)   // found by class id alone
//   TAVREL_REGISTER_OBJECT_FACTORY(Tavrel::Foo::CBar, Tavrel::Math::IFunction)
//
// The first registration of a pair wins; later ones are refused.
//
// The registry has no lock: registrations happen during static
// initialisation (single-threaded); afterwards it is only read, from any
// thread. Unregistering while other threads create objects is not supported.

#include <cstring>

#include <boost/unordered_map.hpp>

#include "foundation/core/StringHash.h"
#include "foundation/runtime/TypeInfo.h"

namespace Tavrel {
namespace Core {
class CCharString;
}

namespace Runtime {

// Interface of a class factory.
class IObjectFactory
{
public:
    // A new object converted to the interface named by interfaceId, as an
    // untyped pointer; null when this factory cannot make it.
    virtual void* Create(const char* classId, const char* interfaceId) const = 0;
    // Create(id, id).
    virtual void* Create(const char* id) const = 0;
    virtual ~IObjectFactory() {}
};

// Makes a new, value-initialised C handed out as I.
template <class C, class I>
class TObjectFactory : public virtual IObjectFactory
{
public:
    void* Create(const char* classId, const char* interfaceId) const override
    {
        if (classId == nullptr || interfaceId == nullptr)
            return nullptr;
        if (std::strcmp(classId, TTypeInfo<C>::TypeId()) != 0 || std::strcmp(interfaceId, TTypeInfo<I>::TypeId()) != 0)
            return nullptr;
        I* object = new C();
        return static_cast<void*>(object);
    }

    void* Create(const char* id) const override { return Create(id, id); }
};

// The process-wide registry of object factories. It does not own the
// factories; it owns a private copy of each key ("classId-interfaceId").
class CObjectsFactory : public virtual IObjectFactory
{
public:
    CObjectsFactory();
    ~CObjectsFactory() override;

    CObjectsFactory(const CObjectsFactory&) = delete;
    CObjectsFactory& operator=(const CObjectsFactory&) = delete;

    // The registry singleton, created on first call and destroyed at exit.
    static CObjectsFactory& GetInstance();

    // key = classId + "-" + interfaceId; a null identifier counts as empty.
    static void MakeKey(Core::CCharString& key, const char* classId, const char* interfaceId);

    // True when the pair was entered; false when an identifier is null or
    // empty, the factory is null, or the pair is already registered (the
    // first registration stays).
    bool Register(const char* classId, const char* interfaceId, IObjectFactory* factory);
    // Removes the pair if present; the factory is untouched.
    void Unregister(const char* classId, const char* interfaceId);
    bool IsRegistered(const char* classId, const char* interfaceId) const;

    void* Create(const char* classId, const char* interfaceId) const override;
    void* Create(const char* id) const override;

private:
    typedef boost::unordered_map<const char*, IObjectFactory*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        CFactoriesMap;

    CFactoriesMap m_factories;
};

// The operations of the registry singleton that the rest of the system calls.
bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory);
void UnregisterObjectFactory(const char* classId, const char* interfaceId);
bool IsObjectFactoryRegistered(const char* classId, const char* interfaceId);
void* CreateObject(const char* classId, const char* interfaceId);
void* CreateObjectByClassId(const char* id);

// Registration record of one pair: `registered` holds the result of the
// registration made by the static initialiser of the unit that declares the
// pair (TAVREL_REGISTER_OBJECT_FACTORY).
template <class C, class I>
struct TStaticFactory
{
    static bool registered;

    // Registers the pair's factory, a function-local static kept until exit.
    static bool Register()
    {
        static TObjectFactory<C, I> factory;
        return RegisterObjectFactory(TTypeInfo<C>::TypeId(), TTypeInfo<I>::TypeId(), &factory);
    }
};

} // namespace Runtime
} // namespace Tavrel

// Registers the factory of (C, I) from the static initialiser of the unit it
// is written in. Global scope, types fully qualified.
#define TAVREL_REGISTER_OBJECT_FACTORY(C, I)                                                         \
    namespace Tavrel {                                                                               \
    namespace Runtime {                                                                              \
    template <> bool TStaticFactory<C, I>::registered = TStaticFactory<C, I>::Register();            \
    }                                                                                                \
    }

// Declares, for other units, a pair registered elsewhere with
// TAVREL_REGISTER_OBJECT_FACTORY, so they may read its `registered` flag.
#define TAVREL_DECLARE_OBJECT_FACTORY(C, I)                                                          \
    namespace Tavrel {                                                                               \
    namespace Runtime {                                                                              \
    template <> bool TStaticFactory<C, I>::registered;                                               \
    }                                                                                                \
    }

// Registered by the foundation library itself, each as its own class and
// interface: CreateObjectByClassId of their identifiers yields a new zero.
TAVREL_DECLARE_OBJECT_FACTORY(float, float)
TAVREL_DECLARE_OBJECT_FACTORY(double, double)
TAVREL_DECLARE_OBJECT_FACTORY(char, char)

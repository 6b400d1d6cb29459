/*
 * Implements an Objective-C style run time over the counted CObject: classes paired with
 * metaclasses, interned selectors, methods with checked type encodings, instance variables and
 * protocols. A class pair is allocated, given its variables, registered and then instantiated.
 * LookUpForSend walks the class chain for a message and gives an implementation when the method's
 * encoding agrees with the call. One process-wide state holds the tables under a reader-writer
 * lock, and diagnostics go out after that lock is let go. Live-instance counts tie objects to
 * classes and keep a class with objects from being disposed.
 */
#include "platform/objc/Runtime.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/objc/Diagnostics.h"
#include "platform/objc/RuntimeAccess.h"

namespace Tavrel {
namespace Platform {

void AutoreleaseObject(id object); // corefoundation/AutoreleasePool.cpp

// Entries are filled and replaced with the state's lock held for writing; `matched` alone is also
// changed under the shared lock, which is why it is atomic. A replacement rewrites the entry in
// place, so a Method handle stays valid until its class is disposed.
struct CMethod
{
    SEL selector;
    IMP implementation;
    std::string types;      // as given
    std::string normalized; // see NormalizeTypes
    Detail::SCallCodes codes;
    // The last send signature that matched (signatures live as long as the
    // process, one text per C++ call type), so that a repeated call is not
    // compared again.
    std::atomic<const char*> matched{nullptr};
};

struct CIvar
{
    std::string name;
    std::string types;
    std::size_t offset;
    std::size_t size;
};

namespace {

// ---------------------------------------------------------------------------
// Type encodings
//
// The comparable form of an encoding: one token per type, offsets and
// qualifiers dropped, "B" as "c", every pointer as "^v", an object with a
// class name as "@".

// Skips one type starting at `p` in `text`; answers the index after it.
std::size_t SkipType(const std::string& text, std::size_t p)
{
    while (p < text.size() && std::strchr("rnNoORV", text[p]) != nullptr)
        ++p;
    if (p >= text.size())
        return p;
    const char c = text[p];
    if (c == '^')
        return SkipType(text, p + 1);
    if (c == '{' || c == '(' || c == '[')
    {
        const char close = c == '{' ? '}' : (c == '(' ? ')' : ']');
        int depth = 0;
        // Brackets of other kinds are passed over, since counting the opening kind is enough to
        // find its partner: from 0 in "{a={b=i}}d" the depth goes 1, 2, 1, 0 and the answer is 9,
        // the index of "d". An unclosed bracket takes the rest of the text.
        for (; p < text.size(); ++p)
        {
            if (text[p] == c)
                ++depth;
            else if (text[p] == close && --depth == 0)
                return p + 1;
        }
        return p;
    }
    if (c == '@')
    {
        ++p;
        if (p < text.size() && text[p] == '?')
            return p + 1;
        if (p < text.size() && text[p] == '"')
        {
            const std::size_t end = text.find('"', p + 1);
            return end == std::string::npos ? text.size() : end + 1;
        }
        return p;
    }
    if (c == 'b')
    {
        ++p;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9')
            ++p;
        return p;
    }
    return p + 1;
}

// Works in two passes: digits at depth 0 go first, then each type becomes one token. "v24@0:8@16"
// becomes "v@:@", and "B16@0:8" becomes "c@:". Digits inside brackets stay, because they are array
// lengths or parts of names. False for a null or empty encoding, or when no type is left, as in
// "16".
bool NormalizeTypes(const char* types, std::string& out)
{
    out.clear();
    if (types == nullptr || *types == 0)
        return false;
    std::string text;
    // Digits outside structures are offsets.
    int depth = 0;
    for (const char* p = types; *p != 0; ++p)
    {
        if (*p == '{' || *p == '(' || *p == '[')
            ++depth;
        else if (*p == '}' || *p == ')' || *p == ']')
            --depth;
        if (depth == 0 && *p >= '0' && *p <= '9')
            continue;
        text.push_back(*p);
    }
    std::size_t p = 0;
    while (p < text.size())
    {
        std::size_t q = p;
        while (q < text.size() && std::strchr("rnNoORV", text[q]) != nullptr)
            ++q;
        if (q >= text.size())
            break;
        const std::size_t end = SkipType(text, q);
        const char c = text[q];
        if (c == '^')
            out.append("^v");
        else if (c == '@')
            out.push_back('@');
        else if (c == 'B')
            out.push_back('c');
        else
            out.append(text, q, end - q);
        if (end <= p)
            return false;
        p = end;
    }
    return !out.empty();
}

// Compares a method's normalized encoding with a send's signature: "?"
// tokens (null arguments) stand for any pointer-like type, pointers match
// pointers, and a call expecting no result ("v") matches any result but a
// structure.
bool SignatureMatches(const std::string& method, const char* signature)
{
    const std::size_t callSize = std::strlen(signature);
    // SkipType reads a string; the signature is walked through a view of it.
    const std::string call(signature, callSize);
    // Both texts are walked token by token and must end together, so a call with an argument too
    // few or too many does not match. The method "v@:@" accepts the calls "v@:@" and "v@:?" but
    // not "v@:" or "v@:q".
    std::size_t m = 0;
    std::size_t c = 0;
    bool first = true;
    while (m < method.size() && c < callSize)
    {
        const std::size_t mEnd = SkipType(method, m);
        // A send's own signature is built from plain codes: "@" followed by
        // "?" is an object and then a null argument, never a block.
        const std::size_t cEnd = call[c] == '@' ? c + 1 : SkipType(call, c);
        bool same;
        if (call[c] == '?')
            same = std::strchr("@#:*^", method[m]) != nullptr;
        else if (call[c] == '^' || method[m] == '^')
            same = call[c] == method[m];
        else
            same = method.compare(m, mEnd - m, call, c, cEnd - c) == 0;
        // This concerns the first token alone, the result: a method "c@:" may be sent as "v@:",
        // its result then ignored. The "{" of a structure is not in the list, because a caller
        // that expects nothing has not provided the memory a structure may be returned in.
        if (!same && first && call[c] == 'v')
            same = std::strchr("cCsSiIqQfd@#:*^", method[m]) != nullptr;
        if (!same)
            return false;
        first = false;
        m = mEnd;
        c = cEnd;
    }
    return m == method.size() && c == callSize;
}

// The first letter of the result's and of each argument's token of a
// normalized encoding, the receiver and the selector left out.
Detail::SCallCodes CallCodesOf(const std::string& normalized)
{
    Detail::SCallCodes codes;
    std::size_t token = 0;
    std::size_t argument = 0;
    for (std::size_t p = 0; p < normalized.size(); p = SkipType(normalized, p), ++token)
    {
        // Tokens 0, 1 and 2 are the result, the receiver and the selector, so arguments start at
        // token 3: "v@:@q" gives the result "v" and the arguments "@" and "q". Arguments beyond
        // kArguments are not recorded.
        if (token == 0)
            codes.result = normalized[p];
        else if (token >= 3 && argument < Detail::SCallCodes::kArguments)
            codes.arguments[argument++] = normalized[p];
    }
    return codes;
}

} // namespace

// ---------------------------------------------------------------------------
// Classes

class CRuntimeClass : public CClass
{
public:
    std::string name;
    CRuntimeClass* superclass = nullptr;
    CRuntimeClass* meta = nullptr; // the metaclass; null for a metaclass
    bool isMeta = false;
    bool registered = false;
    // The class's own methods, keyed by the selector's address, which works because
    // sel_registerName makes one CSelector for each name. The entries are held by pointer so that
    // Method handles survive a rehash.
    std::unordered_map<SEL, std::unique_ptr<CMethod>> methods;
    std::vector<std::unique_ptr<CIvar>> ivars;
    std::size_t ivarEnd = 0; // bytes of the variables of the class and its superclasses
    NativeFactory factory = nullptr;
    NativeTypeTest typeTest = nullptr;
    // Objects whose class is exactly this one; those of subclasses are counted there. Atomic
    // because construction and destruction change it without the lock.
    std::atomic<long> liveInstances{0};
    std::vector<Protocol*> protocols;
};

namespace {

struct CRuntimeState
{
    // Guards the class table, the contents of the classes and the protocols. It is not recursive,
    // so a thread that holds it must not call a function that takes it; helpers whose names end in
    // Locked expect it to be held already.
    std::shared_mutex lock;
    // Every pair allocated and not disposed, by name.
    std::unordered_map<std::string, CRuntimeClass*> classes;

    std::mutex selectorLock;
    std::unordered_map<std::string, std::unique_ptr<CSelector>> selectors;

    // Protocols by name, allocated (not yet registered) ones included.
    std::unordered_map<std::string, std::unique_ptr<Protocol>> protocols;
};

// Never destroyed: objects are released while the process's statics go.
CRuntimeState& GetState()
{
    static CRuntimeState* state = new CRuntimeState;
    return *state;
}

CRuntimeClass* AsRuntimeClass(Class cls) { return static_cast<CRuntimeClass*>(cls); }

// The nearest class wins, so a subclass's method hides its superclass's. For a class message the
// walk goes up the metaclasses and from the root metaclass into the root class: a class object
// therefore also answers instance methods of the root, such as "hash".
const CMethod* FindMethodLocked(const CRuntimeClass* cls, SEL selector)
{
    for (; cls != nullptr; cls = cls->superclass)
    {
        auto found = cls->methods.find(selector);
        if (found != cls->methods.end())
            return found->second.get();
    }
    return nullptr;
}

const CIvar* FindIvarLocked(const CRuntimeClass* cls, const char* name)
{
    for (; cls != nullptr; cls = cls->superclass)
    {
        for (const auto& ivar : cls->ivars)
        {
            if (ivar->name == name)
                return ivar.get();
        }
    }
    return nullptr;
}

// Finds the class whose C++ type the instances of `cls` have. A tree under NSObject ends at
// NSObject's factory at the latest; a tree with a root of its own may have none and gives null.
const CRuntimeClass* NativeBaseLocked(const CRuntimeClass* cls)
{
    for (; cls != nullptr; cls = cls->superclass)
    {
        if (cls->factory != nullptr)
            return cls;
    }
    return nullptr;
}

// The pair, unregistered; the caller holds the lock for writing.
CRuntimeClass* AllocatePairLocked(CRuntimeState& state, CRuntimeClass* superclass, const char* name,
                                  NativeFactory factory, NativeTypeTest typeTest)
{
    CRuntimeClass* cls = new CRuntimeClass;
    CRuntimeClass* meta = new CRuntimeClass;
    cls->name = name;
    meta->name = name;
    meta->isMeta = true;
    cls->meta = meta;
    cls->superclass = superclass;
    cls->factory = factory;
    cls->typeTest = factory != nullptr ? typeTest : nullptr;
    // Variables of the subclass start after those of the superclass, which keep their offsets. The
    // copied value stays right because a registered class takes no more variables.
    cls->ivarEnd = superclass != nullptr ? superclass->ivarEnd : 0;
    if (superclass != nullptr)
    {
        meta->superclass = superclass->meta;
        // Every metaclass is an instance of the root metaclass of its tree.
        CRuntimeClass* rootMeta = superclass->meta;
        // Climbs until the superclass is no longer a metaclass. For the superclass NSObject it
        // stops at once, as the superclass of NSObject's metaclass is the class NSObject itself.
        while (rootMeta->superclass != nullptr && rootMeta->superclass->isMeta)
            rootMeta = rootMeta->superclass;
        CRuntimeAccess::SetIsa(meta, rootMeta);
    }
    else
    {
        meta->superclass = cls;
        CRuntimeAccess::SetIsa(meta, meta);
    }
    CRuntimeAccess::SetIsa(cls, meta);
    state.classes.emplace(cls->name, cls);
    return cls;
}

// ---------------------------------------------------------------------------
// The root class

id RootInit(id self, SEL) { return self; }
// Ends the chain of dealloc overrides: `self` is deleted here, so an override must not touch the
// object after calling its superclass's dealloc.
void RootDealloc(id self, SEL) { CRuntimeAccess::Destroy(self); }
id RootRetain(id self, SEL)
{
    self->Retain();
    return self;
}
void RootRelease(id self, SEL) { self->Release(); }
id RootAutorelease(id self, SEL)
{
    AutoreleaseObject(self);
    return self;
}
unsigned long RootRetainCount(id self, SEL) { return static_cast<unsigned long>(self->GetRetainCount()); }
Class RootClass(id self, SEL) { return object_getClass(self); }
Class RootSuperclass(id self, SEL) { return class_getSuperclass(object_getClass(self)); }
id RootSelf(id self, SEL) { return self; }
BOOL RootIsKindOfClass(id self, SEL, Class cls) { return IsSubclassOf(object_getClass(self), cls) ? YES : NO; }
BOOL RootIsMemberOfClass(id self, SEL, Class cls) { return object_getClass(self) == cls ? YES : NO; }
BOOL RootRespondsToSelector(id self, SEL, SEL selector) { return class_respondsToSelector(object_getClass(self), selector); }
BOOL RootIsEqual(id self, SEL, id other) { return self == other ? YES : NO; }
unsigned long RootHash(id self, SEL) { return reinterpret_cast<unsigned long>(self); }

id RootAlloc(id self, SEL) { return class_createInstance(static_cast<Class>(self), 0); }
id RootNew(id self, SEL)
{
    id object = class_createInstance(static_cast<Class>(self), 0);
    return Send<id>(object, "init");
}
// Registered on the root metaclass, where it hides RootClass for class objects: sending "class" to
// a class gives the class itself, not its metaclass.
Class RootClassOfClass(id self, SEL) { return static_cast<Class>(self); }
Class RootSuperclassOfClass(id self, SEL) { return class_getSuperclass(static_cast<Class>(self)); }
BOOL RootInstancesRespondToSelector(id self, SEL, SEL selector)
{
    return class_respondsToSelector(static_cast<Class>(self), selector);
}

CObject* MakePlainObject(Class cls) { return CRuntimeAccess::MakePlainObject(cls); }

Class BuildRootClass()
{
    CRuntimeState& state = GetState();
    Class root;
    {
        // The guard covers the allocation alone: objc_registerClassPair below takes the same lock
        // for writing, and one thread cannot take it twice.
        std::unique_lock<std::shared_mutex> guard(state.lock);
        root = AllocatePairLocked(state, nullptr, "NSObject", &MakePlainObject, nullptr);
    }
    AddMethod(root, "init", &RootInit);
    AddMethod(root, "dealloc", &RootDealloc);
    AddMethod(root, "retain", &RootRetain);
    AddMethod(root, "release", &RootRelease);
    AddMethod(root, "autorelease", &RootAutorelease);
    AddMethod(root, "retainCount", &RootRetainCount);
    AddMethod(root, "class", &RootClass);
    AddMethod(root, "superclass", &RootSuperclass);
    AddMethod(root, "self", &RootSelf);
    AddMethod(root, "isKindOfClass:", &RootIsKindOfClass);
    AddMethod(root, "isMemberOfClass:", &RootIsMemberOfClass);
    AddMethod(root, "respondsToSelector:", &RootRespondsToSelector);
    AddMethod(root, "isEqual:", &RootIsEqual);
    AddMethod(root, "hash", &RootHash);
    Class meta = object_getClass(root);
    AddMethod(meta, "alloc", &RootAlloc);
    AddMethod(meta, "new", &RootNew);
    AddMethod(meta, "class", &RootClassOfClass);
    AddMethod(meta, "superclass", &RootSuperclassOfClass);
    AddMethod(meta, "instancesRespondToSelector:", &RootInstancesRespondToSelector);
    objc_registerClassPair(root);
    return root;
}

} // namespace

Class GetRootClass()
{
    // The first caller builds the class and other threads wait for it. Nothing that BuildRootClass
    // runs may call GetRootClass, as that would enter the initialisation of this static again; so
    // class objects must not be built with CObject's default constructor, which asks for the root
    // class.
    static Class root = BuildRootClass();
    return root;
}

// Built when the library loads, on the thread that loads it.
static const Class s_rootAtLoad = GetRootClass();

// ---------------------------------------------------------------------------
// Access to the object core

void CRuntimeAccess::SetIsa(CObject* object, CClass* cls) { object->m_isa.store(cls, std::memory_order_release); }

void CRuntimeAccess::Destroy(CObject* object) { delete object; }

namespace {
class CPlainObject : public CObject
{
public:
    explicit CPlainObject(Class cls) : CObject(cls) {}
};
} // namespace

CObject* CRuntimeAccess::MakePlainObject(Class cls) { return new CPlainObject(cls); }

// Runs from CObject's constructors, before the derived part of the object exists. The count raised
// here is lowered in Destruct, and variables begin as zero bytes, so a pointer variable reads as
// null until it is set.
void CRuntimeAccess::Construct(CObject* object, CClass* cls)
{
    CRuntimeClass* runtimeClass = AsRuntimeClass(cls != nullptr ? cls : GetRootClass());
    object->m_isa.store(runtimeClass, std::memory_order_release);
    runtimeClass->liveInstances.fetch_add(1, std::memory_order_relaxed);
    object->m_ivars = nullptr;
    object->m_ivarSize = 0;
    if (runtimeClass->ivarEnd > 0)
    {
        object->m_ivars = new unsigned char[runtimeClass->ivarEnd]();
        object->m_ivarSize = runtimeClass->ivarEnd;
    }
}

void CRuntimeAccess::Destruct(CObject* object)
{
    CClass* cls = object->m_isa.load(std::memory_order_acquire);
    // Class objects are left out: they were never counted, and when a pair is disposed the
    // metaclass is already deleted by the time its class comes here, so it must not be touched.
    if (cls != nullptr && object->m_counted)
        AsRuntimeClass(cls)->liveInstances.fetch_sub(1, std::memory_order_relaxed);
    delete[] object->m_ivars;
    object->m_ivars = nullptr;
}

void CRuntimeAccess::Deallocate(CObject* object)
{
    static SEL dealloc = sel_registerName("dealloc");
    CRuntimeClass* cls = AsRuntimeClass(object->GetClass());
    const CMethod* method;
    {
        // Looks before sending, because a failed send would merely report an unknown selector and
        // leave the object undeleted. The lock is let go first, since dealloc may run any code,
        // including code that takes it.
        std::shared_lock<std::shared_mutex> guard(GetState().lock);
        method = FindMethodLocked(cls, dealloc);
    }
    // A root class of its own without dealloc: the object is destroyed.
    if (method == nullptr)
    {
        Destroy(object);
        return;
    }
    Send<void>(object, dealloc);
}

// Answers a block of at least `end` bytes. An object moved to a class with more variables grows
// here: from 8 to 24 bytes, the first 8 keep their values and the other 16 are zero. Growing
// replaces the block, so a pointer from an earlier call must not be kept.
unsigned char* CRuntimeAccess::GetIvarStorage(CObject* object, std::size_t end)
{
    if (object->m_ivarSize < end)
    {
        unsigned char* grown = new unsigned char[end]();
        if (object->m_ivars != nullptr)
            std::memcpy(grown, object->m_ivars, object->m_ivarSize);
        delete[] object->m_ivars;
        object->m_ivars = grown;
        object->m_ivarSize = end;
    }
    return object->m_ivars;
}

// ---------------------------------------------------------------------------

Class AllocateNativeClass(const char* name, Class superclass, NativeFactory factory, NativeTypeTest typeTest)
{
    if (name == nullptr)
        return nullptr;
    CRuntimeState& state = GetState();
    std::unique_lock<std::shared_mutex> guard(state.lock);
    CRuntimeClass* super = AsRuntimeClass(superclass);
    // A name is taken from allocation on, registered or not. The superclass must be registered,
    // because that freezes the variable size which the new class copies.
    if (state.classes.count(name) != 0 || (super != nullptr && (!super->registered || super->isMeta)))
        return nullptr;
    return AllocatePairLocked(state, super, name, factory, typeTest);
}

long GetLiveInstanceCount(Class cls)
{
    return cls != nullptr ? AsRuntimeClass(cls)->liveInstances.load(std::memory_order_relaxed) : 0;
}

bool IsSubclassOf(Class cls, Class ancestor)
{
    if (cls == nullptr || ancestor == nullptr)
        return false;
    std::shared_lock<std::shared_mutex> guard(GetState().lock);
    for (const CRuntimeClass* c = AsRuntimeClass(cls); c != nullptr; c = c->superclass)
    {
        if (c == ancestor)
            return true;
    }
    return false;
}

bool DisposeClassPair(Class cls)
{
    if (cls == nullptr)
        return false;
    CRuntimeState& state = GetState();
    CRuntimeClass* runtimeClass = AsRuntimeClass(cls);
    std::string refusal;
    {
        // Tests and deletion happen under one hold of the writing lock, so no subclass can be
        // allocated between them. The refusal is kept as text and reported after the block, since
        // a sink must not run while the lock is held.
        std::unique_lock<std::shared_mutex> guard(state.lock);
        if (runtimeClass->isMeta)
            refusal = "it is a metaclass";
        else if (runtimeClass->liveInstances.load(std::memory_order_relaxed) > 0)
            refusal = std::to_string(runtimeClass->liveInstances.load(std::memory_order_relaxed))
                      + " of its objects are still alive";
        else
        {
            // Direct subclasses are enough: a deeper one keeps the classes between alive, and one
            // of those derives from this class directly.
            for (const auto& entry : state.classes)
            {
                if (entry.second->superclass == runtimeClass)
                {
                    refusal = "the class " + entry.first + " derives from it";
                    break;
                }
            }
        }
        if (refusal.empty())
        {
            state.classes.erase(runtimeClass->name);
            delete runtimeClass->meta;
            delete runtimeClass;
            return true;
        }
    }
    ReportMessage(EMessageLevel::kError, "The class %s is not disposed: %s.", runtimeClass->name.c_str(),
                  refusal.c_str());
    return false;
}

namespace Detail {

// `start` is where the search begins; the receiver itself serves just for the report of a missing
// selector. `codes` is written on success alone, and a null answer means that the reason has been
// reported and nothing is to be called.
IMP LookUpForSend(id receiver, Class start, SEL selector, const char* signature, SCallCodes& codes)
{
    if (selector == nullptr)
    {
        ReportMessage(EMessageLevel::kError, "A message without selector was sent to an object of class %s.",
                      class_getName(receiver->GetClass()));
        return nullptr;
    }
    // The method is read whole under the lock (a replacement may change it);
    // reports wait until it is let go.
    IMP implementation = nullptr;
    bool found = false;
    std::string types;
    {
        std::shared_lock<std::shared_mutex> guard(GetState().lock);
        const CMethod* method = FindMethodLocked(AsRuntimeClass(start), selector);
        found = method != nullptr;
        // The same address means the same signature text, so a repeated call skips the comparison.
        // Equal text at another address merely takes the longer way and is then remembered;
        // AddOrReplace clears this memory when it replaces the method.
        if (found
            && (method->matched.load(std::memory_order_acquire) == signature
                || SignatureMatches(method->normalized, signature)))
        {
            const_cast<CMethod*>(method)->matched.store(signature, std::memory_order_release);
            implementation = method->implementation;
            codes = method->codes;
        }
        else if (found)
            types = method->types;
    }
    if (!found)
    {
        ReportMessage(EMessageLevel::kError, "%s%s does not recognise the selector '%s'.",
                      AsRuntimeClass(start)->isMeta ? "The class " : "An object of class ", class_getName(start),
                      selector->name.c_str());
        return nullptr;
    }
    // The method exists here, and AddOrReplace takes no null implementation, so null can mean
    // nothing but a mismatch of types.
    if (implementation == nullptr)
        ReportMessage(EMessageLevel::kError,
                      "The method '%s' of class %s has the type encoding \"%s\", the message was sent as "
                      "\"%s\"; it is not called.",
                      selector->name.c_str(), class_getName(start), types.c_str(), signature);
    return implementation;
}

} // namespace Detail

} // namespace Platform
} // namespace Tavrel

using Tavrel::Platform::AsRuntimeClass;
using Tavrel::Platform::CIvar;
using Tavrel::Platform::CMethod;
using Tavrel::Platform::CRuntimeAccess;
using Tavrel::Platform::CRuntimeClass;
using Tavrel::Platform::CSelector;
using Tavrel::Platform::GetState;

// ---------------------------------------------------------------------------
// Selectors

SEL sel_registerName(const char* name)
{
    // One CSelector for each name, kept for the life of the process: equal names give equal
    // pointers, which is what the method tables rely on.
    if (name == nullptr)
        return nullptr;
    auto& state = GetState();
    std::lock_guard<std::mutex> guard(state.selectorLock);
    auto found = state.selectors.find(name);
    if (found != state.selectors.end())
        return found->second.get();
    auto selector = std::make_unique<CSelector>();
    selector->name = name;
    SEL result = selector.get();
    state.selectors.emplace(name, std::move(selector));
    return result;
}

const char* sel_getName(SEL selector) { return selector != nullptr ? selector->name.c_str() : "<null selector>"; }

// ---------------------------------------------------------------------------
// Classes

Class objc_getClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto& state = GetState();
    std::shared_lock<std::shared_mutex> guard(state.lock);
    auto found = state.classes.find(name);
    return found != state.classes.end() && found->second->registered ? found->second : nullptr;
}

Class objc_lookUpClass(const char* name) { return objc_getClass(name); }

Class objc_allocateClassPair(Class superclass, const char* name, std::size_t)
{
    return Tavrel::Platform::AllocateNativeClass(name, superclass, nullptr, nullptr);
}

void objc_registerClassPair(Class cls)
{
    if (cls == nullptr)
        return;
    std::unique_lock<std::shared_mutex> guard(GetState().lock);
    CRuntimeClass* runtimeClass = AsRuntimeClass(cls);
    // A metaclass has no `meta`, so it must not reach the lines below; it is registered together
    // with its class.
    if (runtimeClass->isMeta)
        return;
    runtimeClass->registered = true;
    runtimeClass->meta->registered = true;
}

void objc_disposeClassPair(Class cls) { Tavrel::Platform::DisposeClassPair(cls); }

const char* class_getName(Class cls) { return cls != nullptr ? AsRuntimeClass(cls)->name.c_str() : "nil"; }

Class class_getSuperclass(Class cls) { return cls != nullptr ? AsRuntimeClass(cls)->superclass : nullptr; }

BOOL class_isMetaClass(Class cls) { return cls != nullptr && AsRuntimeClass(cls)->isMeta ? YES : NO; }

namespace {

// Serves both entry points: `added` tells of a new entry, while the returned implementation is the
// one that stood before, or null. It looks in the class's own table alone, so a selector that a
// superclass has is added here as an override. Null arguments and encodings that do not normalize
// change nothing.
IMP AddOrReplace(Class cls, SEL selector, IMP implementation, const char* types, bool replace, bool& added)
{
    added = false;
    std::string normalized;
    if (cls == nullptr || selector == nullptr || implementation == nullptr
        || !Tavrel::Platform::NormalizeTypes(types, normalized))
        return nullptr;
    std::unique_lock<std::shared_mutex> guard(GetState().lock);
    CRuntimeClass* runtimeClass = AsRuntimeClass(cls);
    auto found = runtimeClass->methods.find(selector);
    if (found != runtimeClass->methods.end())
    {
        IMP previous = found->second->implementation;
        if (replace)
        {
            // Cleared with the encoding: a remembered signature would let calls of the old type
            // through to the new implementation.
            found->second->matched.store(nullptr, std::memory_order_release);
            found->second->implementation = implementation;
            found->second->types = types;
            found->second->normalized = normalized;
            found->second->codes = Tavrel::Platform::CallCodesOf(normalized);
        }
        return previous;
    }
    auto method = std::make_unique<CMethod>();
    method->selector = selector;
    method->implementation = implementation;
    method->types = types;
    method->normalized = normalized;
    method->codes = Tavrel::Platform::CallCodesOf(normalized);
    runtimeClass->methods.emplace(selector, std::move(method));
    added = true;
    return nullptr;
}

} // namespace

BOOL class_addMethod(Class cls, SEL selector, IMP implementation, const char* types)
{
    bool added;
    AddOrReplace(cls, selector, implementation, types, false, added);
    return added ? YES : NO;
}

IMP class_replaceMethod(Class cls, SEL selector, IMP implementation, const char* types)
{
    bool added;
    return AddOrReplace(cls, selector, implementation, types, true, added);
}

Method class_getInstanceMethod(Class cls, SEL selector)
{
    if (cls == nullptr || selector == nullptr)
        return nullptr;
    std::shared_lock<std::shared_mutex> guard(GetState().lock);
    return Tavrel::Platform::FindMethodLocked(AsRuntimeClass(cls), selector);
}

Method class_getClassMethod(Class cls, SEL selector)
{
    if (cls == nullptr)
        return nullptr;
    return class_getInstanceMethod(AsRuntimeClass(cls)->isMeta ? cls : AsRuntimeClass(cls)->meta, selector);
}

BOOL class_respondsToSelector(Class cls, SEL selector) { return class_getInstanceMethod(cls, selector) != nullptr ? YES : NO; }

BOOL class_addIvar(Class cls, const char* name, std::size_t size, std::uint8_t alignment, const char* types)
{
    if (cls == nullptr || name == nullptr || size == 0 || alignment > 6)
        return NO;
    std::unique_lock<std::shared_mutex> guard(GetState().lock);
    CRuntimeClass* runtimeClass = AsRuntimeClass(cls);
    // Variables are closed at registration, since subclasses copy ivarEnd and objects are sized by
    // it. The name must also be new among the superclasses, as a lookup by name finds the nearest
    // one alone.
    if (runtimeClass->isMeta || runtimeClass->registered || Tavrel::Platform::FindIvarLocked(runtimeClass, name))
        return NO;
    const std::size_t align = std::size_t(1) << alignment;
    auto ivar = std::make_unique<CIvar>();
    ivar->name = name;
    ivar->types = types != nullptr ? types : "";
    // `alignment` is the exponent of a power of two: 3 means 8 bytes. With ivarEnd 9 the offset is
    // (9 + 7) / 8 * 8 = 16, and a size of 8 makes the new ivarEnd 24.
    ivar->offset = (runtimeClass->ivarEnd + align - 1) / align * align;
    ivar->size = size;
    runtimeClass->ivarEnd = ivar->offset + size;
    runtimeClass->ivars.push_back(std::move(ivar));
    return YES;
}

Ivar class_getInstanceVariable(Class cls, const char* name)
{
    if (cls == nullptr || name == nullptr)
        return nullptr;
    std::shared_lock<std::shared_mutex> guard(GetState().lock);
    return Tavrel::Platform::FindIvarLocked(AsRuntimeClass(cls), name);
}

id class_createInstance(Class cls, std::size_t)
{
    if (cls == nullptr)
        return nullptr;
    Tavrel::Platform::NativeFactory factory = nullptr;
    {
        std::shared_lock<std::shared_mutex> guard(GetState().lock);
        CRuntimeClass* runtimeClass = AsRuntimeClass(cls);
        if (!runtimeClass->registered || runtimeClass->isMeta)
            return nullptr;
        // The base decides the C++ type, but its factory gets `cls`, so that the object can carry
        // the requested class and its variables. The call waits until the lock is let go, because
        // a factory may run any code.
        const CRuntimeClass* base = Tavrel::Platform::NativeBaseLocked(runtimeClass);
        factory = base != nullptr ? base->factory : nullptr;
    }
    if (factory == nullptr)
        return CRuntimeAccess::MakePlainObject(cls);
    return factory(cls);
}

SEL method_getName(Method method) { return method != nullptr ? method->selector : nullptr; }
IMP method_getImplementation(Method method) { return method != nullptr ? method->implementation : nullptr; }
const char* method_getTypeEncoding(Method method) { return method != nullptr ? method->types.c_str() : nullptr; }

const char* ivar_getName(Ivar ivar) { return ivar != nullptr ? ivar->name.c_str() : nullptr; }
const char* ivar_getTypeEncoding(Ivar ivar) { return ivar != nullptr ? ivar->types.c_str() : nullptr; }
std::ptrdiff_t ivar_getOffset(Ivar ivar) { return ivar != nullptr ? static_cast<std::ptrdiff_t>(ivar->offset) : 0; }

// ---------------------------------------------------------------------------
// Objects

Class object_getClass(id object) { return object != nullptr ? object->GetClass() : nullptr; }

const char* object_getClassName(id object) { return class_getName(object_getClass(object)); }

// Changes the class of a living object and answers the old one, or null when the change is
// refused. The C++ object stays the same, which is why the native type test of the new class must
// accept it.
Class object_setClass(id object, Class cls)
{
    if (object == nullptr || cls == nullptr)
        return nullptr;
    CRuntimeClass* previous = AsRuntimeClass(object->GetClass());
    CRuntimeClass* next = AsRuntimeClass(cls);
    {
        std::shared_lock<std::shared_mutex> guard(GetState().lock);
        // A null base, or a base without a test, accepts any instance. A metaclass on either side
        // is refused, so class objects keep their class.
        const CRuntimeClass* nextBase = Tavrel::Platform::NativeBaseLocked(next);
        // The new class's instances are objects of its native base's type.
        const bool compatible = !next->isMeta && next->registered && !previous->isMeta
                                && (nextBase == nullptr || nextBase->typeTest == nullptr || nextBase->typeTest(object));
        if (!compatible)
        {
            guard.unlock();
            Tavrel::Platform::ReportMessage(Tavrel::Platform::EMessageLevel::kError,
                                            "An object of class %s cannot become an object of class %s.",
                                            previous->name.c_str(), next->name.c_str());
            return nullptr;
        }
        // Grown before the class is set, so that the variables of the new class have room as soon
        // as it shows. The block never shrinks.
        CRuntimeAccess::GetIvarStorage(object, next->ivarEnd);
    }
    // Raised before the other is lowered: the object is for a moment counted twice, never not at
    // all.
    next->liveInstances.fetch_add(1, std::memory_order_relaxed);
    CRuntimeAccess::SetIsa(object, next);
    previous->liveInstances.fetch_sub(1, std::memory_order_relaxed);
    return previous;
}

namespace {

// Reads and writes move at most one pointer: a 4-byte variable copies 4 bytes, a 32-byte one the
// first 8 where pointers have 8.
std::size_t IvarBytes(Ivar ivar) { return ivar->size < sizeof(void*) ? ivar->size : sizeof(void*); }

// Compares addresses without reading through `ivar`, so a handle of another class is refused
// before its offset is used on this object.
bool IvarBelongs(id object, Ivar ivar)
{
    std::shared_lock<std::shared_mutex> guard(GetState().lock);
    for (const CRuntimeClass* c = AsRuntimeClass(object->GetClass()); c != nullptr; c = c->superclass)
    {
        for (const auto& own : c->ivars)
        {
            if (own.get() == ivar)
                return true;
        }
    }
    return false;
}

} // namespace

id object_getIvar(id object, Ivar ivar)
{
    void* value = nullptr;
    if (object == nullptr || ivar == nullptr || !IvarBelongs(object, ivar))
        return nullptr;
    unsigned char* storage = CRuntimeAccess::GetIvarStorage(object, ivar->offset + ivar->size);
    std::memcpy(&value, storage + ivar->offset, IvarBytes(ivar));
    return static_cast<id>(value);
}

// Stores the bare pointer: the old value is not released and the new one is not retained, so
// ownership stays with the caller.
void object_setIvar(id object, Ivar ivar, id value)
{
    if (object == nullptr || ivar == nullptr || !IvarBelongs(object, ivar))
        return;
    void* raw = value;
    unsigned char* storage = CRuntimeAccess::GetIvarStorage(object, ivar->offset + ivar->size);
    std::memcpy(storage + ivar->offset, &raw, IvarBytes(ivar));
}

Ivar object_setInstanceVariable(id object, const char* name, void* value)
{
    Ivar ivar = class_getInstanceVariable(object_getClass(object), name);
    if (ivar == nullptr)
        return nullptr;
    unsigned char* storage = CRuntimeAccess::GetIvarStorage(object, ivar->offset + ivar->size);
    std::memcpy(storage + ivar->offset, &value, IvarBytes(ivar));
    return ivar;
}

Ivar object_getInstanceVariable(id object, const char* name, void** value)
{
    Ivar ivar = class_getInstanceVariable(object_getClass(object), name);
    // Cleared before the lookup is judged, so an unknown name leaves null in `value`, and a
    // variable shorter than a pointer leaves no stale bytes. `value` itself may be null when the
    // handle alone is wanted.
    if (value != nullptr)
        *value = nullptr;
    if (ivar == nullptr)
        return nullptr;
    unsigned char* storage = CRuntimeAccess::GetIvarStorage(object, ivar->offset + ivar->size);
    if (value != nullptr)
        std::memcpy(value, storage + ivar->offset, IvarBytes(ivar));
    return ivar;
}

// ---------------------------------------------------------------------------
// Protocols

Protocol* objc_getProtocol(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::shared_lock<std::shared_mutex> guard(GetState().lock);
    auto found = GetState().protocols.find(name);
    return found != GetState().protocols.end() && found->second->registered ? found->second.get() : nullptr;
}

Protocol* objc_allocateProtocol(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::unique_lock<std::shared_mutex> guard(GetState().lock);
    auto& protocols = GetState().protocols;
    // Taken names are refused even before registration. Protocols are not removed again, so the
    // pointers that classes keep in their lists stay valid.
    if (protocols.count(name) != 0)
        return nullptr;
    auto protocol = std::make_unique<Protocol>();
    protocol->name = name;
    Protocol* made = protocol.get();
    protocols[name] = std::move(protocol);
    return made;
}

void objc_registerProtocol(Protocol* protocol)
{
    if (protocol == nullptr)
        return;
    std::unique_lock<std::shared_mutex> guard(GetState().lock);
    protocol->registered = true;
}

const char* protocol_getName(Protocol* protocol) { return protocol != nullptr ? protocol->name.c_str() : "nil"; }

BOOL class_addProtocol(Class cls, Protocol* protocol)
{
    if (cls == nullptr || protocol == nullptr)
        return NO;
    std::unique_lock<std::shared_mutex> guard(GetState().lock);
    CRuntimeClass* runtimeClass = AsRuntimeClass(cls);
    for (Protocol* present : runtimeClass->protocols)
        if (present == protocol)
            return NO;
    runtimeClass->protocols.push_back(protocol);
    return YES;
}

BOOL class_conformsToProtocol(Class cls, Protocol* protocol)
{
    if (cls == nullptr || protocol == nullptr)
        return NO;
    std::shared_lock<std::shared_mutex> guard(GetState().lock);
    // Conformance is inherited from superclasses; protocols are compared by address, one object
    // standing for each name.
    for (const CRuntimeClass* c = AsRuntimeClass(cls); c != nullptr; c = c->superclass)
        for (Protocol* present : c->protocols)
            if (present == protocol)
                return YES;
    return NO;
}

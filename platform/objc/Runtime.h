#pragma once

// The run time of the platform frameworks: classes known by name, made while
// the program runs (a class pair is allocated under a name and a
// superclass, given methods and instance variables, and registered), and
// messages sent to objects and answered by the methods of their class.
//
// - A class is itself an object; its class, the metaclass, holds the class
//   methods. Class pairs are allocated under free names only: a taken name
//   gives null.
// - A method is a selector (an interned name), an implementation (a plain
//   function taking the receiver and the selector first) and a type
//   encoding: the result type, "@:" for the receiver and the selector, then
//   one code per argument ("v" nothing, "c" a BOOL, "i" int, "q" long,
//   "Q" unsigned long, "f" float, "d" double, "@" an object, "#" a class,
//   ":" a selector, "*" a C text, "^..." a pointer, "{_NSRect=...}" a
//   structure; "B" counts as "c", pointers of any type match one another,
//   and offsets written between the codes are ignored).
// - Every typed send (Send<R>, SendSuper<R>) builds the encoding of its own
//   result and argument types and compares it with the method's: a call
//   with another signature is reported (platform/objc/Diagnostics.h) and
//   not made, and answers zero, so a wrong signature fails at once instead
//   of corrupting the stack. So is a selector that no class of the
//   receiver answers. A send that expects no result may reach a method with
//   a scalar or pointer result (the result is dropped), never one that
//   answers a structure. A send to null answers zero (null, 0, NO, an all-zero
//   structure) and reports nothing.
// - Instance variables are added to a class pair before it is registered;
//   the frameworks' variables that hold pointers are pointer-sized. Each
//   object carries the variables of its class, zero at creation.
// - An object's class may be switched to another class whose native base
//   (see below) the object is an instance of, keeping its variables; the
//   variables a subclass adds are zero until set.
// - Classes whose instances are C++ objects of a framework class (NSView,
//   NSWindow, ...) are native classes: they carry a factory that makes such
//   an object. Every class made at run time under a native class makes its
//   instances through the nearest factory above it.
// - Disposing a class pair that live objects still have, or that has
//   subclasses, is refused and reported.
//
// Everything may be called from any thread; class building normally runs on
// the main thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/objc/Object.h"

namespace Tavrel {
namespace Platform {

// An interned selector name.
struct CSelector
{
    std::string name;
};

struct CMethod;
struct CIvar;

// A class object. What it holds belongs to the run time; the operations
// below are the way in.
class CClass : public CObject
{
public:
    CClass(const CClass&) = delete;
    CClass& operator=(const CClass&) = delete;

protected:
    CClass() : CObject(SClassObjectTag()) {}
    ~CClass() override = default;

private:
    friend class CRuntimeAccess;
};

} // namespace Platform
} // namespace Tavrel

typedef Tavrel::Platform::CObject* id;
typedef Tavrel::Platform::CClass* Class;
typedef const Tavrel::Platform::CSelector* SEL;
typedef const Tavrel::Platform::CMethod* Method;
typedef const Tavrel::Platform::CIvar* Ivar;
typedef void (*IMP)();
typedef signed char BOOL;

constexpr BOOL YES = 1;
constexpr BOOL NO = 0;

// The receiver of a send to a superclass's implementation.
struct objc_super
{
    id receiver;
    Class super_class;
};

// ---------------------------------------------------------------------------
// Selectors

// The one selector of that name (made on first use); null for null.
SEL sel_registerName(const char* name);
// "<null selector>" for null.
const char* sel_getName(SEL selector);

// ---------------------------------------------------------------------------
// Classes

// A registered class of that name, or null (also for null).
Class objc_getClass(const char* name);
Class objc_lookUpClass(const char* name);
// A new class pair under a free name; null when the name is null or taken
// (registered or still being built) or the superclass is not registered.
// A null superclass makes a new root class without methods. extraBytes is
// not used: instance variables carry their own size.
Class objc_allocateClassPair(Class superclass, const char* name, std::size_t extraBytes);
void objc_registerClassPair(Class cls);
// Removes the pair from the run time and frees it; refused (and reported)
// while objects of the class live or the class has subclasses.
void objc_disposeClassPair(Class cls);

// "nil" for null.
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
BOOL class_isMetaClass(Class cls);
// NO when the class itself already has a method of that selector, or for
// null arguments or a type encoding that is not understood.
BOOL class_addMethod(Class cls, SEL selector, IMP implementation, const char* types);
// Adds or replaces; the previous implementation of the class itself, or null.
IMP class_replaceMethod(Class cls, SEL selector, IMP implementation, const char* types);
// The method instances of the class answer with (found up the superclass
// chain); null when none.
Method class_getInstanceMethod(Class cls, SEL selector);
Method class_getClassMethod(Class cls, SEL selector);
BOOL class_respondsToSelector(Class cls, SEL selector);
// Only before the pair is registered, not on a metaclass, and only under a
// name the class and its superclasses do not use. alignment is log2 of the
// alignment in bytes.
BOOL class_addIvar(Class cls, const char* name, std::size_t size, std::uint8_t alignment, const char* types);
// Found up the superclass chain.
Ivar class_getInstanceVariable(Class cls, const char* name);
// A new object of the class, count 1, its variables zero; null for null, a
// class that is not registered, or a metaclass.
id class_createInstance(Class cls, std::size_t extraBytes);

SEL method_getName(Method method);
IMP method_getImplementation(Method method);
const char* method_getTypeEncoding(Method method);

const char* ivar_getName(Ivar ivar);
const char* ivar_getTypeEncoding(Ivar ivar);
std::ptrdiff_t ivar_getOffset(Ivar ivar);

// ---------------------------------------------------------------------------
// Objects

Class object_getClass(id object);
const char* object_getClassName(id object);
// Switches the class and answers the previous one; null for a null object
// or class, and refused (null, reported) when the new class does not have
// the object's native base.
Class object_setClass(id object, Class cls);
// Pointer-sized variables.
id object_getIvar(id object, Ivar ivar);
void object_setIvar(id object, Ivar ivar, id value);
// Copies the variable's bytes (at most a pointer's) from or into *value.
Ivar object_setInstanceVariable(id object, const char* name, void* value);
Ivar object_getInstanceVariable(id object, const char* name, void** value);

namespace Tavrel {
namespace Platform {

// ---------------------------------------------------------------------------
// Native classes

// Makes the framework object for a new instance of `objectClass`; the object
// must be created with that class (CObject(CClass*)).
typedef CObject* (*NativeFactory)(Class objectClass);
// Whether an object is of the native class's C++ type.
typedef bool (*NativeTypeTest)(const CObject* object);

// A class pair whose instances the factory makes and whose objects pass the
// test (null factory: the superclass's); null when the name is taken. Add
// methods, then register it.
Class AllocateNativeClass(const char* name, Class superclass, NativeFactory factory, NativeTypeTest test);

// The same for the C++ class T, made by T(Class).
template <class T>
Class AllocateNativeClass(const char* name, Class superclass)
{
    return AllocateNativeClass(
        name, superclass, [](Class cls) -> CObject* { return new T(cls); },
        [](const CObject* object) { return dynamic_cast<const T*>(object) != nullptr; });
}

// The root class, NSObject.
Class GetRootClass();

// Objects of the class itself (not of subclasses) alive now.
long GetLiveInstanceCount(Class cls);

// As objc_disposeClassPair, answering whether the pair was disposed.
bool DisposeClassPair(Class cls);

// The class or one of its superclasses is `ancestor` (no message sent).
bool IsSubclassOf(Class cls, Class ancestor);

// A foundation handle as an object of the run time; null stays null.
inline id AsObject(const void* handle) { return const_cast<CObject*>(CObject::FromHandle(handle)); }

// ---------------------------------------------------------------------------
// Type encodings of C++ types

namespace Encoding {

template <class T, class Enable = void>
struct TEncoding;

#define TAVREL_OBJC_ENCODING(Type, Code)                                                                               \
    template <>                                                                                                        \
    struct TEncoding<Type>                                                                                             \
    {                                                                                                                  \
        static const char* Get() { return Code; }                                                                      \
    };

TAVREL_OBJC_ENCODING(void, "v")
TAVREL_OBJC_ENCODING(bool, "c")
TAVREL_OBJC_ENCODING(char, "c")
TAVREL_OBJC_ENCODING(signed char, "c")
TAVREL_OBJC_ENCODING(unsigned char, "C")
TAVREL_OBJC_ENCODING(short, "s")
TAVREL_OBJC_ENCODING(unsigned short, "S")
TAVREL_OBJC_ENCODING(int, "i")
TAVREL_OBJC_ENCODING(unsigned int, "I")
TAVREL_OBJC_ENCODING(long, "q")
TAVREL_OBJC_ENCODING(unsigned long, "Q")
TAVREL_OBJC_ENCODING(long long, "q")
TAVREL_OBJC_ENCODING(unsigned long long, "Q")
TAVREL_OBJC_ENCODING(float, "f")
TAVREL_OBJC_ENCODING(double, "d")
TAVREL_OBJC_ENCODING(const char*, "*")
TAVREL_OBJC_ENCODING(char*, "*")
TAVREL_OBJC_ENCODING(SEL, ":")
TAVREL_OBJC_ENCODING(Class, "#")
// A null argument passes for any pointer, object, class or selector.
TAVREL_OBJC_ENCODING(std::nullptr_t, "?")

#undef TAVREL_OBJC_ENCODING

template <class T>
struct TEncoding<T, typename std::enable_if<std::is_enum<T>::value>::type>
    : TEncoding<typename std::underlying_type<T>::type>
{
};

template <class T>
struct TIsObjectPointer
    : std::integral_constant<bool, std::is_pointer<T>::value
                                       && std::is_base_of<CObject, typename std::remove_cv<
                                                                       typename std::remove_pointer<T>::type>::type>::value
                                       && !std::is_same<T, Class>::value>
{
};

template <class T>
struct TEncoding<T, typename std::enable_if<TIsObjectPointer<T>::value>::type>
{
    static const char* Get() { return "@"; }
};

// Other pointers; pointers of every type match one another.
template <class T>
struct TEncoding<T, typename std::enable_if<std::is_pointer<T>::value && !TIsObjectPointer<T>::value
                                            && !std::is_same<T, Class>::value && !std::is_same<T, SEL>::value
                                            && !std::is_same<T, const char*>::value
                                            && !std::is_same<T, char*>::value>::type>
{
    static const char* Get() { return "^v"; }
};

// The type a value travels as between a send and an implementation: BOOL
// for bool, the underlying type for an enumeration, id for an object.
template <class T, class Enable = void>
struct TCanonical
{
    typedef T Type;
    static T To(T value) { return value; }
    static T From(T value) { return value; }
};

template <>
struct TCanonical<void>
{
    typedef void Type;
};

template <>
struct TCanonical<bool>
{
    typedef BOOL Type;
    static BOOL To(bool value) { return value ? YES : NO; }
    static bool From(BOOL value) { return value != NO; }
};

template <class T>
struct TCanonical<T, typename std::enable_if<std::is_enum<T>::value>::type>
{
    typedef typename std::underlying_type<T>::type Type;
    static Type To(T value) { return static_cast<Type>(value); }
    static T From(Type value) { return static_cast<T>(value); }
};

template <class T>
struct TCanonical<T, typename std::enable_if<TIsObjectPointer<T>::value>::type>
{
    typedef id Type;
    static id To(T value) { return const_cast<id>(static_cast<const CObject*>(value)); }
    // An object of another framework class arrives as null.
    static T From(id value) { return dynamic_cast<T>(value); }
};

template <>
struct TCanonical<id>
{
    typedef id Type;
    static id To(id value) { return value; }
    static id From(id value) { return value; }
};

template <class T>
using Canonical = typename TCanonical<typename std::decay<T>::type>::Type;

// The type encoding of a method R (receiver, selector, A...).
template <class R, class... A>
const char* GetSignature()
{
    static const std::string signature = std::string(TEncoding<typename std::decay<R>::type>::Get()) + "@:"
                                         + (std::string() + ... + std::string(TEncoding<typename std::decay<A>::type>::Get()));
    return signature.c_str();
}

} // namespace Encoding

// ---------------------------------------------------------------------------
// Typed sends

namespace Detail {

// The implementation a send reaches: looked up from `start` (the receiver's
// class, or the superclass for a send to super); null, after a report, when
// there is none or its encoding differs from `signature`. `result` is the
// method's own result code: a send that expects no result may reach a
// method with a scalar or pointer result, which is then dropped.
IMP LookUpForSend(id receiver, Class start, SEL selector, const char* signature, char& result);

template <class R, class... A>
R Call(IMP implementation, char result, id receiver, SEL selector, A... arguments)
{
    using namespace Encoding;
    if constexpr (std::is_void<R>::value)
    {
        // Called with the method's own result type, which is dropped.
        auto call = [&](auto typed) {
            typedef decltype(typed) Result;
            typedef Result (*Function)(id, SEL, Canonical<A>...);
            reinterpret_cast<Function>(implementation)(receiver, selector,
                                                       TCanonical<typename std::decay<A>::type>::To(arguments)...);
        };
        switch (result)
        {
        case 'c':
        case 'C':
            call(char());
            break;
        case 's':
        case 'S':
            call(short());
            break;
        case 'i':
        case 'I':
            call(int());
            break;
        case 'q':
        case 'Q':
            call(long());
            break;
        case 'f':
            call(float());
            break;
        case 'd':
            call(double());
            break;
        case '@':
        case '#':
        case ':':
        case '*':
        case '^':
            call(static_cast<void*>(nullptr));
            break;
        default:
        {
            typedef void (*Function)(id, SEL, Canonical<A>...);
            reinterpret_cast<Function>(implementation)(receiver, selector,
                                                       TCanonical<typename std::decay<A>::type>::To(arguments)...);
            break;
        }
        }
    }
    else
    {
        typedef Canonical<R> (*Function)(id, SEL, Canonical<A>...);
        Function function = reinterpret_cast<Function>(implementation);
        return TCanonical<R>::From(
            function(receiver, selector, TCanonical<typename std::decay<A>::type>::To(arguments)...));
    }
}

} // namespace Detail

// Sends the message; R is the result type the caller expects. A null
// receiver answers R() without a report.
template <class R = void, class... A>
R Send(id receiver, SEL selector, A... arguments)
{
    if (receiver == nullptr)
        return R();
    char result = 'v';
    IMP implementation = Detail::LookUpForSend(receiver, receiver->GetClass(), selector,
                                               Encoding::GetSignature<R, A...>(), result);
    if (implementation == nullptr)
        return R();
    return Detail::Call<R, A...>(implementation, result, receiver, selector, arguments...);
}

template <class R = void, class... A>
R Send(id receiver, const char* selector, A... arguments)
{
    return Send<R, A...>(receiver, sel_registerName(selector), arguments...);
}

// Runs the implementation that `super.super_class` gives its instances, on
// `super.receiver`.
template <class R = void, class... A>
R SendSuper(const objc_super& super, SEL selector, A... arguments)
{
    if (super.receiver == nullptr || super.super_class == nullptr)
        return R();
    char result = 'v';
    IMP implementation = Detail::LookUpForSend(super.receiver, super.super_class, selector,
                                               Encoding::GetSignature<R, A...>(), result);
    if (implementation == nullptr)
        return R();
    return Detail::Call<R, A...>(implementation, result, super.receiver, selector, arguments...);
}

template <class R = void, class... A>
R SendSuper(const objc_super& super, const char* selector, A... arguments)
{
    return SendSuper<R, A...>(super, sel_registerName(selector), arguments...);
}

// ---------------------------------------------------------------------------
// Methods from C++ functions

// A plain implementation; its encoding is built from its own types.
template <class R, class... A>
BOOL AddMethod(Class cls, const char* selector, R (*implementation)(id, SEL, A...))
{
    return class_addMethod(cls, sel_registerName(selector), reinterpret_cast<IMP>(implementation),
                           Encoding::GetSignature<R, A...>());
}

template <auto Member>
struct TMemberMethod;

// A member function of the native class C as an implementation: the
// receiver is the C object, bool travels as BOOL, objects as id.
template <class C, class R, class... A, R (C::*Member)(A...)>
struct TMemberMethod<Member>
{
    static Encoding::Canonical<R> Call(id self, SEL, Encoding::Canonical<A>... arguments)
    {
        C* object = static_cast<C*>(self);
        if constexpr (std::is_void<R>::value)
            (object->*Member)(Encoding::TCanonical<typename std::decay<A>::type>::From(arguments)...);
        else
            return Encoding::TCanonical<R>::To(
                (object->*Member)(Encoding::TCanonical<typename std::decay<A>::type>::From(arguments)...));
    }
    static const char* Signature() { return Encoding::GetSignature<R, A...>(); }
};

template <class C, class R, class... A, R (C::*Member)(A...) const>
struct TMemberMethod<Member>
{
    static Encoding::Canonical<R> Call(id self, SEL, Encoding::Canonical<A>... arguments)
    {
        const C* object = static_cast<const C*>(self);
        if constexpr (std::is_void<R>::value)
            (object->*Member)(Encoding::TCanonical<typename std::decay<A>::type>::From(arguments)...);
        else
            return Encoding::TCanonical<R>::To(
                (object->*Member)(Encoding::TCanonical<typename std::decay<A>::type>::From(arguments)...));
    }
    static const char* Signature() { return Encoding::GetSignature<R, A...>(); }
};

template <auto Member>
BOOL AddMethod(Class cls, const char* selector)
{
    return class_addMethod(cls, sel_registerName(selector), reinterpret_cast<IMP>(&TMemberMethod<Member>::Call),
                           TMemberMethod<Member>::Signature());
}

} // namespace Platform
} // namespace Tavrel

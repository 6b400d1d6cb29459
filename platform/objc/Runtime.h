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
//   of corrupting the stack. A call that is made calls the implementation
//   as a function of the one C++ type each encoding travels as (see
//   TCanonical below), and implementations have exactly those types:
//   AddMethod refuses, when it is compiled, a function of other types,
//   which AddMethod<&Function> takes instead. So is a selector that no class of the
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

// A named protocol: a promise of a class to answer some messages. Only its
// name and the classes that adopt it are kept.
struct Protocol
{
    std::string name;
    bool registered = false;
};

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

// ---------------------------------------------------------------------------
// Protocols

// A registered protocol of that name, or null.
Protocol* objc_getProtocol(const char* name);
// A new protocol under a free name (null when taken); usable once
// registered.
Protocol* objc_allocateProtocol(const char* name);
void objc_registerProtocol(Protocol* protocol);
const char* protocol_getName(Protocol* protocol);
// NO when the class adopted it already.
BOOL class_addProtocol(Class cls, Protocol* protocol);
// Whether the class or one of its superclasses adopted it.
BOOL class_conformsToProtocol(Class cls, Protocol* protocol);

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

// The one C++ type a value of each encoding travels as between a send and
// the method it reaches, so that both sides agree on the function's type to
// the letter (a function called through a pointer of another function type
// is undefined behaviour, whatever the registers would hold): BOOL for "c"
// (bool, char, signed char), long for "q" (long long too), unsigned long for
// "Q", id for every object, const char* for C texts, void* for every other
// pointer, and for an enumeration its underlying type's. Every other type
// (numbers, classes, selectors, structures) travels as itself.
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

template <>
struct TCanonical<char>
{
    typedef BOOL Type;
    static BOOL To(char value) { return static_cast<BOOL>(value); }
    static char From(BOOL value) { return static_cast<char>(value); }
};

template <>
struct TCanonical<long long>
{
    typedef long Type;
    static long To(long long value) { return static_cast<long>(value); }
    static long long From(long value) { return value; }
};

template <>
struct TCanonical<unsigned long long>
{
    typedef unsigned long Type;
    static unsigned long To(unsigned long long value) { return static_cast<unsigned long>(value); }
    static unsigned long long From(unsigned long value) { return value; }
};

template <>
struct TCanonical<char*>
{
    typedef const char* Type;
    static const char* To(char* value) { return value; }
    static char* From(const char* value) { return const_cast<char*>(value); }
};

template <class T>
struct TCanonical<T, typename std::enable_if<std::is_enum<T>::value>::type>
{
    typedef TCanonical<typename std::underlying_type<T>::type> Underlying;
    typedef typename Underlying::Type Type;
    static Type To(T value) { return Underlying::To(static_cast<typename std::underlying_type<T>::type>(value)); }
    static T From(Type value) { return static_cast<T>(Underlying::From(value)); }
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

// Pointers to data that are neither objects, classes, selectors nor C texts.
template <class T>
struct TIsPlainPointer
    : std::integral_constant<bool, std::is_pointer<T>::value && !TIsObjectPointer<T>::value
                                       && std::is_object<typename std::remove_pointer<T>::type>::value
                                       && !std::is_same<T, Class>::value && !std::is_same<T, SEL>::value
                                       && !std::is_same<T, const char*>::value && !std::is_same<T, char*>::value>
{
};

template <class T>
struct TCanonical<T, typename std::enable_if<TIsPlainPointer<T>::value>::type>
{
    typedef void* Type;
    static void* To(T value) { return const_cast<void*>(static_cast<const volatile void*>(value)); }
    static T From(void* value) { return static_cast<T>(value); }
};

template <class T>
using Canonical = typename TCanonical<typename std::decay<T>::type>::Type;

// Whether a function of that result and those arguments already has the
// types the run time calls implementations with.
template <class R, class... A>
struct TIsCanonicalSignature
    : std::integral_constant<bool, std::is_same<Canonical<R>, R>::value
                                       && (std::is_same<Canonical<A>, A>::value && ...)>
{
};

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

// What a send needs of the method it reaches to call it through its own
// type: the first letter of the method's result encoding and of each of its
// arguments' (after the receiver and the selector).
struct SCallCodes
{
    static const std::size_t kArguments = 15;
    char result = 'v';
    char arguments[kArguments] = {};
    char Argument(std::size_t index) const { return index < kArguments ? arguments[index] : '@'; }
};

// The implementation a send reaches: looked up from `start` (the receiver's
// class, or the superclass for a send to super); null, after a report, when
// there is none or its encoding differs from `signature`. `codes` gets the
// method's own codes: a send that expects no result may reach a method with
// a scalar or pointer result, and a null argument may stand for an object,
// a class, a selector, a C text or another pointer.
IMP LookUpForSend(id receiver, Class start, SEL selector, const char* signature, SCallCodes& codes);

// Calls the implementation as a function of the result type Result and the
// canonical types of the arguments, each null argument taking the type of
// the method's own argument there.
template <class Result, class... Done>
struct TInvoke
{
    static Result Run(IMP implementation, const SCallCodes&, std::size_t, id receiver, SEL selector, Done... done)
    {
        typedef Result (*Function)(id, SEL, Done...);
        return reinterpret_cast<Function>(implementation)(receiver, selector, done...);
    }

    template <class First, class... Rest>
    static Result Run(IMP implementation, const SCallCodes& codes, std::size_t index, id receiver, SEL selector,
                      Done... done, First first, Rest... rest)
    {
        using namespace Encoding;
        if constexpr (std::is_same<First, std::nullptr_t>::value)
        {
            switch (codes.Argument(index))
            {
            case '#':
                return TInvoke<Result, Done..., Class>::Run(implementation, codes, index + 1, receiver, selector,
                                                            done..., static_cast<Class>(nullptr), rest...);
            case ':':
                return TInvoke<Result, Done..., SEL>::Run(implementation, codes, index + 1, receiver, selector,
                                                          done..., static_cast<SEL>(nullptr), rest...);
            case '*':
                return TInvoke<Result, Done..., const char*>::Run(implementation, codes, index + 1, receiver,
                                                                  selector, done...,
                                                                  static_cast<const char*>(nullptr), rest...);
            case '^':
                return TInvoke<Result, Done..., void*>::Run(implementation, codes, index + 1, receiver, selector,
                                                            done..., static_cast<void*>(nullptr), rest...);
            default:
                return TInvoke<Result, Done..., id>::Run(implementation, codes, index + 1, receiver, selector,
                                                         done..., static_cast<id>(nullptr), rest...);
            }
        }
        else
        {
            typedef typename std::decay<First>::type Value;
            return TInvoke<Result, Done..., Canonical<Value>>::Run(implementation, codes, index + 1, receiver,
                                                                   selector, done...,
                                                                   TCanonical<Value>::To(first), rest...);
        }
    }
};

template <class R, class... A>
R Call(IMP implementation, const SCallCodes& codes, id receiver, SEL selector, A... arguments)
{
    using namespace Encoding;
    if constexpr (std::is_void<R>::value)
    {
        // Called with the method's own result type, which is dropped.
        auto call = [&](auto typed) {
            typedef typename decltype(typed)::Type Result;
            TInvoke<Result>::Run(implementation, codes, 0, receiver, selector, arguments...);
        };
        switch (codes.result)
        {
        case 'c':
            call(TCanonical<BOOL>());
            break;
        case 'C':
            call(TCanonical<unsigned char>());
            break;
        case 's':
            call(TCanonical<short>());
            break;
        case 'S':
            call(TCanonical<unsigned short>());
            break;
        case 'i':
            call(TCanonical<int>());
            break;
        case 'I':
            call(TCanonical<unsigned int>());
            break;
        case 'q':
            call(TCanonical<long>());
            break;
        case 'Q':
            call(TCanonical<unsigned long>());
            break;
        case 'f':
            call(TCanonical<float>());
            break;
        case 'd':
            call(TCanonical<double>());
            break;
        case '@':
            call(TCanonical<id>());
            break;
        case '#':
            call(TCanonical<Class>());
            break;
        case ':':
            call(TCanonical<SEL>());
            break;
        case '*':
            call(TCanonical<const char*>());
            break;
        case '^':
            call(TCanonical<void*>());
            break;
        default:
            call(TCanonical<void>());
            break;
        }
    }
    else
        return TCanonical<typename std::decay<R>::type>::From(
            TInvoke<Canonical<R>>::Run(implementation, codes, 0, receiver, selector, arguments...));
}

} // namespace Detail

// Sends the message; R is the result type the caller expects. A null
// receiver answers R() without a report.
template <class R = void, class... A>
R Send(id receiver, SEL selector, A... arguments)
{
    if (receiver == nullptr)
        return R();
    Detail::SCallCodes codes;
    IMP implementation = Detail::LookUpForSend(receiver, receiver->GetClass(), selector,
                                               Encoding::GetSignature<R, A...>(), codes);
    if (implementation == nullptr)
        return R();
    return Detail::Call<R, A...>(implementation, codes, receiver, selector, arguments...);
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
    Detail::SCallCodes codes;
    IMP implementation = Detail::LookUpForSend(super.receiver, super.super_class, selector,
                                               Encoding::GetSignature<R, A...>(), codes);
    if (implementation == nullptr)
        return R();
    return Detail::Call<R, A...>(implementation, codes, super.receiver, selector, arguments...);
}

template <class R = void, class... A>
R SendSuper(const objc_super& super, const char* selector, A... arguments)
{
    return SendSuper<R, A...>(super, sel_registerName(selector), arguments...);
}

// ---------------------------------------------------------------------------
// Methods from C++ functions
//
// An implementation is called as a function of the canonical types of its
// encoding (see TCanonical). A function that already has them is added as
// it is; any other goes through AddMethod<&Function>, which adds a function
// of the canonical types that converts and calls it.

// A plain implementation of the canonical types; its encoding is built from
// them.
template <class R, class... A>
BOOL AddMethod(Class cls, const char* selector, R (*implementation)(id, SEL, A...))
{
    static_assert(Encoding::TIsCanonicalSignature<R, A...>::value,
                  "the run time would call this function through another function type: add it with "
                  "AddMethod<&Function>");
    return class_addMethod(cls, sel_registerName(selector), reinterpret_cast<IMP>(implementation),
                           Encoding::GetSignature<R, A...>());
}

template <auto Implementation>
struct TMethodOf;

// A plain function of any types as an implementation: bool travels as BOOL,
// objects as id, and so on; an object of another class than the function
// takes arrives as null.
template <class R, class... A, R (*Function)(id, SEL, A...)>
struct TMethodOf<Function>
{
    static Encoding::Canonical<R> Call(id self, SEL selector, Encoding::Canonical<A>... arguments)
    {
        if constexpr (std::is_void<R>::value)
            Function(self, selector, Encoding::TCanonical<typename std::decay<A>::type>::From(arguments)...);
        else
            return Encoding::TCanonical<typename std::decay<R>::type>::To(
                Function(self, selector, Encoding::TCanonical<typename std::decay<A>::type>::From(arguments)...));
    }
    static const char* Signature() { return Encoding::GetSignature<R, A...>(); }
};

// A member function of the native class C as an implementation: the
// receiver is the C object.
template <class C, class R, class... A, R (C::*Member)(A...)>
struct TMethodOf<Member>
{
    static Encoding::Canonical<R> Call(id self, SEL, Encoding::Canonical<A>... arguments)
    {
        C* object = static_cast<C*>(self);
        if constexpr (std::is_void<R>::value)
            (object->*Member)(Encoding::TCanonical<typename std::decay<A>::type>::From(arguments)...);
        else
            return Encoding::TCanonical<typename std::decay<R>::type>::To(
                (object->*Member)(Encoding::TCanonical<typename std::decay<A>::type>::From(arguments)...));
    }
    static const char* Signature() { return Encoding::GetSignature<R, A...>(); }
};

template <class C, class R, class... A, R (C::*Member)(A...) const>
struct TMethodOf<Member>
{
    static Encoding::Canonical<R> Call(id self, SEL, Encoding::Canonical<A>... arguments)
    {
        const C* object = static_cast<const C*>(self);
        if constexpr (std::is_void<R>::value)
            (object->*Member)(Encoding::TCanonical<typename std::decay<A>::type>::From(arguments)...);
        else
            return Encoding::TCanonical<typename std::decay<R>::type>::To(
                (object->*Member)(Encoding::TCanonical<typename std::decay<A>::type>::From(arguments)...));
    }
    static const char* Signature() { return Encoding::GetSignature<R, A...>(); }
};

// A function or a member function of a native class, of any types.
template <auto Implementation>
BOOL AddMethod(Class cls, const char* selector)
{
    return class_addMethod(cls, sel_registerName(selector),
                           reinterpret_cast<IMP>(&TMethodOf<Implementation>::Call),
                           TMethodOf<Implementation>::Signature());
}

} // namespace Platform
} // namespace Tavrel

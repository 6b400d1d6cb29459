#pragma once

// Commands: a unit of work made from an object and one of its member
// functions. A command never owns the object it calls. Member functions may be
// virtual; they are then reached through the object's virtual table, so a
// command made for a base class calls the override.

#include <memory>
#include <type_traits>

namespace Tavrel {
namespace Core {

// ---------------------------------------------------------------------------
// Interfaces

class ICommand
{
public:
    virtual void Execute() = 0;
    virtual ~ICommand() = default;
};

template <class A>
class TIArgCommand
{
public:
    typedef A ArgumentType;

    virtual void Execute(A argument) = 0;
    virtual ~TIArgCommand() = default;
};

template <class R>
class TIReturnCommand
{
public:
    typedef R ResultType;

    virtual R Execute() = 0;
    virtual ~TIReturnCommand() = default;
};

template <class R, class A>
class TIArgReturnCommand
{
public:
    typedef R ResultType;
    typedef A ArgumentType;

    virtual R Execute(A argument) = 0;
    virtual ~TIArgReturnCommand() = default;
};

// ---------------------------------------------------------------------------
// Commands without argument

template <class T>
class TCommand : public virtual ICommand
{
public:
    typedef T ObjectType;
    typedef void (T::*MethodType)();

    TCommand(T* object, MethodType method) : m_object(object), m_method(method) {}
    TCommand(T& object, MethodType method) : m_object(&object), m_method(method) {}
    TCommand(const TCommand&) = default;
    TCommand& operator=(const TCommand&) = default;

    void Execute() override
    {
        if (m_object != nullptr && m_method != nullptr)
            (m_object->*m_method)();
    }

    T* GetObject() const { return m_object; }

private:
    T* m_object;
    MethodType m_method;
};

// A command posted to another thread that may outlive its object: it runs
// the member function of the object its token points to, or nothing once
// the object has cleared the token (set it to null). The object shares one
// token with every command it posted and clears it on the thread that runs
// them, typically when it goes.
template <class T>
class TGuardedCommand : public virtual ICommand
{
public:
    typedef std::shared_ptr<T*> Token;
    typedef void (T::*MethodType)();

    TGuardedCommand(Token token, MethodType method) : m_token(std::move(token)), m_method(method) {}

    void Execute() override
    {
        if (T* object = *m_token)
            (object->*m_method)();
    }

private:
    Token m_token;
    MethodType m_method;
};

// Calls a const member function of a const object. It also accepts a plain
// member function of a non-const object, so that a command that only forwards
// to another event (for example to INotify::Notify) can be declared with it.
template <class T>
class TConstCommand : public virtual ICommand
{
public:
    typedef T ObjectType;
    typedef void (T::*ConstMethodType)() const;
    typedef void (T::*MethodType)();

    TConstCommand(T const* object, ConstMethodType method)
        : m_constObject(object), m_constMethod(method) {}
    TConstCommand(T const& object, ConstMethodType method)
        : m_constObject(&object), m_constMethod(method) {}
    TConstCommand(T* object, MethodType method) : m_object(object), m_method(method) {}
    TConstCommand(T& object, MethodType method) : m_object(&object), m_method(method) {}
    TConstCommand(const TConstCommand&) = default;
    TConstCommand& operator=(const TConstCommand&) = default;

    void Execute() override
    {
        if (m_method != nullptr)
        {
            if (m_object != nullptr)
                (m_object->*m_method)();
        }
        else if (m_constObject != nullptr && m_constMethod != nullptr)
            (m_constObject->*m_constMethod)();
    }

private:
    T const* m_constObject = nullptr;
    ConstMethodType m_constMethod = nullptr;
    T* m_object = nullptr;
    MethodType m_method = nullptr;
};

template <class T, class R>
class TReturnCommand : public virtual TIReturnCommand<R>
{
public:
    typedef T ObjectType;
    typedef R (T::*MethodType)();

    TReturnCommand(T* object, MethodType method) : m_object(object), m_method(method) {}
    TReturnCommand(T& object, MethodType method) : m_object(&object), m_method(method) {}
    TReturnCommand(const TReturnCommand&) = default;
    TReturnCommand& operator=(const TReturnCommand&) = default;

    R Execute() override { return (m_object->*m_method)(); }

private:
    T* m_object;
    MethodType m_method;
};

// ---------------------------------------------------------------------------
// Commands with one argument

template <class T, class A>
class TArgCommand : public virtual TIArgCommand<A>
{
public:
    typedef T ObjectType;
    typedef A ArgumentType;
    typedef void (T::*MethodType)(A);

    TArgCommand(T* object, MethodType method) : m_object(object), m_method(method) {}
    TArgCommand(T& object, MethodType method) : m_object(&object), m_method(method) {}
    TArgCommand(const TArgCommand&) = default;
    TArgCommand& operator=(const TArgCommand&) = default;

    void Execute(A argument) override
    {
        if (m_object != nullptr && m_method != nullptr)
            (m_object->*m_method)(static_cast<A>(argument));
    }

private:
    T* m_object;
    MethodType m_method;
};

// Const variant; like TConstCommand it also accepts a plain member function of
// a non-const object (an invalidate forwarder bound to TIArgNotify::Notify).
template <class T, class A>
class TConstArgCommand : public virtual TIArgCommand<A>
{
public:
    typedef T ObjectType;
    typedef A ArgumentType;
    typedef void (T::*ConstMethodType)(A) const;
    typedef void (T::*MethodType)(A);

    TConstArgCommand(T const* object, ConstMethodType method)
        : m_constObject(object), m_constMethod(method) {}
    TConstArgCommand(T const& object, ConstMethodType method)
        : m_constObject(&object), m_constMethod(method) {}
    TConstArgCommand(T* object, MethodType method) : m_object(object), m_method(method) {}
    TConstArgCommand(T& object, MethodType method) : m_object(&object), m_method(method) {}
    TConstArgCommand(const TConstArgCommand&) = default;
    TConstArgCommand& operator=(const TConstArgCommand&) = default;

    void Execute(A argument) override
    {
        if (m_method != nullptr)
        {
            if (m_object != nullptr)
                (m_object->*m_method)(static_cast<A>(argument));
        }
        else if (m_constObject != nullptr && m_constMethod != nullptr)
            (m_constObject->*m_constMethod)(static_cast<A>(argument));
    }

private:
    T const* m_constObject = nullptr;
    ConstMethodType m_constMethod = nullptr;
    T* m_object = nullptr;
    MethodType m_method = nullptr;
};

template <class T, class R, class A>
class TArgReturnCommand : public virtual TIArgReturnCommand<R, A>
{
public:
    typedef T ObjectType;
    typedef A ArgumentType;
    typedef R (T::*MethodType)(A);

    TArgReturnCommand(T* object, MethodType method) : m_object(object), m_method(method) {}
    TArgReturnCommand(T& object, MethodType method) : m_object(&object), m_method(method) {}
    TArgReturnCommand(const TArgReturnCommand&) = default;
    TArgReturnCommand& operator=(const TArgReturnCommand&) = default;

    R Execute(A argument) override { return (m_object->*m_method)(static_cast<A>(argument)); }

private:
    T* m_object;
    MethodType m_method;
};

// ---------------------------------------------------------------------------
// TArgCommandWrapper<C>: an ICommand made of a one-argument command C (held by
// value, e.g. a TArgCommand<T, A>) and a stored argument.
//
// How the argument is kept depends on A:
// - a value (double, int): a copy; the owned flag has no meaning;
// - a pointer (X*): the caller's pointer; deleted at teardown when owned (a
//   text, char const* or char*, with delete[]);
// - a reference (X const&): the address of the caller's object; the object is
//   deleted at teardown when owned (the caller handed over a new object).

namespace Detail {

template <class A, bool IsReference = std::is_reference<A>::value,
          bool IsPointer = std::is_pointer<A>::value>
struct TArgumentStorage
{
    typedef typename std::decay<A>::type StoredType;
    static StoredType Store(A argument) { return argument; }
    static A Pass(StoredType& stored) { return stored; }
    static void Delete(StoredType&) {}
};

template <class A>
struct TArgumentStorage<A, false, true>
{
    typedef A StoredType;
    static StoredType Store(A argument) { return argument; }
    static A Pass(StoredType& stored) { return stored; }
    static void Delete(StoredType& stored)
    {
        delete stored;
        stored = nullptr;
    }
};

// A text is a new[] array.
template <class A>
struct TTextArgumentStorage
{
    typedef A StoredType;
    static StoredType Store(A argument) { return argument; }
    static A Pass(StoredType& stored) { return stored; }
    static void Delete(StoredType& stored)
    {
        delete[] stored;
        stored = nullptr;
    }
};

template <>
struct TArgumentStorage<const char*, false, true> : TTextArgumentStorage<const char*>
{
};

template <>
struct TArgumentStorage<char*, false, true> : TTextArgumentStorage<char*>
{
};

template <class A>
struct TArgumentStorage<A, true, false>
{
    typedef typename std::remove_reference<A>::type* StoredType;
    static StoredType Store(A argument) { return &argument; }
    static A Pass(StoredType& stored) { return static_cast<A>(*stored); }
    static void Delete(StoredType& stored)
    {
        delete stored;
        stored = nullptr;
    }
};

} // namespace Detail

template <class C>
class TArgCommandWrapper : public virtual ICommand
{
public:
    typedef typename C::ArgumentType ArgumentType;

    TArgCommandWrapper(const C& command, ArgumentType argument, bool owned = false)
        : m_command(command), m_argument(Storage::Store(argument)), m_owned(owned) {}

    // Builds the inner command in place from its object and member function.
    template <class O, class M>
    TArgCommandWrapper(O* object, M method, ArgumentType argument, bool owned = false)
        : m_command(object, method), m_argument(Storage::Store(argument)), m_owned(owned) {}

    TArgCommandWrapper(const TArgCommandWrapper&) = delete;
    TArgCommandWrapper& operator=(const TArgCommandWrapper&) = delete;

    ~TArgCommandWrapper() override
    {
        if (m_owned)
            Storage::Delete(m_argument);
    }

    void Execute() override { m_command.Execute(Storage::Pass(m_argument)); }

    bool IsArgumentOwned() const { return m_owned; }

private:
    typedef Detail::TArgumentStorage<ArgumentType> Storage;

    C m_command;
    typename Storage::StoredType m_argument;
    bool m_owned;
};

} // namespace Core
} // namespace Tavrel

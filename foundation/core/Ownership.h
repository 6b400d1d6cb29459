#pragma once

// Ownership wrappers: a pointer together with a flag that says whether the
// holder owns the object. The holder deletes the object (through its virtual
// delete) on replacement and on disposal only when it owns it.

#include <type_traits>
#include <utility>

namespace Tavrel {
namespace Core {

class IVoid
{
public:
    virtual ~IVoid() = default;
};

template <class T>
class TOwnership : public virtual IVoid
{
public:
    typedef T ObjectType;

    explicit TOwnership(T* object = nullptr, bool owned = true) : m_object(object), m_owned(owned) {}

    TOwnership(TOwnership&& other) noexcept : m_object(other.m_object), m_owned(other.m_owned)
    {
        other.m_object = nullptr;
        other.m_owned = false;
    }

    TOwnership& operator=(TOwnership&& other) noexcept
    {
        if (this != &other)
        {
            Set(other.m_object, other.m_owned);
            other.m_object = nullptr;
            other.m_owned = false;
        }
        return *this;
    }

    // Copying a plain holder would delete the object twice.
    TOwnership(const TOwnership&) = delete;
    TOwnership& operator=(const TOwnership&) = delete;

    ~TOwnership() override
    {
        if (m_owned)
            delete m_object;
        m_object = nullptr;
    }

    virtual T* Get() { return m_object; }
    virtual T* Get() const { return m_object; }

    bool IsOwned() const { return m_owned; }

    // Replaces the held object. The old one is deleted when it was owned and
    // is not the new one.
    void Set(T* object, bool owned)
    {
        if (m_owned && m_object != nullptr && m_object != object)
            delete m_object;
        m_object = object;
        m_owned = owned;
    }

    // Gives the object up without deleting it; the holder is left empty.
    T* Detach()
    {
        T* object = m_object;
        m_object = nullptr;
        m_owned = false;
        return object;
    }

protected:
    T* m_object;
    bool m_owned;
};

namespace Detail {

template <class T, class C>
T* CloneAs(C* clone)
{
    if constexpr (std::is_convertible<C*, T*>::value)
        return clone;
    else
        return dynamic_cast<T*>(clone);
}

} // namespace Detail

// A holder for objects that have a Clone operation (functions, constants and
// property values). Copying the holder makes a holder that owns a clone of the
// object.
template <class T>
class TOwnershipWithClone : public TOwnership<T>
{
public:
    explicit TOwnershipWithClone(T* object = nullptr, bool owned = true) : TOwnership<T>(object, owned) {}

    TOwnershipWithClone(const TOwnershipWithClone& other)
        : TOwnership<T>(CloneOf(other.m_object), true) {}

    TOwnershipWithClone(TOwnershipWithClone&& other) noexcept : TOwnership<T>(std::move(other)) {}

    TOwnershipWithClone& operator=(const TOwnershipWithClone& other)
    {
        if (this != &other)
            this->Set(CloneOf(other.m_object), true);
        return *this;
    }

    TOwnershipWithClone& operator=(TOwnershipWithClone&& other) noexcept
    {
        TOwnership<T>::operator=(std::move(other));
        return *this;
    }

    ~TOwnershipWithClone() override = default;

private:
    static T* CloneOf(T* object)
    {
        if (object == nullptr)
            return nullptr;
        return Detail::CloneAs<T>(object->Clone());
    }
};

} // namespace Core
} // namespace Tavrel

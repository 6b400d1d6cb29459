#pragma once

// A pointer to a member function of an owner class, kept without knowing its
// exact type: const or not, declared in the owner class or in one of its
// bases, with any result. The binding templates call getters, setters and
// gesture functions of arbitrary owners through it. Nothing is allocated:
// the member pointer is kept by value.

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace Tavrel {
namespace DataModel {
namespace Detail {

// Calls a member taking A... and gives its result as R (with R void, any
// result is dropped). Empty when built from nullptr or a null member.
template <class Owner, class R, class... A>
class TOwnerMember
{
public:
    TOwnerMember() = default;
    TOwnerMember(std::nullptr_t) {}

    template <class M, class = typename std::enable_if<std::is_member_function_pointer<M>::value>::type>
    TOwnerMember(M member)
    {
        static_assert(sizeof(M) <= sizeof(m_storage), "a member function pointer larger than expected");
        if (member == nullptr)
            return;
        std::memcpy(m_storage, &member, sizeof(M));
        m_call = &Call<M>;
    }

    explicit operator bool() const { return m_call != nullptr; }

    // Not to be called on an empty member.
    R operator()(Owner& owner, A... arguments) const { return m_call(m_storage, owner, arguments...); }

private:
    typedef R (*CallType)(const unsigned char*, Owner&, A...);

    template <class M>
    static R Call(const unsigned char* storage, Owner& owner, A... arguments)
    {
        M member;
        std::memcpy(&member, storage, sizeof(M));
        if constexpr (std::is_void<R>::value)
            (owner.*member)(arguments...);
        else
            return (owner.*member)(arguments...);
    }

    // Member function pointers are two words in the ABIs in use; the
    // assertion above guards the assumption.
    alignas(void*) unsigned char m_storage[2 * sizeof(void*)] = {};
    CallType m_call = nullptr;
};

} // namespace Detail
} // namespace DataModel
} // namespace Tavrel

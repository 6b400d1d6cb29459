#pragma once

// A base that holds one object by value and hands out references to it.
// Listed first among a class's bases, it builds the object before the bases
// listed after it, so those can be bound to it from their own construction
// on, and destroys it after them. The number tells apart two holders of the
// same type in one class.

#include <utility>

namespace Tavrel {
namespace Core {

template <class T, int N>
class TRefHolder
{
public:
    template <class... Arguments>
    explicit TRefHolder(Arguments&&... arguments) : m_held(std::forward<Arguments>(arguments)...)
    {
    }
    TRefHolder(const TRefHolder&) = delete;
    TRefHolder& operator=(const TRefHolder&) = delete;
    virtual ~TRefHolder() = default;

    T& GetHeld() { return m_held; }
    const T& GetHeld() const { return m_held; }

protected:
    T m_held;
};

} // namespace Core
} // namespace Tavrel

#pragma once

// A base that owns one embedded object. Listed first among a class's bases,
// it builds the object before the bases listed after it (which may be handed
// a pointer to it) and destroys it after them.

namespace Tavrel {
namespace Core {

template <class T>
class THolder
{
public:
    THolder() = default;
    THolder(const THolder& other) : m_held(other.m_held) {}
    THolder& operator=(const THolder& other)
    {
        if (this != &other)
            m_held = other.m_held;
        return *this;
    }
    virtual ~THolder() = default;

protected:
    T m_held;
};

} // namespace Core
} // namespace Tavrel

#pragma once

// Puts the length of a vector back to what it was when the scope began,
// unless released: the entries a replay pushed go with it, also when a
// handler throws.

#include <cstddef>
#include <vector>

namespace Tavrel {
namespace AppEngine {

template <class T>
class TStackMark
{
public:
    explicit TStackMark(std::vector<T>& stack) : m_stack(stack), m_size(stack.size()) {}
    ~TStackMark()
    {
        if (!m_released && m_stack.size() > m_size)
            m_stack.resize(m_size);
    }
    TStackMark(const TStackMark&) = delete;
    TStackMark& operator=(const TStackMark&) = delete;

    void Release() { m_released = true; }

private:
    std::vector<T>& m_stack;
    std::size_t m_size;
    bool m_released = false;
};

} // namespace AppEngine
} // namespace Tavrel

#pragma once

// A read-only vector that shows two others one after the other: items
// 0 .. n1 - 1 are the first vector's, items n1 .. n1 + n2 - 1 the second's.
// Counts are read anew on every call, so the view follows both vectors. It
// owns nothing; both vectors must outlive it. Like every collection it does
// not check its index.

#include "foundation/containers/Containers.h"

namespace Tavrel {
namespace Containers {

template <class Interface>
class TConstVectorMux : public virtual IConstVector<Interface>
{
public:
    // A null vector counts as empty.
    TConstVectorMux(const IConstVector<Interface>* first, const IConstVector<Interface>* second)
        : m_first(first), m_second(second)
    {
    }

    int GetCount() const override { return FirstCount() + (m_second != nullptr ? m_second->GetCount() : 0); }

    const Interface& GetItem(int index) const override
    {
        const int firstCount = FirstCount();
        return index < firstCount ? m_first->GetItem(index) : m_second->GetItem(index - firstCount);
    }

private:
    int FirstCount() const { return m_first != nullptr ? m_first->GetCount() : 0; }

    const IConstVector<Interface>* m_first;
    const IConstVector<Interface>* m_second;
};

} // namespace Containers
} // namespace Tavrel

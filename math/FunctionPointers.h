#pragma once

// A fixed-size list of curves handed out as a read-only vector of function
// references.

#include "foundation/containers/Containers.h"
#include "math/Function.h"

namespace Tavrel {
namespace Math {

// A fixed-size list of function pointers handed out as a read-only value
// vector of function references. It owns nothing: the owner points the
// entries at its own members after construction.
template <int N>
class TFunctionPointers : public virtual Containers::IConstValueVector<const IFunction&>
{
public:
    TFunctionPointers() = default;
    // Never copied: a copy would point at the source's functions.
    TFunctionPointers(const TFunctionPointers&) = delete;
    TFunctionPointers& operator=(const TFunctionPointers&) = delete;
    ~TFunctionPointers() override = default;

    int GetCount() const override { return N; }
    // The caller keeps the index below the count.
    const IFunction& GetValue(int index) const override { return *m_items[index]; }

    void SetPointer(int index, const IFunction* function)
    {
        if (index >= 0 && index < N)
            m_items[index] = function;
    }

private:
    const IFunction* m_items[N] = {};
};

} // namespace Math
} // namespace Tavrel

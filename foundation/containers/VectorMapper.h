#pragma once

// A vector assembled from elements of other vectors: a routing table.

#include "foundation/containers/Containers.h"
#include "foundation/core/DynamicVector.h"

namespace Tavrel {
namespace Containers {

// A writable vector of T whose entry i is element `index` of entry i's
// source vector (looked up at each call). Sources are not owned; the owner
// fills new entries before they are read.
template <class T, class VectorInterface = IVector<T>>
class TVectorMapper : public IVector<T>
{
public:
    struct CDataMapItem
    {
        VectorInterface* source = nullptr;
        int index = -1;
    };

    TVectorMapper() = default;
    TVectorMapper(const TVectorMapper&) = delete;
    TVectorMapper& operator=(const TVectorMapper&) = delete;
    ~TVectorMapper() override = default;

    int GetCount() const override { return m_items.GetSize(); }
    const T& GetItem(int index) const override
    {
        const CDataMapItem& item = m_items[index];
        return item.source->GetItem(item.index);
    }
    T& GetItem(int index) override
    {
        const CDataMapItem& item = m_items[index];
        return item.source->GetItem(item.index);
    }

    // Keeps the entries that stay; with `free` set, surplus capacity is
    // given back. Cutting the count and raising it again within the capacity
    // brings the earlier entries back (per-block routing relies on it); entries in
    // new storage refer to nothing until set.
    void SetSize(int count, bool free) { m_items.SetSize(count, free); }
    void SetItem(int position, VectorInterface* source, int index)
    {
        m_items[position].source = source;
        m_items[position].index = index;
    }
    const CDataMapItem& GetMapItem(int position) const { return m_items[position]; }

private:
    Core::TDynamicVector<CDataMapItem, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_items;
};

} // namespace Containers
} // namespace Tavrel

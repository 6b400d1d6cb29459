#pragma once

// Read-only windows onto part of another vector: [offset, offset + count) of
// a value vector or of a vector of items. A count of -1 follows the source's
// size, and a window never reaches past its source: its count is at most
// what the source has from offset on. Windows own nothing; the source must
// outlive them.

#include "foundation/containers/Containers.h"

namespace Tavrel {
namespace Containers {

namespace Detail {

// The source and the range of a window, for any source with GetCount.
template <class Source>
class TVectorWindowRange
{
public:
    void Attach(const Source* source)
    {
        m_source = source;
        m_offset = 0;
        m_count = -1;
    }
    void SetRange(int offset, int count)
    {
        m_offset = offset > 0 ? offset : 0;
        m_count = count;
    }
    int GetOffset() const { return m_offset; }
    const Source* GetSource() const { return m_source; }

protected:
    TVectorWindowRange(const Source* source, int offset, int count) : m_offset(offset), m_count(count), m_source(source)
    {
    }

    int WindowCount() const
    {
        const int available = (m_source != nullptr ? m_source->GetCount() : 0) - m_offset;
        if (available <= 0)
            return 0;
        return m_count < 0 || m_count > available ? available : m_count;
    }

    int m_offset;
    int m_count;
    const Source* m_source;
};

} // namespace Detail

// A window of another value vector.
template <class T, class VectorInterface = IConstValueVector<T>>
class TConstValueVectorAdapter : public virtual IConstValueVector<T>, public Detail::TVectorWindowRange<VectorInterface>
{
    typedef Detail::TVectorWindowRange<VectorInterface> Range;

public:
    explicit TConstValueVectorAdapter(const VectorInterface* source = nullptr, int offset = 0, int count = -1)
        : Range(source, offset, count)
    {
    }

    int GetCount() const override { return Range::WindowCount(); }
    // The caller keeps the index inside the window.
    T GetValue(int index) const override { return Range::m_source->GetValue(Range::m_offset + index); }
};

// The same window over a read-only vector of items (the dirty flags).
template <class Interface>
class TConstVectorWindow : public virtual IConstVector<Interface>,
                           public Detail::TVectorWindowRange<IConstVector<Interface>>
{
    typedef Detail::TVectorWindowRange<IConstVector<Interface>> Range;

public:
    explicit TConstVectorWindow(const IConstVector<Interface>* source = nullptr, int offset = 0, int count = -1)
        : Range(source, offset, count)
    {
    }

    int GetCount() const override { return Range::WindowCount(); }
    const Interface& GetItem(int index) const override
    {
        return Range::m_source->GetItem(Range::m_offset + index);
    }
};

} // namespace Containers
} // namespace Tavrel

#pragma once

// Read-only windows onto part of another vector: [offset, offset + count) of
// a value vector or of a vector of items. They own nothing.

#include "foundation/containers/Containers.h"

namespace Tavrel {
namespace Containers {

// A read-only window [offset, offset + count) of another value vector; a
// count of -1 follows the source's size. The window never reaches past the
// source: its count is at most what the source has from offset on. It owns
// nothing; the source must outlive it.
template <class T, class VectorInterface = IConstValueVector<T>>
class TConstValueVectorAdapter : public virtual IConstValueVector<T>
{
public:
    explicit TConstValueVectorAdapter(const VectorInterface* source = nullptr, int offset = 0, int count = -1)
        : m_offset(offset), m_count(count), m_source(source)
    {
    }

    int GetCount() const override { return WindowCount(m_source != nullptr ? m_source->GetCount() : 0); }
    // The caller keeps the index inside the window.
    T GetValue(int index) const override { return m_source->GetValue(m_offset + index); }

    void Attach(const VectorInterface* source)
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
    const VectorInterface* GetSource() const { return m_source; }

private:
    int WindowCount(int sourceCount) const
    {
        const int available = sourceCount - m_offset;
        if (available <= 0)
            return 0;
        return m_count < 0 || m_count > available ? available : m_count;
    }

    int m_offset;
    int m_count;
    const VectorInterface* m_source;
};

// The same window over a read-only vector of items (the dirty flags).
template <class Interface>
class TConstVectorWindow : public virtual IConstVector<Interface>
{
public:
    explicit TConstVectorWindow(const IConstVector<Interface>* source = nullptr, int offset = 0, int count = -1)
        : m_offset(offset), m_count(count), m_source(source)
    {
    }

    int GetCount() const override
    {
        const int available = (m_source != nullptr ? m_source->GetCount() : 0) - m_offset;
        if (available <= 0)
            return 0;
        return m_count < 0 || m_count > available ? available : m_count;
    }
    const Interface& GetItem(int index) const override { return m_source->GetItem(m_offset + index); }

    void Attach(const IConstVector<Interface>* source)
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

private:
    int m_offset;
    int m_count;
    const IConstVector<Interface>* m_source;
};

} // namespace Containers
} // namespace Tavrel

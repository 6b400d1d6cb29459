#pragma once

// A dirty flag, false at construction.

namespace Tavrel {
namespace Core {

class IDirty
{
public:
    virtual bool IsDirty() const = 0;
    virtual void ClearDirty() = 0;
    virtual void SetDirty() = 0;
    virtual ~IDirty() = default;
};

class CDirty : public virtual IDirty
{
public:
    CDirty() = default;
    CDirty(const CDirty& other) : IDirty(), m_dirty(other.m_dirty) {}
    CDirty& operator=(const CDirty& other)
    {
        m_dirty = other.m_dirty;
        return *this;
    }

    bool IsDirty() const override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }
    void SetDirty() override { m_dirty = true; }

private:
    bool m_dirty = false;
};

} // namespace Core
} // namespace Tavrel

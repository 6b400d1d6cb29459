#include "platform/objc/Object.h"

#include "platform/objc/RuntimeAccess.h"

namespace Tavrel {
namespace Platform {

CObject::CObject() : m_retainCount(1), m_isa(nullptr), m_ivars(nullptr), m_ivarSize(0), m_counted(true)
{
    CRuntimeAccess::Construct(this, nullptr);
}

CObject::CObject(CClass* objectClass)
    : m_retainCount(1), m_isa(nullptr), m_ivars(nullptr), m_ivarSize(0), m_counted(true)
{
    CRuntimeAccess::Construct(this, objectClass);
}

CObject::CObject(SClassObjectTag) : m_retainCount(1), m_isa(nullptr), m_ivars(nullptr), m_ivarSize(0), m_counted(false)
{
}

CObject::~CObject() { CRuntimeAccess::Destruct(this); }

void CObject::Retain() const { m_retainCount.fetch_add(1, std::memory_order_relaxed); }

void CObject::Release() const
{
    // The release that takes the count to 0 must see every write made by the
    // threads that released before it.
    if (m_retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        CRuntimeAccess::Deallocate(const_cast<CObject*>(this));
}

long CObject::GetRetainCount() const { return m_retainCount.load(std::memory_order_relaxed); }

} // namespace Platform
} // namespace Tavrel

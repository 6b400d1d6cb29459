#include "platform/objc/Object.h"

namespace Tavrel {
namespace Platform {

CObject::CObject() : m_retainCount(1) {}

CObject::~CObject() = default;

void CObject::Retain() const { m_retainCount.fetch_add(1, std::memory_order_relaxed); }

void CObject::Release() const
{
    // The release that takes the count to 0 must see every write made by the
    // threads that released before it.
    if (m_retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

long CObject::GetRetainCount() const { return m_retainCount.load(std::memory_order_relaxed); }

} // namespace Platform
} // namespace Tavrel

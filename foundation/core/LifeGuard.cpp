#include "foundation/core/LifeGuard.h"

namespace Tavrel {
namespace Core {

void CLifeGuards::MarkDeleted()
{
    for (CLifeGuard* guard = m_innermost; guard != nullptr; guard = guard->m_outer)
        guard->m_deleted = true;
    m_innermost = nullptr;
}

// The guard takes itself out again in its destructor, so the list never
// keeps its address past the call it watches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
CLifeGuard::CLifeGuard(CLifeGuards& guards) : m_guards(&guards), m_outer(guards.m_innermost)
{
    guards.m_innermost = this;
}
#pragma GCC diagnostic pop

CLifeGuard::~CLifeGuard()
{
    if (!m_deleted)
        m_guards->m_innermost = m_outer;
}

} // namespace Core
} // namespace Tavrel

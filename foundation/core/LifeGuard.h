#pragma once

namespace Tavrel {
namespace Core {

class CLifeGuard;

// The guards now on an object, innermost first. The object holds one and
// calls MarkDeleted from its teardown, so that a call still running on it
// (whose handler deleted it) learns not to touch it any more.
class CLifeGuards
{
public:
    CLifeGuards() = default;
    CLifeGuards(const CLifeGuards&) = delete;
    CLifeGuards& operator=(const CLifeGuards&) = delete;

    void MarkDeleted();

private:
    friend class CLifeGuard;
    CLifeGuard* m_innermost = nullptr;
};

// Lives on the stack of a call on the guarded object, for as long as it runs.
class CLifeGuard
{
public:
    explicit CLifeGuard(CLifeGuards& guards);
    ~CLifeGuard();
    CLifeGuard(const CLifeGuard&) = delete;
    CLifeGuard& operator=(const CLifeGuard&) = delete;

    bool IsDeleted() const { return m_deleted; }

private:
    friend class CLifeGuards;
    CLifeGuards* m_guards;
    CLifeGuard* m_outer;
    bool m_deleted = false;
};

} // namespace Core
} // namespace Tavrel

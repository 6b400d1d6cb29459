/*
 * Implements a stack of autorelease pools per thread. All pools of a thread share one list of
 * objects, and each pool is just a mark: the length of that list when it was pushed. Popping
 * releases objects from the end back to the mark. The NSAutoreleasePool class wraps the same push
 * and pop, storing its token in the pool object.
 */
#include "platform/corefoundation/AutoreleasePool.h"

#include <cstdint>
#include <vector>

#include "platform/objc/Diagnostics.h"

namespace Tavrel {
namespace Platform {

namespace {

struct CThreadPools
{
    std::vector<id> objects;
    // For each pool, the size of `objects` when it was pushed.
    std::vector<std::size_t> marks;

    // With marks 0 and 2 and five objects, draining to depth 1 releases the last three, newest
    // first, and leaves the outer pool's two.
    void DrainTo(std::size_t depth)
    {
        while (marks.size() > depth)
        {
            const std::size_t mark = marks.back();
            // Releasing may autorelease more objects into this pool.
            while (objects.size() > mark)
            {
                id object = objects.back();
                // The object leaves the list before its release, because the release may append to
                // the same vector. The pool's mark stays until the list is back to its length, so
                // such additions are drained too.
                objects.pop_back();
                object->Release();
            }
            marks.pop_back();
        }
    }

    ~CThreadPools() { DrainTo(0); }
};

thread_local CThreadPools t_pools;

// Tokens are the pool's depth after its push (1 for the outermost).
void* TokenOf(std::size_t depth) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(depth)); }

class CAutoreleasePool : public CObject
{
public:
    explicit CAutoreleasePool(Class cls) : CObject(cls) {}

    void* token = nullptr;
};

id PoolInit(id self, SEL)
{
    static_cast<CAutoreleasePool*>(self)->token = AutoreleasePoolPush();
    return self;
}

void PoolDrain(id self, SEL)
{
    CAutoreleasePool* pool = static_cast<CAutoreleasePool*>(self);
    // The token is null when init was never sent, and then there is no pool to pop.
    if (pool->token != nullptr)
        AutoreleasePoolPop(pool->token);
    pool->token = nullptr;
    // The release goes to the root class because this class's own release is PoolDrain, which
    // would call itself again.
    objc_super super{self, GetRootClass()};
    SendSuper<void>(super, "release");
}

id PoolRetain(id self, SEL)
{
    ReportMessage(EMessageLevel::kError, "An autorelease pool cannot be retained.");
    return self;
}

id PoolAutorelease(id self, SEL)
{
    ReportMessage(EMessageLevel::kError, "An autorelease pool cannot be autoreleased.");
    return self;
}

Class BuildPoolClass()
{
    Class cls = AllocateNativeClass<CAutoreleasePool>("NSAutoreleasePool", GetRootClass());
    AddMethod(cls, "init", &PoolInit);
    AddMethod(cls, "drain", &PoolDrain);
    AddMethod(cls, "release", &PoolDrain);
    AddMethod(cls, "retain", &PoolRetain);
    AddMethod(cls, "autorelease", &PoolAutorelease);
    objc_registerClassPair(cls);
    return cls;
}

const Class s_poolClass = BuildPoolClass();

} // namespace

void* AutoreleasePoolPush()
{
    CThreadPools& pools = t_pools;
    pools.marks.push_back(pools.objects.size());
    return TokenOf(pools.marks.size());
}

void AutoreleasePoolPop(void* token)
{
    const std::size_t depth = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(token));
    CThreadPools& pools = t_pools;
    // A pool's token goes stale when an outer pool is popped: after three pushes, popping token 2
    // leaves depth 1, and popping token 3 then does nothing.
    if (depth == 0 || depth > pools.marks.size())
        return;
    pools.DrainTo(depth - 1);
}

void AutoreleaseObject(id object)
{
    if (object == nullptr)
        return;
    CThreadPools& pools = t_pools;
    if (pools.marks.empty())
    {
        ReportMessage(EMessageLevel::kError, "An object of class %s was autoreleased with no pool in place; it leaks.",
                      object_getClassName(object));
        return;
    }
    pools.objects.push_back(object);
}

std::size_t GetAutoreleasePoolDepth() { return t_pools.marks.size(); }

std::size_t GetAutoreleasedCount() { return t_pools.objects.size(); }

} // namespace Platform
} // namespace Tavrel

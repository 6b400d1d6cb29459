#pragma once

// Autorelease pools: a per-thread stack of pools. An object that is sent
// `autorelease` goes into the calling thread's innermost pool and is released
// once when that pool is drained. An autorelease with no pool in place is a
// fault of the caller: it is reported, and the object keeps its reference
// (it leaks). Whatever a thread's pools still hold is released when the
// thread ends.
//
// The application layer's NSAutoreleasePool is a pool: `alloc` and `init`
// push it, `drain` or `release` drains it (with every pool pushed after it).

#include <cstddef>

#include "platform/objc/Runtime.h"

namespace Tavrel {
namespace Platform {

// A token for AutoreleasePoolPop.
void* AutoreleasePoolPush();
// Drains the pool of the token and every pool above it; a token that is no
// longer on the stack does nothing.
void AutoreleasePoolPop(void* token);

void AutoreleaseObject(id object);

// Pools on the calling thread's stack.
std::size_t GetAutoreleasePoolDepth();
// Objects waiting in the calling thread's pools.
std::size_t GetAutoreleasedCount();

// Keeps a pool pushed for its scope: what the code inside autoreleases is
// released when the scope ends. For code below the application layer, which
// has no NSAutoreleasePool of its own to make.
class CAutoreleasePoolGuard
{
public:
    CAutoreleasePoolGuard() : m_token(AutoreleasePoolPush()) {}
    ~CAutoreleasePoolGuard() { AutoreleasePoolPop(m_token); }
    CAutoreleasePoolGuard(const CAutoreleasePoolGuard&) = delete;
    CAutoreleasePoolGuard& operator=(const CAutoreleasePoolGuard&) = delete;

private:
    void* m_token;
};

} // namespace Platform
} // namespace Tavrel

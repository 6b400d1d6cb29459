#pragma once

// Writing a whole file so that readers only ever see the old content or the
// complete new one: one buffer through a CReplacingFile
// (foundation/system/ReplacingFile.h), which says how the bytes get to the
// target. In short: a temporary file in the target's folder, flushed to disk
// and renamed over the target; permissions kept, a symbolic link followed
// (the link stays), devices and pipes written directly.

#include <cstddef>
#include <sys/types.h>

#include "foundation/system/ReplacingFile.h"

namespace Tavrel {
namespace System {

// True when all `size` bytes of `data` are in place at `path`. A null or
// empty path, a directory, or a null `data` with a non-zero size fails.
bool WriteFileAtomically(const char* path, const void* data, std::size_t size);

} // namespace System
} // namespace Tavrel

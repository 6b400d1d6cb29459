#pragma once

// Writing a whole file so that readers only ever see the old content or the
// complete new one.
//
// The bytes go to a temporary file in the target's folder (a hidden name
// beginning with "." and the target's name), which is flushed to disk and
// then renamed over the target. When anything fails the temporary file is
// removed and the target keeps its old content. A target that already exists
// keeps its permissions; a new one gets those of any new file of the process
// (0666 less the file creation mask).
//
// Targets that are not regular files (character devices, pipes, sockets)
// cannot be replaced by a rename; they are opened and written directly. A
// symbolic link is followed and the file it names is replaced, so the link
// stays.

#include <cstddef>
#include <sys/types.h>

namespace Tavrel {
namespace System {

// True when all `size` bytes of `data` are in place at `path`. A null or
// empty path, a directory, or a null `data` with a non-zero size fails.
bool WriteFileAtomically(const char* path, const void* data, std::size_t size);

// The process's file creation mask, read without changing it (umask() can
// only be read by setting it, which would race with other threads); 022 when
// the system does not tell.
mode_t GetFileCreationMask();

} // namespace System
} // namespace Tavrel

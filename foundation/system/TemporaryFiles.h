#pragma once

// The temporary files the process has open at a time, so that a program
// stopped by a signal (an interrupt, a termination request) can remove them
// before it goes: a render cut short leaves nothing behind.
//
// A file is registered once its temporary name exists and forgotten once it
// was renamed into place or removed. RemoveTemporaryFiles only unlinks the
// names held, and is safe to call from a signal handler; a name that was
// renamed away meanwhile simply no longer exists. At most
// kMaxTemporaryFiles names are held at once (a file beyond them is written
// as usual, only not removed on a signal).

#include <cstddef>

namespace Tavrel {
namespace System {

const int kMaxTemporaryFiles = 64;
// The longest name held (a longer one is not registered).
const std::size_t kMaxTemporaryFileName = 4096;

// The slot that holds the name, or -1 when none is free.
int RegisterTemporaryFile(const char* path);
// Frees a slot RegisterTemporaryFile gave (-1 is ignored).
void ForgetTemporaryFile(int slot);
// Unlinks every registered name and frees the slots; async-signal-safe.
void RemoveTemporaryFiles();
// How many names are held (for tests).
int CountTemporaryFiles();

} // namespace System
} // namespace Tavrel

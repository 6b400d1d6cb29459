#pragma once

// The file path of the running program's executable, read from the process's
// /proc/self/exe link. Plain C interface; no dependency on the framework.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Copies the executable's absolute path, NUL-terminated, into `buffer`.
//
// `*bufferSize` gives the room in `buffer` in bytes. When the path with its
// terminator fits, it is copied and 0 is returned. Otherwise nothing is
// copied, `*bufferSize` is set to the number of bytes needed (terminator
// included) and -1 is returned; a null `buffer` is a query for that size.
// -1 with `*bufferSize` set to 0 means the path cannot be read at all.
// A null `bufferSize` returns -1.
int TavrelGetExecutablePath(char* buffer, uint32_t* bufferSize);

#ifdef __cplusplus
}
#endif

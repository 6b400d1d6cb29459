#pragma once

// The check a module file passes before its code is loaded. The loader maps
// a shared object's loadable segments from the file; a segment that reaches
// past the file's end is mapped anyway, and touching it ends the program
// with a bus error inside the loader. So a file is loaded only when it is a
// regular file holding an ELF shared object for this machine (class, byte
// order, machine and type) whose program headers, and every loadable
// segment's file bytes, lie inside the file's size.
//
// Plain C interface; thread-safe.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// 1 when the file may be loaded; else 0, with the reason (a sentence
// without the file's name, such as "it is truncated: a loadable segment
// ends at byte 52344 of 20000") written into `reason` (of `size` bytes, cut
// and terminated) when it is not null.
int TavrelCheckModuleFile(const char* path, char* reason, size_t size);

#ifdef __cplusplus
}
#endif

#pragma once

// Opening and reading the files the system only reads (skin documents,
// scripts, pictures, fonts, presets, settings, state chunks). Only a regular
// file is read: a device or a pipe could block the reader for ever or never
// end, a folder means nothing. The path is looked at before it is opened, so
// that a device is never opened at all; it is opened without blocking and
// the opened descriptor is checked again, so that a path replaced in between
// is no way around the check.

#include <cstddef>
#include <string>

namespace Tavrel {
namespace Platform {

enum class ERegularFileRead
{
    kRead,
    kNotRegular,
    kTooLarge,
    kUnreadable
};

// A descriptor open for reading (close-on-exec, blocking reads again) on the
// regular file at `path`, or -1 with the reason in `result` (kNotRegular or
// kUnreadable; kRead on success). `size` receives the file's size.
int OpenRegularFile(const char* path, ERegularFileRead& result, unsigned long long* size = nullptr);

// The file's bytes into `bytes` (emptied on failure); a file of more than
// `maxBytes` bytes is refused, also when it grows while it is read.
ERegularFileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string& bytes);

} // namespace Platform
} // namespace Tavrel

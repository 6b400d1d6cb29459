#pragma once

// Reading a whole file that the system only reads (a document, a preset, a
// settings file, a state chunk) into memory. Only a regular file is read: a
// device or a pipe could block the reader for ever or never end, a folder
// means nothing. It is opened without blocking and checked again once open,
// so that a path replaced in between is no way around the check.

#include <cstddef>
#include <string>

namespace Tavrel {
namespace System {

enum class ERegularFileRead
{
    kRead,
    kNotRegular,
    kTooLarge,
    kUnreadable
};

// The file's bytes into `bytes` (emptied on failure); a file of more than
// `maxBytes` bytes is refused, also when it grows while it is read.
ERegularFileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string& bytes);

} // namespace System
} // namespace Tavrel

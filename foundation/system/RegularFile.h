#pragma once

// Reading a whole file that the system only reads (a document, a preset, a
// settings file, a state chunk) into memory: regular files only, opened
// without blocking and checked once open (platform/files/RegularFile.h).

#include "platform/files/RegularFile.h"

namespace Tavrel {
namespace System {

using Platform::ERegularFileRead;
using Platform::OpenRegularFile;
using Platform::ReadRegularFile;

} // namespace System
} // namespace Tavrel

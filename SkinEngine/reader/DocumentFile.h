#pragma once

// Reading one skin document into memory. Only a regular file is read (a
// device, a pipe or a directory would never end, block or mean nothing),
// and only up to kMaxDocumentBytes.

#include "foundation/system/RegularFile.h"

#include <string>

namespace Tavrel {
namespace AppEngine {

typedef System::ERegularFileRead EDocumentRead;

EDocumentRead ReadDocumentBytes(const char* path, std::string& bytes);

// The reason as it follows the path in the reader's message.
const char* DescribeDocumentRead(EDocumentRead result);

} // namespace AppEngine
} // namespace Tavrel

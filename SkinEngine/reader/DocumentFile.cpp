/*
 * Reads a skin document through the system's regular-file reader under the reader's size bound,
 * and words each outcome for a message.
 */
#include "SkinEngine/reader/DocumentFile.h"

#include "SkinEngine/reader/ReaderLimits.h"

namespace Tavrel {
namespace AppEngine {

EDocumentRead ReadDocumentBytes(const char* path, std::string& bytes)
{
    return System::ReadRegularFile(path, kMaxDocumentBytes, bytes);
}

const char* DescribeDocumentRead(EDocumentRead result)
{
    switch (result)
    {
    case EDocumentRead::kRead:
        return "read";
    case EDocumentRead::kNotRegular:
        return "not a regular file";
    case EDocumentRead::kTooLarge:
        return "file larger than 8 MiB";
    // Falls out of the switch, so a value outside the enumerators gets the same text.
    case EDocumentRead::kUnreadable:
        break;
    }
    return "file cannot be read";
}

} // namespace AppEngine
} // namespace Tavrel

#pragma once

// A block of read-only bytes handed to a caller.

#include <cstddef>

namespace Tavrel {
namespace Core {

// Read-only bytes. The caller that receives a buffer deletes it.
class IConstBuffer
{
public:
    // The first byte; null for an empty buffer.
    virtual const void* GetData() const = 0;
    // The number of bytes.
    virtual std::size_t GetSize() const = 0;
    virtual ~IConstBuffer() {}
};

} // namespace Core
} // namespace Tavrel

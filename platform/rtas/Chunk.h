#pragma once

// A chunk of instance state as the host stores it in a project: a 56-byte
// header followed by the data. The header's first field is the chunk's
// total size in bytes and its field at byte 20 the chunk id; the other
// header bytes are the library's own bookkeeping (the stand-in keeps the
// chunk's label in its name bytes). The fields are stored little-endian
// whatever the processor's order, so a chunk reads back the same on every
// machine: read and write them through the accessors below, never through
// the structure's members.

#include <cstddef>
#include <cstdint>

struct SFicPlugInChunk
{
    int32_t size;
    uint8_t libraryFields[16];
    uint32_t chunkId;
    uint8_t libraryNames[32];
    char data[1];
};

// The header's size in bytes.
constexpr int32_t kChunkHeaderSize = 56;
constexpr std::size_t kChunkSizeOffset = 0;
constexpr std::size_t kChunkIdOffset = 20;
constexpr std::size_t kChunkNamesOffset = 24;
constexpr std::size_t kChunkNamesBytes = 32;
static_assert(offsetof(SFicPlugInChunk, size) == kChunkSizeOffset, "the size comes first");
static_assert(offsetof(SFicPlugInChunk, chunkId) == kChunkIdOffset, "the chunk id lies at byte 20");
static_assert(offsetof(SFicPlugInChunk, libraryNames) == kChunkNamesOffset, "the names lie at byte 24");
static_assert(offsetof(SFicPlugInChunk, data) == kChunkHeaderSize, "the data follow a 56-byte header");

// Answers of the library's chunk requests.
constexpr int32_t kChunkUnknownId = -20601;
constexpr int32_t kChunkBadSize = -20602;
constexpr int32_t kChunkBadArgument = -20603;
// A chunk the instance could not write into the room the host gave.
constexpr int32_t kChunkNoRoom = -20604;

// The 32-bit header field at `offset` of a chunk.
inline uint32_t GetChunkField(const void* chunk, std::size_t offset)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(chunk) + offset;
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline void SetChunkField(void* chunk, std::size_t offset, uint32_t value)
{
    unsigned char* bytes = static_cast<unsigned char*>(chunk) + offset;
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xffu);
}

inline int32_t GetChunkSizeField(const void* chunk) { return static_cast<int32_t>(GetChunkField(chunk, kChunkSizeOffset)); }
inline void SetChunkSizeField(void* chunk, int32_t size) { SetChunkField(chunk, kChunkSizeOffset, static_cast<uint32_t>(size)); }
inline uint32_t GetChunkIdField(const void* chunk) { return GetChunkField(chunk, kChunkIdOffset); }
inline void SetChunkIdField(void* chunk, uint32_t id) { SetChunkField(chunk, kChunkIdOffset, id); }

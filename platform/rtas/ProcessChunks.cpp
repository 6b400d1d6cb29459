// The library's own handling of chunk requests. The library keeps no state
// of its clients' chunks: for an id that was registered it answers an empty
// chunk, accepts any chunk at least a header long and finds no difference;
// every other id is unknown to it.

#include "platform/rtas/EffectProcess.h"

#include <atomic>
#include <cstring>

int32_t NewHostProcessRef()
{
    static std::atomic<int32_t> next(0x50720000);
    return next.fetch_add(1) + 1;
}

bool CProcess::GetChunkInfo(int32_t index, uint32_t& id, std::string& label) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_chunks.size())
        return false;
    id = m_chunks[static_cast<std::size_t>(index)].id;
    label = m_chunks[static_cast<std::size_t>(index)].label;
    return true;
}

int32_t CProcess::GetChunkSize(uint32_t id, int32_t* size)
{
    if (size == nullptr)
        return kChunkBadArgument;
    if (!HasChunk(id))
        return kChunkUnknownId;
    *size = kChunkHeaderSize;
    return 0;
}

int32_t CProcess::GetChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    if (chunk == nullptr)
        return kChunkBadArgument;
    if (!HasChunk(id))
        return kChunkUnknownId;
    if (GetChunkSizeField(chunk) < kChunkHeaderSize)
        return kChunkNoRoom;
    SetChunkSizeField(chunk, kChunkHeaderSize);
    return 0;
}

int32_t CProcess::SetChunk(uint32_t id, const SFicPlugInChunk* chunk)
{
    if (chunk == nullptr)
        return kChunkBadArgument;
    if (!HasChunk(id) || GetChunkIdField(chunk) != id)
        return kChunkUnknownId;
    if (GetChunkSizeField(chunk) < kChunkHeaderSize)
        return kChunkBadSize;
    ++m_chunksSet;
    return 0;
}

int32_t CProcess::CompareChunk(const SFicPlugInChunk* chunk, bool* equal)
{
    if (equal == nullptr)
        return kChunkBadArgument;
    *equal = false;
    if (chunk == nullptr)
        return kChunkBadArgument;
    *equal = HasChunk(GetChunkIdField(chunk)) && GetChunkSizeField(chunk) >= kChunkHeaderSize;
    return 0;
}

// The instance's state chunk: the core's state written as the XML text of a
// preset (root "Preset"), after the host's 56-byte header, with its
// terminating zero; the size field is the text's length + 57.
//
// The host asks for the size first and then for the chunk, so the text is
// written once per save and kept in between; a chunk request without a size
// request writes it at that moment. The chunk lock guards only that kept
// text. Everything here runs on the host's main thread.

#include "formats/rtas/RTASEffectProcess.h"

#include "audio/plugin/Presets.h"
#include "serialization/XMLDataObject.h"
#include "serialization/XMLReadDataObject.h"

#include <cstring>
#include <limits>

namespace TavrelExt {
namespace RTASPlugin {

namespace {

const char* const kChunkRootElement = "Preset";
// The header and the text's terminating zero.
const int64_t kChunkOverhead = kChunkHeaderSize + 1;

const char* ChunkText(const SFicPlugInChunk* chunk) { return reinterpret_cast<const char*>(chunk) + kChunkHeaderSize; }

// The room for text a chunk's size field gives: the bytes after the header,
// 0 for a size of the header or less.
int64_t TextRoom(const SFicPlugInChunk* chunk)
{
    const int64_t room = static_cast<int64_t>(GetChunkSizeField(chunk)) - kChunkHeaderSize;
    return room > 0 ? room : 0;
}

} // namespace

bool CRTASEffectProcess::SerializeChunkText(Tavrel::Core::CCharString& text) const
{
    Tavrel::Serialization::CXmlDataObject xml(kChunkRootElement, Tavrel::Serialization::kXmlModeAttributes);
    if (!m_core.SerializeState(xml))
        return false;
    char* printed = nullptr;
    if (!xml.PrintToString(printed) || printed == nullptr)
        return false;
    text.Attach(printed);
    // A size field holds the whole chunk.
    return static_cast<int64_t>(text.GetLength()) + kChunkOverhead <= std::numeric_limits<int32_t>::max();
}

int32_t CRTASEffectProcess::GetChunkSize(uint32_t id, int32_t* size)
{
    if (id != m_chunkId || size == nullptr)
        return CEffectProcessMIDI::GetChunkSize(id, size);
    *size = 0;
    {
        Tavrel::Core::CAutoLock guard(m_chunkLock);
        m_chunkText.Clear();
    }
    Tavrel::Core::CCharString text;
    if (SerializeChunkText(text))
    {
        Tavrel::Core::CAutoLock guard(m_chunkLock);
        m_chunkText.Attach(text.Detach());
        *size = static_cast<int32_t>(m_chunkText.GetLength() + kChunkOverhead);
    }
    return 0;
}

int32_t CRTASEffectProcess::GetChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    if (id != m_chunkId || chunk == nullptr)
        return CEffectProcessMIDI::GetChunk(id, chunk);
    Tavrel::Core::CAutoLock guard(m_chunkLock);
    if (m_chunkText.GetLength() == 0 && !SerializeChunkText(m_chunkText))
        m_chunkText.Clear();
    const int64_t length = m_chunkText.GetLength();
    // The host's size field tells the room it gave: a text that does not
    // fit (no size request before, or a state that grew since) is not
    // written at all.
    const int64_t room = GetChunkSizeField(chunk);
    const int64_t needed = length + kChunkOverhead;
    int32_t result = 0;
    if (needed > room)
    {
        result = kChunkNoRoom;
    }
    else
    {
        SetChunkSizeField(chunk, static_cast<int32_t>(needed));
        char* data = reinterpret_cast<char*>(chunk) + kChunkHeaderSize;
        if (length > 0)
            std::memcpy(data, m_chunkText.GetString(), static_cast<std::size_t>(length));
        data[length] = '\0';
    }
    m_chunkText.Clear();
    return result;
}

int32_t CRTASEffectProcess::SetChunk(uint32_t id, const SFicPlugInChunk* chunk)
{
    if (id == m_chunkId && chunk != nullptr)
    {
        const int64_t room = TextRoom(chunk);
        if (room > 0)
        {
            // The text runs to its zero, and never past the chunk's size; a
            // text without its zero within the chunk is no saved state.
            const std::size_t length = strnlen(ChunkText(chunk), static_cast<std::size_t>(room));
            // Read as a preset is: parsed once, in time linear in its size,
            // and only a saved state is taken.
            Tavrel::Serialization::CXmlReadDataObject xml;
            if (static_cast<int64_t>(length) < room && xml.LoadFromString(ChunkText(chunk), length) &&
                Tavrel::Audio::Plugin::IsStateDocument(xml, nullptr))
                m_core.DeSerializeState(xml);
        }
    }
    return CEffectProcessMIDI::SetChunk(id, chunk);
}

int32_t CRTASEffectProcess::CompareChunk(const SFicPlugInChunk* chunk, bool* equal)
{
    const int32_t result = CEffectProcessMIDI::CompareChunk(chunk, equal);
    if (equal == nullptr || !*equal || chunk == nullptr || GetChunkIdField(chunk) != m_chunkId)
        return result;
    *equal = false;
    const int64_t room = TextRoom(chunk);
    if (room > 0)
    {
        Tavrel::Core::CCharString current;
        const char* text = ChunkText(chunk);
        // A text not ended within the chunk compares as different.
        if (SerializeChunkText(current) && text[room - 1] == '\0')
            *equal = std::strcmp(current.GetString(), text) == 0;
    }
    return result;
}

} // namespace RTASPlugin
} // namespace TavrelExt

#pragma once

// The routing table a chain hands its members as their stream lists, with
// each entry's stream resolved to its memory and stride when the entry is
// set, and the view a block carries of the tables its owner filled.

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/AudioStreamFunctions.h"
#include "foundation/containers/Containers.h"
#include "foundation/containers/VectorMapper.h"
#include "foundation/core/DynamicVector.h"

#include <cstddef>
#include <cstring>
#include <typeinfo>

namespace Tavrel {
namespace Audio {
namespace DSP {

// One entry of a routing table: the stream, the memory its read access
// answered and its stride, found when the entry was set. For the
// framework's own stream classes the entry also holds the stream's silent
// flag, so that write access (which clears it) and the flag's answer need
// no call; any other stream is asked for both, as through its interface.
// (Members raise and clear flags during the block: the flag is never
// copied, only pointed at.)
struct CResolvedStream
{
    IAudioStream* stream = nullptr;
    const float* data = nullptr;
    std::ptrdiff_t stride = 0;
    // The stream's own flag, or null where the stream is asked.
    bool* silent = nullptr;

    // As IAudioStream::GetData for writing: the flag is cleared.
    float* Write() const
    {
        if (silent == nullptr)
            return stream->GetData();
        *silent = false;
        return const_cast<float*>(data);
    }
    bool IsSilent() const { return silent != nullptr ? *silent : stream->IsSilent(); }

    // The entry for `stream`, as its interface answers now.
    static CResolvedStream Resolve(IAudioStream& stream);
};

inline CResolvedStream CResolvedStream::Resolve(IAudioStream& stream)
{
    CResolvedStream entry;
    entry.stream = &stream;
    // Both classes are final: the most derived object of a stream of their
    // type is one of them, found without a full cast. Their type records
    // live in this library, so the records themselves are compared (a
    // stream whose record is not found that way is asked, as any other).
    const std::type_info& type = typeid(stream);
    if (&type == &typeid(CAudioStream))
    {
        CAudioStream& concrete = *static_cast<CAudioStream*>(dynamic_cast<void*>(&stream));
        entry.data = concrete.m_data != nullptr ? concrete.m_data + concrete.m_offset : nullptr;
        entry.stride = concrete.m_stride;
        entry.silent = &concrete.m_silent;
        return entry;
    }
    if (&type == &typeid(CDynamicAudioStream))
    {
        CDynamicAudioStream& concrete = *static_cast<CDynamicAudioStream*>(dynamic_cast<void*>(&stream));
        entry.data = concrete.m_samples.GetData();
        entry.stride = 1;
        entry.silent = &concrete.m_silent;
        return entry;
    }
    const IAudioStream& view = stream;
    entry.data = view.GetData();
    entry.stride = view.GetStride();
    return entry;
}

// CopyStream(*source.stream, *destination.stream, n) for two entries
// resolved for the block. The common copy, of a stream that is not silent
// into another, both with their own flags and consecutive samples, needs
// no call; every other one is CopyStream's.
inline void CopyResolvedStream(const CResolvedStream& source, const CResolvedStream& destination, int n)
{
    if (source.silent != nullptr && !*source.silent && destination.silent != nullptr && source.data != nullptr &&
        destination.data != nullptr && source.stride == 1 && destination.stride == 1 && n > 0 &&
        source.stream != destination.stream && source.data != destination.data)
    {
        std::memmove(destination.Write(), source.data, sizeof(float) * static_cast<std::size_t>(n));
        return;
    }
    CopyStream(*source.stream, *destination.stream, n);
}

// The chain's routing table: a TVectorMapper whose entries also keep the
// stream they stand for, found when the entry is set. The chain sets its
// tables at the start of a block from lists that stay as they are while the
// block is processed, so every look-up of a member goes straight to the
// stream instead of through the lists (which, for a chain inside a chain,
// are the outer chain's tables). The memory and stride found then hold for
// the block too: nothing moves a routed stream's samples while the block's
// members run.
class CRoutingTable : public Containers::TVectorMapper<IAudioStream, Containers::IVector<IAudioStream>>
{
public:
    typedef Containers::TVectorMapper<IAudioStream, Containers::IVector<IAudioStream>> CBase;

    int GetCount() const override { return m_count; }
    const IAudioStream& GetItem(int index) const override { return *m_streams[index].stream; }
    IAudioStream& GetItem(int index) override { return *m_streams[index].stream; }

    // As the base's, for both the entries and the streams they stand for.
    // The chain cuts its tables to a member's channels and back twice per
    // member and block: within the entries already there only the count
    // moves.
    void SetSize(int count, bool free)
    {
        if (!free && count >= 0 && count <= m_streams.GetSize())
            m_count = count;
        else
            Resize(count, free);
    }
    // SetSize within the entries there are: 0 .. the count of the last
    // SetSize that made or kept room.
    void SetCountWithin(int count) { m_count = count; }
    void SetItem(int position, Containers::IVector<IAudioStream>* source, int index)
    {
        CBase::SetItem(position, source, index);
        m_streams[position] = CResolvedStream::Resolve(source->GetItem(index));
    }
    // SetItem(position, &other, index) for a table resolved for the same
    // block: its entry is taken as it stands, the stream not looked up
    // again (0 <= index < other.GetCount()).
    void SetItemFrom(int position, const CRoutingTable& other, int index)
    {
        CBase::SetItem(position, const_cast<CRoutingTable*>(&other), index);
        m_streams[position] = other.m_streams[index];
    }
    // The entries of `other` (as many as it has, within the entries this
    // table has room for), without looking the streams up again.
    void CopyEntries(const CRoutingTable& other)
    {
        SetSize(other.m_count, false);
        for (int i = 0; i < other.m_count; ++i)
        {
            const CDataMapItem& item = other.GetMapItem(i);
            CBase::SetItem(i, item.source, item.index);
            m_streams[i] = other.m_streams[i];
        }
    }
    // GetCount without the interface's call, for readers that hold the
    // table itself.
    int GetResolvedCount() const { return m_count; }
    // Entry i as resolved when it was set (0 <= i < GetCount()).
    const CResolvedStream& GetResolved(int index) const { return m_streams[index]; }

private:
    // SetSize beyond the entries there are, or giving back capacity (kept
    // out of SetSize, so that its common case stays a few instructions).
    [[gnu::noinline]] void Resize(int count, bool free);

    Core::TDynamicVector<CResolvedStream, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_streams;
    int m_count = 0;
};

// The routing tables a block's owner filled for the block, handed to its
// members beside the block's lists: a member whose list is one of them
// reads the resolved entries instead of asking each stream. A list that is
// none of them (a bypass manager's scratch, a test's own list) is asked as
// always.
struct CResolvedRouting
{
    const CRoutingTable* first = nullptr;
    const CRoutingTable* second = nullptr;

    // The table that `list` is, or null.
    const CRoutingTable* Find(const Containers::IVector<IAudioStream>* list) const
    {
        if (list == nullptr)
            return nullptr;
        if (first != nullptr && list == static_cast<const Containers::IVector<IAudioStream>*>(first))
            return first;
        if (second != nullptr && list == static_cast<const Containers::IVector<IAudioStream>*>(second))
            return second;
        return nullptr;
    }
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel

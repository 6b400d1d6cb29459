/*
 * Connects an instance's buffered MIDI nodes to the context through which the host finds them.
 * Open claims the context's single input or output slot by compare-and-exchange, and the
 * destructor gives it back. Events then pass through each node's own bounded queue. A node keeps a
 * bare pointer to its context, so the context must outlive every open node.
 */
#include "platform/rtas/MIDINodes.h"

namespace {

// A zero or negative capacity becomes 1, which also keeps a negative number from turning into a
// huge unsigned size.
std::size_t QueueCapacity(int32_t capacity) { return capacity > 0 ? static_cast<std::size_t>(capacity) : 1; }

} // namespace

CMIDIContext::CMIDIContext() : m_routing(0), m_input(nullptr), m_output(nullptr), m_closed(false) {}

void CMIDIContext::Close()
{
    // Closing empties the slots but leaves each node's own open flag alone, so an open node still
    // answers FetchRecords or SendRecord afterwards.
    m_closed.store(true, std::memory_order_release);
    m_input.store(nullptr, std::memory_order_release);
    m_output.store(nullptr, std::memory_order_release);
}

CMIDIContext::~CMIDIContext() = default;

// ---------------------------------------------------------------------------
// Input

CEffectMIDIOtherBufferedNode::CEffectMIDIOtherBufferedNode(CMIDIContext* context, const char* name,
                                                           SMIDIRecord* buffer, int32_t capacity, int32_t)
    : m_context(context),
      m_name(name != nullptr ? name : ""),
      m_buffer(buffer),
      m_routing(-1),
      m_open(false),
      m_queue(QueueCapacity(capacity))
{
}

CEffectMIDIOtherBufferedNode::~CEffectMIDIOtherBufferedNode()
{
    if (m_open && m_context != nullptr)
    {
        CEffectMIDIOtherBufferedNode* self = this;
        // Clears the slot only if it still holds this node. The exchange overwrites its first
        // argument on failure, hence the local copy of the pointer.
        m_context->m_input.compare_exchange_strong(self, nullptr);
    }
}

int32_t CEffectMIDIOtherBufferedNode::Open(int32_t, int32_t)
{
    if (m_context == nullptr || m_buffer == nullptr || m_context->IsClosed())
        return -1;
    // Opening again succeeds without a second exchange, which would find this node in the slot and
    // answer -2.
    if (m_open)
        return 0;
    CEffectMIDIOtherBufferedNode* none = nullptr;
    if (!m_context->m_input.compare_exchange_strong(none, this))
        return -2;
    m_open = true;
    return 0;
}

int32_t CEffectMIDIOtherBufferedNode::FetchRecords(int32_t, int32_t maxRecords)
{
    if (!m_open)
        return -1;
    int32_t count = 0;
    // The limit is tested before Pop, so no event leaves the queue without a place in the buffer.
    // With 5 queued and a limit of 3, one fetch returns 3 and the next 2. The limit must not
    // exceed the buffer's length, which is not known here.
    while (count < maxRecords && m_queue.Pop(m_buffer[count]))
        ++count;
    return count;
}

// ---------------------------------------------------------------------------
// Output

CEffectMIDIRTASBufferedOutputNode::CEffectMIDIRTASBufferedOutputNode(CMIDIContext* context, const char* name,
                                                                     int32_t capacity)
    : m_context(context), m_name(name != nullptr ? name : ""), m_open(false), m_queue(QueueCapacity(capacity))
{
}

CEffectMIDIRTASBufferedOutputNode::~CEffectMIDIRTASBufferedOutputNode()
{
    if (m_open && m_context != nullptr)
    {
        CEffectMIDIRTASBufferedOutputNode* self = this;
        m_context->m_output.compare_exchange_strong(self, nullptr);
    }
}

int32_t CEffectMIDIRTASBufferedOutputNode::Open(int32_t)
{
    if (m_context == nullptr || m_context->IsClosed())
        return -1;
    if (m_open)
        return 0;
    CEffectMIDIRTASBufferedOutputNode* none = nullptr;
    if (!m_context->m_output.compare_exchange_strong(none, this))
        return -2;
    m_open = true;
    return 0;
}

int32_t CEffectMIDIRTASBufferedOutputNode::SendRecord(const SMIDIRecord& record)
{
    if (!m_open || !m_queue.Push(record))
        return kMIDINodeRefused;
    return 0;
}

#pragma once

// A message log kept in memory, in logging order, with a visibility
// threshold on the messages' levels.

#include "foundation/core/CharString.h"
#include "foundation/core/MessageLog.h"

#include <cstdint>
#include <vector>

namespace Tavrel {
namespace CoreUtilities {

class CMemMessageLog : public virtual Core::IMessageLog
{
public:
    struct CMessage
    {
        int type;
        Core::CCharString text;
        uint32_t level;
    };

    CMemMessageLog();
    ~CMemMessageLog() override;

    // Stores a copy of the message unless its level is above the threshold.
    void Log(int type, const char* text, uint32_t level) override;
    void Clear() override;
    // Removes every message of the type; the others keep their order.
    void RemoveMessages(int type) override;
    // The number of stored messages within the threshold (of one type).
    int GetCount() const override;
    int GetCount(int type) const override;

    // A message is visible when its level is at most the threshold. The
    // threshold starts with all bits set, so every level is visible; changing
    // it changes what the counts and prints see, not what is stored.
    void SetThreshold(uint32_t threshold) { m_threshold = threshold; }
    uint32_t GetThreshold() const { return m_threshold; }
    bool IsVisible(const CMessage& message) const { return message.level <= m_threshold; }

    // The stored messages in logging order, visible or not.
    const std::vector<CMessage>& GetMessages() const { return m_messages; }

    // "Error", "Warning", "Info" for 0, 1, 2; "Message" for anything else.
    static const char* GetTypeName(int type);

    // Standard output, one line "type name: text" per visible message.
    void Print() const;
    void PrintLast() const;
    void PrintLastOfType(int type) const;
    void PrintMessage(const CMessage& message) const;

private:
    uint32_t m_threshold;
    std::vector<CMessage> m_messages;
};

} // namespace CoreUtilities
} // namespace Tavrel

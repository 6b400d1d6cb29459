#pragma once

// A message log in front of another that passes on only the first few of
// each message: a skin that repeats one fault (an unknown element in a REPEAT
// of a million, a template that instantiates itself) would otherwise fill the
// log with the same line. Flush then adds, for each message that was left
// out, one line saying how many more there were. A message is its type and
// its text; the level of its first occurrence is kept.
//
// While messages are held back, the counts include them, so that callers
// that judge a pass by its error count see every error.
//
// One thread at a time.

#include "foundation/core/MessageLog.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Tavrel {
namespace AppEngine {

class CRepeatLimitedLog : public virtual Core::IMessageLog
{
public:
    // Occurrences of one message passed on before the rest are held back.
    static constexpr int kShownRepeats = 5;

    // The target may be null (everything is dropped).
    explicit CRepeatLimitedLog(Core::IMessageLog* target) : m_target(target) {}
    CRepeatLimitedLog(const CRepeatLimitedLog&) = delete;
    CRepeatLimitedLog& operator=(const CRepeatLimitedLog&) = delete;

    void Log(int type, const char* text, uint32_t level) override;
    // The target's messages go, and what is held back of them.
    void Clear() override;
    void RemoveMessages(int type) override;
    int GetCount() const override;
    int GetCount(int type) const override;

    // One line per message that was held back, in the order they first
    // were: the text followed by " (N more of this message left out)".
    // Then every message counts from none again.
    void Flush();

    Core::IMessageLog* GetTarget() const { return m_target; }

private:
    struct SSeen
    {
        long count;
        uint32_t level;
    };
    struct SHeld
    {
        int type;
        std::string text;
    };

    static std::string Key(int type, const std::string& text);
    void Forget();

    Core::IMessageLog* m_target;
    std::unordered_map<std::string, SSeen> m_seen;
    // The messages held back, in the order of their first held occurrence.
    std::vector<SHeld> m_held;
    // Occurrences held back, in all and of each type.
    int m_heldCount = 0;
    std::unordered_map<int, int> m_heldByType;
};

} // namespace AppEngine
} // namespace Tavrel

/*
 * Passes each message on to a target log until it has been seen kShownRepeats times, then only
 * counts it. Log keeps the tallies, Flush turns those of held messages into summary lines, and
 * Forget resets them all together so that they agree.
 */
#include "SkinEngine/reader/RepeatLimitedLog.h"

namespace Tavrel {
namespace AppEngine {

std::string CRepeatLimitedLog::Key(int type, const std::string& text)
{
    // The number ends at the first colon, so type 1 with text "2:x" gives "1:2:x" and cannot meet
    // type 12 with text "x", which gives "12:x".
    return std::to_string(type) + ":" + text;
}

void CRepeatLimitedLog::Log(int type, const char* text, uint32_t level)
{
    if (m_target == nullptr)
        return;
    const std::string message(text != nullptr ? text : "");
    SSeen& seen = m_seen.emplace(Key(type, message), SSeen{0, level}).first->second;
    if (++seen.count <= kShownRepeats)
    {
        m_target->Log(type, text, level);
        return;
    }
    // Of 8 occurrences, 5 pass, the 6th enters m_held, and Flush reports 3 more.
    if (seen.count == kShownRepeats + 1)
        m_held.push_back(SHeld{type, message});
    ++m_heldCount;
    ++m_heldByType[type];
}

void CRepeatLimitedLog::Flush()
{
    for (const SHeld& held : m_held)
    {
        const SSeen& seen = m_seen[Key(held.type, held.text)];
        const std::string line =
            held.text + " (" + std::to_string(seen.count - kShownRepeats) + " more of this message left out)";
        // Sent straight to the target, since Log would tally the summary as a message of its own.
        m_target->Log(held.type, line.c_str(), seen.level);
    }
    Forget();
}

void CRepeatLimitedLog::Forget()
{
    m_seen.clear();
    m_held.clear();
    m_heldCount = 0;
    m_heldByType.clear();
}

void CRepeatLimitedLog::Clear()
{
    Forget();
    if (m_target != nullptr)
        m_target->Clear();
}

void CRepeatLimitedLog::RemoveMessages(int type)
{
    for (auto held = m_held.begin(); held != m_held.end();)
    {
        if (held->type == type)
        {
            m_seen.erase(Key(held->type, held->text));
            held = m_held.erase(held);
        }
        else
            ++held;
    }
    // The type's tally comes off the total before it is erased; a type with nothing held reads as
    // 0.
    m_heldCount -= m_heldByType[type];
    m_heldByType.erase(type);
    if (m_target != nullptr)
        m_target->RemoveMessages(type);
}

int CRepeatLimitedLog::GetCount() const
{
    return (m_target != nullptr ? m_target->GetCount() : 0) + m_heldCount;
}

int CRepeatLimitedLog::GetCount(int type) const
{
    const auto held = m_heldByType.find(type);
    return (m_target != nullptr ? m_target->GetCount(type) : 0) + (held != m_heldByType.end() ? held->second : 0);
}

} // namespace AppEngine
} // namespace Tavrel

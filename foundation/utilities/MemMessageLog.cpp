/*
 * Keeps logged messages in a vector in memory and counts or prints those within the threshold. The
 * threshold acts twice: Log drops a message above it, and the counts and prints test the stored
 * ones again through IsVisible. Lowering it therefore hides messages until it is raised again.
 */
#include "foundation/utilities/MemMessageLog.h"

#include <algorithm>
#include <cstdio>

namespace Tavrel {
namespace CoreUtilities {

CMemMessageLog::CMemMessageLog() : m_threshold(0xFFFFFFFFu) {}

CMemMessageLog::~CMemMessageLog() {}

void CMemMessageLog::Log(int type, const char* text, uint32_t level)
{
    // A message dropped here is gone for good: raising the threshold later does not bring it back.
    if (level > m_threshold)
        return;
    m_messages.push_back(CMessage{type, Core::CCharString(text), level});
}

// The threshold keeps its value.
void CMemMessageLog::Clear() { m_messages.clear(); }

void CMemMessageLog::RemoveMessages(int type)
{
    // remove_if moves the kept messages forward and erase cuts off the tail. Hidden messages of
    // the type go too.
    m_messages.erase(std::remove_if(m_messages.begin(), m_messages.end(),
                                    [type](const CMessage& message) { return message.type == type; }),
                     m_messages.end());
}

int CMemMessageLog::GetCount() const
{
    return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(),
                                          [this](const CMessage& message) { return IsVisible(message); }));
}

int CMemMessageLog::GetCount(int type) const
{
    return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(), [this, type](const CMessage& message) {
        return message.type == type && IsVisible(message);
    }));
}

const char* CMemMessageLog::GetTypeName(int type)
{
    switch (type) {
    case kError: return "Error";
    case kWarning: return "Warning";
    case kInfo: return "Info";
    default: return "Message";
    }
}

void CMemMessageLog::Print() const
{
    for (const CMessage& message : m_messages)
        PrintMessage(message);
}

void CMemMessageLog::PrintLast() const
{
    // Searches from the newest back, so hidden messages at the end are passed over. Prints nothing
    // when none is visible.
    for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it) {
        if (IsVisible(*it)) {
            PrintMessage(*it);
            return;
        }
    }
}

void CMemMessageLog::PrintLastOfType(int type) const
{
    for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it) {
        if (it->type == type && IsVisible(*it)) {
            PrintMessage(*it);
            return;
        }
    }
}

void CMemMessageLog::PrintMessage(const CMessage& message) const
{
    // Print relies on this test, as it passes on every stored message.
    if (!IsVisible(message))
        return;
    std::printf("%s: %s\n", GetTypeName(message.type), message.text.GetString());
    std::fflush(stdout);
}

} // namespace CoreUtilities
} // namespace Tavrel

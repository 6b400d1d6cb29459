#pragma once

// The log through which long operations (loading a skin, compiling its
// scripts) report errors, warnings and information to whoever shows them
// later.

#include <cstdint>

namespace Tavrel {
namespace Core {

class IMessageLog
{
public:
    // Message types; any other value is accepted and shown as a plain
    // message.
    static const int kError = 0;
    static const int kWarning = 1;
    static const int kInfo = 2;

    // Records one message. `level` ranks its importance: a log may keep only
    // messages whose level is within its visibility threshold.
    virtual void Log(int type, const char* text, uint32_t level) = 0;
    virtual ~IMessageLog() = default;
    virtual void Clear() = 0;
    virtual void RemoveMessages(int type) = 0;
    virtual int GetCount() const = 0;
    virtual int GetCount(int type) const = 0;
};

} // namespace Core
} // namespace Tavrel

#pragma once

// Objects that can be told to let go of everything they observe or drive.

namespace Tavrel {
namespace Core {

class IDisconnect
{
public:
    // Drops every connection to the objects the implementer observes or drives.
    virtual void Disconnect() = 0;
    virtual ~IDisconnect() = default;
};

} // namespace Core
} // namespace Tavrel

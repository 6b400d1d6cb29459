#pragma once

// One program or preset of a plug-in, as the program list presents it.

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IPreset
{
public:
    // The display name; never null.
    virtual const char* GetName() const = 0;
    // Makes the preset the current program and applies it to the plug-in.
    virtual bool Load() = 0;
    virtual ~IPreset() = default;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

#pragma once

// The plug-in editor object as the plug-in core sees it. The core owns it
// (it arrives with the plug-in definition and is deleted by the core's
// teardown), hands it the GUI connections table when a host connects and
// null at shutdown, and fires its own state-changed event whenever the
// editor's fires. The editor's own state is part of the plug-in state
// (Serialize writes it; reading an empty stream restores its defaults).
//
// A product without an editor returns null from its CreatePluginGUI hook;
// the core then runs without one.

#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

class IPluginGUI : public virtual Serialization::ISerializable
{
public:
    // The table lives until the next call; null detaches the editor.
    virtual void SetConnections(const IPluginGUIConnections* connections) = 0;
    // Opens the editor inside the host's native parent view.
    virtual bool Open(void* parent) = 0;
    virtual void Close() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual Core::C2DSize GetSize() const = 0;
    virtual Core::IEventProvider& GetSizeChangedEvent() const = 0;
    // Fires when the editor's persistent state changed.
    virtual Core::IEventProvider& GetStateChangedEvent() const = 0;
    // The opacity the host gives the editor's window, 0 to 1 (1: opaque),
    // and the event that fires when it changes.
    virtual double GetOpacity() const = 0;
    virtual Core::IEventProvider& GetOpacityChangedEvent() const = 0;
    // Called before and after the plug-in state is read.
    virtual void BeginStateChange() = 0;
    virtual void EndStateChange() = 0;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

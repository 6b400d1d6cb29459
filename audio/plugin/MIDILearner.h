#pragma once

// MIDI learn: while enabled, every control change of the source record
// overwrites the controller number, then the channel, of one setting (each
// through the setting's setter, so each fires only when it changes). The
// MIDI enabled flag and the message type are left alone. The learner acts on
// the thread that fires the source's changed event (the GUI timer thread for
// a timer proxy). The source must outlive the learner.

#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/MIDICCSetting.h"
#include "foundation/core/Command.h"
#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class CMIDILearner : public virtual Core::IEnable
{
public:
    CMIDILearner(const IConstMIDICCMessage& source, IMIDICCSetting& target, bool enabled);
    CMIDILearner(const CMIDILearner&) = delete;
    CMIDILearner& operator=(const CMIDILearner&) = delete;
    ~CMIDILearner() override;

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    // Fires the enabled-changed event only when the state changes.
    void SetEnabled(bool enabled) override;

private:
    void OnMessage();

    const IConstMIDICCMessage& m_source;
    IMIDICCSetting& m_target;
    Core::TCommand<CMIDILearner> m_listener;
    bool m_enabled;
    mutable Core::CEventProvider m_enabledChangedEvent;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

#pragma once

// The MIDI controller of a plug-in core: one MIDI CC setting per input
// parameter ("Bypass" first), one per output parameter, and the record of
// the last control change received. The core embeds one and hands it to the
// editor through its GUI connections table. The counts are fixed at
// construction: copying settings in and reading them from a state work on
// the existing elements.

#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/MIDICCSetting.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IMIDIController
{
public:
    virtual const IMIDICCSettings& GetInputCCSettings() const = 0;
    virtual IMIDICCSettings& GetInputCCSettings() = 0;
    virtual const IMIDICCSettings& GetOutputCCSettings() const = 0;
    virtual IMIDICCSettings& GetOutputCCSettings() = 0;
    virtual IMIDICCMessage& GetLastCCMessage() = 0;
    virtual ~IMIDIController() = default;
    // Never fired by the controller itself.
    virtual Core::IEventProvider& GetChangedEvent() = 0;
};

class CMIDIController : public virtual IMIDIController
{
public:
    // Construction defaults everywhere: input settings with automation on,
    // output settings with automation off.
    CMIDIController(int inputsCount, int outputsCount);
    CMIDIController(const CMIDIController&) = delete;
    CMIDIController& operator=(const CMIDIController&) = delete;
    ~CMIDIController() override;

    const IMIDICCSettings& GetInputCCSettings() const override { return m_inputSettings; }
    IMIDICCSettings& GetInputCCSettings() override { return m_inputSettings; }
    const IMIDICCSettings& GetOutputCCSettings() const override { return m_outputSettings; }
    IMIDICCSettings& GetOutputCCSettings() override { return m_outputSettings; }
    IMIDICCMessage& GetLastCCMessage() override { return m_lastMessage; }
    // The collections themselves, for the state's lists of settings.
    CInputMIDICCSettings& GetInputCCSettingsCollection() { return m_inputSettings; }
    const CInputMIDICCSettings& GetInputCCSettingsCollection() const { return m_inputSettings; }
    CMIDICCSettings& GetOutputCCSettingsCollection() { return m_outputSettings; }
    const CMIDICCSettings& GetOutputCCSettingsCollection() const { return m_outputSettings; }
    Core::IEventProvider& GetChangedEvent() override { return m_changedEvent; }

private:
    CInputMIDICCSettings m_inputSettings;
    CMIDICCSettings m_outputSettings;
    CMIDICCMessage m_lastMessage;
    Core::CEventProvider m_changedEvent;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

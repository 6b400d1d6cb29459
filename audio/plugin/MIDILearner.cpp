/*
 * The listener stays connected to the source from constructor to destructor; the enabled flag is
 * tested on each message, so switching it never reconnects anything.
 */
#include "audio/plugin/MIDILearner.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

CMIDILearner::CMIDILearner(const IConstMIDICCMessage& source, IMIDICCSetting& target, bool enabled)
    : m_source(source), m_target(target), m_listener(this, &CMIDILearner::OnMessage), m_enabled(enabled)
{
    m_source.GetChangedEvent().Connect(m_listener);
}

CMIDILearner::~CMIDILearner() { m_source.GetChangedEvent().DisconnectAll(&m_listener); }

void CMIDILearner::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // The flag is stored first, so a listener that calls IsEnabled reads the new state.
    m_enabledChangedEvent.Notify();
}

void CMIDILearner::OnMessage()
{
    if (!m_enabled)
        return;
    m_target.SetNumber(m_source.GetNumber());
    m_target.SetChannel(m_source.GetChannel());
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

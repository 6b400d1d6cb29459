/*
 * Runs a replaceable command behind an enabled flag and reports start and stop through a depth
 * count. Execute raises the count, runs the command and lowers the count again; IsRunning is read
 * from it, so listeners see true at the start event and false at the stop event. The description
 * keeps its icon apart from the name and comment that assignment copies.
 */
#include "datamodel/controls/Action.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

// --- CActionInfo ----------------------------------------------------------------

CActionInfo::CActionInfo(const char* name, const char* comment, const Graphics::I2DGraphics* graphics, bool owned)
    : CObjectInfo(name, comment), m_graphics(graphics, owned)
{
}

CActionInfo::~CActionInfo() = default;

CActionInfo& CActionInfo::operator=(const CActionInfo& other)
{
    CopyFrom(other);
    return *this;
}

const Graphics::I2DGraphics* CActionInfo::GetGraphics() const { return m_graphics.Get(); }

void CActionInfo::SetGraphics(const Graphics::I2DGraphics* graphics, bool owned) { m_graphics.Set(graphics, owned); }

// --- CAction --------------------------------------------------------------------

CAction::CAction(Core::ICommand* command, bool owned)
    : m_info(), m_command(command, owned), m_enabled(true), m_runningDepth(0)
{
}

CAction::~CAction() = default;

bool CAction::IsEnabled() const { return m_enabled; }

Core::IEventProvider& CAction::GetEnabledChangedEvent() const { return m_enabledChangedEvent; }

bool CAction::IsRunning() const { return m_runningDepth != 0; }

Core::IEventProvider& CAction::GetRunningChangedEvent() const { return m_runningChangedEvent; }

const IConstActionInfo& CAction::GetInfo() const { return m_info; }

CActionInfo& CAction::GetInfo() { return m_info; }

void CAction::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Stored before notifying, so a listener that asks IsEnabled gets the new state.
    m_enabled = enabled;
    m_enabledChangedEvent.Notify();
}

void CAction::Execute()
{
    if (!m_enabled || m_command.Get() == nullptr)
        return;

    // With one nested call the depth goes 0, 1, 2, 1, 0: only the steps 0 to 1 and 1 to 0 notify.
    if (m_runningDepth++ == 0)
        m_runningChangedEvent.Notify();
    // Read again: a listener of running-changed may have replaced it.
    Core::ICommand* command = m_command.Get();
    if (command != nullptr)
        command->Execute();
    // Reached even when no command was left to run, so a start event still gets its stop event.
    if (m_runningDepth-- == 1)
        m_runningChangedEvent.Notify();
}

void CAction::Disconnect() { m_command.Set(nullptr, false); }

void CAction::SetCommand(Core::ICommand* command, bool owned) { m_command.Set(command, owned); }

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

#pragma once

// Actions: named commands of the data model that a user can trigger (model
// actions, menu commands and buttons). An action has an enabled state,
// a running state and a description (name, comment and icon). Widgets run it
// through ICommand::Execute.

#include "datamodel/objects/ObjectInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/Disconnect.h"
#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/GraphicsObject.h"
#include "foundation/core/Ownership.h"
#include "foundation/runtime/SharedTypeInfo.h"

#include <cstdint>

namespace Tavrel {
namespace DataModel {
namespace Objects {

// --- Descriptions ---------------------------------------------------------------

class IConstActionInfo : public virtual IConstObjectInfo
{
public:
    // The icon, or null.
    virtual const Graphics::I2DGraphics* GetGraphics() const = 0;
};

class IActionInfo : public virtual IConstActionInfo, public virtual IObjectInfo
{
public:
    // Replaces the icon (an owned one that is not the new one is deleted);
    // fires no change event.
    virtual void SetGraphics(const Graphics::I2DGraphics* graphics, bool owned) = 0;
};

// Copying, assignment and comparison cover name and comment only, never the
// icon.
class CActionInfo : public CObjectInfo, public virtual IActionInfo
{
public:
    explicit CActionInfo(const char* name = nullptr, const char* comment = nullptr,
                         const Graphics::I2DGraphics* graphics = nullptr, bool owned = false);
    CActionInfo(const CActionInfo&) = delete;
    // Name and comment (CopyFrom); the icon stays.
    CActionInfo& operator=(const CActionInfo& other);
    // Deletes the icon when owned.
    ~CActionInfo() override;

    using CObjectInfo::operator=;

    const Graphics::I2DGraphics* GetGraphics() const override;
    void SetGraphics(const Graphics::I2DGraphics* graphics, bool owned) override;

private:
    Core::TOwnership<const Graphics::I2DGraphics> m_graphics;
};

// --- Actions --------------------------------------------------------------------

// What a widget sees of an action: its enabled state, whether it is running,
// its description, and Execute (from ICommand) to run it.
class IConstAction : public virtual Core::IConstEnable, public virtual Core::ICommand
{
public:
    // Whether an Execute is in progress.
    virtual bool IsRunning() const = 0;
    // Fires when the action starts running and when it stops.
    virtual Core::IEventProvider& GetRunningChangedEvent() const = 0;
    virtual const IConstActionInfo& GetInfo() const = 0;
};

// An action that can be enabled and disabled.
class IAction : public virtual IConstAction, public virtual Core::IEnable
{
};

// An action that can be detached from its command.
class IConstActionWrapper : public virtual IAction, public virtual Core::IDisconnect
{
};

// Wraps a command, owned or not. Execute runs the command while the action is
// enabled; nested Execute calls (the command running its own action again)
// only deepen the running state, so running-changed fires once when the
// action starts and once when it stops.
class CAction : public virtual IConstActionWrapper
{
public:
    explicit CAction(Core::ICommand* command = nullptr, bool owned = false);
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;
    // Releases the events, the command when owned, then the description.
    ~CAction() override;

    // IConstEnable
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;

    // IConstAction
    bool IsRunning() const override;
    Core::IEventProvider& GetRunningChangedEvent() const override;
    const IConstActionInfo& GetInfo() const override;
    // The description itself, for the owner to shape.
    CActionInfo& GetInfo();

    // IEnable: fires enabled-changed when the state changes.
    void SetEnabled(bool enabled) override;

    // ICommand: nothing when disabled or without a command.
    void Execute() override;

    // IDisconnect: deletes the command when owned; the action is left
    // without one.
    void Disconnect() override;

    // Replaces the command; an owned one that is not the new one is deleted.
    void SetCommand(Core::ICommand* command, bool owned);
    Core::ICommand* GetCommand() const { return m_command.Get(); }

    // The number of Execute calls in progress.
    int32_t GetRunningDepth() const { return m_runningDepth; }

private:
    CActionInfo m_info;
    Core::TOwnership<Core::ICommand> m_command;
    mutable Core::CEventProvider m_enabledChangedEvent;
    mutable Core::CEventProvider m_runningChangedEvent;
    bool m_enabled;
    int32_t m_runningDepth;
};


} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

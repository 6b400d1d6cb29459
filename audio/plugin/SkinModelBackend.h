#pragma once

// What the plug-in model needs of the skin object model, behind one seam:
// the skin engine registers the real backend when it is loaded; until then
// no backend is registered and every model file counts as absent, so the
// plug-in runs without a model. Models are opaque here: the plug-in model
// only holds the pointers the backend hands out and passes them back.
//
// The plug-in model calls every operation on its model thread, except the
// event getters, which any thread may call.

#include "foundation/core/EventProvider.h"
#include "foundation/core/MessageLog.h"
#include "foundation/core/Ownership.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Core {
class ICommand;
} // namespace Core

namespace System {
class ITimerProvider;
class IThreadInvoker;
} // namespace System

namespace AppEngine {
class ISkinModel;
} // namespace AppEngine

namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

class ISkinModelBackend
{
public:
    // A new empty model that refreshes its proxies on `refreshTimer` and
    // reaches its own thread through `invoker`; deleted with DeleteModel.
    virtual AppEngine::ISkinModel* CreateModel(System::ITimerProvider* refreshTimer,
                                               System::IThreadInvoker* invoker) = 0;
    // Destroys the model's objects, then everything it adopted (while the
    // model's events still exist), then the model.
    virtual void DeleteModel(AppEngine::ISkinModel* model) = 0;
    // The log that receives the model's messages (null: none); returns the
    // previous one.
    virtual Core::IMessageLog* SetMessageLog(AppEngine::ISkinModel& model, Core::IMessageLog* log) = 0;
    // Publishes the core's objects from the connections into the model
    // (hooking the state command to the change event of every writable
    // object it publishes, and the value command likewise except for
    // trigger parameters), imports the exposed objects of the shared and the
    // global model (either may be null), then parses the model file.
    // Messages go to the log.
    virtual bool BuildPluginModel(const char* path, AppEngine::ISkinModel& model,
                                  const IPluginGUIConnections* connections, Core::IMessageLog* log,
                                  Core::ICommand* stateCommand, Core::ICommand* valueCommand,
                                  AppEngine::ISkinModel* sharedModel, AppEngine::ISkinModel* globalModel) = 0;
    // Parses a model file into the model, without a parent model.
    virtual bool LoadModelFile(const char* path, AppEngine::ISkinModel& model, Core::IMessageLog* log) = 0;
    // The name of the model's MODEL element; empty (never null) when none.
    virtual const char* GetName(const AppEngine::ISkinModel& model) = 0;
    // A persistent value changed; the same, second event; the model was
    // enabled or disabled.
    virtual Core::IEventProvider& GetStateChangedEvent(AppEngine::ISkinModel& model) = 0;
    virtual Core::IEventProvider& GetValueChangedEvent(AppEngine::ISkinModel& model) = 0;
    virtual Core::IEventProvider& GetEnabledChangedEvent(AppEngine::ISkinModel& model) = 0;
    virtual bool IsEnabled(const AppEngine::ISkinModel& model) = 0;
    virtual void SetEnabled(AppEngine::ISkinModel& model, bool enabled) = 0;
    // The state of the model's persistent objects: writing it, and reading
    // it back (a stream without it brings them to their defaults).
    virtual Serialization::ISerializable& GetState(AppEngine::ISkinModel& model) = 0;
    // The model takes the object over and destroys it when it is cleared or
    // deleted.
    virtual void AdoptObject(AppEngine::ISkinModel& model, Core::IVoid* object) = 0;
    virtual ~ISkinModelBackend() = default;
};

// Registers the backend for the rest of the process (not owned; it must
// outlive every plug-in model). Null unregisters; models already loaded
// keep the backend they were made with and must be unloaded first.
void RegisterSkinModelBackend(ISkinModelBackend* backend);
// The registered backend, or null.
ISkinModelBackend* GetSkinModelBackend();

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

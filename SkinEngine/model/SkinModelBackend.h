#pragma once

// The skin object model behind the plug-in framework's model seam. Loaded
// with this library, it registers itself as the process's backend.
//
// A plug-in model is built by the plug-in model builder registered here
// (the editor library registers its own when it is loaded), which publishes
// the core's objects that the model file requires before the file is built.
// Without a builder the file is built on its own: the exposed objects of the
// shared and the global model that it requires are shared into it, and the
// core's objects, the state and the value command are not used.

#include "audio/plugin/SkinModelBackend.h"

namespace Tavrel {
namespace AppEngine {

// Builds the plug-in model file `path` into the empty model: the core's
// objects from the connections (may be null: none), hooked to the two
// commands (either may be null; the second is left out for trigger
// parameters), and the exposed objects of the two imported models (either
// may be null). Messages go to the log; false when the file could not be
// built.
typedef bool (*PluginModelBuilder)(const char* path, ISkinModel& model,
                                   const Audio::Plugin::IPluginGUIConnections* connections, Core::IMessageLog* log,
                                   Core::ICommand* onInputChanged, Core::ICommand* onNonTriggerInputChanged,
                                   ISkinModel* firstImportedModel, ISkinModel* secondImportedModel);

// The one builder of plug-in models for the rest of the process; null goes
// back to building the file on its own. A library that registers its
// builder takes it back before it unloads. Any thread; a build already
// running keeps the builder it started with.
void RegisterPluginModelBuilder(PluginModelBuilder builder);
PluginModelBuilder GetPluginModelBuilder();

class CSkinModelBackend : public virtual Audio::Plugin::ISkinModelBackend
{
public:
    ISkinModel* CreateModel(System::ITimerProvider* refreshTimer, System::IThreadInvoker* invoker) override;
    void DeleteModel(ISkinModel* model) override;
    Core::IMessageLog* SetMessageLog(ISkinModel& model, Core::IMessageLog* log) override;
    bool BuildPluginModel(const char* path, ISkinModel& model,
                          const Audio::Plugin::IPluginGUIConnections* connections, Core::IMessageLog* log,
                          Core::ICommand* stateCommand, Core::ICommand* valueCommand, ISkinModel* sharedModel,
                          ISkinModel* globalModel) override;
    bool LoadModelFile(const char* path, ISkinModel& model, Core::IMessageLog* log) override;
    const char* GetName(const ISkinModel& model) override;
    Core::IEventProvider& GetStateChangedEvent(ISkinModel& model) override;
    Core::IEventProvider& GetValueChangedEvent(ISkinModel& model) override;
    Core::IEventProvider& GetEnabledChangedEvent(ISkinModel& model) override;
    bool IsEnabled(const ISkinModel& model) override;
    void SetEnabled(ISkinModel& model, bool enabled) override;
    Serialization::ISerializable& GetState(ISkinModel& model) override;
    void AdoptObject(ISkinModel& model, Core::IVoid* object) override;

    // The instance registered when the library is loaded.
    static CSkinModelBackend& GetShared();
};

} // namespace AppEngine
} // namespace Tavrel

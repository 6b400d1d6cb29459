#pragma once

// The skin object model behind the plug-in framework's model seam. Loaded
// with this library, it registers itself as the process's backend.
//
// Building a plug-in model here parses its model file with a pre-parse pass
// and shares the exposed objects of the shared and the global model that
// the file requires; the core's own objects are not published into it yet
// (the connections, the state and the value command are not used).

#include "audio/plugin/SkinModelBackend.h"

namespace Tavrel {
namespace AppEngine {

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

#include "SkinEngine/model/SkinModelBackend.h"

#include "SkinEngine/model/ModelPublishing.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/reader/SkinParser.h"
#include "foundation/core/Destroy.h"

#include <memory>

namespace Tavrel {
namespace AppEngine {

ISkinModel* CSkinModelBackend::CreateModel(System::ITimerProvider* refreshTimer, System::IThreadInvoker* invoker)
{
    return new CSkinModel(refreshTimer, invoker, nullptr);
}

void CSkinModelBackend::DeleteModel(ISkinModel* model)
{
    if (model == nullptr)
        return;
    model->Clear();
    delete model;
}

Core::IMessageLog* CSkinModelBackend::SetMessageLog(ISkinModel& model, Core::IMessageLog* log)
{
    CSkinModel* skinModel = dynamic_cast<CSkinModel*>(&model);
    return skinModel != nullptr ? skinModel->SetMessageLog(log) : nullptr;
}

bool CSkinModelBackend::BuildPluginModel(const char* path, ISkinModel& model,
                                         const Audio::Plugin::IPluginGUIConnections* /*connections*/,
                                         Core::IMessageLog* log, Core::ICommand* /*stateCommand*/,
                                         Core::ICommand* /*valueCommand*/, ISkinModel* sharedModel,
                                         ISkinModel* globalModel)
{
    CSkinParser parser(log);
    CSkinModelFactory factory(log, &parser, &model, nullptr);
    // The pre-parse finds what the file requires; only that is imported.
    factory.PreParseModelFile(path);
    bool imported = true;
    for (ISkinModel* source : {sharedModel, globalModel})
    {
        if (source != nullptr)
            imported = PublishModelExposedObjects(model, *source, &model.GetRequiredObjects()) && imported;
    }
    return factory.ParseModelFile(path, true) && imported;
}

bool CSkinModelBackend::LoadModelFile(const char* path, ISkinModel& model, Core::IMessageLog* log)
{
    return AppEngine::LoadModelFile(path, model, log);
}

const char* CSkinModelBackend::GetName(const ISkinModel& model) { return model.GetName(); }

Core::IEventProvider& CSkinModelBackend::GetStateChangedEvent(ISkinModel& model)
{
    return model.GetStateChangedEvent();
}

Core::IEventProvider& CSkinModelBackend::GetValueChangedEvent(ISkinModel& model)
{
    return model.GetValueChangedEvent();
}

Core::IEventProvider& CSkinModelBackend::GetEnabledChangedEvent(ISkinModel& model)
{
    return model.GetEnabledChangedEvent();
}

bool CSkinModelBackend::IsEnabled(const ISkinModel& model) { return model.IsEnabled(); }

void CSkinModelBackend::SetEnabled(ISkinModel& model, bool enabled) { model.SetEnabled(enabled); }

Serialization::ISerializable& CSkinModelBackend::GetState(ISkinModel& model) { return model; }

void CSkinModelBackend::AdoptObject(ISkinModel& model, Core::IVoid* object)
{
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<Core::IVoid>(object));
}

CSkinModelBackend& CSkinModelBackend::GetShared()
{
    static CSkinModelBackend backend;
    return backend;
}

namespace {

// Loading the skin engine makes its model the plug-in framework's.
struct CRegistration
{
    CRegistration() { Audio::Plugin::RegisterSkinModelBackend(&CSkinModelBackend::GetShared()); }
} g_registration;

} // namespace

} // namespace AppEngine
} // namespace Tavrel

/*
 * Lets the plug-in framework create, build, observe and delete skin models without knowing their
 * class. Most calls are passed straight to the model or to the file functions; building a plug-in
 * model goes to a registered builder function if there is one. That builder is one atomic pointer
 * for the process, and the shared backend instance registers itself during static initialisation.
 */
#include "SkinEngine/model/SkinModelBackend.h"

#include "SkinEngine/model/ModelPublishing.h"
#include "SkinEngine/reader/SkinModel.h"
#include "foundation/core/Destroy.h"

#include <atomic>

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
    // Empties the model while it is still a complete object, before its destructor starts.
    model->Clear();
    delete model;
}

Core::IMessageLog* CSkinModelBackend::SetMessageLog(ISkinModel& model, Core::IMessageLog* log)
{
    // Only a CSkinModel takes a log here; for another implementation nothing is set and null is
    // returned.
    CSkinModel* skinModel = dynamic_cast<CSkinModel*>(&model);
    return skinModel != nullptr ? skinModel->SetMessageLog(log) : nullptr;
}

namespace {

std::atomic<PluginModelBuilder>& Builder()
{
    // Created on first use, so a library that registers its builder while loading does not depend
    // on the order in which statics are initialised.
    static std::atomic<PluginModelBuilder> builder{nullptr};
    return builder;
}

} // namespace

void RegisterPluginModelBuilder(PluginModelBuilder builder) { Builder().store(builder); }

PluginModelBuilder GetPluginModelBuilder() { return Builder().load(); }

bool CSkinModelBackend::BuildPluginModel(const char* path, ISkinModel& model,
                                         const Audio::Plugin::IPluginGUIConnections* connections,
                                         Core::IMessageLog* log, Core::ICommand* stateCommand,
                                         Core::ICommand* valueCommand, ISkinModel* sharedModel,
                                         ISkinModel* globalModel)
{
    // Read once into a local, so the pointer tested is the pointer called even if another thread
    // registers a different one in between.
    if (PluginModelBuilder builder = GetPluginModelBuilder())
        return builder(path, model, connections, log, stateCommand, valueCommand, sharedModel, globalModel);
    return BuildModelFile(path, model, log, nullptr, sharedModel, globalModel);
}

bool CSkinModelBackend::LoadModelFile(const char* path, ISkinModel& model, Core::IMessageLog* log)
{
    // The namespace must be spelled out: the plain name would find this method and call it again
    // without end.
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
    // The adapter gives the model a uniform way to destroy an object it knows only as IVoid.
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<Core::IVoid>(object));
}

CSkinModelBackend& CSkinModelBackend::GetShared()
{
    // Built by the first call, at the latest when g_registration below asks for it, so the
    // registered pointer refers to a finished object.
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

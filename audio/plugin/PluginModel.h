#pragma once

// The plug-in model: the skin object model of one plug-in instance, which
// the editor's skins bind to, built from the package's model file together
// with the objects the plug-in core publishes. Besides this main model, the
// plug-in model takes part in two models that every instance of the process
// shares when its package names the same files: the shared model and the
// global model (whose persistent values also live in a file of the user's
// global data folder, GlobalModelState.h).
//
// Loading (SetConnections with a table) goes global, shared, main, so that
// the main model can import the other two; each model is loaded only when
// its file exists and a skin model backend is registered
// (SkinModelBackend.h). A model whose loading logged a visible error is
// dropped; its messages are kept as the load report.
//
// Threads: every creation, build, state read and write, enabling and
// deletion of a skin model, and every access to the table of shared models,
// runs on one process-wide model thread; callers on other threads wait until
// their request has run. The thread is started with the first request that
// needs it (so a plug-in without model files never starts one) and ends
// with the last plug-in model that used it. The model getters and the event
// getters answer at once on any thread.

#include "audio/plugin/GUIConnections.h"
#include "audio/plugin/SkinModelBackend.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/Enable.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/MTEventProvider.h"
#include "foundation/system/MessageLoop.h"
#include "foundation/utilities/MemMessageLog.h"
#include "serialization/DataStream.h"

#include <atomic>

namespace Tavrel {
namespace Audio {
namespace Plugin {

class IAudioPluginModel : public virtual Core::IEnable
{
public:
    // The main model; null when none is loaded. Both forms return the same
    // object.
    virtual const AppEngine::ISkinModel* GetModel() const = 0;
    virtual AppEngine::ISkinModel* GetModel() = 0;
    virtual const AppEngine::ISkinModel* GetSharedModel() const = 0;
    virtual AppEngine::ISkinModel* GetSharedModel() = 0;
    virtual const AppEngine::ISkinModel* GetGlobalModel() const = 0;
    virtual AppEngine::ISkinModel* GetGlobalModel() = 0;
    // A persistent value of the main or the shared model, or a writable
    // object published into the main model, changed.
    virtual Core::IEventProvider& GetStateChangedEvent() const = 0;
    // The same, without trigger parameters.
    virtual Core::IEventProvider& GetValueChangedEvent() const = 0;
};

class CAudioPluginModel : public virtual IAudioPluginModel, public virtual Serialization::ISerializable
{
public:
    // No model and no thread; connections in their initial state.
    CAudioPluginModel();
    CAudioPluginModel(const CAudioPluginModel&) = delete;
    CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;
    // Drops whatever model is still held, then gives the model thread back.
    ~CAudioPluginModel() override;

    // True without a main model.
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    void SetEnabled(bool enabled) override;

    const AppEngine::ISkinModel* GetModel() const override { return m_model.load(); }
    AppEngine::ISkinModel* GetModel() override { return m_model.load(); }
    const AppEngine::ISkinModel* GetSharedModel() const override { return m_sharedModel.load(); }
    AppEngine::ISkinModel* GetSharedModel() override { return m_sharedModel.load(); }
    const AppEngine::ISkinModel* GetGlobalModel() const override { return m_globalModel.load(); }
    AppEngine::ISkinModel* GetGlobalModel() override { return m_globalModel.load(); }
    Core::IEventProvider& GetStateChangedEvent() const override { return m_stateChangedEvent; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }

    // The main model's state under its name ("model" when it has none).
    // Writes nothing without a main model; true in every case.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads the main model's state; a full stream without it brings the
    // model's persistent objects back to their defaults, an incremental one
    // leaves them. True in every case.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // The package's model files and global data folder, from the data path
    // of the connections; empty without one. The global data folder is
    // created when missing.
    void GetModelFilePath(Core::CCharString& out) const;
    void GetSharedModelFilePath(Core::CCharString& out) const;
    void GetGlobalModelFilePath(Core::CCharString& out) const;
    void GetGlobalDataPath(Core::CCharString& out) const;

    // The model thread's timers (the thread is started when needed).
    System::ITimerProvider* GetTimerProvider();

    // Copies the table, then (non-null) loads the global, the shared and the
    // main model, or (null) drops all three. The main model is rebuilt by
    // every non-null call; the shared and the global model stay loaded.
    // Returns once the model thread has done the work.
    void SetConnections(const IPluginGUIConnections* connections);
    const IPluginGUIConnections& GetConnections() const { return m_connections; }

    // The error messages of the model files dropped by the last
    // SetConnections, one line "path: message" each; empty when every model
    // loaded (or none was tried).
    Core::CCharString GetLoadReport() const;

    // Whether this plug-in model has started (and holds) the model thread.
    bool HoldsModelThread() const { return m_threadAcquired.load(); }

private:
    // Runs the request on the model thread and waits for it.
    template <class Request>
    void RunOnModelThread(Request request) const;
    System::CMessageLoopThread& ModelThread() const;

    void DoLoadModel();
    void DoUnloadModel();
    void DoLoadSharedModel();
    void DoUnloadSharedModel();
    void DoLoadGlobalModel();
    void DoUnloadGlobalModel();
    void DoSerialize(Serialization::IWriteDataStream& stream) const;
    void DoDeSerialize(const Serialization::IReadDataStream& stream);
    void AttachStateSaver(AppEngine::ISkinModel& model);
    // True when the log holds a visible error; the errors go into the load
    // report.
    bool TakeErrors(const char* path, const CoreUtilities::CMemMessageLog& log);
    void Unload();

    void NotifyStateChanged() { m_stateChangedEvent.Notify(); }
    void NotifyValueChanged() { m_valueChangedEvent.Notify(); }
    void NotifyEnabledChanged() { m_enabledChangedEvent.Notify(); }

    std::atomic<AppEngine::ISkinModel*> m_model;
    std::atomic<AppEngine::ISkinModel*> m_sharedModel;
    std::atomic<AppEngine::ISkinModel*> m_globalModel;
    CGUIConnections m_connections;
    mutable System::CMessageLoopThread::Instance m_thread;
    mutable System::CCriticalSection m_threadLock;
    mutable std::atomic<bool> m_threadAcquired;
    // The backend that made the models held; the registered one otherwise.
    ISkinModelBackend* m_backend;
    Core::CCharString m_modelPath;
    Core::CCharString m_sharedModelPath;
    Core::CCharString m_globalModelPath;
    mutable System::CMTEventProvider m_stateChangedEvent;
    Core::TCommand<CAudioPluginModel> m_stateCommand;
    mutable System::CMTEventProvider m_valueChangedEvent;
    Core::TCommand<CAudioPluginModel> m_valueCommand;
    mutable System::CMTEventProvider m_enabledChangedEvent;
    Core::TCommand<CAudioPluginModel> m_enabledCommand;

    mutable System::CCriticalSection m_reportLock;
    Core::CCharString m_loadReport;
};

// The number of plug-in models that hold the shared or global model loaded
// from `path` (0 when none is loaded from it). Runs on the model thread when
// one exists; for tests and diagnostics.
int GetSharedModelUsers(const char* path);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

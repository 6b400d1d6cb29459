/*
 * Loads the skin models of one plug-in instance and drops them again, with the work on the models
 * done by one message loop thread. Public methods look at an atomic model pointer, hand a Do
 * method to RunOnModelThread and block until it has run. SetConnections loads global, shared, then
 * main; Unload starts with main, because it is built with pointers to the other two. Shared and
 * global models sit in one process-wide table, counted per holder, while the main model belongs to
 * its instance alone. m_backend stays set for as long as a model is held.
 */
#include "audio/plugin/PluginModel.h"

#include "audio/plugin/FilePaths.h"
#include "audio/plugin/GlobalModelState.h"
#include "foundation/system/FilePath.h"
#include "serialization/MemoryDataObject.h"

#include <string>
#include <unordered_map>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// Names the state of a model without a name. DoSerialize and DoDeSerialize must use the same text,
// or a state saved by one is not found by the other.
const char* const kDefaultModelName = "model";
const char* const kStateFileExtension = ".xml";

// A model shared by every plug-in model that loaded it from the same file.
struct CSharedModelEntry
{
    // Owned by the entry: ReleaseEntry deletes it with the last reference.
    AppEngine::ISkinModel* model;
    // The backend that made the model, so that the deletion goes to the same one whichever holder
    // leaves last.
    ISkinModelBackend* backend;
    // One for each holder; the entry is created with 1 for the instance that loads it.
    int count;
};

// The shared and global models of the process by file path. Touched only on
// the model thread.
typedef std::unordered_map<std::string, CSharedModelEntry*> CSharedModels;

// The table has no lock of its own: callers must already be running on the model thread.
CSharedModels& SharedModels()
{
    static CSharedModels table;
    return table;
}

// The last reference deletes the model (and whatever it adopted) and the
// entry.
void ReleaseEntry(CSharedModelEntry* entry)
{
    // The table is not touched here. An entry that is in it must be erased by the caller before
    // its count falls to 0, or the table would keep a pointer to a deleted entry.
    if (--entry->count > 0)
        return;
    entry->backend->DeleteModel(entry->model);
    delete entry;
}

// A request handed to the model thread and waited for: it lives on the
// caller's stack until it has run.
template <class Function>
class TModelRequest : public virtual Core::ICommand
{
public:
    explicit TModelRequest(Function function) : m_function(function) {}
    void Execute() override { m_function(); }

private:
    Function m_function;
};

} // namespace

int GetSharedModelUsers(const char* path)
{
    struct CCount : public virtual Core::ICommand
    {
        void Execute() override
        {
            // Keys are compared as plain text, so two spellings of the path of one file count as
            // two files.
            const CSharedModels::const_iterator found = SharedModels().find(key);
            result = found != SharedModels().end() ? found->second->count : 0;
        }
        std::string key;
        int result = 0;
    } count;
    // A std::string must not be built from a null pointer, so null becomes the empty key.
    count.key = path != nullptr ? path : "";
    System::CMessageLoopThread::Instance holder;
    holder->Invoke(&count, false);
    return count.result;
}

// The three commands are bound to the address of this object, which is one reason why it cannot be
// copied.
CAudioPluginModel::CAudioPluginModel()
    : m_model(nullptr),
      m_sharedModel(nullptr),
      m_globalModel(nullptr),
      m_threadAcquired(false),
      m_backend(nullptr),
      m_stateCommand(this, &CAudioPluginModel::NotifyStateChanged),
      m_valueCommand(this, &CAudioPluginModel::NotifyValueChanged),
      m_enabledCommand(this, &CAudioPluginModel::NotifyEnabledChanged)
{
}

CAudioPluginModel::~CAudioPluginModel()
{
    // Done in the body, while every member still exists: the main model was built with the
    // addresses of m_connections and of two commands, and unloading needs the thread.
    Unload();
    // The members go next; the model thread holder last of all that matter
    // (it ends the thread when this was its last user).
}

// ---------------------------------------------------------------------------
// The model thread

System::CMessageLoopThread& CAudioPluginModel::ModelThread() const
{
    // Requests may come from several threads at once, so the holder is asked for the thread by one
    // at a time. The flag is set after that, so HoldsModelThread is true only once the thread is
    // there.
    Core::CAutoLock guard(m_threadLock);
    System::CMessageLoopThread* thread = m_thread.Get();
    m_threadAcquired.store(true);
    return *thread;
}

template <class Request>
void CAudioPluginModel::RunOnModelThread(Request request) const
{
    // The command and whatever the request captured by reference live on the caller's stack. That
    // works only because Invoke waits here; a call that returned early would leave both dangling.
    TModelRequest<Request> command(request);
    ModelThread().Invoke(&command, false);
}

System::ITimerProvider* CAudioPluginModel::GetTimerProvider() { return &ModelThread(); }

// ---------------------------------------------------------------------------
// Paths

void CAudioPluginModel::GetModelFilePath(Core::CCharString& out) const
{
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    // Without a data path the result is empty, which IsPresent treats as no file to load.
    out = paths != nullptr ? paths->GetModelFilePath() : "";
}

void CAudioPluginModel::GetSharedModelFilePath(Core::CCharString& out) const
{
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    out = paths != nullptr ? paths->GetSharedModelFilePath() : "";
}

void CAudioPluginModel::GetGlobalModelFilePath(Core::CCharString& out) const
{
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    out = paths != nullptr ? paths->GetGlobalModelFilePath() : "";
}

void CAudioPluginModel::GetGlobalDataPath(Core::CCharString& out) const
{
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    out = paths != nullptr ? paths->GetGlobalDataPath() : "";
    // The length is tested first, so that no directory is created for an empty path.
    if (out.GetLength() > 0 && !System::CFilePath::IsDirectory(out.GetString()))
        System::CFilePath::CreateDirectory(out.GetString());
}

// ---------------------------------------------------------------------------
// Connecting

namespace {

bool IsPresent(const Core::CCharString& path)
{
    return path.GetLength() > 0 && System::CFilePath::Exists(path.GetString());
}

} // namespace

void CAudioPluginModel::SetConnections(const IPluginGUIConnections* connections)
{
    // Models already loaded may read the table on the model thread: it
    // changes there too.
    if (HoldsModelThread())
        RunOnModelThread([this, connections] { m_connections.Assign(connections); });
    else
        m_connections.Assign(connections);
    {
        // Cleared on each call, so the report covers this call only. It has its own lock because
        // TakeErrors appends on the model thread while GetLoadReport may read on another.
        Core::CAutoLock guard(m_reportLock);
        m_loadReport.Clear();
    }
    if (connections == nullptr)
    {
        Unload();
        return;
    }

    // Without a backend no model file can be read: every one counts as
    // absent.
    if (m_backend == nullptr)
        m_backend = GetSkinModelBackend();
    // No model is held at this point, since a held model implies a backend; there is nothing to
    // unload.
    if (m_backend == nullptr)
        return;

    Core::CCharString path;
    // A global or shared model already held is kept even when the new table names another file. To
    // change it, a call with null has to come first.
    if (m_globalModel.load() == nullptr)
    {
        GetGlobalModelFilePath(path);
        if (IsPresent(path))
            RunOnModelThread([this] { DoLoadGlobalModel(); });
    }
    if (m_sharedModel.load() == nullptr)
    {
        GetSharedModelFilePath(path);
        if (IsPresent(path))
            RunOnModelThread([this] { DoLoadSharedModel(); });
    }
    // The old main model must go first: DoLoadModel overwrites m_model without deleting what it
    // held. It also comes after the other two loads, whose results it passes to the build.
    if (m_model.load() != nullptr)
        RunOnModelThread([this] { DoUnloadModel(); });
    GetModelFilePath(path);
    if (IsPresent(path))
        RunOnModelThread([this] { DoLoadModel(); });
    // With nothing loaded the backend is let go, and the next call asks for the registered one
    // again.
    if (m_model.load() == nullptr && m_sharedModel.load() == nullptr && m_globalModel.load() == nullptr)
        m_backend = nullptr;
}

void CAudioPluginModel::Unload()
{
    // Each pointer is tested before a request is made, so that an object that never loaded a model
    // does not start the thread just to unload.
    if (m_model.load() != nullptr)
        RunOnModelThread([this] { DoUnloadModel(); });
    if (m_sharedModel.load() != nullptr)
        RunOnModelThread([this] { DoUnloadSharedModel(); });
    if (m_globalModel.load() != nullptr)
        RunOnModelThread([this] { DoUnloadGlobalModel(); });
    // Only after the three requests, which still call the backend.
    m_backend = nullptr;
}

Core::CCharString CAudioPluginModel::GetLoadReport() const
{
    Core::CAutoLock guard(m_reportLock);
    return m_loadReport;
}

bool CAudioPluginModel::TakeErrors(const char* path, const CoreUtilities::CMemMessageLog& log)
{
    bool failed = false;
    Core::CCharString lines;
    for (const CoreUtilities::CMemMessageLog::CMessage& message : log.GetMessages())
    {
        // Messages of other types and hidden ones neither fail the load nor reach the report.
        if (message.type != Core::IMessageLog::kError || !log.IsVisible(message))
            continue;
        failed = true;
        lines.Append(path);
        lines.Append(": ");
        lines.Append(message.text.GetString());
        lines.Append("\n");
    }
    if (failed)
    {
        // The lines of one file are gathered first and appended in one step, so a reader of the
        // report sees all of them or none.
        Core::CAutoLock guard(m_reportLock);
        m_loadReport.Append(lines);
    }
    return failed;
}

// ---------------------------------------------------------------------------
// On the model thread

void CAudioPluginModel::DoLoadModel()
{
    System::CMessageLoopThread& thread = ModelThread();
    AppEngine::ISkinModel* model = m_backend->CreateModel(&thread.GetTimerSerializer(), &thread);
    if (model == nullptr)
        return;
    // Published before the build: GetModel already returns this model while it runs, and a failed
    // load sets the pointer back to null before deleting.
    m_model.store(model);
    GetModelFilePath(m_modelPath);

    CoreUtilities::CMemMessageLog log;
    m_backend->SetMessageLog(*model, &log);
    // The connections and commands are passed by address and must outlive the model. The shared
    // and global models may be null here.
    m_backend->BuildPluginModel(m_modelPath.GetString(), *model, &m_connections, &log, &m_stateCommand,
                                &m_valueCommand, m_sharedModel.load(), m_globalModel.load());
    thread.GetTimerSerializer().ResetElapsedTimes();

    // The log is a local, so the model must let go of it before this method returns.
    m_backend->SetMessageLog(*model, nullptr);
    if (TakeErrors(m_modelPath.GetString(), log))
    {
        m_model.store(nullptr);
        m_backend->DeleteModel(model);
        return;
    }
    // Connected only after a successful build, so the failure branch above has nothing to
    // disconnect.
    m_backend->GetValueChangedEvent(*model).Connect(m_valueCommand);
    m_backend->GetStateChangedEvent(*model).Connect(m_stateCommand);
    m_backend->GetEnabledChangedEvent(*model).Connect(m_enabledCommand);
}

void CAudioPluginModel::DoUnloadModel()
{
    // Fetches and clears the pointer in one step, so the getters return null before the deletion
    // begins.
    AppEngine::ISkinModel* model = m_model.exchange(nullptr);
    if (model != nullptr)
    {
        m_backend->GetStateChangedEvent(*model).DisconnectAll(&m_stateCommand);
        m_backend->GetEnabledChangedEvent(*model).DisconnectAll(&m_enabledCommand);
        m_backend->GetValueChangedEvent(*model).DisconnectAll(&m_valueCommand);
        m_backend->DeleteModel(model);
    }
    m_modelPath.Clear(true);
}

namespace {

// The entry of the model file, loading a new one when there is none; null
// when the file logged an error (or no model could be made).
CSharedModelEntry* AcquireSharedModel(ISkinModelBackend& backend, System::CMessageLoopThread& thread,
                                      const Core::CCharString& path, bool& created,
                                      CoreUtilities::CMemMessageLog& log)
{
    created = false;
    const CSharedModels::iterator found = SharedModels().find(path.GetString());
    if (found != SharedModels().end())
    {
        // A model found in the table is not read again: the caller gets one more reference,
        // created stays false and the log stays empty.
        ++found->second->count;
        return found->second;
    }
    AppEngine::ISkinModel* model = backend.CreateModel(&thread.GetTimerSerializer(), &thread);
    if (model == nullptr)
        return nullptr;
    CSharedModelEntry* entry = new CSharedModelEntry{model, &backend, 1};
    // The log stays attached on return. The caller has to detach it, then either enter the new
    // entry in the table or release it.
    backend.SetMessageLog(*model, &log);
    backend.LoadModelFile(path.GetString(), *model, &log);
    thread.GetTimerSerializer().ResetElapsedTimes();
    created = true;
    return entry;
}

// The same test as in TakeErrors; the two must stay alike, or a model could be dropped without a
// line in the report.
bool HasVisibleError(const CoreUtilities::CMemMessageLog& log)
{
    for (const CoreUtilities::CMemMessageLog::CMessage& message : log.GetMessages())
        if (message.type == Core::IMessageLog::kError && log.IsVisible(message))
            return true;
    return false;
}

} // namespace

void CAudioPluginModel::DoLoadSharedModel()
{
    // The path is kept because unloading finds the entry by it, and the connections may name
    // another file by then.
    GetSharedModelFilePath(m_sharedModelPath);
    CoreUtilities::CMemMessageLog log;
    bool created = false;
    CSharedModelEntry* entry = AcquireSharedModel(*m_backend, ModelThread(), m_sharedModelPath, created, log);
    if (entry != nullptr && created)
    {
        m_backend->SetMessageLog(*entry->model, nullptr);
        if (HasVisibleError(log))
        {
            TakeErrors(m_sharedModelPath.GetString(), log);
            ReleaseEntry(entry);
            entry = nullptr;
        }
        else
        {
            // Entered only now, so a file with errors is never handed to another instance, and the
            // next one to ask reads it afresh.
            SharedModels()[m_sharedModelPath.GetString()] = entry;
        }
    }
    if (entry == nullptr)
        return;
    m_sharedModel.store(entry->model);
    // Each holder connects its own commands, so one change in the shared model notifies every
    // instance that uses it.
    m_backend->GetStateChangedEvent(*entry->model).Connect(m_stateCommand);
    m_backend->GetValueChangedEvent(*entry->model).Connect(m_valueCommand);
}

void CAudioPluginModel::DoLoadGlobalModel()
{
    GetGlobalModelFilePath(m_globalModelPath);
    CoreUtilities::CMemMessageLog log;
    bool created = false;
    CSharedModelEntry* entry = AcquireSharedModel(*m_backend, ModelThread(), m_globalModelPath, created, log);
    if (entry != nullptr && created)
    {
        if (HasVisibleError(log))
        {
            m_backend->SetMessageLog(*entry->model, nullptr);
            TakeErrors(m_globalModelPath.GetString(), log);
            ReleaseEntry(entry);
            entry = nullptr;
        }
        else
        {
            SharedModels()[m_globalModelPath.GetString()] = entry;
            // Reached only by the instance that created the model, so a model gets one saver
            // however many share it.
            AttachStateSaver(*entry->model);
            m_backend->SetMessageLog(*entry->model, nullptr);
        }
    }
    // No command follows the global model: its changes are its own.
    if (entry != nullptr)
        m_globalModel.store(entry->model);
}

void CAudioPluginModel::AttachStateSaver(AppEngine::ISkinModel& model)
{
    Core::CCharString folder;
    GetGlobalDataPath(folder);
    // Without a data folder the model simply gets no saver.
    if (folder.GetLength() == 0)
        return;
    Core::CCharString name(m_backend->GetName(model));
    if (name.GetLength() == 0)
    {
        System::CFilePath modelFile(m_globalModelPath.GetString());
        name.Attach(modelFile.GetFileName());
    }
    // A model named "Mixer" in the folder "/data" gets "/data/Mixer.xml". Global models with equal
    // names in one folder would therefore use the same file.
    name.Append(kStateFileExtension);
    System::CFilePath stateFile(folder.GetString());
    stateFile.Append(name.GetString());
    CGlobalModelAutoLoadSaveUtility* saver = new CGlobalModelAutoLoadSaveUtility(*m_backend, &model, stateFile.GetString());
    // The model owns the saver from here on, so it lasts until the last holder releases the model.
    m_backend->AdoptObject(model, new Core::TOwnership<CGlobalModelAutoLoadSaveUtility>(saver));
}

void CAudioPluginModel::DoUnloadSharedModel()
{
    AppEngine::ISkinModel* model = m_sharedModel.exchange(nullptr);
    if (model != nullptr)
    {
        // The model may live on with other holders, so the commands must be disconnected before
        // this object goes, or a later change would call into it.
        m_backend->GetStateChangedEvent(*model).DisconnectAll(&m_stateCommand);
        m_backend->GetValueChangedEvent(*model).DisconnectAll(&m_valueCommand);
    }
    const CSharedModels::iterator found = SharedModels().find(m_sharedModelPath.GetString());
    if (found != SharedModels().end())
    {
        CSharedModelEntry* entry = found->second;
        // With a count of 1 the release below deletes the entry, so it leaves the table first.
        // With 2 it stays there and only the count drops.
        if (entry->count == 1)
            SharedModels().erase(found);
        ReleaseEntry(entry);
    }
    m_sharedModelPath.Clear(true);
}

void CAudioPluginModel::DoUnloadGlobalModel()
{
    // No command was connected to the global model, so there is none to disconnect.
    m_globalModel.store(nullptr);
    const CSharedModels::iterator found = SharedModels().find(m_globalModelPath.GetString());
    if (found != SharedModels().end())
    {
        CSharedModelEntry* entry = found->second;
        if (entry->count == 1)
            SharedModels().erase(found);
        ReleaseEntry(entry);
    }
    m_globalModelPath.Clear(true);
}

// ---------------------------------------------------------------------------
// State and enabling

bool CAudioPluginModel::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Answers without a request when there is no model. DoSerialize tests the pointer again,
    // because the model may go before the request runs.
    if (m_model.load() == nullptr)
        return true;
    RunOnModelThread([this, &stream] { DoSerialize(stream); });
    return true;
}

void CAudioPluginModel::DoSerialize(Serialization::IWriteDataStream& stream) const
{
    AppEngine::ISkinModel* model = m_model.load();
    if (model == nullptr)
        return;
    const char* name = m_backend->GetName(*model);
    stream.WriteObject(name != nullptr && name[0] != '\0' ? name : kDefaultModelName, m_backend->GetState(*model));
}

bool CAudioPluginModel::DeSerialize(const Serialization::IReadDataStream& stream)
{
    if (m_model.load() == nullptr)
        return true;
    RunOnModelThread([this, &stream] { DoDeSerialize(stream); });
    return true;
}

void CAudioPluginModel::DoDeSerialize(const Serialization::IReadDataStream& stream)
{
    AppEngine::ISkinModel* model = m_model.load();
    if (model == nullptr)
        return;
    const char* name = m_backend->GetName(*model);
    Serialization::ISerializable& state = m_backend->GetState(*model);
    if (!stream.ReadObject(name != nullptr && name[0] != '\0' ? name : kDefaultModelName, state) &&
        !stream.IsIncremental())
    {
        // Reached when a full stream holds no object of that name; an empty object is read in its
        // place.
        const Serialization::CMemDataObject empty;
        state.DeSerialize(empty);
    }
}

bool CAudioPluginModel::IsEnabled() const
{
    if (m_model.load() == nullptr)
        return true;
    // Keeps its value when the model has gone by the time the request runs, which matches the
    // answer given without a model.
    bool enabled = true;
    RunOnModelThread([this, &enabled] {
        if (AppEngine::ISkinModel* model = m_model.load())
            enabled = m_backend->IsEnabled(*model);
    });
    return enabled;
}

void CAudioPluginModel::SetEnabled(bool enabled)
{
    if (m_model.load() == nullptr)
        return;
    RunOnModelThread([this, enabled] {
        if (AppEngine::ISkinModel* model = m_model.load())
            m_backend->SetEnabled(*model, enabled);
    });
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

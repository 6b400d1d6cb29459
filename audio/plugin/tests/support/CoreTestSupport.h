/*
 * Lets tests run a plug-in core without a real effect or skin and see afterwards what was done,
 * how often and on which thread. The filter is built from a shape, takes changed items and
 * parameter values as a real one would, and publishes outputs whose contents follow from its
 * update count. Its curves are traced functions, so a deletion on the watched thread shows up in
 * the trace. The skin backend hands out its own model objects behind the model pointer type, logs
 * its calls under a lock and compares the calling thread with the model's invoker.
 */
#pragma once

// Test doubles of the plug-in core tests: a function that reports on which
// thread it is deleted, a filter with any number of input and output
// objects that holds what it is given as a filter does, and a skin model
// backend whose models record what is done to them and on which thread.

#include "audio/dsp/CoreFilterBase.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/plugin/GUIConnections.h"
#include "audio/plugin/SkinModelBackend.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/core/Ownership.h"
#include "foundation/system/Thread.h"
#include "foundation/system/ThreadInvoker.h"
#include "math/Function.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace Plugin {
namespace Testing {

// ---------------------------------------------------------------------------
// Deletions by thread

// Counts the traced functions alive and those deleted on one watched thread
// (the test's audio thread).
struct CDeletionTrace
{
    // A static inside an inline function is one object for the whole program, so every test file
    // including this header shares the same counters without a separate definition.
    static std::atomic<int>& Alive()
    {
        static std::atomic<int> alive{0};
        return alive;
    }
    // Neither Watch nor StopWatching resets this count. A test that watches more than once has to
    // compare with the value it read before.
    static std::atomic<int>& DeletedOnWatched()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static std::atomic<bool>& Watching()
    {
        static std::atomic<bool> watching{false};
        return watching;
    }
    // A plain handle, not an atomic one. The Watching flag guards it: readers look at it only
    // after they have loaded true.
    static System::ThreadHandle& WatchedThread()
    {
        static System::ThreadHandle thread{};
        return thread;
    }
    // The watched thread is set before any other thread runs.
    static void Watch(System::ThreadHandle thread)
    {
        // The handle is stored before the flag, so a destructor that loads true also sees the new
        // handle. In the other order it could compare with the previous one.
        WatchedThread() = thread;
        Watching().store(true);
    }
    static void StopWatching() { Watching().store(false); }
};

// A constant function that counts its own lifetime. Evaluate ignores its argument and returns the
// stored value.
class CTracedFunction : public virtual Math::IFunction
{
public:
    explicit CTracedFunction(double value = 0.0) : m_value(value) { ++CDeletionTrace::Alive(); }
    // Written out because an implicit copy would not raise the count, while the destructor lowers
    // it for every object. One construction and one Clone give 2 alive, and 0 once both are
    // deleted.
    CTracedFunction(const CTracedFunction& other) : Serialization::ITypeSerializable(), Math::IFunction(), m_value(other.m_value)
    {
        ++CDeletionTrace::Alive();
    }
    ~CTracedFunction() override
    {
        --CDeletionTrace::Alive();
        // The flag is tested first, so the handle is not read while nobody is watching.
        if (CDeletionTrace::Watching().load() &&
            System::CThread::IsSameThread(System::CThread::GetCurrentThreadHandle(), CDeletionTrace::WatchedThread()))
            ++CDeletionTrace::DeletedOnWatched();
    }

    double Evaluate(double) const override { return m_value; }
    CTracedFunction* Clone() const override { return new CTracedFunction(*this); }
    const char* GetTypeId() const override { return "CTracedFunction"; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteDouble("v", m_value); }
    bool DeSerialize(const Serialization::IReadDataStream& stream) override { return stream.ReadDouble("v", m_value); }

    // Changes the value in place without any synchronisation, so no other thread may evaluate the
    // function at that moment.
    void SetValue(double value) { m_value = value; }

private:
    double m_value;
};

// ---------------------------------------------------------------------------
// A filter with input and output objects

struct CTestFilterShape
{
    // The counts size the parameter descriptions and, for the other inputs, the filter's holding
    // slots too. They are fixed once the filter is built.
    int params = 2;
    // The types of the first parameters (the rest are real); each ranges
    // from 0 to 10 with the default 1.
    std::vector<DataModel::Objects::EParamType> paramTypes;
    int inputStrings = 0;
    int inputCurves = 0;
    int inputSurfaces = 0;
    int inputCustomProperties = 0;
    int outputStrings = 0;
    int outputCurves = 0;
    int privateOutputs = 0;
    // Output parameters over 0 to 1, default 0.
    int outputParams = 0;
    // The latency the filter reports (it does not delay).
    int latency = 0;
    // When false, GetInternalState returns null and the filter has no state of its own to store.
    bool internalState = false;
};

// Holds the items SetProperties hands it in slots of its own (one reference
// each, as a filter's property holders do), without allocating. Output
// curve k is a traced function whose value UpdateOutputData sets to the
// number of updates; output string k reads "update N". Every update marks
// every output changed.
class CTestFilter : public DSP::CBaseCoreDSPFilter
{
public:
    // The shape is kept so that Clone can build another filter like it. The descriptions are sized
    // first and then filled by index.
    explicit CTestFilter(const CTestFilterShape& shape = CTestFilterShape())
        : m_shape(shape),
          m_processInfo(2, 2),
          m_heldStrings(shape.inputStrings),
          m_heldCurves(shape.inputCurves),
          m_heldSurfaces(shape.inputSurfaces),
          m_heldCustomProperties(shape.inputCustomProperties),
          m_privateValues(shape.privateOutputs),
          m_outputValues(shape.outputParams),
          m_outputTexts(shape.outputStrings),
          m_outputFunctions(shape.outputCurves),
          m_stringsDirty(shape.outputStrings),
          m_curvesDirty(shape.outputCurves)
    {
        m_inputParamInfos.GetStorage().SetSize(shape.params, true);
        // Types come from paramTypes while it lasts and are real after that: with 4 parameters and
        // the types integer and boolean, P0 is an integer, P1 a switch, P2 and P3 real. Surplus
        // types are ignored.
        for (int i = 0; i < shape.params; ++i)
            m_inputParamInfos.GetStorage()[i] = DataModel::Objects::CParamInfo(
                i < static_cast<int>(shape.paramTypes.size()) ? shape.paramTypes[static_cast<std::size_t>(i)]
                                                              : DataModel::Objects::kParamTypeReal,
                0.0, 10.0, 1.0, ("P" + std::to_string(i)).c_str(), "", "");
        m_inputStringInfos.GetStorage().SetSize(shape.inputStrings, true);
        for (int i = 0; i < shape.inputStrings; ++i)
            m_inputStringInfos.GetStorage()[i].SetDefaultValue("default");
        m_inputCurveInfos.GetStorage().SetSize(shape.inputCurves, true);
        // The default input curve is constantly -1, which no output curve gets from this filter:
        // those start at 0 and then take update counts from 1 up.
        for (int i = 0; i < shape.inputCurves; ++i)
            m_inputCurveInfos.GetStorage()[i].SetDefaultFunction(CTracedFunction(-1.0));
        m_inputSurfaceInfos.GetStorage().SetSize(shape.inputSurfaces, true);
        m_inputCustomPropertyInfos.GetStorage().SetSize(shape.inputCustomProperties, true);
        m_privateOutputParamInfos.GetStorage().SetSize(shape.privateOutputs, true);
        for (int i = 0; i < shape.privateOutputs; ++i)
            m_privateOutputParamInfos.GetStorage()[i] =
                DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, -100.0, 100.0, -5.0, "Meter", "", "");
        m_latency = shape.latency;
        m_outputParamInfos.GetStorage().SetSize(shape.outputParams, true);
        for (int i = 0; i < shape.outputParams; ++i)
            m_outputParamInfos.GetStorage()[i] = DataModel::Objects::CParamInfo(
                DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0, ("Out" + std::to_string(i)).c_str(), "", "");
        m_outputStringInfos.GetStorage().SetSize(shape.outputStrings, true);
        m_outputCurveInfos.GetStorage().SetSize(shape.outputCurves, true);
        for (int i = 0; i < shape.outputStrings; ++i)
            m_outputTexts[i] = "none";
        for (int i = 0; i < shape.outputCurves; ++i)
            m_outputFunctions[i].reset(new CTracedFunction(0.0));
        // Outputs start out unchanged, whatever state the flags were created in, so a dirty flag
        // means that UpdateOutputData has run.
        for (int i = 0; i < m_stringsDirty.GetCount(); ++i)
            m_stringsDirty.GetItem(i).ClearDirty();
        for (int i = 0; i < m_curvesDirty.GetCount(); ++i)
            m_curvesDirty.GetItem(i).ClearDirty();
    }

    // Only the shape is carried over. The new filter starts with its own counters, held items,
    // values and internal state.
    IFilter* Clone() const override { return new CTestFilter(m_shape); }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override
    {
        static const DSP::CFilterProductInfo info("Test Vendor", "Test Filter", "0.1", "", "", 3, "Test");
        return info;
    }
    const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // The returned object is a member of the filter, so it lives as long as the filter and must
    // not be deleted by the caller.
    Serialization::ISerializable* GetInternalState() override
    {
        return m_shape.internalState ? &m_internalState : nullptr;
    }

    void SetProperties(const DSP::IConstFilterProperties& properties) override
    {
        // Counts every call, also one in which no item is dirty. The strings, curves, surfaces and
        // custom properties are taken here, before the base class handles the properties. The
        // parameter values are kept by UpdateParams.
        ++setPropertiesCalls;
        Take(properties.GetStrings(), properties.GetDirtyFlags(DSP::kStringValues), m_heldStrings);
        Take(properties.GetCurves(), properties.GetDirtyFlags(DSP::kCurveValues), m_heldCurves);
        Take(properties.GetSurfaces(), properties.GetDirtyFlags(DSP::kSurfaceValues), m_heldSurfaces);
        Take(properties.GetCustomProperties(), properties.GetDirtyFlags(DSP::kCustomPropertyValues),
             m_heldCustomProperties);
        CBaseCoreDSPFilter::SetProperties(properties);
    }

    void UpdateOutputData() override
    {
        // Raised first, so the first update sets the curves to 1 and the strings to "update 1".
        ++updates;
        for (std::size_t i = 0; i < m_outputFunctions.size(); ++i)
        {
            m_outputFunctions[i]->SetValue(static_cast<double>(updates.load()));
            m_curvesDirty.GetItem(static_cast<int>(i)).SetDirty();
        }
        for (std::size_t i = 0; i < m_outputTexts.size(); ++i)
        {
            // Strings 0 and 4 share a buffer, which does no harm as all strings of one update have
            // the same text. The buffers are rewritten in place, so a pointer fetched earlier
            // shows the newer text after the next update.
            std::snprintf(m_textBuffers[i % 4], sizeof(m_textBuffers[0]), "update %d", updates.load());
            m_outputTexts[i] = m_textBuffers[i % 4];
            m_stringsDirty.GetItem(static_cast<int>(i)).SetDirty();
        }
    }

    const Containers::IConstValueVector<double>& GetPrivateOutputParamValues() const override { return m_privateValues; }
    const Containers::IConstValueVector<double>& GetOutputParamValues() const override { return m_outputValues; }
    // Only counts the call, without passing it to the base class as Reset and SetBypass do.
    void Terminate() override { ++terminations; }
    bool ProcessSilentInput(const DSP::CProcessingBlock& block) override
    {
        ++silentCalls;
        return CBaseCoreDSPFilter::ProcessSilentInput(block);
    }
    void Reset() override
    {
        ++resets;
        CBaseCoreDSPFilter::Reset();
    }
    void SetBypass(bool bypass) override
    {
        bypassed = bypass;
        CBaseCoreDSPFilter::SetBypass(bypass);
    }
    const Containers::IConstValueVector<const char*>& GetOutputStrings() const override { return m_stringsView; }
    IDirtyFlags& GetOutputStringsDirty() override { return m_stringsDirty; }
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override { return m_curvesView; }
    IDirtyFlags& GetOutputCurvesDirty() override { return m_curvesDirty; }

    // What the filter holds now.
    const DSP::CCurveItems& HeldCurves() const { return m_heldCurves; }
    const DSP::CStringItems& HeldStrings() const { return m_heldStrings; }
    // Changes the value alone. No dirty flag is set, and UpdateOutputData does not overwrite it.
    void SetPrivateValue(int index, double value) { m_privateValues.SetValue(index, value); }
    void SetOutputValue(int index, double value) { m_outputValues.SetValue(index, value); }
    // The values the filter took last (SetProperties), by parameter.
    double TakenValue(int index) const { return m_takenValues.GetValue(index); }
    // Gives access to the filter's own function, not a clone, so a change made through it is
    // visible in GetOutputCurves at once.
    CTracedFunction& OutputFunction(int index) { return *m_outputFunctions[index]; }
    // The number the internal state holds (shape.internalState).
    double& InternalValue() { return m_internalState.value; }

    // The counters are atomic because a test may read them while another thread drives the filter.
    // The plain fields after them are to be read only when no other thread is inside it.
    std::atomic<int> updates{0};
    std::atomic<int> setPropertiesCalls{0};
    std::atomic<int> terminations{0};
    std::atomic<int> resets{0};
    std::atomic<int> initCalls{0};
    std::atomic<int> processCalls{0};
    std::atomic<int> silentCalls{0};
    std::atomic<bool> bypassed{false};
    // What the last Init was given.
    double initRate = 0.0;
    DSP::CAudioInitSettings initSettings;
    // Whether the last block carried variations, and their first parameter
    // ramp.
    bool lastBlockHadVariations = false;
    double lastRamp0 = 0.0;

protected:
    void OnInit(const DSP::CAudioInitSettings& settings) override
    {
        ++initCalls;
        initSettings = settings;
        // Taken from the base class and not from the settings, so it shows the rate the base had
        // stored by the time it called OnInit.
        initRate = m_sampleRate;
    }
    void UpdateParams(const Containers::IConstValueVector<double>& values) override
    {
        // Copies as many values as both sides have. With 16 slots, parameters from 16 on are
        // dropped, and slots without a new value keep the old one.
        for (int i = 0; i < values.GetCount() && i < m_takenValues.GetCount(); ++i)
            m_takenValues.SetValue(i, values.GetValue(i));
    }
    // Output = input x (1 + parameter 0), so that a test can tell the
    // processed signal from the dry one.
    void DoProcess(const DSP::CProcessingBlock& block) override
    {
        ++processCalls;
        lastBlockHadVariations = block.propertiesVariations != nullptr;
        // Cleared for each block, so a ramp value from an earlier block does not linger. A 0 can
        // therefore mean no ramp or a ramp that starts at 0, and the flag above tells whether
        // there were variations at all.
        lastRamp0 = 0.0;
        if (block.propertiesVariations != nullptr)
        {
            const DSP::IConstVariationPoints& points = block.propertiesVariations->GetVariationPoints(DSP::kParamValues);
            if (points.GetCount() > 0 && points.GetItem(0).GetCount() > 0)
                lastRamp0 = points.GetItem(0).GetValue(0);
        }
        // Comes after the recording, so a block without streams still counts as processed and
        // still reports its variations.
        if (block.inputs == nullptr || block.outputs == nullptr)
            return;
        // Uses the value last taken, not the ramp, which is only recorded. With parameter 0 at its
        // default of 1 the gain is 2, so an input sample of 0.25 comes out as 0.5.
        const double gain = 1.0 + (m_takenValues.GetCount() > 0 ? m_takenValues.GetValue(0) : 0.0);
        // The smaller channel count wins: one input and two outputs process channel 0 and leave
        // output 1 unwritten.
        const int channels = block.inputs->GetCount() < block.outputs->GetCount() ? block.inputs->GetCount()
                                                                                   : block.outputs->GetCount();
        for (int c = 0; c < channels; ++c)
        {
            const DSP::IAudioStream& in = block.inputs->GetItem(c);
            DSP::IAudioStream& out = block.outputs->GetItem(c);
            // An input channel without data gives silence, and an output channel without data is
            // skipped by the loop condition.
            const float* source = in.GetData();
            for (int i = 0; i < block.samplesCount && out.GetData() != nullptr; ++i)
                out.GetData()[i] = source != nullptr ? static_cast<float>(source[i * in.GetStride()] * gain) : 0.0f;
        }
    }

private:
    // Copies only items whose flag is dirty, within the shortest of the three lists. With 2 slots,
    // 3 items and only flag 1 set, slot 1 is replaced and slot 0 keeps what it held.
    template <class Items, class Held>
    static void Take(const Items& items, const DSP::IConstDirtyFlags& flags, Held& held)
    {
        const int count = held.GetCount() < items.GetCount() ? held.GetCount() : items.GetCount();
        for (int i = 0; i < count && i < flags.GetCount(); ++i)
            if (flags.GetItem(i).IsDirty())
                held.SetValue(i, items.GetValue(i));
    }

    // Presents the filter's vector through the container interface without copying it. It holds a
    // reference, so the vector must outlive it, and new texts show through at once.
    class CTexts : public virtual Containers::IConstValueVector<const char*>
    {
    public:
        explicit CTexts(const std::vector<const char*>& texts) : m_texts(texts) {}
        int GetCount() const override { return static_cast<int>(m_texts.size()); }
        const char* GetValue(int index) const override { return m_texts[index]; }

    private:
        const std::vector<const char*>& m_texts;
    };

    class CFunctions : public virtual Containers::IConstValueVector<const Math::IFunction&>
    {
    public:
        explicit CFunctions(const std::vector<std::unique_ptr<CTracedFunction>>& functions) : m_functions(functions) {}
        int GetCount() const override { return static_cast<int>(m_functions.size()); }
        // Dereferenced without a test: the filter's constructor puts a function in every slot and
        // nothing empties one later.
        const Math::IFunction& GetValue(int index) const override { return *m_functions[index]; }

    private:
        const std::vector<std::unique_ptr<CTracedFunction>>& m_functions;
    };

    // One number, "v".
    class CInternalState : public virtual Serialization::ISerializable
    {
    public:
        bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteDouble("v", value); }
        bool DeSerialize(const Serialization::IReadDataStream& stream) override
        {
            // The result is not passed on, so a record without "v" does not count as a failed
            // read.
            stream.ReadDouble("v", value);
            return true;
        }
        double value = 0.0;
    };

    CTestFilterShape m_shape;
    DSP::CProcessInfo m_processInfo;
    DSP::CStringItems m_heldStrings;
    DSP::CCurveItems m_heldCurves;
    DSP::CSurfaceItems m_heldSurfaces;
    DSP::CCustomPropertyItems m_heldCustomProperties;
    DSP::CParamsValues m_privateValues;
    DSP::CParamsValues m_outputValues;
    // The number of slots is fixed and does not follow the shape's parameter count.
    DSP::CParamsValues m_takenValues{16};
    std::vector<const char*> m_outputTexts;
    char m_textBuffers[4][32] = {};
    std::vector<std::unique_ptr<CTracedFunction>> m_outputFunctions;
    DSP::CDirtyFlags m_stringsDirty;
    DSP::CDirtyFlags m_curvesDirty;
    // Both views are bound to vectors of this same filter object, so they need no refresh when
    // texts or functions change.
    CTexts m_stringsView{m_outputTexts};
    CFunctions m_curvesView{m_outputFunctions};
    CInternalState m_internalState;
};

// ---------------------------------------------------------------------------
// A skin model backend

// A model file of the fake backend is a text of lines "name=NAME" (the
// MODEL element's name) and "error=TEXT" (a visible error while loading).
// The model's one persistent value is "level" (default 0).
class CFakeSkinModel : public virtual Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteDouble("level", level); }
    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        double value = 0.0;
        // Read into a local first, so that a failed read cannot touch the level.
        const bool read = stream.ReadDouble("level", value);
        // A missing level means the default in a full stream but no change in an incremental one.
        // From level 3, a full stream without the key gives 0 and a delta without it leaves 3.
        // Both return false.
        if (read || !stream.IsIncremental())
            level = read ? value : 0.0;
        return read;
    }

    // Sets the persistent value, as an edit in the editor would.
    void SetLevel(double value)
    {
        // The value is set before the events go out, so a listener that reads it sees the new one.
        // DeSerialize changes the level without raising either event.
        level = value;
        stateChanged.Notify();
        valueChanged.Notify();
    }

    std::string name;
    std::string file;
    double level = 0.0;
    bool enabled = true;
    Core::IMessageLog* log = nullptr;
    // Tells which thread the model belongs to. A model without an invoker has every checked call
    // counted as made on the wrong thread.
    System::IThreadInvoker* invoker = nullptr;
    // Objects handed over by AdoptObject. The model owns them until DeleteModel deletes them.
    std::vector<Core::IVoid*> adopted;
    Core::CEventProvider stateChanged;
    Core::CEventProvider valueChanged;
    Core::CEventProvider enabledChanged;
    // What BuildPluginModel was given.
    AppEngine::ISkinModel* importedShared = nullptr;
    AppEngine::ISkinModel* importedGlobal = nullptr;
    const IPluginGUIConnections* connections = nullptr;
};

class CFakeSkinModelBackend : public virtual ISkinModelBackend
{
public:
    // The model pointer is only a handle for a CFakeSkinModel. The cast holds for pointers that
    // came from CreateModel, and no member of ISkinModel may be called through them.
    static CFakeSkinModel& Of(AppEngine::ISkinModel* model) { return *reinterpret_cast<CFakeSkinModel*>(model); }
    static const CFakeSkinModel& Of(const AppEngine::ISkinModel* model)
    {
        return *reinterpret_cast<const CFakeSkinModel*>(model);
    }

    AppEngine::ISkinModel* CreateModel(System::ITimerProvider*, System::IThreadInvoker* invoker) override
    {
        CFakeSkinModel* model = new CFakeSkinModel;
        // Set before the check, which needs the invoker to know the model's thread. The other way
        // round, each creation would be counted as off-thread.
        model->invoker = invoker;
        CheckThread(*model, "create");
        ++alive;
        return reinterpret_cast<AppEngine::ISkinModel*>(model);
    }
    void DeleteModel(AppEngine::ISkinModel* model) override
    {
        CFakeSkinModel& fake = Of(model);
        // Logged while the model still exists, since the entry contains its file path. A model
        // that never read a file is logged with an empty path.
        CheckThread(fake, "delete " + fake.file);
        for (Core::IVoid* object : fake.adopted)
            delete object;
        --alive;
        delete &fake;
    }
    Core::IMessageLog* SetMessageLog(AppEngine::ISkinModel& model, Core::IMessageLog* log) override
    {
        CFakeSkinModel& fake = Of(&model);
        CheckThread(fake, "log");
        // The previous log goes back to the caller, who can then restore it. The backend does not
        // own either log.
        Core::IMessageLog* previous = fake.log;
        fake.log = log;
        return previous;
    }
    bool BuildPluginModel(const char* path, AppEngine::ISkinModel& model, const IPluginGUIConnections* connections,
                          Core::IMessageLog* log, Core::ICommand*, Core::ICommand*, AppEngine::ISkinModel* shared,
                          AppEngine::ISkinModel* global) override
    {
        CFakeSkinModel& fake = Of(&model);
        // A build leaves two entries, "build" from this check and "build PATH" from Read.
        // Searching for the prefix "build " with its space finds only the second, and loading
        // works the same way.
        CheckThread(fake, "build");
        fake.importedShared = shared;
        fake.importedGlobal = global;
        fake.connections = connections;
        return Read(path, fake, log, "build ");
    }
    bool LoadModelFile(const char* path, AppEngine::ISkinModel& model, Core::IMessageLog* log) override
    {
        CFakeSkinModel& fake = Of(&model);
        CheckThread(fake, "load");
        return Read(path, fake, log, "load ");
    }
    // The pointer belongs to the model's name and is valid until the name changes or the model is
    // deleted. This call and the event getters are neither logged nor checked for their thread.
    const char* GetName(const AppEngine::ISkinModel& model) override { return Of(&model).name.c_str(); }
    Core::IEventProvider& GetStateChangedEvent(AppEngine::ISkinModel& model) override { return Of(&model).stateChanged; }
    Core::IEventProvider& GetValueChangedEvent(AppEngine::ISkinModel& model) override { return Of(&model).valueChanged; }
    Core::IEventProvider& GetEnabledChangedEvent(AppEngine::ISkinModel& model) override
    {
        return Of(&model).enabledChanged;
    }
    bool IsEnabled(const AppEngine::ISkinModel& model) override
    {
        CheckThread(Of(&model), "enabled?");
        return Of(&model).enabled;
    }
    void SetEnabled(AppEngine::ISkinModel& model, bool enabled) override
    {
        CFakeSkinModel& fake = Of(&model);
        CheckThread(fake, enabled ? "enable" : "disable");
        // Setting the state it already has raises no event, though the call has been logged by
        // then.
        if (fake.enabled == enabled)
            return;
        fake.enabled = enabled;
        fake.enabledChanged.Notify();
    }
    Serialization::ISerializable& GetState(AppEngine::ISkinModel& model) override
    {
        CheckThread(Of(&model), "state");
        // The model is its own serialisable state, so reading into the result changes the model
        // directly.
        return Of(&model);
    }
    void AdoptObject(AppEngine::ISkinModel& model, Core::IVoid* object) override
    {
        CheckThread(Of(&model), "adopt");
        Of(&model).adopted.push_back(object);
    }

    // The calls, in order ("load PATH", "build PATH", "delete PATH", ...).
    std::vector<std::string> Calls()
    {
        // Returns a copy made under the lock, so the caller can go through it while other threads
        // add calls.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    std::vector<std::string> CallsStartingWith(const std::string& prefix)
    {
        std::vector<std::string> result;
        // Calls takes the lock itself and the mutex is not recursive, so this method must not hold
        // it here.
        for (const std::string& call : Calls())
            if (call.compare(0, prefix.size(), prefix) == 0)
                result.push_back(call);
        return result;
    }

    std::atomic<int> alive{0};
    // Calls made on a thread other than the model's own.
    std::atomic<int> offThreadCalls{0};

private:
    void CheckThread(const CFakeSkinModel& model, const std::string& call)
    {
        // Counted outside the lock, as the counter is atomic. The lock is needed only for the list
        // of calls.
        if (model.invoker == nullptr || !model.invoker->IsInvokerThread())
            ++offThreadCalls;
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(call);
    }

    bool Read(const char* path, CFakeSkinModel& model, Core::IMessageLog* log, const std::string& call)
    {
        // The path is stored before the file is opened, so it is known even when nothing can be
        // read.
        model.file = path;
        {
            // The lock covers the list entry only. It is free again before the log is called, so a
            // log that called back into the backend would not block on it.
            std::lock_guard<std::mutex> guard(m_lock);
            m_calls.push_back(call + path);
        }
        std::ifstream in(path);
        std::string line;
        // Only a logged error line makes the result false. Without a log, error lines are skipped,
        // and a file that cannot be opened has no lines, so both return true.
        bool ok = true;
        while (std::getline(in, line))
        {
            // The numbers are the lengths of the prefixes, 5 for "name=" and 6 for "error=". With
            // several name lines the last one stays, and without one the model keeps its earlier
            // name.
            if (line.compare(0, 5, "name=") == 0)
                model.name = line.substr(5);
            else if (line.compare(0, 6, "error=") == 0 && log != nullptr)
            {
                log->Log(Core::IMessageLog::kError, line.substr(6).c_str(), 0);
                ok = false;
            }
        }
        return ok;
    }

    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// Registers a backend for the life of a test.
class CScopedBackend
{
public:
    // Stores only a pointer, so the backend must outlive this object.
    explicit CScopedBackend(ISkinModelBackend& backend) { RegisterSkinModelBackend(&backend); }
    // A copy would unregister the backend in its own destructor while the first object was still
    // in use.
    CScopedBackend(const CScopedBackend&) = delete;
    CScopedBackend& operator=(const CScopedBackend&) = delete;
    // Registers null, not the backend from before, so these objects must not be nested: the end of
    // the inner one would leave the outer test without a backend.
    ~CScopedBackend() { RegisterSkinModelBackend(nullptr); }
};

} // namespace Testing
} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

/*
 * Gives a skin model timer proxies of the plug-in core's objects under fixed ids.
 * PublishPluginObjects packs its arguments into an SContext and runs two tables, first the
 * processing values and then the object families, before it turns to MIDI. A row of the first
 * table names the getter and the range of one number; a row of the second holds a PublishFamily
 * instance that walks a whole vector of the core. Ids missing from the required list are skipped,
 * and hooks for changes are attached as the inputs are published.
 */
#include "editor/PluginPublication.h"

#include "SkinEngine/model/MIDIBindings.h"
#include "SkinEngine/model/ProcessingBindings.h"
#include "audio/plugin/MIDIController.h"
#include "datamodel/binding/CaptureObjectTimerProxy.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/proxies/ParamTimerProxy.h"
#include "foundation/core/CharString.h"

#include <climits>
#include <limits>
#include <type_traits>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

using AppEngine::ISkinModel;
using AppEngine::ISkinModelExposure;
using DataModel::TCaptureObjectTimerProxy;
using DataModel::TConstCaptureObjectTimerProxy;
using DataModel::Objects::CCaptureParamTimerProxy;
using DataModel::Objects::CConstCaptureParamTimerProxy;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;
using DataModel::Objects::IDynamicPropertyValue;

// The arguments of one PublishPluginObjects call, bundled so that the table rows can share one
// function signature. It holds references and plain pointers and owns nothing, so it must not
// outlive that call.
struct SContext
{
    const IPluginGUIConnections& connections;
    ISkinModel& model;
    ISkinModelExposure* required;
    Core::ICommand* onInputChanged;
    Core::ICommand* onNonTriggerInputChanged;
    bool poll;
};

// A null list lets every name through. The family and processing code asks this before creating
// anything, so an id nobody refers to costs no proxy.
bool Offered(const SContext& context, const char* name)
{
    return context.required == nullptr || context.required->Contains(name);
}

// A description made as a real one with empty texts (so it keeps the real
// value-to-text of its kind), then given its name, unit and range.
CParamInfo BuiltInfo(const char* name, const char* unit, double maximum, DataModel::Objects::EParamType type)
{
    // The type is set last, after the object was made as a real one. A count therefore ends up
    // typed as integer while keeping how it was constructed.
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, "", "", "");
    info.SetName(name);
    info.SetUnit(unit);
    info.SetMin(0.0);
    info.SetMax(maximum);
    info.SetType(type);
    return info;
}

// ---------------------------------------------------------------------------
// Processing values

int MainInputChannels(const Audio::DSP::IProcessInfo& info) { return info.GetInputs().GetCount(); }
int MainOutputChannels(const Audio::DSP::IProcessInfo& info) { return info.GetOutputs().GetCount(); }
// Bus counts are bounded by the maxima the process info states, whereas the channel counts above
// are bounded by the size of its GetInputs and GetOutputs.
int MostInputBusses(const Audio::DSP::IProcessInfo& info) { return info.GetMaxInputsCount(); }
int MostOutputBusses(const Audio::DSP::IProcessInfo& info) { return info.GetMaxOutputsCount(); }

// A number of the processing side: a real one (no maximum but the largest
// double) or a count, whose maximum comes from the process info.
struct SProcessingValue
{
    const char* id;
    const char* name;
    const char* unit;
    // Exactly one of real and count is set in a row, and real is tested first. A row with count
    // also needs maximum, because it is called whenever process info exists; a row with real
    // leaves it null.
    Core::TIConstValue<double>* (IPluginGUIConnections::*real)() const;
    Core::TIConstValue<int>* (IPluginGUIConnections::*count)() const;
    int (*maximum)(const Audio::DSP::IProcessInfo&);
};

// To add a value, add a row here that keeps the rule of SProcessingValue; the publishing loop
// picks it up by itself.
const SProcessingValue kProcessingValues[] = {
    {"dsp.sample_rate", "Sample Rate", "Hz", &IPluginGUIConnections::GetSampleRate, nullptr, nullptr},
    {"dsp.max_block_size", "Max Block Size", "samples", &IPluginGUIConnections::GetMaxBlockSize, nullptr, nullptr},
    {"dsp.connected_inputs_count", "Connected Audio Inputs", "", nullptr,
     &IPluginGUIConnections::GetConnectedInputsCount, &MainInputChannels},
    {"dsp.connected_outputs_count", "Connected Audio Outputs", "", nullptr,
     &IPluginGUIConnections::GetConnectedOutputsCount, &MainOutputChannels},
    {"dsp.input_busses_count", "Audio Input Busses", "", nullptr, &IPluginGUIConnections::GetInputBussesCount,
     &MostInputBusses},
    {"dsp.output_busses_count", "Audio Output Busses", "", nullptr, &IPluginGUIConnections::GetOutputBussesCount,
     &MostOutputBusses},
};

void PublishProcessingValue(const SContext& context, const SProcessingValue& row)
{
    if (!Offered(context, row.id))
        return;
    if (row.real != nullptr)
    {
        // A null value means that the core does not report this number, and the id is then simply
        // not published.
        if (const Core::TIConstValue<double>* value = (context.connections.*row.real)())
            PublishObservableValue(
                context.model, context.required, row.id, *value,
                BuiltInfo(row.name, row.unit, std::numeric_limits<double>::max(), DataModel::Objects::kParamTypeReal),
                context.poll);
        return;
    }
    const Core::TIConstValue<int>* value = (context.connections.*row.count)();
    if (value == nullptr)
        return;
    // Without process info a count may reach any int.
    const Audio::DSP::IProcessInfo* info = context.connections.GetProcessInfo();
    // With process info whose GetInputs has 2 entries, dsp.connected_inputs_count gets the range 0
    // to 2; without process info the range is 0 to INT_MAX.
    const int maximum = info != nullptr ? row.maximum(*info) : INT_MAX;
    PublishObservableValue(context.model, context.required, row.id, *value,
                           BuiltInfo(row.name, row.unit, maximum, DataModel::Objects::kParamTypeInteger),
                           context.poll);
}

// ---------------------------------------------------------------------------
// The objects of the DSP, family by family

// Which of the caller's hooks an entry runs: none (outputs), both but the
// second only when it is no trigger (input parameters), both (the other
// inputs).
enum EHooks
{
    kNoHooks,
    // For a parameter of type trigger only onInputChanged is hooked; for other parameter types
    // both commands are. kObjectHooks skips this test, since the type is only asked of parameters.
    kParamHooks,
    kObjectHooks
};

// Creates a proxy on the model's timer provider. Parameter proxies take the source by pointer and
// can poll, the others take it by reference and get no poll setting. The choice must be made with
// if constexpr, because the branch not taken would not have to compile for the given Proxy.
// is_base_of also holds when Proxy is CConstCaptureParamTimerProxy itself.
template <class Proxy, class Source>
Proxy* NewProxy(Source& source, const SContext& context)
{
    if constexpr (std::is_base_of<CConstCaptureParamTimerProxy, Proxy>::value)
    {
        Proxy* proxy = new Proxy(&source, context.model.GetTimerProvider());
        proxy->SetPolling(context.poll);
        return proxy;
    }
    else
    {
        return new Proxy(source, context.model.GetTimerProvider());
    }
}

// One entry per element of the vector the getter gives, named from the
// pattern and its index, each followed by its pause switch.
template <auto Getter, class Proxy, auto Add, EHooks Hooks>
void PublishFamily(const SContext& context, const char* pattern)
{
    // Getter is a template argument, so the vector's type follows from it and one body serves
    // parameters, curves, strings, surfaces and properties alike.
    auto* vector = (context.connections.*Getter)();
    if (vector == nullptr)
        return;
    for (int i = 0; i < vector->GetCount(); ++i)
    {
        Core::CCharString name;
        name.Format(pattern, i);
        // Skipping an element does not renumber the rest: if only dsp.input2 is required, it still
        // stands for element 2 of the vector.
        if (!Offered(context, name.GetString()))
            continue;
        // The proxy refers to the core's element, so that element has to outlive it. After the Add
        // call the model owns the proxy, and the pointer is used below only to attach hooks and
        // the pause switch.
        Proxy* proxy = NewProxy<Proxy>(vector->GetItem(i), context);
        (context.model.*Add)(name.GetString(), proxy, context.required, true);
        // For outputs this block is dropped at compile time, so a changing output never runs the
        // caller's input commands.
        if constexpr (Hooks != kNoHooks)
        {
            Core::IEventProvider& changed = proxy->GetValueChangedEvent();
            HookToModel(context.model, changed, context.onInputChanged);
            bool trigger = false;
            // The type is read once, at publication, and decides for the life of the proxy whether
            // the second command is attached. GetInfo().GetType() is compiled for input parameters
            // only.
            if constexpr (Hooks == kParamHooks)
                trigger = proxy->GetInfo().GetType() == DataModel::Objects::kParamTypeTrigger;
            if (!trigger)
                HookToModel(context.model, changed, context.onNonTriggerInputChanged);
        }
        // The switch is published under the entry's own name, so it comes after the skip above and
        // never appears without its entry.
        PublishPauseSwitch(context.model, context.required, name.GetString(), *proxy);
    }
}

// Inputs use the capture proxy that can write back to its source, outputs the const one below.
template <class T, class Info>
using TInputProxy = TCaptureObjectTimerProxy<T, Info>;
template <class T, class Info>
using TOutputProxy = TConstCaptureObjectTimerProxy<T, Info>;
typedef const Math::IFunction& CurveValue;
typedef const Math::IBinaryFunction& SurfaceValue;
typedef const char* StringValue;
typedef const IDynamicPropertyValue& PropertyValue;

// The plain function pointer hides the template arguments of each PublishFamily instance, which
// lets families of unlike types sit in one array. The pattern must contain a single %d, since it
// is formatted with the index alone.
struct SFamily
{
    const char* pattern;
    void (*publish)(const SContext&, const char*);
};

// Every family the core reports, in the order of publication.
const SFamily kFamilies[] = {
    {"dsp.input%d", &PublishFamily<&IPluginGUIConnections::GetInputParams, CCaptureParamTimerProxy,
                                   &ISkinModel::AddParamTimerProxy, kParamHooks>},
    {"dsp.output%d", &PublishFamily<&IPluginGUIConnections::GetOutputParams, CConstCaptureParamTimerProxy,
                                    &ISkinModel::AddConstParamTimerProxy, kNoHooks>},
    {"dsp.private_output%d", &PublishFamily<&IPluginGUIConnections::GetPrivateOutputParams,
                                            CConstCaptureParamTimerProxy, &ISkinModel::AddConstParamTimerProxy,
                                            kNoHooks>},
    {"dsp.input_curve%d", &PublishFamily<&IPluginGUIConnections::GetInputCurves, TInputProxy<CurveValue, IConstCurveInfo>,
                                         &ISkinModel::AddCurveTimerProxy, kObjectHooks>},
    {"dsp.output_curve%d", &PublishFamily<&IPluginGUIConnections::GetOutputCurves,
                                          TOutputProxy<CurveValue, IConstCurveInfo>,
                                          &ISkinModel::AddConstCurveTimerProxy, kNoHooks>},
    {"dsp.input_string%d", &PublishFamily<&IPluginGUIConnections::GetInputStrings,
                                          TInputProxy<StringValue, IConstStringInfo>, &ISkinModel::AddStringTimerProxy,
                                          kObjectHooks>},
    {"dsp.output_string%d", &PublishFamily<&IPluginGUIConnections::GetOutputStrings,
                                           TOutputProxy<StringValue, IConstStringInfo>,
                                           &ISkinModel::AddConstStringTimerProxy, kNoHooks>},
    {"dsp.input_surface%d", &PublishFamily<&IPluginGUIConnections::GetInputSurfaces,
                                           TInputProxy<SurfaceValue, IConstSurfaceInfo>,
                                           &ISkinModel::AddSurfaceTimerProxy, kObjectHooks>},
    {"dsp.output_surface%d", &PublishFamily<&IPluginGUIConnections::GetOutputSurfaces,
                                            TOutputProxy<SurfaceValue, IConstSurfaceInfo>,
                                            &ISkinModel::AddConstSurfaceTimerProxy, kNoHooks>},
    {"dsp.input_property%d", &PublishFamily<&IPluginGUIConnections::GetInputCustomProperties,
                                            TInputProxy<PropertyValue, IConstCustomPropertyInfo>,
                                            &ISkinModel::AddCustomPropertyTimerProxy, kObjectHooks>},
    {"dsp.output_property%d", &PublishFamily<&IPluginGUIConnections::GetOutputCustomProperties,
                                             TOutputProxy<PropertyValue, IConstCustomPropertyInfo>,
                                             &ISkinModel::AddConstCustomPropertyTimerProxy, kNoHooks>},
};

// ---------------------------------------------------------------------------
// MIDI

// The settings of one family, setting i under the description of parameter
// i; a count that differs from the parameters' is reported once.
template <class Params>
void PublishCCSettings(const SContext& context, const char* family, Audio::Plugin::IMIDICCSettings& settings,
                       const Params* params, Core::ICommand* onCCSettingChanged)
{
    // With 10 settings and 8 parameters, count is 8, one warning is logged and settings 8 and 9
    // are left out. With null params and no settings, both counts are 0 and nothing is logged.
    const int settingsCount = settings.GetCount();
    const int paramsCount = params != nullptr ? params->GetCount() : 0;
    const int count = settingsCount < paramsCount ? settingsCount : paramsCount;
    if (settingsCount != paramsCount)
    {
        // The log is optional; without one the surplus is dropped silently and publication goes
        // on.
        if (Core::IMessageLog* log = context.model.GetObjectsDictionary().GetMessageLog())
        {
            Core::CCharString text;
            text.Format("%s: %d MIDI CC settings for %d parameters; only the first %d are published", family,
                        settingsCount, paramsCount, count);
            log->Log(Core::IMessageLog::kWarning, text.GetString(), 0);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        Core::CCharString prefix;
        prefix.Format("%s%d", family, i);
        // The prefix, such as midi.input3, is the stem of the setting's ids. params is not null
        // here, because a null one makes count 0 and the loop body never runs.
        PublishMIDICCSetting(context.model, context.required, prefix.GetString(), settings.GetItem(i),
                             params->GetItem(i).GetInfo(),
                             {context.onInputChanged, context.onNonTriggerInputChanged, onCCSettingChanged},
                             context.poll);
    }
}

} // namespace

void PublishPluginObjects(const IPluginGUIConnections& connections, ISkinModel& model, ISkinModelExposure* requiredIds,
                          Core::ICommand* onInputChanged, Core::ICommand* onNonTriggerInputChanged,
                          Core::ICommand* onInputCCSettingChanged, Core::ICommand* onOutputCCSettingChanged,
                          bool pollSources)
{
    const SContext context = {connections, model, requiredIds, onInputChanged, onNonTriggerInputChanged, pollSources};
    for (const SProcessingValue& row : kProcessingValues)
        PublishProcessingValue(context, row);
    for (const SFamily& family : kFamilies)
        family.publish(context, family.pattern);

    // MIDI comes last, so the early return for a core without a controller cuts off nothing else.
    Audio::Plugin::IMIDIController* midi = connections.GetMIDIController();
    if (midi == nullptr)
        return;
    PublishMIDILastMessage(model, requiredIds, midi->GetLastCCMessage());
    // Settings are paired by index with the same parameter vectors that the families above
    // publish. Private outputs have no CC settings here.
    PublishCCSettings(context, "midi.input", midi->GetInputCCSettings(), connections.GetInputParams(),
                      onInputCCSettingChanged);
    PublishCCSettings(context, "midi.output", midi->GetOutputCCSettings(), connections.GetOutputParams(),
                      onOutputCCSettingChanged);
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

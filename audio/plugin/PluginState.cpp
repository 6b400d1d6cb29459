// The plug-in state record: what the host's state chunk, preset files and
// undo snapshots hold (see PluginInternals.h).

#include "audio/plugin/CustomPropertyPostCreate.h"
#include "audio/plugin/PluginInternals.h"
#include "datamodel/objects/DefaultValues.h"
#include "datamodel/objects/ParamType.h"
#include "foundation/containers/NamedAttributes.h"
#include "serialization/MemoryDataObject.h"
#include "serialization/Serializers.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// Writes a plug-in instance's state to a keyed stream and reads it back. Serialize and DeSerialize
// walk the same sections: names, MIDI settings, host parameters, the input groups, internal DSP
// state, model and GUI. Small adapter classes turn each group of parameters or factories into one
// nested object. Reading hinges on whether the stream is full or incremental: in a full one most
// missing entries fall back to defaults, in an incremental one they keep their current value. The
// keys below are the stored format shared by both directions, so renaming one cuts off states
// already saved.
const char* const kVersionKey = "version";
const char* const kProgramNameKey = "progName";
const char* const kPresetPathKey = "currentPresetFilePath";
const char* const kMIDIInputDefaultKey = "MIDIInputDefault";
const char* const kMIDIInputSettingsKey = "MIDIInputSettings";
const char* const kMIDIOutputDefaultKey = "MIDIOutputDefault";
const char* const kMIDIOutputSettingsKey = "MIDIOutputSettings";
const char* const kInputParamsKey = "inputParams";
const char* const kInputStringsKey = "inputStrings";
const char* const kInputCurvesKey = "inputCurves";
const char* const kInputSurfacesKey = "inputSurfaces";
const char* const kInputCustomPropertiesKey = "inputCustomProperties";
const char* const kInternalStateKey = "internalDSPState";
const char* const kModelKey = "model";
const char* const kGUIKey = "GUI";
const char* const kSettingPrefix = "setting";
const char* const kCountKey = "count";
const char* const kParamPrefix = "p";
const char* const kStringPrefix = "s";
const char* const kObjectPrefix = "obj";
// Given only by a full stream that has no readable name; an incremental stream without one leaves
// the current name alone.
const char* const kDefaultStateProgramName = "Default";

// The program name a full stream without one gives.
// Streams whose context marks them as undo snapshots.
bool IsUndoContext(const Containers::IConstNamedAttributes* context)
{
    // A stream without a context, or whose context lacks the attribute, counts as an ordinary
    // state. Both null checks must come before strcmp, which needs two valid strings.
    if (context == nullptr)
        return false;
    const char* value = context->GetValue(Serialization::kApplicativeContextKey);
    return value != nullptr && std::strcmp(value, Serialization::kUndoContextValue) == 0;
}

// prefix followed by the decimal index, as every indexed key is made.
void IndexedKey(const char* prefix, int index, Core::CCharString& key)
{
    Serialization::MakeListItemKey(prefix, index, key);
}

// Releases the text a stream handed out.
struct CTextHolder
{
    // The text must come from new[]. delete[] on null does nothing, so a holder whose read gave no
    // text needs no check.
    ~CTextHolder() { delete[] text; }
    char* text = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------
// Record serializers

// "inputParams": "count", then p0, p1, ... (the host's "Bypass" first).
class CAudioPluginInternalsBase::CInputParamsSerializer : public virtual Serialization::ISerializable
{
public:
    // Borrows the parameters and uses them without a null check, so callers test m_hostInputs
    // before building one.
    explicit CInputParamsSerializer(IHostInputParams* params) : m_params(params) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const int count = m_params->GetCount();
        // With no parameters nothing is written, not even the count. DeSerialize returns early on
        // the same condition, so the missing count is not taken for a failed read there.
        if (count < 1)
            return true;
        bool result = stream.WriteInt32(kCountKey, count);
        Core::CCharString key;
        for (int i = 0; i < count; ++i)
        {
            IndexedKey(kParamPrefix, i, key);
            // The write stands left of && so that it still runs after an earlier failure: if p0
            // fails, p1 and the rest are still written and only the returned result turns false.
            // The other writers here use the same order.
            result = stream.WriteDouble(key.GetString(), m_params->GetItem(i).GetValue()) && result;
        }
        return result;
    }

    // The stored count never sizes anything: values beyond the parameters
    // are ignored, missing ones go to their defaults (full stream). All the
    // values land inside one edit gesture per parameter.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        const int count = m_params->GetCount();
        if (count < 1)
            return true;
        // Only the success of this read matters. Say there are 3 parameters: a stored count of 5
        // still reads just p0 to p2, and a stream holding only p0 and p1 leaves p2 to its default
        // if full, or untouched if incremental.
        std::int32_t stored = 0;
        const bool hasCount = stream.ReadInt32(kCountKey, stored);
        // All gestures open before the first value is set and close after the last one, so the
        // three loops must stay separate and cover the same range.
        for (int i = 0; i < count; ++i)
            m_params->GetItem(i).BeginCapture();
        Core::CCharString key;
        for (int i = 0; i < count; ++i)
        {
            DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>& param = m_params->GetItem(i);
            IndexedKey(kParamPrefix, i, key);
            double value = 0.0;
            if (stream.ReadDouble(key.GetString(), value))
                param.SetValue(Loaded(param.GetInfo(), value));
            else if (!stream.IsIncremental())
                param.SetValue(param.GetInfo().GetDefault());
        }
        for (int i = 0; i < count; ++i)
            m_params->GetItem(i).EndCapture();
        // A full object without a count reports failure even though the values it did hold have
        // been applied; an incremental one may leave the count out.
        return hasCount || stream.IsIncremental();
    }

private:
    // A stored value as a host or the editor would set it: snapped to the
    // parameter's type, so that a list or whole-number parameter never
    // holds a value between its entries (which would sound like neither).
    // A NaN stays a NaN, which the parameter does not take.
    static double Loaded(const DataModel::Objects::IConstParamInfo& info, double value)
    {
        if (std::isnan(value))
            return value;
        return DataModel::Objects::SnapValueToType(value, info.GetMin(), info.GetMax(), info.GetType());
    }

    IHostInputParams* m_params;
};

// "inputStrings": "count", then s0, s1, ...
class CAudioPluginInternalsBase::CInputStringsSerializer : public virtual Serialization::ISerialize
{
public:
    // Writer and reader of the strings are separate classes because Serialize is const and has
    // only const factories to give, while reading must change them.
    explicit CInputStringsSerializer(const CInputStringFactories* factories) : m_factories(factories) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const int count = m_factories->GetCount();
        if (count < 1)
            return true;
        bool result = stream.WriteInt32(kCountKey, count);
        Core::CCharString key;
        for (int i = 0; i < count; ++i)
        {
            IndexedKey(kStringPrefix, i, key);
            // CreateValue hands over a new array, which is released below once written. A null
            // text is stored as an empty string, so each index below the count gets its key.
            char* text = m_factories->GetFactory(i).CreateValue();
            result = stream.WriteString(key.GetString(), text != nullptr ? text : "") && result;
            delete[] text;
        }
        return result;
    }

private:
    const CInputStringFactories* m_factories;
};

// Reads the strings by the plug-in's own number of factories, not the stored count. A missing
// s-key sets the default from the factory's info in a full stream and changes nothing in an
// incremental one.
class CAudioPluginInternalsBase::CInputStringsDeSerializer : public virtual Serialization::IDeSerialize
{
public:
    explicit CInputStringsDeSerializer(CInputStringFactories* factories) : m_factories(factories) {}

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        const int count = m_factories->GetCount();
        if (count < 1)
            return true;
        std::int32_t stored = 0;
        const bool hasCount = stream.ReadInt32(kCountKey, stored);
        Core::CCharString key;
        for (int i = 0; i < count; ++i)
        {
            CInputStringFactories::Factory& factory = m_factories->GetFactory(i);
            IndexedKey(kStringPrefix, i, key);
            char* text = nullptr;
            // AttachValue takes over the array the stream handed out, which is why it is not
            // deleted here, unlike the text in the writer.
            if (stream.ReadString(key.GetString(), text) && text != nullptr)
                factory.AttachValue(text);
            else if (!stream.IsIncremental())
                factory.SetValue(DataModel::Objects::DefaultValueOf(factory.GetInfo()));
        }
        return hasCount || stream.IsIncremental();
    }

private:
    CInputStringFactories* m_factories;
};

// "inputCurves", "inputSurfaces", "inputCustomProperties": "count", then
// obj0, obj1, ... each a typed object ("isNull", "type", the content).
template <class T, class Factories>
class CAudioPluginInternalsBase::TInputObjectsSerializer : public virtual Serialization::ISerialize
{
public:
    // The reference has to go first, because remove_const does nothing to a reference type: const
    // Math::IFunction& becomes const Math::IFunction, then Math::IFunction. The result is the type
    // that can be created, owned and deleted.
    typedef typename std::remove_const<typename std::remove_reference<T>::type>::type Object;

    explicit TInputObjectsSerializer(const Factories* factories) : m_factories(factories) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const int count = m_factories->GetCount();
        if (count < 1)
            return true;
        bool result = stream.WriteInt32(kCountKey, count);
        Core::CCharString key;
        for (int i = 0; i < count; ++i)
        {
            IndexedKey(kObjectPrefix, i, key);
            // The copy belongs to this loop pass and is freed after its write. CTypeSerializer
            // gets only the raw pointer, so the clone must outlive the WriteObject call.
            std::unique_ptr<Object> clone(m_factories->GetFactory(i).CreateValue());
            result = stream.WriteObject(key.GetString(), Serialization::CTypeSerializer(clone.get())) && result;
        }
        return result;
    }

private:
    const Factories* m_factories;
};

// Counterpart of TInputObjectsSerializer for curves, surfaces and custom properties. The steps
// that differ for custom properties go through overloaded helpers further down, so the template
// itself needs no special case.
template <class T, class Factories>
class CAudioPluginInternalsBase::TInputObjectsDeSerializer : public virtual Serialization::IDeSerialize
{
public:
    typedef typename std::remove_const<typename std::remove_reference<T>::type>::type Object;
    typedef DataModel::Objects::CCustomPropertyPostCreateCallBack CCallback;

    // The callback is given for custom properties only.
    TInputObjectsDeSerializer(Factories* factories, CCallback* callback) : m_factories(factories), m_callback(callback)
    {
    }

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        const int count = m_factories->GetCount();
        if (count < 1)
            return true;
        std::int32_t stored = 0;
        const bool hasCount = stream.ReadInt32(kCountKey, stored);
        Core::CCharString key;
        for (int i = 0; i < count; ++i)
        {
            IndexedKey(kObjectPrefix, i, key);
            ReadOne(stream, key.GetString(), m_factories->GetFactory(i));
        }
        return hasCount || stream.IsIncremental();
    }

private:
    // Reads one object in two passes over the same key: a probe that learns what is stored, then
    // the real read. Afterwards exactly one object is attached, or none, and the others made on
    // the way are deleted.
    void ReadOne(const Serialization::IReadDataStream& stream, const char* key, typename Factories::Factory& factory)
    {
        // The probe only gathers facts for the choice below. If the key is absent it does not run,
        // and start stays null.
        Serialization::CTypeDeSerializerTester probe;
        stream.ReadObject(key, probe);
        // An undo delta that keeps the class updates the current value in
        // place (through a copy) instead of making it anew.
        Object* start = nullptr;
        // All three conditions are needed. An entry that names a type may call for another class,
        // and a full entry does not build on the current value; in both cases the reader starts
        // from null and creates the object itself.
        if (probe.HasRun() && probe.IsIncremental() && !probe.HasType())
            start = factory.CreateValue();

        Object* result = start;
        // The reader may fill the object it is given or put another in result, so start is kept
        // apart to tell the two cases afterwards.
        const bool read = ReadTyped(stream, key, factory, result);
        // A failed read in a full stream gives the default. An object the reader had begun is
        // dropped first, except when it is start, which is released further down.
        if (!read && !stream.IsIncremental())
        {
            if (result != nullptr && result != start)
                delete result;
            // Cloned because AttachValue takes ownership, while the default belongs to the
            // parameter info. This object did not come from the reader, so the callback must be
            // run on it here; ReadTyped has already connected it to this factory's info.
            result = DataModel::Objects::DefaultValueOf(factory.GetInfo()).Clone();
            if (m_callback != nullptr)
                m_callback->Execute(AsCallbackArgument(result));
        }
        // Frees the working copy when another object took its place. If result still is start,
        // ownership goes to the factory instead, and deleting it here would leave the factory with
        // a dangling pointer.
        if (start != nullptr && start != result)
            delete start;
        // A null result attaches nothing, so the factory keeps the value it had.
        if (result != nullptr)
            factory.AttachValue(result);
    }

    bool ReadTyped(const Serialization::IReadDataStream& stream, const char* key, typename Factories::Factory& factory,
                   Object*& target);

    static DataModel::Objects::IDynamicPropertyValue* AsCallbackArgument(Object* object);

    Factories* m_factories;
    // Null for curves and surfaces, and not owned. For custom properties it must outlive this
    // reader.
    CCallback* m_callback;
};

namespace {

// The typed reader of one input object; custom-property values it creates
// are handed to the callback first.
template <class Object>
bool ReadTypedObject(const Serialization::IReadDataStream& stream, const char* key, Object*& target,
                     DataModel::Objects::CCustomPropertyPostCreateCallBack*)
{
    // The reader works through the address of target, so an object it creates reaches the caller's
    // pointer directly.
    Serialization::TRuntimeDeSerializer<Object> reader(&target);
    return stream.ReadObject(key, reader);
}

// For IDynamicPropertyValue this non-template overload is preferred to the template above, as both
// match equally well. It is the one that passes the callback on.
bool ReadTypedObject(const Serialization::IReadDataStream& stream, const char* key,
                     DataModel::Objects::IDynamicPropertyValue*& target,
                     DataModel::Objects::CCustomPropertyPostCreateCallBack* callback)
{
    Serialization::TRuntimeDeSerializer<DataModel::Objects::IDynamicPropertyValue> reader(&target, callback);
    return stream.ReadObject(key, reader);
}

// Curve and surface infos end up here, where there is nothing to connect.
template <class Info>
void ConnectCallback(DataModel::Objects::CCustomPropertyPostCreateCallBack*, const Info&)
{
}

void ConnectCallback(DataModel::Objects::CCustomPropertyPostCreateCallBack* callback,
                     const DataModel::Objects::IConstCustomPropertyInfo& info)
{
    if (callback != nullptr)
        callback->Connect(info);
}

// Other object types have no property value to hand over. This overload lets the shared code in
// ReadOne compile for them, though their callback is null and never run.
template <class Object>
DataModel::Objects::IDynamicPropertyValue* CallbackArgument(Object*)
{
    return nullptr;
}

DataModel::Objects::IDynamicPropertyValue* CallbackArgument(DataModel::Objects::IDynamicPropertyValue* value)
{
    return value;
}

} // namespace

// Defined after the helpers on purpose: the anonymous-namespace overloads must be declared before
// this template body to be found by its calls.
template <class T, class Factories>
bool CAudioPluginInternalsBase::TInputObjectsDeSerializer<T, Factories>::ReadTyped(
    const Serialization::IReadDataStream& stream, const char* key, typename Factories::Factory& factory,
    Object*& target)
{
    // One callback object serves all the properties in turn, so it is connected to each factory's
    // info before that item is read. Otherwise a value created by the reader would be handled with
    // the previous property's info.
    ConnectCallback(m_callback, factory.GetInfo());
    return ReadTypedObject(stream, key, target, m_callback);
}

template <class T, class Factories>
DataModel::Objects::IDynamicPropertyValue*
CAudioPluginInternalsBase::TInputObjectsDeSerializer<T, Factories>::AsCallbackArgument(Object* object)
{
    return CallbackArgument(object);
}

// ---------------------------------------------------------------------------
// Writing

void CAudioPluginInternalsBase::WriteMIDISettings(Serialization::IWriteDataStream& stream, bool output,
                                                  bool& result) const
{
    // The flag is always written, the list only when the instance has its own settings.
    // ReadMIDISettings relies on the same rule: with the flag set it takes the global settings and
    // does not look for a list.
    const bool followsGlobal = output ? m_midiOutputDefault.GetValue() : m_midiInputDefault.GetValue();
    result = stream.WriteBool(output ? kMIDIOutputDefaultKey : kMIDIInputDefaultKey, followsGlobal) && result;
    if (followsGlobal)
        return;
    if (output)
    {
        const Serialization::TVectorSerializer<TMIDICCSettingsStorage<CMIDICCSetting>> list(
            m_midiController.GetOutputCCSettingsCollection().GetStorage(), kSettingPrefix);
        result = stream.WriteObject(kMIDIOutputSettingsKey, list) && result;
    }
    else
    {
        const Serialization::TVectorSerializer<TMIDICCSettingsStorage<CInputMIDICCSetting>> list(
            m_midiController.GetInputCCSettingsCollection().GetStorage(), kSettingPrefix);
        result = stream.WriteObject(kMIDIInputSettingsKey, list) && result;
    }
}

bool CAudioPluginInternalsBase::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Collects the outcome of the sections. A failed one does not stop those after it, so the
    // stream may hold a partial state when false is returned.
    bool result = stream.WriteInt32(kVersionKey, kStateVersion);
    {
        // Held over both texts so that the name and the path written belong together; the slower
        // sections below run without it.
        Core::CAutoLock guard(m_presetsLock);
        result = stream.WriteString(kProgramNameKey, m_programName.GetString()) && result;
        // Not counted: only undo snapshots carry it.
        if (IsUndoContext(stream.GetContext()))
            stream.WriteString(kPresetPathKey, m_currentPresetFilePath.GetString());
    }
    WriteMIDISettings(stream, false, result);
    WriteMIDISettings(stream, true, result);

    // Sections whose object does not exist are left out altogether. DeSerialize has the same null
    // checks for host parameters and GUI.
    if (m_hostInputs != nullptr)
        result = stream.WriteObject(kInputParamsKey, CInputParamsSerializer(m_hostInputs)) && result;
    result = stream.WriteObject(kInputStringsKey, CInputStringsSerializer(&m_inputStrings)) && result;
    result = stream.WriteObject(kInputCurvesKey,
                                TInputObjectsSerializer<const Math::IFunction&, CInputCurveFactories>(&m_inputCurves)) &&
             result;
    result = stream.WriteObject(
                 kInputSurfacesKey,
                 TInputObjectsSerializer<const Math::IBinaryFunction&, CInputSurfaceFactories>(&m_inputSurfaces)) &&
             result;
    result = stream.WriteObject(kInputCustomPropertiesKey,
                                TInputObjectsSerializer<const DataModel::Objects::IDynamicPropertyValue&,
                                                        CInputCustomPropertyFactories>(&m_inputCustomProperties)) &&
             result;

    if (m_filter != nullptr && m_lockedMode)
    {
        if (const Serialization::ISerializable* state = m_filter->GetInternalState())
        {
            // Serialize is const but holding off processing is not, hence the cast. The lock
            // covers only this one section, so that the audio side does not change the internal
            // state halfway through the write; any exit added in between has to unlock first.
            CAudioPluginInternalsBase& self = const_cast<CAudioPluginInternalsBase&>(*this);
            self.LockProcessing();
            result = stream.WriteObject(kInternalStateKey, *state) && result;
            self.UnlockProcessing();
        }
    }
    result = stream.WriteObject(kModelKey, m_model) && result;
    if (m_gui != nullptr)
        result = stream.WriteObject(kGUIKey, *m_gui) && result;
    return result;
}

bool CAudioPluginInternalsBase::SerializeState(Serialization::IWriteDataStream& stream) const
{
    // With state saving turned off, an empty stream counts as success, so the caller sees no
    // error.
    if (!m_options.stateSaving)
        return true;
    return Serialize(stream);
}

// ---------------------------------------------------------------------------
// Reading

void CAudioPluginInternalsBase::ReadMIDISettings(const Serialization::IReadDataStream& stream, bool output)
{
    Core::TValue<bool, System::CMTEventProvider>& flag = output ? m_midiOutputDefault : m_midiInputDefault;
    // Starts from the current value, so a read that sets nothing leaves the flag as it was, in a
    // full stream too.
    bool followsGlobal = flag.GetValue();
    stream.ReadBool(output ? kMIDIOutputDefaultKey : kMIDIInputDefaultKey, followsGlobal);
    // The flag raises events when set, so it is set only on a real change.
    if (followsGlobal != flag.GetValue())
        flag.SetValue(followsGlobal);

    CAudioPluginDefaultSettings& global = m_staticSettings.GetDefaultSettings();
    if (output)
    {
        // Tests the flag as it stands after the read above. An instance that follows the global
        // settings takes them as they are now, not as they were when the state was saved.
        if (flag.GetValue())
        {
            global.GetOutputCCSettings(m_midiController.GetOutputCCSettings());
            return;
        }
        Serialization::TVectorDeSerializer<TMIDICCSettingsStorage<CMIDICCSetting>> list(
            m_midiController.GetOutputCCSettingsCollection().GetStorage(), kSettingPrefix);
        stream.ReadObject(kMIDIOutputSettingsKey, list);
        // Must follow the read, since it works on the settings just filled and fits their bounds
        // to the parameters this plug-in has now.
        KeepMIDICCBoundsInRange(m_midiController.GetOutputCCSettings(), *m_outputParamInfos);
    }
    else
    {
        if (flag.GetValue())
        {
            global.GetInputCCSettings(m_midiController.GetInputCCSettings());
            return;
        }
        Serialization::TVectorDeSerializer<TMIDICCSettingsStorage<CInputMIDICCSetting>> list(
            m_midiController.GetInputCCSettingsCollection().GetStorage(), kSettingPrefix);
        stream.ReadObject(kMIDIInputSettingsKey, list);
        KeepMIDICCBoundsInRange(m_midiController.GetInputCCSettings(), m_inputParamInfos);
    }
}

// Sends the parameters through their normal reader with nothing stored, so the defaults are set
// inside the same edit gestures as loaded values. The caller has checked m_hostInputs.
void CAudioPluginInternalsBase::ResetHostParamsFromEmptyStream()
{
    const Serialization::CMemDataObject empty;
    CInputParamsSerializer reader(m_hostInputs);
    reader.DeSerialize(empty);
}

bool CAudioPluginInternalsBase::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // Decides throughout what a missing section means: defaults in a full stream, no change in an
    // incremental one.
    const bool full = !stream.IsIncremental();
    // Stays set until the last step, after the host has been notified, so code running meanwhile
    // can tell that changes come from a state being read.
    m_readingState.store(true);
    // Every enabled output control change goes out again after a state.
    for (int i = 0; i < m_lastCCSent.GetSize(); ++i)
        m_lastCCSent[i] = -1;
    if (m_gui != nullptr)
        m_gui->BeginStateChange();
    // The model is off while its inputs and content are replaced piece by piece. It is enabled
    // again only when all sections are in, and before the GUI is told that the change has ended.
    m_model.SetEnabled(false);

    // A full stream without a version counts as 0 and so takes the path for the oldest states
    // below.
    std::int32_t version = 0;
    stream.ReadInt32(kVersionKey, version);

    {
        // Name and path change under one lock, so a reader holding it never sees the new name with
        // the old path.
        Core::CAutoLock guard(m_presetsLock);
        CTextHolder name;
        if (stream.ReadString(kProgramNameKey, name.text) && name.text != nullptr)
            m_programName = name.text;
        else if (full)
            m_programName = kDefaultStateProgramName;
        if (IsUndoContext(stream.GetContext()))
        {
            CTextHolder path;
            if (stream.ReadString(kPresetPathKey, path.text) && path.text != nullptr)
                m_currentPresetFilePath = path.text;
            else if (full)
                m_currentPresetFilePath = "";
        }
        else
        {
            // A preset load names its file afterwards.
            m_currentPresetFilePath = "";
        }
    }
    // Raised after the lock's scope has closed, so handlers can take m_presetsLock themselves and
    // find both texts updated.
    m_presetChangedEvent.Notify();

    ReadMIDISettings(stream, false);
    ReadMIDISettings(stream, true);

    if (m_hostInputs != nullptr)
    {
        CInputParamsSerializer params(m_hostInputs);
        // The read stands first in the condition and so always runs; only a failure in a full
        // stream leads to the reset.
        if (!stream.ReadObject(kInputParamsKey, params) && full)
            ResetHostParamsFromEmptyStream();
    }

    // A full state of version 2 or lower resets these inputs without reading them, while version 3
    // reads them. An incremental stream always takes the else branch, even when it carries no
    // version and the value is still 0.
    if (version <= 2 && full)
    {
        ResetInputObjectsToDefaults();
    }
    else
    {
        CInputStringsDeSerializer strings(&m_inputStrings);
        stream.ReadObject(kInputStringsKey, strings);
        TInputObjectsDeSerializer<const Math::IFunction&, CInputCurveFactories> curves(&m_inputCurves, nullptr);
        stream.ReadObject(kInputCurvesKey, curves);
        TInputObjectsDeSerializer<const Math::IBinaryFunction&, CInputSurfaceFactories> surfaces(&m_inputSurfaces,
                                                                                                 nullptr);
        stream.ReadObject(kInputSurfacesKey, surfaces);
        DSP::CAudioInitConfig audio;
        GetAudioInitConfig(audio);
        // Holds pointers to the model and to the local audio settings, so audio and callback must
        // both be declared before the reader and live until its ReadObject returns.
        CCustomPropertyValuePostCreateCallback callback(&m_model, &audio);
        TInputObjectsDeSerializer<const DataModel::Objects::IDynamicPropertyValue&, CInputCustomPropertyFactories>
            properties(&m_inputCustomProperties, &callback);
        stream.ReadObject(kInputCustomPropertiesKey, properties);
    }

    bool restored = false;
    // A full state needs version 4 or higher here: version 3 has its inputs read above, but its
    // internal state is skipped. Incremental streams pass whatever their version.
    if (m_filter != nullptr && m_lockedMode && (version > 3 || !full))
    {
        if (Serialization::ISerializable* state = m_filter->GetInternalState())
        {
            // Processing is held off only while the internal state is overwritten, so the audio
            // side does not run on a half-restored one.
            LockProcessing();
            restored = stream.ReadObject(kInternalStateKey, *state);
            UnlockProcessing();
        }
    }

    // A full stream without a usable model section runs the model's own reader on an empty object,
    // so the fallback values stay defined in one place. The GUI below is handled the same way.
    if (!stream.ReadObject(kModelKey, m_model) && full)
    {
        const Serialization::CMemDataObject empty;
        m_model.DeSerialize(empty);
    }
    if (m_gui != nullptr && !stream.ReadObject(kGUIKey, *m_gui) && full)
    {
        const Serialization::CMemDataObject empty;
        m_gui->DeSerialize(empty);
    }

    m_model.SetEnabled(true);
    if (m_gui != nullptr)
        m_gui->EndStateChange();
    // Done only when internal DSP state was really restored, and after model and GUI are active
    // again, so that a host reacting at once meets the finished state.
    if (restored && m_hostNotifier != nullptr)
        m_hostNotifier->Execute();
    m_readingState.store(false);
    // Success does not depend on the sections: one that could not be read has been given defaults
    // or left as it was.
    return true;
}

bool CAudioPluginInternalsBase::DeSerializeState(const Serialization::IReadDataStream& stream)
{
    // Does not look at the stateSaving option, which only stops writing; a stream that is handed
    // in is applied either way.
    return DeSerialize(stream);
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

/*
 * Presents a hosted Audio Unit's global parameters as a list of adapters that read and write
 * values on the unit itself. The list's constructor reads the parameter ids and binds one adapter
 * to each; binding sets up an event listener and then reads the description. SetValue and the
 * capture calls do not raise the adapter's own events. They post a unit event, which comes back
 * through the listener to OnParameterEvent, so changes from here and from the unit's editor are
 * announced along one path. Detach, or a null unit in SetParameter, ends the link, after which
 * values read as 0 and texts come from the default conversion.
 */
#include "audio/host/au/AUParams.h"

#include "datamodel/objects/ValueToTextConverters.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace AUHost {

using DataModel::Objects::EParamType;

namespace {

// The unit text of a unit field, and whether the field decides the type.
const char* UnitText(AudioUnitParameterUnit unit)
{
    // Indexed by the unit field's numeric value, so the order of the entries must not change:
    // hertz is 8 and gives "Hz". Values past the table, such as the custom unit's 26, give "".
    static const char* const texts[] = {"",      "",      "",     "%",     "s",    "Samps", "Degr.",
                                        "",      "Hz",    "Cents", "S-T",  "MIDI", "MIDI",  "dB",
                                        "Gain",  "Degr.", "%",     "Gain", "L/R",  "Mtrs",  "Cents",
                                        "8ve",   "BPM",   "Beats", "ms",   "Ratio"};
    return unit < sizeof(texts) / sizeof(texts[0]) ? texts[unit] : "";
}

// The copy is allocated with new[] and belongs to the caller, who must free it with delete[].
char* Copy(const Core::CCharString& text)
{
    const std::size_t length = std::strlen(text.GetString());
    char* copy = new char[length + 1];
    std::memcpy(copy, text.GetString(), length + 1);
    return copy;
}

} // namespace

Core::CCharString TextOf(CFStringRef text)
{
    const char* utf8 = text != nullptr ? CFStringGetCStringPtr(text, kCFStringEncodingUTF8) : nullptr;
    return Core::CCharString(utf8 != nullptr ? utf8 : "");
}

// ---------------------------------------------------------------------------
// The description

CAUHostParamAdapter::CAUParamInfoAdapter::CAUParamInfoAdapter(const CAUHostParamAdapter& owner)
    : m_owner(owner), m_mapper(new DataModel::Objects::CLinearPositionMapper(m_type, 0.0, 0.0))
{
}

CAUHostParamAdapter::CAUParamInfoAdapter::~CAUParamInfoAdapter()
{
    if (m_valueStrings != nullptr)
        CFRelease(m_valueStrings);
}

void CAUHostParamAdapter::CAUParamInfoAdapter::UpdateInfo()
{
    AudioUnit unit = m_owner.m_unit;
    if (unit == nullptr)
        return;
    // The parameter properties take the parameter's id in the place where other properties take an
    // element number.
    const AudioUnitParameterID id = m_owner.m_id;
    AudioUnitParameterInfo info;
    std::memset(&info, 0, sizeof(info));
    UInt32 size = sizeof(info);
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info, &size) !=
        noErr)
        return;
    if ((info.flags & kAudioUnitParameterFlag_HasCFNameString) != 0 && info.cfNameString != nullptr)
        m_name = TextOf(info.cfNameString);
    else
    {
        // One byte longer than the field and zero-filled, so a name that fills the whole field
        // still ends in a terminator.
        char name[sizeof(info.name) + 1] = {0};
        std::memcpy(name, info.name, sizeof(info.name));
        m_name = name;
    }

    // The unit field picks the type as well as the text: indexed and MIDI parameters are integers
    // and on/off ones boolean, while the other cases leave the type as it is.
    switch (info.unit)
    {
    case kAudioUnitParameterUnit_Indexed:
    {
        m_unit = "";
        m_type = DataModel::Objects::kParamTypeInteger;
        CFArrayRef strings = nullptr;
        UInt32 stringsSize = sizeof(strings);
        if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id,
                                 &strings, &stringsSize) == noErr &&
            strings != nullptr)
        {
            // A second read replaces the names, so the reference held from an earlier one is given
            // back first.
            if (m_valueStrings != nullptr)
                CFRelease(m_valueStrings);
            m_valueStrings = strings; // the one reference the unit gave
        }
        break;
    }
    case kAudioUnitParameterUnit_Boolean:
        m_type = DataModel::Objects::kParamTypeBoolean;
        break;
    case kAudioUnitParameterUnit_MIDINoteNumber:
    case kAudioUnitParameterUnit_MIDIController:
        m_unit = UnitText(info.unit);
        m_type = DataModel::Objects::kParamTypeInteger;
        break;
    case kAudioUnitParameterUnit_CustomUnit:
        m_unit = TextOf(info.unitName);
        break;
    default:
        m_unit = UnitText(info.unit);
        break;
    }
    // With this flag the strings in the record are the reader's to release. This has to follow the
    // code above, which copied the name and the custom unit text out of them.
    if ((info.flags & kAudioUnitParameterFlag_CFNameRelease) != 0)
    {
        if ((info.flags & kAudioUnitParameterFlag_HasCFNameString) != 0 && info.cfNameString != nullptr)
            CFRelease(info.cfNameString);
        if (info.unit == kAudioUnitParameterUnit_CustomUnit && info.unitName != nullptr)
            CFRelease(info.unitName);
    }

    m_min = info.minValue;
    m_max = info.maxValue;
    m_default = info.defaultValue;
    // A logarithmic scale needs a range of positive values.
    const bool logarithmic =
        (info.flags & kAudioUnitParameterFlag_DisplayLogarithmic) != 0 && m_min > 0.0 && m_min < m_max;
    // A range of 20 to 20000 shown logarithmically gets the logarithmic mapper; 0 to 1 stays
    // linear, because 0 has no logarithm. The reset destroys the previous mapper, so a reference
    // taken from GetPositionMapper does not outlive a new reading.
    if (logarithmic)
        m_mapper.reset(new DataModel::Objects::CLogPositionMapper(m_type, m_min, m_max));
    else
        m_mapper.reset(new DataModel::Objects::CLinearPositionMapper(m_type, m_min, m_max));
}

void CAUHostParamAdapter::CAUParamInfoAdapter::ValueToText(double value, char*& text) const
{
    // Null means that no source has given a text yet; each later source is tried only while it is
    // still null.
    text = nullptr;
    AudioUnit unit = m_owner.m_unit;
    if (unit != nullptr)
    {
        if (m_valueStrings != nullptr)
        {
            // With a minimum of 1 and three names, 2.6 has offset 1.6 and takes name 1, 0.5 has
            // offset -0.5 and takes name 0, and 4 has offset 3 and takes none. A NaN fails both
            // comparisons.
            const double offset = value - m_min;
            // Truncated toward zero; values far outside give no index.
            if (offset > -1.0 && offset < static_cast<double>(CFArrayGetCount(m_valueStrings)))
            {
                const CFIndex index = static_cast<CFIndex>(offset);
                // The array keeps ownership of the entry, so it is not released here. An entry
                // that is not a string is ignored and the unit's own conversion is tried.
                CFTypeRef name = CFArrayGetValueAtIndex(m_valueStrings, index);
                if (name != nullptr && CFGetTypeID(name) == CFStringGetTypeID())
                    text = Copy(TextOf(static_cast<CFStringRef>(name)));
            }
        }
        if (text == nullptr)
        {
            // The record holds a pointer to this local, so it has to stay in scope until the
            // property has been read.
            const AudioUnitParameterValue floatValue = static_cast<AudioUnitParameterValue>(value);
            AudioUnitParameterStringFromValue record{m_owner.m_id, &floatValue, nullptr};
            UInt32 size = sizeof(record);
            if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global,
                                     m_owner.m_id, &record, &size) == noErr &&
                record.outString != nullptr)
            {
                text = Copy(TextOf(record.outString));
                // The string handed out by the read belongs to the caller and is released once its
                // text is copied.
                CFRelease(record.outString);
            }
        }
    }
    if (text == nullptr)
        DataModel::Objects::ParamValueToText(value, text, m_type);
}

bool CAUHostParamAdapter::CAUParamInfoAdapter::TextToValue(const char* text, double& value) const
{
    AudioUnit unit = m_owner.m_unit;
    if (unit == nullptr || text == nullptr)
        return false;
    // Null when the text is not valid UTF-8; the unit is then not asked and the default conversion
    // at the end decides.
    CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    AudioUnitParameterValueFromString record{m_owner.m_id, string, 0.0f};
    UInt32 size = sizeof(record);
    const bool converted = string != nullptr &&
                           AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueFromString,
                                                kAudioUnitScope_Global, m_owner.m_id, &record, &size) == noErr;
    if (string != nullptr)
        CFRelease(string);
    if (converted)
    {
        value = record.outValue;
        return true;
    }
    return DataModel::Objects::ParamTextToValue(text, value, m_type);
}

DataModel::Objects::IParamValueToText* CAUHostParamAdapter::CAUParamInfoAdapter::Clone() const
{
    // The copy refers to the same owner as the original, so it must not outlive that adapter. The
    // mapper made by the constructor is replaced by a clone below.
    CAUParamInfoAdapter* copy = new CAUParamInfoAdapter(m_owner);
    copy->m_unit = m_unit;
    copy->m_min = m_min;
    copy->m_max = m_max;
    copy->m_default = m_default;
    copy->m_type = m_type;
    copy->m_mapper.reset(m_mapper->Clone());
    // Retained for the copy, because each description releases the names in its destructor.
    if (m_valueStrings != nullptr)
        copy->m_valueStrings = static_cast<CFArrayRef>(CFRetain(m_valueStrings));
    return copy;
}

// ---------------------------------------------------------------------------
// One parameter

CAUHostParamAdapter::CAUHostParamAdapter()
    : m_id(0), m_unit(nullptr), m_listener(nullptr), m_captured(false), m_info(*this)
{
}

// The listener holds a bare pointer to this adapter, so it has to be gone before the members are
// destroyed.
CAUHostParamAdapter::~CAUHostParamAdapter() { DisposeListener(); }

void CAUHostParamAdapter::DisposeListener()
{
    if (m_listener != nullptr)
        AUListenerDispose(m_listener);
    m_listener = nullptr;
}

void CAUHostParamAdapter::SetParameter(AudioUnit unit, AudioUnitParameterID id)
{
    // The old listener goes first, so that no event of the former parameter arrives once the
    // adapter stands for a new one.
    DisposeListener();
    m_unit = unit;
    m_id = id;
    if (unit == nullptr)
        return;
    AUEventListenerRef listener = nullptr;
    // Events arrive on the main run loop, at intervals of about 50 ms, and value changes closer
    // together than 50 ms may be merged. If no listener can be made, values can still be read and
    // set but nothing is announced.
    if (AUEventListenerCreate(&OnParameterEvent, this, GetCFRunLoopFromEventLoop(GetMainEventLoop()),
                              kCFRunLoopDefaultMode, 0.05f, 0.05f, &listener) == noErr)
    {
        m_listener = listener;
        // Each event type is subscribed to separately, and only for this one parameter, so the
        // callback need not check which parameter an event belongs to.
        for (AudioUnitEventType type : {kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_BeginParameterChangeGesture,
                                        kAudioUnitEvent_EndParameterChangeGesture})
        {
            AudioUnitEvent event;
            std::memset(&event, 0, sizeof(event));
            event.mEventType = type;
            event.mArgument.mParameter = {unit, id, kAudioUnitScope_Global, 0};
            AUEventListenerAddEventType(m_listener, nullptr, &event);
        }
    }
    // Reads the unit and the id through the owner, so both must be set before this call.
    m_info.UpdateInfo();
}

void CAUHostParamAdapter::OnParameterEvent(void* userData, void*, const AudioUnitEvent* event, UInt64,
                                           AudioUnitParameterValue)
{
    CAUHostParamAdapter* adapter = static_cast<CAUHostParamAdapter*>(userData);
    if (adapter == nullptr || event == nullptr)
        return;
    switch (event->mEventType)
    {
    case kAudioUnitEvent_ParameterValueChange:
        adapter->m_valueChangedEvent.Notify();
        break;
    case kAudioUnitEvent_BeginParameterChangeGesture:
        // Set before the event goes out, so a handler that asks IsCaptured sees the new state.
        // After BeginCapture the flag is already true and this changes nothing; for a gesture in
        // the unit's editor this is where it is set.
        adapter->m_captured.store(true);
        adapter->m_beginCaptureEvent.Notify();
        break;
    case kAudioUnitEvent_EndParameterChangeGesture:
        adapter->m_captured.store(false);
        adapter->m_endCaptureEvent.Notify();
        break;
    default:
        break;
    }
}

double CAUHostParamAdapter::GetValue() const
{
    if (m_unit == nullptr)
        return 0.0;
    // Stays 0 when the unit refuses the read, as the result code is not looked at.
    AudioUnitParameterValue value = 0.0f;
    AudioUnitGetParameter(m_unit, m_id, kAudioUnitScope_Global, 0, &value);
    return value;
}

void CAUHostParamAdapter::Notify(AudioUnitEventType type) const
{
    AudioUnitEvent event;
    std::memset(&event, 0, sizeof(event));
    event.mEventType = type;
    event.mArgument.mParameter = {m_unit, m_id, kAudioUnitScope_Global, 0};
    // No sending listener is named, so this adapter's own listener receives the event too; its
    // value and capture events depend on that.
    AUEventListenerNotify(nullptr, nullptr, &event);
}

void CAUHostParamAdapter::SetValue(double value)
{
    if (m_unit == nullptr)
        return;
    // An unordered comparison: a NaN never counts as a change.
    if (!(value < GetValue() || value > GetValue()))
        return;
    // The unit takes the value before anyone is told, so a listener that reads it back gets the
    // new one.
    AudioUnitSetParameter(m_unit, m_id, kAudioUnitScope_Global, 0, static_cast<AudioUnitParameterValue>(value), 0);
    Notify(kAudioUnitEvent_ParameterValueChange);
}

void CAUHostParamAdapter::BeginCapture()
{
    bool expected = false;
    // Only the call that turns the flag from false to true tells the unit. Captures do not nest:
    // begin, begin, end, end sends one begin and one end, and the first end closes the gesture.
    if (m_captured.compare_exchange_strong(expected, true))
        Notify(kAudioUnitEvent_BeginParameterChangeGesture);
}

void CAUHostParamAdapter::EndCapture()
{
    bool expected = true;
    // The listener sets the same flag, so this also ends a gesture that was begun in the unit's
    // own editor.
    if (m_captured.compare_exchange_strong(expected, false))
        Notify(kAudioUnitEvent_EndParameterChangeGesture);
}

// ---------------------------------------------------------------------------
// The list

CAUHostParamsAdapter::CAUHostParamsAdapter(AudioUnit unit)
{
    if (unit == nullptr)
        return;
    UInt32 size = 0;
    if (AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                                 nullptr) != noErr ||
        size < sizeof(AudioUnitParameterID))
        return;
    // Sized from the announced length and cut below to what was read: 12 bytes make three 4-byte
    // ids, and if the read returns 8, two remain.
    std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
    UInt32 read = static_cast<UInt32>(ids.size() * sizeof(AudioUnitParameterID));
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &read) !=
        noErr)
        return;
    ids.resize(read / sizeof(AudioUnitParameterID));
    for (AudioUnitParameterID id : ids)
    {
        // Held by pointer because the listener and the description both keep the adapter's
        // address; when the vector grows, only the pointers move.
        m_adapters.emplace_back(new CAUHostParamAdapter);
        m_adapters.back()->SetParameter(unit, id);
    }
}

void CAUHostParamsAdapter::Detach()
{
    // The adapters stay in the list with their descriptions, so references and indexes held
    // elsewhere remain valid, while the ids become 0.
    for (auto& adapter : m_adapters)
        adapter->SetParameter(nullptr, 0);
}

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel

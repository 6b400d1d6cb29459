/*
 * Works without any stored plain values: each value read or edit converts through the plug-in's
 * controller at the moment of the call. The collection's constructor reads the parameters, fills
 * the value entries and id maps, and connects each adapter to one entry, which host edits and
 * plug-in edits then share. The adapters only borrow the controller and the entry, while the
 * collection holds the counted reference. After Disconnect the adapters answer value queries with
 * zero, null or false and ignore value edits, but the ids and value entries stay readable.
 */
#include "audio/host/vst3/VST3Params.h"

#include "datamodel/objects/ValueToTextConverters.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace VST3Host {

using Steinberg::String128;
using Steinberg::Vst::IEditController;
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamID;

namespace {

constexpr int kTextUnits = 128;

Core::CCharString ToText(const Steinberg::char16* text)
{
    return Core::CCharString(Steinberg::Utf16ToUtf8(text, kTextUnits).c_str());
}

} // namespace

// ---------------------------------------------------------------------------
// Positions

double CVST3HostParamAdapter::CVST3PositionMapper::ValueToPosition(double value) const
{
    IEditController* controller = m_owner.m_controller;
    return controller != nullptr ? controller->plainParamToNormalized(m_owner.GetId(), value) : 0.0;
}

double CVST3HostParamAdapter::CVST3PositionMapper::PositionToValue(double position) const
{
    IEditController* controller = m_owner.m_controller;
    return controller != nullptr ? controller->normalizedParamToPlain(m_owner.GetId(), position) : 0.0;
}

DataModel::Objects::IParamPositionMapper* CVST3HostParamAdapter::CVST3PositionMapper::Clone() const
{
    // The copy refers to the same adapter, so it must not outlive it.
    return new CVST3PositionMapper(m_owner);
}

// ---------------------------------------------------------------------------
// The description

CVST3HostParamAdapter::CVST3ParamInfoAdapter::CVST3ParamInfoAdapter(const CVST3HostParamAdapter& owner)
    : m_owner(owner), m_mapper(owner)
{
}

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::TakeTexts(const ParameterInfo& info)
{
    m_name = ToText(info.title);
    m_unit = ToText(info.units);
    m_comment = m_name;
}

DataModel::Objects::EParamType CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetType() const
{
    // stepCount counts the steps between values, not the values: 1 means two states, 3 means four.
    const Steinberg::int32 steps = m_owner.m_paramInfo.stepCount;
    if (steps == 1)
        return DataModel::Objects::kParamTypeBoolean;
    if (steps >= 2)
        return DataModel::Objects::kParamTypeInteger;
    return DataModel::Objects::kParamTypeReal;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMin() const { return m_mapper.PositionToValue(0.0); }

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetDefault() const
{
    return m_mapper.PositionToValue(m_owner.m_paramInfo.defaultNormalizedValue);
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMax() const { return m_mapper.PositionToValue(1.0); }

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::ValueToText(double value, char*& text) const
{
    // Set first, so that each early return below leaves a defined result.
    text = nullptr;
    IEditController* controller = m_owner.m_controller;
    if (controller == nullptr)
        return;
    const ParamID id = m_owner.GetId();
    String128 display;
    std::memset(display, 0, sizeof(display));
    if (controller->getParamStringByValue(id, controller->plainParamToNormalized(id, value), display) ==
        Steinberg::kResultOk)
    {
        const std::string converted = Steinberg::Utf16ToUtf8(display, kTextUnits);
        // An empty text the plug-in reports as success stays null; the default text is used only
        // when the call fails.
        if (converted.empty())
            return;
        // The caller owns this array and must free it with delete[]; the extra char holds the
        // terminator.
        char* copy = new char[converted.size() + 1];
        std::memcpy(copy, converted.c_str(), converted.size() + 1);
        text = copy;
        return;
    }
    DataModel::Objects::ParamValueToText(value, text, GetType());
}

bool CVST3HostParamAdapter::CVST3ParamInfoAdapter::TextToValue(const char* text, double& value) const
{
    IEditController* controller = m_owner.m_controller;
    if (controller == nullptr)
        return false;
    const ParamID id = m_owner.GetId();
    String128 converted;
    Steinberg::Utf8ToUtf16(text, converted, kTextUnits);
    // The plug-in writes into a local, so a failed reading cannot disturb the caller's value.
    Steinberg::Vst::ParamValue normalized = 0.0;
    if (controller->getParamValueByString(id, converted, normalized) != Steinberg::kResultOk)
        return false;
    value = controller->normalizedParamToPlain(id, normalized);
    return true;
}

DataModel::Objects::IParamValueToText* CVST3HostParamAdapter::CVST3ParamInfoAdapter::Clone() const
{
    return new CVST3ParamInfoAdapter(m_owner);
}

// ---------------------------------------------------------------------------
// One parameter

CVST3HostParamAdapter::CVST3HostParamAdapter()
    : m_index(0), m_paramInfo(), m_controller(nullptr), m_captured(0), m_guard(0), m_info(*this), m_valueSink(nullptr)
{
}

// Takes no reference and does not own the sink; both must stay valid until Disconnect. UpdateInfo
// needs the controller and index, so they are set before it.
void CVST3HostParamAdapter::Connect(IEditController* controller, int index, std::atomic<double>* valueSink)
{
    m_controller = controller;
    m_index = index;
    UpdateInfo();
    m_valueSink = valueSink;
}

void CVST3HostParamAdapter::UpdateInfo()
{
    if (m_controller == nullptr)
        return;
    ParameterInfo info;
    std::memset(&info, 0, sizeof(info));
    m_controller->getParameterInfo(m_index, info);
    m_paramInfo = info;
    m_info.TakeTexts(info);
}

// The last description stays, so the name, unit and id can still be read.
void CVST3HostParamAdapter::Disconnect()
{
    m_controller = nullptr;
    m_valueSink = nullptr;
}

double CVST3HostParamAdapter::GetValue() const
{
    if (m_controller == nullptr)
        return 0.0;
    const ParamID id = GetId();
    return m_controller->normalizedParamToPlain(id, m_controller->getParamNormalized(id));
}

void CVST3HostParamAdapter::SetValue(double value)
{
    IEditController* controller = m_controller;
    if (controller == nullptr)
        return;
    const ParamID id = GetId();
    const double normalized = controller->plainParamToNormalized(id, value);
    // Compared in normalised form, so two plain values that the plug-in maps to the same position
    // count as no change.
    if (normalized == controller->getParamNormalized(id))
        return;
    // Stored before the controller is called: if the plug-in answers with performEdit, its
    // corrected value lands in the same entry afterwards and wins.
    if (m_valueSink != nullptr)
        m_valueSink->store(normalized, std::memory_order_release);
    // With the guard at 1, a performEdit from inside the call raises it to 2 and stays silent.
    // Back at 0, the notification below raises it to 1 and is the one that goes out.
    m_guard.fetch_add(1);
    controller->setParamNormalized(id, normalized);
    m_guard.fetch_sub(1);
    NotifyValueChangedGuarded();
}

void CVST3HostParamAdapter::SetValueFromHost(double value)
{
    IEditController* controller = m_controller;
    if (controller == nullptr)
        return;
    const ParamID id = GetId();
    const double normalized = controller->plainParamToNormalized(id, value);
    if (m_valueSink != nullptr)
        m_valueSink->store(normalized, std::memory_order_release);
    // Raised here too, so a plug-in's immediate answer is stored but not announced.
    m_guard.fetch_add(1);
    controller->setParamNormalized(id, normalized);
    m_guard.fetch_sub(1);
}

void CVST3HostParamAdapter::NotifyValueChangedGuarded()
{
    // fetch_add returns the old count, so only the caller that finds 0 notifies. The count drops
    // again in either case, otherwise later changes would stay silent.
    if (m_guard.fetch_add(1) + 1 == 1)
        m_valueChangedEvent.Notify();
    m_guard.fetch_sub(1);
}

void CVST3HostParamAdapter::BeginCapture()
{
    // A flag, not a count: begin, begin, end, end announces one begin and one end.
    if (m_captured.exchange(1) == 0)
        m_beginCaptureEvent.Notify();
}

void CVST3HostParamAdapter::EndCapture()
{
    if (m_captured.exchange(0) == 1)
        m_endCaptureEvent.Notify();
}

// ---------------------------------------------------------------------------
// The collection

CVST3HostParamsAdapter::CVST3HostParamsAdapter(IEditController* controller) : m_controller(controller), m_count(0)
{
    if (m_controller == nullptr)
        return;
    m_controller->addRef();
    const Steinberg::int32 count = m_controller->getParameterCount();
    m_count = count > 0 ? count : 0;
    // Sized once and never reallocated, because the adapters keep pointers into this array.
    m_values.reset(new std::atomic<double>[static_cast<std::size_t>(m_count)]);
    m_ids.assign(static_cast<std::size_t>(m_count), kNoParamId);
    int last = -1;
    for (int i = 0; i < m_count; ++i)
    {
        m_values[i].store(0.0);
        ParameterInfo info;
        std::memset(&info, 0, sizeof(info));
        // An unreadable index keeps the value 0.0 and kNoParamId and enters neither map.
        if (m_controller->getParameterInfo(i, info) != Steinberg::kResultOk)
            continue;
        if ((info.flags & ParameterInfo::kCanAutomate) != 0)
        {
            m_automatable[info.id] = i;
            last = i;
        }
        m_all[info.id] = i;
        m_ids[static_cast<std::size_t>(i)] = info.id;
        m_values[i].store(m_controller->getParamNormalized(info.id));
    }
    // With ten parameters of which 0, 3 and 6 are automatable, last is 6 and seven adapters are
    // made, beside ten values. With none automatable, last stays -1 and the size is 0.
    m_adapters.reserve(static_cast<std::size_t>(last + 1));
    for (int i = 0; i <= last; ++i)
    {
        // Allocated one by one, since the description inside each adapter refers back to its
        // address.
        m_adapters.emplace_back(new CVST3HostParamAdapter());
        m_adapters.back()->Connect(m_controller, i, &m_values[i]);
    }
}

CVST3HostParamsAdapter::~CVST3HostParamsAdapter() { Disconnect(); }

int CVST3HostParamsAdapter::FindAutomatableIndex(ParamID id) const
{
    const auto found = m_automatable.find(id);
    return found != m_automatable.end() ? found->second : -1;
}

void CVST3HostParamsAdapter::SetValueFromPlugin(ParamID id, double normalized)
{
    const auto entry = m_all.find(id);
    // Stored before the notification, so listeners find the new value in the entry. An unknown id
    // is ignored.
    if (entry != m_all.end())
        m_values[entry->second].store(normalized, std::memory_order_release);
    const int index = FindAutomatableIndex(id);
    if (index >= 0)
        m_adapters[static_cast<std::size_t>(index)]->NotifyValueChangedGuarded();
}

void CVST3HostParamsAdapter::Disconnect()
{
    // The adapters let go before the reference they rely on is released. A second call finds a
    // null controller and releases nothing.
    for (const std::unique_ptr<CVST3HostParamAdapter>& adapter : m_adapters)
        adapter->Disconnect();
    if (m_controller != nullptr)
    {
        m_controller->release();
        m_controller = nullptr;
    }
}

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel

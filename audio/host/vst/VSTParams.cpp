/*
 * Presents each parameter of an effect as a data-model object that asks the plug-in directly for
 * values and texts. Edits and gestures go out through the host callback, which finds the adapter
 * again by its index and calls the matching Notify method; only those methods fire the events.
 */
#include "audio/host/vst/VSTParams.h"

#include "datamodel/objects/ValueToTextConverters.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

namespace {

// Names, units and display texts come in buffers of this size.
constexpr int kParamTextBytes = 256;

// The plug-in's text for the opcode; a text the plug-in leaves without its
// terminating zero is cut at the buffer's end.
Core::CCharString AskText(AEffect* effect, VstInt32 opcode, int index)
{
    char text[kParamTextBytes];
    std::memset(text, 0, sizeof(text));
    effect->dispatcher(effect, opcode, index, 0, text, 0.0f);
    text[sizeof(text) - 1] = '\0';
    return Core::CCharString(text);
}

} // namespace

CVSTHostParamAdapter::CVSTParamInfoAdapter::CVSTParamInfoAdapter(const CVSTHostParamAdapter& owner)
    : m_owner(owner), m_name(AskText(owner.m_effect, effGetParamName, owner.m_index)),
      m_unit(AskText(owner.m_effect, effGetParamLabel, owner.m_index)),
      m_mapper(DataModel::Objects::kParamTypeReal, 0.0, 1.0)
{
}

// The copy refers to the same owner, so it must not outlive that parameter adapter. The event is
// not copied: the new description starts with one of its own.
CVSTHostParamAdapter::CVSTParamInfoAdapter::CVSTParamInfoAdapter(const CVSTParamInfoAdapter& other)
    : IConstObjectInfo(), IConstParamInfo(), IParamValueToText(), m_owner(other.m_owner), m_name(other.m_name),
      m_unit(other.m_unit), m_comment(other.m_comment), m_mapper(other.m_mapper)
{
}

void CVSTHostParamAdapter::CVSTParamInfoAdapter::ValueToText(double value, char*& text) const
{
    AEffect* effect = m_owner.m_effect;
    // Both sides are compared as floats because the plug-in holds floats: 0.1 as a double differs
    // from the widened 0.1f, yet both convert to the same float.
    if (effect != nullptr && static_cast<float>(value) == static_cast<float>(m_owner.GetValue()))
    {
        const Core::CCharString display = AskText(effect, effGetParamDisplay, m_owner.m_index);
        if (display.GetLength() > 0)
        {
            // The text leaves as a new[] array for the caller to delete; the extra byte holds the
            // terminating zero.
            char* copy = new char[display.GetLength() + 1];
            std::memcpy(copy, display.GetString(), static_cast<std::size_t>(display.GetLength()) + 1);
            text = copy;
            return;
        }
    }
    DataModel::Objects::ParamValueToText(value, text, DataModel::Objects::kParamTypeReal);
}

bool CVSTHostParamAdapter::CVSTParamInfoAdapter::TextToValue(const char* text, double& value) const
{
    return DataModel::Objects::ParamTextToValue(text, value, DataModel::Objects::kParamTypeReal);
}

DataModel::Objects::IParamValueToText* CVSTHostParamAdapter::CVSTParamInfoAdapter::Clone() const
{
    return new CVSTParamInfoAdapter(*this);
}

// m_info asks the plug-in for texts while it is built, using m_effect and m_index, so both must
// stay declared before it in the class.
CVSTHostParamAdapter::CVSTHostParamAdapter(AEffect* effect, audioMasterCallback host, int index)
    : m_index(index), m_effect(effect), m_host(host), m_captured(false), m_info(*this)
{
}

double CVSTHostParamAdapter::GetValue() const { return m_effect->getParameter(m_effect, m_index); }

void CVSTHostParamAdapter::SetValue(double value)
{
    const float converted = static_cast<float>(value);
    if (converted == m_effect->getParameter(m_effect, m_index))
        return;
    // The plug-in gets the value before the callback is told, so listeners that call GetValue
    // already read the new one.
    m_effect->setParameter(m_effect, m_index, converted);
    m_host(m_effect, audioMasterAutomate, m_index, 0, nullptr, converted);
}

void CVSTHostParamAdapter::BeginCapture()
{
    // The exchange lets just one of several simultaneous callers announce the gesture. The event
    // itself fires in NotifyBeginEdit, when the callback answers.
    if (m_captured.exchange(true))
        return;
    m_host(m_effect, audioMasterBeginEdit, m_index, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::EndCapture()
{
    if (!m_captured.exchange(false))
        return;
    m_host(m_effect, audioMasterEndEdit, m_index, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::NotifyValueChanged() { m_valueChangedEvent.Notify(); }

void CVSTHostParamAdapter::NotifyBeginEdit()
{
    // Stored without a test because the gesture may have begun in the plug-in, with the flag still
    // false; a BeginCapture during it then announces nothing.
    m_captured.store(true);
    m_beginCaptureEvent.Notify();
}

void CVSTHostParamAdapter::NotifyEndEdit()
{
    m_captured.store(false);
    m_endCaptureEvent.Notify();
}

CVSTHostParamsAdapter::CVSTHostParamsAdapter(AEffect* effect, audioMasterCallback host)
    : TCollection(effect->numParams > 0 ? effect->numParams : 0)
{
    // The position in the collection must equal the plug-in's parameter index, since the callback
    // looks adapters up by it. A negative numParams gives an empty collection.
    for (int i = 0; i < GetCount(); ++i)
        SetItem(i, new CVSTHostParamAdapter(effect, host, i));
}

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel

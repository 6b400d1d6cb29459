/*
 * Keeps a parameter's value in its own units and translates it to and from the host's signed
 * 32-bit control range. Changes from the plug-in side go through the adapter to the process and
 * then to the listeners, while changes from the host reach only the listeners. Both directions
 * share one conversion pair, which goes through a position of 0 to 1, shaped by the setting when
 * there is one. The control class uses the same pair for its defaults and for the texts the host
 * shows or parses.
 */
#include "formats/rtas/RTASParamAdapter.h"

#include "audio/plugin/ValueConversions.h"
#include "foundation/utilities/TextShortening.h"

#include <cmath>

namespace TavrelExt {
namespace RTASPlugin {

using Tavrel::Core::CCharString;
using Tavrel::DataModel::Objects::EParamType;

namespace {

const double kControlSpan = 4294967295.0;
const double kControlOffset = 2147483648.0;

// The travel of a value when no setting is given: its position between the
// positions of the minimum and the maximum.
double LinearTravel(const IConstParamInfo& info, double value)
{
    const double low = info.GetMin();
    const double high = info.GetMax();
    // Equal limits would divide by zero, so such a parameter stays at position 0. Reversed limits
    // work: 2.5 between 10 and 0 gives 0.75. The result may leave 0 to 1; NormalizedToControl
    // limits it.
    if (!(high != low))
        return 0.0;
    return (value - low) / (high - low);
}

// Copies at most `length` characters and then writes the terminator, so the buffer must hold
// `length` + 1 bytes.
void CopyToHost(const CCharString& text, char* buffer, int32_t length)
{
    if (buffer == nullptr || length < 1)
        return;
    const char* source = text.GetString();
    int32_t count = 0;
    for (; count < length && source[count] != '\0'; ++count)
        buffer[count] = source[count];
    buffer[count] = '\0';
}

} // namespace

int32_t NormalizedToControl(double t)
{
    // Written as a negated test so that a NaN also becomes 0 and never reaches the integer cast.
    if (!(t > 0.0))
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;
    // Adding 0.5 before the floor rounds to the nearest step: 0 gives -2147483648, 0.5 gives 0 and
    // 1 gives 2147483647.
    return static_cast<int32_t>(std::floor(kControlSpan * t - kControlOffset + 0.5));
}

double ControlToNormalized(int32_t control)
{
    // In 64 bits: the lowest control value plus the offset does not fit 32.
    return static_cast<double>(static_cast<int64_t>(control) + 2147483648LL) / kControlSpan;
}

// ---------------------------------------------------------------------------
// CRTASParamAdapter

CRTASParamAdapter::CRTASParamAdapter()
    : m_controlIndex(0), m_process(nullptr), m_setting(nullptr), m_captured(false), m_value(0.0)
{
}

CRTASParamAdapter::~CRTASParamAdapter() = default;

// Starts the value at the default without telling the process or the listeners.
void CRTASParamAdapter::SetInfo(const IConstParamInfo& info)
{
    m_info.CopyFrom(info);
    m_value.store(m_info.GetDefault());
}

int32_t CRTASParamAdapter::ValueToControl(double value) const
{
    const double t = m_setting != nullptr ? Tavrel::Audio::Plugin::ParamValueToControl(m_info, *m_setting, value)
                                          : LinearTravel(m_info, value);
    return NormalizedToControl(t);
}

double CRTASParamAdapter::ControlToValue(int32_t control) const
{
    const double t = ControlToNormalized(control);
    if (m_setting != nullptr)
        return Tavrel::Audio::Plugin::ControlToParamValue(m_info, *m_setting, t);
    return m_info.GetMin() + (m_info.GetMax() - m_info.GetMin()) * t;
}

// The value is stored before the process and the listeners are told, so whoever reads it back
// during those calls sees the new one. An unchanged value stops here, which also ends loops
// between listeners that set each other.
void CRTASParamAdapter::SetValue(double value)
{
    if (value == m_value.load())
        return;
    m_value.store(value);
    if (m_process != nullptr)
        m_process->SetControlValue(GetControlIndex(), ValueToControl(value));
    m_valueChangedEvent.Notify();
}

void CRTASParamAdapter::SetOutputValue(double value)
{
    if (value == m_value.load())
        return;
    m_value.store(value);
    if (m_process != nullptr)
        m_process->UpdateControlValue(GetControlIndex(), ValueToControl(value));
    m_valueChangedEvent.Notify();
}

// Compares in control steps, not in parameter units, so a control that matches the current value
// does not replace it with a rounded one. On a linear 0 to 1 range, 0.25 becomes -1073741824,
// which would read back as about 0.25000000006.
void CRTASParamAdapter::SetHostValue(int32_t control)
{
    if (control == ValueToControl(m_value.load()))
        return;
    m_value.store(ControlToValue(control));
    m_valueChangedEvent.Notify();
}

// The exchange lets only the first of repeated calls touch the control. Captures are not counted:
// one EndCapture releases the control however many begins came before it.
void CRTASParamAdapter::BeginCapture()
{
    bool expected = false;
    if (!m_captured.compare_exchange_strong(expected, true))
        return;
    if (m_process != nullptr)
        m_process->TouchControl(GetControlIndex());
    m_beginCaptureEvent.Notify();
}

void CRTASParamAdapter::EndCapture()
{
    bool expected = true;
    if (!m_captured.compare_exchange_strong(expected, false))
        return;
    if (m_process != nullptr)
        m_process->ReleaseControl(GetControlIndex());
    m_endCaptureEvent.Notify();
}

// ---------------------------------------------------------------------------
// CRTASPluginControl

CRTASPluginControl::CRTASPluginControl(CRTASParamAdapter& adapter, bool isOutput)
    : m_adapter(adapter), m_isOutput(isOutput), m_defaultValue(adapter.GetInfo().GetDefault())
{
    // Needs the adapter's info to be set already, since both the default and its conversion come
    // from it.
    SetValue(m_adapter.ValueToControl(m_defaultValue));
}

CRTASPluginControl::~CRTASPluginControl() = default;

void CRTASPluginControl::SetDefaultValue(double value)
{
    m_defaultValue = value;
    SetValue(m_adapter.ValueToControl(value));
}

int32_t CRTASPluginControl::GetStepsCount() const
{
    const IConstParamInfo& info = m_adapter.GetInfo();
    switch (info.GetType())
    {
    case Tavrel::DataModel::Objects::kParamTypeBoolean:
    case Tavrel::DataModel::Objects::kParamTypeTrigger:
        return 2;
    case Tavrel::DataModel::Objects::kParamTypeInteger:
    {
        // Both ends count: -5 to 5 gives 11 steps. The limit is tested before the cast, as a
        // larger double would not fit the result.
        const double steps = std::floor(std::fabs(info.GetMax() - info.GetMin()) + 1.0);
        return steps < 2147483647.0 ? static_cast<int32_t>(steps) : 2147483647;
    }
    default:
        return 1024;
    }
}

bool CRTASPluginControl::IsContinuous() const
{
    switch (m_adapter.GetInfo().GetType())
    {
    case Tavrel::DataModel::Objects::kParamTypeBoolean:
    case Tavrel::DataModel::Objects::kParamTypeInteger:
    case Tavrel::DataModel::Objects::kParamTypeTrigger:
        return false;
    default:
        return true;
    }
}

// On failure `*value` is left untouched. A number outside the range is not refused: without a
// setting, 150 on a 0 to 100 parameter gives the highest control value.
bool CRTASPluginControl::TextToControlValue(const char* text, int32_t* value) const
{
    if (text == nullptr || value == nullptr)
        return false;
    double parsed = 0.0;
    // A text the converter does not understand leaves the value alone and
    // tells the library so.
    if (!m_adapter.GetInfo().GetValueToText().TextToValue(text, parsed) || std::isnan(parsed))
        return false;
    *value = m_adapter.ValueToControl(parsed);
    return true;
}

void CRTASPluginControl::WriteName(char* name, int32_t length) const
{
    if (name == nullptr || length < 1)
        return;
    // The prefix takes four characters, so it is used only when at least nine remain for the name.
    CCharString text(m_isOutput && length >= 13 ? "OUT:" : "");
    text.Append(m_adapter.GetInfo().GetName());
    CopyToHost(Tavrel::CoreUtilities::ShortenText(text, length, false), name, length);
}

void CRTASPluginControl::WriteValueText(char* text, int32_t length, int32_t value) const
{
    if (text == nullptr || length < 1)
        return;
    const IConstParamInfo& info = m_adapter.GetInfo();
    char* converted = nullptr;
    info.GetValueToText().ValueToText(m_adapter.ControlToValue(value), converted);
    CCharString shown;
    shown.Attach(converted);
    const char* unit = info.GetUnit();
    // The unit is joined before shortening, so number and unit together must fit `length`: "-6.0"
    // with the unit "dB" becomes "-6.0 dB", seven characters.
    if (unit != nullptr && unit[0] != '\0')
    {
        shown.Append(" ");
        shown.Append(unit);
    }
    CopyToHost(Tavrel::CoreUtilities::ShortenText(shown, length, false), text, length);
}

} // namespace RTASPlugin
} // namespace TavrelExt

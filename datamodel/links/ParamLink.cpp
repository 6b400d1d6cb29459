/*
 * Drives a target parameter from a source parameter, in one direction only. Update reads the
 * source, decides whether it moved and writes the target; Transfer here only computes the mapped
 * value. Option setters and changes of the target's description send the value again, unless
 * m_triggerOnModify restricts writes to real source changes.
 */
#include "datamodel/links/ParamLink.h"

#include <cmath>

#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

// Equal, or either is not a number: in both cases the source did not move.
bool IsSameValue(double a, double b) { return a == b || std::isnan(a) || std::isnan(b); }

} // namespace

CCaptureParamLink::CCaptureParamLink(SourceParam* source, TargetParam* target)
    : TCaptureObjectLink(source, target),
      m_function(Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance(), false),
      m_reverse(false),
      m_normalized(false),
      m_diffMode(false),
      m_previousSourceValue(0.0),
      m_infoCommand(this, &CCaptureParamLink::OnTargetInfoChanged)
{
    // The template stored the target with its own hooks; the description
    // command is connected here.
    if (m_target != nullptr)
        m_target->GetInfo().GetInfoChangedEvent().Connect(m_infoCommand);
}

CCaptureParamLink::~CCaptureParamLink()
{
    // Done here because a base destructor no longer reaches this class's OnTargetChanging, and
    // m_infoCommand is about to be destroyed.
    if (m_target != nullptr)
        m_target->GetInfo().GetInfoChangedEvent().DisconnectAll(&m_infoCommand);
}

double CCaptureParamLink::Transfer(double x) const
{
    // Both ends must be set; Update checks them before calling.
    const IConstParamInfo& sourceInfo = m_source->GetInfo();
    const IConstParamInfo& targetInfo = m_target->GetInfo();
    const Math::IFunction& f = *m_function.Get();
    if (m_normalized)
    {
        const double n = Math::FunctionsLibrary::Normalize(x, sourceInfo.GetMin(), sourceInfo.GetMax());
        double y = f.Evaluate(n);
        if (m_reverse)
            y = 1.0 - y;
        return Math::FunctionsLibrary::Denormalize(y, targetInfo.GetMin(), targetInfo.GetMax());
    }
    const double y = f.Evaluate(x);
    // With a target range of 10..50, y = 20 is mirrored to 50 - 20 + 10 = 40.
    return m_reverse ? targetInfo.GetMax() - y + targetInfo.GetMin() : y;
}

void CCaptureParamLink::Update()
{
    if (m_source == nullptr)
        return;
    const double value = m_source->GetValue();
    const double previous = m_previousSourceValue;
    // A NaN is recorded but not written, and the first number after it is only recorded too.
    if (m_triggerOnModify && IsSameValue(value, previous))
    {
        m_previousSourceValue = value;
        return;
    }
    // The previous value is taken over before the write, so that a
    // notification that comes back through the target during the write
    // measures its difference from this value.
    m_previousSourceValue = value;
    if (m_target == nullptr)
        return;
    // With the identity function, previous 4, value 6 and a target at 10, the target gets 12;
    // reversed, it gets 8, since the range limits cancel out.
    if (m_diffMode)
        m_target->SetValue(Transfer(value) - Transfer(previous) + m_target->GetValue());
    else
        m_target->SetValue(Transfer(value));
}

void CCaptureParamLink::UpdateUnlessTriggerOnModify()
{
    if (!m_triggerOnModify)
        Update();
}

void CCaptureParamLink::SetFunction(Math::IFunction const* function, bool owned)
{
    if (function == nullptr)
        return;
    // Null was turned away above, so Transfer can use the function unchecked.
    m_function.Set(function, owned);
    UpdateUnlessTriggerOnModify();
}

void CCaptureParamLink::SetResponseCurve(EParamValueCurve curve)
{
    const Math::IFunction* function = nullptr;
    const Math::IFunction* inverse = nullptr;
    GetResponseCurveFunctions(curve, function, inverse);
    // The inverse is dropped because nothing is mapped back to the source.
    SetFunction(function, false);
}

void CCaptureParamLink::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    UpdateUnlessTriggerOnModify();
}

void CCaptureParamLink::SetDiffMode(bool diffMode)
{
    if (diffMode == m_diffMode)
        return;
    m_diffMode = diffMode;
    if (!diffMode)
        UpdateUnlessTriggerOnModify();
}

void CCaptureParamLink::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    UpdateUnlessTriggerOnModify();
    m_reverseChangedEvent.Notify();
}

void CCaptureParamLink::OnEnabled()
{
    // Sets the base for the first difference: enabled at 7, a move to 9 counts as 2, not as 9 from
    // the initial 0.0.
    if (m_source != nullptr)
        m_previousSourceValue = m_source->GetValue();
}

void CCaptureParamLink::OnTargetChanging()
{
    // Has to run while m_target is still the old target, or the command would stay connected to
    // its description.
    if (m_target != nullptr)
        m_target->GetInfo().GetInfoChangedEvent().DisconnectAll(&m_infoCommand);
}

void CCaptureParamLink::OnTargetChanged()
{
    if (m_target != nullptr)
        m_target->GetInfo().GetInfoChangedEvent().Connect(m_infoCommand);
}

void CCaptureParamLink::OnTargetInfoChanged()
{
    // The target's range enters the mapping when normalised or reversed: a normalised 0.5 means 5
    // in 0..10 but 10 in 0..20.
    if (!m_triggerOnModify)
        OnSourceValueChanged();
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

/*
 * Presents a math constant as a read-only parameter by evaluating it on each read. The events and
 * the captured flag are only exposed here; derived classes drive them.
 */
#include "datamodel/capture/ConstantParam.h"

#include "math/Constants.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

// A null constant forces ownership whatever the flag says, because the replacement is made here
// and has no other owner.
CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(Math::IConstant const* constant, bool owned)
    : m_info(kParamTypeReal, 0.0, 0.0, 0.0),
      m_constant(constant != nullptr ? constant : new Math::CConstant(0.0), constant != nullptr ? owned : true),
      m_captured(false)
{
}

// Members go in reverse order: the events, then the constant (when owned),
// then the description.
CConstantToCaptureParamAdapter::~CConstantToCaptureParamAdapter() = default;

Core::IEventProvider& CConstantToCaptureParamAdapter::GetValueChangedEvent() const
{
    return m_valueChangedEvent;
}

double CConstantToCaptureParamAdapter::GetValue() const
{
    // Evaluated on each call, so two reads may differ without a value-changed event in between.
    return m_constant.Get()->Evaluate();
}

const IConstParamInfo& CConstantToCaptureParamAdapter::GetInfo() const
{
    return m_info;
}

CParamInfo& CConstantToCaptureParamAdapter::GetInfo()
{
    return m_info;
}

Core::IEventProvider& CConstantToCaptureParamAdapter::GetBeginCaptureEvent() const
{
    return m_beginCaptureEvent;
}

Core::IEventProvider& CConstantToCaptureParamAdapter::GetEndCaptureEvent() const
{
    return m_endCaptureEvent;
}

bool CConstantToCaptureParamAdapter::IsCaptured() const
{
    // Starts false and is not changed by this class; a derived class sets it along with its
    // gesture events.
    return m_captured;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

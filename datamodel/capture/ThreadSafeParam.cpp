/*
 * Keeps a clamped value and its gesture flag in atomics. Events fire synchronously on the thread
 * that called the setter or gesture method, so listeners must be ready to run there.
 */
#include "datamodel/capture/ThreadSafeParam.h"

#include <cmath>

namespace Tavrel {
namespace DataModel {
namespace Objects {

// No command is connected to the description: a changed range takes effect at the next SetValue,
// not at once.
CMTCaptureParam::CMTCaptureParam()
    : m_info(kParamTypeReal, 0.0, 0.0, 0.0, nullptr, nullptr, nullptr, nullptr, nullptr),
      m_value(0.0),
      m_captured(false)
{
}

CMTCaptureParam::~CMTCaptureParam() = default;

Core::IEventProvider& CMTCaptureParam::GetValueChangedEvent() const { return m_valueChangedEvent; }

double CMTCaptureParam::GetValue() const { return m_value.load(std::memory_order_acquire); }

const IConstParamInfo& CMTCaptureParam::GetInfo() const { return m_info; }

CParamInfo& CMTCaptureParam::GetInfo() { return m_info; }

void CMTCaptureParam::SetValue(double value)
{
    // A NaN is no value: the stored one stays, as for CCaptureParam.
    if (std::isnan(value))
        return;
    double lo = m_info.GetMin();
    double hi = m_info.GetMax();
    double x = (lo > value) ? lo : value;
    // The maximum is applied last and wins: over 0..1, 1.5 gives 1; with minimum 5 and maximum 2,
    // 3 becomes 5, then 2.
    x = (x < hi) ? x : hi;
    if (x != m_value.load(std::memory_order_relaxed))
    {
        // Release pairs with the acquire in GetValue: a thread that reads this value also sees
        // what the writer wrote before it.
        m_value.store(x, std::memory_order_release);
        m_valueChangedEvent.Notify();
    }
}

void CMTCaptureParam::BeginCapture()
{
    bool expected = false;
    // Test and set in one step: of several simultaneous callers only one finds false and notifies.
    if (m_captured.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        m_beginCaptureEvent.Notify();
}

void CMTCaptureParam::EndCapture()
{
    bool expected = true;
    if (m_captured.compare_exchange_strong(expected, false, std::memory_order_acq_rel))
        m_endCaptureEvent.Notify();
}

Core::IEventProvider& CMTCaptureParam::GetBeginCaptureEvent() const { return m_beginCaptureEvent; }

Core::IEventProvider& CMTCaptureParam::GetEndCaptureEvent() const { return m_endCaptureEvent; }

bool CMTCaptureParam::IsCaptured() const { return m_captured.load(std::memory_order_acquire); }

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

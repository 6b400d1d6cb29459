/*
 * Carries a source parameter's value and gesture state to the proxy's listeners through atomic
 * flags. The constructor hooks commands onto the source's events and starts the timer; each tick
 * then compares the flagged state with the published one and fires the difference. The writable
 * proxy bypasses the timer: it calls the source directly, updates the same published state and
 * fires at once, so that the next tick finds nothing left to announce.
 */
#include "datamodel/proxies/ParamTimerProxy.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

// What a proxy without a source describes.
const CParamInfo& EmptyParamInfo()
{
    // One shared instance, built on first use, so that the returned reference outlives any single
    // proxy.
    static const CParamInfo info;
    return info;
}

} // namespace

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(SourceParam* source,
                                                           System::ITimerProvider* timerProvider)
    : m_captured(false),
      m_sourceCaptured(false),
      m_stale(false),
      m_cachedValue(source != nullptr ? source->GetValue() : 0.0),
      m_source(source),
      m_timerProvider(timerProvider),
      m_valueChangedCommand(nullptr),
      m_timerCommand(nullptr),
      m_beginCaptureCommand(nullptr),
      m_endCaptureCommand(nullptr),
      m_active(true),
      m_refreshTime(kDefaultRefreshTimeMs),
      m_updateEnabled(true),
      m_polling(false)
{
    if (m_source != nullptr)
    {
        m_beginCaptureCommand =
            new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnSourceBeginCapture);
        m_endCaptureCommand =
            new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnSourceEndCapture);
        m_valueChangedCommand =
            new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnSourceValueChanged);
        m_source->GetBeginCaptureEvent().Connect(m_beginCaptureCommand);
        m_source->GetEndCaptureEvent().Connect(m_endCaptureCommand);
        m_source->GetValueChangedEvent().Connect(m_valueChangedCommand);
    }
    if (m_timerProvider != nullptr)
    {
        m_timerCommand =
            new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnRefreshTimer);
        m_timerProvider->StartTimer(kDefaultRefreshTimeMs, m_timerCommand);
    }
    // Both flags start equal, so a gesture already under way at construction is not announced as
    // new by the first tick.
    const bool captured = m_source != nullptr && m_source->IsCaptured();
    m_captured.store(captured);
    m_sourceCaptured.store(captured);
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy()
{
    // The commands hold a pointer to this proxy, so they are taken off the source and the timer
    // before its members go away.
    if (m_source != nullptr)
    {
        m_source->GetBeginCaptureEvent().Disconnect(m_beginCaptureCommand, true);
        m_source->GetEndCaptureEvent().Disconnect(m_endCaptureCommand, true);
        m_source->GetValueChangedEvent().Disconnect(m_valueChangedCommand, true);
    }
    if (m_timerProvider != nullptr && m_timerCommand != nullptr)
    {
        m_timerProvider->StopTimer(m_timerCommand, true);
        m_timerCommand = nullptr;
    }
}

const IConstParamInfo& CConstCaptureParamTimerProxy::GetInfo() const
{
    if (m_source == nullptr)
        return EmptyParamInfo();
    // The const reference selects the source's const overload; m_source points to a non-const
    // object even inside a const method.
    const SourceParam& source = *m_source;
    return source.GetInfo();
}

const IConstParamInfo& CConstCaptureParamTimerProxy::GetInfo()
{
    if (m_source == nullptr)
        return EmptyParamInfo();
    return m_source->GetInfo();
}

void CConstCaptureParamTimerProxy::SetRefreshTime(int ms)
{
    if (ms < kMinimumRefreshTimeMs)
        ms = kMinimumRefreshTimeMs;
    if (m_timerProvider != nullptr)
    {
        if (m_timerCommand != nullptr)
            m_timerProvider->StopTimer(m_timerCommand, true);
        m_timerCommand =
            new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnRefreshTimer);
        m_timerProvider->StartTimer(ms, m_timerCommand);
    }
    // Stores the period after raising it, so SetRefreshTime(0) makes GetRefreshTime return 1.
    // Without a timer provider this is the only effect.
    m_refreshTime = ms;
}

void CConstCaptureParamTimerProxy::UpdateValue()
{
    Core::CAutoLock lock(m_lock);
    // Read once, so that the test here and the notification below follow the same mode even if
    // SetPolling is called in between.
    const bool polling = m_polling.load();
    // Returning while updates are off leaves the stale flag set, so the pending change is taken
    // over by the first update after they are enabled again.
    if (!(m_stale.load() || polling) || !m_updateEnabled || m_source == nullptr)
        return;
    // Cleared before the read: a change arriving afterwards sets it again and is picked up next
    // time. Clearing after the read could lose that change.
    m_stale.store(false);
    const double value = m_source->GetValue();
    const double cached = m_cachedValue.exchange(value);
    // Listeners run while m_lock is held, so EnableUpdate on another thread waits for them too.
    if (value != cached || !polling)
        m_valueChangedEvent.Notify();
}

void CConstCaptureParamTimerProxy::EnableUpdate(bool enable)
{
    Core::CAutoLock lock(m_lock);
    m_updateEnabled = enable;
}

void CConstCaptureParamTimerProxy::OnRefreshTimer()
{
    // The source handlers keep storing their flags during a pause, so the first tick after it
    // works from the latest state.
    if (!m_active.load())
        return;
    const bool captured = m_sourceCaptured.load();
    const bool wasCaptured = m_captured.exchange(captured);
    if (captured && !wasCaptured)
        m_beginCaptureEvent.Notify();
    UpdateValue();
    if (captured != wasCaptured && !m_captured.load())
        m_endCaptureEvent.Notify();
}

CCaptureParamTimerProxy::CCaptureParamTimerProxy(WritableSourceParam* source, System::ITimerProvider* timerProvider)
    : CConstCaptureParamTimerProxy(source, timerProvider), m_writableSource(source)
{
}

CCaptureParamTimerProxy::~CCaptureParamTimerProxy() = default;

void CCaptureParamTimerProxy::SetValue(double value)
{
    // Taken before the write, because the source's own notification may set the flag during
    // SetValue. A change that was already pending must still be announced, as the flag is cleared
    // below.
    const bool wasStale = m_stale.load();
    if (m_writableSource != nullptr)
        m_writableSource->SetValue(value);
    // Absorbs the source's notification of this write, then reads what it
    // kept: a change from elsewhere after this point flags the cache again
    // for the next tick.
    m_stale.store(false);
    const double held = m_writableSource != nullptr ? m_writableSource->GetValue() : value;
    const double cached = m_cachedValue.exchange(held);
    // With 0.5 cached, writing 2.0 to a source that clamps to 1.0 caches 1.0 and notifies. Writing
    // 2.0 again finds 1.0 on both sides and stays silent unless a change was pending.
    if (cached != held || wasStale)
        m_valueChangedEvent.Notify();
}

void CCaptureParamTimerProxy::BeginCapture()
{
    // Published before the source is called, so its listeners already see this proxy as captured.
    // Once the source's event has set m_sourceCaptured, the next tick finds both flags equal and
    // does not announce the gesture twice.
    const bool wasCaptured = m_captured.exchange(true);
    if (m_writableSource != nullptr)
        m_writableSource->BeginCapture();
    if (!wasCaptured)
        m_beginCaptureEvent.Notify();
}

void CCaptureParamTimerProxy::EndCapture()
{
    // The exchange tells whether a gesture was published; without one the source is still called,
    // but the proxy fires nothing.
    const bool wasCaptured = m_captured.exchange(false);
    if (m_writableSource != nullptr)
        m_writableSource->EndCapture();
    if (wasCaptured)
        m_endCaptureEvent.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

#pragma once

// Parameter timer proxies: mirrors of a parameter object that lives on
// another thread (the plug-in core's parameters and the filter's output
// values, written by host and audio threads), for the side where widgets,
// links and scripts run.
//
// The source's events only flag the cache (value stale, gesture pending);
// every tick of the proxy's timer takes the new state over and fires the
// proxy's own events, on the timer's thread. A gesture that began since the
// last tick is announced before the value it carries, one that ended after
// the last value; a gesture that began and ended between two ticks is not
// announced.
//
// Threads: the three source handlers store one atomic flag each and run on
// whichever thread fired the source's event. Ticks, UpdateValue and the
// proxy's events run on the timer provider's thread; UpdateValue reads the
// source there under the proxy's lock, so the source must store its value
// whole (the thread-safe captured parameter does). The writable proxy's
// SetValue, BeginCapture and EndCapture run on the caller's thread and call
// the source directly. The source and the timer provider must outlive the
// proxy.

#include <atomic>

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/proxies/CaptureObjectProxy.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/TimerProvider.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

class CConstCaptureParamTimerProxy
    : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<double, IConstParamInfo>>
{
public:
    typedef TIConstCaptureObject<double, IConstParamInfo> SourceParam;

    static constexpr int kDefaultRefreshTimeMs = 50;
    // The shortest timer period; 0 or negative periods are raised to it.
    static constexpr int kMinimumRefreshTimeMs = 1;

    // Takes the source's value and capture state and starts a 50 ms timer.
    // A null source gives a mirror of nothing: value 0, never captured, an
    // empty description. A null timer provider gives a proxy without timer,
    // refreshed only through OnRefreshTimer or UpdateValue.
    CConstCaptureParamTimerProxy(SourceParam* source, System::ITimerProvider* timerProvider);
    CConstCaptureParamTimerProxy(const CConstCaptureParamTimerProxy&) = delete;
    CConstCaptureParamTimerProxy& operator=(const CConstCaptureParamTimerProxy&) = delete;
    ~CConstCaptureParamTimerProxy() override;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    // The cached value, read whole without the lock.
    double GetValue() const override { return m_cachedValue.load(); }
    // The source's description; the proxy has none of its own.
    const IConstParamInfo& GetInfo() const override;
    const IConstParamInfo& GetInfo() override;
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    // The capture state the proxy has published.
    bool IsCaptured() const override { return m_captured.load(); }

    // IRefreshTime: replaces the timer with one of the new period. A period of
    // 0 or less is raised to the minimum.
    void SetRefreshTime(int ms) override;
    int GetRefreshTime() const override { return m_refreshTime; }

    // IProxyValueUpdate. In normal mode the source is re-read only after it
    // announced a change, and the proxy then always notifies (even when the
    // value came back to the cached one); in polling mode it is re-read every
    // time and only a real difference is notified.
    void UpdateValue() override;
    // Waits for a running UpdateValue; refreshes nothing at once.
    void EnableUpdate(bool enable) override;

    // One tick of the timer.
    virtual void OnRefreshTimer();

    // A paused proxy processes no ticks (values and gestures alike).
    void SetPaused(bool paused) { m_active.store(!paused); }
    bool IsPaused() const { return !m_active.load(); }
    void SetPolling(bool polling) { m_polling.store(polling); }
    bool IsPolling() const { return m_polling.load(); }

    // Source handlers, on the thread that fired the source's event.
    void OnSourceBeginCapture() { m_sourceCaptured.store(true); }
    void OnSourceEndCapture() { m_sourceCaptured.store(false); }
    void OnSourceValueChanged() { m_stale.store(true); }

protected:
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    std::atomic<bool> m_captured;
    std::atomic<bool> m_sourceCaptured;
    std::atomic<bool> m_stale;
    std::atomic<double> m_cachedValue;

private:
    SourceParam* m_source;
    System::ITimerProvider* m_timerProvider;
    Core::ICommand* m_valueChangedCommand;
    Core::ICommand* m_timerCommand;
    Core::ICommand* m_beginCaptureCommand;
    Core::ICommand* m_endCaptureCommand;
    std::atomic<bool> m_active;
    int m_refreshTime;
    System::CCriticalSection m_lock;
    bool m_updateEnabled;
    std::atomic<bool> m_polling;
};

// The writable mirror: writes and gestures go straight to the source, on the
// caller's thread, and are announced by the proxy at once.
class CCaptureParamTimerProxy
    : public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<double, IConstParamInfo>,
                                               TICaptureObject<double, IConstParamInfo>>,
      public CConstCaptureParamTimerProxy
{
public:
    typedef TICaptureObject<double, IConstParamInfo> WritableSourceParam;

    CCaptureParamTimerProxy(WritableSourceParam* source, System::ITimerProvider* timerProvider);
    ~CCaptureParamTimerProxy() override;

    void BeginCapture() override;
    void EndCapture() override;
    // Writes to the source, caches what the source holds afterwards (a
    // source that clamps or refuses the value keeps its own, and the proxy
    // shows that) and notifies when it differs from the cache or the cache
    // was stale. The source's own notification of this write is absorbed.
    void SetValue(double value) override;

private:
    WritableSourceParam* m_writableSource;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

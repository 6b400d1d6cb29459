#pragma once

// Timer proxies of capture objects: a mirror of a string, curve, surface or
// custom property that other threads change (the plug-in core's input and
// output objects, whose outputs the audio thread replaces), for the side
// where widgets, links and scripts run.
//
// The source is a value factory: its GetValue (CreateValue) hands out a new
// copy, taken under the source's own lock. The proxy's listeners on the
// source's events only set flags (value stale, gesture begun or ended): no
// lock, no allocation, no event, so the changing side pays nothing more. On
// each refresh tick the proxy hands the gesture over and drops a stale copy,
// in the order of the parameter timer proxy: a gesture that begins is
// announced before the value change of the same tick, one that ends after
// it; a gesture that begins and ends between two ticks is not announced.
// The copy is made again only when someone reads (GetValue), so any number
// of source changes between two ticks costs one event and at most one copy.
//
// Paused (SetPaused), ticks do nothing and the flags keep collecting; the
// next tick after resuming delivers them once. With updates disabled
// (EnableUpdate), ticks keep the old copy but still hand gestures over.
//
// The writable proxy's SetValue, BeginCapture and EndCapture go straight to
// the source on the calling thread and are announced at once; a change that
// the source announces during its own SetValue is absorbed, so the next tick
// does not announce it again.
//
// Threads: the listeners run on whichever thread changes the source. Ticks,
// GetValue, the writes and every listener of the proxy's events run on the
// thread on which the timer provider delivers ticks; the copy is touched on
// that thread only. The lock serialises UpdateValue (its notification runs
// with the lock held; it is recursive) with EnableUpdate, which may come from
// elsewhere. The source and the timer provider must outlive the proxy.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/capture/ValueFactory.h"
#include "datamodel/objects/DefaultValues.h"
#include "datamodel/proxies/CaptureObjectProxy.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Value.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/TimerProvider.h"

#include <atomic>
#include <type_traits>

namespace Tavrel {
namespace DataModel {

template <class T, class Info>
class TConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, Info>>
{
    static constexpr bool kIsText = std::is_same<T, const char*>::value;

public:
    typedef TIConstCaptureObjectFactory<T, Info> Source;
    typedef typename Core::TValueCopy<T>::Type CopyType;

    static constexpr int kDefaultRefreshTimeMs = 50;
    // The shortest period; 0 or negative periods are raised to it.
    static constexpr int kMinimumRefreshTimeMs = 1;

    // Connects to the source's begin-capture, end-capture and value-changed
    // events and starts a 50 ms timer; starts captured when the source is,
    // without announcing it. Without a timer provider the proxy refreshes
    // only through OnRefreshTimer and UpdateValue.
    TConstCaptureObjectTimerProxy(Source& source, System::ITimerProvider* timerProvider)
        : m_stale(false),
          m_captured(false),
          m_pendingCaptured(false),
          m_source(source),
          m_timerProvider(timerProvider),
          m_timerCommand(nullptr),
          m_valueListener(nullptr),
          m_beginListener(nullptr),
          m_endListener(nullptr),
          m_refreshActive(true),
          m_refreshTime(kDefaultRefreshTimeMs),
          m_updateEnabled(true)
    {
        m_beginListener = new Core::TCommand<TConstCaptureObjectTimerProxy>(
            this, &TConstCaptureObjectTimerProxy::OnSourceBeginCapture);
        m_endListener = new Core::TCommand<TConstCaptureObjectTimerProxy>(
            this, &TConstCaptureObjectTimerProxy::OnSourceEndCapture);
        m_valueListener = new Core::TCommand<TConstCaptureObjectTimerProxy>(
            this, &TConstCaptureObjectTimerProxy::OnSourceValueChanged);
        m_source.GetBeginCaptureEvent().Connect(m_beginListener);
        m_source.GetEndCaptureEvent().Connect(m_endListener);
        m_source.GetValueChangedEvent().Connect(m_valueListener);
        StartTimer(kDefaultRefreshTimeMs);
        const bool captured = m_source.IsCaptured();
        m_captured.store(captured);
        m_pendingCaptured.store(captured);
    }
    TConstCaptureObjectTimerProxy(const TConstCaptureObjectTimerProxy&) = delete;
    TConstCaptureObjectTimerProxy& operator=(const TConstCaptureObjectTimerProxy&) = delete;

    ~TConstCaptureObjectTimerProxy() override
    {
        m_source.GetBeginCaptureEvent().Disconnect(m_beginListener, true);
        m_source.GetEndCaptureEvent().Disconnect(m_endListener, true);
        m_source.GetValueChangedEvent().Disconnect(m_valueListener, true);
        StopTimer();
    }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }

    // The cached copy; an empty cache takes a new copy from the source
    // first. A source without text gives null (and is asked again next
    // time); one without an object gives its description's default.
    T GetValue() const override
    {
        if (!m_cache.HasValue())
            m_cache.Adopt(m_source.CreateValue());
        if constexpr (kIsText)
        {
            return m_cache.GetValue();
        }
        else
        {
            if (!m_cache.HasValue())
                return Objects::DefaultValueOf(m_source.GetInfo());
            return m_cache.GetValue();
        }
    }

    const Info& GetInfo() const override { return m_source.GetInfo(); }
    const Info& GetInfo() override { return m_source.GetInfo(); }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_captured.load(); }

    // Replaces the timer by one of the new period.
    void SetRefreshTime(int ms) override
    {
        if (ms < kMinimumRefreshTimeMs)
            ms = kMinimumRefreshTimeMs;
        StopTimer();
        StartTimer(ms);
        m_refreshTime = ms;
    }
    int GetRefreshTime() const override { return m_refreshTime; }

    // When the source changed and updates are enabled: drops the copy and
    // notifies (with the lock held). The next GetValue copies again.
    void UpdateValue() override
    {
        Core::CAutoLock guard(m_lock);
        if (!m_updateEnabled || !m_stale.exchange(false))
            return;
        m_cache.Clear();
        m_valueChangedEvent.Notify();
    }

    void EnableUpdate(bool enable) override
    {
        Core::CAutoLock guard(m_lock);
        m_updateEnabled = enable;
    }

    // One tick: a gesture that began is announced, the value refreshed, then
    // a gesture that ended announced, unless a value listener began a new
    // one meanwhile.
    virtual void OnRefreshTimer()
    {
        if (!m_refreshActive.load())
            return;
        const bool captured = m_pendingCaptured.load();
        const bool wasCaptured = m_captured.exchange(captured);
        if (captured && !wasCaptured)
            m_beginCaptureEvent.Notify();
        UpdateValue();
        if (captured != wasCaptured && !m_captured.load())
            m_endCaptureEvent.Notify();
    }

    // The pause switch: a paused proxy ignores its ticks.
    bool IsPaused() const { return !m_refreshActive.load(); }
    void SetPaused(bool paused) { m_refreshActive.store(!paused); }

    bool HasCachedValue() const { return m_cache.HasValue(); }

protected:
    // The source's three listeners: one flag each.
    void OnSourceValueChanged() { m_stale.store(true); }
    void OnSourceBeginCapture() { m_pendingCaptured.store(true); }
    void OnSourceEndCapture() { m_pendingCaptured.store(false); }

    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    std::atomic<bool> m_stale;
    std::atomic<bool> m_captured;
    std::atomic<bool> m_pendingCaptured;
    mutable Core::TValue<T, Core::CEventProvider> m_cache;

private:
    void StartTimer(int ms)
    {
        if (m_timerProvider == nullptr)
            return;
        m_timerCommand = new Core::TCommand<TConstCaptureObjectTimerProxy>(
            this, &TConstCaptureObjectTimerProxy::OnTimerCommand);
        m_timerProvider->StartTimer(ms, m_timerCommand);
    }
    void StopTimer()
    {
        if (m_timerProvider == nullptr || m_timerCommand == nullptr)
            return;
        m_timerProvider->StopTimer(m_timerCommand, true);
        m_timerCommand = nullptr;
    }
    void OnTimerCommand() { OnRefreshTimer(); }

    Source& m_source;
    System::ITimerProvider* m_timerProvider;
    Core::ICommand* m_timerCommand;
    Core::ICommand* m_valueListener;
    Core::ICommand* m_beginListener;
    Core::ICommand* m_endListener;
    std::atomic<bool> m_refreshActive;
    int m_refreshTime;
    System::CCriticalSection m_lock;
    bool m_updateEnabled;
};

template <class T, class Info>
class TCaptureObjectTimerProxy
    : public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<T, Info>, TICaptureObject<T, Info>>,
      public TConstCaptureObjectTimerProxy<T, Info>
{
public:
    typedef TICaptureObjectFactory<T, Info> WritableSource;

    TCaptureObjectTimerProxy(WritableSource& source, System::ITimerProvider* timerProvider)
        : TConstCaptureObjectTimerProxy<T, Info>(source, timerProvider), m_writableSource(source)
    {
    }

    // The source's gesture; the proxy announces a change of its own flag.
    // The source is called also when the proxy is captured already.
    void BeginCapture() override
    {
        const bool wasCaptured = this->m_captured.exchange(true);
        m_writableSource.BeginCapture();
        if (!wasCaptured)
            this->m_beginCaptureEvent.Notify();
    }
    void EndCapture() override
    {
        const bool wasCaptured = this->m_captured.exchange(false);
        m_writableSource.EndCapture();
        if (wasCaptured)
            this->m_endCaptureEvent.Notify();
    }

    // The source stores its own copy; the proxy caches another (a text only
    // when it differs) and notifies, whether or not the value changed.
    void SetValue(T value) override
    {
        m_writableSource.SetValue(value);
        this->m_cache.SetValue(value);
        this->m_stale.store(false);
        this->m_valueChangedEvent.Notify();
    }

private:
    WritableSource& m_writableSource;
};

} // namespace DataModel
} // namespace Tavrel

#pragma once

// Timer proxies over value factories: capture objects for the side where
// widgets, links and scripts run, over a factory that lives on other
// threads (the plug-in core's input and output objects).
//
// The factory's value-changed event only flags the proxy (on whatever
// thread fired it, the audio thread for published outputs). On a refresh
// tick, when the flag is set and updates are enabled, the proxy drops its
// cached copy and fires its own value-changed event. GetValue asks the
// factory for a copy (CreateValue) only when none is cached and keeps it, so
// a reader copies at most once per change. The capture state follows the
// factory's on the ticks; the writable proxy's gestures and SetValue go to
// the factory at once on the caller's thread.
//
// Threads: ticks, GetValue and the proxy's events run on the timer
// provider's thread. The factory and the timer provider must outlive the
// proxy.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/capture/ValueFactory.h"
#include "datamodel/objects/DefaultValues.h"
#include "datamodel/proxies/CaptureObjectProxy.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/TimerProvider.h"

#include <atomic>
#include <type_traits>

namespace Tavrel {
namespace DataModel {

template <class T, class Info>
class TConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, Info>>
{
    typedef Core::TValueCopy<T> Copy;

public:
    typedef TIConstCaptureObjectFactory<T, Info> Source;
    typedef typename Copy::Type CopyType;

    static constexpr int kDefaultRefreshTimeMs = 50;

    // Follows the factory; with a timer provider, on a 50 ms timer, else
    // only through OnRefreshTimer and UpdateValue.
    TConstCaptureObjectTimerProxy(Source& source, System::ITimerProvider* timerProvider)
        : m_source(source),
          m_timerProvider(timerProvider),
          m_timerCommand(nullptr),
          m_sourceCommand(this, &TConstCaptureObjectTimerProxy::OnSourceValueChanged),
          m_cache(nullptr),
          m_changed(false),
          m_updateEnabled(true),
          m_refreshTime(kDefaultRefreshTimeMs),
          m_captured(source.IsCaptured())
    {
        m_source.GetValueChangedEvent().Connect(m_sourceCommand);
        StartTimer();
    }
    TConstCaptureObjectTimerProxy(const TConstCaptureObjectTimerProxy&) = delete;
    TConstCaptureObjectTimerProxy& operator=(const TConstCaptureObjectTimerProxy&) = delete;

    ~TConstCaptureObjectTimerProxy() override
    {
        StopTimer();
        m_source.GetValueChangedEvent().DisconnectAll(&m_sourceCommand);
        DropCache();
    }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }

    // The cached copy, made when there is none. A factory without a value
    // gives null for a text and the description's default for an object.
    T GetValue() const override
    {
        Core::CAutoLock guard(m_lock);
        if (m_cache == nullptr)
            m_cache = m_source.CreateValue();
        if constexpr (std::is_same<T, const char*>::value)
        {
            return m_cache;
        }
        else
        {
            if (m_cache == nullptr)
                return Objects::DefaultValueOf(m_source.GetInfo());
            return *m_cache;
        }
    }

    const Info& GetInfo() const override { return m_source.GetInfo(); }
    const Info& GetInfo() override { return m_source.GetInfo(); }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_captured; }

    void SetRefreshTime(int ms) override
    {
        StopTimer();
        m_refreshTime = ms > 0 ? ms : 1;
        StartTimer();
    }
    int GetRefreshTime() const override { return m_refreshTime; }

    // Takes a change of the factory over: drops the copy and notifies.
    void UpdateValue() override
    {
        if (!m_updateEnabled || !m_changed.exchange(false))
            return;
        DropCache();
        m_valueChangedEvent.Notify();
    }
    void EnableUpdate(bool enable) override { m_updateEnabled = enable; }

    // One tick: the capture state first, then the value.
    virtual void OnRefreshTimer()
    {
        const bool captured = m_source.IsCaptured();
        if (captured && !m_captured)
        {
            m_captured = true;
            m_beginCaptureEvent.Notify();
        }
        UpdateValue();
        if (!captured && m_captured)
        {
            m_captured = false;
            m_endCaptureEvent.Notify();
        }
    }

    bool HasCachedValue() const
    {
        Core::CAutoLock guard(m_lock);
        return m_cache != nullptr;
    }

protected:
    void SetCaptured(bool captured)
    {
        if (captured == m_captured)
            return;
        m_captured = captured;
        if (captured)
            m_beginCaptureEvent.Notify();
        else
            m_endCaptureEvent.Notify();
    }

private:
    void OnSourceValueChanged() { m_changed.store(true); }

    void DropCache() const
    {
        Core::CAutoLock guard(m_lock);
        if (m_cache != nullptr)
            Copy::Delete(m_cache);
        m_cache = nullptr;
    }

    void StartTimer()
    {
        if (m_timerProvider == nullptr)
            return;
        m_timerCommand = new Core::TCommand<TConstCaptureObjectTimerProxy>(
            this, &TConstCaptureObjectTimerProxy::OnRefreshTimerCommand);
        m_timerProvider->StartTimer(m_refreshTime, m_timerCommand);
    }
    void StopTimer()
    {
        if (m_timerProvider == nullptr || m_timerCommand == nullptr)
            return;
        m_timerProvider->StopTimer(m_timerCommand, true);
        m_timerCommand = nullptr;
    }
    void OnRefreshTimerCommand() { OnRefreshTimer(); }

    Source& m_source;
    System::ITimerProvider* m_timerProvider;
    Core::ICommand* m_timerCommand;
    Core::TCommand<TConstCaptureObjectTimerProxy> m_sourceCommand;
    mutable System::CCriticalSection m_lock;
    mutable CopyType m_cache;
    std::atomic<bool> m_changed;
    bool m_updateEnabled;
    int m_refreshTime;
    bool m_captured;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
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

    // The factory stores a copy; its change reaches the proxy as any other.
    void SetValue(T value) override { m_writableSource.SetValue(value); }
    // The factory's gesture, then the proxy's own flag and event.
    void BeginCapture() override
    {
        m_writableSource.BeginCapture();
        this->SetCaptured(true);
    }
    void EndCapture() override
    {
        m_writableSource.EndCapture();
        this->SetCaptured(false);
    }

private:
    WritableSource& m_writableSource;
};

} // namespace DataModel
} // namespace Tavrel

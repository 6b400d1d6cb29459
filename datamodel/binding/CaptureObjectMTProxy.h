#pragma once

// Multi-thread proxies: a capture object (parameter, string, curve, surface,
// custom property) that belongs to one thread, the source thread, used from
// another, the proxy thread. Each thread is reached through its invoker.
//
// Two rules govern every crossing:
//  1. What the proxy does to the source (connecting and disconnecting its
//     listeners, reading the first value, SetValue, BeginCapture,
//     EndCapture) runs on the source thread through the source invoker's
//     Invoke, and the caller waits. Writes never queue, so the source sees
//     them in the order in which they were made.
//  2. What the source does to the proxy (value changed, capture begun or
//     ended) is recorded on the source thread as pending state, and the
//     proxy thread is told by a posted command (InvokeAsync): the source
//     thread never waits for the proxy thread, so the two can never wait on
//     each other through a proxy.
// Without a proxy invoker (pull mode) nothing is posted: the proxy takes the
// pending state over when it is read (GetValue, IsCaptured).
//
// The object templates (curves, surfaces, custom properties) mirror a Clone
// of the value and pass every change on, keeping at most one update on its
// way: while a pending clone waits, further changes only replace it. The
// value templates (parameters with CParamFloatValueHolder, strings with
// CStringValueHolder) pass a value on only when it differs from the
// current one.
//
// With updates disabled (EnableUpdate), UpdateValue does nothing and the
// latest value waits as the pending one; the owner calls UpdateValue once it
// enables them again. Capture states, writes and gestures go on.
//
// Teardown runs on the proxy thread (or while it runs none of the proxy's
// posted commands): it removes the listeners on the source thread, and
// commands still queued for the proxy then call nothing. The source and both
// invokers must outlive the proxy.

#include "datamodel/binding/PostedCommands.h"
#include "datamodel/binding/ProxyValueHolders.h"
#include "datamodel/capture/CaptureObject.h"
#include "datamodel/proxies/CaptureObjectProxy.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/ValueCopy.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/ThreadInvoker.h"

#include <atomic>

namespace Tavrel {
namespace DataModel {
namespace Detail {

// What both proxy families share: the three own events, the invokers, the
// capture state, the source's listeners and the posted commands.
template <class ConstObject, class Derived>
class TMTProxyCore
{
public:
    TMTProxyCore(ConstObject* source, System::IThreadInvoker* proxyInvoker, System::IThreadInvoker* sourceInvoker)
        : m_proxyInvoker(proxyInvoker),
          m_sourceInvoker(sourceInvoker),
          m_captured(false),
          m_pendingCaptured(false),
          m_source(source),
          m_valueChangedListener(nullptr),
          m_beginCaptureListener(nullptr),
          m_endCaptureListener(nullptr),
          m_posted(nullptr),
          m_updateEnabled(true)
    {
    }
    TMTProxyCore(const TMTProxyCore&) = delete;
    TMTProxyCore& operator=(const TMTProxyCore&) = delete;

protected:
    typedef TPostedCommands<Derived> Posted;

    // Runs a command on the source thread and waits.
    void InvokeOnSource(Core::ICommand* command) { m_sourceInvoker->Invoke(command, true); }

    // Construction, source thread: the three listeners, in the order begin,
    // end, value.
    void ConnectListeners(Derived& proxy)
    {
        m_beginCaptureListener = new Core::TCommand<Derived>(proxy, &Derived::OnSourceBeginCapture);
        m_source->GetBeginCaptureEvent().Connect(m_beginCaptureListener);
        m_endCaptureListener = new Core::TCommand<Derived>(proxy, &Derived::OnSourceEndCapture);
        m_source->GetEndCaptureEvent().Connect(m_endCaptureListener);
        m_valueChangedListener = new Core::TCommand<Derived>(proxy, &Derived::OnSourceValueChanged);
        m_source->GetValueChangedEvent().Connect(m_valueChangedListener);
    }
    void TakeCaptureState()
    {
        m_captured.store(m_source->IsCaptured());
        m_pendingCaptured.store(m_source->IsCaptured());
    }
    // Teardown, source thread.
    void DisconnectListeners()
    {
        m_source->GetBeginCaptureEvent().Disconnect(m_beginCaptureListener, true);
        m_source->GetEndCaptureEvent().Disconnect(m_endCaptureListener, true);
        m_source->GetValueChangedEvent().Disconnect(m_valueChangedListener, true);
    }

    // The end of construction, on the creating thread.
    void AnnounceInitialCapture()
    {
        if (m_captured.load())
            m_beginCaptureEvent.Notify();
    }

    // Source thread: a gesture began or ended there.
    void OnSourceCapture(bool captured)
    {
        m_pendingCaptured.store(captured);
        if (m_captured.load() != captured && m_proxyInvoker != nullptr)
            m_posted->PostSecond(*m_proxyInvoker);
    }
    void PostUpdate()
    {
        if (m_proxyInvoker != nullptr)
            m_posted->PostFirst(*m_proxyInvoker);
    }

    // Proxy thread: takes the pending capture state over.
    void RefreshCaptureState() const
    {
        const bool pending = m_pendingCaptured.load();
        if (pending == m_captured.load())
            return;
        m_captured.store(pending);
        if (pending)
            m_beginCaptureEvent.Notify();
        else
            m_endCaptureEvent.Notify();
    }

    bool IsCapturedNow() const
    {
        if (m_proxyInvoker == nullptr)
            RefreshCaptureState();
        return m_captured.load();
    }

    // The edit gesture of a writable proxy, on the proxy thread.
    template <class Object>
    void Gesture(Object* writableSource, bool begin)
    {
        const bool wasCaptured = m_captured.exchange(begin);
        Core::ICapture* capture = writableSource;
        InvokeOnSource(new Core::TCommand<Core::ICapture>(
            capture, begin ? &Core::ICapture::BeginCapture : &Core::ICapture::EndCapture));
        if (begin && !wasCaptured)
            m_beginCaptureEvent.Notify();
        else if (!begin && wasCaptured)
            m_endCaptureEvent.Notify();
    }

    void EnableUpdateLocked(bool enable)
    {
        Core::CAutoLock guard(m_updateLock);
        m_updateEnabled = enable;
    }

    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    System::IThreadInvoker* m_proxyInvoker;
    System::IThreadInvoker* m_sourceInvoker;
    mutable std::atomic<bool> m_captured;
    std::atomic<bool> m_pendingCaptured;
    ConstObject* m_source;
    Core::ICommand* m_valueChangedListener;
    Core::ICommand* m_beginCaptureListener;
    Core::ICommand* m_endCaptureListener;
    // The update command (first) and the capture command (second).
    Posted* m_posted;
    mutable System::CCriticalSection m_updateLock;
    bool m_updateEnabled;
};

} // namespace Detail

// ---------------------------------------------------------------------------
// Object-valued capture objects. T is the value's interface (IFunction,
// IBinaryFunction, IDynamicPropertyValue).

template <class ConstObject, class Info, class T>
class TConstObjectMTProxy : public virtual TIConstCaptureObjectProxy<ConstObject>,
                            protected Detail::TMTProxyCore<ConstObject, TConstObjectMTProxy<ConstObject, Info, T>>
{
    typedef Detail::TMTProxyCore<ConstObject, TConstObjectMTProxy> Core_;
    typedef Core::TValueCopy<const T&> Copy;
    friend Core_;

public:
    // Connects to the source and takes its value and capture state on the
    // source thread, then announces a gesture under way. A null proxy
    // invoker selects pull mode.
    TConstObjectMTProxy(ConstObject* source, System::IThreadInvoker* proxyInvoker, System::IThreadInvoker* sourceInvoker)
        : Core_(source, proxyInvoker, sourceInvoker), m_current(nullptr), m_pending(nullptr)
    {
        this->m_posted = new typename Core_::Posted(*this, &TConstObjectMTProxy::Refresh,
                                                    &TConstObjectMTProxy::RefreshCaptureState);
        this->InvokeOnSource(new Core::TCommand<TConstObjectMTProxy>(this, &TConstObjectMTProxy::ConnectSource));
        this->AnnounceInitialCapture();
    }

    ~TConstObjectMTProxy() override
    {
        this->InvokeOnSource(new Core::TCommand<TConstObjectMTProxy>(this, &TConstObjectMTProxy::DisconnectSource));
        this->m_posted->Retire();
        Copy::Delete(m_current);
        Core::CAutoLock guard(m_valueLock);
        if (m_pending != nullptr)
            Copy::Delete(m_pending);
        m_pending = nullptr;
    }

    Core::IEventProvider& GetValueChangedEvent() const override { return this->m_valueChangedEvent; }

    // The current clone, valid until the proxy side next replaces it; in
    // pull mode the pending one is taken over first.
    const T& GetValue() const override
    {
        if (this->m_proxyInvoker == nullptr)
            Refresh();
        return *m_current;
    }

    const Info& GetInfo() const override { return this->m_source->GetInfo(); }
    const Info& GetInfo() override { return this->m_source->GetInfo(); }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return this->m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return this->m_endCaptureEvent; }
    bool IsCaptured() const override { return this->IsCapturedNow(); }

    void UpdateValue() override { Refresh(); }
    void EnableUpdate(bool enable) override { this->EnableUpdateLocked(enable); }

protected:
    // Proxy thread: makes a pending clone current and notifies, with the
    // update lock held.
    void Refresh() const
    {
        Core::CAutoLock guard(this->m_updateLock);
        if (!this->m_updateEnabled)
            return;
        T* pending = nullptr;
        {
            Core::CAutoLock valueGuard(m_valueLock);
            pending = m_pending;
            m_pending = nullptr;
        }
        if (pending == nullptr)
            return;
        Copy::Delete(m_current);
        m_current = pending;
        this->m_valueChangedEvent.Notify();
    }

    // Proxy thread, writable form: the new current clone is made before the
    // old one goes, so the value may be the current clone itself.
    const T* ReplaceCurrent(const T& value)
    {
        const T* old = m_current;
        m_current = Copy::Make(value);
        return old;
    }

private:
    // Source thread.
    void ConnectSource()
    {
        this->ConnectListeners(*this);
        m_current = Copy::Make(this->m_source->GetValue());
        this->TakeCaptureState();
    }
    void DisconnectSource() { this->DisconnectListeners(); }

    // Source thread: the clone is made before the lock is taken. A pending
    // clone means an update is on its way already.
    void OnSourceValueChanged()
    {
        T* clone = Copy::Make(this->m_source->GetValue());
        T* replaced = nullptr;
        {
            Core::CAutoLock guard(m_valueLock);
            replaced = m_pending;
            m_pending = clone;
        }
        if (replaced != nullptr)
        {
            Copy::Delete(replaced);
            return;
        }
        this->PostUpdate();
    }
    void OnSourceBeginCapture() { this->OnSourceCapture(true); }
    void OnSourceEndCapture() { this->OnSourceCapture(false); }

    mutable System::CCriticalSection m_valueLock;
    mutable const T* m_current;
    mutable T* m_pending;
};

template <class Object, class ConstObject, class Info, class T>
class TObjectMTProxy : public virtual TICaptureObjectProxy<ConstObject, Object>,
                       public TConstObjectMTProxy<ConstObject, Info, T>
{
    typedef TConstObjectMTProxy<ConstObject, Info, T> Base;

public:
    TObjectMTProxy(Object* source, System::IThreadInvoker* proxyInvoker, System::IThreadInvoker* sourceInvoker)
        : Base(source, proxyInvoker, sourceInvoker), m_writableSource(source)
    {
    }

    // The source's gesture, on its thread; the proxy announces a change of
    // its own flag. The pending flag stays: the source's own announcement
    // then finds the flags in agreement and posts nothing.
    void BeginCapture() override { this->Gesture(m_writableSource, true); }
    void EndCapture() override { this->Gesture(m_writableSource, false); }

    // GetValue returns the new value at once; the source takes it on its
    // thread (the caller waits), and its change comes back as any other
    // (posted, or at the next read in pull mode).
    void SetValue(const T& value) override
    {
        typedef Core::TIValue<const T&> Target;
        const T* old = this->ReplaceCurrent(value);
        Target* target = m_writableSource;
        this->InvokeOnSource(
            new Core::TArgCommandWrapper<Core::TArgCommand<Target, const T&>>(target, &Target::SetValue, value, false));
        delete old;
    }

private:
    Object* m_writableSource;
};

// ---------------------------------------------------------------------------
// Parameters (T double, CParamFloatValueHolder) and strings (T char const*,
// CStringValueHolder).

template <class ConstObject, class Info, class T, class ValueHolder>
class TConstCaptureValueMTProxy
    : public virtual TIConstCaptureObjectProxy<ConstObject>,
      protected Detail::TMTProxyCore<ConstObject, TConstCaptureValueMTProxy<ConstObject, Info, T, ValueHolder>>
{
    typedef Detail::TMTProxyCore<ConstObject, TConstCaptureValueMTProxy> Core_;
    friend Core_;

public:
    TConstCaptureValueMTProxy(ConstObject* source, System::IThreadInvoker* proxyInvoker,
                              System::IThreadInvoker* sourceInvoker)
        : Core_(source, proxyInvoker, sourceInvoker)
    {
        this->m_posted = new typename Core_::Posted(*this, &TConstCaptureValueMTProxy::Refresh,
                                                    &TConstCaptureValueMTProxy::RefreshCaptureState);
        this->InvokeOnSource(
            new Core::TCommand<TConstCaptureValueMTProxy>(this, &TConstCaptureValueMTProxy::ConnectSource));
        this->AnnounceInitialCapture();
    }

    ~TConstCaptureValueMTProxy() override
    {
        this->InvokeOnSource(
            new Core::TCommand<TConstCaptureValueMTProxy>(this, &TConstCaptureValueMTProxy::DisconnectSource));
        this->m_posted->Retire();
    }

    Core::IEventProvider& GetValueChangedEvent() const override { return this->m_valueChangedEvent; }

    // The current value (a text stays valid until the current text next
    // changes); in pull mode the pending one is taken over first.
    T GetValue() const override
    {
        if (this->m_proxyInvoker == nullptr)
            Refresh();
        return m_current.GetValue();
    }

    const Info& GetInfo() const override { return this->m_source->GetInfo(); }
    const Info& GetInfo() override { return this->m_source->GetInfo(); }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return this->m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return this->m_endCaptureEvent; }
    bool IsCaptured() const override { return this->IsCapturedNow(); }

    void UpdateValue() override { Refresh(); }
    void EnableUpdate(bool enable) override { this->EnableUpdateLocked(enable); }

protected:
    // Proxy thread: takes a differing pending value over and notifies, with
    // the update lock held.
    void Refresh() const
    {
        Core::CAutoLock guard(this->m_updateLock);
        if (!this->m_updateEnabled)
            return;
        if (m_current.TakeOver(m_pending))
            this->m_valueChangedEvent.Notify();
    }

    mutable ValueHolder m_current;
    ValueHolder m_pending;

private:
    // Source thread.
    void ConnectSource()
    {
        this->ConnectListeners(*this);
        m_current.Initialize(this->m_source->GetValue());
        m_pending.Initialize(m_current.GetValue());
        this->TakeCaptureState();
    }
    void DisconnectSource() { this->DisconnectListeners(); }

    // Source thread: every differing change posts once more (no coalescing).
    void OnSourceValueChanged()
    {
        if (m_pending.TakeFromSource(this->m_source->GetValue(), m_current))
            this->PostUpdate();
    }
    void OnSourceBeginCapture() { this->OnSourceCapture(true); }
    void OnSourceEndCapture() { this->OnSourceCapture(false); }
};

template <class Object, class ConstObject, class Info, class T, class ValueHolder>
class TCaptureValueMTProxy : public virtual TICaptureObjectProxy<ConstObject, Object>,
                             public TConstCaptureValueMTProxy<ConstObject, Info, T, ValueHolder>
{
    typedef TConstCaptureValueMTProxy<ConstObject, Info, T, ValueHolder> Base;

public:
    TCaptureValueMTProxy(Object* source, System::IThreadInvoker* proxyInvoker, System::IThreadInvoker* sourceInvoker)
        : Base(source, proxyInvoker, sourceInvoker), m_writableSource(source)
    {
    }

    void BeginCapture() override { this->Gesture(m_writableSource, true); }
    void EndCapture() override { this->Gesture(m_writableSource, false); }

    // A differing value becomes current; the source takes the value on its
    // thread in every case (the caller waits); then a change is announced
    // once. The source's echo finds pending equal to current and posts
    // nothing (unless the source stored another value, a limited one).
    void SetValue(T value) override
    {
        typedef Core::TIValue<T> Target;
        const bool changed = this->m_current.Replace(value);
        Target* target = m_writableSource;
        this->InvokeOnSource(
            new Core::TArgCommandWrapper<Core::TArgCommand<Target, T>>(target, &Target::SetValue, value, false));
        if (changed)
            this->m_valueChangedEvent.Notify();
    }

private:
    Object* m_writableSource;
};

} // namespace DataModel
} // namespace Tavrel

#pragma once

// The thread-safe objects through which a filter's output texts, curves,
// surfaces and custom properties reach other threads. One factory per
// output keeps a reference to the filter's own value (no copy on the audio
// thread), a copy of the output's description, an edit gesture, three
// events and a dirty flag; readers get copies made under the core's outputs
// lock (CreateValue).
//
// Publishing, on the thread that publishes (the audio thread during
// processing): with the outputs lock held, PublishChanged makes every
// output whose filter flag is set refer to the filter's current value; after
// the lock is released, NotifyChanged fires valueChanged of every factory
// that became dirty. No value is copied or freed on that thread unless a
// copy stored with SetValue is being replaced (outside users see these
// factories read-only, and the core never calls SetValue on them).
//
// Threads: every operation may run on any thread. The shared lock (the
// core's outputs lock, recursive) guards the held value; the captured and
// dirty flags are atomic; the description is written only at construction.
// valueChanged fires on the thread that made the change, after the lock is
// released; listeners run under the provider's own lock.

#include "audio/dsp/ParamValueVectors.h"
#include "datamodel/capture/ValueFactory.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/containers/Collections.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/Dirty.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/MTEventProvider.h"
#include "math/Function.h"

#include <atomic>

namespace Tavrel {
namespace Audio {
namespace Plugin {

// What every thread-safe factory shares: the shared lock it is guarded by
// (attached by its collection), its copy of the description, its three
// events, the atomic captured and dirty flags. The value itself is the
// derived factory's.
template <class T, class ConstInfo, class Info>
class TMTCaptureFactoryBase : public virtual DataModel::TICaptureObjectFactory<T, ConstInfo>,
                              public virtual Core::ILock
{
public:
    typedef typename Core::TValueCopy<T>::Type CopyType;

    // No lock, an empty description; not captured, dirty.
    TMTCaptureFactoryBase() : m_lock(nullptr), m_captured(false), m_dirty(true) {}
    TMTCaptureFactoryBase(const TMTCaptureFactoryBase&) = delete;
    TMTCaptureFactoryBase& operator=(const TMTCaptureFactoryBase&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    // The description is written only while the factory is built, so it is
    // read without a lock.
    const ConstInfo& GetInfo() const override { return m_info; }
    const ConstInfo& GetInfo() override { return m_info; }

    // The shared lock; nothing while none is attached.
    void Lock() override
    {
        if (m_lock != nullptr)
            m_lock->Lock();
    }
    void Unlock() override
    {
        if (m_lock != nullptr)
            m_lock->Unlock();
    }

    // Of two threads beginning (or ending) at once, only one changes the
    // flag and notifies.
    void BeginCapture() override
    {
        bool expected = false;
        if (m_captured.compare_exchange_strong(expected, true))
            m_beginCapture.Notify();
    }
    void EndCapture() override
    {
        bool expected = true;
        if (m_captured.compare_exchange_strong(expected, false))
            m_endCapture.Notify();
    }
    bool IsCaptured() const override { return m_captured.load(); }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCapture; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCapture; }

    // Set whenever the value changed; read without the lock.
    bool IsDirty() const { return m_dirty.load(); }
    void ClearDirty()
    {
        Core::CAutoLock guard(m_lock);
        m_dirty.store(false);
    }
    // Fires valueChanged on the calling thread.
    void NotifyValueChanged() { m_valueChanged.Notify(); }

    // For the collection that builds the factory.
    Info& GetWritableInfo() { return m_info; }
    void AttachLock(Core::ILock* lock) { m_lock = lock; }

protected:
    void SetDirty() { m_dirty.store(true); }
    Core::ILock* GetLock() const { return m_lock; }

private:
    Core::ILock* m_lock;
    Info m_info;
    mutable System::CMTEventProvider m_valueChanged;
    mutable System::CMTEventProvider m_beginCapture;
    mutable System::CMTEventProvider m_endCapture;
    std::atomic<bool> m_captured;
    std::atomic<bool> m_dirty;
};

template <class T, class ConstInfo, class Info>
class TMTCaptureObjectFactory : public TMTCaptureFactoryBase<T, ConstInfo, Info>
{
public:
    typedef typename Core::TValueCopy<T>::Type CopyType;

    // No value (see the base for the rest).
    TMTCaptureObjectFactory() = default;

    // Null when no value is held.
    CopyType CreateValue() const override
    {
        Core::CAutoLock guard(this->GetLock());
        return m_value.CreateValue();
    }

    // Stores an owned copy (an equal text changes nothing), sets dirty and
    // fires valueChanged after the lock is released.
    void SetValue(T value) override
    {
        {
            Core::CAutoLock guard(this->GetLock());
            m_value.SetValue(value);
            this->SetDirty();
        }
        this->NotifyValueChanged();
    }

    // Refers to a value the filter owns (no copy); a copy stored before is
    // deleted. Sets dirty; valueChanged does not fire. The caller holds the
    // shared lock.
    void SetValueReference(T value)
    {
        m_value.SetValueReference(value);
        this->SetDirty();
    }

    // Whether the held value is an owned copy (true) or the filter's (false).
    bool HoldsCopy() const { return m_value.IsOwned(); }

private:
    Core::TValueFactory<T, Core::CEventProvider> m_value;
};

// One factory per output of a kind, sized once from the filter's
// descriptions and values, and seen from outside read-only.
template <class T, class ConstInfo, class Info>
class TConstMTCaptureObjectFactories
    : public CoreUtilities::TDynamicCollection<
          TMTCaptureObjectFactory<T, ConstInfo, Info>, DataModel::TIConstCaptureObjectFactory<T, ConstInfo>,
          Containers::IVector<DataModel::TIConstCaptureObjectFactory<T, ConstInfo>>,
          Core::TNCDynamicVector<TMTCaptureObjectFactory<T, ConstInfo, Info>, Core::CStepGrowthStrategy>>
{
public:
    typedef TMTCaptureObjectFactory<T, ConstInfo, Info> Factory;
    typedef Containers::IConstVector<ConstInfo> Infos;
    typedef Containers::IConstValueVector<T> Values;

    // Factory i copies description i and refers to value i (a value missing
    // from a shorter value list leaves its factory empty); the shared lock is
    // attached last, so nothing here takes it and nothing fires.
    TConstMTCaptureObjectFactories(const Infos& infos, const Values& values, Core::ILock& lock)
    {
        const int count = infos.GetCount();
        this->m_storage.SetSize(count, true);
        for (int i = 0; i < count; ++i)
        {
            Factory& factory = this->m_storage[i];
            factory.GetWritableInfo() = infos.GetItem(i);
            if (i < values.GetCount())
                factory.SetValueReference(values.GetValue(i));
            factory.AttachLock(&lock);
        }
    }
    TConstMTCaptureObjectFactories(const TConstMTCaptureObjectFactories&) = delete;
    TConstMTCaptureObjectFactories& operator=(const TConstMTCaptureObjectFactories&) = delete;

    Factory& GetFactory(int index) { return this->m_storage[index]; }
    const Factory& GetFactory(int index) const { return this->m_storage[index]; }

    // For every output whose filter flag is set: clears the flag and refers
    // the factory to the filter's current value. The caller holds the shared
    // lock.
    void PublishChanged(const Values& values, Containers::IVector<Core::IDirty>& flags)
    {
        int count = this->GetCount();
        if (values.GetCount() < count)
            count = values.GetCount();
        if (flags.GetCount() < count)
            count = flags.GetCount();
        for (int i = 0; i < count; ++i)
        {
            Core::IDirty& flag = flags.GetItem(i);
            if (!flag.IsDirty())
                continue;
            flag.ClearDirty();
            this->m_storage[i].SetValueReference(values.GetValue(i));
        }
    }

    // For every dirty factory: clears its flag and fires its valueChanged.
    // Called without the shared lock.
    void NotifyChanged()
    {
        for (int i = 0; i < this->GetCount(); ++i)
        {
            Factory& factory = this->m_storage[i];
            if (!factory.IsDirty())
                continue;
            factory.ClearDirty();
            factory.NotifyValueChanged();
        }
    }
};

typedef TConstMTCaptureObjectFactories<const char*, DataModel::Objects::IConstStringInfo,
                                       DataModel::Objects::CStringInfo>
    COutputStringFactories;
typedef TConstMTCaptureObjectFactories<const Math::IFunction&, DataModel::Objects::IConstCurveInfo,
                                       DataModel::Objects::CCurveInfo>
    COutputCurveFactories;
typedef TConstMTCaptureObjectFactories<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo,
                                       DataModel::Objects::CSurfaceInfo>
    COutputSurfaceFactories;
typedef TConstMTCaptureObjectFactories<const DataModel::Objects::IDynamicPropertyValue&,
                                       DataModel::Objects::IConstCustomPropertyInfo,
                                       DataModel::Objects::CCustomPropertyInfo>
    COutputCustomPropertyFactories;

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

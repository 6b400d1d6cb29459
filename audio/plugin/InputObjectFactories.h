#pragma once

// The thread-safe objects through which a filter's input texts, curves,
// surfaces and custom properties are written (by the host's main thread,
// the editor, the state reader) and read once per block by the audio
// thread, without the audio thread ever copying or freeing a value.
//
// Each input has one factory that keeps its current value inside a
// reference-counted item. The audio thread takes one more reference to the
// current item (PullChanged) and hands the item to the filter; the item it
// held before loses that reference, never its last one. A writer never frees
// a value the audio thread may still use: the replaced item goes onto the
// factory's retired list, which holds one reference to it, and a release
// scan deletes it once that reference is the only one left (count 1). A
// retired item never gains references (only the current item is handed
// out, under the shared lock), so a count of 1 is final.
//
// Scans run at every SetValue and AttachValue and on the core's release
// timer. With a release thread set, only that thread (and the teardown)
// deletes retired items; scans elsewhere leave them in place.
//
// Threads and locks: two locks per factory, never held together by the
// factory itself. The shared lock (the core's inputs lock, recursive) guards
// the current item and is held by writers only for the swap; ownLock guards
// the retired list and the release thread. The writers of one factory
// (SetValue, AttachValue) must not run on two threads at once: their change
// test reads the current item without a lock. The captured and dirty flags
// are atomic. valueChanged fires on the writer's thread after both locks are
// released.

#include "audio/dsp/FilterProperties.h"
#include "datamodel/capture/ValueFactory.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/DefaultValues.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "audio/plugin/OutputObjectFactories.h"
#include "foundation/containers/Collections.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Dirty.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/MTEventProvider.h"
#include "foundation/system/Thread.h"
#include "math/Function.h"

#include <atomic>
#include <cstring>
#include <list>

namespace Tavrel {
namespace Core {

// A text holder that adopts a new[] buffer instead of copying it.
class CAdoptedCharString : public CCharString
{
public:
    explicit CAdoptedCharString(char* buffer) : CCharString(buffer, true) {}
};

template <>
struct TRefCountHolder<CAdoptedCharString>
{
    typedef char* Source;
    static const char* Get(const CAdoptedCharString& holder) { return holder.GetString(); }
};

} // namespace Core

namespace Audio {
namespace Plugin {

// What differs between the input kinds: how an item is made from a copied
// and from an adopted value, and when a new value equals the current one.
template <class T>
struct TInputValueTraits;

template <>
struct TInputValueTraits<const char*>
{
    // AttachValue takes a new[] buffer.
    typedef char* Adopted;
    typedef Core::IRefCountItem<const char*> Item;

    static Item* MakeCopy(const char* text) { return new Core::MTRefCountItem<const char*, Core::CCharString>(text); }
    static Item* MakeAdopted(char* text)
    {
        return new Core::MTRefCountItem<const char*, Core::CAdoptedCharString>(text);
    }
    // The current text is never null, so a null text is always a change.
    static bool Equals(const Item& current, const char* text)
    {
        return text != nullptr && std::strcmp(current.GetValue(), text) == 0;
    }
    static bool IsHeld(const Item& current, const char* text) { return current.GetValue() == text; }
    static const char* Value(char* adopted) { return adopted; }
};

// Functions and surfaces offer no value comparison: only the very object
// the current item holds counts as equal.
template <class X>
struct TInputValueTraits<const X&>
{
    // AttachValue takes an object the caller would otherwise delete.
    typedef X* Adopted;
    typedef Core::IRefCountItem<const X&> Item;

    static Item* MakeCopy(const X& value) { return new Core::MTRefCountItem<const X&, Core::OwnedPtr<X>>(value.Clone()); }
    static Item* MakeAdopted(X* value) { return new Core::MTRefCountItem<const X&, Core::OwnedPtr<const X>>(value); }
    static bool Equals(const Item& current, const X& value) { return IsHeld(current, &value); }
    static bool IsHeld(const Item& current, const X* value) { return &current.GetValue() == value; }
    static const X& Value(X* adopted) { return *adopted; }
};

template <>
inline bool TInputValueTraits<const DataModel::Objects::IDynamicPropertyValue&>::Equals(
    const Item& current, const DataModel::Objects::IDynamicPropertyValue& value)
{
    return value.IsEqual(current.GetValue());
}

template <class T, class ConstInfo, class Info>
class TMTRefCountCaptureObjectFactory : public TMTCaptureFactoryBase<T, ConstInfo, Info>
{
    typedef TInputValueTraits<T> Traits;

public:
    typedef typename Core::TValueCopy<T>::Type CopyType;
    typedef typename Traits::Adopted Adopted;
    typedef Core::IRefCountItem<T> Item;

    // No item, no release thread (see the base for the rest).
    TMTRefCountCaptureObjectFactory() : m_item(nullptr), m_releaseThread(), m_releaseThreadSet(false) {}

    // Gives back the current item's reference and every retired item's,
    // whatever their counts: items a filter still holds are deleted later by
    // the filter's last release.
    ~TMTRefCountCaptureObjectFactory() override
    {
        if (Item* item = m_item.exchange(nullptr))
            item->Release();
        Core::CAutoLock guard(m_ownLock);
        for (Item* item : m_retired)
            item->Release();
        m_retired.clear();
    }

    // A copy of the current value, made under the shared lock; null without
    // a current item.
    CopyType CreateValue() const override
    {
        Core::CAutoLock guard(this->GetLock());
        const Item* item = m_item.load();
        if (item == nullptr)
            return nullptr;
        return Core::TValueCopy<T>::Make(item->GetValue());
    }

    // Makes a copy of the value current, unless it equals the current one.
    void SetValue(T value) override
    {
        Item* retire = nullptr;
        bool notify = false;
        const Item* current = m_item.load();
        if (current == nullptr || !Traits::Equals(*current, value))
        {
            retire = MakeCurrent(Traits::MakeCopy(value));
            notify = true;
        }
        RetireAndScan(retire);
        if (notify)
            this->NotifyValueChanged();
    }

    // Makes the value current and takes it over, whether or not it becomes
    // current: an equal value is wrapped in an item of its own and retired,
    // so that it is freed by a scan, unless it is the very object the
    // current item holds.
    void AttachValue(Adopted value)
    {
        Item* retire = nullptr;
        bool notify = false;
        const Item* current = m_item.load();
        if (current == nullptr || !Traits::Equals(*current, Traits::Value(value)))
        {
            retire = MakeCurrent(Traits::MakeAdopted(value));
            notify = true;
        }
        else if (!Traits::IsHeld(*current, value))
        {
            retire = Traits::MakeAdopted(value);
        }
        RetireAndScan(retire);
        if (notify)
            this->NotifyValueChanged();
    }

    // The current item without a new reference. The caller holds the shared
    // lock and takes its own reference before releasing it.
    Item* GetCurrentItem() const { return m_item.load(); }

    // The release scan: deletes every retired item that only the list holds,
    // unless a release thread is set and this is another thread.
    void ReleaseUnusedItems()
    {
        Core::CAutoLock guard(m_ownLock);
        ScanLocked();
    }

    // From now on only `thread` deletes retired items.
    void SetReleaseThread(System::ThreadHandle thread)
    {
        Core::CAutoLock guard(m_ownLock);
        m_releaseThread = thread;
        m_releaseThreadSet = true;
    }
    // Any thread may delete retired items again (for the core's shutdown).
    void ClearReleaseThread()
    {
        Core::CAutoLock guard(m_ownLock);
        m_releaseThreadSet = false;
    }

    // Items waiting for their release.
    int GetRetiredCount() const
    {
        Core::CAutoLock guard(m_ownLock);
        return static_cast<int>(m_retired.size());
    }

private:
    // Swaps the new item in under the shared lock; returns the old one.
    Item* MakeCurrent(Item* item)
    {
        Core::CAutoLock guard(this->GetLock());
        Item* old = m_item.exchange(item);
        this->SetDirty();
        return old;
    }

    void RetireAndScan(Item* retire)
    {
        Core::CAutoLock guard(m_ownLock);
        if (retire != nullptr)
            m_retired.push_back(retire);
        ScanLocked();
    }

    void ScanLocked()
    {
        if (m_releaseThreadSet &&
            !System::CThread::IsSameThread(System::CThread::GetCurrentThreadHandle(), m_releaseThread))
            return;
        for (auto it = m_retired.begin(); it != m_retired.end();)
        {
            if ((*it)->GetRefCount() == 1)
            {
                (*it)->Release();
                it = m_retired.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }

    std::atomic<Item*> m_item;
    mutable System::CCriticalSection m_ownLock;
    std::list<Item*> m_retired;
    System::ThreadHandle m_releaseThread;
    bool m_releaseThreadSet;
};

// One factory per input of a kind, sized once from the filter's
// descriptions; outside users get writable factories.
template <class T, class ConstInfo, class Info>
class TMTRefCountCaptureObjectFactories
    : public CoreUtilities::TDynamicCollection<
          TMTRefCountCaptureObjectFactory<T, ConstInfo, Info>, DataModel::TICaptureObjectFactory<T, ConstInfo>,
          Containers::IVector<DataModel::TICaptureObjectFactory<T, ConstInfo>>,
          Core::TNCDynamicVector<TMTRefCountCaptureObjectFactory<T, ConstInfo, Info>, Core::CStepGrowthStrategy>>
{
public:
    typedef TMTRefCountCaptureObjectFactory<T, ConstInfo, Info> Factory;
    typedef Containers::IConstVector<ConstInfo> Infos;
    typedef Core::IRefCountItem<T> Item;

    // Factory i copies description i and takes its default value; the
    // shared lock is attached afterwards, so the first value is set without
    // it.
    TMTRefCountCaptureObjectFactories(const Infos& infos, Core::ILock& lock)
    {
        const int count = infos.GetCount();
        this->m_storage.SetSize(count, true);
        for (int i = 0; i < count; ++i)
        {
            Factory& factory = this->m_storage[i];
            factory.GetWritableInfo() = infos.GetItem(i);
            factory.SetValue(DataModel::Objects::DefaultValueOf(infos.GetItem(i)));
            factory.AttachLock(&lock);
        }
    }
    TMTRefCountCaptureObjectFactories(const TMTRefCountCaptureObjectFactories&) = delete;
    TMTRefCountCaptureObjectFactories& operator=(const TMTRefCountCaptureObjectFactories&) = delete;

    Factory& GetFactory(int index) { return this->m_storage[index]; }
    const Factory& GetFactory(int index) const { return this->m_storage[index]; }

    // The audio thread's pull, with the shared lock held: every dirty
    // factory's current item goes into slot i of `items` (the slot takes a
    // reference and gives back the one it held), dirty flag i is set and the
    // factory's own flag cleared. True when anything changed. Allocates and
    // frees nothing.
    bool PullChanged(Containers::IValueVector<Item*>& items, Containers::IVector<Core::IDirty>& flags)
    {
        int count = this->GetCount();
        if (items.GetCount() < count)
            count = items.GetCount();
        if (flags.GetCount() < count)
            count = flags.GetCount();
        bool changed = false;
        for (int i = 0; i < count; ++i)
        {
            Factory& factory = this->m_storage[i];
            if (!factory.IsDirty())
                continue;
            items.SetValue(i, factory.GetCurrentItem());
            flags.GetItem(i).SetDirty();
            factory.ClearDirty();
            changed = true;
        }
        return changed;
    }

    void ReleaseUnusedItems()
    {
        for (int i = 0; i < this->GetCount(); ++i)
            this->m_storage[i].ReleaseUnusedItems();
    }
};

typedef TMTRefCountCaptureObjectFactories<const char*, DataModel::Objects::IConstStringInfo,
                                          DataModel::Objects::CStringInfo>
    CInputStringFactories;
typedef TMTRefCountCaptureObjectFactories<const Math::IFunction&, DataModel::Objects::IConstCurveInfo,
                                          DataModel::Objects::CCurveInfo>
    CInputCurveFactories;
typedef TMTRefCountCaptureObjectFactories<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo,
                                          DataModel::Objects::CSurfaceInfo>
    CInputSurfaceFactories;
typedef TMTRefCountCaptureObjectFactories<const DataModel::Objects::IDynamicPropertyValue&,
                                          DataModel::Objects::IConstCustomPropertyInfo,
                                          DataModel::Objects::CCustomPropertyInfo>
    CInputCustomPropertyFactories;

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

/*
 * Keeps a skin model's objects by id in a hash map whose keys are private copies of the ids and
 * whose values are holders that know whether the object is owned. An addition is announced once
 * the entry is in; a removal is announced first, and only then are the key and the holder let go.
 * Iterators read the live map, not a snapshot of it. CConstObjectsDictionaryMux puts two
 * dictionaries behind one read-only face, asking the first and then the second.
 */
#include "SkinEngine/reader/ObjectsDictionary.h"

#include "serialization/XMLCharacters.h"

#include <cstring>

namespace Tavrel {
namespace AppEngine {

namespace {

typedef CDynamicObjectsDictionary::CMap CMap;

// The three iterators walk the map's node list; they answer the holder's
// object or the stored key.
template <class Base>
class TMapWalk : public virtual Base
{
public:
    // A new walk stands at the end, so GoFirst has to come before the first GetValue. Erasing the
    // current entry, or an addition that rehashes the map, invalidates m_current, so the map must
    // stay unchanged during a walk.
    explicit TMapWalk(const CMap& map) : m_map(map), m_current(map.end()) {}

    bool IsEnd() const override { return m_current == m_map.end(); }
    void Reset() override { m_current = m_map.end(); }
    void GoFirst() override { m_current = m_map.begin(); }
    void GoNext() override
    {
        if (m_current != m_map.end())
            ++m_current;
    }

protected:
    Runtime::IDynamicObject* CurrentObject() const { return IsEnd() ? nullptr : m_current->second->Get(); }

    const CMap& m_map;
    CMap::const_iterator m_current;
};

class CObjectsWalk : public TMapWalk<Runtime::IConstDynamicObjectsDictionary::CIterator>
{
public:
    using TMapWalk::TMapWalk;

    Runtime::IDynamicObject* GetValue() const override { return CurrentObject(); }
    Runtime::IDynamicObject* GetValue() override { return CurrentObject(); }

    // The node list runs one way; walking backwards searches from the start.
    void GoLast() override
    {
        m_current = m_map.end();
        for (CMap::const_iterator it = m_map.begin(); it != m_map.end(); ++it)
            m_current = it;
    }
    // Finds the node before the current one by walking from the start. With nodes A, B, C and the
    // walk at C, previous ends as B; at A the loop body does not run and the walk lands at the
    // end. A whole backward walk therefore takes quadratic time.
    void GoPrevious() override
    {
        if (m_current == m_map.end())
            return;
        CMap::const_iterator previous = m_map.end();
        for (CMap::const_iterator it = m_map.begin(); it != m_current; ++it)
            previous = it;
        m_current = previous;
    }
};

class CConstObjectsWalk : public TMapWalk<Runtime::IConstDynamicObjectsDictionary::CConstIterator>
{
public:
    using TMapWalk::TMapWalk;

    const Runtime::IDynamicObject* GetValue() const override { return CurrentObject(); }
};

class CNamesWalk : public TMapWalk<Runtime::IConstDynamicObjectsDictionary::CNamesIterator>
{
public:
    using TMapWalk::TMapWalk;

    const char* GetValue() const override { return IsEnd() ? nullptr : m_current->first; }
};

// The size counts the terminator, so "Gain" takes 5 bytes. The copy is freed with delete[], in
// Unlink or in Clear.
char* CopyText(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------
// CDynamicObjectsDictionary

CDynamicObjectsDictionary::CDynamicObjectsDictionary(Core::IMessageLog* log) : m_log(log)
{
    m_map.max_load_factor(CoreUtilities::kMaxLoadFactor);
}

CDynamicObjectsDictionary::~CDynamicObjectsDictionary()
{
    Clear();
}

Runtime::IDynamicObject* CDynamicObjectsDictionary::GetObject(const char* name) const
{
    if (name == nullptr || m_map.empty())
        return nullptr;
    CMap::const_iterator it = m_map.find(name);
    return it != m_map.end() ? it->second->Get() : nullptr;
}

// The caller gets a new iterator that refers to m_map, so it must not outlive the dictionary.
Runtime::IConstDynamicObjectsDictionary::CIterator* CDynamicObjectsDictionary::CreateIterator() const
{
    return new CObjectsWalk(m_map);
}

Runtime::IConstDynamicObjectsDictionary::CConstIterator* CDynamicObjectsDictionary::CreateConstIterator() const
{
    return new CConstObjectsWalk(m_map);
}

Runtime::IConstDynamicObjectsDictionary::CNamesIterator* CDynamicObjectsDictionary::CreateNamesIterator() const
{
    return new CNamesWalk(m_map);
}

Core::IMessageLog* CDynamicObjectsDictionary::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
}

// After false, a caller must not touch an object it passed as owned, while a borrowed one is left
// as it was. Adding "Gain" twice keeps the first object, logs the complaint when there is a log,
// and returns false for the second.
bool CDynamicObjectsDictionary::AddObject(const char* name, Runtime::IDynamicObject* object, bool owned)
{
    if (name == nullptr || *name == 0)
    {
        if (owned)
            delete object;
        return false;
    }
    // Every id can be saved (the model state writes ids as document text)
    // and read back as itself.
    const bool storable = Serialization::XmlCharacters::IsDocumentText(name);
    // The storable test comes first, so an id that cannot be saved is reported as such and is not
    // looked up.
    if (!storable || m_map.find(name) != m_map.end())
    {
        if (m_log != nullptr)
        {
            Core::CCharString text("'");
            if (storable)
            {
                text.Append(name);
                text.Append("' : this object identifier already exists, use another identifier.");
            }
            else
            {
                // The raw id may hold bytes that are no text, so its document-text form goes into
                // the message.
                text.Append(Serialization::XmlCharacters::AsDocumentText(name).c_str());
                text.Append("' : this object identifier holds a control character or a byte that is not UTF-8, "
                            "use another identifier.");
            }
            m_log->Log(Core::IMessageLog::kError, text.GetString(), 0);
        }
        if (owned)
            delete object;
        return false;
    }
    char* key = CopyText(name);
    m_map.emplace(key, new CHolder(object, owned));
    // The event carries the stored key, not the caller's pointer.
    Entry entry{key, object};
    m_entryAddedEvent.Notify(entry);
    return true;
}

CDynamicObjectsDictionary::CHolder* CDynamicObjectsDictionary::Unlink(const char* name)
{
    CMap::iterator it = m_map.find(name);
    if (it == m_map.end())
        return nullptr;
    // The key is read before the erase, which ends the node, and freed after it, so the map does
    // not hold a key whose text is gone.
    const char* key = it->first;
    CHolder* holder = it->second;
    m_map.erase(it);
    delete[] key;
    return holder;
}

Runtime::IDynamicObject* CDynamicObjectsDictionary::DetachObject(const char* name, bool& owned)
{
    if (name == nullptr || m_map.empty())
        return nullptr;
    CMap::iterator it = m_map.find(name);
    if (it == m_map.end())
        return nullptr;
    // Both values are taken before the event, since a listener may remove the entry and leave the
    // iterator dangling; Unlink searches by name again for the same reason. When no entry is
    // found, owned keeps the value the caller gave it.
    owned = it->second->IsOwned();
    Runtime::IDynamicObject* object = it->second->Get();
    Entry entry{name, object};
    m_entryRemovedEvent.Notify(entry);
    CHolder* holder = Unlink(name);
    if (holder != nullptr)
    {
        // Without Detach, deleting the holder would destroy an owned object that is about to be
        // returned.
        holder->Detach();
        delete holder;
    }
    return object;
}

void CDynamicObjectsDictionary::RemoveObject(const char* name)
{
    if (name == nullptr || m_map.empty())
        return;
    CMap::iterator it = m_map.find(name);
    if (it == m_map.end())
        return;
    Entry entry{name, it->second->Get()};
    m_entryRemovedEvent.Notify(entry);
    // Unlink gives null when a listener has already removed the entry, and deleting null does
    // nothing.
    delete Unlink(name);
}

void CDynamicObjectsDictionary::Clear()
{
    // The map frees neither keys nor holders, both being plain pointers, so the loop does it. The
    // nodes stay linked until the final clear, which lets the iterator step on.
    for (CMap::iterator it = m_map.begin(); it != m_map.end(); ++it)
    {
        Entry entry{it->first, it->second->Get()};
        m_entryRemovedEvent.Notify(entry);
        delete it->second;
        it->second = nullptr;
        delete[] it->first;
    }
    m_map.clear();
}

// ---------------------------------------------------------------------------
// CConstObjectsDictionaryMux

CConstObjectsDictionaryMux::CConstObjectsDictionaryMux(const IConstSkinDynamicObjectsDictionary& first,
                                                       const IConstSkinDynamicObjectsDictionary& second)
    : m_first(first),
      m_second(second),
      m_log(nullptr),
      m_entryAddedEvent(first.GetEntryAddedEvent(), second.GetEntryAddedEvent()),
      m_entryRemovedEvent(first.GetEntryRemovedEvent(), second.GetEntryRemovedEvent())
{
}

CConstObjectsDictionaryMux::~CConstObjectsDictionaryMux() = default;

Runtime::IDynamicObject* CConstObjectsDictionaryMux::GetObject(const char* name) const
{
    Runtime::IDynamicObject* object = m_first.GetObject(name);
    // An id filed in the first dictionary with a null object also falls through to the second.
    return object != nullptr ? object : m_second.GetObject(name);
}

namespace {

// A missing side needs no mux: the other iterator is returned as it is, and two nulls give null.
template <class Mux, class Iterator>
Iterator* Combine(Iterator* first, Iterator* second)
{
    if (first == nullptr)
        return second;
    if (second == nullptr)
        return first;
    return new Mux(first, second);
}

} // namespace

Runtime::IConstDynamicObjectsDictionary::CIterator* CConstObjectsDictionaryMux::CreateIterator() const
{
    return Combine<Containers::TIteratorMux<Runtime::IDynamicObject>>(m_first.CreateIterator(),
                                                                      m_second.CreateIterator());
}

Runtime::IConstDynamicObjectsDictionary::CConstIterator* CConstObjectsDictionaryMux::CreateConstIterator() const
{
    return Combine<Containers::TConstIteratorMux<Runtime::IDynamicObject>>(m_first.CreateConstIterator(),
                                                                           m_second.CreateConstIterator());
}

Runtime::IConstDynamicObjectsDictionary::CNamesIterator* CConstObjectsDictionaryMux::CreateNamesIterator() const
{
    return Combine<Containers::TConstValueIteratorMux<const char*>>(m_first.CreateNamesIterator(),
                                                                    m_second.CreateNamesIterator());
}

Core::IMessageLog* CConstObjectsDictionaryMux::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
}

// ---------------------------------------------------------------------------

namespace Detail {

// GetDictionaryObject passes a null kind when the id finds no object, and the kind's word when the
// object lacks the wanted interface.
void LogUnknownIdentifier(Core::IMessageLog& log, const char* id, const char* kind)
{
    Core::CCharString text(id);
    if (kind == nullptr)
        text.Append(": Unknown identifier (object does not exist).");
    else
    {
        text.Append(": Unknown ");
        text.Append(kind);
        text.Append(" identifier (wrong object type).");
    }
    log.Log(Core::IMessageLog::kError, text.GetString(), 0);
}

} // namespace Detail

} // namespace AppEngine
} // namespace Tavrel

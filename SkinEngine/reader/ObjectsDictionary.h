#pragma once

// The id-to-object dictionary of a skin model. Every named object of a skin
// (parameters, strings, curves, surfaces, custom properties, actions,
// collections, events, groups, derived objects, widgets, published plug-in
// objects) is reached by its id through one. An entry is a dynamic object,
// owned or borrowed; the objects the skin model registers are dynamic
// objects whose children are the registered object's interfaces filed under
// their type ids, and GetDictionaryObject<T> is the typed way in.
//
// Ids are non-empty C strings compared byte for byte. The dictionary copies
// each id when the entry is added. An entry-added event follows every
// addition (after the entry is in); an entry-removed event precedes every
// removal (while the entry and its object still exist). Listeners must not
// add or remove entries of the same dictionary while Clear notifies.
//
// No locks: a dictionary belongs to the thread of its skin model.

#include "foundation/containers/IteratorMux.h"
#include "foundation/core/CharString.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/EventProviderMux.h"
#include "foundation/core/MessageLog.h"
#include "foundation/core/Ownership.h"
#include "foundation/core/StringHash.h"
#include "foundation/runtime/DynamicObjectsDictionary.h"
#include "foundation/runtime/InterfaceObject.h"
#include "foundation/runtime/SharedTypeInfo.h"

#include <boost/unordered_map.hpp>

namespace Tavrel {
namespace AppEngine {

class IConstSkinDynamicObjectsDictionary : public virtual Runtime::IConstDynamicObjectsDictionary
{
public:
    // The payload of both entry events; valid only during the notification.
    struct Entry
    {
        const char* name;
        Runtime::IDynamicObject* object;
    };
    typedef Core::TIArgEventProvider<Entry&> CEntryEvent;

    // The log that receives the duplicate-id complaint and the complaints of
    // the typed lookup (null: none); returns the previous one.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    virtual Core::IMessageLog* GetMessageLog() const = 0;
    virtual CEntryEvent& GetEntryAddedEvent() const = 0;
    virtual CEntryEvent& GetEntryRemovedEvent() const = 0;
};

class ISkinDynamicObjectsDictionary : public virtual IConstSkinDynamicObjectsDictionary,
                                      public virtual Runtime::IDynamicObjectsDictionary
{
};

class CDynamicObjectsDictionary : public virtual ISkinDynamicObjectsDictionary
{
public:
    typedef Core::TOwnership<Runtime::IDynamicObject> CHolder;

    explicit CDynamicObjectsDictionary(Core::IMessageLog* log = nullptr);
    CDynamicObjectsDictionary(const CDynamicObjectsDictionary&) = delete;
    CDynamicObjectsDictionary& operator=(const CDynamicObjectsDictionary&) = delete;
    // Clears, then lets go of the listeners (they are not deleted).
    ~CDynamicObjectsDictionary() override;

    Runtime::IDynamicObject* GetObject(const char* name) const override;
    CIterator* CreateIterator() const override;
    CConstIterator* CreateConstIterator() const override;
    CNamesIterator* CreateNamesIterator() const override;

    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    Core::IMessageLog* GetMessageLog() const override { return m_log; }
    CEntryEvent& GetEntryAddedEvent() const override { return m_entryAddedEvent; }
    CEntryEvent& GetEntryRemovedEvent() const override { return m_entryRemovedEvent; }

    void Clear() override;
    // A taken id logs "'" + id + "' : this object identifier already exists,
    // use another identifier." (when there is a log) and fires nothing; an id
    // that a saved state could not give back (a control character other than
    // tab, line feed and carriage return, or bytes that are not UTF-8) is
    // refused the same way with its own message; a null or empty id is
    // refused silently. A refused object passed as owned is destroyed.
    bool AddObject(const char* name, Runtime::IDynamicObject* object, bool owned) override;
    Runtime::IDynamicObject* DetachObject(const char* name, bool& owned) override;
    void RemoveObject(const char* name) override;

    int GetCount() const { return static_cast<int>(m_map.size()); }

    typedef boost::unordered_map<const char*, CHolder*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals> CMap;

private:
    // Unlinks the entry of `name` after its removal was announced; returns
    // its holder (null when a listener removed it meanwhile).
    CHolder* Unlink(const char* name);

    CMap m_map;
    Core::IMessageLog* m_log;
    mutable Core::TArgEventProvider<Entry&> m_entryAddedEvent;
    mutable Core::TArgEventProvider<Entry&> m_entryRemovedEvent;
};

// A read-only view over two dictionaries: an id present in both resolves to
// the first; iterators walk the first's entries, then the second's; both
// dictionaries' entry events are passed on. Its message log is its own (only
// stored). Both dictionaries must outlive the view.
class CConstObjectsDictionaryMux : public virtual IConstSkinDynamicObjectsDictionary
{
public:
    CConstObjectsDictionaryMux(const IConstSkinDynamicObjectsDictionary& first,
                               const IConstSkinDynamicObjectsDictionary& second);
    CConstObjectsDictionaryMux(const CConstObjectsDictionaryMux&) = delete;
    CConstObjectsDictionaryMux& operator=(const CConstObjectsDictionaryMux&) = delete;
    ~CConstObjectsDictionaryMux() override;

    Runtime::IDynamicObject* GetObject(const char* name) const override;
    CIterator* CreateIterator() const override;
    CConstIterator* CreateConstIterator() const override;
    CNamesIterator* CreateNamesIterator() const override;

    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    Core::IMessageLog* GetMessageLog() const override { return m_log; }
    CEntryEvent& GetEntryAddedEvent() const override { return m_entryAddedEvent; }
    CEntryEvent& GetEntryRemovedEvent() const override { return m_entryRemovedEvent; }

private:
    const IConstSkinDynamicObjectsDictionary& m_first;
    const IConstSkinDynamicObjectsDictionary& m_second;
    Core::IMessageLog* m_log;
    mutable CoreUtilities::TArgEventProviderMux<Entry&> m_entryAddedEvent;
    mutable CoreUtilities::TArgEventProviderMux<Entry&> m_entryRemovedEvent;
};

// ---------------------------------------------------------------------------
// Typed lookup

// The word that names a kind of object in the wrong-type complaint.
template <class T>
struct TDictionaryKind
{
    static const char* Word() { return "object"; }
};

#define TAVREL_DICTIONARY_KIND(T, word)                                                                          \
    template <>                                                                                                  \
    struct TDictionaryKind<T>                                                                                    \
    {                                                                                                            \
        static const char* Word() { return word; }                                                               \
    };

TAVREL_DICTIONARY_KIND(Runtime::SharedTypes::ICaptureParam, "parameter")
TAVREL_DICTIONARY_KIND(Runtime::SharedTypes::IConstCaptureParam, "read only parameter")
TAVREL_DICTIONARY_KIND(DataModel::Objects::IConstParamInfo, "parameter info")
TAVREL_DICTIONARY_KIND(Runtime::SharedTypes::ICaptureCurve, "curve")
TAVREL_DICTIONARY_KIND(Runtime::SharedTypes::IConstCaptureCurve, "read only curve")
TAVREL_DICTIONARY_KIND(Runtime::SharedTypes::ICaptureSurface, "surface")
TAVREL_DICTIONARY_KIND(Runtime::SharedTypes::IConstCaptureSurface, "read only surface")
TAVREL_DICTIONARY_KIND(Runtime::SharedTypes::ICaptureString, "string")
TAVREL_DICTIONARY_KIND(Runtime::SharedTypes::IConstCaptureString, "read only string")
TAVREL_DICTIONARY_KIND(Runtime::SharedTypes::ICaptureCustomProperty, "custom property")
TAVREL_DICTIONARY_KIND(Runtime::SharedTypes::IConstCaptureCustomProperty, "read only custom property")
TAVREL_DICTIONARY_KIND(DataModel::ICollection, "collection")
TAVREL_DICTIONARY_KIND(DataModel::IConstCollection, "read only collection")
TAVREL_DICTIONARY_KIND(DataModel::Objects::IConstAction, "action")
TAVREL_DICTIONARY_KIND(Core::IEventProvider, "event")
TAVREL_DICTIONARY_KIND(DataModel::IObjectsGroup, "group")

#undef TAVREL_DICTIONARY_KIND

namespace Detail {
// Logs id + ": Unknown identifier (object does not exist)." (kind null) or
// id + ": Unknown " + kind + " identifier (wrong object type)." as an error.
void LogUnknownIdentifier(Core::IMessageLog& log, const char* id, const char* kind);
} // namespace Detail

// The interface T of the object filed under `id`, or null. With `report`
// and a log on the dictionary, says why nothing came back.
template <class T>
T* GetDictionaryObject(const IConstSkinDynamicObjectsDictionary& dictionary, const char* id, bool report)
{
    Runtime::IDynamicObject* object = dictionary.GetObject(id);
    if (object == nullptr)
    {
        if (report && dictionary.GetMessageLog() != nullptr)
            Detail::LogUnknownIdentifier(*dictionary.GetMessageLog(), id, nullptr);
        return nullptr;
    }
    T* result = Runtime::QueryInterface<T>(object);
    if (result == nullptr && report && dictionary.GetMessageLog() != nullptr)
        Detail::LogUnknownIdentifier(*dictionary.GetMessageLog(), id, TDictionaryKind<T>::Word());
    return result;
}

} // namespace AppEngine
} // namespace Tavrel

/*
 * Moves the values of a model's objects between a dictionary, a set of lists keyed by object id,
 * and a data stream. Capture walks the dictionary and fills the lists, and a group becomes a
 * nested state captured the same way. Apply goes the other way in a fixed order: collection counts
 * first, because changing one may create or remove objects that later steps look up, then groups,
 * then defaults, then the stored values. Capture and stream reading both end with a sort, so a
 * state is written in name order.
 */
#include "SkinEngine/reader/ModelState.h"

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/model/Collection.h"
#include "datamodel/model/ObjectsGroup.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/core/StringHash.h"
#include "foundation/runtime/InterfaceObject.h"
#include "serialization/XMLCharacters.h"

#include <boost/unordered_map.hpp>

#include <cstring>
#include <utility>

namespace Tavrel {
namespace AppEngine {

using Runtime::QueryInterface;

namespace {

// Goes into every written state. ReadLists uses the number it finds to decide which of the later
// lists a full stream must hold.
const std::int32_t kVersion = 4;
const char* const kCountSuffix = ".count";
// Must equal the length of kCountSuffix, because ApplyCollectionCounts cuts this many characters
// off a stored name to get the collection's id back.
const int kCountSuffixLength = 6;

// A std::list sort relinks its nodes, so items are neither copied nor moved and the pointers they
// own stay where they are.
template <class Item>
void SortByName(std::list<Item>& list)
{
    list.sort([](const Item& a, const Item& b) { return a.GetName() < b.GetName(); });
}

// Appends without clearing the target, so callers must start from an empty list. An item with a
// null value is kept, with null in the copy as well.
template <class Item>
void CloneItems(const std::list<Item>& from, std::list<Item>& to)
{
    for (const Item& item : from)
        to.emplace_back(item.GetName().GetString(), item.GetValue() != nullptr ? item.GetValue()->Clone() : nullptr);
}

template <class Item>
bool WriteList(Serialization::IWriteDataStream& stream, const char* key, const std::list<Item>& list,
               const char* prefix)
{
    return stream.WriteObject(key, Serialization::TStdContainerSerializer<std::list<Item>>(list, prefix));
}

template <class Item>
bool ReadList(const Serialization::IReadDataStream& stream, const char* key, std::list<Item>& list,
              const char* prefix)
{
    // A list missing from an incremental stream keeps its items; one that is
    // there but refused by its reader fails.
    Serialization::TStdContainerDeSerializer<Item, std::list<Item>> reader(list, prefix);
    if (stream.ReadObject(key, reader))
        return true;
    // On a stream that is not incremental, a missing list is a failure too.
    return stream.IsIncremental() && !stream.HasValue(key);
}

// Names read from stored text are taken as a document gives them back: a
// byte that belongs to no character of a document (which object ids never
// hold) is printed as U+FFFD, so it is read as U+FFFD, and a state read and
// written twice lists its items in one order and writes one text.
template <class Item>
void TakeStoredNames(std::list<Item>& list)
{
    using namespace Serialization::XmlCharacters;
    for (Item& item : list)
        if (!IsDocumentText(item.GetName().GetString()))
            item.SetName(AsDocumentText(item.GetName().GetString()).c_str());
}

// Walks the objects and the ids of a dictionary in step.
template <class Iterator, class Visit>
void WalkEntries(const IConstSkinDynamicObjectsDictionary& dictionary, Iterator* objects, Visit visit)
{
    // Takes over the iterator passed in and deletes it along with its own, even when one of them
    // is null. Ids and objects are paired by position alone, and the walk stops at the end of the
    // shorter sequence.
    Runtime::IConstDynamicObjectsDictionary::CNamesIterator* names = dictionary.CreateNamesIterator();
    if (objects != nullptr && names != nullptr)
    {
        objects->GoFirst();
        names->GoFirst();
        for (; !objects->IsEnd() && !names->IsEnd(); objects->GoNext(), names->GoNext())
            visit(names->GetValue(), objects->GetValue());
    }
    delete objects;
    delete names;
}

} // namespace

CModelState::CModelState() = default;

CModelState::CModelState(const CModelState& other) : ISerialize(), IDeSerialize(), ISerializable()
{
    CopyFrom(other);
}

// The lists start out empty, so the swaps in the assignment leave the source empty.
CModelState::CModelState(CModelState&& other) noexcept : ISerialize(), IDeSerialize(), ISerializable()
{
    *this = std::move(other);
}

CModelState& CModelState::operator=(const CModelState& other)
{
    // Without this test, assigning a state to itself would clear the source before it is copied.
    if (this != &other)
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CModelState& CModelState::operator=(CModelState&& other) noexcept
{
    if (this != &other)
    {
        // Clearing before the swaps means the source receives empty lists and not the old items of
        // this state.
        Clear();
        m_params.swap(other.m_params);
        m_curves.swap(other.m_curves);
        m_surfaces.swap(other.m_surfaces);
        m_strings.swap(other.m_strings);
        m_properties.swap(other.m_properties);
        m_collectionCounts.swap(other.m_collectionCounts);
        m_groups.swap(other.m_groups);
    }
    return *this;
}

CModelState::~CModelState()
{
    Clear();
}

void CModelState::CopyFrom(const CModelState& other)
{
    // Lists of plain values are assigned, while the lists of typed pointers are cloned so that
    // each state deletes objects of its own. The cloning appends, so this state must be empty on
    // entry, as it is after construction or Clear.
    m_params = other.m_params;
    CloneItems(other.m_curves, m_curves);
    CloneItems(other.m_surfaces, m_surfaces);
    m_strings = other.m_strings;
    CloneItems(other.m_properties, m_properties);
    m_collectionCounts = other.m_collectionCounts;
    m_groups = other.m_groups;
}

void CModelState::Clear()
{
    // The typed items delete their objects when they go.
    m_params.clear();
    m_curves.clear();
    m_surfaces.clear();
    m_strings.clear();
    m_properties.clear();
    m_collectionCounts.clear();
    m_groups.clear();
}

void CModelState::Sort()
{
    SortByName(m_params);
    SortByName(m_strings);
    SortByName(m_curves);
    SortByName(m_surfaces);
    SortByName(m_properties);
    SortByName(m_collectionCounts);
    SortByName(m_groups);
}

// ---------------------------------------------------------------------------
// Capture

void CModelState::Capture(const IConstSkinDynamicObjectsDictionary& dictionary)
{
    Clear();
    WalkEntries(dictionary, dictionary.CreateConstIterator(), [this](const char* name, const Runtime::IDynamicObject* object) {
        if (const DataModel::ICollection* collection = QueryInterface<DataModel::ICollection>(object))
        {
            // A collection with the id "bands" and 3 items is stored as "bands.count" with the
            // value 3.
            Core::CCharString key(name);
            key.Append(kCountSuffix);
            m_collectionCounts.emplace_back(key.GetString(), collection->GetCount());
        }
    });
    WalkEntries(dictionary, dictionary.CreateConstIterator(), [this](const char* name, const Runtime::IDynamicObject* object) {
        // These tests are independent and not a chain, so an object that offers several of the
        // interfaces gets an item in each matching list.
        if (const DataModel::ICaptureParam* param = QueryInterface<DataModel::ICaptureParam>(object))
            m_params.emplace_back(name, param->GetValue());
        // The clone belongs to the state, so the captured curve does not depend on how long the
        // object keeps its own.
        if (const DataModel::ICaptureCurve* curve = QueryInterface<DataModel::ICaptureCurve>(object))
            m_curves.emplace_back(name, curve->GetValue().Clone());
        if (const DataModel::ICaptureSurface* surface = QueryInterface<DataModel::ICaptureSurface>(object))
            m_surfaces.emplace_back(name, surface->GetValue().Clone());
        if (const DataModel::ICaptureString* text = QueryInterface<DataModel::ICaptureString>(object))
            m_strings.emplace_back(name, text->GetValue());
        if (const DataModel::IConstCaptureCustomProperty* property =
                QueryInterface<DataModel::IConstCaptureCustomProperty>(object))
            m_properties.emplace_back(name, property->GetValue().Clone());
        if (const DataModel::IConstObjectsGroup* group = QueryInterface<DataModel::IConstObjectsGroup>(object))
        {
            // The empty item is put into the list first and filled in place, which avoids copying
            // a nested state with all its clones.
            m_groups.emplace_back();
            m_groups.back().SetName(name);
            m_groups.back().GetValue().Capture(group->GetObjects());
        }
    });
    Sort();
}

// ---------------------------------------------------------------------------
// Apply

void CModelState::ApplyCollectionCounts(const IConstSkinDynamicObjectsDictionary& dictionary) const
{
    // A change of one count may create or remove collections, so the walk
    // starts over after every change. A well-behaved model settles within one
    // change per entry; a collection that does not keep the count it is given
    // would restart the walk for ever, so the walk gives up after one restart
    // more than there are entries.
    const std::size_t entries = m_collectionCounts.size();
    std::size_t restarts = 0;
    Core::CCharString id;
    std::list<CCountItem>::const_iterator it = m_collectionCounts.begin();
    while (it != m_collectionCounts.end())
    {
        const Core::CCharString& name = it->GetName();
        id = name;
        // "bands.count" has 11 characters, and cutting it to 11 - 6 = 5 leaves "bands".
        id.Truncate(name.GetLength() - kCountSuffixLength);
        DataModel::ICollection* collection = GetDictionaryObject<DataModel::ICollection>(dictionary, id.GetString(), true);
        // An id that yields no collection is passed over just like a count that already matches,
        // so neither uses up a restart.
        if (collection == nullptr || collection->GetCount() == it->GetValue())
        {
            ++it;
            continue;
        }
        // With 2 entries, three changes are allowed (restarts 0, 1 and 2). If a fourth is needed,
        // restarts is 3 and the walk gives up.
        if (restarts > entries)
        {
            if (Core::IMessageLog* log = dictionary.GetMessageLog())
            {
                Core::CCharString text(id);
                text.Append(": the collection does not keep the count it is given; collection counts left unsettled.");
                log->Log(Core::IMessageLog::kError, text.GetString(), 0);
            }
            // Apply is not told of this and goes on to set groups and values on whatever objects
            // exist by then.
            return;
        }
        collection->SetCount(it->GetValue());
        ++restarts;
        it = m_collectionCounts.begin();
    }
}

// Gathers all objects by id, strikes out the ids that the state names, and sets what remains to
// the defaults given by each object's own info.
void CModelState::ResetOthers(const IConstSkinDynamicObjectsDictionary& dictionary) const
{
    typedef boost::unordered_map<const char*, Runtime::IDynamicObject*, CoreUtilities::CCharHash,
                                 CoreUtilities::CCharEquals>
        CObjects;
    // The keys are the pointers handed out by the walk, not copies of the ids, so they must stay
    // valid until the erasures below are done.
    CObjects others;
    others.max_load_factor(CoreUtilities::kMaxLoadFactor);
    WalkEntries(dictionary, dictionary.CreateIterator(),
                [&others](const char* name, Runtime::IDynamicObject* object) { others.emplace(name, object); });

    auto forget = [&others](const auto& list) {
        for (const auto& item : list)
            others.erase(item.GetName().GetString());
    };
    // The match is by id alone. An id stored as a parameter keeps its object from being reset even
    // if that object is now a string, and the parameter step of Apply then skips it, so its value
    // stays unchanged.
    forget(m_params);
    forget(m_curves);
    forget(m_surfaces);
    forget(m_strings);
    forget(m_properties);
    forget(m_collectionCounts);

    for (CObjects::value_type& entry : others)
    {
        Runtime::IDynamicObject* object = entry.second;
        // As in Capture, every test is made for every object, and an object of none of these kinds
        // is left alone.
        if (DataModel::ICaptureParam* param = QueryInterface<DataModel::ICaptureParam>(object))
            param->SetValue(param->GetInfo().GetDefault());
        if (DataModel::ICaptureCurve* curve = QueryInterface<DataModel::ICaptureCurve>(object))
            curve->SetValue(curve->GetInfo().GetDefaultFunction());
        if (DataModel::ICaptureSurface* surface = QueryInterface<DataModel::ICaptureSurface>(object))
            surface->SetValue(surface->GetInfo().GetDefaultFunction());
        if (DataModel::ICaptureString* text = QueryInterface<DataModel::ICaptureString>(object))
            text->SetValue(text->GetInfo().GetDefaultValue());
        if (DataModel::ICaptureCustomProperty* property = QueryInterface<DataModel::ICaptureCustomProperty>(object))
            property->SetValue(property->GetInfo().GetDefaultValue());
    }
}

void CModelState::Apply(const IConstSkinDynamicObjectsDictionary& dictionary, bool keepOthers) const
{
    ApplyCollectionCounts(dictionary);
    for (const CGroupItem& item : m_groups)
    {
        // The nested state runs the whole sequence on the group's own dictionary. `keepOthers` is
        // passed down, so when it is false, members that the nested state does not name are reset
        // as well.
        if (DataModel::IObjectsGroup* group =
                GetDictionaryObject<DataModel::IObjectsGroup>(dictionary, item.GetName().GetString(), true))
            item.GetValue().Apply(group->GetObjects(), keepOthers);
    }
    // Defaults go in before the stored values, so if setting one object affects another, the
    // stored value is the one written last.
    if (!keepOthers)
        ResetOthers(dictionary);
    for (const CParamItem& item : m_params)
    {
        if (DataModel::ICaptureParam* param =
                GetDictionaryObject<DataModel::ICaptureParam>(dictionary, item.GetName().GetString(), true))
            param->SetValue(item.GetValue());
    }
    for (const CCurveItem& item : m_curves)
    {
        DataModel::ICaptureCurve* curve =
            GetDictionaryObject<DataModel::ICaptureCurve>(dictionary, item.GetName().GetString(), true);
        // An item may hold a null pointer, which CloneItems also preserves. The object then keeps
        // its present value, because the setter needs a function to refer to.
        if (curve != nullptr && item.GetValue() != nullptr)
            curve->SetValue(*item.GetValue());
    }
    for (const CSurfaceItem& item : m_surfaces)
    {
        DataModel::ICaptureSurface* surface =
            GetDictionaryObject<DataModel::ICaptureSurface>(dictionary, item.GetName().GetString(), true);
        if (surface != nullptr && item.GetValue() != nullptr)
            surface->SetValue(*item.GetValue());
    }
    for (const CStringItem& item : m_strings)
    {
        if (DataModel::ICaptureString* text =
                GetDictionaryObject<DataModel::ICaptureString>(dictionary, item.GetName().GetString(), true))
            text->SetValue(item.GetValue().GetString());
    }
    for (const CPropertyItem& item : m_properties)
    {
        DataModel::ICaptureCustomProperty* property =
            GetDictionaryObject<DataModel::ICaptureCustomProperty>(dictionary, item.GetName().GetString(), true);
        if (property != nullptr && item.GetValue() != nullptr)
            property->SetValue(*item.GetValue());
    }
}

// ---------------------------------------------------------------------------
// Serialised form

bool CModelState::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt32("version", kVersion);
    // The call stands to the left of && so that it is made even after an earlier failure. Every
    // list is attempted, and a single failure makes the result false.
    ok = WriteList(stream, "params", m_params, "p") && ok;
    ok = WriteList(stream, "curves", m_curves, "c") && ok;
    ok = WriteList(stream, "surfaces", m_surfaces, "s") && ok;
    ok = WriteList(stream, "strings", m_strings, "s") && ok;
    ok = WriteList(stream, "collectionCounts", m_collectionCounts, "c") && ok;
    ok = WriteList(stream, "properties", m_properties, "p") && ok;
    ok = WriteList(stream, "groups", m_groups, "g") && ok;
    return ok;
}

bool CModelState::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // A full read works directly on this state, so after a failure some lists may already have
    // been read and others not. Only the incremental path below goes through a copy.
    if (!stream.IsIncremental())
        return ReadLists(stream);
    // An incremental list read fails only when the list object is there but
    // unusable (a count beyond the items the stream holds, or a negative
    // one). The state is then kept whole rather than partly updated.
    CModelState read(*this);
    // The copy starts with the current items because lists absent from an incremental stream must
    // keep theirs.
    if (!read.ReadLists(stream))
        return false;
    *this = std::move(read);
    return true;
}

bool CModelState::ReadLists(const Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    std::int32_t version = 0;
    // The result is not tested: with the version left at 0, a full stream is read for the first
    // four lists only.
    stream.ReadInt32("version", version);
    bool ok = ReadList(stream, "params", m_params, "p");
    ok = ReadList(stream, "curves", m_curves, "c") && ok;
    ok = ReadList(stream, "surfaces", m_surfaces, "s") && ok;
    ok = ReadList(stream, "strings", m_strings, "s") && ok;
    // A full stream of version 2 is read up to this list, and properties and groups are left as
    // they were. An incremental stream is asked for every list whatever its version, since
    // ReadList accepts an absent one there.
    if (version > 1 || incremental)
        ok = ReadList(stream, "collectionCounts", m_collectionCounts, "c") && ok;
    if (version > 2 || incremental)
        ok = ReadList(stream, "properties", m_properties, "p") && ok;
    // A version above 4 is read the same way as 4.
    if (version > 3 || incremental)
        ok = ReadList(stream, "groups", m_groups, "g") && ok;
    // Names are replaced before the sort because a replacement can change where an item belongs.
    // Both steps also run after a failed list, so the lists are in name order whatever the result.
    TakeStoredNames(m_params);
    TakeStoredNames(m_curves);
    TakeStoredNames(m_surfaces);
    TakeStoredNames(m_strings);
    TakeStoredNames(m_properties);
    TakeStoredNames(m_collectionCounts);
    TakeStoredNames(m_groups);
    Sort();
    return ok;
}

} // namespace AppEngine
} // namespace Tavrel

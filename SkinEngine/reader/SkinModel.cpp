/*
 * Files the parameters, curves, surfaces, strings, actions, collections and groups of a skin in a
 * dictionary under string ids, together with derived objects such as "gain.min" or
 * "gain.value_changed". A registration checks the id and the filter, files an entry of interface
 * pointers, adopts the object if the model owns it, then adds the derived ids and records which id
 * they came from. Persistent entries feed the saved state, and their change events drive the
 * model's notifiers. Enabling refreshes proxies and resumes links. Teardown has to disconnect
 * first, then empty the dictionaries, then delete the adopted objects.
 */
#include "SkinEngine/reader/SkinModel.h"

#include "SkinEngine/reader/ModelState.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "foundation/core/EventProviderMux.h"
#include "foundation/runtime/InterfaceObject.h"

#include <algorithm>
#include <cfloat>
#include <type_traits>

namespace Tavrel {
namespace AppEngine {

using CoreUtilities::TDestroyAdapter;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IParamInfo;
using Runtime::AddInterface;
using Runtime::CDynamicObject;

namespace {

// The entry of a value object: its value-changed event, its read-only face,
// its writable face when there is one, and its refresh period when it is a
// timer proxy.
template <class Faces>
CDynamicObject* MakeValueEntry(typename Faces::Const* constFace, typename Faces::Writable* writable,
                               Core::IRefreshTime* refreshTime)
{
    // At most four interfaces go in: the event and the read-only face in every case, the writable
    // face and the refresh time only when given.
    CDynamicObject* entry = new CDynamicObject(4);
    AddInterface<Core::IValueChangedEventProvider>(*entry, constFace);
    AddInterface<typename Faces::Const>(*entry, constFace);
    if (writable != nullptr)
        AddInterface<typename Faces::Writable>(*entry, writable);
    if (refreshTime != nullptr)
        AddInterface<Core::IRefreshTime>(*entry, refreshTime);
    return entry;
}

bool IsValidId(const char* id)
{
    return id != nullptr && *id != 0;
}

Core::CCharString MakeId(const char* id, const char* suffix)
{
    Core::CCharString derived = id;
    derived.Append(suffix);
    return derived;
}

// Forms id + suffix; true when the filter wants that derived object.
bool Wanted(const char* id, const char* suffix, ISkinModelExposure* filter, Core::CCharString& derived)
{
    // The id is formed before the filter is asked, so `derived` is overwritten even when the
    // answer is false. For example "gain" and ".min" give "gain.min".
    derived = MakeId(id, suffix);
    // A null filter accepts every id.
    return filter == nullptr || filter->Contains(derived.GetString());
}

Core::CCharString Join(const char* name, const char* display)
{
    // The display part brings its own leading space: "Gain" and " Min" give "Gain Min".
    Core::CCharString text(name);
    text.Append(display);
    return text;
}

// The change event a persistent object is followed by: its value-changed
// event, or a collection's count-changed event.
Core::IEventProvider* ChangeEventOf(Runtime::IDynamicObject* entry)
{
    // The value-changed event takes precedence; the count event is used only for an entry without
    // one. An entry with neither yields null, and the callers then connect or disconnect nothing.
    if (Core::IValueChangedEventProvider* value = Runtime::QueryInterface<Core::IValueChangedEventProvider>(entry))
        return &value->GetValueChangedEvent();
    if (DataModel::ICollection* collection = Runtime::QueryInterface<DataModel::ICollection>(entry))
        return &collection->GetCountChangedEvent();
    return nullptr;
}

bool FileDescription(ISkinDynamicObjectsDictionary& dictionary, const Core::CCharString& id,
                     const IConstParamInfo& info)
{
    // The entry is given the address of the info inside its parameter, curve or surface, not a
    // copy made here, so that object has to outlive the entry. The cast drops const for the call
    // only; the face filed is still the read-only one.
    CDynamicObject* entry = new CDynamicObject(1);
    AddInterface<IConstParamInfo>(*entry, const_cast<IConstParamInfo*>(&info));
    return dictionary.AddObject(id.GetString(), entry, true);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and teardown

CSkinModel::CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                       Core::IMessageLog* log)
    : m_timerProvider(timerProvider),
      m_threadInvoker(threadInvoker),
      m_persistent(nullptr),
      m_exposed(nullptr),
      m_objects(log),
      m_stateNotifier(this, &CSkinModel::NotifyStateChanged),
      m_valueNotifier(this, &CSkinModel::NotifyValueChanged),
      m_enabled(false),
      m_scriptEngineFactory(nullptr),
      m_scriptEngine(nullptr)
{
    // One description serves the missing parameter and the axes of the missing curve and surface:
    // name and unit "?", range 0 to 0.
    CParamInfo missing(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, "", "", "");
    missing.SetMin(0.0);
    missing.SetMax(0.0);
    missing.SetUnit("?");
    missing.SetName("?");
    m_missingParam.GetInfo().CopyFrom(missing);
    // Set after the copy and on the parameter alone, so that the axes below, which take `missing`,
    // do not carry this comment.
    m_missingParam.GetInfo().SetComment("Parameter not found");

    DataModel::Objects::CCurveInfo& curve = m_missingCurve.GetInfo();
    curve.SetComment("Curve not found");
    curve.SetXInfo(missing);
    curve.SetYInfo(missing);
    curve.SetName("?");

    DataModel::Objects::CSurfaceInfo& surface = m_missingSurface.GetInfo();
    surface.SetComment("Surface not found");
    surface.SetXInfo(missing);
    surface.SetYInfo(missing);
    surface.SetZInfo(missing);
    surface.SetName("?");

    m_missingString.GetInfo().SetComment("String not found");
    m_missingString.GetInfo().SetName("?");
    m_missingString.SetValue("?");

    m_missingAction.GetInfo().SetName("?");
    m_missingAction.GetInfo().SetComment("Action not found");
}

CSkinModel::~CSkinModel()
{
    // Clear begins with DisconnectAll as well. The second pass finds the model disabled and the
    // lists already taken, so no link or disconnectable is disconnected twice.
    DisconnectAll();
    Clear();
}

Core::IMessageLog* CSkinModel::SetMessageLog(Core::IMessageLog* log)
{
    // Scripts report their run-time errors where the model reports its own.
    if (m_scriptEngine != nullptr)
        m_scriptEngine->SetMessageLog(log);
    return m_objects.SetMessageLog(log);
}

// ---------------------------------------------------------------------------
// Script engine

IAppScriptEngineFactory* CSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    // An engine that already exists is kept; a new factory takes effect when GetScriptEngine next
    // has to create one, which after a first success means after Clear.
    IAppScriptEngineFactory* previous = m_scriptEngineFactory;
    m_scriptEngineFactory = factory;
    return previous;
}

IAppScriptEngine* CSkinModel::GetScriptEngine()
{
    // The engine is created on first demand. Without a factory the result is null, and a creation
    // that returned null is tried again on the next call.
    if (m_scriptEngine != nullptr || m_scriptEngineFactory == nullptr)
        return m_scriptEngine;
    IAppScriptEngine* engine = m_scriptEngineFactory->CreateScriptEngine();
    if (engine != nullptr)
    {
        m_scriptEngine = engine;
        // The engine gets the log the dictionary uses now; later changes reach it through
        // SetMessageLog.
        engine->SetMessageLog(m_objects.GetMessageLog());
        // The model owns the engine: DisconnectAll disconnects it and Clear deletes it.
        AddDisconnectable(engine, true);
    }
    return m_scriptEngine;
}

// ---------------------------------------------------------------------------
// State

void CSkinModel::GetState(CModelState& state) const
{
    state.Capture(m_persistent);
}

void CSkinModel::SetState(const CModelState& state, bool incremental)
{
    // A disabled model has its links paused already, so the values can be written directly.
    if (!m_enabled)
    {
        state.Apply(m_persistent, incremental);
        return;
    }
    // The links are paused while the values are written one after another, so that they do not act
    // on a half-applied state. Enabling again refreshes the proxies and resumes the links.
    // Listeners of the enabled-changed event therefore see two changes for one SetState.
    SetEnabled(false);
    state.Apply(m_persistent, incremental);
    SetEnabled(true);
}

bool CSkinModel::Serialize(Serialization::IWriteDataStream& stream) const
{
    CModelState state;
    GetState(state);
    return stream.WriteObject("state", state);
}

bool CSkinModel::DeSerialize(const Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    CModelState state;
    // An incremental read starts from the present values, so that what the stream does not mention
    // can keep its value instead of being reset.
    if (incremental)
        GetState(state);
    const bool ok = stream.ReadObject("state", state);
    // A full read that failed may have filled part of the state, so this is emptied. The state is
    // applied below in either case, and the caller learns of the failure from the result.
    if (!ok && !incremental)
        state.Clear();
    SetState(state, incremental);
    return ok;
}

// ---------------------------------------------------------------------------
// Registration

template <class Faces>
bool CSkinModel::RegisterValue(const char* id, const TValueObject<Faces>& object, Filter filter, EList list,
                               DataModel::Objects::CCaptureParam* ownParam)
{
    // A refused object the model owns is kept until Clear but never filed,
    // so nothing disconnects it there: it lets go of its sources now, while
    // they still live.
    const auto refuse = [&object]() {
        // Only an object the model owns is disconnected here. One without an adapter belongs to
        // the caller and stays connected.
        if (object.adapter != nullptr && object.disconnect != nullptr)
            object.disconnect->Disconnect();
        return false;
    };

    if (!IsValidId(id))
    {
        // Ownership passes to the model even when the registration is refused, so the caller must
        // not delete the object after a false result.
        if (object.adapter != nullptr)
            AdoptObject(object.adapter);
        return refuse();
    }

    // The filter decides on the object and on its derived ids separately. With a filter that holds
    // "gain.min" but not "gain", the object itself is not filed, yet "gain.min" is.
    const bool accepted = filter == nullptr || filter->Contains(id);
    bool filed = false;
    bool ok = true;
    if (accepted)
    {
        filed = m_objects.AddObject(id, MakeValueEntry<Faces>(object.constFace, object.writable, object.refreshTime),
                                    true);
        // Descriptions are added only once the object itself is in the dictionary; if its id was
        // refused, nothing is derived from it.
        ok = filed && AddDescriptionObjects(id, *object.constFace, filter);
    }
    else
        ok = AddDescriptionObjects(id, *object.constFace, filter);

    // Adopted whether or not it was filed, since derived entries may point at it. It stays alive
    // until Clear.
    if (object.adapter != nullptr)
        AdoptObject(object.adapter);
    // Timer proxies join the update list before the property objects are tried, so a failure there
    // does not take them out. Plain proxies join at the end and only when everything succeeded.
    if (list == kTimerProxies && filed && ok && object.update != nullptr)
        m_proxies.push_back(object.update);
    // A filed object is disconnected with the others, whatever became of
    // its derived objects: it can be reached by its id.
    const auto keep = [this, &object]() {
        if (object.disconnect != nullptr)
            m_disconnectables.push_back(object.disconnect);
    };
    if (!ok)
    {
        // Nothing was filed under the id, either because the dictionary refused it or because the
        // filter left it out and a description failed.
        if (!filed)
            return refuse();
        keep();
        return false;
    }

    // The two results are taken separately and combined afterwards, so that a failed property does
    // not keep the value-changed event from being filed.
    const bool properties = AddPropertyObjects(id, *object.constFace, ownParam, filter);
    const bool changed = AddValueChangedEventObject(id, *object.constFace, filter);
    ok = properties && changed;

    if (filed)
        keep();
    if (ok && accepted && list == kProxies && object.update != nullptr)
        m_proxies.push_back(object.update);
    return ok;
}

// The registrations defined in the header reach these.
template bool CSkinModel::RegisterValue(const char*, const TValueObject<CParamFaces>&, Filter, EList,
                                        DataModel::Objects::CCaptureParam*);
template bool CSkinModel::RegisterValue(const char*, const TValueObject<CCurveFaces>&, Filter, EList,
                                        DataModel::Objects::CCaptureParam*);
template bool CSkinModel::RegisterValue(const char*, const TValueObject<CStringFaces>&, Filter, EList,
                                        DataModel::Objects::CCaptureParam*);
template bool CSkinModel::RegisterValue(const char*, const TValueObject<CSurfaceFaces>&, Filter, EList,
                                        DataModel::Objects::CCaptureParam*);
template bool CSkinModel::RegisterValue(const char*, const TValueObject<CCustomPropertyFaces>&, Filter, EList,
                                        DataModel::Objects::CCaptureParam*);

// The static type the caller passes decides at compile time which faces are filed. A group passed
// as IConstObjectsGroup gets no writable face, even if the object behind the pointer has one.
template <class Object>
bool CSkinModel::RegisterOther(const char* id, Object* object, Filter filter, bool owned, bool disconnectable)
{
    // Checked before the adapter is made, so a null object leaves nothing to adopt.
    if (object == nullptr)
        return false;
    Core::IDestroy* adapter = owned ? new TDestroyAdapter<Object>(object) : nullptr;
    // As RegisterValue: a refused object the model owns lets go of its
    // sources now; a filed one is disconnected with the others.
    const auto refuse = [object, owned, disconnectable]() {
        // The test is made at compile time because the call would not compile for a type that is
        // not an IDisconnect.
        if constexpr (std::is_convertible<Object*, Core::IDisconnect*>::value)
        {
            if (owned && disconnectable)
                static_cast<Core::IDisconnect*>(object)->Disconnect();
        }
        return false;
    };
    if (!IsValidId(id))
    {
        if (adapter != nullptr)
            AdoptObject(adapter);
        return refuse();
    }

    const bool accepted = filter == nullptr || filter->Contains(id);
    bool ok = true;
    if (accepted)
    {
        // A group fills the three places: its value-changed event, its read-only face and, for the
        // writable type, its writable face.
        CDynamicObject* entry = new CDynamicObject(3);
        if constexpr (std::is_convertible<Object*, DataModel::Objects::IConstAction*>::value)
            AddInterface<DataModel::Objects::IConstAction>(*entry, object);
        if constexpr (std::is_convertible<Object*, DataModel::IConstCollection*>::value)
            AddInterface<DataModel::IConstCollection>(*entry, object);
        if constexpr (std::is_convertible<Object*, DataModel::ICollection*>::value)
            AddInterface<DataModel::ICollection>(*entry, object);
        if constexpr (std::is_convertible<Object*, DataModel::IConstObjectsGroup*>::value)
        {
            // A group is filed with its event too, so ChangeEventOf can follow it when it becomes
            // persistent.
            AddInterface<Core::IValueChangedEventProvider>(*entry, object);
            AddInterface<DataModel::IConstObjectsGroup>(*entry, object);
        }
        if constexpr (std::is_convertible<Object*, DataModel::IObjectsGroup*>::value)
            AddInterface<DataModel::IObjectsGroup>(*entry, object);
        ok = m_objects.AddObject(id, entry, true);
    }
    // As with values, an owned object is adopted on success and on refusal alike.
    if (adapter != nullptr)
        AdoptObject(adapter);
    if (!ok)
        return refuse();

    // Actions get ".running" and ".name", groups get ".value_changed". This happens even if the
    // filter left out the object's own id, since the filter judges derived ids separately.
    if constexpr (std::is_convertible<Object*, DataModel::Objects::IConstAction*>::value)
        ok = AddActionPropertyObjects(id, *object, filter);
    if constexpr (std::is_convertible<Object*, DataModel::IConstObjectsGroup*>::value)
        ok = AddValueChangedEventObject(id, *object, filter);

    // Listed even when a derived object failed above, because the object itself is already filed
    // and can be reached by its id.
    if (accepted && disconnectable)
    {
        if constexpr (std::is_convertible<Object*, Core::IDisconnect*>::value)
            m_disconnectables.push_back(object);
    }
    return ok;
}

template <class Add>
bool CSkinModel::AddInfoObjects(const char* id, Add add)
{
    // The description objects this call files: those absent before.
    const char* const suffixes[] = {".info", ".x_info", ".y_info", ".z_info"};
    // The functions behind `add` write straight into the dictionary and do not record what they
    // filed. Comparing before and after finds the new entries, so that RemoveObject takes away
    // what this call added and spares a description that was filed earlier.
    bool absent[4];
    for (int i = 0; i < 4; ++i)
        absent[i] = m_objects.GetObject(MakeId(id, suffixes[i]).GetString()) == nullptr;
    const bool ok = add();
    // This runs after a failure as well. If ".x_info" was filed and ".y_info" refused, ".x_info"
    // is still recorded and goes away with its source.
    for (int i = 0; i < 4; ++i)
    {
        const Core::CCharString derived = MakeId(id, suffixes[i]);
        if (absent[i] && m_objects.GetObject(derived.GetString()) != nullptr)
            NoteDerived(id, derived.GetString());
    }
    return ok;
}

bool CSkinModel::AddDescriptionObjects(const char* id, CParamFaces::Const& param, Filter filter)
{
    return AddInfoObjects(id, [&] { return AddParamInfoObject(m_objects, id, param, filter); });
}

bool CSkinModel::AddDescriptionObjects(const char* id, CCurveFaces::Const& curve, Filter filter)
{
    return AddInfoObjects(id, [&] { return AddCurveInfoObjects(m_objects, id, curve, filter); });
}

bool CSkinModel::AddDescriptionObjects(const char* id, CSurfaceFaces::Const& surface, Filter filter)
{
    return AddInfoObjects(id, [&] { return AddSurfaceInfoObjects(m_objects, id, surface, filter); });
}

void CSkinModel::NoteDerived(const char* source, const char* derived)
{
    // One source may have several derived ids. A derived id can be a source in turn: "gain" leads
    // to "gain.min", which leads to "gain.min.value_changed".
    m_derivedIds.emplace(source != nullptr ? source : "", derived);
}

bool CSkinModel::AddPropertyObjects(const char* id, CParamFaces::Const& param,
                                    DataModel::Objects::CCaptureParam* ownParam, Filter filter)
{
    // A parameter passed as `ownParam` gets properties that can be written; the others get
    // read-only ones.
    if (ownParam != nullptr)
        return AddParamPropertyObjects(id, *ownParam, filter);
    return AddConstParamPropertyObjects(id, param, filter);
}

// Actions, collections, events, groups
bool CSkinModel::AddAction(const char* id, DataModel::Objects::IConstAction* action, Filter filter, bool owned)
{
    // The last argument keeps a plain action off the disconnect list. Actions that hold sources to
    // let go of are registered through AddDisconnectableAction.
    return RegisterOther(id, action, filter, owned, false);
}
bool CSkinModel::AddDisconnectableAction(const char* id, DataModel::Objects::IConstActionWrapper* action,
                                         Filter filter, bool owned)
{
    return RegisterOther(id, action, filter, owned, true);
}
bool CSkinModel::AddConstCollection(const char* id, DataModel::IConstCollection* collection, Filter filter,
                                    bool owned)
{
    return RegisterOther(id, collection, filter, owned, true);
}
bool CSkinModel::AddCollection(const char* id, DataModel::ICollection* collection, Filter filter, bool owned)
{
    return RegisterOther(id, collection, filter, owned, true);
}
bool CSkinModel::AddObjectsGroup(const char* id, DataModel::IObjectsGroup* group, Filter filter, bool owned)
{
    return RegisterOther(id, group, filter, owned, true);
}
bool CSkinModel::AddConstObjectsGroup(const char* id, DataModel::IConstObjectsGroup* group, Filter filter,
                                      bool owned)
{
    return RegisterOther(id, group, filter, owned, true);
}

// The filter is not consulted here; a caller that has one checks the id first, as
// AddValueChangedEventObject does. Ownership goes to the entry through AddInterface, not to the
// adopted list.
bool CSkinModel::AddEventProvider(const char* id, Core::IEventProvider* event, Filter, bool owned)
{
    if (event == nullptr)
        return false;
    CDynamicObject* entry = new CDynamicObject(1);
    AddInterface<Core::IEventProvider>(*entry, event, owned);
    return m_objects.AddObject(id, entry, true);
}

// ---------------------------------------------------------------------------
// Derived objects

template <class Wrapper>
bool CSkinModel::FileDerived(const char* source, const Core::CCharString& id, Wrapper* adapter, Core::IDestroy* mux,
                             bool writable, Filter filter)
{
    // The value and info types are read off the wrapper, so that one function serves number, text
    // and flag properties.
    typedef typename Wrapper::ValueType V;
    typedef typename std::remove_cv<typename std::remove_reference<decltype(adapter->GetInfo())>::type>::type Info;
    typedef DataModel::TIConstCaptureObjectWrapper<V, Info> ConstFace;
    CDynamicObject* entry = new CDynamicObject(3);
    AddInterface<Core::IValueChangedEventProvider>(*entry, adapter);
    AddInterface<DataModel::TIConstCaptureObject<V, Info>>(*entry, adapter);
    // The writable face needs both a wrapper type that can write and the caller's `writable` flag.
    if constexpr (std::is_convertible<Wrapper*, DataModel::TICaptureObject<V, Info>*>::value)
    {
        if (writable)
            AddInterface<DataModel::TICaptureObject<V, Info>>(*entry, adapter);
    }
    // On refusal nothing has been adopted yet, so both objects are deleted here. The adapter goes
    // first because it was built on the mux's event.
    if (!m_objects.AddObject(id.GetString(), entry, true))
    {
        delete adapter;
        delete mux;
        return false;
    }
    NoteDerived(source, id.GetString());
    // The mux is adopted before the adapter. Clear deletes from the back of the list, so the
    // adapter goes before the event source it listens to; the opposite order would leave it with a
    // dead event.
    if (mux != nullptr)
        AdoptObject(mux);
    ConstFace* face = adapter;
    AdoptObject(new TDestroyAdapter<ConstFace>(face));
    // The derived object gets its own event, such as "gain.min.value_changed". Whether that one
    // could be filed does not affect the result.
    AddValueChangedEventObject(id.GetString(), *adapter, filter);
    return true;
}

bool CSkinModel::AddParamPropertyObjects(const char* id, DataModel::Objects::CCaptureParam& param, Filter filter)
{
    typedef DataModel::TCaptureValueWrapper<IParamInfo, IConstParamInfo, CParamInfo, double, double> CNumber;
    typedef DataModel::TCaptureValueWrapper<IParamInfo, IConstStringInfo, CStringInfo, const char*, const char*> CUnit;
    typedef DataModel::TCaptureValueWrapper<DataModel::IObjectInfo, IConstStringInfo, CStringInfo, const char*,
                                            const char*>
        CName;
    struct SNumber
    {
        const char* suffix;
        const char* display;
        double (IConstParamInfo::*get)() const;
        void (IParamInfo::*set)(double);
        bool bound; // the default is the bound the object reads
    };
    // Getter and setter are held as member pointers, so one loop builds the three adapters. For a
    // parameter with range 2 to 8 and default 5, ".min" gets the default 2 and ".max" the default
    // 8, while ".default" keeps the copied 5.
    const SNumber numbers[] = {
        {".default", " Default", &IConstParamInfo::GetDefault, &IParamInfo::SetDefault, false},
        {".min", " Min", &IConstParamInfo::GetMin, &IParamInfo::SetMin, true},
        {".max", " Max", &IConstParamInfo::GetMax, &IParamInfo::SetMax, true},
    };

    CParamInfo& info = param.GetInfo();
    IParamInfo* owner = &info;
    // The adapters below share the info-changed event, so a change to the description, from
    // whatever side, reaches them.
    Core::IEventProvider* changed = &info.GetInfoChangedEvent();
    const char* name = info.GetName();
    Core::CCharString derived;
    bool ok = true;

    for (const SNumber& number : numbers)
    {
        if (!Wanted(id, number.suffix, filter, derived))
            continue;
        // The property starts from a copy of the parameter's description and differs from it in
        // name, range and, for the bounds, default.
        CParamInfo prepared(static_cast<const IConstParamInfo&>(info));
        prepared.SetName(Join(name, number.display).GetString());
        if (number.bound)
            prepared.SetDefault((info.*number.get)());
        // The copied range must not limit the property: with 2 to 8 still in force, a new maximum
        // of 10 would lie outside it. The lower end is -DBL_MAX because DBL_MIN is the smallest
        // positive normal value, not the lowest one.
        prepared.SetMin(-DBL_MAX);
        prepared.SetMax(DBL_MAX);
        CNumber* adapter = new CNumber(owner, number.get, number.set, nullptr, nullptr, changed, nullptr, nullptr);
        adapter->GetWritableInfo().CopyFrom(prepared);
        // The call stands to the left of &&, so it is made even after an earlier failure. With
        // `ok` first, one refused property would suppress the rest.
        ok = FileDerived(id, derived, adapter, nullptr, true, filter) && ok;
    }
    if (Wanted(id, ".unit", filter, derived))
    {
        CStringInfo prepared;
        prepared.SetName(Join(name, " Unit").GetString());
        prepared.SetDefaultValue(info.GetUnit());
        CUnit* adapter = new CUnit(owner, &IConstParamInfo::GetUnit, &IParamInfo::SetUnit, nullptr, nullptr, changed,
                                   nullptr, nullptr);
        adapter->GetWritableInfo().CopyFrom(prepared);
        ok = FileDerived(id, derived, adapter, nullptr, true, filter) && ok;
    }
    if (Wanted(id, ".name", filter, derived))
    {
        CStringInfo prepared;
        prepared.SetName(Join(name, " Name").GetString());
        prepared.SetDefaultValue(name);
        CName* adapter = new CName(owner, &DataModel::IConstObjectInfo::GetName, &DataModel::IObjectInfo::SetName,
                                   nullptr, nullptr, changed, nullptr, nullptr);
        adapter->GetWritableInfo().CopyFrom(prepared);
        ok = FileDerived(id, derived, adapter, nullptr, true, filter) && ok;
    }
    // Called before `ok` is tested, for the same reason as in the loop.
    return AddCapturingObject(id, param, filter) && ok;
}

bool CSkinModel::AddConstParamPropertyObjects(const char* id, CParamFaces::Const& param, Filter filter)
{
    typedef DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstParamInfo, CParamInfo, double> CNumber;
    typedef DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstStringInfo, CStringInfo, const char*> CUnit;
    typedef DataModel::TConstCaptureValueWrapper<DataModel::IConstObjectInfo, IConstStringInfo, CStringInfo,
                                                 const char*>
        CName;
    enum EBound
    {
        kNone,
        kMin,
        kMax
    };
    struct SNumber
    {
        const char* suffix;
        const char* display;
        double (IConstParamInfo::*get)() const;
        EBound bound;
    };
    const SNumber numbers[] = {
        {".default", " Default", &IConstParamInfo::GetDefault, kNone},
        {".min", " Min", &IConstParamInfo::GetMin, kMin},
        {".max", " Max", &IConstParamInfo::GetMax, kMax},
    };

    const IConstParamInfo& info = param.GetInfo();
    // The adapter takes a non-const owner, but the member pointer given to it is a const getter,
    // so the description is not changed through it.
    IConstParamInfo* owner = const_cast<IConstParamInfo*>(&info);
    Core::IEventProvider* changed = &info.GetInfoChangedEvent();
    const char* name = info.GetName();
    Core::CCharString derived;
    bool ok = true;

    for (const SNumber& number : numbers)
    {
        if (!Wanted(id, number.suffix, filter, derived))
            continue;
        CParamInfo prepared(info);
        prepared.SetName(Join(name, number.display).GetString());
        // The range of a bound is the bound alone.
        if (number.bound == kMin)
        {
            // For a range of 2 to 8, ".min" ends up with range 2 to 2 and default 2. These figures
            // are taken at registration; later changes to the parameter show in the property's
            // value, not in this range.
            prepared.SetMax(info.GetMin());
            prepared.SetDefault(info.GetMin());
        }
        else if (number.bound == kMax)
        {
            // The mirror case: with 2 to 8, ".max" has range 8 to 8 and default 8. ".default"
            // enters neither branch and keeps 2 to 8.
            prepared.SetMin(info.GetMax());
            prepared.SetDefault(info.GetMax());
        }
        CNumber* adapter = new CNumber(owner, number.get, changed, nullptr, nullptr);
        adapter->GetWritableInfo().CopyFrom(prepared);
        ok = FileDerived(id, derived, adapter, nullptr, false, filter) && ok;
    }
    if (Wanted(id, ".unit", filter, derived))
    {
        CStringInfo prepared;
        prepared.SetName(Join(name, " Unit").GetString());
        prepared.SetDefaultValue(info.GetUnit());
        CUnit* adapter = new CUnit(owner, &IConstParamInfo::GetUnit, changed, nullptr, nullptr);
        adapter->GetWritableInfo().CopyFrom(prepared);
        ok = FileDerived(id, derived, adapter, nullptr, false, filter) && ok;
    }
    if (Wanted(id, ".name", filter, derived))
    {
        CStringInfo prepared;
        prepared.SetName(Join(name, " Name").GetString());
        prepared.SetDefaultValue(name);
        CName* adapter = new CName(owner, &DataModel::IConstObjectInfo::GetName, changed, nullptr, nullptr);
        adapter->GetWritableInfo().CopyFrom(prepared);
        ok = FileDerived(id, derived, adapter, nullptr, false, filter) && ok;
    }
    return AddCapturingObject(id, param, filter) && ok;
}

bool CSkinModel::AddCapturingObject(const char* id, Core::IConstCapture& source, Filter filter)
{
    typedef DataModel::TConstCaptureValueWrapper<Core::IConstCapture, IConstParamInfo, CParamInfo, bool> CCapturing;
    Core::CCharString derived;
    // An id the filter does not want counts as success; false is kept for objects that were wanted
    // and could not be filed.
    if (!Wanted(id, ".capturing", filter, derived))
        return true;
    CParamInfo prepared(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, "", "", "");
    // The name is built from the id, not from the display name as with the other properties:
    // "gain" gives "gain Capturing".
    prepared.SetName(Join(id, " Capturing").GetString());
    // IsCaptured can change at the begin and at the end of a capture, while the adapter takes a
    // single change event. The mux joins the two.
    CoreUtilities::CEventProviderMux* mux =
        new CoreUtilities::CEventProviderMux(source.GetBeginCaptureEvent(), source.GetEndCaptureEvent());
    CCapturing* adapter = new CCapturing(&source, &Core::IConstCapture::IsCaptured, mux, nullptr, nullptr);
    adapter->GetWritableInfo().CopyFrom(prepared);
    // The mux travels in its destroy adapter, and FileDerived either adopts it or deletes it.
    return FileDerived(id, derived, adapter, new TDestroyAdapter<CoreUtilities::CEventProviderMux>(mux), false, filter);
}

bool CSkinModel::AddStringPropertyObjects(const char* id, CStringFaces::Const& text, Filter filter)
{
    typedef DataModel::TConstCaptureValueWrapper<CStringLength, IConstParamInfo, CParamInfo, int> CLength;
    Core::CCharString derived;
    bool ok = true;
    if (Wanted(id, ".length", filter, derived))
    {
        CStringLength* length = new CStringLength(&text);
        // Adopted before the adapter that reads it, so that Clear deletes the adapter first. If
        // filing fails, the helper simply stays until Clear.
        AdoptObject(new TDestroyAdapter<CStringLength>(length));
        CParamInfo prepared(DataModel::Objects::kParamTypeReal, 0.0, 1e16, 0.0, "", "", "");
        prepared.SetName(Join(text.GetInfo().GetName(), " Length").GetString());
        // The length has no event of its own, so it is read again whenever the text reports a
        // change.
        CLength* adapter = new CLength(length, &CStringLength::GetLength, &text.GetValueChangedEvent(), nullptr, nullptr);
        adapter->GetWritableInfo().CopyFrom(prepared);
        ok = FileDerived(id, derived, adapter, nullptr, false, filter);
    }
    return AddCapturingObject(id, text, filter) && ok;
}

bool CSkinModel::AddActionPropertyObjects(const char* id, DataModel::Objects::IConstAction& action, Filter filter)
{
    typedef DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstAction, IConstParamInfo, CParamInfo, bool>
        CRunning;
    typedef DataModel::TConstCaptureValueWrapper<DataModel::IConstObjectInfo, IConstStringInfo, CStringInfo,
                                                 const char*>
        CName;
    const DataModel::IConstObjectInfo& info = action.GetInfo();
    Core::CCharString derived;
    bool ok = true;
    if (Wanted(id, ".running", filter, derived))
    {
        CParamInfo prepared(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, "", "", "");
        prepared.SetName(Join(info.GetName(), " Running").GetString());
        // The flag follows the action's running-changed event, whereas the name below follows the
        // event of the action's description.
        CRunning* adapter = new CRunning(&action, &DataModel::Objects::IConstAction::IsRunning,
                                         &action.GetRunningChangedEvent(), nullptr, nullptr);
        adapter->GetWritableInfo().CopyFrom(prepared);
        ok = FileDerived(id, derived, adapter, nullptr, false, filter) && ok;
    }
    if (Wanted(id, ".name", filter, derived))
    {
        CStringInfo prepared;
        prepared.SetName(Join(info.GetName(), " Name").GetString());
        prepared.SetDefaultValue(info.GetName());
        CName* adapter = new CName(const_cast<DataModel::IConstObjectInfo*>(&info), &DataModel::IConstObjectInfo::GetName,
                                   &info.GetInfoChangedEvent(), nullptr, nullptr);
        adapter->GetWritableInfo().CopyFrom(prepared);
        ok = FileDerived(id, derived, adapter, nullptr, false, filter) && ok;
    }
    return ok;
}

bool CSkinModel::AddValueChangedEventObject(const char* id, Core::IValueChangedEventProvider& source, Filter filter)
{
    Core::CCharString derived;
    // Not wanted is not an error, so the registration goes on as successful.
    if (!Wanted(id, ".value_changed", filter, derived))
        return true;
    // The event belongs to the source and is filed unowned. The source must therefore outlive this
    // entry.
    if (!AddEventProvider(derived.GetString(), &source.GetValueChangedEvent(), filter, false))
        return false;
    NoteDerived(id, derived.GetString());
    return true;
}

// This and the next two functions work on whatever dictionary they are given and keep no record of
// derived ids. When the model uses them, it goes through AddInfoObjects, which does the recording.
bool AddParamInfoObject(ISkinDynamicObjectsDictionary& dictionary, const char* id, CParamFaces::Const& param,
                        ISkinModelExposure* filter)
{
    Core::CCharString derived;
    if (!Wanted(id, ".info", filter, derived))
        return true;
    return FileDescription(dictionary, derived, param.GetInfo());
}

bool AddCurveInfoObjects(ISkinDynamicObjectsDictionary& dictionary, const char* id, CCurveFaces::Const& curve,
                         ISkinModelExposure* filter)
{
    const DataModel::Objects::IConstCurveInfo& info = curve.GetInfo();
    Core::CCharString derived;
    // A refused axis ends the function, so the later axes are not tried, while an axis already
    // filed stays. An axis the filter leaves out does not stop the others.
    if (Wanted(id, ".x_info", filter, derived) && !FileDescription(dictionary, derived, info.GetXInfo()))
        return false;
    if (Wanted(id, ".y_info", filter, derived) && !FileDescription(dictionary, derived, info.GetYInfo()))
        return false;
    return true;
}

bool AddSurfaceInfoObjects(ISkinDynamicObjectsDictionary& dictionary, const char* id, CSurfaceFaces::Const& surface,
                           ISkinModelExposure* filter)
{
    const DataModel::Objects::IConstSurfaceInfo& info = surface.GetInfo();
    Core::CCharString derived;
    if (Wanted(id, ".x_info", filter, derived) && !FileDescription(dictionary, derived, info.GetXInfo()))
        return false;
    if (Wanted(id, ".y_info", filter, derived) && !FileDescription(dictionary, derived, info.GetYInfo()))
        return false;
    if (Wanted(id, ".z_info", filter, derived) && !FileDescription(dictionary, derived, info.GetZInfo()))
        return false;
    return true;
}

int CStringLength::GetLength() const
{
    // A missing text object and a null value both count as length 0. The count is in bytes, so a
    // character that takes two bytes in UTF-8 adds 2.
    const char* text = m_text != nullptr ? m_text->GetValue() : nullptr;
    return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

// ---------------------------------------------------------------------------
// Links, disconnectables, adopted objects

void CSkinModel::AddLink(DataModel::IDisconnectAndPause* link, bool owned)
{
    if (link == nullptr)
        return;
    // A link added while the model is disabled waits, paused, for SetEnabled(true). In an enabled
    // model its pause state is left as it came.
    if (!m_enabled)
        link->SetPaused(true);
    m_links.push_back(link);
    if (owned)
        AdoptObject(new TDestroyAdapter<DataModel::IDisconnectAndPause>(link));
}

void CSkinModel::AddDisconnectable(Core::IDisconnect* object, bool owned)
{
    if (object == nullptr)
        return;
    // Being on this list does not mean being owned; it only makes DisconnectAll call Disconnect on
    // the object.
    m_disconnectables.push_back(object);
    if (owned)
        AdoptObject(new TDestroyAdapter<Core::IDisconnect>(object));
}

void CSkinModel::RemoveDisconnectable(Core::IDisconnect* object)
{
    // Takes out every occurrence of the pointer. The object is neither disconnected nor deleted,
    // and if it was adopted it stays so until Clear.
    m_disconnectables.erase(std::remove(m_disconnectables.begin(), m_disconnectables.end(), object),
                            m_disconnectables.end());
}

void CSkinModel::AdoptObject(Core::IDestroy* object)
{
    // The order of adoption matters: Clear deletes the last one first, so an object has to be
    // adopted after the ones it depends on.
    if (object != nullptr)
        m_adopted.push_back(object);
}

// ---------------------------------------------------------------------------
// Persistent and exposed objects

bool CSkinModel::AddPersistentObject(const char* id, Runtime::IDynamicObject* object, bool alsoValueChanged)
{
    // A null object stands for the entry already filed under this id, so that one has to be
    // registered beforehand.
    if (object == nullptr)
        object = m_objects.GetObject(id);
    if (object == nullptr)
        return false;
    // Filed without ownership. The events are connected only after this has succeeded, so a
    // refused entry leaves no notifier behind.
    if (!m_persistent.AddObject(id, object, false))
        return false;
    if (Core::IEventProvider* event = ChangeEventOf(object))
    {
        event->Connect(m_stateNotifier);
        // The value notifier is optional, while the state notifier is connected for every
        // persistent entry that has a change event.
        if (alsoValueChanged)
            event->Connect(m_valueNotifier);
    }
    return true;
}

bool CSkinModel::AddExposedObject(const char* id, Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        object = m_objects.GetObject(id);
    if (object == nullptr)
        return false;
    // Filed without ownership and without connecting to its events, unlike a persistent object.
    m_exposed.AddObject(id, object, false);
    return true;
}

void CSkinModel::UnhookChangeEvent(Runtime::IDynamicObject* entry)
{
    if (Core::IEventProvider* event = ChangeEventOf(entry))
    {
        // Both notifiers are taken off because it is not recorded whether the value notifier was
        // connected.
        event->DisconnectAll(&m_stateNotifier);
        event->DisconnectAll(&m_valueNotifier);
    }
}

void CSkinModel::RemoveObject(const char* id)
{
    // The event belongs to the object behind the entry, which can live on after the entry is gone,
    // so the notifiers have to be unhooked while the entry can still be looked up.
    Runtime::IDynamicObject* entry = m_objects.GetObject(id);
    if (entry != nullptr)
        UnhookChangeEvent(entry);
    // A persistent object given by hand is hooked under its own change event.
    Runtime::IDynamicObject* persistent = m_persistent.GetObject(id);
    if (persistent != nullptr && persistent != entry)
        UnhookChangeEvent(persistent);
    // The two dictionaries that only refer to entries are emptied of the id first; m_objects,
    // which was given ownership, comes last. Adopted objects are not deleted here but stay until
    // Clear.
    m_exposed.RemoveObject(id);
    m_persistent.RemoveObject(id);
    m_objects.RemoveObject(id);

    // Its derived objects go too (and theirs), so that the id can be
    // registered again with a full set.
    if (id == nullptr)
        return;
    // The ids are copied because erasing the range destroys the stored strings, and because the
    // nested calls below change the same map.
    std::vector<std::string> derived;
    const auto range = m_derivedIds.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        derived.push_back(it->second);
    // Erased before the recursion, so a nested call cannot come upon these pairs again. Removing
    // "gain" thus removes "gain.min", whose own call removes "gain.min.value_changed".
    m_derivedIds.erase(range.first, range.second);
    for (const std::string& derivedId : derived)
        RemoveObject(derivedId.c_str());
}

// ---------------------------------------------------------------------------
// Enabling, disconnecting, clearing

void CSkinModel::SetEnabled(bool enabled)
{
    // Without a change there is no event, and proxies and links are left alone.
    if (enabled == m_enabled)
        return;
    if (enabled)
    {
        // Proxies are brought up to date while the links are still paused, so the links resume on
        // fresh values. The loops go by index and ask for the size on each pass, so an entry
        // appended by a callback is visited too and a reallocation does no harm.
        for (std::size_t i = 0; i < m_proxies.size(); ++i)
            m_proxies[i]->UpdateValue();
        for (std::size_t i = 0; i < m_links.size(); ++i)
            m_links[i]->SetPaused(false);
        // Set before the event is sent, so that a listener asking the model finds the new state.
        m_enabled = true;
        m_enabledChangedEvent.Notify();
        return;
    }
    // When disabling, the flag and the event come first and the pausing last, so the links are
    // still running while the listeners are told.
    m_enabled = false;
    m_enabledChangedEvent.Notify();
    for (std::size_t i = 0; i < m_links.size(); ++i)
        m_links[i]->SetPaused(true);
}

void CSkinModel::EnableProxiesUpdate(bool enable)
{
    // Switches the updating of the listed proxies, timer proxies included, without regard to
    // whether the model is enabled.
    for (std::size_t i = 0; i < m_proxies.size(); ++i)
        m_proxies[i]->EnableUpdate(enable);
}

void CSkinModel::DisconnectAll()
{
    // Sends the enabled-changed event if the model was enabled, at a time when the objects are
    // still connected.
    SetEnabled(false);

    // The iterator belongs to the caller and is deleted below. The entries stay in the dictionary;
    // only the notifiers are detached from them.
    Runtime::IConstDynamicObjectsDictionary::CIterator* objects = m_persistent.CreateIterator();
    for (objects->GoFirst(); !objects->IsEnd(); objects->GoNext())
        UnhookChangeEvent(objects->GetValue());
    delete objects;

    // The lists are taken first: a disconnection may change them.
    std::vector<Core::IDisconnect*> disconnectables;
    // Swapping leaves the member empty, so an AddDisconnectable or RemoveDisconnectable made
    // during the loop does not invalidate the iteration.
    disconnectables.swap(m_disconnectables);
    std::vector<DataModel::IDisconnectAndPause*> links;
    links.swap(m_links);
    m_proxies.clear();
    // Nothing is deleted here: the objects stay alive and can still be found by id until Clear.
    // Links are disconnected after the other objects.
    for (Core::IDisconnect* object : disconnectables)
        object->Disconnect();
    for (DataModel::IDisconnectAndPause* link : links)
        link->Disconnect();
}

void CSkinModel::Clear()
{
    // Has to come first, as disconnecting calls into objects and sources that are deleted further
    // down.
    DisconnectAll();
    m_exposed.Clear();
    m_persistent.Clear();
    // The entries hold plain pointers to adopted objects, so the dictionaries are emptied before
    // those objects are deleted.
    m_objects.Clear();
    while (!m_adopted.empty())
    {
        Core::IDestroy* object = m_adopted.back();
        // Taken off the list before it is deleted, so that a destructor that reaches the model
        // does not find a dying object there, and may even adopt another, which the loop then
        // deletes too.
        m_adopted.pop_back();
        delete object;
    }
    m_derivedIds.clear();
    m_requiredIds.Clear();
    m_exposedIds.Clear();
    // The engine was deleted with the adopted objects. Resetting the pointer lets GetScriptEngine
    // create a new one, since the factory is kept.
    m_scriptEngine = nullptr;
}

} // namespace AppEngine
} // namespace Tavrel

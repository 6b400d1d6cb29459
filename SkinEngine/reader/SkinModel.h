#pragma once

// The object model of one skin: where every named object of the skin lives
// while the skin is open, whether the skin's model elements created it, the
// plug-in published it or the UI publishes a widget property.
//
// Registration wraps an object into a dictionary entry that offers the
// object's interfaces by type id, files it under its id when the required-id
// filter lets it through, optionally takes the object over, and builds its
// derived objects (".info", ".min", ".value_changed" and the others). An
// object handed over as owned belongs to the model from then on, whether or
// not it was registered; the model destroys what it owns in Clear, newest
// first, so derived objects go before their sources.
//
// The model keeps three dictionaries (all objects, with the message log; the
// persistent objects, whose values form the saved state; the exposed
// objects, which scripts see), two id sets (required and exposed ids), the
// links (paused while the model is disabled), the disconnectable objects,
// the proxies (refreshed when the model is enabled) and the adopted objects.
//
// No locks: the model and every notification it causes run on the thread of
// the invoker it was given. Objects of other threads enter it only through
// multi-thread proxies.

#include "SkinEngine/reader/AppScriptEngine.h"
#include "SkinEngine/reader/ObjectsDictionary.h"
#include "SkinEngine/reader/SkinModelExposure.h"
#include "datamodel/capture/CaptureObjectWrapper.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/controls/Action.h"
#include "datamodel/links/CaptureLink.h"
#include "datamodel/model/Collection.h"
#include "datamodel/model/ObjectsGroup.h"
#include "datamodel/proxies/CaptureObjectProxy.h"
#include "foundation/core/Command.h"
#include "foundation/core/Destroy.h"
#include "foundation/core/Enable.h"
#include "foundation/runtime/DynamicObject.h"
#include "foundation/system/ThreadInvoker.h"
#include "foundation/system/TimerProvider.h"
#include "serialization/DataStream.h"

#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace Tavrel {
namespace AppEngine {

class CModelState;

// The faces under which objects are registered, by kind.
template <class T, class Info>
struct TModelFaces
{
    typedef DataModel::TIConstCaptureObject<T, Info> Const;
    typedef DataModel::TICaptureObject<T, Info> Writable;
    typedef DataModel::TIConstCaptureObjectWrapper<T, Info> DisconnectableConst;
    typedef DataModel::TICaptureObjectWrapper<T, Info> Disconnectable;
    typedef DataModel::TIConstCaptureObjectProxy<Const> ProxyConst;
    typedef DataModel::TICaptureObjectProxy<Const, Writable> Proxy;
    typedef DataModel::TIConstCaptureObjectTimerProxy<Const> TimerProxyConst;
    typedef DataModel::TICaptureObjectTimerProxy<Const, Writable> TimerProxy;
};

typedef TModelFaces<double, DataModel::Objects::IConstParamInfo> CParamFaces;
typedef TModelFaces<const Math::IFunction&, DataModel::Objects::IConstCurveInfo> CCurveFaces;
typedef TModelFaces<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo> CSurfaceFaces;
typedef TModelFaces<const char*, DataModel::Objects::IConstStringInfo> CStringFaces;
typedef TModelFaces<const DataModel::Objects::IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo>
    CCustomPropertyFaces;

class ISkinModel : public virtual Serialization::ISerializable, public virtual Core::IEnable
{
public:
    typedef ISkinModelExposure* Filter;

    // Never null.
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;

    // The placeholders ("?") callers use for an object whose id cannot be
    // resolved.
    virtual DataModel::ICaptureParam& GetMissingParam() = 0;
    virtual DataModel::ICaptureCurve& GetMissingCurve() = 0;
    virtual DataModel::ICaptureString& GetMissingString() = 0;
    virtual DataModel::ICaptureSurface& GetMissingSurface() = 0;
    virtual DataModel::Objects::IConstAction& GetMissingAction() = 0;

    virtual System::ITimerProvider* GetTimerProvider() const = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() const = 0;

    // Returns the previous factory; an engine already made stays.
    virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) = 0;
    // Made on first use from the factory; null without one.
    virtual IAppScriptEngine* GetScriptEngine() = 0;
    virtual IAppScriptEngine* PeekScriptEngine() const = 0;

    // The values of the persistent objects.
    virtual void GetState(CModelState& state) const = 0;
    // Writes them back; with `incremental`, objects the state does not name
    // keep their values, otherwise they go back to their defaults.
    virtual void SetState(const CModelState& state, bool incremental) = 0;

    // Registration: (id, object, required-id filter or null, owned) -> bool.
    virtual bool AddParam(const char* id, DataModel::Objects::CCaptureParam* param, Filter filter, bool owned) = 0;
    virtual bool AddDisconnectableParam(const char* id, CParamFaces::Disconnectable* param, Filter filter, bool owned) = 0;
    virtual bool AddProxyParam(const char* id, CParamFaces::Proxy* param, Filter filter, bool owned) = 0;
    virtual bool AddParamTimerProxy(const char* id, CParamFaces::TimerProxy* param, Filter filter, bool owned) = 0;
    virtual bool AddConstParam(const char* id, CParamFaces::Const* param, Filter filter, bool owned) = 0;
    virtual bool AddDisconnectableConstParam(const char* id, CParamFaces::DisconnectableConst* param, Filter filter,
                                             bool owned) = 0;
    virtual bool AddProxyConstParam(const char* id, CParamFaces::ProxyConst* param, Filter filter, bool owned) = 0;
    virtual bool AddConstParamTimerProxy(const char* id, CParamFaces::TimerProxyConst* param, Filter filter,
                                         bool owned) = 0;

    virtual bool AddCurve(const char* id, CCurveFaces::Writable* curve, Filter filter, bool owned) = 0;
    virtual bool AddProxyCurve(const char* id, CCurveFaces::Proxy* curve, Filter filter, bool owned) = 0;
    virtual bool AddCurveTimerProxy(const char* id, CCurveFaces::TimerProxy* curve, Filter filter, bool owned) = 0;
    virtual bool AddConstCurve(const char* id, CCurveFaces::Const* curve, Filter filter, bool owned) = 0;
    virtual bool AddDisconnectableConstCurve(const char* id, CCurveFaces::DisconnectableConst* curve, Filter filter,
                                             bool owned) = 0;
    virtual bool AddProxyConstCurve(const char* id, CCurveFaces::ProxyConst* curve, Filter filter, bool owned) = 0;
    virtual bool AddConstCurveTimerProxy(const char* id, CCurveFaces::TimerProxyConst* curve, Filter filter,
                                         bool owned) = 0;

    virtual bool AddString(const char* id, CStringFaces::Writable* text, Filter filter, bool owned) = 0;
    virtual bool AddDisconnectableString(const char* id, CStringFaces::Disconnectable* text, Filter filter,
                                         bool owned) = 0;
    virtual bool AddProxyString(const char* id, CStringFaces::Proxy* text, Filter filter, bool owned) = 0;
    virtual bool AddStringTimerProxy(const char* id, CStringFaces::TimerProxy* text, Filter filter, bool owned) = 0;
    virtual bool AddConstString(const char* id, CStringFaces::Const* text, Filter filter, bool owned) = 0;
    virtual bool AddDisconnectableConstString(const char* id, CStringFaces::DisconnectableConst* text, Filter filter,
                                              bool owned) = 0;
    virtual bool AddProxyConstString(const char* id, CStringFaces::ProxyConst* text, Filter filter, bool owned) = 0;
    virtual bool AddConstStringTimerProxy(const char* id, CStringFaces::TimerProxyConst* text, Filter filter,
                                          bool owned) = 0;

    virtual bool AddSurface(const char* id, CSurfaceFaces::Writable* surface, Filter filter, bool owned) = 0;
    virtual bool AddProxySurface(const char* id, CSurfaceFaces::Proxy* surface, Filter filter, bool owned) = 0;
    virtual bool AddSurfaceTimerProxy(const char* id, CSurfaceFaces::TimerProxy* surface, Filter filter,
                                      bool owned) = 0;
    virtual bool AddConstSurface(const char* id, CSurfaceFaces::Const* surface, Filter filter, bool owned) = 0;
    virtual bool AddDisconnectableConstSurface(const char* id, CSurfaceFaces::DisconnectableConst* surface,
                                               Filter filter, bool owned) = 0;
    virtual bool AddProxyConstSurface(const char* id, CSurfaceFaces::ProxyConst* surface, Filter filter,
                                      bool owned) = 0;
    virtual bool AddConstSurfaceTimerProxy(const char* id, CSurfaceFaces::TimerProxyConst* surface, Filter filter,
                                           bool owned) = 0;

    virtual bool AddCustomProperty(const char* id, CCustomPropertyFaces::Writable* property, Filter filter,
                                   bool owned) = 0;
    virtual bool AddProxyCustomProperty(const char* id, CCustomPropertyFaces::Proxy* property, Filter filter,
                                        bool owned) = 0;
    virtual bool AddCustomPropertyTimerProxy(const char* id, CCustomPropertyFaces::TimerProxy* property,
                                             Filter filter, bool owned) = 0;
    virtual bool AddConstCustomProperty(const char* id, CCustomPropertyFaces::Const* property, Filter filter,
                                        bool owned) = 0;
    virtual bool AddProxyConstCustomProperty(const char* id, CCustomPropertyFaces::ProxyConst* property,
                                             Filter filter, bool owned) = 0;
    virtual bool AddConstCustomPropertyTimerProxy(const char* id, CCustomPropertyFaces::TimerProxyConst* property,
                                                  Filter filter, bool owned) = 0;

    virtual bool AddAction(const char* id, DataModel::Objects::IConstAction* action, Filter filter, bool owned) = 0;
    virtual bool AddDisconnectableAction(const char* id, DataModel::Objects::IConstActionWrapper* action,
                                         Filter filter, bool owned) = 0;
    virtual bool AddConstCollection(const char* id, DataModel::IConstCollection* collection, Filter filter,
                                    bool owned) = 0;
    virtual bool AddCollection(const char* id, DataModel::ICollection* collection, Filter filter, bool owned) = 0;
    // The filter is not consulted; an owned provider belongs to its entry (and
    // goes with it when the id is taken).
    virtual bool AddEventProvider(const char* id, Core::IEventProvider* event, Filter filter, bool owned) = 0;
    virtual bool AddObjectsGroup(const char* id, DataModel::IObjectsGroup* group, Filter filter, bool owned) = 0;
    virtual bool AddConstObjectsGroup(const char* id, DataModel::IConstObjectsGroup* group, Filter filter,
                                      bool owned) = 0;

    // Paused at once while the model is disabled; disconnected by
    // DisconnectAll; destroyed by Clear when owned.
    virtual void AddLink(DataModel::IDisconnectAndPause* link, bool owned) = 0;
    virtual void AddDisconnectable(Core::IDisconnect* object, bool owned) = 0;
    // Forgets every occurrence; destroys nothing.
    virtual void RemoveDisconnectable(Core::IDisconnect* object) = 0;
    // Takes the adapter over; Clear destroys it (newest first).
    virtual void AdoptObject(Core::IDestroy* object) = 0;

    virtual ISkinModelExposure& GetRequiredObjects() = 0;
    virtual ISkinModelExposure& GetExposedObjects() = 0;
    virtual void EnableProxiesUpdate(bool enable) = 0;

    // Declares an object (given, or the entry of the id) persistent: its
    // changes notify the state-changed event, and with `alsoValueChanged`
    // also the value-changed event. False for a taken or unknown id.
    virtual bool AddPersistentObject(const char* id, Runtime::IDynamicObject* object, bool alsoValueChanged) = 0;
    // Declares an object (given, or the entry of the id) visible to scripts;
    // false only for an unknown id.
    virtual bool AddExposedObject(const char* id, Runtime::IDynamicObject* object) = 0;

    virtual const IConstSkinDynamicObjectsDictionary& GetExposedObjectsDictionary() const = 0;
    virtual ISkinDynamicObjectsDictionary& GetExposedObjectsDictionary() = 0;
    virtual const IConstSkinDynamicObjectsDictionary& GetPersistentObjectsDictionary() const = 0;
    virtual ISkinDynamicObjectsDictionary& GetPersistentObjectsDictionary() = 0;
    virtual const IConstSkinDynamicObjectsDictionary& GetObjectsDictionary() const = 0;
    virtual ISkinDynamicObjectsDictionary& GetObjectsDictionary() = 0;

    // Unhooks the entry's change event and removes the id from the exposed,
    // persistent and all-objects dictionaries, and so the derived objects
    // made for it (".info", ".min", ".value_changed", ...); the objects
    // themselves stay until Clear.
    virtual void RemoveObject(const char* id) = 0;

    virtual Core::IEventProvider& GetStateChangedEvent() = 0;
    virtual Core::IEventProvider& GetValueChangedEvent() = 0;

    // Disables the model, unhooks the persistent objects, disconnects every
    // disconnectable and link and forgets them; the dictionaries still answer.
    virtual void DisconnectAll() = 0;
    // DisconnectAll, then empties the dictionaries, destroys the adopted
    // objects and empties the id sets.
    virtual void Clear() = 0;
};

class CSkinModel : public virtual ISkinModel
{
public:
    CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker, Core::IMessageLog* log);
    CSkinModel(const CSkinModel&) = delete;
    CSkinModel& operator=(const CSkinModel&) = delete;
    ~CSkinModel() override;

    // The log of the dictionary of all objects, which the script engine
    // reports its run-time errors to as well; returns the previous one.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log);

    // ISerialize / IDeSerialize: the state under "state".
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    const char* GetName() const override { return m_name.GetString(); }
    void SetName(const char* name) override { m_name = name; }

    DataModel::ICaptureParam& GetMissingParam() override { return m_missingParam; }
    DataModel::ICaptureCurve& GetMissingCurve() override { return m_missingCurve; }
    DataModel::ICaptureString& GetMissingString() override { return m_missingString; }
    DataModel::ICaptureSurface& GetMissingSurface() override { return m_missingSurface; }
    DataModel::Objects::IConstAction& GetMissingAction() override { return m_missingAction; }

    System::ITimerProvider* GetTimerProvider() const override { return m_timerProvider; }
    System::IThreadInvoker* GetThreadInvoker() const override { return m_threadInvoker; }

    IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) override;
    IAppScriptEngine* GetScriptEngine() override;
    IAppScriptEngine* PeekScriptEngine() const override { return m_scriptEngine; }

    void GetState(CModelState& state) const override;
    void SetState(const CModelState& state, bool incremental) override;

    // The value registrations, one row each: the face an object comes under
    // decides its entry and the list it joins (see Register).
    bool AddParam(const char* id, DataModel::Objects::CCaptureParam* param, Filter filter, bool owned) override { return Register<CParamFaces>(id, param, filter, owned, param); }
    bool AddDisconnectableParam(const char* id, CParamFaces::Disconnectable* param, Filter filter, bool owned) override { return Register<CParamFaces>(id, param, filter, owned); }
    bool AddProxyParam(const char* id, CParamFaces::Proxy* param, Filter filter, bool owned) override { return Register<CParamFaces>(id, param, filter, owned); }
    bool AddParamTimerProxy(const char* id, CParamFaces::TimerProxy* param, Filter filter, bool owned) override { return Register<CParamFaces>(id, param, filter, owned); }
    bool AddConstParam(const char* id, CParamFaces::Const* param, Filter filter, bool owned) override { return Register<CParamFaces>(id, param, filter, owned); }
    bool AddDisconnectableConstParam(const char* id, CParamFaces::DisconnectableConst* param, Filter filter, bool owned) override { return Register<CParamFaces>(id, param, filter, owned); }
    bool AddProxyConstParam(const char* id, CParamFaces::ProxyConst* param, Filter filter, bool owned) override { return Register<CParamFaces>(id, param, filter, owned); }
    bool AddConstParamTimerProxy(const char* id, CParamFaces::TimerProxyConst* param, Filter filter, bool owned) override { return Register<CParamFaces>(id, param, filter, owned); }

    bool AddCurve(const char* id, CCurveFaces::Writable* curve, Filter filter, bool owned) override { return Register<CCurveFaces>(id, curve, filter, owned); }
    bool AddProxyCurve(const char* id, CCurveFaces::Proxy* curve, Filter filter, bool owned) override { return Register<CCurveFaces>(id, curve, filter, owned); }
    bool AddCurveTimerProxy(const char* id, CCurveFaces::TimerProxy* curve, Filter filter, bool owned) override { return Register<CCurveFaces>(id, curve, filter, owned); }
    bool AddConstCurve(const char* id, CCurveFaces::Const* curve, Filter filter, bool owned) override { return Register<CCurveFaces>(id, curve, filter, owned); }
    bool AddDisconnectableConstCurve(const char* id, CCurveFaces::DisconnectableConst* curve, Filter filter, bool owned) override { return Register<CCurveFaces>(id, curve, filter, owned); }
    bool AddProxyConstCurve(const char* id, CCurveFaces::ProxyConst* curve, Filter filter, bool owned) override { return Register<CCurveFaces>(id, curve, filter, owned); }
    bool AddConstCurveTimerProxy(const char* id, CCurveFaces::TimerProxyConst* curve, Filter filter, bool owned) override { return Register<CCurveFaces>(id, curve, filter, owned); }

    bool AddString(const char* id, CStringFaces::Writable* text, Filter filter, bool owned) override { return Register<CStringFaces>(id, text, filter, owned); }
    bool AddDisconnectableString(const char* id, CStringFaces::Disconnectable* text, Filter filter, bool owned) override { return Register<CStringFaces>(id, text, filter, owned); }
    bool AddProxyString(const char* id, CStringFaces::Proxy* text, Filter filter, bool owned) override { return Register<CStringFaces>(id, text, filter, owned); }
    bool AddStringTimerProxy(const char* id, CStringFaces::TimerProxy* text, Filter filter, bool owned) override { return Register<CStringFaces>(id, text, filter, owned); }
    bool AddConstString(const char* id, CStringFaces::Const* text, Filter filter, bool owned) override { return Register<CStringFaces>(id, text, filter, owned); }
    bool AddDisconnectableConstString(const char* id, CStringFaces::DisconnectableConst* text, Filter filter, bool owned) override { return Register<CStringFaces>(id, text, filter, owned); }
    bool AddProxyConstString(const char* id, CStringFaces::ProxyConst* text, Filter filter, bool owned) override { return Register<CStringFaces>(id, text, filter, owned); }
    bool AddConstStringTimerProxy(const char* id, CStringFaces::TimerProxyConst* text, Filter filter, bool owned) override { return Register<CStringFaces>(id, text, filter, owned); }

    bool AddSurface(const char* id, CSurfaceFaces::Writable* surface, Filter filter, bool owned) override { return Register<CSurfaceFaces>(id, surface, filter, owned); }
    bool AddProxySurface(const char* id, CSurfaceFaces::Proxy* surface, Filter filter, bool owned) override { return Register<CSurfaceFaces>(id, surface, filter, owned); }
    bool AddSurfaceTimerProxy(const char* id, CSurfaceFaces::TimerProxy* surface, Filter filter, bool owned) override { return Register<CSurfaceFaces>(id, surface, filter, owned); }
    bool AddConstSurface(const char* id, CSurfaceFaces::Const* surface, Filter filter, bool owned) override { return Register<CSurfaceFaces>(id, surface, filter, owned); }
    bool AddDisconnectableConstSurface(const char* id, CSurfaceFaces::DisconnectableConst* surface, Filter filter, bool owned) override { return Register<CSurfaceFaces>(id, surface, filter, owned); }
    bool AddProxyConstSurface(const char* id, CSurfaceFaces::ProxyConst* surface, Filter filter, bool owned) override { return Register<CSurfaceFaces>(id, surface, filter, owned); }
    bool AddConstSurfaceTimerProxy(const char* id, CSurfaceFaces::TimerProxyConst* surface, Filter filter, bool owned) override { return Register<CSurfaceFaces>(id, surface, filter, owned); }

    bool AddCustomProperty(const char* id, CCustomPropertyFaces::Writable* property, Filter filter, bool owned) override { return Register<CCustomPropertyFaces>(id, property, filter, owned); }
    bool AddProxyCustomProperty(const char* id, CCustomPropertyFaces::Proxy* property, Filter filter, bool owned) override { return Register<CCustomPropertyFaces>(id, property, filter, owned); }
    bool AddCustomPropertyTimerProxy(const char* id, CCustomPropertyFaces::TimerProxy* property, Filter filter, bool owned) override { return Register<CCustomPropertyFaces>(id, property, filter, owned); }
    bool AddConstCustomProperty(const char* id, CCustomPropertyFaces::Const* property, Filter filter, bool owned) override { return Register<CCustomPropertyFaces>(id, property, filter, owned); }
    bool AddProxyConstCustomProperty(const char* id, CCustomPropertyFaces::ProxyConst* property, Filter filter, bool owned) override { return Register<CCustomPropertyFaces>(id, property, filter, owned); }
    bool AddConstCustomPropertyTimerProxy(const char* id, CCustomPropertyFaces::TimerProxyConst* property, Filter filter, bool owned) override { return Register<CCustomPropertyFaces>(id, property, filter, owned); }

    bool AddAction(const char* id, DataModel::Objects::IConstAction* action, Filter filter, bool owned) override;
    bool AddDisconnectableAction(const char* id, DataModel::Objects::IConstActionWrapper* action, Filter filter,
                                 bool owned) override;
    bool AddConstCollection(const char* id, DataModel::IConstCollection* collection, Filter filter,
                            bool owned) override;
    bool AddCollection(const char* id, DataModel::ICollection* collection, Filter filter, bool owned) override;
    bool AddEventProvider(const char* id, Core::IEventProvider* event, Filter filter, bool owned) override;
    bool AddObjectsGroup(const char* id, DataModel::IObjectsGroup* group, Filter filter, bool owned) override;
    bool AddConstObjectsGroup(const char* id, DataModel::IConstObjectsGroup* group, Filter filter,
                              bool owned) override;

    void AddLink(DataModel::IDisconnectAndPause* link, bool owned) override;
    void AddDisconnectable(Core::IDisconnect* object, bool owned) override;
    void RemoveDisconnectable(Core::IDisconnect* object) override;
    void AdoptObject(Core::IDestroy* object) override;

    ISkinModelExposure& GetRequiredObjects() override { return m_requiredIds; }
    ISkinModelExposure& GetExposedObjects() override { return m_exposedIds; }
    void EnableProxiesUpdate(bool enable) override;

    bool AddPersistentObject(const char* id, Runtime::IDynamicObject* object, bool alsoValueChanged) override;
    bool AddExposedObject(const char* id, Runtime::IDynamicObject* object) override;

    const IConstSkinDynamicObjectsDictionary& GetExposedObjectsDictionary() const override { return m_exposed; }
    ISkinDynamicObjectsDictionary& GetExposedObjectsDictionary() override { return m_exposed; }
    const IConstSkinDynamicObjectsDictionary& GetPersistentObjectsDictionary() const override { return m_persistent; }
    ISkinDynamicObjectsDictionary& GetPersistentObjectsDictionary() override { return m_persistent; }
    const IConstSkinDynamicObjectsDictionary& GetObjectsDictionary() const override { return m_objects; }
    ISkinDynamicObjectsDictionary& GetObjectsDictionary() override { return m_objects; }

    void RemoveObject(const char* id) override;

    Core::IEventProvider& GetStateChangedEvent() override { return m_stateChangedEvent; }
    Core::IEventProvider& GetValueChangedEvent() override { return m_valueChangedEvent; }

    void DisconnectAll() override;
    void Clear() override;

    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override;
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }

    // Derived objects (the property objects of a registered object).
    bool AddParamPropertyObjects(const char* id, DataModel::Objects::CCaptureParam& param, Filter filter);
    bool AddConstParamPropertyObjects(const char* id, CParamFaces::Const& param, Filter filter);
    bool AddStringPropertyObjects(const char* id, CStringFaces::Const& text, Filter filter);
    bool AddActionPropertyObjects(const char* id, DataModel::Objects::IConstAction& action, Filter filter);
    bool AddCapturingObject(const char* id, Core::IConstCapture& source, Filter filter);
    bool AddValueChangedEventObject(const char* id, Core::IValueChangedEventProvider& source, Filter filter);

private:
    // Which list an object registered successfully also enters.
    enum EList
    {
        kNoList,
        kDisconnectables,
        kProxies,
        kTimerProxies
    };

    // The list an object enters follows from the face it is registered
    // under: the disconnectable faces join the disconnectables, the proxies
    // and the timer proxies their own lists, the plain faces none.
    template <class Faces, class Face>
    static constexpr EList ListOf()
    {
        if (std::is_same<Face, typename Faces::Disconnectable>::value ||
            std::is_same<Face, typename Faces::DisconnectableConst>::value)
            return kDisconnectables;
        if (std::is_same<Face, typename Faces::Proxy>::value || std::is_same<Face, typename Faces::ProxyConst>::value)
            return kProxies;
        if (std::is_same<Face, typename Faces::TimerProxy>::value ||
            std::is_same<Face, typename Faces::TimerProxyConst>::value)
            return kTimerProxies;
        return kNoList;
    }

    // What registration needs of a value object, read from the type it is
    // registered under; the pointers are null where the object has no such
    // side (or, for `disconnect` and `refreshTime`, where its list makes no
    // use of it). `adapter` destroys an owned object.
    template <class Faces>
    struct TValueObject
    {
        typename Faces::Const* constFace;
        typename Faces::Writable* writable;
        DataModel::IProxyValueUpdate* update;
        Core::IRefreshTime* refreshTime;
        Core::IDisconnect* disconnect;
        Core::IDestroy* adapter;
    };

    // One registration of the value family, for every kind and face.
    template <class Faces, class Face>
    bool Register(const char* id, Face* object, Filter filter, bool owned,
                  DataModel::Objects::CCaptureParam* ownParam = nullptr)
    {
        if (object == nullptr)
            return false;
        constexpr EList list = ListOf<Faces, Face>();
        TValueObject<Faces> value = {object, nullptr, nullptr, nullptr, nullptr, nullptr};
        if constexpr (std::is_convertible<Face*, typename Faces::Writable*>::value)
            value.writable = object;
        if constexpr (std::is_convertible<Face*, DataModel::IProxyValueUpdate*>::value)
            value.update = object;
        if constexpr (list == kTimerProxies && std::is_convertible<Face*, Core::IRefreshTime*>::value)
            value.refreshTime = object;
        if constexpr (list == kDisconnectables && std::is_convertible<Face*, Core::IDisconnect*>::value)
            value.disconnect = object;
        if (owned)
            value.adapter = new CoreUtilities::TDestroyAdapter<Face>(object);
        return RegisterValue(id, value, filter, list, ownParam);
    }
    // Instantiated for the five kinds in the source file.
    template <class Faces>
    bool RegisterValue(const char* id, const TValueObject<Faces>& object, Filter filter, EList list,
                       DataModel::Objects::CCaptureParam* ownParam);
    template <class Object>
    bool RegisterOther(const char* id, Object* object, Filter filter, bool owned, bool disconnectable);

    bool AddDescriptionObjects(const char* id, CParamFaces::Const& param, Filter filter);
    bool AddDescriptionObjects(const char* id, CCurveFaces::Const& curve, Filter filter);
    bool AddDescriptionObjects(const char* id, CSurfaceFaces::Const& surface, Filter filter);
    bool AddDescriptionObjects(const char*, CStringFaces::Const&, Filter) { return true; }
    bool AddDescriptionObjects(const char*, CCustomPropertyFaces::Const&, Filter) { return true; }
    bool AddPropertyObjects(const char* id, CParamFaces::Const& param, DataModel::Objects::CCaptureParam* ownParam,
                            Filter filter);
    bool AddPropertyObjects(const char* id, CStringFaces::Const& text, DataModel::Objects::CCaptureParam*,
                            Filter filter)
    {
        return AddStringPropertyObjects(id, text, filter);
    }
    template <class Const>
    bool AddPropertyObjects(const char*, Const&, DataModel::Objects::CCaptureParam*, Filter)
    {
        return true;
    }

    // Files a derived value object under `id`; the adapter (and the mux it
    // follows) is destroyed at once when the id is taken, adopted otherwise.
    template <class Wrapper>
    bool FileDerived(const char* source, const Core::CCharString& id, Wrapper* adapter, Core::IDestroy* mux,
                     bool writable, Filter filter);
    // Runs `add`, which files description objects of `id`, and notes those
    // it filed as derived from `id`.
    template <class Add>
    bool AddInfoObjects(const char* id, Add add);
    // Notes `derived` as made for `source`, for RemoveObject.
    void NoteDerived(const char* source, const char* derived);

    void NotifyStateChanged() { m_stateChangedEvent.Notify(); }
    void NotifyValueChanged() { m_valueChangedEvent.Notify(); }
    // Disconnects both notifiers from the entry's change event.
    void UnhookChangeEvent(Runtime::IDynamicObject* entry);

    std::vector<DataModel::IDisconnectAndPause*> m_links;
    std::vector<Core::IDisconnect*> m_disconnectables;
    std::vector<DataModel::IProxyValueUpdate*> m_proxies;
    // Oldest first; destroyed from the back.
    std::vector<Core::IDestroy*> m_adopted;
    // Source id -> the ids of the derived objects filed for it.
    std::multimap<std::string, std::string> m_derivedIds;
    DataModel::Objects::CCaptureParam m_missingParam;
    DataModel::Objects::CCaptureCurve m_missingCurve;
    DataModel::Objects::CCaptureSurface m_missingSurface;
    DataModel::Objects::CCaptureString m_missingString;
    DataModel::Objects::CAction m_missingAction;
    System::ITimerProvider* m_timerProvider;
    System::IThreadInvoker* m_threadInvoker;
    CDynamicObjectsDictionary m_persistent;
    CDynamicObjectsDictionary m_exposed;
    CDynamicObjectsDictionary m_objects;
    Core::CCharString m_name;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_stateChangedEvent;
    mutable Core::CEventProvider m_enabledChangedEvent;
    Core::TCommand<CSkinModel> m_stateNotifier;
    Core::TCommand<CSkinModel> m_valueNotifier;
    bool m_enabled;
    CSkinModelExposure m_requiredIds;
    CSkinModelExposure m_exposedIds;
    IAppScriptEngineFactory* m_scriptEngineFactory;
    IAppScriptEngine* m_scriptEngine;
};

// The description objects of registered objects, filed in a dictionary:
// ".info" of a parameter, ".x_info", ".y_info" (and ".z_info") of a curve or
// a surface. Each exposes the source's own description.
bool AddParamInfoObject(ISkinDynamicObjectsDictionary& dictionary, const char* id, CParamFaces::Const& param,
                        ISkinModelExposure* filter);
bool AddCurveInfoObjects(ISkinDynamicObjectsDictionary& dictionary, const char* id, CCurveFaces::Const& curve,
                         ISkinModelExposure* filter);
bool AddSurfaceInfoObjects(ISkinDynamicObjectsDictionary& dictionary, const char* id, CSurfaceFaces::Const& surface,
                           ISkinModelExposure* filter);

// The length in bytes of a string object's text (0 for a null text); what
// ".length" reads.
class CStringLength
{
public:
    explicit CStringLength(const CStringFaces::Const* text) : m_text(text) {}
    int GetLength() const;

private:
    const CStringFaces::Const* m_text;
};

} // namespace AppEngine
} // namespace Tavrel

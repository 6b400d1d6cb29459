/*
 * Parses model files into skin models and makes the objects of one model reachable in another. The
 * publishing functions walk a source dictionary with an object iterator and a name iterator in
 * step, form the published name, drop what the filter does not contain, and then register either
 * the object itself or a proxy for it. BuildModelFile ties the two together: its pre-parse finds
 * the required ids, which then serve as the filter for the imports before the full pass.
 * Withdrawal works by object identity, so entries that belong to others are left alone.
 */
#include "SkinEngine/model/ModelPublishing.h"

#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/reader/SkinParser.h"
#include "datamodel/binding/CaptureObjectMTProxy.h"
#include "datamodel/binding/ProxyValueHolders.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "foundation/runtime/InterfaceObject.h"

#include <memory>
#include <vector>

namespace Tavrel {
namespace AppEngine {

namespace {

using namespace DataModel;
using namespace DataModel::Objects;

typedef Runtime::IDynamicObjectsDictionary::CIterator CObjects;
typedef Runtime::IDynamicObjectsDictionary::CNamesIterator CNames;

// A source named "amp" with the id "gain" gives "amp.gain"; a source with an empty name gives
// plain "gain", with no leading dot.
Core::CCharString PublishedName(const ISkinModel& source, const char* id)
{
    Core::CCharString name(source.GetName());
    if (name.GetString()[0] != '\0')
        name.Append(".");
    name.Append(id);
    return name;
}

// A proxy sits between two threads and needs an invoker for each: the one of the model that
// receives the proxy, and the one of the model that owns the object.
struct SInvokers
{
    System::IThreadInvoker* proxy;
    System::IThreadInvoker* source;
};

// Tries one row of the table: when the object answers Face, makes the proxy
// and registers it. `done` tells whether the row applied.
template <class Face, class Proxy, class Registered>
bool TryPublish(Runtime::IDynamicObject* object, const SInvokers& invokers, ISkinModel& target, const char* name,
                ISkinModelExposure* filter, bool (ISkinModel::*add)(const char*, Registered*, ISkinModelExposure*, bool),
                bool& done)
{
    // An earlier row has already handled the object. True is the neutral answer here, since the
    // caller combines the rows with &&.
    if (done)
        return true;
    Face* face = Runtime::QueryInterface<Face>(object);
    // Not answering this face is no failure: `done` stays false and the next row gets its turn.
    if (face == nullptr)
        return true;
    // Set before the registration, so that a refused writable proxy is not followed by a second
    // attempt with the read-only face of the same object.
    done = true;
    return (target.*add)(name, new Proxy(face, invokers.proxy, invokers.source), filter, true);
}

// The proxy types come in pairs, a writable and a read-only one for each kind of object. Surfaces,
// curves and custom properties are proxied as objects, parameters and strings as captured values
// with a holder type. The faces named here must match those in the rows of PublishOneMT.
typedef TObjectMTProxy<CSurfaceFaces::Writable, CSurfaceFaces::Const, IConstSurfaceInfo, Math::IBinaryFunction>
    CSurfaceProxy;
typedef TConstObjectMTProxy<CSurfaceFaces::Const, IConstSurfaceInfo, Math::IBinaryFunction> CConstSurfaceProxy;
typedef TObjectMTProxy<CCurveFaces::Writable, CCurveFaces::Const, IConstCurveInfo, Math::IFunction> CCurveProxy;
typedef TConstObjectMTProxy<CCurveFaces::Const, IConstCurveInfo, Math::IFunction> CConstCurveProxy;
typedef TObjectMTProxy<CCustomPropertyFaces::Writable, CCustomPropertyFaces::Const, IConstCustomPropertyInfo,
                       IDynamicPropertyValue>
    CPropertyProxy;
typedef TConstObjectMTProxy<CCustomPropertyFaces::Const, IConstCustomPropertyInfo, IDynamicPropertyValue>
    CConstPropertyProxy;
typedef TCaptureValueMTProxy<CParamFaces::Writable, CParamFaces::Const, IConstParamInfo, double,
                             CParamFloatValueHolder>
    CParamProxy;
typedef TConstCaptureValueMTProxy<CParamFaces::Const, IConstParamInfo, double, CParamFloatValueHolder>
    CConstParamProxy;
typedef TCaptureValueMTProxy<CStringFaces::Writable, CStringFaces::Const, IConstStringInfo, const char*,
                             CStringValueHolder>
    CStringProxy;
typedef TConstCaptureValueMTProxy<CStringFaces::Const, IConstStringInfo, const char*, CStringValueHolder>
    CConstStringProxy;

// The order of the rows decides the outcome, because the first face that the object answers wins.
// Writable stands before Const in each kind, otherwise an object that answers both would be
// published read-only. An object of several kinds is published once, as the first in the order
// surface, curve, custom property, parameter, string. If no row applies, the result is true and
// nothing is registered.
bool PublishOneMT(Runtime::IDynamicObject* object, const SInvokers& invokers, ISkinModel& target, const char* name,
                  ISkinModelExposure* filter)
{
    bool done = false;
    bool result = true;
    result = TryPublish<CSurfaceFaces::Writable, CSurfaceProxy>(object, invokers, target, name, filter,
                                                                &ISkinModel::AddProxySurface, done) && result;
    result = TryPublish<CSurfaceFaces::Const, CConstSurfaceProxy>(object, invokers, target, name, filter,
                                                                  &ISkinModel::AddProxyConstSurface, done) && result;
    result = TryPublish<CCurveFaces::Writable, CCurveProxy>(object, invokers, target, name, filter,
                                                            &ISkinModel::AddProxyCurve, done) && result;
    result = TryPublish<CCurveFaces::Const, CConstCurveProxy>(object, invokers, target, name, filter,
                                                              &ISkinModel::AddProxyConstCurve, done) && result;
    result = TryPublish<CCustomPropertyFaces::Writable, CPropertyProxy>(object, invokers, target, name, filter,
                                                                        &ISkinModel::AddProxyCustomProperty, done) &&
             result;
    result = TryPublish<CCustomPropertyFaces::Const, CConstPropertyProxy>(
                 object, invokers, target, name, filter, &ISkinModel::AddProxyConstCustomProperty, done) &&
             result;
    result = TryPublish<CParamFaces::Writable, CParamProxy>(object, invokers, target, name, filter,
                                                            &ISkinModel::AddProxyParam, done) && result;
    result = TryPublish<CParamFaces::Const, CConstParamProxy>(object, invokers, target, name, filter,
                                                              &ISkinModel::AddProxyConstParam, done) && result;
    result = TryPublish<CStringFaces::Writable, CStringProxy>(object, invokers, target, name, filter,
                                                              &ISkinModel::AddProxyString, done) && result;
    result = TryPublish<CStringFaces::Const, CConstStringProxy>(object, invokers, target, name, filter,
                                                                &ISkinModel::AddProxyConstString, done) && result;
    return result;
}

// The target receives the very same object pointers and does not own them, so the source must stay
// alive until they are withdrawn or the target stops using them.
bool ShareObjects(ISkinModel& target, ISkinModel& source, const ISkinDynamicObjectsDictionary& objects,
                  ISkinModelExposure* filter)
{
    bool result = true;
    std::unique_ptr<CObjects> iterator(objects.CreateIterator());
    std::unique_ptr<CNames> names(objects.CreateNamesIterator());
    // Object and name are matched only by position, so both iterators must be advanced together
    // and rely on the dictionary walking in the same order for both.
    for (iterator->GoFirst(), names->GoFirst(); !iterator->IsEnd() && !names->IsEnd();
         iterator->GoNext(), names->GoNext())
    {
        const Core::CCharString name = PublishedName(source, names->GetValue());
        // The filter is asked for the full published name, not the source's id: for a source "amp"
        // it must contain "amp.gain", as "gain" alone lets nothing through. A name left out does
        // not affect the result.
        if (filter != nullptr && !filter->Contains(name.GetString()))
            continue;
        // A refused name makes the result false, but the walk goes on and the remaining objects
        // are still added.
        result = target.GetObjectsDictionary().AddObject(name.GetString(), iterator->GetValue(), false) && result;
    }
    return result;
}

} // namespace

bool LoadModelFile(const char* path, ISkinModel& model, Core::IMessageLog* log)
{
    // The parser goes last: the factory's handlers are registered with it.
    CSkinParser parser(log);
    CSkinModelFactory factory(log, &parser, &model, nullptr);
    // Only what the file itself requires is built.
    return factory.ParseModelFile(path, true);
}

// The steps run in a fixed order: defines influence the pre-parse, the pre-parse fills the
// required ids, and those ids select what is published and imported for the full pass. Moving
// publishing ahead of the pre-parse would leave it without the ids it filters by.
bool BuildModelFile(const char* path, ISkinModel& model, Core::IMessageLog* log, IModelFileBuildSteps* steps,
                    ISkinModel* firstImported, ISkinModel* secondImported)
{
    // The parser goes last: the factory's handlers are registered with it.
    CSkinParser parser(log);
    CSkinModelFactory factory(log, &parser, &model, nullptr);
    if (steps != nullptr)
        steps->Define(factory.GetDefines());
    // Once the pre-parse has run, the full pass builds every element.
    if (!factory.PreParseModelFile(path))
    {
        if (log != nullptr)
            log->Log(Core::IMessageLog::kError, "Fatal error: model parsing failed", 0);
        return false;
    }
    // A reference into the factory, valid only during this call; the steps must not keep it.
    ISkinModelExposure& required = factory.GetRequiredIds();
    if (steps != nullptr)
        steps->Publish(model, required);
    // The first model is offered before the second, and both after the steps' own objects. If an
    // imported model is named "global" and exposes "tempo", it is shared only when the file
    // requires "global.tempo".
    for (ISkinModel* imported : {firstImported, secondImported})
    {
        if (imported != nullptr)
            PublishModelExposedObjects(model, *imported, &required);
    }
    return factory.ParseModelFile(path, true);
}

bool PublishModelObjectsMT(ISkinModel& target, ISkinModel& source, ISkinModelExposure* filter)
{
    // The initializers follow the field order of SInvokers, target first and source second. Both
    // fields have the same type, so the compiler would not notice a swap.
    const SInvokers invokers = {target.GetThreadInvoker(), source.GetThreadInvoker()};
    // Only the exposed objects cross the thread border; PublishModelObjects is the variant that
    // also takes the rest, and it shares them directly.
    const ISkinDynamicObjectsDictionary& objects = source.GetExposedObjectsDictionary();
    bool result = true;
    std::unique_ptr<CObjects> iterator(objects.CreateIterator());
    std::unique_ptr<CNames> names(objects.CreateNamesIterator());
    for (iterator->GoFirst(), names->GoFirst(); !iterator->IsEnd() && !names->IsEnd();
         iterator->GoNext(), names->GoNext())
    {
        const Core::CCharString name = PublishedName(source, names->GetValue());
        if (filter != nullptr && !filter->Contains(name.GetString()))
            continue;
        // The object goes in as found in the source, and PublishOneMT picks the proxy type. One
        // refused registration does not stop the loop.
        result = PublishOneMT(iterator->GetValue(), invokers, target, name.GetString(), filter) && result;
    }
    return result;
}

bool PublishModelExposedObjects(ISkinModel& target, ISkinModel& source, ISkinModelExposure* filter)
{
    return ShareObjects(target, source, source.GetExposedObjectsDictionary(), filter);
}

bool PublishModelObjects(ISkinModel& target, ISkinModel& source, ISkinModelExposure* filter)
{
    return ShareObjects(target, source, source.GetObjectsDictionary(), filter);
}

void UnpublishModelObjects(ISkinModel& target, ISkinModel& source)
{
    // The ids are gathered first: removing an entry of the target also
    // removes the objects derived from it, which may change what is walked.
    std::vector<Core::CCharString> shared;
    {
        // The inner block ends the life of both iterators before the first removal, so neither is
        // left walking a dictionary that changes.
        const ISkinDynamicObjectsDictionary& objects = source.GetObjectsDictionary();
        std::unique_ptr<CObjects> iterator(objects.CreateIterator());
        std::unique_ptr<CNames> names(objects.CreateNamesIterator());
        for (iterator->GoFirst(), names->GoFirst(); !iterator->IsEnd() && !names->IsEnd();
             iterator->GoNext(), names->GoNext())
        {
            // The same id is not enough, the object must be the same too. If source and target
            // both have "gain" but the target's entry is another object, the id is not gathered.
            // The names are copied into the vector, so they stay valid while entries disappear.
            if (target.GetObjectsDictionary().GetObject(names->GetValue()) == iterator->GetValue())
                shared.emplace_back(names->GetValue());
        }
    }
    for (const Core::CCharString& name : shared)
        target.RemoveObject(name.GetString());
}

} // namespace AppEngine
} // namespace Tavrel

// The value elements of a model besides parameters: curves and surfaces
// (writable, recorded over time, or read as a parameter at other
// parameters' values), strings and custom properties, and the lists that
// declare objects persistent or exposed. An element whose id nobody
// requires creates nothing and succeeds; sources named by id are connected
// in the linking phase, until then the objects read the model's
// placeholders.

#include "SkinEngine/model/AttributeWords.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedCustomProperty.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/capture/CapturedSurface.h"
#include "datamodel/derived/CurveSurfaceOverTime.h"
#include "datamodel/derived/ParamCurveOverTime.h"
#include "datamodel/derived/ParamFromFunction.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "math/Constants.h"

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace DataModel::Objects;

namespace {

typedef Containers::IConstNamedAttributes Attributes;

// The history an over-time object keeps when the element names none.
const int kDefaultOverTimeDurationMs = 5000;

} // namespace

// Tells a handler whether to go on, and through result what to return if not. An empty id gives
// false with result false, and logs the message if there is one. An id that is not required gives
// false with result true, so the element is skipped as a success. A required id gives true for
// both.
bool CSkinModelFactory::IsElementToCreate(const char* id, const char* emptyMessage, bool& result)
{
    if (IsEmptyText(id))
    {
        if (emptyMessage != nullptr)
            Log(Core::IMessageLog::kError, emptyMessage);
        result = false;
        return false;
    }
    result = true;
    return m_requiredIds->Contains(id);
}

bool CSkinModelFactory::OnCurve(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    if (!IsElementToCreate(id, "Cannot create curve, id field is empty.", result))
        return result;
    CCaptureCurve* curve = new CCaptureCurve();
    CCurveInfo& info = curve->GetInfo();
    result = ReadParamInfoAttributes(info.GetXInfo(), attributes, "x_");
    // The call stands before the && so that it runs even when the x attributes failed. The curve
    // is still created and registered with what could be read, and the failure shows in the return
    // value alone.
    result = ReadParamInfoAttributes(info.GetYInfo(), attributes, "y_") && result;
    // Needs the y info read above: with a y default of 0.5 the new curve gives 0.5 at every x
    // until something else is set.
    curve->SetValue(Math::CConstantFunction(info.GetYInfo().GetDefault()));
    result = m_model->AddCurve(id, curve, m_requiredIds, true) && result;
    // Done whatever the earlier steps returned, so a curve with a faulty attribute still has its
    // persistence attributes handled.
    RegisterPersistenceAttributes(id, attributes);
    return result;
}

// Follows the course of OnCurve with one axis more: y becomes a second input here, and z describes
// the value.
bool CSkinModelFactory::OnSurface(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    if (!IsElementToCreate(id, "Cannot create surface, id field is empty.", result))
        return result;
    CCaptureSurface* surface = new CCaptureSurface();
    CSurfaceInfo& info = surface->GetInfo();
    result = ReadParamInfoAttributes(info.GetXInfo(), attributes, "x_");
    result = ReadParamInfoAttributes(info.GetYInfo(), attributes, "y_") && result;
    result = ReadParamInfoAttributes(info.GetZInfo(), attributes, "z_") && result;
    // The start is a flat surface at the z default; the defaults of x and y have no part in it.
    surface->SetValue(Math::CConstantBinaryFunction(info.GetZInfo().GetDefault()));
    result = m_model->AddSurface(id, surface, m_requiredIds, true) && result;
    RegisterPersistenceAttributes(id, attributes);
    return result;
}

// The rest of a recording element once its object exists: history length,
// refresh period, description texts and paused state, registration, the
// connection to what it records (the id in `sourceName`), and the published
// paused state, id + ".paused".
template <class Source, class OverTime, class Face>
bool CSkinModelFactory::BuildOverTimeObject(const Attributes& attributes, const char* id, OverTime* object,
                                            bool (ISkinModel::*add)(const char*, Face*, ISkinModel::Filter, bool),
                                            const char* sourceName)
{
    object->SetDuration(CNamedAttributesUtilities::GetInt(attributes, "duration_ms", kDefaultOverTimeDurationMs));
    // The outcome is kept for later, so a bad refresh time does not stop the registration and
    // linking that follow.
    const bool refreshed = SetupRefreshTimeAttribute(*object, attributes, "refresh_time_ms");
    object->GetInfo().SetComment(attributes.GetValue("comment"));
    object->GetInfo().SetName(attributes.GetValue("name"));
    // Must come before the paused parameter is described below, since that description takes over
    // the state set here.
    object->SetPaused(CNamedAttributesUtilities::IsValueEqual(attributes, "paused", "true"));
    // The member pointer selects the model's method for a curve or a surface. When it refuses the
    // object, no persistence, link command or paused parameter is set up for it.
    if (!(m_model->*add)(id, object, m_requiredIds, true))
        return false;
    RegisterPersistenceAttributes(id, attributes);
    // The source id goes into the command unresolved, so the source may be declared after this
    // element. Until the command runs the object stays on the placeholder it was constructed with.
    m_linkCommands.push_back(new TConnectByRefCommand<OverTime, Source>(*m_objects, object, &OverTime::Connect,
                                                                        attributes.GetValue(sourceName)));
    // A refresh time that could not be set up fails the element only here. The object is
    // registered and its link is queued by then, but its paused state is not published.
    if (!refreshed)
        return false;
    // An element with paused='true' passes 1.0 as the last value and others pass 0.0, in the range
    // from 0 to 1; the texts below name these two states.
    CParamInfo info(kParamTypeBoolean, 0.0, 1.0, object->IsPaused() ? 1.0 : 0.0);
    info.SetValueToText(new CEnumToText("running;paused", 0), true);
    return PublishSubParam<OverTime, bool, bool>(id, "paused", *object, &OverTime::IsPaused, &OverTime::SetPaused,
                                                 nullptr, info);
}

bool CSkinModelFactory::OnCurveFromParamOverTime(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    if (!IsElementToCreate(id, "Cannot create curve, id field is empty.", result))
        return result;
    // The source type has to be spelled out, because it appears in none of the parameters and
    // cannot be deduced. The recorder and the face follow from the object and the add method.
    return BuildOverTimeObject<CCurveFromParamOverTime::Param>(
        attributes, id, new CCurveFromParamOverTime(&m_model->GetMissingParam(), m_model->GetTimerProvider()),
        &ISkinModel::AddDisconnectableConstCurve, "param_id");
}

bool CSkinModelFactory::OnSurfaceFromCurveOverTime(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    // Without a message an empty id still fails the element, but nothing is logged here.
    if (!IsElementToCreate(id, nullptr, result))
        return result;
    return BuildOverTimeObject<CCaptureSurfaceFromCurveOverTime::Curve>(
        attributes, id, new CCaptureSurfaceFromCurveOverTime(&m_model->GetMissingCurve(), m_model->GetTimerProvider()),
        &ISkinModel::AddDisconnectableConstSurface, "curve_id");
}

// Makes a read-only parameter that gives the value of the curve curve_id at the x supplied by
// x_param_id. Both sources are needed for success, yet the parameter is registered before either
// id is checked.
bool CSkinModelFactory::OnCurveValueParam(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    if (!IsElementToCreate(id, "Cannot create curve, id field is empty.", result))
        return result;
    typedef CCaptureCurveValueParam::Curve CCurve;
    typedef CCaptureCurveValueParam::Param CParam;
    CCaptureCurveValueParam* param = new CCaptureCurveValueParam(&m_model->GetMissingCurve(), &m_model->GetMissingParam());
    if (!m_model->AddDisconnectableConstParam(id, param, m_requiredIds, true))
        return false;
    // Registered first: a missing source id leaves the object on its
    // placeholders.
    const char* curveId = attributes.GetValue("curve_id");
    // Only an absent attribute is caught here. An empty one is not null, so it is queued and
    // looked up in the linking phase.
    if (curveId == nullptr)
    {
        Log(Core::IMessageLog::kError, "Cannot create curve, an id field is missing.");
        return false;
    }
    m_linkCommands.push_back(new TConnectCommand<CCaptureCurveValueParam, CCurve>(
        *m_objects, param, &CCaptureCurveValueParam::SetCurve, curveId));
    const char* xId = attributes.GetValue("x_param_id");
    // The curve link is already queued at this point and stays so: the element fails, but the
    // object will still be connected to its curve, with x read from the placeholder.
    if (xId == nullptr)
    {
        Log(Core::IMessageLog::kError, "Cannot create curve, an id field is missing.");
        return false;
    }
    m_linkCommands.push_back(new TConnectCommand<CCaptureCurveValueParam, CParam>(
        *m_objects, param, &CCaptureCurveValueParam::SetXParam, xId));
    return true;
}

bool CSkinModelFactory::OnSurfaceValueParam(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    if (!IsElementToCreate(id, "Cannot create surface, id field is empty.", result))
        return result;
    typedef CCaptureSurfaceValueParam::Surface CSurface;
    typedef CCaptureSurfaceValueParam::Param CParam;
    // The three placeholders stand for the surface, x and y, so the object can be read before
    // linking and also when one of the ids turns out to be missing.
    CCaptureSurfaceValueParam* param = new CCaptureSurfaceValueParam(
        &m_model->GetMissingSurface(), &m_model->GetMissingParam(), &m_model->GetMissingParam());
    if (!m_model->AddDisconnectableConstParam(id, param, m_requiredIds, true))
        return false;
    // Registered first: a missing source id leaves the object on its
    // placeholders for the sources not yet named.
    const char* surfaceId = attributes.GetValue("surface_id");
    if (surfaceId == nullptr)
    {
        Log(Core::IMessageLog::kError, "Cannot create surface, an id field is missing.");
        return false;
    }
    m_linkCommands.push_back(new TConnectCommand<CCaptureSurfaceValueParam, CSurface>(
        *m_objects, param, &CCaptureSurfaceValueParam::SetSurface, surfaceId));
    // The axes differ in attribute name and setter alone. They are handled in this order, so a
    // missing x_param_id returns before y is looked at, while a missing y_param_id leaves the
    // surface and x links queued.
    const struct
    {
        const char* name;
        void (CCaptureSurfaceValueParam::*member)(CParam*);
    } axes[] = {{"x_param_id", &CCaptureSurfaceValueParam::SetXParam},
                {"y_param_id", &CCaptureSurfaceValueParam::SetYParam}};
    for (const auto& axis : axes)
    {
        const char* axisId = attributes.GetValue(axis.name);
        if (axisId == nullptr)
        {
            Log(Core::IMessageLog::kError, "Cannot create surface, an id field is missing.");
            return false;
        }
        m_linkCommands.push_back(
            new TConnectCommand<CCaptureSurfaceValueParam, CParam>(*m_objects, param, axis.member, axisId));
    }
    return true;
}

bool CSkinModelFactory::OnString(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    if (!IsElementToCreate(id, "Cannot create string, id field is empty.", result))
        return result;
    CCaptureString* text = new CCaptureString();
    CStringInfo& info = text->GetInfo();
    // The default has to be in the info first, because the starting value is taken from there.
    info.SetDefaultValue(attributes.GetValue("default"));
    ReadObjectInfoAttributes(info, attributes, nullptr);
    // Read back from the info and not from the attribute, so the string starts with exactly what
    // the info reports as its default, also when the element gives none.
    text->SetValue(info.GetDefaultValue());
    result = m_model->AddString(id, text, m_requiredIds, true);
    RegisterPersistenceAttributes(id, attributes);
    return result;
}

// Works like OnString, except that the element supplies no starting value: the info and the
// persistence attributes are all that is read from it.
bool CSkinModelFactory::OnProperty(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    if (!IsElementToCreate(id, "Cannot create property, id field is empty.", result))
        return result;
    CCaptureCustomProperty* property = new CCaptureCustomProperty();
    ReadObjectInfoAttributes(property->GetInfo(), attributes, nullptr);
    result = m_model->AddCustomProperty(id, property, m_requiredIds, true);
    // Called even if the model refused the property; the refusal still reaches the caller through
    // result.
    RegisterPersistenceAttributes(id, attributes);
    return result;
}

bool CSkinModelFactory::OnPersistentParams(const Attributes& attributes)
{
    // "param_ids" wins whenever it is given, even empty.
    const char* list = attributes.GetValue("param_ids");
    if (list == nullptr)
        list = attributes.GetValue("object_ids");
    // The list is null here when neither attribute is given. No id is checked in this method, so
    // an unknown one does not fail the element.
    AddIdsFromList(list, &m_persistentIds);
    return true;
}

bool CSkinModelFactory::OnExposedObjects(const Attributes& attributes)
{
    // Unlike the persistent ids, which go into a member of the factory, these are gathered through
    // a pointer.
    AddIdsFromList(attributes.GetValue("object_ids"), m_exposedIds);
    return true;
}

} // namespace AppEngine
} // namespace Tavrel

// The link elements of a model: each creates an unattached link of the data
// model, gives it to the model (which keeps it paused until the build ends)
// and queues one deferred connection per end, run in the linking phase when
// every object exists. Links are created whatever the required ids say; only
// the sub-objects they publish are filtered.

#include "SkinEngine/model/AttributeWords.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/reader/FormulaTerms.h"
#include "datamodel/links/CaptureLink.h"
#include "datamodel/links/MultipleLinks.h"
#include "datamodel/links/ParamConnection.h"
#include "datamodel/links/ParamLink.h"
#include "datamodel/links/ParamTextLink.h"
#include "datamodel/links/TimedParamLink.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "foundation/core/CharStringTokenizer.h"
#include "math/FunctionAggregates.h"
#include "math/formula/FormulaBuilders.h"

#include <cstring>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace DataModel::Objects;

namespace {

typedef Containers::IConstNamedAttributes Attributes;

// The mapping of a parameter link from "formula" (a function of "variable",
// x by default), or else from "response_curve". False, with the message,
// for a formula that is too long or does not build; the link keeps its
// mapping then.
template <class Link>
bool SetupLinkMapping(Link& link, const Attributes& attributes, const char* element, Core::IMessageLog* log)
{
    // A formula wins over a response curve: when both attributes are given, "response_curve" is
    // not even read.
    const char* formula = attributes.GetValue("formula");
    if (formula == nullptr)
    {
        link.SetResponseCurve(ReadResponseCurveAttribute(attributes, "response_curve"));
        return true;
    }
    // The terms are checked before the formula is built, so a formula refused here never reaches
    // the builder.
    if (!CheckFormulaTerms(formula, element, log))
        return false;
    const char* variable = attributes.GetValue("variable");
    // Only a missing "variable" falls back to x; with variable="v" the formula has to be written
    // in v.
    Math::IFunction* function = Math::BuildFunctionFromFormula(formula, variable != nullptr ? variable : "x");
    if (function == nullptr)
    {
        // The log is optional: without one the failure still reaches the caller through the return
        // value.
        if (log != nullptr)
            log->Log(Core::IMessageLog::kError, "Cannot create curve for link, invalid formula.", 0);
        return false;
    }
    link.SetFunction(function, true);
    return true;
}

} // namespace

// Ties each element name to the method that handles its start. Links come first, then the value
// elements and the lists of persistent and exposed objects. The names must match the element names
// exactly as written in the model.
void CSkinModelFactory::RegisterLinkAndValueElementHandlers()
{
    AddStartHandler("PARAM_LINK", &CSkinModelFactory::OnParamLinkStart);
    AddStartHandler("PARAM_TO_STRING_LINK", &CSkinModelFactory::OnParamToStringLinkStart);
    AddStartHandler("PARAM_MULTI_LINK", &CSkinModelFactory::OnParamMultiLinkStart);
    AddStartHandler("PARAM_CONNECTION", &CSkinModelFactory::OnParamConnectionStart);
    AddStartHandler("CURVE_LINK", &CSkinModelFactory::OnCurveLinkStart);
    AddStartHandler("SURFACE_LINK", &CSkinModelFactory::OnSurfaceLinkStart);
    AddStartHandler("CURVE_MULTI_LINK", &CSkinModelFactory::OnCurveMultiLinkStart);
    AddStartHandler("STRING_LINK", &CSkinModelFactory::OnStringLinkStart);
    AddStartHandler("STRING_MULTI_LINK", &CSkinModelFactory::OnStringMultiLinkStart);
    AddStartHandler("PARAM_ANIMATED_LINK", &CSkinModelFactory::OnParamAnimatedLinkStart);
    AddStartHandler("PROPERTY_LINK", &CSkinModelFactory::OnPropertyLinkStart);

    AddStartHandler("CURVE", &CSkinModelFactory::OnCurve);
    AddStartHandler("SURFACE", &CSkinModelFactory::OnSurface);
    AddStartHandler("FORMULA_SURFACE", &CSkinModelFactory::OnFormulaSurface);
    AddStartHandler("CURVE_FROM_PARAM_OVER_TIME", &CSkinModelFactory::OnCurveFromParamOverTime);
    AddStartHandler("SURFACE_FROM_CURVE_OVER_TIME", &CSkinModelFactory::OnSurfaceFromCurveOverTime);
    AddStartHandler("CURVE_VALUE_PARAM", &CSkinModelFactory::OnCurveValueParam);
    AddStartHandler("SURFACE_VALUE_PARAM", &CSkinModelFactory::OnSurfaceValueParam);
    AddStartHandler("STRING", &CSkinModelFactory::OnString);
    AddStartHandler("PROPERTY", &CSkinModelFactory::OnProperty);
    AddStartHandler("PERSISTENT_PARAMS", &CSkinModelFactory::OnPersistentParams);
    // Both persistent elements share one handler, so a change to OnPersistentParams affects the
    // two of them.
    AddStartHandler("PERSISTENT_OBJECTS", &CSkinModelFactory::OnPersistentParams);
    AddStartHandler("EXPOSED_OBJECTS", &CSkinModelFactory::OnExposedObjects);
}

MuxFunction CSkinModelFactory::ReadMuxFunction(const Attributes& attributes)
{
    // A missing attribute arrives in GetMuxFunction as null, so the default operation is chosen
    // there and not here.
    return GetMuxFunction(attributes.GetValue("mux_function"));
}

// Returns a new aggregate that the caller must delete, or null when the attribute is missing or is
// not exactly one of the four signs. Null is not reported as an error.
Math::TNFunctionsAggregate<Math::IFunction>* CSkinModelFactory::CreateCurveMuxOperation(const Attributes& attributes)
{
    const char* name = attributes.GetValue("mux_function");
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "+") == 0)
        return new Math::CFunctionsSum();
    if (std::strcmp(name, "-") == 0)
        return new Math::CFunctionsDiff();
    if (std::strcmp(name, "/") == 0)
        return new Math::CFunctionsRatio();
    if (std::strcmp(name, "*") == 0)
        return new Math::CFunctionsProduct();
    return nullptr;
}

// The part every single link shares once its ends are read and it is in the
// model: the two connections and the modify-only flag.
template <class Link>
void CSkinModelFactory::StartSingleLink(const Attributes& attributes, Link& link, const Core::CCharString& from,
                                        const Core::CCharString& to)
{
    // The link class names its own end types, so one template serves parameter, curve, surface,
    // string and property links, and each command looks for an object of the matching type.
    typedef typename Link::SourceType Source;
    typedef typename Link::TargetType Target;
    // The model gets the link before any other attribute is read. A handler that fails later can
    // therefore just return false and must not delete the link.
    m_model->AddLink(&link, true);
    // Only the id is known at this point; the object it names may be defined further on in the
    // model. The command holds a plain pointer to the link, which has to stay alive until the
    // linking phase.
    m_linkCommands.push_back(
        new TConnectCommand<Link, Source>(*m_objects, &link, &Link::SetSource, from.GetString()));
    m_linkCommands.push_back(
        new TConnectCommand<Link, Target>(*m_objects, &link, &Link::SetTarget, to.GetString()));
    // Any other value, or none, leaves the flag as the link's constructor set it.
    if (IsValue(attributes, "trigger_condition", "modify"))
        link.SetTriggerOnModify(true);
}

// Does for links with several ends what StartSingleLink does for single ones, except that the
// caller must already have given the link to the model. The ends are lists separated by
// semicolons: from="a;b" with to="c" queues two AddSource commands and then one AddTarget command.
template <class Link>
bool CSkinModelFactory::BuildMultiLink(const Attributes& attributes, Link& link)
{
    typedef typename Link::SourceType Source;
    typedef typename Link::TargetType Target;
    if (IsValue(attributes, "trigger_condition", "modify"))
        link.SetTriggerOnModify(true);
    Core::CCharString from;
    Core::CCharString to;
    // On failure nothing has been queued, so the link stays in the model without ends.
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    // Empty pieces are kept: they fail as unknown ids when linking.
    {
        // Ids are queued in the order written. For example, "a;;b" yields three commands, the
        // middle one with an empty id.
        Core::CCharStringTokenizer ids(from, ';');
        for (ids.GoFirst(); !ids.IsAtEnd(); ids.GoNext())
            m_linkCommands.push_back(
                new TConnectCommand<Link, Source>(*m_objects, &link, &Link::AddSource, ids.GetString()));
    }
    {
        Core::CCharStringTokenizer ids(to, ';');
        for (ids.GoFirst(); !ids.IsAtEnd(); ids.GoNext())
            m_linkCommands.push_back(
                new TConnectCommand<Link, Target>(*m_objects, &link, &Link::AddTarget, ids.GetString()));
    }
    // The result covers the attributes only. An unknown id cannot show up here, because the queued
    // commands have not run yet.
    return SetupEnabledAttribute(link, attributes, nullptr);
}

// These overloads give callers an ordinary method for each link class; the template behind them is
// defined in this source file and can only be instantiated here.
bool CSkinModelFactory::ConnectMultipleLink(const Attributes& attributes, CMultipleCaptureParamLink& link)
{
    return BuildMultiLink(attributes, link);
}

bool CSkinModelFactory::ConnectMultipleLink(const Attributes& attributes, CMultipleCaptureCurveLink& link)
{
    return BuildMultiLink(attributes, link);
}

bool CSkinModelFactory::ConnectMultipleLink(const Attributes& attributes, CMultipleCaptureStringLink& link)
{
    return BuildMultiLink(attributes, link);
}

bool CSkinModelFactory::OnParamLinkStart(const Attributes& attributes)
{
    Core::CCharString from;
    Core::CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    // Created only after both ends were read, so an early return leaves nothing to clean up.
    CCaptureParamLink* link = new CCaptureParamLink(nullptr, nullptr);
    StartSingleLink(attributes, *link, from, to);
    // Must come before the sub-parameter is described below, which takes its default from
    // IsDiffMode().
    link->SetDiffMode(IsValue(attributes, "mode", "diff"));
    bool result = SetupLinkMapping(*link, attributes, m_parser->GetCurrentElementName(), m_log);
    // The call stands to the left of && so that it runs even after an earlier failure. A bad
    // formula thus still lets "reverse" and "enabled" take effect, while the result stays false.
    result = SetupReverseAttribute(*link, attributes, nullptr) && result;
    result = SetupEnabledAttribute(*link, attributes, nullptr) && result;
    link->SetNormalized(IsValue(attributes, "normalized", "true"));
    const char* id = attributes.GetValue("id");
    // The switch is published only for a link that has an id and whose attributes were all
    // accepted.
    if (result && id != nullptr)
    {
        // The default follows the attribute: mode="diff" gives 1.0, anything else 0.0. The texts
        // below are in the same order, "normal" for 0 and "diff" for 1.
        CParamInfo info(kParamTypeBoolean, 0.0, 1.0, link->IsDiffMode() ? 1.0 : 0.0);
        info.SetValueToText(new CEnumToText("normal;diff", 0), true);
        // The sub-parameter reads and writes the link itself through the getter and setter, so the
        // mode can still be switched after loading. Overwriting the result loses nothing, since it
        // is true here.
        result = PublishSubParam<CCaptureParamLink, bool, bool>(id, "mode", *link, &CCaptureParamLink::IsDiffMode,
                                                                 &CCaptureParamLink::SetDiffMode, nullptr, info);
    }
    return result;
}

bool CSkinModelFactory::OnParamToStringLinkStart(const Attributes& attributes)
{
    Core::CCharString from;
    Core::CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    CCaptureParamToStringLink* link = new CCaptureParamToStringLink(nullptr, nullptr);
    StartSingleLink(attributes, *link, from, to);
    const bool result = SetupEnabledAttribute(*link, attributes, nullptr);
    // The format goes into the converter the link already has. This step has no influence on the
    // result, which was settled before it.
    ReadValueFormatAttribute(link->GetTextConverter(), attributes);
    return result;
}

bool CSkinModelFactory::OnParamAnimatedLinkStart(const Attributes& attributes)
{
    Core::CCharString from;
    Core::CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    // Unlike the other links, this one needs the model's timers, since its value moves over time.
    CCaptureParamTimeLink* link = new CCaptureParamTimeLink(m_model->GetTimerProvider(), nullptr, nullptr);
    StartSingleLink(attributes, *link, from, to);
    bool result = SetupRefreshTimeAttribute(*link, attributes, "refresh_time_ms");
    // -1 stands for "not given" and keeps the link's own duration. A duration of 0 is different
    // and is passed on.
    const int duration = CNamedAttributesUtilities::GetInt(attributes, "duration_ms", -1);
    if (duration != -1)
        link->SetDuration(duration);
    result = SetupEnabledAttribute(*link, attributes, nullptr) && result;
    return result;
}

// The links that copy a value as it is: nothing but their ends and
// "enabled".
#define TAVREL_PLAIN_LINK_HANDLER(Handler, LinkClass)                                                                 \
    bool CSkinModelFactory::Handler(const Attributes& attributes)                                                     \
    {                                                                                                                 \
        Core::CCharString from;                                                                                       \
        Core::CCharString to;                                                                                         \
        if (!ReadLinkEnds(attributes, from, to))                                                                      \
            return false;                                                                                             \
        LinkClass* link = new LinkClass(nullptr, nullptr);                                                            \
        StartSingleLink(attributes, *link, from, to);                                                                 \
        return SetupEnabledAttribute(*link, attributes, nullptr);                                                     \
    }

// Each line expands to a complete handler, and the handlers differ only in the link class.
// "trigger_condition" works for them too, because StartSingleLink reads it.
TAVREL_PLAIN_LINK_HANDLER(OnCurveLinkStart, CCaptureCurveLink)
TAVREL_PLAIN_LINK_HANDLER(OnSurfaceLinkStart, CCaptureSurfaceLink)
TAVREL_PLAIN_LINK_HANDLER(OnStringLinkStart, CCaptureStringLink)
TAVREL_PLAIN_LINK_HANDLER(OnPropertyLinkStart, CCaptureCustomPropertyLink)

#undef TAVREL_PLAIN_LINK_HANDLER

bool CSkinModelFactory::OnParamConnectionStart(const Attributes& attributes)
{
    // A connection has two numbered parameters in place of a source and a target, so it reads its
    // ends differently and queues its commands itself instead of using StartSingleLink.
    // "trigger_condition" is not read for it.
    Core::CCharString id1;
    Core::CCharString id2;
    if (!ReadConnectionEnds(attributes, id1, id2))
        return false;
    typedef CCaptureParamConnection::Param CParam;
    CCaptureParamConnection* connection = new CCaptureParamConnection();
    m_model->AddLink(connection, true);
    m_linkCommands.push_back(new TConnectCommand<CCaptureParamConnection, CParam>(
        *m_objects, connection, &CCaptureParamConnection::SetParam1, id1.GetString()));
    m_linkCommands.push_back(new TConnectCommand<CCaptureParamConnection, CParam>(
        *m_objects, connection, &CCaptureParamConnection::SetParam2, id2.GetString()));
    // Connections take a response curve only; "formula" and "variable" are not looked at here.
    connection->SetResponseCurve(ReadResponseCurveAttribute(attributes, "response_curve"));
    connection->SetDiffMode(IsValue(attributes, "mode", "diff"));
    // On unless switched off: a missing attribute gives true. "normalized" below works the other
    // way round and needs an explicit "true".
    connection->SetConstraint(!IsValue(attributes, "constraint", "false"));
    bool result = SetupReverseAttribute(*connection, attributes, nullptr);
    result = SetupEnabledAttribute(*connection, attributes, nullptr) && result;
    connection->SetNormalized(IsValue(attributes, "normalized", "true"));
    const char* id = attributes.GetValue("id");
    if (result && id != nullptr)
    {
        // Same published switch as for a parameter link, so SetDiffMode has to come first here as
        // well.
        CParamInfo info(kParamTypeBoolean, 0.0, 1.0, connection->IsDiffMode() ? 1.0 : 0.0);
        info.SetValueToText(new CEnumToText("normal;diff", 0), true);
        result = PublishSubParam<CCaptureParamConnection, bool, bool>(
            id, "mode", *connection, &CCaptureParamConnection::IsDiffMode, &CCaptureParamConnection::SetDiffMode,
            nullptr, info);
    }
    return result;
}

bool CSkinModelFactory::OnParamMultiLinkStart(const Attributes& attributes)
{
    // Multiple links enter the model before their ends are read, the reverse of the single links.
    // If the ends cannot be read, the remaining attributes are still applied and the handler
    // returns false.
    CMultipleCaptureParamLink* link = new CMultipleCaptureParamLink();
    m_model->AddLink(link, true);
    bool result = ConnectMultipleLink(attributes, *link);
    result = SetupLinkMapping(*link, attributes, m_parser->GetCurrentElementName(), m_log) && result;
    link->SetMuxFunction(ReadMuxFunction(attributes));
    link->SetNormalized(IsValue(attributes, "normalized", "true"));
    result = SetupReverseAttribute(*link, attributes, nullptr) && result;
    // Presence is tested separately because 0 is a valid limit: trigger_min="0" enables a minimum
    // of 0, while leaving it out does not touch the setting. Minimum and maximum are independent,
    // so either may be given alone.
    if (attributes.GetValue("trigger_min") != nullptr)
    {
        link->EnableTriggerMin(true);
        link->SetTriggerMin(CNamedAttributesUtilities::GetFloat(attributes, "trigger_min", 0.0f));
    }
    if (attributes.GetValue("trigger_max") != nullptr)
    {
        link->EnableTriggerMax(true);
        link->SetTriggerMax(CNamedAttributesUtilities::GetFloat(attributes, "trigger_max", 0.0f));
    }
    return result;
}

bool CSkinModelFactory::OnCurveMultiLinkStart(const Attributes& attributes)
{
    CMultipleCaptureCurveLink* link = new CMultipleCaptureCurveLink();
    m_model->AddLink(link, true);
    const bool result = ConnectMultipleLink(attributes, *link);
    Math::TNFunctionsAggregate<Math::IFunction>* operation = CreateCurveMuxOperation(attributes);
    // With no operation, or an unknown one, the link keeps the aggregate it was constructed with.
    if (operation != nullptr)
    {
        // The link makes its own aggregate of the operation's class.
        link->SetOperation(operation);
        delete operation;
    }
    return result;
}

bool CSkinModelFactory::OnStringMultiLinkStart(const Attributes& attributes)
{
    CMultipleCaptureStringLink* link = new CMultipleCaptureStringLink();
    m_model->AddLink(link, true);
    const bool result = ConnectMultipleLink(attributes, *link);
    // A missing attribute is handed to the link as null; no default separator is filled in here.
    link->SetSeparator(attributes.GetValue("separator"));
    return result;
}

} // namespace AppEngine
} // namespace Tavrel

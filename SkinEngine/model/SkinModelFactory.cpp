/*
 * Builds a skin model from element text in up to two parser passes. The first gathers the ids that
 * links, formulas, triggers and persistence attributes mention. In the second, the parameter,
 * formula and animator handlers create an object only if its id was gathered, and queue commands
 * for connections to other objects. The end of MODEL then runs the queues in a fixed order:
 * pre-link, collections and scripts, collection counts, links, post-build. A factory with a parent
 * model uses the parent's object dictionary, id lists and script engine. Each pass resets the
 * parser first, so handlers and defines are set up again before parsing.
 */
#include "SkinEngine/model/SkinModelFactory.h"

#include "SkinEngine/model/ActionElements.h"
#include "SkinEngine/model/AttributeWords.h"
#include "SkinEngine/model/FormulaObjects.h"
#include "SkinEngine/reader/FormulaTerms.h"
#include "SkinEngine/reader/ModelState.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/controls/EnumerationBuilder.h"
#include "datamodel/derived/ParamAnimator.h"
#include "datamodel/links/CaptureLink.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "foundation/core/CharStringTokenizer.h"
#include "foundation/core/ClassicLocale.h"
#include "foundation/core/Destroy.h"
#include "foundation/runtime/InterfaceObject.h"
#include "foundation/system/RegularFile.h"
#include "script/ASAppScriptEngine.h"

#include <array>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace DataModel::Objects;

namespace {

// The largest finite double written out in full: 309 digits and six
// decimals, whatever the process locale. Written once: every factory (one
// per collection item) defines it.
const char* LargestDoubleText()
{
    // The static is initialised on the first call and kept until the program ends, so the returned
    // pointer stays valid for callers that hold on to it.
    static const std::string text = [] {
        // The longest text needs 309 digits, a point, six decimals and the terminator, 317
        // characters, so it fits with room to spare.
        char digits[626];
        // The scope must be open before the print: under a locale with a decimal comma, "%f" would
        // write a comma instead of the point.
        Core::CClassicLocaleScope classic;
        std::snprintf(digits, sizeof(digits), "%f", DBL_MAX);
        return std::string(digits);
    }();
    return text.c_str();
}

typedef Containers::IConstNamedAttributes Attributes;

// A null prefix counts as none. The prefix carries its own separator: "x_" with "min" gives
// "x_min", and null with "min" gives "min".
Core::CCharString Prefixed(const char* prefix, const char* name)
{
    Core::CCharString text(prefix != nullptr ? prefix : "");
    text.Append(name);
    return text;
}

// A number format that printf reads with one double and nothing else: flags,
// a width and a precision, all optional.
bool IsSafeValueFormat(const char* text)
{
    // Walks the text in the order printf expects and accepts it only if nothing is left over.
    // "-08.3" passes: "-0" are flags, "8" the width, ".3" the precision. "5d" stops at the "d" and
    // fails. The empty text passes too and leaves the caller with plain "%f".
    const char* p = text;
    // strchr also finds the terminator of its own string, so without the test for '\0' the loop
    // would run past the end of the text.
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p == '.')
    {
        ++p;
        // A point must be followed by at least one digit, so "5." is refused.
        if (!(*p >= '0' && *p <= '9'))
            return false;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    return *p == '\0';
}

// The refresh-time face of a model object: offered by its entry when it
// was registered as a timed object, else found on the object itself (an
// animator registered as a parameter, for instance).
Core::IRefreshTime* FindRefreshTime(Runtime::IDynamicObject* entry)
{
    if (Core::IRefreshTime* timed = Runtime::QueryInterface<Core::IRefreshTime>(entry))
        return timed;
    // The cast goes sideways from the event interface to the refresh interface of the same object.
    // It gives null when the object has no refresh time and also when the query found nothing, so
    // callers need only one null test.
    return dynamic_cast<Core::IRefreshTime*>(Runtime::QueryInterface<Core::IValueChangedEventProvider>(entry));
}

} // namespace

// A pre-parse handler that only requires ids: attributes whose value is one
// id, attributes holding ";"-separated lists, and optionally the element's
// own id when it is persistent or exposed.
class CSkinModelFactory::CPreParseRequire : public virtual CSkinParser::IStartHandler
{
public:
    // One attribute to look up. With the list flag set, the value is split at ";" and each part is
    // required; otherwise the whole value is one id. Only the pointer to the name is kept, so it
    // has to be a string literal or something else that outlives the handler.
    struct SAttribute
    {
        const char* name;
        bool list;
    };

    CPreParseRequire(CSkinModelFactory& factory, std::initializer_list<SAttribute> attributes, bool persistable)
        : m_factory(factory), m_attributes(attributes), m_persistable(persistable)
    {
    }

    bool Execute(const Attributes& attributes) override
    {
        // Execute only gathers ids and returns true whatever it finds. A missing attribute is left
        // for the build pass to report.
        for (const SAttribute& attribute : m_attributes)
        {
            if (attribute.list)
                m_factory.AddIdsFromList(attributes.GetValue(attribute.name), nullptr);
            else
                m_factory.RequireObjectFromAttribute(attributes, attribute.name);
        }
        if (m_persistable)
            m_factory.RequirePersistable(attributes);
        return true;
    }

private:
    // A reference, not a copy: the factory has to outlive the parse that uses this handler.
    CSkinModelFactory& m_factory;
    std::vector<SAttribute> m_attributes;
    bool m_persistable;
};

// Ties an event to a command for as long as the connector stays connected. It keeps plain pointers
// to both and deletes neither, so both must still exist when Disconnect runs.
CEventConnector::CEventConnector(Core::IEventProvider& eventProvider, Core::ICommand& command)
    : m_eventProvider(&eventProvider), m_command(&command)
{
    m_eventProvider->Connect(command);
}

void CEventConnector::Disconnect()
{
    if (m_eventProvider != nullptr)
        m_eventProvider->DisconnectAll(m_command);
    // Clearing the provider makes a second Disconnect do nothing and keeps the connector from
    // touching a provider that may be gone by then.
    m_eventProvider = nullptr;
}

CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                                     ISkinModel* parentModel)
    // Reporting through the parser's log puts the factory's messages under
    // the parser's limit on repeated ones.
    : m_log(parser != nullptr && log == parser->GetTargetLog() ? parser->GetMessageLog() : log),
      m_parser(parser),
      m_model(model),
      m_parentModel(parentModel)
{
    // Has to come before handlers can run, since they use the object dictionary and id lists bound
    // here.
    BindModels();
    // Only a root model gets an engine factory. A child reaches the engine through its parent in
    // GetScriptEngine and PeekScriptEngine.
    if (m_parentModel == nullptr)
        m_model->SetScriptEngineFactory(&AppEngineAngelScript::CASAppScriptEngineFactory::GetShared());
    // Defines the loader gave the reader before this factory hold for both
    // passes: the reader forgets its own at the end of each.
    {
        const Containers::IConstNamedAttributes& defines = m_parser->GetDefines();
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(defines.CreateNamesIterator());
        std::unique_ptr<Containers::IConstValueIterator<const char*>> values(defines.CreateValuesIterator());
        // Names and values come from two separate iterators walked in step, so the pairs are right
        // only as long as both run in the same order. The same pattern is used for the object
        // dictionaries below.
        for (names->GoFirst(), values->GoFirst(); !names->IsEnd() && !values->IsEnd();
             names->GoNext(), values->GoNext())
            m_defines.SetValue(names->GetValue(), values->GetValue());
    }
    m_defines.SetValue("_PARAM_MAX_", LargestDoubleText());
    RegisterElementHandlers();
}

CSkinModelFactory::~CSkinModelFactory()
{
    Clean();
    // Clean deletes the other command queues but leaves this one alone, so post-build commands
    // that never ran, for example because parsing stopped before the end of MODEL, are deleted
    // here.
    for (IBuildCommand* command : m_postBuildCommands)
        delete command;
}

// Points the factory at the dictionary and id lists of the parent if there is one, else of its own
// model. The pointers are borrowed and cached, so this must run again whenever the parent changes,
// as SetParentModel does. Commands already queued keep the dictionary they were given.
void CSkinModelFactory::BindModels()
{
    ISkinModel* owner = m_parentModel != nullptr ? m_parentModel : m_model;
    m_objects = &owner->GetObjectsDictionary();
    m_requiredIds = &owner->GetRequiredObjects();
    m_exposedIds = &owner->GetExposedObjects();
}

IAppScriptEngineFactory* CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    return (m_parentModel != nullptr ? m_parentModel : m_model)->SetScriptEngineFactory(factory);
}

void CSkinModelFactory::SetParentModel(ISkinModel* parentModel)
{
    m_parentModel = parentModel;
    BindModels();
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngine()
{
    return (m_parentModel != nullptr ? m_parentModel : m_model)->GetScriptEngine();
}

IAppScriptEngine* CSkinModelFactory::PeekScriptEngine() const
{
    return (m_parentModel != nullptr ? m_parentModel : m_model)->PeekScriptEngine();
}

bool CSkinModelFactory::IsFormulaWithinLimits(const char* formula) const
{
    // Callers pass the formula attribute in before they test it for null, so a missing formula
    // reaches this check as null. The log goes along, which is why the callers add no message of
    // their own when it fails.
    return CheckFormulaTerms(formula, m_parser->GetCurrentElementName(), m_log);
}

void CSkinModelFactory::Log(int level, const char* text) const
{
    // A factory without a log drops its messages silently; building goes on the same way.
    if (m_log != nullptr)
        m_log->Log(level, text, 0);
}

void CSkinModelFactory::LogElement(int level, const char* text) const
{
    // The text is joined straight to the element name, so it has to begin with its own separator,
    // such as ": invalid link" or ", '".
    Core::CCharString message(m_parser->GetCurrentElementName());
    message.Append(text);
    Log(level, message.GetString());
}

void CSkinModelFactory::AddStartHandler(const char* name, bool (CSkinModelFactory::*member)(const Attributes&))
{
    // The command keeps a pointer to this factory, so the parser must not run it after the factory
    // is gone. The member's result becomes the handler's result.
    m_parser->AddElementStartHandler(
        name, new Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>(this, member));
}

// Handlers for the pass that creates objects. The MODEL end handler matters most: OnModelEnd runs
// the queues that the start handlers fill.
void CSkinModelFactory::RegisterElementHandlers()
{
    AddStartHandler("MODEL", &CSkinModelFactory::OnModelStart);
    m_parser->AddElementEndHandler("MODEL",
                                   new Core::TReturnCommand<CSkinModelFactory, bool>(this, &CSkinModelFactory::OnModelEnd));
    AddStartHandler("PARAM", &CSkinModelFactory::OnParam);
    AddStartHandler("FORMULA_PARAM", &CSkinModelFactory::OnFormulaParam);
    AddStartHandler("PARAM_ANIMATOR", &CSkinModelFactory::OnParamAnimator);
    AddStartHandler("FORMULA_CURVE", &CSkinModelFactory::OnFormulaCurve);
    RegisterLinkAndValueElementHandlers();
    RegisterActionElementHandlers(*this);
    RegisterCollectionElementHandlers();
}

// Handlers for the pass that only gathers ids. An element that refers to other objects needs an
// entry here as well as in the build pass; without it those objects are not required, and the
// build pass leaves them out as unused.
void CSkinModelFactory::RegisterPreParseHandlers()
{
    typedef CPreParseRequire R;
    AddStartHandler("MODEL", &CSkinModelFactory::OnPreParseModel);
    for (const char* name : {"PARAM_LINK", "PARAM_TO_STRING_LINK", "CURVE_LINK", "SURFACE_LINK", "STRING_LINK",
                             "PARAM_ANIMATED_LINK", "PROPERTY_LINK"})
        AddStartHandler(name, &CSkinModelFactory::OnPreParseLink);
    for (const char* name : {"PARAM_MULTI_LINK", "CURVE_MULTI_LINK", "STRING_MULTI_LINK"})
        AddStartHandler(name, &CSkinModelFactory::OnPreParseMultiLink);
    AddStartHandler("PARAM_CONNECTION", &CSkinModelFactory::OnPreParseConnection);
    // With no attributes listed, these elements require nothing but themselves, and only when they
    // are persistent or exposed. Otherwise some other element has to mention them.
    for (const char* name : {"PARAM", "CURVE", "SURFACE", "STRING", "PROPERTY"})
        m_parser->AddElementStartHandler(name, new R(*this, {}, true));
    AddStartHandler("FUNCTION_INVOKE_ACTION", &CSkinModelFactory::OnPreParseFunctionInvokeAction);
    AddStartHandler("ACTION", &CSkinModelFactory::OnPreParseAction);
    AddStartHandler("ACTION_TRIGGER", &CSkinModelFactory::OnPreParseActionTrigger);
    m_parser->AddElementStartHandler("PARAM_ANIMATOR", new R(*this, {{"param_id", false}}, true));
    m_parser->AddElementStartHandler("CURVE_FROM_PARAM_OVER_TIME", new R(*this, {{"param_id", false}}, true));
    m_parser->AddElementStartHandler("CURVE_VALUE_PARAM",
                                     new R(*this, {{"curve_id", false}, {"x_param_id", false}}, true));
    m_parser->AddElementStartHandler("SURFACE_FROM_CURVE_OVER_TIME", new R(*this, {{"curve_id", false}}, true));
    m_parser->AddElementStartHandler(
        "SURFACE_VALUE_PARAM", new R(*this, {{"surface_id", false}, {"x_param_id", false}, {"y_param_id", false}}, true));
    AddStartHandler("FORMULA_PARAM", &CSkinModelFactory::OnPreParseFormulaParam);
    AddStartHandler("FORMULA_CURVE", &CSkinModelFactory::OnPreParseFormulaCurve);
    AddStartHandler("FORMULA_SURFACE", &CSkinModelFactory::OnPreParseFormulaSurface);
    // These elements only name other objects. Both list attributes are read, and the element's own
    // id is not looked at.
    for (const char* name : {"PERSISTENT_PARAMS", "PERSISTENT_OBJECTS", "EXPOSED_OBJECTS"})
        m_parser->AddElementStartHandler(name, new R(*this, {{"object_ids", true}, {"param_ids", true}}, false));
    m_parser->AddElementStartHandler("GROUP", new R(*this, {{"object_ids", true}}, true));
    m_parser->AddElementStartHandler("SCRIPT", new R(*this, {{"requires", true}}, false));
    RegisterCollectionPreParseHandlers();
}

void CSkinModelFactory::PushDefinesToParser()
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_defines.CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(m_defines.CreateValuesIterator());
    for (names->GoFirst(), values->GoFirst(); !names->IsEnd() && !values->IsEnd(); names->GoNext(), values->GoNext())
        m_parser->SetDefine(names->GetValue(), values->GetValue());
}

// Runs the gathering pass. The reset comes first, so that only the handlers registered after it
// take part. m_preParsed records success and lets a following RunPass skip this step.
bool CSkinModelFactory::PreParse(bool (CSkinParser::*parse)(const char*), const char* source)
{
    m_parser->Reset();
    m_parser->SetRootElementName("MODEL");
    Log(Core::IMessageLog::kInfo, "Pre-Parsing the model...");
    RegisterPreParseHandlers();
    PushDefinesToParser();
    m_preParsed = (m_parser->*parse)(source);
    return m_preParsed;
}

// Shared by the file and text entry points, which differ in the parser method passed in and in the
// isText flag. A failed gathering pass ends the call before anything is built from incomplete ids.
bool CSkinModelFactory::RunPass(bool (CSkinParser::*parse)(const char*), const char* source, bool preParse,
                                bool isText)
{
    if (!m_preParsed && preParse)
    {
        if (!PreParse(parse, source))
        {
            Log(Core::IMessageLog::kError, "Fatal error: model parsing failed");
            return false;
        }
    }
    else
    {
        // Reached in two cases: a gathering pass has already succeeded, or the caller asked for
        // none. In both, "*" joins the required ids.
        m_requiredIds->AddId("*");
    }
    // For text the flag is set to what the caller asked for; for a file it stays as it is. Clean
    // sets it back to false at the end of MODEL.
    if (isText)
        m_preParsed = preParse;
    Log(Core::IMessageLog::kInfo, "Parsing the model...");
    // The reset drops the gathering handlers, so that the build pass runs with its own set. Root
    // name, handlers and defines therefore have to follow it and precede the parse.
    m_parser->Reset();
    m_parser->SetRootElementName("MODEL");
    RegisterElementHandlers();
    PushDefinesToParser();
    if (!(m_parser->*parse)(source))
    {
        Log(Core::IMessageLog::kError, "Fatal error: model parsing failed");
        return false;
    }
    return true;
}

bool CSkinModelFactory::ParseModelFile(const char* path, bool preParse)
{
    return RunPass(&CSkinParser::ParseFile, path, preParse, false);
}

bool CSkinModelFactory::ParseModelText(const char* text, bool preParse)
{
    return RunPass(&CSkinParser::ParseText, text, preParse, true);
}

bool CSkinModelFactory::PreParseModelFile(const char* path) { return PreParse(&CSkinParser::ParseFile, path); }

bool CSkinModelFactory::PreParseModelText(const char* text) { return PreParse(&CSkinParser::ParseText, text); }

bool CSkinModelFactory::OnModelStart(const Attributes& attributes)
{
    // A parsed MODEL element is a real build, hence false: OnModelEnd will then store objects,
    // compile scripts and enable the model.
    ApplyModelAttributes(attributes, false);
    return true;
}

bool CSkinModelFactory::RunAndDelete(std::vector<IBuildCommand*>& commands)
{
    bool success = true;
    // Execute stands before "&& success" so that a failed command does not keep later ones from
    // running. With results true, false, true, all three run and the method returns false. A
    // command must not add to the list being run, because that could invalidate the loop's
    // iterators.
    for (IBuildCommand* command : commands)
        success = command->Execute() && success;
    for (IBuildCommand* command : commands)
        delete command;
    commands.clear();
    return success;
}

// Finishes the model once its elements are read. Most steps put their own call before "&&
// success", so they still run after an earlier failure and the result tells whether all went well.
// The order matters: exposed objects are stored before the script model is built from them,
// scripts compile after that model exists, and links resolve after the collections have their
// items.
bool CSkinModelFactory::OnModelEnd()
{
    bool success = true;
    typedef Runtime::IDynamicObjectsDictionary::CIterator CObjects;
    typedef Runtime::IDynamicObjectsDictionary::CNamesIterator CNames;

    // A child's objects are entered in the parent's dictionary first, since the link commands look
    // ids up there and not in the child's own.
    if (m_parentModel != nullptr)
    {
        ISkinDynamicObjectsDictionary& own = m_model->GetObjectsDictionary();
        std::unique_ptr<CObjects> objects(own.CreateIterator());
        std::unique_ptr<CNames> names(own.CreateNamesIterator());
        for (objects->GoFirst(), names->GoFirst(); !objects->IsEnd() && !names->IsEnd();
             objects->GoNext(), names->GoNext())
            success = m_parentModel->GetObjectsDictionary().AddObject(names->GetValue(), objects->GetValue(), false) &&
                      success;
    }

    if (m_parentModel == nullptr)
    {
        // The collection items share the reader's element budget with the
        // pass that read the model.
        m_itemBudget->Give(m_passElements);
        // What the previous pass took is given back before this pass takes its share, so repeated
        // parsing does not use the budget up. If the last pass took 200 elements and this one read
        // 300, 200 go back and 300 come out.
        m_passElements = m_parser->GetElementStarts();
        m_itemBudget->Take(m_passElements);
    }

    Log(Core::IMessageLog::kInfo, "Pre-Linking objects (managing dynamic collections)...");
    success = RunAndDelete(m_preLinkCommands) && success;

    ISkinModel* buildModel = m_parentModel != nullptr ? m_parentModel : m_model;
    // A root model does this in a normal build as well as in a pre-compile; a child does it only
    // when it is itself being pre-compiled.
    if (m_parentModel == nullptr || m_preCompile)
    {
        Log(Core::IMessageLog::kInfo, "Pre-Compiling Collections...");
        success = PreCompileCollections() && success;
        IAppScriptEngine* engine = buildModel->PeekScriptEngine();
        if (engine != nullptr && m_parentModel == nullptr)
        {
            Log(Core::IMessageLog::kInfo, "Pre-Compiling Script Model...");
            // A temporary dictionary that lives only for this pre-compile. It joins two sources:
            // objects whose id is marked exposed and those already declared exposed on the model.
            // The permanent exposed list is filled further down.
            CDynamicObjectsDictionary exposed(nullptr);
            ISkinDynamicObjectsDictionary& all = buildModel->GetObjectsDictionary();
            {
                std::unique_ptr<CObjects> objects(all.CreateIterator());
                std::unique_ptr<CNames> names(all.CreateNamesIterator());
                for (objects->GoFirst(), names->GoFirst(); !objects->IsEnd() && !names->IsEnd();
                     objects->GoNext(), names->GoNext())
                {
                    if (m_exposedIds->Contains(names->GetValue()))
                        exposed.AddObject(names->GetValue(), objects->GetValue(), false);
                }
            }
            {
                ISkinDynamicObjectsDictionary& declared = buildModel->GetExposedObjectsDictionary();
                std::unique_ptr<CObjects> objects(declared.CreateIterator());
                std::unique_ptr<CNames> names(declared.CreateNamesIterator());
                for (objects->GoFirst(), names->GoFirst(); !objects->IsEnd() && !names->IsEnd();
                     objects->GoNext(), names->GoNext())
                    exposed.AddObject(names->GetValue(), objects->GetValue(), false);
            }
            success = engine->PreCompileScriptModel(exposed) && success;
        }
        // In a normal build the pre-compile items have served their purpose and go before objects
        // are stored as persistent or exposed. In a pre-compile they stay.
        if (!m_preCompile)
            RemovePreCompileItems();
    }

    if (!m_preCompile)
    {
        Log(Core::IMessageLog::kInfo, "Storing objects information...");
        ISkinDynamicObjectsDictionary& own = m_model->GetObjectsDictionary();
        std::unique_ptr<CObjects> objects(own.CreateIterator());
        std::unique_ptr<CNames> names(own.CreateNamesIterator());
        for (objects->GoFirst(), names->GoFirst(); !objects->IsEnd() && !names->IsEnd();
             objects->GoNext(), names->GoNext())
        {
            const char* name = names->GetValue();
            // Persistent ids are kept by the factory and cleared by Clean, while exposed ids
            // belong to the owner model. For a child, both kinds of object are registered with the
            // parent.
            if (m_persistentIds.Contains(name))
                buildModel->AddPersistentObject(name, objects->GetValue(), true);
            if (m_exposedIds->Contains(name))
                buildModel->AddExposedObject(name, objects->GetValue());
        }
        // The iterators are released so that none stays open on the dictionary while the script
        // engine builds and compiles.
        objects.reset();
        names.reset();

        IAppScriptEngine* engine = buildModel->PeekScriptEngine();
        if (engine != nullptr)
        {
            // Only the root builds the script model. A child goes straight to compiling with the
            // engine it shares with its parent.
            if (m_parentModel == nullptr)
            {
                Log(Core::IMessageLog::kInfo, "Building Script Model...");
                success = engine->BuildScriptModel(buildModel->GetExposedObjectsDictionary()) && success;
            }
            Log(Core::IMessageLog::kInfo, "Compiling Scripts...");
            success = engine->CompileScripts(m_log) && success;
        }
    }

    Log(Core::IMessageLog::kInfo, "Setting up collections count...");
    // The one step that an earlier failure skips: items are not built on top of a model that has
    // already failed.
    if (!m_preCompile && success)
    {
        // Items that fail to build stay in place; their failure is the
        // build's.
        const int failedBefore = CountFailedItemBuilds();
        for (Core::ICommand* command : m_collectionCountCommands)
            command->Execute();
        // Compares counts, so failures from before this step are not charged to it. With 2 failed
        // builds before and 2 after, the step succeeds; with 3 after, it fails.
        success = CountFailedItemBuilds() == failedBefore && success;
    }
    // The commands are deleted whether or not they ran, which is why this loop stands outside the
    // condition.
    for (Core::ICommand* command : m_collectionCountCommands)
        delete command;
    m_collectionCountCommands.clear();

    Log(Core::IMessageLog::kInfo, "Linking objects...");
    // Link commands hold a dictionary and an id rather than the target object. Running them this
    // late lets an element refer to one that stands further down in the skin.
    success = RunAndDelete(m_linkCommands) && success;

    Log(Core::IMessageLog::kInfo, "Executing Post Build Commands");
    success = RunAndDelete(m_postBuildCommands) && success;

    Log(Core::IMessageLog::kInfo, "Cleaning...");
    Clean();

    if (!m_preCompile)
    {
        // ApplyModelAttributes switched the model off when the element opened. A pending state
        // goes in while it is still off, so the model does not start up with values that are about
        // to be replaced. A pre-compile leaves the model disabled.
        if (m_pendingState != nullptr)
            m_model->SetState(*m_pendingState, false);
        m_model->SetEnabled(true);
    }
    return success;
}

// Drops the working data of a pass and deletes queued commands without running them. Each list is
// emptied after its contents are deleted, so calling this again, as the destructor does after
// OnModelEnd, deletes nothing twice. The defines stay for the next pass, and so do the post-build
// commands.
void CSkinModelFactory::Clean()
{
    m_persistentIds.Clear();
    m_preParsed = false;
    m_pendingCollection = nullptr;
    m_pendingForEach = nullptr;
    m_collections.clear();
    for (Containers::CNamedAttributes* attributes : m_preParseCollections)
        delete attributes;
    m_preParseCollections.clear();
    for (IBuildCommand* command : m_preLinkCommands)
        delete command;
    m_preLinkCommands.clear();
    for (Core::ICommand* command : m_collectionCountCommands)
        delete command;
    m_collectionCountCommands.clear();
    for (IBuildCommand* command : m_linkCommands)
        delete command;
    m_linkCommands.clear();
}

// ---------------------------------------------------------------------------
// Attribute readers

bool CSkinModelFactory::ReadLinkEnds(const Attributes& attributes, Core::CCharString& from, Core::CCharString& to)
{
    // The ends are copied into the caller's strings and stay there even when the result is false,
    // so callers use them only on true.
    from = attributes.GetValue("from");
    to = attributes.GetValue("to");
    if (!IsEmptyText(from.GetString()) && !IsEmptyText(to.GetString()))
        return true;
    Core::CCharString text(": invalid link, missing ");
    // Only one name is reported: when both ends are missing, the message says "to".
    text.Append(IsEmptyText(to.GetString()) ? "to" : "from");
    text.Append(" attribute.");
    LogElement(Core::IMessageLog::kError, text.GetString());
    return false;
}

bool CSkinModelFactory::ReadConnectionEnds(const Attributes& attributes, Core::CCharString& id1,
                                           Core::CCharString& id2)
{
    id1 = attributes.GetValue("id1");
    id2 = attributes.GetValue("id2");
    if (!IsEmptyText(id1.GetString()) && !IsEmptyText(id2.GetString()))
        return true;
    Core::CCharString text(": invalid connection, missing ");
    // With both ids missing, the message names "id2" only.
    text.Append(IsEmptyText(id2.GetString()) ? "id2" : "id1");
    text.Append(" attribute.");
    LogElement(Core::IMessageLog::kError, text.GetString());
    return false;
}

// Reads the text settings of a value. A bad format costs only a warning and leaves the converter
// with the format it came with, so the method returns true in either case.
bool CSkinModelFactory::ReadValueFormatAttribute(CParamValueToText& converter, const Attributes& attributes)
{
    const char* format = attributes.GetValue("value_format");
    if (format != nullptr)
    {
        // Only flags, a width and a precision reach printf, which formats
        // one double with the result: anything else ("1s%n", "5d") would be
        // read with the wrong argument.
        if (!IsSafeValueFormat(format))
        {
            Core::CCharString text(", '");
            text.Append(format);
            text.Append("' : Invalid value format. Using default.");
            LogElement(Core::IMessageLog::kWarning, text.GetString());
        }
        else
        {
            // The conversion letter is fixed here, which matches the double that gets formatted:
            // ".2" becomes "%.2f", so 3.14159 prints as 3.14.
            Core::CCharString built("%");
            built.Append(format);
            built.Append("f");
            converter.SetFormat(built.GetString());
        }
    }
    const char* content = attributes.GetValue("content");
    if (content != nullptr)
        converter.SetTemplate(content);
    converter.SetValueSuffix(IsTrue(attributes, "value_suffix"));
    converter.SetDropTrailingZeros(IsTrue(attributes, "drop_trailing_zeros"));
    converter.SetSignificantDigits(CNamedAttributesUtilities::GetInt(attributes, "significant_digits", -1));
    converter.SetAddSpaceAfterValue(IsTrue(attributes, "add_space_after_value"));
    return true;
}

// Prepares the model when MODEL opens. The stored preCompile flag steers OnParam and OnModelEnd
// later. The model stays disabled until OnModelEnd enables it, so it does not run half built.
bool CSkinModelFactory::ApplyModelAttributes(const Attributes& attributes, bool preCompile)
{
    m_preCompile = preCompile;
    m_model->SetEnabled(false);
    const int refreshTime = CNamedAttributesUtilities::GetInt(attributes, "refresh_time_ms", -1);
    {
        ISkinDynamicObjectsDictionary& own = m_model->GetObjectsDictionary();
        std::unique_ptr<Runtime::IDynamicObjectsDictionary::CIterator> objects(own.CreateIterator());
        std::unique_ptr<Runtime::IDynamicObjectsDictionary::CNamesIterator> names(own.CreateNamesIterator());
        // In a parse this runs before the child elements are read, so it reaches the objects that
        // were in the model beforehand.
        for (objects->GoFirst(), names->GoFirst(); !objects->IsEnd() && !names->IsEnd();
             objects->GoNext(), names->GoNext())
        {
            Core::IRefreshTime* timed = FindRefreshTime(objects->GetValue());
            if (timed == nullptr)
                continue;
            Core::CCharString own(names->GetValue());
            own.Append("_refresh_time");
            // A time given for one object beats the general one, and -1 stands for "not given".
            // With refresh_time_ms="50" and clock_refresh_time="1000", the object "clock" gets
            // 1000 and other timed objects get 50. With neither attribute, the object keeps its
            // time.
            const int specific = CNamedAttributesUtilities::GetInt(attributes, own.GetString(), -1);
            if (specific != -1)
                timed->SetRefreshTime(specific);
            else if (refreshTime != -1)
                timed->SetRefreshTime(refreshTime);
        }
    }
    m_model->SetName(attributes.GetValue("id"));
    // The "alive" switch is published for a root model only, and only if something requires it.
    if (m_parentModel == nullptr && m_requiredIds->Contains("alive"))
    {
        // Takes out the one an earlier pass may have published, so that the new one can be added
        // under the same name.
        m_model->RemoveObject("alive");
        CParamInfo info(kParamTypeBoolean, 0.0, 1.0, 1.0);
        info.SetValueToText(new CEnumToText("asleep;alive", 0), true);
        Core::IEnable& model = *m_model;
        PublishSubParam<Core::IEnable, bool, bool>(nullptr, "alive", model, &Core::IEnable::IsEnabled,
                                                   &Core::IEnable::SetEnabled, &model.GetEnabledChangedEvent(), info);
    }
    return true;
}

// Sets the switch from its attribute and, if the element has an id, publishes it as a parameter.
// An element without an id is still set up; it just has nothing to publish under.
bool CSkinModelFactory::SetupEnabledAttribute(Core::IEnable& object, const Attributes& attributes, const char* prefix)
{
    const Core::CCharString name = Prefixed(prefix, "enabled");
    // On unless the attribute says "false": a missing attribute enables the object.
    object.SetEnabled(!CNamedAttributesUtilities::IsValueEqual(attributes, name.GetString(), "false"));
    const char* id = attributes.GetValue("id");
    if (IsEmptyText(id))
        return true;
    // Read back after the attribute was applied, so the default matches the starting state:
    // enabled="false" gives default 0.0, shown as "disabled".
    CParamInfo info(kParamTypeBoolean, 0.0, 1.0, object.IsEnabled() ? 1.0 : 0.0);
    info.SetValueToText(new CEnumToText("disabled;enabled", 0), true);
    return PublishSubParam<Core::IEnable, bool, bool>(id, name.GetString(), object, &Core::IEnable::IsEnabled,
                                                      &Core::IEnable::SetEnabled, &object.GetEnabledChangedEvent(),
                                                      info);
}

bool CSkinModelFactory::SetupReverseAttribute(DataModel::IReverse& object, const Attributes& attributes,
                                              const char* prefix)
{
    const Core::CCharString name = Prefixed(prefix, "reverse");
    // The opposite rule to the enabled attribute: a missing attribute leaves the object running
    // forwards.
    object.SetReverse(IsTrue(attributes, name.GetString()));
    const char* id = attributes.GetValue("id");
    if (IsEmptyText(id))
        return true;
    CParamInfo info(kParamTypeBoolean, 0.0, 1.0, object.IsReverse() ? 1.0 : 0.0);
    info.SetValueToText(new CEnumToText("normal;reverse", 0), true);
    return PublishSubParam<DataModel::IReverse, bool, bool>(id, name.GetString(), object,
                                                            &DataModel::IReverse::IsReverse,
                                                            &DataModel::IReverse::SetReverse,
                                                            &object.GetReverseChangedEvent(), info);
}

bool CSkinModelFactory::SetupRefreshTimeAttribute(Core::IRefreshTime& object, const Attributes& attributes,
                                                  const char* name)
{
    // Without a name, the common attribute is used. The name serves twice, as the attribute to
    // read and as the name of the published parameter.
    if (name == nullptr)
        name = "refresh_time_ms";
    const int previous = object.GetRefreshTime();
    // A missing attribute writes the object's own time back, so nothing changes.
    object.SetRefreshTime(CNamedAttributesUtilities::GetInt(attributes, name, previous));
    const char* id = attributes.GetValue("id");
    if (IsEmptyText(id))
        return true;
    // The default is the time the object had before the attribute was read. With 40 before and 100
    // in the attribute, the object runs at 100 and the parameter's default is 40.
    CParamInfo info(kParamTypeInteger, 0.0, 1000000.0, previous, nullptr, "ms");
    return PublishSubParam<Core::IRefreshTime, int, int>(id, name, object, &Core::IRefreshTime::GetRefreshTime,
                                                         &Core::IRefreshTime::SetRefreshTime, nullptr, info);
}

bool CSkinModelFactory::ReadObjectInfoAttributes(DataModel::IObjectInfo& info, const Attributes& attributes, const char* prefix)
{
    // The temporary string from Prefixed lives until the end of the full statement, long enough
    // for the lookup. Its pointer must not be kept in a variable beyond that.
    info.SetName(attributes.GetValue(Prefixed(prefix, "name").GetString()));
    info.SetComment(attributes.GetValue(Prefixed(prefix, "comment").GetString()));
    return true;
}

// Fills a description from attributes that share a prefix, then attaches the text builder for its
// values. Attributes left out keep what the description already holds. The only failure it reports
// is that of publishing the enumeration texts.
bool CSkinModelFactory::ReadParamInfoAttributes(CParamInfo& info, const Attributes& attributes, const char* prefix)
{
    const Core::CCharString typeName = Prefixed(prefix, "type");
    const EParamType type = ReadParamTypeAttribute(attributes, typeName.GetString());
    info.SetType(type);
    // Set before the limits are read, so 0 and 1 act as defaults for these types and explicit min
    // and max attributes still win.
    if (type == kParamTypeBoolean || type == kParamTypeTrigger)
    {
        info.SetMin(0.0);
        info.SetMax(1.0);
    }
    const Core::CCharString maxName = Prefixed(prefix, "max");
    const bool hasMax = attributes.GetValue(maxName.GetString()) != nullptr;
    const double maximum = CNamedAttributesUtilities::GetDouble(attributes, maxName.GetString(), info.GetMax());
    const double minimum =
        CNamedAttributesUtilities::GetDouble(attributes, Prefixed(prefix, "min").GetString(), info.GetMin());
    const double defaultValue =
        CNamedAttributesUtilities::GetDouble(attributes, Prefixed(prefix, "default").GetString(), info.GetDefault());
    info.SetMax(maximum);
    info.SetMin(minimum);
    info.SetDefault(defaultValue);
    info.SetUnit(attributes.GetValue(Prefixed(prefix, "unit").GetString()));
    ReadObjectInfoAttributes(info, attributes, prefix);

    CParamValueToText* converter = new CParamValueToText("%.1f", false, "{value}");
    ReadValueFormatAttribute(*converter, attributes);
    // The builder is given the address of the description, so the description must live as long as
    // the builder. Here it belongs to an object that goes into the same model.
    CParamTextEnumValueBuilderString* builder = new CParamTextEnumValueBuilderString(&info, converter);
    builder->SetCaseSensitive(IsTrue(attributes, "case_sensitive"));

    const Core::CCharString enumName = Prefixed(prefix, "enum_values");
    const char* list = attributes.GetValue(enumName.GetString());
    const char* typeText = attributes.GetValue(typeName.GetString());
    if (list != nullptr && typeText != nullptr && std::strcmp(typeText, "enumeration") == 0)
    {
        int count = 0;
        for (const char* p = list; *p != '\0'; ++p)
            count += *p == ';' ? 1 : 0;
        // The number of separators is the distance between the limits: "off;low;high" has 2, so
        // with minimum 0 the maximum becomes 2. A max of 3 in the attributes draws the warning and
        // is still replaced by 2. Without a max attribute there is nothing to compare, hence
        // hasMax.
        if (hasMax && info.GetMax() - info.GetMin() != count)
            Log(Core::IMessageLog::kWarning,
                "the number of values in the enumeration list is different from specified min/max range");
        info.SetMax(info.GetMin() + count);
        builder->SetValue(list);
    }
    builder->GetInfo().SetName("Enum Values");

    const char* id = attributes.GetValue("id");
    if (!IsEmptyText(id))
    {
        // The name is built from the id and the prefixed attribute, for example
        // "speed.enum_values", or "speed.x_enum_values" for the x axis of a curve.
        Core::CCharString published(id);
        published.Append(".");
        published.Append(enumName);
        if (m_requiredIds->Contains(published.GetString()))
            return m_model->AddDisconnectableString(published.GetString(), builder, m_requiredIds, true);
    }
    // If nobody requires the texts by name, the model still takes the builder, as the
    // description's texts depend on it.
    m_model->AddDisconnectable(builder, true);
    return true;
}

void CSkinModelFactory::AddIdsFromList(const char* list, ISkinModelExposure* ids)
{
    if (IsEmptyText(list))
        return;
    // Null means the required ids, which is what the gathering handlers pass. "a;b" adds "a" and
    // "b" separately.
    ISkinModelExposure& target = ids != nullptr ? *ids : *m_requiredIds;
    // The tokenizer reads its source as it walks: the copy lives as long.
    const Core::CCharString source(list);
    Core::CCharStringTokenizer tokens(source, ';');
    for (tokens.GoFirst(); !tokens.IsAtEnd(); tokens.GoNext())
        target.AddId(tokens.GetString());
}

void CSkinModelFactory::RequireObjectFromAttribute(const Attributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    if (value != nullptr)
        m_requiredIds->AddId(value);
}

// Only marks the id; OnModelEnd does the registering once the objects are complete. Handlers call
// this after the object has been added, so an object the model refused is not marked.
void CSkinModelFactory::RegisterPersistenceAttributes(const char* id, const Attributes& attributes)
{
    if (IsTrue(attributes, "persistent"))
        m_persistentIds.AddId(id);
    if (IsTrue(attributes, "exposed"))
        m_exposedIds->AddId(id);
}

// A persistent or exposed object must exist even if no link mentions it. Without this the build
// pass would find its id missing from the required ids and skip it.
void CSkinModelFactory::RequirePersistable(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id != nullptr && (IsTrue(attributes, "persistent") || IsTrue(attributes, "exposed")))
        m_requiredIds->AddId(id);
}

bool CSkinModelFactory::IsQuotedLiteral(const char* text)
{
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    // The length test keeps a single quote character from counting as both its opening and its
    // closing quote. "''" is a literal, "'" is not.
    return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

// On success the caller owns the text and frees it with delete[]. An empty file is a success that
// leaves the text null, so callers have to test both the result and the pointer. On failure the
// text is null too, and the reason goes to the log if there is one.
bool CSkinModelFactory::LoadTextFile(const char* path, char*& text, Core::IMessageLog* log)
{
    text = nullptr;
    // Only a regular file is read: a pipe or a device would block or never
    // end.
    std::string bytes;
    const System::ERegularFileRead read =
        System::ReadRegularFile(path, static_cast<std::size_t>(kMaxTextFileBytes), bytes);
    if (read == System::ERegularFileRead::kRead)
    {
        if (!bytes.empty())
        {
            text = new char[bytes.size() + 1];
            std::memcpy(text, bytes.data(), bytes.size());
            text[bytes.size()] = '\0';
        }
        return true;
    }
    // A file over the size limit reads "Failed to load"; other failures read "Failed to open",
    // with an addition when the path is not a regular file.
    Core::CCharString failure(read == System::ERegularFileRead::kTooLarge ? "Failed to load file '"
                                                                           : "Failed to open file '");
    failure.Append(path);
    failure.Append(read == System::ERegularFileRead::kNotRegular ? "': not a regular file" : "'");
    if (log != nullptr)
        log->Log(Core::IMessageLog::kError, failure.GetString(), 0);
    return false;
}

// ---------------------------------------------------------------------------
// Element handlers

bool CSkinModelFactory::OnParam(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmptyText(id))
    {
        Log(Core::IMessageLog::kError, "Cannot create parameter, id field is empty.");
        return false;
    }
    // An unused parameter is skipped, not an error, so the parse goes on. Its other attributes are
    // not checked in that case.
    if (!m_requiredIds->Contains(id))
        return true;
    CCaptureParam* param = new CCaptureParam();
    const bool described = ReadParamInfoAttributes(param->GetInfo(), attributes, nullptr);
    // The value can be set only after the attributes are read, because they supply the default.
    param->SetValue(param->GetInfo().GetDefault());
    if (!m_model->AddParam(id, param, m_requiredIds, true))
        return false;
    RegisterPersistenceAttributes(id, attributes);
    // A failed description fails the element only now, when the parameter is already in the model,
    // so links to it still find it.
    if (!described)
        return false;
    const char* script = attributes.GetValue("on_value_changed_script");
    // Scripts are not attached in a pre-compile. If there is no engine or the command cannot be
    // made, the parameter stays without a script and the element still succeeds.
    if (script != nullptr && !m_preCompile)
    {
        IAppScriptEngine* engine = GetScriptEngine();
        Core::ICommand* command =
            engine != nullptr ? engine->CreateScriptCommand(script, id, m_parser->GetCurrentFilePath(),
                                                             m_parser->GetCurrentLineNumber() - 1)
                              : nullptr;
        if (command != nullptr)
        {
            // The model takes over the command before the connector is added, because the
            // connector keeps only plain pointers and does not free it.
            m_model->AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
            m_model->AddDisconnectable(new CEventConnector(param->GetValueChangedEvent(), *command), true);
        }
    }
    return true;
}

// Queues one connect command for each name the formula uses, in three groups: parameters, curves
// and surfaces. Nothing is looked up here, so the named objects may be declared later. The object
// must stay alive until the link commands have run, which is why it is queued only after the model
// accepted it.
template <class Function, class Object>
void CSkinModelFactory::QueueFormulaConnections(Object& object, Math::TIParametrizedFunction<Function>& function)
{
    typedef Containers::IConstValueIterator<const char*> CNames;
    {
        std::unique_ptr<CNames> names(function.CreateParameterNamesIterator());
        for (names->GoFirst(); !names->IsEnd(); names->GoNext())
            m_linkCommands.push_back(new TConnectByRefWithIdCommand<Object, IConstCaptureParamFace>(
                *m_objects, &object, &Object::ConnectParamInput, names->GetValue(), nullptr));
    }
    {
        std::unique_ptr<CNames> names(function.CreateFunctionParameterNamesIterator());
        for (names->GoFirst(); !names->IsEnd(); names->GoNext())
            m_linkCommands.push_back(new TConnectByRefWithIdCommand<Object, IConstCaptureCurveFace>(
                *m_objects, &object, &Object::ConnectCurveInput, names->GetValue(), nullptr));
    }
    {
        std::unique_ptr<CNames> names(function.CreateBinaryFunctionParameterNamesIterator());
        for (names->GoFirst(); !names->IsEnd(); names->GoNext())
            m_linkCommands.push_back(new TConnectByRefWithIdCommand<Object, IConstCaptureSurfaceFace>(
                *m_objects, &object, &Object::ConnectSurfaceInput, names->GetValue(), nullptr));
    }
}

void CSkinModelFactory::QueueFormulaParamConnections(CFormulaParam& object)
{
    QueueFormulaConnections(object, object.GetParametrizedFunction());
}

bool CSkinModelFactory::RegisterCustomActionFactory(const char* type, ICustomActionFactory* factory, bool owned)
{
    if (factory == nullptr)
        return false;
    // The log is handed over before the insert, so it is set even if the insert is then refused.
    factory->SetMessageLog(m_log);
    CCustomActionEntry* entry = new CCustomActionEntry(*this, type, factory, owned);
    if (m_customActions.Insert(entry))
        return true;
    // A refused entry is not in the list, so it has to be deleted here.
    delete entry;
    return false;
}

bool CSkinModelFactory::UnregisterCustomActionFactory(const char* type) { return m_customActions.Remove(type); }

namespace {

// A description an element reads, and the prefix of its attributes.
typedef std::pair<CParamInfo*, const char*> SDescription;

const char* VariableName(const Attributes& attributes, const char* name, const char* otherwise)
{
    // Only a missing attribute gives the fallback; an empty one is returned as it stands.
    const char* variable = attributes.GetValue(name);
    return variable != nullptr ? variable : otherwise;
}

// What sets the three formula elements apart: the object each makes, how
// its function is built from the element's attributes, the descriptions it
// reads (each under its attribute prefix), its messages and the registration
// of the object in the model.
struct SFormulaParamElement
{
    typedef CFormulaParam Object;
    typedef Math::IConstant FunctionType;
    // The attributes are not used, but the signature has to match the other two elements because
    // OnFormula calls Build the same way for each.
    static Math::TIParametrizedFunction<FunctionType>* Build(const char* formula, const Attributes&)
    {
        return Math::BuildParametrizedConstantFromFormula(formula);
    }
    static constexpr const char* kEmptyIdMessage = "Cannot create param, id field is empty.";
    static constexpr const char* kInvalidFormulaMessage = "Cannot create param, invalid formula.";
    // A null prefix makes the description read the plain names, such as "min" and "unit".
    static std::array<SDescription, 1> Descriptions(Object& object) { return {{{&object.GetWritableInfo(), nullptr}}}; }
    // The model method that registers this kind of object. OnFormula calls it through this
    // pointer, so the three methods have to accept the same shape of arguments.
    static constexpr auto kAdd = &ISkinModel::AddDisconnectableConstParam;
};

struct SFormulaCurveElement
{
    typedef CFormulaCurve Object;
    typedef Object::FunctionType FunctionType;
    static Math::TIParametrizedFunction<FunctionType>* Build(const char* formula, const Attributes& attributes)
    {
        return Math::BuildParametrizedFunctionFromFormula(formula, VariableName(attributes, "variable", "x"));
    }
    static constexpr const char* kEmptyIdMessage = "Cannot create curve, id field is empty.";
    static constexpr const char* kInvalidFormulaMessage = "Cannot create curve, invalid formula.";
    static std::array<SDescription, 2> Descriptions(Object& object)
    {
        // The prefixes keep the two axes apart: "x_min" goes to the first description, "y_min" to
        // the second. The pointers lead into the object, so the array is of use only while the
        // object lives.
        return {{{&object.GetWritableInfo().GetXInfo(), "x_"}, {&object.GetWritableInfo().GetYInfo(), "y_"}}};
    }
    static constexpr auto kAdd = &ISkinModel::AddDisconnectableConstCurve;
};

struct SFormulaSurfaceElement
{
    typedef CFormulaSurface Object;
    typedef Object::FunctionType FunctionType;
    static Math::TIParametrizedFunction<FunctionType>* Build(const char* formula, const Attributes& attributes)
    {
        return Math::BuildParametrizedBinaryFunctionFromFormula(formula, VariableName(attributes, "x_variable", "x"),
                                                                 VariableName(attributes, "y_variable", "y"));
    }
    static constexpr const char* kEmptyIdMessage = "Cannot create surface, id field is empty.";
    static constexpr const char* kInvalidFormulaMessage = "Cannot create surface, invalid formula.";
    static std::array<SDescription, 3> Descriptions(Object& object)
    {
        CSurfaceInfo& info = object.GetWritableInfo();
        return {{{&info.GetXInfo(), "x_"}, {&info.GetYInfo(), "y_"}, {&info.GetZInfo(), "z_"}}};
    }
    static constexpr auto kAdd = &ISkinModel::AddDisconnectableConstSurface;
};

} // namespace

// A formula element: its id and a formula that builds are required; the
// object is made only when a skin requires the id. Every description is
// read even after one fails, and a failed one fails the element without
// keeping the object out of the model.
template <class Element>
bool CSkinModelFactory::OnFormula(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmptyText(id))
    {
        Log(Core::IMessageLog::kError, Element::kEmptyIdMessage);
        return false;
    }
    const char* formula = attributes.GetValue("formula");
    // Checked before building, so a formula over the limits does not reach the formula builder.
    if (!IsFormulaWithinLimits(formula))
        return false;
    std::unique_ptr<Math::TIParametrizedFunction<typename Element::FunctionType>> function(
        formula != nullptr ? Element::Build(formula, attributes) : nullptr);
    // Comes before the test for required ids, so a broken formula fails the element even when
    // nothing uses its object.
    if (!function)
    {
        Log(Core::IMessageLog::kError, Element::kInvalidFormulaMessage);
        return false;
    }
    if (!m_requiredIds->Contains(id))
        return true;
    // The object takes the function over from the smart pointer.
    typename Element::Object* object = new typename Element::Object(function.release());
    bool described = true;
    for (const SDescription& description : Element::Descriptions(*object))
        described = ReadParamInfoAttributes(*description.first, attributes, description.second) && described;
    if (!(m_model->*Element::kAdd)(id, object, m_requiredIds, true))
        return false;
    RegisterPersistenceAttributes(id, attributes);
    // Queued after the object is in the model, so that no link command points at one the model
    // refused.
    QueueFormulaConnections(*object, object->GetParametrizedFunction());
    return described;
}

bool CSkinModelFactory::OnFormulaParam(const Attributes& attributes)
{
    return OnFormula<SFormulaParamElement>(attributes);
}

bool CSkinModelFactory::OnFormulaCurve(const Attributes& attributes)
{
    return OnFormula<SFormulaCurveElement>(attributes);
}

bool CSkinModelFactory::OnFormulaSurface(const Attributes& attributes)
{
    return OnFormula<SFormulaSurfaceElement>(attributes);
}

bool CSkinModelFactory::OnParamAnimator(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    const char* paramId = attributes.GetValue("param_id");
    if (IsEmptyText(id) || IsEmptyText(paramId))
    {
        Log(Core::IMessageLog::kError, "Cannot create parameter animator, id or param_id field is empty.");
        return false;
    }
    if (!m_requiredIds->Contains(id))
        return true;
    CCaptureParamAnimation* animator = new CCaptureParamAnimation(m_model->GetTimerProvider(), nullptr);
    if (!m_model->AddDisconnectableParam(id, animator, m_requiredIds, true))
        return false;
    RegisterPersistenceAttributes(id, attributes);
    m_model->AddLink(animator, false);
    typedef CCaptureParamAnimation::Target CTarget;
    // The target is queued by id, not looked up, so the animator may stand before the parameter it
    // drives.
    m_linkCommands.push_back(new TConnectByRefCommand<CCaptureParamAnimation, CTarget>(
        *m_objects, animator, &CCaptureParamAnimation::Connect, paramId));
    bool result = SetupRefreshTimeAttribute(*animator, attributes, nullptr);
    // The setup call stands first so that it runs even if publishing the refresh time failed.
    result = SetupEnabledAttribute(*animator, attributes, nullptr) && result;
    const int duration = CNamedAttributesUtilities::GetInt(attributes, "duration_ms", -1);
    // With no duration_ms, or with -1, the animator keeps the duration it was created with.
    if (duration != -1)
        animator->SetDuration(duration);
    return result;
}

// ---------------------------------------------------------------------------
// Pre-parse handlers

bool CSkinModelFactory::OnPreParseModel(const Attributes& attributes)
{
    // Takes only the name. Unlike the build pass, it neither disables the model nor touches
    // refresh times.
    m_model->SetName(attributes.GetValue("id"));
    return true;
}

bool CSkinModelFactory::OnPreParseLink(const Attributes& attributes)
{
    Core::CCharString from;
    Core::CCharString to;
    // An incomplete link requires nothing. ReadLinkEnds has logged the error already, and
    // returning true lets gathering go on to find further ones.
    if (ReadLinkEnds(attributes, from, to))
    {
        m_requiredIds->AddId(from.GetString());
        m_requiredIds->AddId(to.GetString());
    }
    return true;
}

bool CSkinModelFactory::OnPreParseMultiLink(const Attributes& attributes)
{
    Core::CCharString from;
    Core::CCharString to;
    if (ReadLinkEnds(attributes, from, to))
    {
        // Both ends are lists here: from="a;b" and to="c;d" require four ids.
        AddIdsFromList(from.GetString(), nullptr);
        AddIdsFromList(to.GetString(), nullptr);
    }
    return true;
}

bool CSkinModelFactory::OnPreParseConnection(const Attributes& attributes)
{
    Core::CCharString id1;
    Core::CCharString id2;
    if (ReadConnectionEnds(attributes, id1, id2))
    {
        m_requiredIds->AddId(id1.GetString());
        m_requiredIds->AddId(id2.GetString());
    }
    return true;
}

bool CSkinModelFactory::OnPreParseFunctionInvokeAction(const Attributes& attributes)
{
    if (CNamedAttributesUtilities::IsValueEqual(attributes, "function", "OpenUrl"))
    {
        const char* url = attributes.GetValue("arg_url");
        // The argument is either literal text in single quotes or the id of an object that
        // supplies the text. Only an id has to be required: 'text' adds nothing, while home_url
        // adds home_url.
        if (url != nullptr && !IsQuotedLiteral(url))
            m_requiredIds->AddId(url);
    }
    return true;
}

bool CSkinModelFactory::OnPreParseAction(const Attributes& attributes)
{
    const char* type = attributes.GetValue("type");
    bool result = true;
    // Script actions are handled here and list what they need themselves. Other types are looked
    // up among the registered factories, so a factory must be registered before the pre-parse for
    // its type to be known.
    if (type != nullptr && std::strcmp(type, "Script") == 0)
    {
        AddIdsFromList(attributes.GetValue("requires"), nullptr);
    }
    else if (const CCustomActionEntry* entry = m_customActions.Find(type))
    {
        result = PreParseCustomAction(*entry, attributes);
    }
    else
    {
        Core::CCharString text(type != nullptr ? type : "");
        text.Append(": unkown action type");
        Log(Core::IMessageLog::kError, text.GetString());
        result = false;
    }
    // Runs for an unknown type as well; only the result tells the parser that the element failed.
    RequirePersistable(attributes);
    return result;
}

bool CSkinModelFactory::OnPreParseActionTrigger(const Attributes& attributes)
{
    RequireObjectFromAttribute(attributes, "action_id");
    // Both spellings are read as lists and add up, so an element may use either or both.
    AddIdsFromList(attributes.GetValue("event_id"), nullptr);
    AddIdsFromList(attributes.GetValue("event_ids"), nullptr);
    bool result = true;
    const char* condition = attributes.GetValue("condition_formula");
    // A condition over the limits fails the element, but the method goes on so that the "requires"
    // list is still gathered. A missing condition is fine.
    if (!IsFormulaWithinLimits(condition))
        result = false;
    else if (condition != nullptr)
    {
        std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> function(
            Math::BuildParametrizedConstantFromFormula(condition));
        result = RequireFormulaObjects("ACTION_TRIGGER", function.get());
    }
    AddIdsFromList(attributes.GetValue("requires"), nullptr);
    return result;
}

bool CSkinModelFactory::OnPreParseFormulaParam(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    // An empty id is passed over in silence here; the build pass reports it in OnFormula.
    if (!IsEmptyText(id))
    {
        const char* formula = attributes.GetValue("formula");
        if (!IsFormulaWithinLimits(formula))
            return false;
        // This function exists only to learn which names the formula uses, so that those objects
        // get built. It is freed at the end of the block, and the build pass makes its own.
        std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> function(
            formula != nullptr ? Math::BuildParametrizedConstantFromFormula(formula) : nullptr);
        result = RequireFormulaObjects(id, function.get());
    }
    RequirePersistable(attributes);
    return result;
}

bool CSkinModelFactory::OnPreParseFormulaCurve(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    if (!IsEmptyText(id))
    {
        const char* formula = attributes.GetValue("formula");
        // The variable name and its fallback "x" must match what the build pass uses. With
        // variable="t", the formula "a*t" needs the object "a" but none called "t"; a different
        // fallback would require the wrong ids.
        const char* variable = attributes.GetValue("variable");
        if (!IsFormulaWithinLimits(formula))
            return false;
        std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> function(
            formula != nullptr
                ? Math::BuildParametrizedFunctionFromFormula(formula, variable != nullptr ? variable : "x")
                : nullptr);
        result = RequireFormulaObjects(id, function.get());
    }
    RequirePersistable(attributes);
    return result;
}

bool CSkinModelFactory::OnPreParseFormulaSurface(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    bool result = true;
    if (!IsEmptyText(id))
    {
        const char* formula = attributes.GetValue("formula");
        // The same rule for two variables: the fallbacks "x" and "y" have to agree with those in
        // SFormulaSurfaceElement, or the two passes would disagree about which names are objects.
        const char* x = attributes.GetValue("x_variable");
        const char* y = attributes.GetValue("y_variable");
        if (!IsFormulaWithinLimits(formula))
            return false;
        std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> function(
            formula != nullptr ? Math::BuildParametrizedBinaryFunctionFromFormula(formula, x != nullptr ? x : "x",
                                                                                 y != nullptr ? y : "y")
                               : nullptr);
        result = RequireFormulaObjects(id, function.get());
    }
    RequirePersistable(attributes);
    return result;
}

} // namespace AppEngine
} // namespace Tavrel

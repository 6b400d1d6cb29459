#pragma once

// The model part of a skin, or a model file, turned into live objects of a
// skin object model. The factory registers one start handler per model
// element with a skin reader and drives two passes over a document: a
// pre-parse pass that only collects the ids somebody requires, and the full
// pass that creates the objects. When the model element ends, the build
// phases run: objects are stored as persistent or exposed, the script model
// is built and compiled, objects are linked by id and the model is enabled.
// The model stays disabled from the model element's start to the end of the
// build, so its links are paused meanwhile.
//
// One thread at a time (the one that loads the document); no locks.

#include "SkinEngine/model/CollectionItemBudget.h"
#include "SkinEngine/model/ConnectCommands.h"
#include "SkinEngine/model/CustomActions.h"
#include "SkinEngine/model/FormulaObjects.h"
#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/reader/SkinModelExposure.h"
#include "SkinEngine/reader/SkinParser.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "datamodel/links/MultipleLinks.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ParamValueToText.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/Capture.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Disconnect.h"
#include "foundation/core/Enable.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/MessageLog.h"
#include "foundation/core/RefreshTime.h"
#include "math/formula/ParametrizedFormula.h"

#include <vector>

namespace Tavrel {
namespace DataModel {
class IReverse;
} // namespace DataModel

namespace AppEngine {

class CModelState;
class CSkinCollectionBase;
class CSkinCollection;
class CForEachSkinCollection;
class ISkinCollectionItemFactory;

// Keeps a command subscribed to an event until it is disconnected.
class CEventConnector : public virtual Core::IDisconnect
{
public:
    CEventConnector(Core::IEventProvider& eventProvider, Core::ICommand& command);
    // Releases nothing: the model owns the command.
    ~CEventConnector() override = default;
    void Disconnect() override;

private:
    Core::IEventProvider* m_eventProvider;
    Core::ICommand* m_command;
};

class CSkinModelFactory
{
public:
    typedef Containers::IConstNamedAttributes Attributes;

    // Without a parent model, the model gets the shared script engine
    // factory. Registers the element handlers with the reader.
    CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model, ISkinModel* parentModel);
    CSkinModelFactory(const CSkinModelFactory&) = delete;
    CSkinModelFactory& operator=(const CSkinModelFactory&) = delete;
    // Queued commands that never ran are destroyed unrun.
    virtual ~CSkinModelFactory();

    virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory);
    void SetParentModel(ISkinModel* parentModel);
    IAppScriptEngine* GetScriptEngine();
    IAppScriptEngine* PeekScriptEngine() const;
    void SetSkinGesture(Core::ICapture* gesture) { m_skinGesture = gesture; }
    // Applied to the model when the build ends (not owned; null: none).
    void SetPendingState(CModelState* state) { m_pendingState = state; }

    // The defines pushed into the reader before every pass; always holds
    // "_PARAM_MAX_".
    Containers::INamedAttributes& GetDefines() { return m_defines; }

    void RegisterElementHandlers();
    void RegisterPreParseHandlers();
    void PushDefinesToParser();

    bool ParseModelFile(const char* path, bool preParse);
    bool ParseModelText(const char* text, bool preParse);
    bool PreParseModelFile(const char* path);
    bool PreParseModelText(const char* text);

    bool OnModelStart(const Attributes& attributes);
    bool OnModelEnd();
    void Clean();

    static const char* GetLanguageVersion() { return "2.3"; }

    // Shared attribute readers of the model elements.
    bool ReadLinkEnds(const Attributes& attributes, Core::CCharString& from, Core::CCharString& to);
    bool ReadConnectionEnds(const Attributes& attributes, Core::CCharString& id1, Core::CCharString& id2);
    // The wiring of a multiple link: trigger on modify from
    // "trigger_condition", then one add-source command per id of the
    // ';'-separated "from" and one add-target command per id of "to", in list
    // order, then "enabled". A missing end fails before anything is queued.
    bool ConnectMultipleLink(const Attributes& attributes, DataModel::Objects::CMultipleCaptureParamLink& link);
    bool ConnectMultipleLink(const Attributes& attributes, DataModel::Objects::CMultipleCaptureCurveLink& link);
    bool ConnectMultipleLink(const Attributes& attributes, DataModel::Objects::CMultipleCaptureStringLink& link);
    bool ReadValueFormatAttribute(DataModel::Objects::CParamValueToText& converter, const Attributes& attributes);
    bool ApplyModelAttributes(const Attributes& attributes, bool preCompile);
    bool SetupEnabledAttribute(Core::IEnable& object, const Attributes& attributes, const char* prefix);
    bool SetupReverseAttribute(DataModel::IReverse& object, const Attributes& attributes, const char* prefix);
    bool SetupRefreshTimeAttribute(Core::IRefreshTime& object, const Attributes& attributes, const char* name);
    bool ReadParamInfoAttributes(DataModel::Objects::CParamInfo& info, const Attributes& attributes,
                                 const char* prefix);
    bool ReadObjectInfoAttributes(DataModel::IObjectInfo& info, const Attributes& attributes,
                                  const char* prefix);
    void AddIdsFromList(const char* list, ISkinModelExposure* ids);
    void RequireObjectFromAttribute(const Attributes& attributes, const char* name);
    void RegisterPersistenceAttributes(const char* id, const Attributes& attributes);
    void AddPersistentId(const char* id) { m_persistentIds.AddId(id); }
    static bool IsQuotedLiteral(const char* text);
    // A new[] copy of the whole file (the caller frees it), null for an empty
    // file. Files above kMaxTextFileBytes are refused.
    static bool LoadTextFile(const char* path, char*& text, Core::IMessageLog* log);
    static const long kMaxTextFileBytes = 8L * 1024 * 1024;

    // The UI builder's hand-over of its own item factory at the end of a
    // COLLECTION or FOREACH: the pending collection of that kind takes it
    // (and builds its items); without one the factory is destroyed. True
    // when a collection took it.
    bool SetPendingCollectionItemFactory(ISkinCollectionItemFactory* factory);
    bool SetPendingForEachItemFactory(ISkinCollectionItemFactory* factory);

    // Adds the formula's names to the required ids; false (and the error)
    // for a formula that did not build.
    template <class Function>
    bool RequireFormulaObjects(const char* id, Math::TIParametrizedFunction<Function>* function);

    // The mux function named by "mux_function" (the mean when absent or
    // unknown) and the curve operation it names (null for none; the caller
    // owns it).
    DataModel::Objects::MuxFunction ReadMuxFunction(const Attributes& attributes);
    Math::TNFunctionsAggregate<Math::IFunction>* CreateCurveMuxOperation(const Attributes& attributes);

    // Application ACTION types. Registering gives the factory this
    // factory's log; a taken or empty name is refused (false), and an owned
    // factory is then deleted at once.
    bool RegisterCustomActionFactory(const char* type, ICustomActionFactory* factory, bool owned);
    bool UnregisterCustomActionFactory(const char* type);
    const CCustomActionRegistry& GetCustomActionFactories() const { return m_customActions; }

    // What element handlers kept in other files work with.
    Core::IMessageLog* GetMessageLog() const { return m_log; }
    CSkinParser& GetParser() { return *m_parser; }
    // Where the objects of this build are looked up (the parent model's
    // dictionary for a collection item).
    ISkinDynamicObjectsDictionary& GetObjects() { return *m_objects; }
    ISkinModelExposure& GetExposedIds() { return *m_exposedIds; }
    Core::ICapture* GetSkinGesture() const { return m_skinGesture; }
    // Run, in order, in the "Linking objects..." phase; owned until then.
    void QueueLinkCommand(IBuildCommand* command) { m_linkCommands.push_back(command); }
    // The connections of a formula parameter's names, as FORMULA_PARAM
    // queues them.
    void QueueFormulaParamConnections(DataModel::Objects::CFormulaParam& object);

    // Read by the tests and the backend.
    ISkinModel& GetModel() { return *m_model; }
    ISkinModelExposure& GetRequiredIds() { return *m_requiredIds; }
    const CSkinModelExposure& GetPersistentIds() const { return m_persistentIds; }
    bool IsPreParsed() const { return m_preParsed; }
    bool IsPreCompileMode() const { return m_preCompile; }
    // False, with the message naming the current element, for a formula of
    // more terms than a skin formula may have; true for any other (null too).
    bool IsFormulaWithinLimits(const char* formula) const;
    // The element budget of the collection items of this build: its own for
    // a model, the enclosing model's for a collection item.
    void SetItemBudget(const std::shared_ptr<CCollectionItemBudget>& budget) { m_itemBudget = budget; }

private:
    class CPreParseRequire;

    // Element handlers of the full pass.
    bool OnParam(const Attributes& attributes);
    bool OnFormulaParam(const Attributes& attributes);
    bool OnFormulaCurve(const Attributes& attributes);
    // FORMULA_PARAM, FORMULA_CURVE and FORMULA_SURFACE, told apart by Element.
    template <class Element>
    bool OnFormula(const Attributes& attributes);
    bool OnParamAnimator(const Attributes& attributes);

    // Links, and the curve, surface, string, property, persistence and
    // exposure elements (registered together by the function below).
    void RegisterLinkAndValueElementHandlers();
    bool OnParamLinkStart(const Attributes& attributes);
    bool OnParamToStringLinkStart(const Attributes& attributes);
    bool OnParamMultiLinkStart(const Attributes& attributes);
    bool OnParamConnectionStart(const Attributes& attributes);
    bool OnCurveLinkStart(const Attributes& attributes);
    bool OnSurfaceLinkStart(const Attributes& attributes);
    bool OnCurveMultiLinkStart(const Attributes& attributes);
    bool OnStringLinkStart(const Attributes& attributes);
    bool OnStringMultiLinkStart(const Attributes& attributes);
    bool OnParamAnimatedLinkStart(const Attributes& attributes);
    bool OnPropertyLinkStart(const Attributes& attributes);
    template <class Link>
    bool BuildMultiLink(const Attributes& attributes, Link& link);
    template <class Link>
    void StartSingleLink(const Attributes& attributes, Link& link, const Core::CCharString& from,
                         const Core::CCharString& to);
    // Whether an element with this id creates its object. When not, `result`
    // is the element's result: false, with the message (when one is given),
    // for an empty id; true for an id nobody requires.
    bool IsElementToCreate(const char* id, const char* emptyMessage, bool& result);
    bool OnCurve(const Attributes& attributes);
    bool OnSurface(const Attributes& attributes);
    bool OnFormulaSurface(const Attributes& attributes);
    bool OnCurveFromParamOverTime(const Attributes& attributes);
    bool OnSurfaceFromCurveOverTime(const Attributes& attributes);
    bool OnCurveValueParam(const Attributes& attributes);
    bool OnSurfaceValueParam(const Attributes& attributes);
    bool OnString(const Attributes& attributes);
    bool OnProperty(const Attributes& attributes);
    bool OnPersistentParams(const Attributes& attributes);
    bool OnExposedObjects(const Attributes& attributes);
    template <class Source, class OverTime, class Face>
    bool BuildOverTimeObject(const Attributes& attributes, const char* id, OverTime* object,
                             bool (ISkinModel::*add)(const char*, Face*, ISkinModel::Filter, bool),
                             const char* sourceName);

    // Collections, groups and scripts (registered together by the function
    // below).
    void RegisterCollectionElementHandlers();
    bool OnCollectionStart(const Attributes& attributes);
    bool OnCollectionEnd();
    bool OnForEachStart(const Attributes& attributes);
    bool OnForEachEnd();
    bool OnGroup(const Attributes& attributes);
    bool OnScript(const Attributes& attributes);
    ISkinCollectionItemFactory* CreateModelItemFactory(const CSkinCollectionBase* collection);
    bool PreCompileCollections();
    void RemovePreCompileItems();
    int CountFailedItemBuilds() const;
    void RegisterCollectionPreParseHandlers();
    bool OnPreParseCollectionStart(const Attributes& attributes);
    bool OnPreParseCollectionEnd();
    bool OnPreParseForEachEnd();
    bool ReplayForPreParse(bool forEach);

    // Pre-parse handlers that are not plain id requirements.
    bool OnPreParseModel(const Attributes& attributes);
    bool OnPreParseLink(const Attributes& attributes);
    bool OnPreParseMultiLink(const Attributes& attributes);
    bool OnPreParseConnection(const Attributes& attributes);
    bool OnPreParseFunctionInvokeAction(const Attributes& attributes);
    bool OnPreParseAction(const Attributes& attributes);
    bool OnPreParseActionTrigger(const Attributes& attributes);
    bool OnPreParseFormulaParam(const Attributes& attributes);
    bool OnPreParseFormulaCurve(const Attributes& attributes);
    bool OnPreParseFormulaSurface(const Attributes& attributes);

    void AddStartHandler(const char* name, bool (CSkinModelFactory::*member)(const Attributes&));
    void RequirePersistable(const Attributes& attributes);
    void BindModels();
    bool RunPass(bool (CSkinParser::*parse)(const char*), const char* source, bool preParse, bool isText);
    bool PreParse(bool (CSkinParser::*parse)(const char*), const char* source);
    void Log(int level, const char* text) const;
    void LogElement(int level, const char* text) const;
    static bool RunAndDelete(std::vector<IBuildCommand*>& commands);

    // Publishes a sub-object of `owner` as parameter id + "." + word when
    // that name is required; true when nothing is published.
    template <class Owner, class TGet, class TSet, class Getter, class Setter>
    bool PublishSubParam(const char* id, const char* word, Owner& owner, Getter getter, Setter setter,
                         Core::IEventProvider* ownerEvent, const DataModel::Objects::CParamInfo& info);

    template <class Function, class Object>
    void QueueFormulaConnections(Object& object, Math::TIParametrizedFunction<Function>& function);

    CModelState* m_pendingState = nullptr;
    std::vector<IBuildCommand*> m_preLinkCommands;
    std::vector<Core::ICommand*> m_collectionCountCommands;
    std::vector<IBuildCommand*> m_linkCommands;
    std::vector<IBuildCommand*> m_postBuildCommands;
    CSkinModelExposure m_persistentIds;
    Core::IMessageLog* m_log;
    CSkinParser* m_parser;
    ISkinModel* m_model;
    ISkinModel* m_parentModel;
    ISkinDynamicObjectsDictionary* m_objects = nullptr;
    ISkinModelExposure* m_requiredIds = nullptr;
    ISkinModelExposure* m_exposedIds = nullptr;
    bool m_preParsed = false;
    Containers::CNamedAttributes m_defines;
    Core::ICapture* m_skinGesture = nullptr;
    bool m_preCompile = false;
    CCustomActionRegistry m_customActions;

    // Collections of this build: the ones waiting for their item factory
    // (not owned) and all of them, for the pre-compilation phase; the
    // number of loads of each preprocessed script path.
    CSkinCollection* m_pendingCollection = nullptr;
    CForEachSkinCollection* m_pendingForEach = nullptr;
    std::vector<CSkinCollectionBase*> m_collections;
    std::vector<std::pair<Core::CCharString, int>> m_scriptLoads;
    std::shared_ptr<CCollectionItemBudget> m_itemBudget = std::make_shared<CCollectionItemBudget>();
    // The elements of this model's pass counted in the budget.
    long m_passElements = 0;
    // The attributes the pre-parse replay of each open COLLECTION or
    // FOREACH needs ("id", "item_name", "collection_id"), innermost last.
    std::vector<Containers::CNamedAttributes*> m_preParseCollections;
};

template <class Function>
bool CSkinModelFactory::RequireFormulaObjects(const char* id, Math::TIParametrizedFunction<Function>* function)
{
    if (function == nullptr)
    {
        Core::CCharString text(id);
        text.Append(": cannot create object (invalid formula)");
        Log(Core::IMessageLog::kError, text.GetString());
        return false;
    }
    typedef Containers::IConstValueIterator<const char*> CNames;
    CNames* iterators[] = {function->CreateParameterNamesIterator(), function->CreateFunctionParameterNamesIterator(),
                           function->CreateBinaryFunctionParameterNamesIterator()};
    for (CNames* names : iterators)
    {
        for (names->GoFirst(); !names->IsEnd(); names->GoNext())
            m_requiredIds->AddId(names->GetValue());
        delete names;
    }
    return true;
}

template <class Owner, class TGet, class TSet, class Getter, class Setter>
bool CSkinModelFactory::PublishSubParam(const char* id, const char* word, Owner& owner, Getter getter, Setter setter,
                                        Core::IEventProvider* ownerEvent, const DataModel::Objects::CParamInfo& info)
{
    Core::CCharString name;
    if (id != nullptr)
    {
        if (id[0] == '\0')
            return true;
        name = id;
        name.Append(".");
    }
    name.Append(word);
    if (!m_requiredIds->Contains(name.GetString()))
        return true;
    typedef DataModel::TCaptureValueWrapper<Owner, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo,
                                          TGet, TSet>
        CWrapper;
    CWrapper* wrapper = new CWrapper(&owner, getter, setter, nullptr, nullptr, ownerEvent, nullptr, nullptr);
    wrapper->GetWritableInfo() = info;
    wrapper->GetWritableInfo().SetName(name.GetString());
    return m_model->AddDisconnectableParam(name.GetString(), wrapper, m_requiredIds, true);
}

} // namespace AppEngine
} // namespace Tavrel

// The collection, group and script elements of a model. COLLECTION and
// FOREACH record their content with the reader and turn it, at their end,
// into an item factory that builds one sub-model per item; the initial
// counts are set, and the FOREACH sources attached, in the build phases of
// the model end. GROUP gathers model objects under one id; SCRIPT loads a
// script file into the model's script engine.

#include "SkinEngine/model/AttributeWords.h"
#include "SkinEngine/model/ModelCollectionItems.h"
#include "SkinEngine/model/SkinCollections.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "SkinEngine/reader/ReaderLimits.h"
#include "SkinEngine/reader/SkinObjectsGroup.h"
#include "datamodel/binding/CaptureValueWrapper.h"
#include "foundation/core/CharStringTokenizer.h"

#include <climits>
#include <memory>
#include <sys/stat.h>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace DataModel::Objects;

namespace {

typedef Containers::IConstNamedAttributes Attributes;

// Builds the id under which a collection's count is required, exposed and published: "voices"
// gives "voices.count". The pre-parse pass and the start handlers must agree on this text, or a
// required count would find no parameter.
Core::CCharString CountId(const char* id)
{
    Core::CCharString name(id);
    name.Append(".count");
    return name;
}

// Sets a collection's initial count in the counts phase.
class CSetCollectionCount : public virtual Core::ICommand
{
public:
    // Keeps only a reference, so the collection must still exist when the counts phase runs. The
    // count arrives already limited to the collection's range.
    CSetCollectionCount(CSkinCollection& collection, int count) : m_collection(collection), m_count(count) {}
    void Execute() override { m_collection.SetCount(m_count); }

private:
    CSkinCollection& m_collection;
    int m_count;
};

// Adds a model object to a group, under its alias or its id. A member the
// group refuses (one that would make the group contain itself, or a second
// member under one name) is reported, like a member that does not exist.
class CAddGroupMember : public virtual IBuildCommand
{
public:
    // The ids and the alias are kept in the command's own strings because Execute runs after
    // OnGroup has returned, when its tokenizers and alias text are gone. A null alias means that
    // the member goes by its id.
    CAddGroupMember(const IConstSkinDynamicObjectsDictionary& dictionary, CObjectsGroup& group,
                    const char* groupId, const char* id, const char* alias)
        : m_dictionary(dictionary), m_group(group), m_groupId(groupId), m_id(id),
          m_alias(alias != nullptr ? alias : id)
    {
    }

    // The object is looked up when the command runs, not when the GROUP is read, so a group may
    // name members that stand after it in the document.
    bool Execute() override
    {
        Core::IMessageLog* log = m_dictionary.GetMessageLog();
        Runtime::IDynamicObject* object = m_dictionary.GetObject(m_id.GetString());
        if (object == nullptr)
        {
            if (log != nullptr)
                Detail::LogUnknownIdentifier(*log, m_id.GetString(), nullptr);
            return false;
        }
        if (m_group.AddObject(m_alias.GetString(), object))
            return true;
        if (log != nullptr)
        {
            // These queries only choose the wording of the message; AddObject has already refused
            // the member. The test for the group itself comes first, then the one for a group that
            // holds this one at some depth, and what remains is a name already taken.
            const DataModel::IConstObjectsGroup* inner = Runtime::QueryInterface<DataModel::IConstObjectsGroup>(object);
            Core::CCharString text("GROUP '");
            text.Append(m_groupId);
            text.Append("': '");
            text.Append(m_id);
            if (inner == &m_group)
                text.Append("' is left out: a group cannot contain itself.");
            else if (inner != nullptr && CObjectsGroup::Contains(*inner, m_group))
                text.Append("' is left out: it contains this group, and a group cannot contain itself.");
            else
            {
                // With object_ids "a;b" and object_aliases "x;x", 'a' is added as 'x' and this
                // message reports 'b', naming 'x' as the taken name.
                text.Append("' is left out: another member is named '");
                text.Append(m_alias);
                text.Append("'.");
            }
            log->Log(Core::IMessageLog::kError, text.GetString(), 0);
        }
        return false;
    }

private:
    const IConstSkinDynamicObjectsDictionary& m_dictionary;
    CObjectsGroup& m_group;
    Core::CCharString m_groupId;
    Core::CCharString m_id;
    Core::CCharString m_alias;
};

// A COLLECTION's count is published with a getter and a setter, a FOREACH's with a getter only,
// since that count follows from its sources.
typedef DataModel::TCaptureValueWrapper<CSkinCollection, IConstParamInfo, CParamInfo, int, int> CCountParam;
typedef DataModel::TConstCaptureValueWrapper<CSkinCollectionBase, IConstParamInfo, CParamInfo, int> CConstCountParam;

} // namespace

// COLLECTION and FOREACH need both handlers, because the start begins a recording that the end
// must stop. GROUP and SCRIPT do all their work from the attributes, at the start.
void CSkinModelFactory::RegisterCollectionElementHandlers()
{
    AddStartHandler("COLLECTION", &CSkinModelFactory::OnCollectionStart);
    m_parser->AddElementEndHandler(
        "COLLECTION", new Core::TReturnCommand<CSkinModelFactory, bool>(this, &CSkinModelFactory::OnCollectionEnd));
    AddStartHandler("FOREACH", &CSkinModelFactory::OnForEachStart);
    m_parser->AddElementEndHandler(
        "FOREACH", new Core::TReturnCommand<CSkinModelFactory, bool>(this, &CSkinModelFactory::OnForEachEnd));
    AddStartHandler("GROUP", &CSkinModelFactory::OnGroup);
    AddStartHandler("SCRIPT", &CSkinModelFactory::OnScript);
}

// In the pre-parse pass a collection's content is recorded and replayed at
// once, its item variables set to patterns that match every item (c[*]), so
// that what the items will need is required.
void CSkinModelFactory::RegisterCollectionPreParseHandlers()
{
    AddStartHandler("COLLECTION", &CSkinModelFactory::OnPreParseCollectionStart);
    m_parser->AddElementEndHandler("COLLECTION", new Core::TReturnCommand<CSkinModelFactory, bool>(
                                                     this, &CSkinModelFactory::OnPreParseCollectionEnd));
    AddStartHandler("FOREACH", &CSkinModelFactory::OnPreParseCollectionStart);
    m_parser->AddElementEndHandler(
        "FOREACH", new Core::TReturnCommand<CSkinModelFactory, bool>(this, &CSkinModelFactory::OnPreParseForEachEnd));
}

// Pushes one context for each recording it starts; ReplayForPreParse pops it at the matching end.
// The contexts form a stack, so a collection met while another is being handled finds its own
// attributes on top.
bool CSkinModelFactory::OnPreParseCollectionStart(const Attributes& attributes)
{
    // What the replay at the end needs of the attributes.
    Containers::CNamedAttributes* context = new Containers::CNamedAttributes();
    for (const char* name : {"id", "item_name", "collection_id"})
    {
        if (const char* value = attributes.GetValue(name))
            context->SetValue(name, value);
    }
    m_preParseCollections.push_back(context);
    m_parser->StartContentRecording(nullptr);
    const char* id = attributes.GetValue("id");
    // The start handlers publish a count parameter only when its id is required. Keeping or
    // exposing a collection therefore has to require the count here, before the model is built.
    if (!IsEmptyText(id) && (IsTrue(attributes, "persistent") || IsTrue(attributes, "exposed")))
        m_requiredIds->AddId(CountId(id).GetString());
    return true;
}

bool CSkinModelFactory::OnPreParseCollectionEnd() { return ReplayForPreParse(false); }

bool CSkinModelFactory::OnPreParseForEachEnd() { return ReplayForPreParse(true); }

// Plays the recorded content once, with each item variable standing for all items. For a FOREACH
// with id "f", item_name "i" and collection_id "a;b", the variables are i = "f[*]", a_i = "a[*]"
// and b_i = "b[*]". Without item_name the variable is item_id, and the source variables become
// a_item_id and b_item_id.
bool CSkinModelFactory::ReplayForPreParse(bool forEach)
{
    // The recording is stopped before anything else is tested, so every return below leaves the
    // parser out of this recording.
    std::unique_ptr<IParsedTemplate> content(m_parser->StopContentRecording(nullptr));
    if (m_preParseCollections.empty())
        return true;
    // Takes over the raw pointer pushed at the start, so the context is freed on each way out. It
    // is popped before the content is tested: a missing recording must not leave a stale context
    // for the next collection.
    std::unique_ptr<Containers::CNamedAttributes> recorded(m_preParseCollections.back());
    m_preParseCollections.pop_back();
    if (content == nullptr)
        return true;
    const char* itemName = recorded->GetValue("item_name");
    const Core::CCharString variable(itemName != nullptr ? itemName : "item_id");
    const char* id = recorded->GetValue("id");
    Core::CCharString pattern(id != nullptr ? id : "");
    pattern.Append("[*]");
    Containers::CNamedAttributes variables;
    variables.SetValue(variable.GetString(), pattern.GetString());
    if (forEach && recorded->GetValue("collection_id") != nullptr)
    {
        const Core::CCharString list(recorded->GetValue("collection_id"));
        Core::CCharStringTokenizer tokens(list, ';');
        for (tokens.GoFirst(); !tokens.IsAtEnd(); tokens.GoNext())
        {
            Core::CCharString name(tokens.GetString());
            name.Append("_");
            name.Append(variable);
            Core::CCharString source(tokens.GetString());
            source.Append("[*]");
            variables.SetValue(name.GetString(), source.GetString());
        }
    }
    // The instance plays into the same parser, so the content's elements reach the pre-parse
    // handlers as if they stood in the document. Collections nested in it are recorded and
    // replayed in their turn, which is why this context had to leave the stack first.
    std::unique_ptr<IParsedTemplateInstance> instance(content->CreateInstance(variables, *m_parser));
    instance->Play();
    return true;
}

// Creates the collection and leaves it in m_pendingCollection, where OnCollectionEnd finds it to
// install the item factory. The order is fixed: range and count parameter now, item factory at the
// element's end, initial count in the counts phase.
bool CSkinModelFactory::OnCollectionStart(const Attributes& attributes)
{
    // Recording begins before the id is checked, so the stop in the end handler has its
    // counterpart even for a refused element.
    m_parser->StartContentRecording(nullptr);
    const char* id = attributes.GetValue("id");
    if (IsEmptyText(id))
    {
        Log(Core::IMessageLog::kError, "Cannot create collection, id field is empty.");
        return false;
    }
    CSkinCollection* collection = new CSkinCollection(id);
    m_pendingCollection = collection;
    // Each start handler clears the other kind's pointer, so at most one collection waits for a
    // factory at a time.
    m_pendingForEach = nullptr;
    if (const char* name = attributes.GetValue("item_name"))
        collection->SetItemIdAttributeName(name);
    bool result = m_model->AddCollection(id, collection, nullptr, true);
    const Core::CCharString countId = CountId(id);
    if (IsTrue(attributes, "persistent"))
        m_persistentIds.AddId(id);
    if (IsTrue(attributes, "exposed"))
    {
        m_exposedIds->AddId(id);
        m_exposedIds->AddId(countId.GetString());
    }
    int count = CNamedAttributesUtilities::GetInt(attributes, "count", 0);
    const int minimum = CNamedAttributesUtilities::GetInt(attributes, "min_count", 0);
    const int maximum = CNamedAttributesUtilities::GetInt(attributes, "max_count", INT_MAX);
    // The limits are applied in this order, so max_count has the last word. With max_count 8, a
    // count of 12 becomes 8; with min_count 2 and no count, the 0 read by default becomes 2.
    count = count < minimum ? minimum : count;
    count = count > maximum ? maximum : count;
    collection->SetRange(minimum, maximum);

    // The parameter costs nothing when nobody asks for it: it is made only if the pre-parse pass
    // or another user required the id. It holds no number of its own but reads and writes the
    // collection, so setting it changes the number of items.
    if (m_requiredIds->Contains(countId.GetString()))
    {
        CCountParam* param = new CCountParam(collection, &CSkinCollection::GetCount, &CSkinCollection::SetCount,
                                             nullptr, nullptr, &collection->GetCountChangedEvent(), nullptr, nullptr);
        CParamInfo& info = param->GetWritableInfo();
        info.SetName(countId.GetString());
        info.SetType(kParamTypeInteger);
        info.SetMin(minimum);
        info.SetMax(maximum);
        // The default is the limited count, not the attribute as written, so it agrees with the
        // value the counts phase sets.
        info.SetDefault(count);
        // The call stands before the && so that the parameter is added even when an earlier step
        // has failed.
        result = m_model->AddDisconnectableParam(countId.GetString(), param, m_requiredIds, true) && result;
    }
    m_collections.push_back(collection);
    // The count cannot be set here: the item factory is installed only at the element's end, and
    // until then there is nothing to build items with.
    m_collectionCountCommands.push_back(new CSetCollectionCount(*collection, count));
    return result;
}

// Unlike a COLLECTION, a FOREACH may go without an id but not without collection_id. It queues no
// initial count, because its items come from the sources attached before linking.
bool CSkinModelFactory::OnForEachStart(const Attributes& attributes)
{
    m_parser->StartContentRecording(nullptr);
    const char* sources = attributes.GetValue("collection_id");
    if (sources == nullptr)
    {
        Log(Core::IMessageLog::kError, "Cannot create \"foreach\" collection, collection_id field is empty.");
        return false;
    }
    const char* id = attributes.GetValue("id");
    CForEachSkinCollection* collection = new CForEachSkinCollection(id);
    m_pendingForEach = collection;
    m_pendingCollection = nullptr;
    if (const char* name = attributes.GetValue("item_name"))
        collection->SetItemIdAttributeName(name);
    bool result = true;
    // Without an id the collection is still handed to the model, but under no name: other elements
    // cannot refer to it, and no count is exposed or published for it.
    if (!IsEmptyText(id))
        result = m_model->AddConstCollection(id, collection, nullptr, true);
    else
        m_model->AddDisconnectable(collection, true);

    if (!IsEmptyText(id))
    {
        const Core::CCharString countId = CountId(id);
        if (IsTrue(attributes, "exposed"))
        {
            m_exposedIds->AddId(id);
            m_exposedIds->AddId(countId.GetString());
        }
        if (m_requiredIds->Contains(countId.GetString()))
        {
            CConstCountParam* param = new CConstCountParam(collection, &CSkinCollectionBase::GetCount,
                                                           &collection->GetCountChangedEvent(), nullptr, nullptr);
            CParamInfo& info = param->GetWritableInfo();
            info.SetName(countId.GetString());
            info.SetType(kParamTypeInteger);
            info.SetMin(0);
            info.SetMax(INT_MAX);
            // The sources are attached later, so this is the count before any of them has
            // contributed.
            info.SetDefault(collection->GetCount());
            result = m_model->AddDisconnectableConstParam(countId.GetString(), param, m_requiredIds, true) && result;
        }
    }
    const Core::CCharString list(sources);
    Core::CCharStringTokenizer tokens(list, ';');
    // Each listed id becomes a command of its own that resolves the id when it runs, so a source
    // may be declared after the FOREACH. "a;b" queues two AddSource calls, in that order.
    for (tokens.GoFirst(); !tokens.IsAtEnd(); tokens.GoNext())
        m_preLinkCommands.push_back(new TConnectByRefWithIdCommand<CForEachSkinCollection, DataModel::IConstCollection>(
            *m_objects, collection, &CForEachSkinCollection::AddSource, tokens.GetString(), nullptr));
    m_collections.push_back(collection);
    return result;
}

// Ends the recording and wraps it in a factory that can play it once per item. Returns null when
// there was no recording; otherwise the caller owns the result until it passes it to one of the
// SetPending methods. The collection may be null, in which case the factory keeps its own item
// variable name.
ISkinCollectionItemFactory* CSkinModelFactory::CreateModelItemFactory(const CSkinCollectionBase* collection)
{
    std::unique_ptr<IParsedTemplate> content(m_parser->StopContentRecording(nullptr));
    if (content == nullptr)
        return nullptr;
    // Items are built when the parser may have moved on to other content, so the state that
    // applies at this point in the document is captured for them now.
    std::unique_ptr<CSkinParser::CPublicState> state(m_parser->CreatePublicState(CSkinParser::kStatePaths));
    // A non-null m_parentModel means that this element is itself inside a collection item; its
    // factory is then given that parent instead of the item's own model. The recorded content
    // passes to the factory through release().
    CSkinModelCollectionItemFactory* factory = new CSkinModelCollectionItemFactory(
        m_parentModel != nullptr ? m_parentModel : m_model, content.release(), *state);
    // Nested factories get the same budget object, so items within items draw on one total instead
    // of each level starting afresh.
    factory->SetItemBudget(m_itemBudget);
    if (collection != nullptr)
        factory->SetItemIdAttributeName(collection->GetItemIdAttributeName());
    return factory;
}

// Answers true even when the start was refused: that error was reported there, and a factory left
// without a collection is deleted by the call below.
bool CSkinModelFactory::OnCollectionEnd()
{
    ISkinCollectionItemFactory* factory = CreateModelItemFactory(m_pendingCollection);
    if (factory != nullptr)
        SetPendingCollectionItemFactory(factory);
    return true;
}

bool CSkinModelFactory::OnForEachEnd()
{
    ISkinCollectionItemFactory* factory = CreateModelItemFactory(m_pendingForEach);
    if (factory != nullptr)
        SetPendingForEachItemFactory(factory);
    return true;
}

// Takes ownership of the factory in every case: it goes to the waiting collection, or is deleted
// when none waits. The pointer is cleared first, so a second call cannot replace the factory of a
// collection already served; it deletes its argument and returns false.
bool CSkinModelFactory::SetPendingCollectionItemFactory(ISkinCollectionItemFactory* factory)
{
    CSkinCollection* collection = m_pendingCollection;
    m_pendingCollection = nullptr;
    if (collection == nullptr)
    {
        delete factory;
        return false;
    }
    collection->SetItemFactory(factory);
    return true;
}

// Follows the same ownership rule as its COLLECTION counterpart: the caller must not touch the
// factory after a false result.
bool CSkinModelFactory::SetPendingForEachItemFactory(ISkinCollectionItemFactory* factory)
{
    CForEachSkinCollection* collection = m_pendingForEach;
    m_pendingForEach = nullptr;
    if (collection == nullptr)
    {
        delete factory;
        return false;
    }
    collection->SetItemFactory(factory);
    return true;
}

bool CSkinModelFactory::PreCompileCollections()
{
    bool success = true;
    // PreCompile stands on the left of the &&, so one failing collection does not keep the others
    // from being compiled.
    for (CSkinCollectionBase* collection : m_collections)
        success = collection->PreCompile() && success;
    return success;
}

// Works in two passes so that the pre-compile items of all collections are disconnected before the
// first is removed. A FOREACH can depend on another collection in the same list, and merging the
// loops would remove items while others are still connected.
void CSkinModelFactory::RemovePreCompileItems()
{
    for (CSkinCollectionBase* collection : m_collections)
        collection->DisconnectPreCompileItem();
    for (CSkinCollectionBase* collection : m_collections)
        collection->RemovePreCompileItem();
}

int CSkinModelFactory::CountFailedItemBuilds() const
{
    int failed = 0;
    for (const CSkinCollectionBase* collection : m_collections)
    {
        // Collections without a factory, or with a factory of another kind, fail the cast and add
        // nothing.
        if (const auto* factory = dynamic_cast<const CSkinModelCollectionItemFactory*>(collection->GetItemFactory()))
            failed += factory->GetFailedBuildCount();
    }
    return failed;
}

// Creates the group at once but leaves its members to the link phase, when the objects they name
// can be looked up. Failures to add a member are therefore reported by the commands and do not
// show in this result.
bool CSkinModelFactory::OnGroup(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmptyText(id))
    {
        Log(Core::IMessageLog::kError, "Cannot create group, id field is empty.");
        return false;
    }
    // A group that nobody requires is skipped as a success. Its aliases are not checked then, and
    // its persistence attributes are not registered.
    if (!m_requiredIds->Contains(id))
        return true;
    CObjectsGroup* group = new CObjectsGroup();
    ReadObjectInfoAttributes(group->GetWritableInfo(), attributes, nullptr);
    // A group refused its id is never disconnected by the model, so it must
    // follow no members: they may go before it.
    if (!m_model->AddObjectsGroup(id, group, m_requiredIds, true))
        return false;

    bool result = true;
    const Core::CCharString ids(attributes.GetValue("object_ids") != nullptr ? attributes.GetValue("object_ids") : "");
    const char* aliasList = attributes.GetValue("object_aliases");
    const Core::CCharString aliasesText(aliasList != nullptr ? aliasList : "");
    Core::CCharStringTokenizer members(ids, ';');
    Core::CCharStringTokenizer aliases(aliasesText, ';');
    members.GoFirst();
    // Aliases pair with members by position, and the list may be shorter. With object_ids "a;b;c"
    // and object_aliases "x;y", a goes in as x, b as y, and c under its own id.
    bool aliasesLeft = aliasList != nullptr;
    if (aliasesLeft)
        aliases.GoFirst();
    // The length is tested as well, so an absent or empty object_ids gives an empty group whatever
    // the tokenizer makes of empty text.
    for (; ids.GetLength() > 0 && !members.IsAtEnd(); members.GoNext())
    {
        const char* alias = nullptr;
        // Declared outside the block below because alias points into it and is used when the
        // command is created.
        Core::CCharString aliasText;
        if (aliasesLeft && !aliases.IsAtEnd())
        {
            aliasText = aliases.GetString();
            aliases.GoNext();
            // An empty alias makes the element fail but does not drop the member: alias stays
            // null, so the object is added under its id. The alias position is used up, and later
            // pairs stay in step.
            if (aliasText.GetLength() == 0)
            {
                Log(Core::IMessageLog::kError, "Cannot create group with empty alias.");
                result = false;
            }
            else
            {
                alias = aliasText.GetString();
            }
        }
        m_linkCommands.push_back(new CAddGroupMember(*m_objects, *group, id, members.GetString(), alias));
    }
    RegisterPersistenceAttributes(id, attributes);
    return result;
}

// Loads the file in one of two ways: the engine reads it directly, or, with preprocess="true", the
// text is read here, has its macros expanded and is passed on under a numbered section name.
bool CSkinModelFactory::OnScript(const Attributes& attributes)
{
    const char* src = attributes.GetValue("src");
    if (src == nullptr)
    {
        Log(Core::IMessageLog::kError, "SCRIPT: missing mandatory src attribute.");
        return false;
    }
    IAppScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr)
    {
        Log(Core::IMessageLog::kWarning, "SCRIPT: current engine does not supports scripts.");
        return false;
    }
    if (m_parentModel != nullptr)
    {
        Log(Core::IMessageLog::kError, "cannot use SCRIPT tag inside of a collection - tag is ignored.");
        return false;
    }
    // The ids are added before the file is looked at, so they stay exposed even if loading fails.
    AddIdsFromList(attributes.GetValue("requires"), m_exposedIds);

    Core::CCharString path;
    m_parser->ResolvePath(src, path);
    // Opening a device or a pipe may block or act, and a directory holds no
    // script: only a regular file is read, and only within the size of a
    // skin document.
    struct stat info;
    const char* refusal = nullptr;
    // A path that stat cannot reach is not refused here; it goes on to the loader, which is given
    // the log. Links are followed, so a link to a regular file passes.
    if (::stat(path.GetString(), &info) == 0)
    {
        // A file of exactly kMaxDocumentBytes is accepted. The message spells the limit out as
        // text, so it has to change together with the constant.
        if (!S_ISREG(info.st_mode))
            refusal = "' is not a regular file";
        else if (static_cast<unsigned long long>(info.st_size) > kMaxDocumentBytes)
            refusal = "' is larger than 8 MiB";
    }
    if (refusal != nullptr)
    {
        Core::CCharString text("SCRIPT: '");
        text.Append(path);
        text.Append(refusal);
        Log(Core::IMessageLog::kError, text.GetString());
        return false;
    }
    if (!IsTrue(attributes, "preprocess"))
        return engine->LoadScriptFile(path.GetString(), m_log);

    char* raw = nullptr;
    if (!LoadTextFile(path.GetString(), raw, m_log))
        return false;
    std::unique_ptr<char[]> text(raw);
    std::unique_ptr<char[]> expanded(m_parser->ExpandMacros(text != nullptr ? text.get() : ""));
    int loads = 0;
    // Counts the loads of each resolved path. Stored counts start at 1, so loads still being 0
    // after the loop means that the path is new.
    for (auto& entry : m_scriptLoads)
    {
        if (entry.first == path)
            loads = ++entry.second;
    }
    if (loads == 0)
    {
        m_scriptLoads.emplace_back(path, 1);
        loads = 1;
    }
    // The number keeps repeated loads of one file apart, as each may expand to different text: the
    // first load of "a.txt" is section "a.txt#1", the second "a.txt#2".
    Core::CCharString section(path);
    section.Append("#");
    section.Append(std::to_string(loads).c_str());
    return engine->LoadScriptText(section.GetString(), expanded != nullptr ? expanded.get() : "", m_log);
}

} // namespace AppEngine
} // namespace Tavrel

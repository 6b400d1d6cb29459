/*
 * Turns the dotted ids of a dictionary of dynamic objects into AngelScript types and globals, and
 * compiles script commands that use them. PreCompileScriptModel parses the ids into a tree and
 * declares a layout with fixed offsets; BuildScriptModel then constructs proxies at those offsets
 * in one root block and registers their addresses as globals. The layout is the contract between
 * both steps, so Init, declaring, building and CompileScripts belong in that order. When a model
 * update ends, a new tree is compared with the same layout to bring collections up to date.
 * Commands wait in a pending list until they are compiled.
 */
#include "script/ASAppScriptEngine.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace Tavrel {
namespace AppEngineAngelScript {

using namespace AngelScript;

// One node of the script object tree built from the exposed ids.
struct CASAppScriptEngine::ObjectNode
{
    // Both maps own their nodes. They are sorted, and the member order here becomes the order in
    // the layout. Items are keyed by the text with its brackets, such as "[12]".
    std::map<std::string, ObjectNode*> members;
    std::map<std::string, ObjectNode*> items;
    // Borrowed from the dictionary. Stays null for a node that exists just as part of a longer id,
    // as "a" does when the dictionary holds only "a.b".
    Runtime::IDynamicObject* object = nullptr;
    // The id with its indexes taken out: "a[3].b" has the path "a[].b", so all items of a
    // collection share one path.
    std::string path;
    bool root = false;

    ObjectNode() = default;
    // A copy would own the same children and delete them a second time.
    ObjectNode(const ObjectNode&) = delete;
    ObjectNode& operator=(const ObjectNode&) = delete;
    ~ObjectNode()
    {
        for (auto& member : members)
            delete member.second;
        for (auto& item : items)
            delete item.second;
    }
};

// The declared layout of a node: its kind, its size, its script type, its
// members in order and, for collections, the layout of one item.
struct CASAppScriptEngine::CLayout
{
    int kind = kProxyObject;
    // Bytes in the block: the node's own proxy and its members behind it. Items are not included,
    // as they live in blocks of their own.
    int size = 0;
    std::string type;
    std::string path;
    std::vector<std::pair<std::string, CLayout*>> members;
    // One layout serves all items of the collection.
    CLayout* item = nullptr;

    CLayout() = default;
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;
    ~CLayout()
    {
        for (auto& member : members)
            delete member.second;
        delete item;
    }
};

// A script command that leaves the pending list when its owner deletes it
// before it was compiled.
class CASAppScriptEngine::CCommand : public AngelScriptEngine::CASCommand, public virtual AppEngine::IScriptCommand
{
public:
    explicit CCommand(CASAppScriptEngine* engine) : m_engine(engine) {}
    ~CCommand() override
    {
        if (m_engine != nullptr)
            m_engine->Forget(this);
    }
    // Called when the engine drops the command from its list. The command belongs to whoever asked
    // for it and may live longer than the engine, so its destructor must no longer call Forget.
    void Detach() { m_engine = nullptr; }

    bool WasAborted() const override
    {
        // A command without a script gives a null here, and so counts as not aborted.
        const auto* script = dynamic_cast<const AngelScriptEngine::CASEngine::CASScript*>(GetScript());
        return script != nullptr && script->WasAborted();
    }
    unsigned GetScriptChanges() const override { return CASCommand::GetScriptChanges(); }

private:
    CASAppScriptEngine* m_engine;
};

namespace {

const char kIdentifierCharacters[] = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM_1234567890";

// The test for zero is needed because strchr also finds the zero that ends the list.
bool IsIdentifierCharacter(char c) { return c != 0 && std::strchr(kIdentifierCharacters, c) != nullptr; }

// The index of an item key ("[12]" gives 12); false when the text between
// the brackets is empty or not a decimal number.
bool ReadIndex(const std::string& key, long& index)
{
    // The key must have at least one character; those from BuildTree begin with a bracket. For
    // "[12]", of length 4, this takes two characters from position 1.
    const std::string digits = key.substr(1, key.size() >= 2 ? key.size() - 2 : 0);
    if (digits.empty())
        return false;
    char* end = nullptr;
    index = std::strtol(digits.c_str(), &end, 10);
    return end != digits.c_str();
}

} // namespace

CASAppScriptEngine::CASAppScriptEngine(Core::IMessageLog* log)
    : m_beginUpdate(this, &CASAppScriptEngine::BeginModelUpdate), m_endUpdate(this, &CASAppScriptEngine::EndModelUpdate),
      m_entryRemoved(this, &CASAppScriptEngine::OnEntryRemoved)
{
    m_engine.SetMessageLog(log);
}

CASAppScriptEngine::~CASAppScriptEngine()
{
    Disconnect();
    for (CPendingCommand& entry : m_pendingCommands)
        entry.command->Detach();
    m_pendingCommands.clear();
}

bool CASAppScriptEngine::Init()
{
    // Makes a repeated Init start from nothing: pending commands, model and engine of an earlier
    // run go first.
    Disconnect();
    if (!m_engine.Init(nullptr))
        return false;
    asIScriptEngine* engine = m_engine.GetEngine();
    bool result = CASProxyBase::RegisterType(engine);
    // The registration stands before the && so that it runs even after an earlier one failed; the
    // other way round, the first failure would skip the remaining types.
    result = CASEventProviderProxy::RegisterType(engine) && result;
    result = CASConstCaptureParamProxy::RegisterType(engine) && result;
    result = CASCaptureParamProxy::RegisterType(engine) && result;
    result = CASConstCaptureCurveProxy::RegisterType(engine) && result;
    result = CASCaptureCurveProxy::RegisterType(engine) && result;
    result = CASConstCaptureSurfaceProxy::RegisterType(engine) && result;
    result = CASCaptureSurfaceProxy::RegisterType(engine) && result;
    result = CASConstCaptureStringProxy::RegisterType(engine) && result;
    result = CASCaptureStringProxy::RegisterType(engine) && result;
    result = CASConstActionProxy::RegisterType(engine) && result;
    return result;
}

void CASAppScriptEngine::Forget(CCommand* command)
{
    for (auto it = m_pendingCommands.begin(); it != m_pendingCommands.end(); ++it)
        if (it->command == command)
        {
            // The erase ends the loop, since the iterator is no longer valid. A command that is
            // not in the list is simply ignored.
            m_pendingCommands.erase(it);
            return;
        }
}

void CASAppScriptEngine::Unbind()
{
    if (m_dictionary != nullptr)
    {
        // The dictionary is borrowed and is used here once more, so it must still exist when the
        // engine lets go of it.
        m_dictionary->GetEntryRemovedEvent().DisconnectAll(&m_entryRemoved);
        m_dictionary = nullptr;
    }
}

void CASAppScriptEngine::Disconnect()
{
    m_moduleBuilt = false;
    for (CPendingCommand& entry : m_pendingCommands)
    {
        // Commands not yet compiled are left without a script and without a way back to this
        // engine. They are not deleted, as their callers own them.
        entry.command->SetScript(nullptr, false);
        entry.command->Detach();
    }
    m_pendingCommands.clear();
    if (m_rootBlock != nullptr)
    {
        // The proxies are cut from their objects before the block is given up, so that no model
        // event reaches them afterwards.
        m_rootBlock->DisconnectAll();
        m_rootBlock->Release();
        m_rootBlock = nullptr;
    }
    m_rootSize = 0;
    Unbind();
    m_topLevelTypes.clear();
    m_itemSizes.clear();
    delete m_layout;
    m_layout = nullptr;
    m_modelBuilt = false;
    m_pendingUpdates = 0;
    m_engine.Shutdown();
}

// --- A. The object tree -------------------------------------------------------------

CASAppScriptEngine::ObjectNode* CASAppScriptEngine::BuildTree(const AppEngine::IConstSkinDynamicObjectsDictionary& objects)
{
    // The caller owns the tree. Even without iterators it gets an empty root, not null.
    ObjectNode* root = new ObjectNode;
    root->root = true;
    std::unique_ptr<Runtime::IConstDynamicObjectsDictionary::CIterator> values(objects.CreateIterator());
    std::unique_ptr<Runtime::IConstDynamicObjectsDictionary::CNamesIterator> names(objects.CreateNamesIterator());
    if (!values || !names)
        return root;
    values->GoFirst();
    names->GoFirst();
    // Name and value come from two iterators that must advance together; a step on one alone would
    // give objects the wrong ids.
    for (; !values->IsEnd() && !names->IsEnd(); values->GoNext(), names->GoNext())
    {
        const char* id = names->GetValue();
        if (id == nullptr || *id == 0)
            continue;
        const std::string text(id);
        ObjectNode* node = root;
        std::string path;
        // Set when an id turns out malformed. Nodes made up to that point stay in the tree, but
        // the id's object is not stored: "a..b" leaves just "a".
        bool early = false;
        std::size_t start = 0;
        // One round per segment between dots. For "a.b[2].c" the paths grow as "a", "a.b", "a.b[]"
        // and "a.b[].c", and the nodes are member a, member b, item "[2]" and member c.
        while (!early)
        {
            const std::size_t dot = text.find('.', start);
            const std::string segment = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            // The member name, then the item keys.
            std::size_t open = segment.find('[');
            std::string name = segment.substr(0, open);
            if (!path.empty())
                path += ".";
            path += name;
            // The word default is reserved in AngelScript and cannot name a property. The path was
            // extended before this, so it keeps the original word.
            if (name == "default")
                name = "defaultValue";
            if (name.empty())
            {
                early = true;
                break;
            }
            ObjectNode*& member = node->members[name];
            if (member == nullptr)
                member = new ObjectNode;
            member->path = path;
            node = member;
            // One round per bracket pair, so "m[1][2]" gives an item inside an item.
            while (open != std::string::npos)
            {
                const std::size_t next = segment.find('[', open + 1);
                const std::string key = segment.substr(open, next == std::string::npos ? std::string::npos : next - open);
                path += "[]";
                // The closing bracket must be the first one and end the key: "[1" and "[1]x" both
                // break off the id.
                const std::size_t close = key.find(']');
                if (close == std::string::npos || close != key.size() - 1)
                {
                    early = true;
                    break;
                }
                ObjectNode*& item = node->items[key];
                if (item == nullptr)
                    item = new ObjectNode;
                item->path = path;
                node = item;
                open = next;
            }
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        if (!early)
            node->object = values->GetValue();
    }
    return root;
}

// --- B. Declaring the script types ----------------------------------------------------

CASAppScriptEngine::CLayout* CASAppScriptEngine::Declare(const ObjectNode& node)
{
    // Works from the leaves up: a class can only declare properties whose types are registered
    // already. The caller owns the layout.
    CLayout* layout = new CLayout;
    layout->path = node.path;
    std::vector<std::pair<std::string, CLayout*>> kept;
    for (const auto& member : node.members)
    {
        CLayout* child = Declare(*member.second);
        // A child without a size or a type cannot be a property and is dropped with all below it.
        if (child->size != 0 && !child->type.empty() && !member.first.empty())
            kept.emplace_back(member.first, child);
        else
            delete child;
    }
    // The root gets no class and no proxy. Its members lie one after another from offset 0 and
    // become the globals, whose types are remembered for BuildRoot.
    if (node.root)
    {
        for (const auto& member : kept)
        {
            m_topLevelTypes[member.first] = member.second->type;
            layout->size += member.second->size;
        }
        layout->members = std::move(kept);
        return layout;
    }
    // The first item in key order stands for all of them, so it decides the item class. The order
    // is that of text: "[10]" comes before "[2]".
    if (!node.items.empty() && !node.items.begin()->first.empty())
        layout->item = Declare(*node.items.begin()->second);
    const int itemSize = layout->item != nullptr ? layout->item->size : 0;
    const std::string itemType = layout->item != nullptr ? layout->item->type : std::string();

    layout->kind = GetProxyKind(node.object);
    layout->type = GetProxyTypeName(layout->kind);
    layout->size = GetProxySize(layout->kind);
    asIScriptEngine* engine = m_engine.GetEngine();
    // A class of its own is needed just for members or typed items; other nodes use the plain type
    // of their kind.
    if ((!kept.empty() || (itemSize != 0 && !itemType.empty())) && engine != nullptr)
    {
        // The counter is not set back in this code, so declaring a second time on the same engine
        // does not repeat a type name.
        ++m_typeCounter;
        const std::string name = "_" + layout->type + "_Class" + std::to_string(m_typeCounter);
        RegisterProxyType(engine, layout->kind, name.c_str(), itemType.c_str());
        if (layout->kind == kProxyCollection && itemSize != 0 && !itemType.empty() && !node.path.empty())
            m_itemSizes[node.path] = itemSize;
        // Members follow the node's own proxy without gaps. If that took 16 bytes and two members
        // 24 and 8, they would sit at 16 and 40 and the size would be 48. Build and Refresh repeat
        // this sum and must stay in step with it.
        int offset = GetProxySize(layout->kind);
        for (const auto& member : kept)
        {
            // Copied into a string, because the engine's own text may change as soon as another
            // namespace is set.
            const std::string previous = engine->GetDefaultNamespace();
            engine->SetDefaultNamespace("Tv");
            engine->RegisterObjectProperty(name.c_str(), (member.second->type + " " + member.first).c_str(), offset);
            engine->SetDefaultNamespace(previous.c_str());
            offset += member.second->size;
        }
        layout->size = offset;
        layout->type = name;
        layout->members = std::move(kept);
    }
    else
    {
        // Members that got no class of their own stay out of the layout.
        for (auto& member : kept)
            delete member.second;
    }
    return layout;
}

bool CASAppScriptEngine::PreCompileScriptModel(const AppEngine::IConstSkinDynamicObjectsDictionary& objects)
{
    // The tree is needed only while declaring. What stays is the layout, the root size and the
    // item sizes, and BuildScriptModel relies on them.
    std::unique_ptr<ObjectNode> root(BuildTree(objects));
    delete m_layout;
    m_topLevelTypes.clear();
    m_layout = Declare(*root);
    m_rootSize = m_layout->size;
    return true;
}

// --- C. Building the proxies ------------------------------------------------------------

int CASAppScriptEngine::BuildRoot(const ObjectNode& root, CASProxyBlock& block, bool refresh)
{
    if (m_layout == nullptr || m_engine.GetEngine() == nullptr || block.GetAddress(0) == nullptr)
        return 0;
    if (!refresh)
        block.SetBuilt();
    // The walk follows the layout, not the tree. A member that is missing from the tree still
    // takes up its place, with a null node, so the offsets after it hold.
    int offset = 0;
    for (const auto& member : m_layout->members)
    {
        auto found = root.members.find(member.first);
        const ObjectNode* node = found != root.members.end() ? found->second : nullptr;
        const int size = refresh ? Refresh(*member.second, node, block, offset)
                                 : Build(*member.second, node, block, offset);
        if (!refresh && size != 0)
        {
            // Scripts reach the proxy directly at this address, so the block must stay in place
            // for as long as the globals are in use.
            auto type = m_topLevelTypes.find(member.first);
            if (type != m_topLevelTypes.end())
                m_engine.RegisterGlobalProperty(("Tv::" + type->second + " " + member.first).c_str(),
                                                block.GetAddress(offset));
        }
        offset += size;
    }
    return offset;
}

int CASAppScriptEngine::Build(const CLayout& layout, const ObjectNode* node, CASProxyBlock& block, int offset)
{
    if (m_engine.GetEngine() == nullptr || block.GetAddress(0) == nullptr)
        return 0;
    void* address = block.GetAddress(offset);
    // Refuses a node that would reach past the end of the block; nothing is constructed then.
    if (address == nullptr || offset + layout.size > block.GetSize())
        return 0;
    // Item blocks do not pass through BuildRoot, so the node at offset 0 marks its block as built.
    if (offset == 0)
        block.SetBuilt();
    Runtime::IDynamicObject* object = node != nullptr ? node->object : nullptr;
    int itemSize = 0;
    if (layout.kind == kProxyCollection)
    {
        auto found = m_itemSizes.find(layout.path);
        itemSize = found != m_itemSizes.end() ? found->second : 0;
    }
    // The proxy is constructed inside the block's memory. Its kind comes from the layout and not
    // from the object, which may be null. The two delegates lead back to BeginModelUpdate and
    // EndModelUpdate.
    CASProxyBase* proxy = ConstructProxy(address, block, layout.kind, object, itemSize, &m_beginUpdate, &m_endUpdate);
    if (CASCollectionProxy* collection = dynamic_cast<CASCollectionProxy*>(proxy))
        UpdateItems(layout, node, *collection, false);
    int position = offset + GetProxySize(layout.kind);
    for (const auto& member : layout.members)
    {
        const ObjectNode* child = nullptr;
        if (node != nullptr)
        {
            auto found = node->members.find(member.first);
            child = found != node->members.end() ? found->second : nullptr;
        }
        Build(*member.second, child, block, position);
        position += member.second->size;
    }
    return layout.size;
}

void CASAppScriptEngine::UpdateItems(const CLayout& layout, const ObjectNode* node, CASCollectionProxy& collection,
                                     bool refresh)
{
    if (collection.GetCollection() == nullptr)
        return;
    // Read before the count changes, as it later tells old items from new ones.
    const int previous = collection.GetItemCount();
    const int keys = node != nullptr ? static_cast<int>(node->items.size()) : 0;
    // Starts from the number of keys and is raised for gaps: "[0]" and "[5]" give 2 at first, then
    // 6. Without a node the collection ends up empty.
    collection.SetItemCount(keys);
    if (node == nullptr || layout.item == nullptr)
        return;
    std::set<long> done;
    for (const auto& item : node->items)
    {
        long index = 0;
        // The upper limit keeps index + 1 within an int.
        if (!ReadIndex(item.first, index) || index < 0 || index > 0x7fffffff - 1)
            continue;
        if (index >= collection.GetItemCount())
            collection.SetItemCount(static_cast<int>(index) + 1);
        // Two keys of one index ([1], [01]): the first in key order wins.
        if (!done.insert(index).second)
            continue;
        CASProxyBlock* block = collection.GetItemBlock(static_cast<int>(index));
        if (block == nullptr)
            continue;
        // A block that is built is not built again, which would construct new proxies over
        // existing ones. Items start at offset 0 of their own block.
        if (refresh && index < previous && block->IsBuilt())
            Refresh(*layout.item, item.second, *block, 0);
        else if (!block->IsBuilt())
            Build(*layout.item, item.second, *block, 0);
    }
}

bool CASAppScriptEngine::BuildScriptModel(const AppEngine::IConstSkinDynamicObjectsDictionary& objects)
{
    // The globals of a first build point into its root block: a second
    // build would leave them dangling.
    if (m_modelBuilt)
        return false;
    m_modelBuilt = true;
    Unbind();
    m_dictionary = &objects;
    // From here on a removed entry reaches OnEntryRemoved, until Unbind ends the connection.
    m_dictionary->GetEntryRemovedEvent().Connect(m_entryRemoved);
    std::unique_ptr<ObjectNode> root(BuildTree(objects));
    if (m_rootBlock != nullptr)
        m_rootBlock->Release();
    // The size was fixed by PreCompileScriptModel, as were the offsets that BuildRoot uses.
    m_rootBlock = CASProxyBlock::Create(m_rootSize);
    BuildRoot(*root, *m_rootBlock, false);
    // The type names served only to register the globals; a refresh does not need them.
    m_topLevelTypes.clear();
    return true;
}

// --- F. Collection count changes --------------------------------------------------------

int CASAppScriptEngine::Refresh(const CLayout& layout, const ObjectNode* node, CASProxyBlock& block, int offset)
{
    // Refresh walks the same offsets as Build but constructs no proxy at them. Just the
    // collections change, and new proxies appear only in item blocks that UpdateItems finds not
    // yet built.
    if (m_engine.GetEngine() == nullptr || block.GetAddress(offset) == nullptr || offset + layout.size > block.GetSize())
        return 0;
    if (layout.kind == kProxyCollection)
    {
        CASCollectionProxy* collection = nullptr;
        // The collection is looked up among the block's proxies by address, so the cast starts
        // from a real proxy pointer and not from raw memory.
        for (CASProxyBase* proxy : block.GetProxies())
            if (static_cast<void*>(proxy) == block.GetAddress(offset))
                collection = dynamic_cast<CASCollectionProxy*>(proxy);
        if (collection != nullptr && node != nullptr &&
            Runtime::QueryInterface<DataModel::IConstCollection>(node->object) != nullptr)
            UpdateItems(layout, node, *collection, true);
    }
    int position = offset + GetProxySize(layout.kind);
    for (const auto& member : layout.members)
    {
        const ObjectNode* child = nullptr;
        if (node != nullptr)
        {
            auto found = node->members.find(member.first);
            child = found != node->members.end() ? found->second : nullptr;
        }
        Refresh(*member.second, child, block, position);
        position += member.second->size;
    }
    return layout.size;
}

// Updates may nest. Begin, begin, end, end counts 1, 2, 1, 0, and just the last end refreshes the
// model.
void CASAppScriptEngine::BeginModelUpdate() { ++m_pendingUpdates; }

void CASAppScriptEngine::EndModelUpdate()
{
    if (m_pendingUpdates > 0)
        --m_pendingUpdates;
    if (m_pendingUpdates == 0 && m_dictionary != nullptr && m_rootBlock != nullptr)
    {
        // Read again from the dictionary, since entries may have come or gone since the last tree.
        std::unique_ptr<ObjectNode> root(BuildTree(*m_dictionary));
        BuildRoot(*root, *m_rootBlock, true);
    }
}

void CASAppScriptEngine::OnEntryRemoved(AppEngine::IConstSkinDynamicObjectsDictionary::Entry& entry)
{
    // The proxy stays in the block, where globals may point at it; it is only cut from the object
    // that goes away.
    if (m_rootBlock != nullptr && entry.object != nullptr)
        m_rootBlock->DisconnectObject(entry.object);
}

int CASAppScriptEngine::GetItemSize(const char* path) const
{
    // The path is the form without indexes, as in "a[].b". A null or unknown path gives 0.
    auto found = m_itemSizes.find(path != nullptr ? path : "");
    return found != m_itemSizes.end() ? found->second : 0;
}

// --- Scripts ---------------------------------------------------------------------------

bool CASAppScriptEngine::LoadScriptFile(const char* path, Core::IMessageLog* log)
{
    return m_engine.AddScriptFile(path, log);
}

bool CASAppScriptEngine::LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log)
{
    return m_engine.AddScriptSection(sectionName, text, log);
}

bool CASAppScriptEngine::Require(const char* apiName) { return m_engine.RequireAPI(apiName); }

std::string CASAppScriptEngine::ReplaceThis(const std::string& text, const std::string& ownerId)
{
    if (ownerId.empty())
        return text;
    std::string result;
    std::size_t start = 0;
    for (;;)
    {
        // A plain search over the text, so a match in a quoted string counts too. With the owner
        // "knob", "this.x = thisValue" becomes "knob.x = thisValue": the second match is followed
        // by an identifier character and stays.
        const std::size_t found = text.find("this", start);
        if (found == std::string::npos)
            break;
        result.append(text, start, found - start);
        const bool before = found > 0 && IsIdentifierCharacter(text[found - 1]);
        const bool after = found + 4 < text.size() && IsIdentifierCharacter(text[found + 4]);
        result += before || after ? std::string("this") : ownerId;
        // Goes on in the source text and not in the result, so an owner id that itself contains
        // "this" is not replaced again.
        start = found + 4;
    }
    result.append(text, start, std::string::npos);
    return result;
}

Core::ICommand* CASAppScriptEngine::CreateScriptCommand(const char* text, const char* ownerId, const char* filePath,
                                                        int lineNumber)
{
    // The caller owns the command, while the pending list holds a bare pointer to it. The
    // command's destructor takes that entry out through Forget. Nothing is compiled yet, so errors
    // in the text come up in CompileScripts.
    CCommand* command = new CCommand(this);
    CPendingCommand entry;
    entry.ownerId = ownerId != nullptr ? ownerId : "";
    entry.text = ReplaceThis(text != nullptr ? text : "", entry.ownerId);
    entry.filePath = filePath != nullptr ? filePath : "";
    entry.line = lineNumber;
    entry.command = command;
    m_pendingCommands.push_back(entry);
    return command;
}

bool CASAppScriptEngine::CompileScripts(Core::IMessageLog* log)
{
    bool result = true;
    if (!m_moduleBuilt)
    {
        // A module that does not build is left empty, and the commands are
        // compiled all the same: one broken script file must not silence
        // every script action. Those that need none of its functions run;
        // the others report, each with its own place, what they miss.
        m_moduleBuilt = true;
        if (!m_engine.BuildModule(log))
        {
            result = false;
            if (log != nullptr)
                log->Log(Core::IMessageLog::kError,
                         "The skin's script files did not build: script actions run without their functions", 0);
        }
    }
    std::vector<CPendingCommand> pending;
    // Empties the list before compiling, so each command is handled once and a later call sees
    // just those added since. The result therefore speaks for this call alone.
    pending.swap(m_pendingCommands);
    for (CPendingCommand& entry : pending)
    {
        // The entry has left the list, so the command has nothing left to remove when it is
        // deleted.
        entry.command->Detach();
        if (entry.command->HasScript())
            continue;
        AngelScriptEngine::IASScript* script =
            m_engine.CompileScript(entry.text.c_str(), log, entry.filePath.c_str(), entry.line);
        // Also passes on a null script after a failed compile. The loop goes on, and one bad
        // command only turns the result to false.
        entry.command->SetScript(script, true);
        entry.ownerId.clear();
        entry.text.clear();
        if (script == nullptr)
            result = false;
    }
    return result;
}

// ---------------------------------------------------------------------------

AppEngine::IAppScriptEngine* CASAppScriptEngineFactory::CreateScriptEngine()
{
    CASAppScriptEngine* engine = new CASAppScriptEngine(nullptr);
    // An engine that could not register its types is deleted here and the caller gets null;
    // otherwise the caller owns it.
    if (!engine->Init())
    {
        delete engine;
        return nullptr;
    }
    return engine;
}

CASAppScriptEngineFactory& CASAppScriptEngineFactory::GetShared()
{
    // Made on the first call and shared from then on.
    static CASAppScriptEngineFactory factory;
    return factory;
}

} // namespace AppEngineAngelScript
} // namespace Tavrel

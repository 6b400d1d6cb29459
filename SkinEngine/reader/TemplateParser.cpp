/*
 * Records skin elements as trees of nodes and later plays such a tree into an element handler with
 * its parameters filled in. While a definition is open, each started element is appended below the
 * last entry of a stack of open nodes and becomes the new last entry until its end pops it. The
 * table owns the roots and every node owns its children, so the stack holds bare pointers that go
 * stale when the table is cleared. During a play, a chain of instances reaches down to the
 * placeholder where it paused, and each link keeps its next child's index for the resuming call.
 */
#include "SkinEngine/reader/TemplateParser.h"

#include "SkinEngine/reader/Expansion.h"
#include "SkinEngine/reader/ReaderLimits.h"
#include "serialization/NamedAttributesSerializer.h"
#include "serialization/Serializers.h"

#include <cstring>

namespace Tavrel {
namespace AppEngine {

namespace {

// BeginTemplate takes the table key from this attribute, and the root node strips it from the
// parameter defaults.
const char* const kRootId = "id";

// A placeholder carries this kind in the stream; every other node none.
const std::int32_t kContentNodeKind = 1;

// Substitutes the parameters into one text; a result that would pass
// `limit` is cut at limit + 1 bytes, so the reader it goes to refuses it as
// too long instead of this code growing it without end.
void Substitute(const Containers::CNamedAttributes& parameters, const char* text, std::size_t limit,
                Core::CCharString& result)
{
    // On kUnchanged the text itself is copied over whatever an earlier call left in the result.
    if (ExpandDelimited(parameters, text, '$', limit, result) == EExpansion::kUnchanged)
        result = text;
}

// Reads one child: its kind decides the node class before its content is
// read.
class CChildReader : public virtual Serialization::IDeSerialize
{
public:
    explicit CChildReader(int depth) : m_depth(depth) {}

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        // Serialize writes a kind for placeholders alone, so a failed read is no error here and 0
        // stands for an ordinary node.
        std::int32_t kind = 0;
        stream.ReadInt32("kind", kind);
        if (kind == kContentNodeKind)
            m_node.reset(new CTemplateContentNode);
        else
            m_node.reset(new CTemplateNode);
        // After a false the partly read node stays in m_node and is freed with this reader.
        return m_node->ReadNode(stream, m_depth);
    }

    CTemplateNode* Release() { return m_node.release(); }

private:
    int m_depth;
    std::unique_ptr<CTemplateNode> m_node;
};

} // namespace

// ---------------------------------------------------------------------------
// Nodes

CTemplateNode::CTemplateNode(const char* name, const Containers::IConstNamedAttributes& attributes)
    : m_name(name), m_attributes(attributes)
{
}

CTemplateNode::~CTemplateNode() = default;

long CTemplateNode::CountElementsBelow() const
{
    // Iterative: recorded content may nest deeper than the stack should go.
    long count = 0;
    // Takes the last pending node and queues its children in turn. A node holding X and a
    // placeholder, with Y below X, gives 2: X and Y count, the placeholder does not but is still
    // walked.
    std::vector<const CTemplateNode*> pending(1, this);
    while (!pending.empty())
    {
        const CTemplateNode* node = pending.back();
        pending.pop_back();
        for (const std::unique_ptr<CTemplateNode>& child : node->m_children)
        {
            if (!child->IsContentNode())
                ++count;
            pending.push_back(child.get());
        }
    }
    return count;
}

bool CTemplateNode::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteString("name", m_name.GetString());
    // The call stands before "&& ok", so later parts are still written after one has failed, while
    // the result stays false.
    ok = stream.WriteObject("attributes", Serialization::CNamedAttributesSerializer(m_attributes)) && ok;
    ok = stream.WriteInt32("childrenCount", static_cast<std::int32_t>(m_children.size())) && ok;
    if (IsContentNode())
        ok = stream.WriteInt32("kind", kContentNodeKind) && ok;
    Core::CCharString key;
    for (std::size_t i = 0; i < m_children.size(); ++i)
    {
        Serialization::MakeListItemKey("child", static_cast<int>(i), key);
        ok = stream.WriteObject(key.GetString(), *m_children[i]) && ok;
    }
    return ok;
}

bool CTemplateNode::DeSerialize(const Serialization::IReadDataStream& stream)
{
    return ReadNode(stream, 0);
}

bool CTemplateNode::ReadNode(const Serialization::IReadDataStream& stream, int depth)
{
    // Recorded content never nests deeper than the reader lets elements
    // nest; a stream that does is not one the reader wrote.
    if (depth > kMaxOpenElements)
        return false;
    char* text = nullptr;
    const bool name = stream.ReadString("name", text);
    if (name)
        m_name.Attach(text);
    Serialization::CNamedAttributesDeSerializer attributes(m_attributes);
    const bool attributesRead = stream.ReadObject("attributes", attributes);
    std::int32_t count = 0;
    const bool countRead = stream.ReadInt32("childrenCount", count);
    if (!(name && attributesRead && countRead))
        return false;
    // A zero or negative count makes a leaf, and the read succeeds without looking for children.
    if (count <= 0)
        return true;
    // A count beyond the children really stored would only make the loop
    // below spin.
    if (!Serialization::IsStoredListCountPlausible(stream, "child", count, 0))
        return false;
    bool ok = true;
    Core::CCharString key;
    for (std::int32_t i = 0; i < count; ++i)
    {
        CChildReader child(depth + 1);
        Serialization::MakeListItemKey("child", i, key);
        // A child that fails is left out and the rest are still read, so a false result can come
        // with a partly filled node.
        if (stream.ReadObject(key.GetString(), child))
            m_children.emplace_back(child.Release());
        else
            ok = false;
    }
    return ok;
}

CParsedTemplateNodeInstance* CTemplateNode::CreateInstance(const Containers::CNamedAttributes& parameters,
                                                           IParserElementHandler& handler)
{
    std::unique_ptr<CParsedTemplateNodeInstance> instance(new CParsedTemplateNodeInstance(*this, handler));
    // Plays at once. An element without a placeholder below it finishes here and its instance is
    // freed; a paused one goes to the caller, who must play it again to get the element's end.
    if (instance->Play(parameters))
        return nullptr;
    return instance.release();
}

CParsedTemplateNodeInstance* CTemplateContentNode::CreateInstance(const Containers::CNamedAttributes&,
                                                                  IParserElementHandler& handler)
{
    // The instance is returned unplayed, and being non-null it stops the loop in PlayChildren.
    // That is the pause.
    return new CParsedTemplateContentNodeInstance(*this, handler);
}

CTemplateRootNode::CTemplateRootNode(const char* id, const Containers::IConstNamedAttributes& defaults)
    : CTemplateNode(id, defaults)
{
    // The id names the template and is no default: $id$ in the content is replaced from an id
    // written at the use, not from the definition's.
    GetWritableAttributes().RemoveValue(kRootId);
}

CTemplateRootNode::~CTemplateRootNode() = default;

IParsedTemplateInstance* CTemplateRootNode::CreateInstance(const Containers::IConstNamedAttributes& attributes,
                                                           IParserElementHandler& handler)
{
    return new CParsedTemplateRootNodeInstance(*this, attributes, handler);
}

// ---------------------------------------------------------------------------
// Instances

CParsedTemplateNodeInstance::CParsedTemplateNodeInstance(CTemplateNode& node, IParserElementHandler& handler)
    : m_handler(&handler), m_node(&node)
{
}

// Dropping a paused instance frees its chain of active children without emitting their element
// ends.
CParsedTemplateNodeInstance::~CParsedTemplateNodeInstance() = default;

bool CParsedTemplateNodeInstance::PlayChildren(const Containers::CNamedAttributes& parameters)
{
    // The paused child is resumed first; only when it is done and dropped can the loop below go
    // on.
    if (m_activeChild != nullptr && m_activeChild->Play(parameters))
        m_activeChild.reset();
    while (m_activeChild == nullptr && m_nextChild < m_node->GetChildCount())
    {
        // The index moves on before the child is played, so a resumed call does not repeat it.
        // With children A, placeholder, B the first call emits A and returns false with
        // m_nextChild at 2; the second drops the placeholder's instance, emits B and returns true.
        CTemplateNode* child = m_node->GetChild(m_nextChild++);
        m_activeChild.reset(child->CreateInstance(parameters, *m_handler));
    }
    return m_activeChild == nullptr;
}

bool CParsedTemplateNodeInstance::Play(const Containers::CNamedAttributes& parameters)
{
    // An active child marks a resumed call: an instance that answered false has one, and an
    // instance that answered true is dropped by its owner. The start is therefore emitted once.
    if (m_activeChild == nullptr)
    {
        // The first call: the element's start with its parameters in place.
        Containers::CNamedAttributes attributes;
        // The recorded set is only read; the substituted values go into a fresh set, so the next
        // play can use other parameters.
        const Containers::CNamedAttributes& recorded = m_node->GetAttributes();
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(recorded.CreateNamesIterator());
        Core::CCharString value;
        for (names->GoFirst(); !names->IsEnd(); names->GoNext())
        {
            const char* name = names->GetValue();
            Substitute(parameters, recorded.GetValue(name), kMaxAttributeBytes, value);
            attributes.SetValue(name, value.GetString());
        }
        m_handler->OnElementStart(m_node->GetName().GetString(), attributes);
    }
    if (!PlayChildren(parameters))
        return false;
    m_handler->OnElementEnd(m_node->GetName().GetString());
    return true;
}

bool CParsedTemplateContentNodeInstance::Play(const Containers::CNamedAttributes&)
{
    // Runs only when the parent resumes, and tells it that the placeholder is done.
    return true;
}

CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(CTemplateRootNode& root,
                                                                 const Containers::IConstNamedAttributes& attributes,
                                                                 IParserElementHandler& handler)
    : CParsedTemplateNodeInstance(root, handler), m_template(&root), m_parameters(root.GetAttributes())
{
    // Values of the use overwrite the defaults copied above: defaults size=1, colour=red and a use
    // with size=9 give size=9, colour=red.
    m_parameters.CopyFrom(attributes);
    ++m_template->m_instanceCount;
}

CParsedTemplateRootNodeInstance::~CParsedTemplateRootNodeInstance()
{
    // This writes to the template, so the template has to be alive when an instance is destroyed.
    --m_template->m_instanceCount;
}

bool CParsedTemplateRootNodeInstance::Play()
{
    // The root node itself is never emitted.
    return PlayChildren(m_parameters);
}

void CParsedTemplateRootNodeInstance::ExpandParameters(const char* text, char*& out) const
{
    Core::CCharString result;
    // A null text is treated as empty, and the limit is that of a whole document, not of one
    // attribute as in Play.
    Substitute(m_parameters, text != nullptr ? text : "", kMaxDocumentBytes, result);
    out = result.Duplicate();
}

// ---------------------------------------------------------------------------
// The table

CTemplateParser::CTemplatesMap::~CTemplatesMap()
{
    Clear();
}

void CTemplateParser::CTemplatesMap::Clear()
{
    // The map stores bare pointers, so the root and the copied key of each entry are freed by hand
    // before the entries go.
    for (CMap::value_type& entry : m_map)
    {
        delete entry.second;
        delete[] entry.first;
    }
    m_map.clear();
}

bool CTemplateParser::CTemplatesMap::Insert(const char* id, CTemplateRootNode* root)
{
    if (id == nullptr || m_map.find(id) != m_map.end())
    {
        // A refused root is gone after this, so the caller must not touch it once Insert has
        // returned false.
        delete root;
        return false;
    }
    // The key is a copy owned by the map, since id belongs to the caller and may go away first.
    m_map.emplace(Core::CCharString::DuplicateText(id), root);
    return true;
}

IParsedTemplate* CTemplateParser::CTemplatesMap::GetTemplate(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const CMap::const_iterator found = m_map.find(name);
    return found != m_map.end() ? found->second : nullptr;
}

IParsedTemplate* CTemplateParser::CTemplatesMap::DetachTemplate(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const CMap::iterator found = m_map.find(name);
    if (found == m_map.end())
        return nullptr;
    CTemplateRootNode* root = found->second;
    const char* key = found->first;
    m_map.erase(found);
    // Freed after the erase, so the map at no time holds a freed key that it might still hash or
    // compare.
    delete[] key;
    return root;
}

bool CTemplateParser::CTemplatesMap::Serialize(Serialization::IWriteDataStream& stream) const
{
    if (!stream.WriteInt32("itemsCount", static_cast<std::int32_t>(m_map.size())))
        return false;
    int index = 0;
    Core::CCharString key;
    // Items are numbered in the map's hash order, not in the order of definition.
    for (const CMap::value_type& entry : m_map)
    {
        Serialization::TSerializableNamedPointer<CTemplateRootNode> pair(entry.first, entry.second);
        Serialization::MakeListItemKey("item", index, key);
        if (!stream.WriteObject(key.GetString(), pair))
            return false;
        ++index;
    }
    return true;
}

bool CTemplateParser::CTemplatesMap::DeSerialize(const Serialization::IReadDataStream& stream)
{
    std::int32_t count = 0;
    if (!stream.ReadInt32("itemsCount", count))
        return false;
    Core::CCharString key;
    for (std::int32_t i = 0; i < count; ++i)
    {
        std::unique_ptr<CTemplateRootNode> root(new CTemplateRootNode);
        Serialization::TSerializableNamedPointer<CTemplateRootNode> pair("", root.get());
        Serialization::MakeListItemKey("item", i, key);
        // The first item that cannot be read ends the load; templates inserted before it stay in
        // the table.
        if (!stream.ReadObject(key.GetString(), pair))
            return false;
        // An item without a name is dropped, as root still owns the node and frees it. Otherwise
        // Insert takes it over, and deletes it if the id is taken.
        if (pair.GetName().GetLength() > 0)
            Insert(pair.GetName().GetString(), root.release());
    }
    return true;
}

// ---------------------------------------------------------------------------
// The recorder

CTemplateParser::CTemplateParser(const char* templateTag, const char* innerContentTag, Core::IMessageLog* log)
    : m_log(log), m_templateTag(templateTag), m_innerContentTag(innerContentTag)
{
}

CTemplateParser::~CTemplateParser()
{
    Clear();
}

void CTemplateParser::Log(int type, const Core::CCharString& text) const
{
    if (m_log != nullptr)
        m_log->Log(type, text.GetString(), 0);
}

bool CTemplateParser::BeginTemplate(const Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue(kRootId);
    if (id == nullptr)
    {
        Log(Core::IMessageLog::kError, "id attribute missing in template definition.");
        return false;
    }
    // On failure the root is already freed and the stack unchanged. For the id T the message reads
    // 'T': template already defined.
    if (!AddTemplate(id, attributes))
    {
        Core::CCharString text("'");
        text.Append(id);
        text.Append("': ");
        text.Append("template already defined.");
        Log(Core::IMessageLog::kError, text);
        return false;
    }
    return true;
}

bool CTemplateParser::EndTemplate()
{
    if (!m_nodes.empty())
        m_nodes.pop_back();
    // The flag belongs to one definition, so the next one may have its own placeholder.
    m_innerContentSeen = false;
    return true;
}

void CTemplateParser::RecordElementStart(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return;
    // Counted even when nothing is being recorded, because RecordElementEnd counts down in that
    // case too and the two must balance.
    if (m_templateTag == name)
        ++m_depth;
    if (m_nodes.empty())
        return;
    CTemplateNode* node = nullptr;
    // The tag makes a placeholder only at depth 0. Inside a nested definition it belongs to that
    // one and is recorded as a plain element; so is a second one at depth 0, after the warning.
    if (m_innerContentTag.GetLength() > 0 && m_innerContentTag == name && m_depth == 0)
    {
        if (!m_innerContentSeen)
        {
            node = new CTemplateContentNode(name, attributes);
            m_innerContentSeen = true;
        }
        else
        {
            Core::CCharString text(m_innerContentTag);
            text.Append(": cannot be used multiple times within a TEMPLATE");
            Log(Core::IMessageLog::kWarning, text);
        }
    }
    if (node == nullptr)
        node = new CTemplateNode(name, attributes);
    m_nodes.back()->AppendChild(node);
    // The node stays on the stack until RecordElementEnd pops it, so elements started before then
    // become its children.
    m_nodes.push_back(node);
}

bool CTemplateParser::RecordElementEnd(const char* name)
{
    if (!m_nodes.empty())
        m_nodes.pop_back();
    if (name != nullptr && m_templateTag == name)
    {
        // The end of a nested definition takes the depth back, for instance from 1 to 0, after
        // which a placeholder is recognised again.
        --m_depth;
        return true;
    }
    return false;
}

bool CTemplateParser::AddTemplate(const char* id, const Containers::IConstNamedAttributes& attributes)
{
    CTemplateRootNode* root = new CTemplateRootNode(id, attributes);
    if (!m_templates.Insert(id, root))
        return false;
    // Pushed only once the table has accepted the root, as a refused one is already deleted.
    m_nodes.push_back(root);
    return true;
}

void CTemplateParser::Clear()
{
    m_templates.Clear();
    m_depth = 0;
    // The entries point into the trees deleted above, so the stack has to be emptied together with
    // the table.
    m_nodes.clear();
    m_innerContentSeen = false;
}

} // namespace AppEngine
} // namespace Tavrel

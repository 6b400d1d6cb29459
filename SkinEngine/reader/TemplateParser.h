#pragma once

// Templates: recorded skin content played back into an element handler.
//
// A TEMPLATE element records its content under an id; a later element of
// that name is replaced by the content, with the attributes written at the
// use substituted wherever the content says $name$. A definition may hold
// one TEMPLATE_INNER_CONTENT element, where the children written at the use
// go. The same recorder keeps REPEAT bodies (played once per index) and the
// content of collection elements (played once per item).
//
// Recorded form: a tree of nodes (element name, a copy of its attributes,
// children in document order) under a root node per template, whose
// attributes are the defaults of the template's parameters.
//
// Playing: an instance walks the tree and emits each element's start (its
// attributes with the parameters substituted), its children, then its end.
// At a placeholder it pauses and Play answers false; the handler then sees
// the use-site children, which therefore land inside the innermost element
// around the placeholder, and the next Play emits the rest.
//
// Stream form of a table: "itemsCount" and "item0" ... each a pair of "name"
// (the id) and "value" (the root node). A node: "name", "attributes" (the
// named-attributes form), "childrenCount", "child0" ...; a placeholder also
// carries "kind" = 1, so a table read back (a sub-skin inheriting its
// parent's templates) places use-site children as the original does. A node
// without "kind" reads as an ordinary element.

#include "SkinEngine/reader/ParserElementHandler.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/CharString.h"
#include "foundation/core/MessageLog.h"
#include "foundation/core/StringHash.h"
#include "serialization/DataStream.h"

#include <boost/unordered_map.hpp>

#include <memory>
#include <vector>

namespace Tavrel {
namespace AppEngine {

class IParsedTemplateInstance
{
public:
    // Emits recorded elements until the content is exhausted (true) or a
    // placeholder is reached (false); the next call resumes after it.
    virtual bool Play() = 0;
    // A new[] copy of `text` in `out` (the caller frees it) with every
    // $name$ that names a parameter of this instance replaced.
    virtual void ExpandParameters(const char* text, char*& out) const = 0;
    virtual ~IParsedTemplateInstance() = default;
};

class IParsedTemplate
{
public:
    // A new instance (the caller deletes it; it must not outlive the
    // template) that plays into `handler` with the defaults overridden and
    // completed by `attributes`. Nothing is emitted yet.
    virtual IParsedTemplateInstance* CreateInstance(const Containers::IConstNamedAttributes& attributes,
                                                    IParserElementHandler& handler) = 0;
    // The number of live instances.
    virtual int GetInstanceCount() const = 0;
    // The elements of the content as recorded (the placeholder of use-site
    // children aside): what one play emits, unless REPEATs or template uses
    // in it expand.
    virtual long CountElements() const = 0;
    virtual ~IParsedTemplate() = default;
};

class IParsedTemplatesMap : public virtual Serialization::ISerializable
{
public:
    // Null when absent.
    virtual IParsedTemplate* GetTemplate(const char* name) const = 0;
    // Takes the template out of the table; the caller owns it. Null when
    // absent.
    virtual IParsedTemplate* DetachTemplate(const char* name) = 0;
};

class CParsedTemplateNodeInstance;

class CTemplateNode : public virtual Serialization::ISerializable
{
public:
    CTemplateNode() = default;
    CTemplateNode(const char* name, const Containers::IConstNamedAttributes& attributes);
    ~CTemplateNode() override;
    CTemplateNode(const CTemplateNode&) = delete;
    CTemplateNode& operator=(const CTemplateNode&) = delete;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Emits the element as far as it goes: null when it was emitted
    // completely, else the paused instance (the caller owns it).
    virtual CParsedTemplateNodeInstance* CreateInstance(const Containers::CNamedAttributes& parameters,
                                                        IParserElementHandler& handler);
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    const Core::CCharString& GetName() const { return m_name; }
    const Containers::CNamedAttributes& GetAttributes() const { return m_attributes; }
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CTemplateNode* GetChild(int index) const { return m_children[static_cast<std::size_t>(index)].get(); }
    // Takes ownership.
    void AppendChild(CTemplateNode* child) { m_children.emplace_back(child); }
    // True for a placeholder of the use-site children.
    virtual bool IsContentNode() const { return false; }
    // The elements below this node, placeholders aside.
    long CountElementsBelow() const;
    // DeSerialize of a node found `depth` levels below its root; too deep a
    // tree is refused.
    bool ReadNode(const Serialization::IReadDataStream& stream, int depth);

protected:
    Containers::CNamedAttributes& GetWritableAttributes() { return m_attributes; }

private:
    Core::CCharString m_name;
    Containers::CNamedAttributes m_attributes;
    std::vector<std::unique_ptr<CTemplateNode>> m_children;
};

// The place of the use-site children.
class CTemplateContentNode : public CTemplateNode
{
public:
    using CTemplateNode::CTemplateNode;
    CParsedTemplateNodeInstance* CreateInstance(const Containers::CNamedAttributes& parameters,
                                                IParserElementHandler& handler) override;
    bool IsContentNode() const override { return true; }
};

// One definition: its name is the template id, its attributes the defaults
// of the parameters, its children the top-level elements.
class CTemplateRootNode : public CTemplateNode, public virtual IParsedTemplate
{
public:
    CTemplateRootNode() = default;
    CTemplateRootNode(const char* id, const Containers::IConstNamedAttributes& defaults);
    ~CTemplateRootNode() override;

    using CTemplateNode::CreateInstance;
    IParsedTemplateInstance* CreateInstance(const Containers::IConstNamedAttributes& attributes,
                                            IParserElementHandler& handler) override;
    int GetInstanceCount() const override { return m_instanceCount; }
    long CountElements() const override { return CountElementsBelow(); }

private:
    friend class CParsedTemplateRootNodeInstance;
    int m_instanceCount = 0;
};

class CParsedTemplateNodeInstance
{
public:
    CParsedTemplateNodeInstance(CTemplateNode& node, IParserElementHandler& handler);
    virtual ~CParsedTemplateNodeInstance();
    CParsedTemplateNodeInstance(const CParsedTemplateNodeInstance&) = delete;
    CParsedTemplateNodeInstance& operator=(const CParsedTemplateNodeInstance&) = delete;

    // Emits the element (or the rest of it); true when it was emitted
    // completely, false when paused at a placeholder.
    virtual bool Play(const Containers::CNamedAttributes& parameters);

protected:
    // Resumes the active child, then emits children until one pauses; true
    // when every child was emitted.
    bool PlayChildren(const Containers::CNamedAttributes& parameters);
    IParserElementHandler& GetHandler() const { return *m_handler; }

private:
    IParserElementHandler* m_handler;
    CTemplateNode* m_node;
    int m_nextChild = 0;
    std::unique_ptr<CParsedTemplateNodeInstance> m_activeChild;
};

class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance
{
public:
    using CParsedTemplateNodeInstance::CParsedTemplateNodeInstance;
    // Emits nothing.
    bool Play(const Containers::CNamedAttributes& parameters) override;
};

class CParsedTemplateRootNodeInstance : private CParsedTemplateNodeInstance, public virtual IParsedTemplateInstance
{
public:
    CParsedTemplateRootNodeInstance(CTemplateRootNode& root, const Containers::IConstNamedAttributes& attributes,
                                    IParserElementHandler& handler);
    ~CParsedTemplateRootNodeInstance() override;

    bool Play() override;
    void ExpandParameters(const char* text, char*& out) const override;

private:
    CTemplateRootNode* m_template;
    Containers::CNamedAttributes m_parameters;
};

// Records definitions of the element `templateTag` (empty for a recorder
// that is opened with an id, as REPEAT bodies and collection content are).
class CTemplateParser
{
public:
    class CTemplatesMap : public virtual IParsedTemplatesMap
    {
    public:
        CTemplatesMap() = default;
        ~CTemplatesMap() override;
        CTemplatesMap(const CTemplatesMap&) = delete;
        CTemplatesMap& operator=(const CTemplatesMap&) = delete;

        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        IParsedTemplate* GetTemplate(const char* name) const override;
        IParsedTemplate* DetachTemplate(const char* name) override;
        // Adds to the templates present; an id that is present keeps its
        // template.
        bool DeSerialize(const Serialization::IReadDataStream& stream) override;

        // Takes ownership; false (and `root` deleted) when the id is taken.
        bool Insert(const char* id, CTemplateRootNode* root);
        void Clear();
        int GetCount() const { return static_cast<int>(m_map.size()); }

    private:
        typedef boost::unordered_map<const char*, CTemplateRootNode*, CoreUtilities::CCharHash,
                                     CoreUtilities::CCharEquals>
            CMap;
        CMap m_map;
    };

    // Null tags count as empty; the log may be null.
    CTemplateParser(const char* templateTag, const char* innerContentTag, Core::IMessageLog* log);
    ~CTemplateParser();
    CTemplateParser(const CTemplateParser&) = delete;
    CTemplateParser& operator=(const CTemplateParser&) = delete;

    // Opens a definition from the definition element's attributes ("id" and
    // the defaults).
    bool BeginTemplate(const Containers::IConstNamedAttributes& attributes);
    // Closes the current definition; true.
    bool EndTemplate();
    void RecordElementStart(const char* name, const Containers::IConstNamedAttributes& attributes);
    // True when `name` is the template tag.
    bool RecordElementEnd(const char* name);
    // Registers an empty definition and opens it; false when the id exists.
    bool AddTemplate(const char* id, const Containers::IConstNamedAttributes& attributes);
    // Forgets every template and the recording state.
    void Clear();

    CTemplatesMap& GetTemplates() { return m_templates; }
    const CTemplatesMap& GetTemplates() const { return m_templates; }
    // Only the root node of the definition is open.
    bool IsOnlyRootOpen() const { return m_nodes.size() == 1; }
    // Open elements named like the template tag inside the definition.
    int GetDepth() const { return m_depth; }

private:
    void Log(int type, const Core::CCharString& text) const;

    CTemplatesMap m_templates;
    Core::IMessageLog* m_log;
    std::vector<CTemplateNode*> m_nodes;
    Core::CCharString m_templateTag;
    Core::CCharString m_innerContentTag;
    bool m_innerContentSeen = false;
    int m_depth = 0;
};

} // namespace AppEngine
} // namespace Tavrel

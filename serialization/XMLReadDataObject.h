#pragma once

// The read-only data stream over an XML document that the system reads
// without changing it: preset files, the text of state chunks and the
// global settings file. These come from users and hosts, so reading is
// linear in the text however it is shaped (any number of attributes on one
// element, any number of children) and parses it exactly once.
//
// The document is read in one pass into a compact tree of elements and
// their attributes; the stream reads entries as CXmlBaseDataObject does in
// mode 0 (XMLDataObject.h): a value is an attribute of the element, a
// nested object its first child element of that name, names stored by the
// same scheme, numbers in the same text forms. Writes fail.
//
// What is read: the document's elements, attributes and their values;
// comments, processing instructions, CDATA sections, a DOCTYPE (without
// entity definitions) and text are passed over. Attribute values decode the
// five predefined entities and character references; "\r\n", "\n\r" and a
// lone "\r" become "\n"; nothing else is normalised, so whatever the
// system's writer stored reads back as it was. An "&" that starts no
// reference stands for itself. A document is refused when a tag is not
// closed or closes another element, an attribute has no quoted value or
// comes twice on one element, markup is not terminated, or no element is
// found; a document nesting elements deeper than kMaxXmlDepth is refused as
// too deep.
//
//   CXmlReadDataObject xml;
//   if (xml.LoadFromFile(path))
//       state.DeSerialize(xml);
//   else
//       report(DescribeXmlRead(xml.GetLoadResult()));

#include <cstddef>
#include <memory>
#include <string>

#include "serialization/DataStream.h"
#include "serialization/TextDataStream.h"

namespace Tavrel {
namespace Serialization {

// The deepest nesting read: the root element is at depth 1.
const int kMaxXmlDepth = 100;
// The largest document file read.
const std::size_t kMaxXmlFileBytes = 64u * 1024u * 1024u;

enum class EXmlRead
{
    kRead,
    // Missing, or it cannot be opened or read.
    kUnreadable,
    // A folder, a device, a pipe: only regular files are read (a pipe or a
    // device could block the reader for ever).
    kNotRegularFile,
    // Larger than kMaxXmlFileBytes.
    kTooLarge,
    kNotWellFormed,
    // Elements nested deeper than kMaxXmlDepth.
    kTooDeep,
    // Well-formed but without an element (empty, or only a declaration).
    kNoElement
};

// The reason as it follows a file's name in a message ("cannot be read",
// "is not well-formed XML", ...).
const char* DescribeXmlRead(EXmlRead result);

class CXmlReadDataObject : public CTextDataStream
{
public:
    // No document: every read fails until a load succeeds.
    CXmlReadDataObject();
    ~CXmlReadDataObject() override;

    CXmlReadDataObject(const CXmlReadDataObject&) = delete;
    CXmlReadDataObject& operator=(const CXmlReadDataObject&) = delete;

    // Reads the document (a regular file of at most kMaxXmlFileBytes) and
    // binds the stream to its first element; on failure the stream holds no
    // document and GetLoadResult says why.
    bool LoadFromFile(const char* path);
    // The same for a text of `length` bytes (a zero byte inside it ends the
    // document there).
    bool LoadFromString(const char* text, std::size_t length);
    EXmlRead GetLoadResult() const { return m_result; }
    // The line (from 1) at which a document was found not well-formed or too
    // deep; 0 otherwise.
    int GetErrorLine() const { return m_errorLine; }

    // The name of the element the stream reads; null without a document.
    const char* GetName() const;

    void SetContext(const Containers::IConstNamedAttributes* context) { m_context = context; }

    // IReadDataStream
    bool ReadString(const char* name, char*& text) const override;
    bool ReadObject(const char* name, IDeSerialize& object) const override;
    const Containers::IConstNamedAttributes* GetContext() const override { return m_context; }
    bool HasValue(const char* name) const override;

    // IWriteDataStream: the document is read only; every write fails.
    bool WriteString(const char* name, const char* text) override;
    bool WriteData(const char* name, const void* data, unsigned int byteCount) override;
    bool WriteObject(const char* name, const ISerialize& object) override;

protected:
    const char* GetValueText(const char* name) const override;
    bool GetDataText(const char* name, const char*& text, std::unique_ptr<char[]>& holder) const override;
    bool WriteNumberText(const char* name, ENumberKind kind, const char* text) override;

private:
    class CTree;
    class CEntryIndex;

    // A nested stream on element `element` of `tree`.
    CXmlReadDataObject(const CTree& tree, int element, const Containers::IConstNamedAttributes* context);

    bool Finish(EXmlRead result);
    // The attribute value / first child element of that stored name; null /
    // -1 when there is none.
    const char* FindAttribute(const char* storedName) const;
    int FindChild(const char* storedName) const;
    CEntryIndex& Index() const;

    std::unique_ptr<CTree> m_ownedTree;
    const CTree* m_tree;
    int m_element;
    const Containers::IConstNamedAttributes* m_context;
    EXmlRead m_result;
    int m_errorLine;
    // Made on the first lookup of an element with many entries.
    mutable std::unique_ptr<CEntryIndex> m_index;
};

} // namespace Serialization
} // namespace Tavrel

#pragma once

// The data stream over XML text.
//
// CXmlBaseDataObject reads and writes the entries of a data stream as the
// content of one XML element; its mode decides how an entry named N with the
// text form T maps to XML:
//
//   mode 0: value = attribute N="T";                  nested object = child element <N>
//   mode 1: value = child element <N>T</N>;           nested object = child element <N>
//   mode 2: value = <KIND name="N">T</KIND>;          nested object = <OBJECT name="N">
//           KIND is BOOL, INTEGER, INTEGER64, FLOAT, DOUBLE, STRING or DATA.
//
// Every stream the system creates uses mode 0.
//
// Text forms, always in the classic "C" locale whatever the process locale
// is: bool "1"/"0"; integers in decimal; float widened to double in general
// notation with 11 significant digits; double in general notation with 20
// significant digits; data as Base64 (RFC 4648, "=" padding). Number reads
// succeed whenever the entry text exists; a text that does not parse leaves
// the variable unchanged.
//
// Writing a name removes its old entry and appends the new one at the end,
// so the printed text depends only on the sequence of writes.
//
// Names become XML names in modes 0 and 1. A name that is not one as it is
// (a space, a quote, "<", a leading digit, a byte of a malformed UTF-8
// sequence, ...) is stored with each such byte as "_xHHHH_" (the byte in
// hexadecimal, as in "_x0020_"), and an "_" that would start such a sequence
// is stored that way too, so every name reads back as itself and none can
// forge another entry. Ordinary names are stored as they are. An empty name
// cannot be written. Mode 2 keeps names in attribute values, in which only
// bytes that are no characters of a document (control characters, bytes of
// malformed UTF-8) and such "_" are escaped.
//
// Every document printed is well-formed XML that any reader reads back as
// it was written: line feeds, tabs and carriage returns in attribute values
// are printed as character references ("&#xA;", "&#x9;", "&#xD;"; a reader
// would turn raw ones into spaces), carriage returns in texts too (the
// parser turns raw line ends into line feeds), and a byte that is no
// character of a document (a control character, a byte of a malformed UTF-8
// sequence) is printed as U+FFFD, so such a value reads back with U+FFFD in
// its place.
//
// The stream looks entries up through an index of its element's attributes
// and child elements, made on first use, so reading n entries of one element
// costs O(n). Change the element through the stream that reads it: changes
// made behind its back (through the document or a second stream on the same
// element) after its first read are not seen by it.
//
// CXmlDataObject owns the document and is the stream over its root element:
//
//   CXmlDataObject xml("Preset", kXmlModeAttributes);
//   state.Serialize(xml);
//   char* text = nullptr;
//   xml.PrintToString(text);   // compact XML, delete[] text afterwards

#include <cstdint>
#include <memory>

#include <tinyxml2.h>

#include "foundation/system/ReplacingFile.h"
#include "serialization/DataStream.h"
#include "serialization/TextDataStream.h"

namespace Tavrel {
namespace Serialization {

// Modes of CXmlBaseDataObject.
const int kXmlModeAttributes = 0;   // values as attributes
const int kXmlModeElements = 1;     // values as child elements named after the entry
const int kXmlModeTypedElements = 2; // values as child elements named after the kind

// A data stream over one element of an XML document. The element is not
// owned and may be null: every operation then fails and Clear does nothing.
// Nested streams handed to ReadObject / WriteObject callbacks are objects of
// this class on the child element, with the same mode and context.
class CXmlBaseDataObject : public CTextDataStream
{
public:
    CXmlBaseDataObject(tinyxml2::XMLElement* element, int mode, const Containers::IConstNamedAttributes* context);
    ~CXmlBaseDataObject() override;

    CXmlBaseDataObject(const CXmlBaseDataObject&) = delete;
    CXmlBaseDataObject& operator=(const CXmlBaseDataObject&) = delete;

    // IReadDataStream: numbers and data blocks as CTextDataStream reads
    // them; an entry without text (a nested object in mode 0) is an empty
    // data block.
    bool ReadString(const char* name, char*& text) const override;
    bool ReadObject(const char* name, IDeSerialize& object) const override;
    const Containers::IConstNamedAttributes* GetContext() const override;
    bool HasValue(const char* name) const override;

    // IWriteDataStream: numbers as CTextDataStream writes them.
    bool WriteString(const char* name, const char* text) override;
    bool WriteData(const char* name, const void* data, unsigned int byteCount) override;
    bool WriteObject(const char* name, const ISerialize& object) override;

    // Removes the entry of that name (mode 0: the attribute, and in every
    // mode the first child element found for it). False when unbound.
    virtual bool RemoveValue(const char* name);
    // Removes every child node (and in mode 0 every attribute).
    virtual void Clear();

    void SetContext(const Containers::IConstNamedAttributes* context);
    // The element's name; null when unbound.
    const char* GetName() const;
    // The entry text of `name` as the reads find it (mode 0: the attribute;
    // else the found child's text); null when absent. Owned by the document.
    const char* GetValueText(const char* name) const override;

    int GetMode() const { return m_mode; }

protected:
    void Bind(tinyxml2::XMLElement* element);
    tinyxml2::XMLElement* GetElement() const { return m_element; }

private:
    class CEntryIndex;

    // The first child element for the stored name (mode 2: any element whose
    // "name" attribute is `name`; else an element named `name`); null when
    // none.
    tinyxml2::XMLElement* FindChild(const char* storedName) const;
    // The element's attribute of that stored name, or null.
    const tinyxml2::XMLAttribute* FindAttribute(const char* storedName) const;
    const char* FindValueText(const char* storedName) const;
    bool HasStoredValue(const char* storedName) const;
    bool RemoveStoredValue(const char* storedName);
    // Appends a child element and keeps the index up to date.
    void AppendChild(tinyxml2::XMLElement* child);
    // Sets an attribute whose name is absent and keeps the index up to date.
    void SetNewAttribute(const char* storedName, const char* text);
    // The child's text, or null when its first node is not a text node.
    static const char* ChildText(const tinyxml2::XMLElement* child);
    // Writes a value entry: mode 2 as a `kind` element, else as WriteString.
    bool WriteValueText(const char* name, const char* kind, const char* text);
    bool GetDataText(const char* name, const char*& text, std::unique_ptr<char[]>& holder) const override;
    bool WriteNumberText(const char* name, ENumberKind kind, const char* text) override;
    CEntryIndex& Index() const;

    tinyxml2::XMLElement* m_element;
    int m_mode;
    const Containers::IConstNamedAttributes* m_context;
    // Made on first use; follows the changes made through this stream.
    mutable std::unique_ptr<CEntryIndex> m_index;
};

// Holds the document of a CXmlDataObject (its first base, so the document is
// built before and destroyed after the stream part).
class CXmlDocHolder
{
protected:
    CXmlDocHolder();
    ~CXmlDocHolder();

    CXmlDocHolder(const CXmlDocHolder&) = delete;
    CXmlDocHolder& operator=(const CXmlDocHolder&) = delete;

    // Entity processing on, white space preserved.
    tinyxml2::XMLDocument m_document;
};

// An XML document and the stream over its root element (context null).
class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject
{
public:
    // A document holding the default declaration (version 1.0, UTF-8) and a
    // root element of that name; the stream is bound to the root.
    CXmlDataObject(const char* rootName, int mode);
    ~CXmlDataObject() override;

    // Clear the document, then load and parse; on failure the stream stays
    // unbound (every later operation fails) until the next successful load.
    // True when the parsed document has a first element, to which the stream
    // is then bound (its name is not checked).
    bool LoadFromFile(const char* path);
    bool LoadFromString(const char* text, std::size_t length);

    // The document in the library's indented form, written to a temporary
    // file beside `path` and renamed into place (foundation/system/AtomicFile.h);
    // true when no error. A failed save keeps the file that was there.
    bool SaveToFile(const char* path);
    // The same text written into a file opened before (so that a path that
    // cannot be written is found before the work whose result it keeps);
    // the caller commits it. True when it was written.
    bool SaveToFile(System::CReplacingFile& file);
    // The whole document in compact form as a new[] NUL-terminated text that
    // the caller deletes with delete[]. True.
    bool PrintToString(char*& text);

    // Appends a declaration and a new root element of that name and binds the
    // stream to the document's first element.
    void Reset(const char* rootName);

private:
    bool BindAfterLoad(tinyxml2::XMLError error);
};

} // namespace Serialization
} // namespace Tavrel

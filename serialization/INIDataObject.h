#pragma once

// The data stream over an INI document.
//
// Each serialised object is one section whose name is the object's path: the
// names of the objects from the root down, joined with "/" ("Root",
// "Root/Data", ...). Each plain value of the object is a key of its section,
// stored as text:
//
//   bool "1"/"0"; integers in decimal; float widened to double with 11
//   significant digits; double with 20 (general notation, classic "C" locale
//   whatever the process locale is); string XML-escaped, so that no value
//   holds a line break (control characters become "&#xHH;") and no value
//   starts or ends with a space (those become "&#x20;"); data as Base64.
//
// Section and key names are matched without regard to letter case; every key
// occurs once in its section. A file looks like
//
//   [Root]
//   gain=0.5
//
//   [Root/Data]
//   name=Lead &amp; Pad
//
// Names are stored as they are unless the library would read them back
// otherwise (a line break, "=" in a key, "]" or "/" in a section name, ...):
// such characters are stored as "&#xHH;", so every name reads back as itself
// and none can forge another key or section. An empty name cannot be
// written.
//
// Number reads succeed whenever the key has a value; a text that does not
// parse leaves the variable unchanged. The document is the SimpleIni
// library's; the stream does not lock it (one thread at a time).

#include <cstdint>

// The library is used header-only: its template code is compiled wherever
// the document is used (SI_IMPLEMENTATION), and values are byte strings in
// the document's own encoding, without the library's character-set
// conversion (SI_NO_CONVERSION).
#ifndef SI_IMPLEMENTATION
#define SI_IMPLEMENTATION
#endif
#ifndef SI_NO_CONVERSION
#define SI_NO_CONVERSION
#endif
#include <SimpleIni.h>

#include "foundation/core/CharString.h"
#include "serialization/DataStream.h"
#include "serialization/TextDataStream.h"

namespace Tavrel {
namespace Serialization {

// Case-insensitive section and key names, byte-string values.
typedef CSimpleIniTempl<char, SI_NoCase<char>, SI_ConvertA<char> > CIniDocument;

// The stream of one object: the section named by its parent's section path
// joined with its own name. The document is not owned.
class CIniBaseDataObject : public CTextDataStream
{
public:
    // The root uses an empty (or null) parent path.
    CIniBaseDataObject(const char* parentPath, const char* name, CIniDocument* document);
    ~CIniBaseDataObject() override;

    CIniBaseDataObject(const CIniBaseDataObject&) = delete;
    CIniBaseDataObject& operator=(const CIniBaseDataObject&) = delete;

    // IReadDataStream: numbers and data blocks as CTextDataStream reads
    // them; an empty value is an empty data block.
    bool ReadString(const char* name, char*& text) const override;
    // False unless a nested section of that name exists (a plain value of
    // that name is not an object); otherwise the reader's result.
    bool ReadObject(const char* name, IDeSerialize& object) const override;
    // Null: this stream has no context.
    const Containers::IConstNamedAttributes* GetContext() const override;
    // A nested section of that name, or a key of that name in this section.
    bool HasValue(const char* name) const override;

    // IWriteDataStream: numbers as CTextDataStream writes them, through
    // WriteString.
    bool WriteString(const char* name, const char* text) override;
    bool WriteData(const char* name, const void* data, unsigned int byteCount) override;
    // The nested section comes into being with the first value written.
    bool WriteObject(const char* name, const ISerialize& object) override;

    // Deletes the key of that name or, when there is none, the nested
    // section of that name with its keys (sections below it stay). True.
    virtual bool RemoveValue(const char* name);
    // When the parent section holds a key with this object's name, deletes
    // that key only; otherwise deletes this object's section and every
    // section below it.
    virtual void Clear();

    const char* GetName() const { return m_name.GetString(); }
    const char* GetSectionPath() const { return m_sectionPath.GetString(); }

protected:
    // path + "/" + name, or the name alone when the path is empty.
    static void JoinPath(Core::CCharString& result, const char* path, const char* name);
    // The section name of the nested object `name` of this object.
    void NestedSectionPath(Core::CCharString& result, const char* name) const;
    bool HasOwnSection() const;
    // Whether the parent section holds a plain value under this object's name.
    bool IsValueInParent() const;

private:
    // The text of key `name` of this section; null when missing.
    const char* GetValueText(const char* name) const override;
    // The unescaped text of key `name` as a new[] string; null when missing.
    char* ReadUnescaped(const char* name) const;
    bool GetDataText(const char* name, const char*& text, std::unique_ptr<char[]>& holder) const override;
    bool WriteNumberText(const char* name, ENumberKind kind, const char* text) override;
    bool SetValueText(const char* name, const char* text);

    Core::CCharString m_name;
    Core::CCharString m_storedKey; // the name as a key of the parent section
    Core::CCharString m_parentPath;
    Core::CCharString m_sectionPath;
    CIniDocument* m_document;
};

// Holds the document of a CIniDataObject (its first base, so the document is
// built before and destroyed after the stream part). The document is neither
// UTF-8 nor multi-key, and writes "key=value" without spaces.
class CIniDocHolder
{
protected:
    CIniDocHolder();
    ~CIniDocHolder();

    CIniDocHolder(const CIniDocHolder&) = delete;
    CIniDocHolder& operator=(const CIniDocHolder&) = delete;

    CIniDocument m_iniDocument;
};

// An INI document and the stream of its root object.
class CIniDataObject : public CIniDocHolder, public CIniBaseDataObject
{
public:
    explicit CIniDataObject(const char* rootName);
    ~CIniDataObject() override;

    // Clears the root object (its section and the sections below; other
    // sections stay), then merges the file into the document. False when the
    // file cannot be opened or read.
    bool LoadFromFile(const char* path);
    // Writes the whole document, every section (not only the root's): a
    // "[name]" line, then one "key=value" line per key, sections separated
    // by one empty line. False when the file cannot be written.
    bool SaveToFile(const char* path);

    CIniDocument& GetDocument() { return m_iniDocument; }
    const CIniDocument& GetDocument() const { return m_iniDocument; }
};

} // namespace Serialization
} // namespace Tavrel

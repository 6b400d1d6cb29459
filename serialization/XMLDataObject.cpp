#include "serialization/XMLDataObject.h"

#include "foundation/system/AtomicFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/utilities/TextEncoders.h"
#include "serialization/XMLCharacters.h"

namespace Tavrel {
namespace Serialization {

namespace {

// Element names of the kinds in mode 2.
const char* const kKindBool = "BOOL";
const char* const kKindInt32 = "INTEGER";
const char* const kKindInt64 = "INTEGER64";
const char* const kKindFloat = "FLOAT";
const char* const kKindDouble = "DOUBLE";
const char* const kKindString = "STRING";
const char* const kKindData = "DATA";
const char* const kKindObject = "OBJECT";
const char* const kNameAttribute = "name";

} // namespace

// ---------------------------------------------------------------------------
// CXmlBaseDataObject

namespace {

using XmlCharacters::CStoredName;

// Below this many attributes or child elements a plain walk is as quick as
// an index, and costs no memory.
const std::size_t kIndexThreshold = 8;

} // namespace

// An index of the element's attributes by name and of its child elements by
// the name that finds them (mode 2: their "name" attribute), each entry the
// first in document order. Built on the first lookup when the element has
// more than a few entries; child elements appended and removed through the
// stream keep it up to date, attribute changes make it be built again.
class CXmlBaseDataObject::CEntryIndex
{
public:
    enum EState
    {
        kUnknown, // not looked at since the last change
        kSmall,   // few entries: found by walking
        kIndexed
    };

    EState attributesState = kUnknown;
    std::size_t attributeCount = 0; // while small
    const tinyxml2::XMLAttribute* lastAttribute = nullptr; // while indexed
    std::unordered_map<std::string_view, const tinyxml2::XMLAttribute*> attributes;

    EState childrenState = kUnknown;
    std::size_t childCount = 0;   // while small
    bool duplicateChildren = false; // two children found by the same name
    std::unordered_map<std::string_view, tinyxml2::XMLElement*> children;

    void Reset()
    {
        ResetAttributes();
        ResetChildren();
    }

    void ResetAttributes()
    {
        attributesState = kUnknown;
        attributeCount = 0;
        lastAttribute = nullptr;
        attributes.clear();
    }

    void ResetChildren()
    {
        childrenState = kUnknown;
        childCount = 0;
        duplicateChildren = false;
        children.clear();
    }
};

CXmlBaseDataObject::CXmlBaseDataObject(tinyxml2::XMLElement* element, int mode,
                                       const Containers::IConstNamedAttributes* context)
    : m_element(element), m_mode(mode), m_context(context)
{
}

CXmlBaseDataObject::~CXmlBaseDataObject() {}

void CXmlBaseDataObject::Bind(tinyxml2::XMLElement* element)
{
    m_element = element;
    if (m_index)
        m_index->Reset();
}

CXmlBaseDataObject::CEntryIndex& CXmlBaseDataObject::Index() const
{
    if (!m_index)
        m_index.reset(new CEntryIndex);
    return *m_index;
}

namespace {

// The name under which a child element is found: its element name, or in
// mode 2 its "name" attribute (null when it has none).
const char* ChildKey(const tinyxml2::XMLElement* child, int mode)
{
    return mode == kXmlModeTypedElements ? child->Attribute(kNameAttribute) : child->Name();
}

} // namespace

tinyxml2::XMLElement* CXmlBaseDataObject::FindChild(const char* storedName) const
{
    if (m_element == nullptr || storedName == nullptr)
        return nullptr;
    CEntryIndex& index = Index();
    if (index.childrenState == CEntryIndex::kUnknown)
    {
        std::size_t count = 0;
        for (const tinyxml2::XMLElement* child = m_element->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement())
            ++count;
        index.childCount = count;
        index.childrenState = count > kIndexThreshold ? CEntryIndex::kIndexed : CEntryIndex::kSmall;
        if (index.childrenState == CEntryIndex::kIndexed)
        {
            index.children.reserve(count);
            for (tinyxml2::XMLElement* child = m_element->FirstChildElement(); child != nullptr;
                 child = child->NextSiblingElement())
            {
                const char* key = ChildKey(child, m_mode);
                if (key != nullptr && !index.children.emplace(key, child).second)
                    index.duplicateChildren = true;
            }
        }
    }
    if (index.childrenState == CEntryIndex::kIndexed)
    {
        const auto found = index.children.find(storedName);
        return found != index.children.end() ? found->second : nullptr;
    }
    for (tinyxml2::XMLElement* child = m_element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        const char* key = ChildKey(child, m_mode);
        if (key != nullptr && std::strcmp(key, storedName) == 0)
            return child;
    }
    return nullptr;
}

const tinyxml2::XMLAttribute* CXmlBaseDataObject::FindAttribute(const char* storedName) const
{
    if (m_element == nullptr || storedName == nullptr)
        return nullptr;
    CEntryIndex& index = Index();
    if (index.attributesState == CEntryIndex::kUnknown)
    {
        std::size_t count = 0;
        for (const tinyxml2::XMLAttribute* a = m_element->FirstAttribute(); a != nullptr; a = a->Next())
            ++count;
        index.attributeCount = count;
        index.attributesState = count > kIndexThreshold ? CEntryIndex::kIndexed : CEntryIndex::kSmall;
        if (index.attributesState == CEntryIndex::kIndexed)
        {
            index.attributes.reserve(count);
            for (const tinyxml2::XMLAttribute* a = m_element->FirstAttribute(); a != nullptr; a = a->Next())
            {
                index.attributes.emplace(a->Name(), a);
                index.lastAttribute = a;
            }
        }
    }
    if (index.attributesState == CEntryIndex::kIndexed)
    {
        const auto found = index.attributes.find(storedName);
        return found != index.attributes.end() ? found->second : nullptr;
    }
    return m_element->FindAttribute(storedName);
}

void CXmlBaseDataObject::SetNewAttribute(const char* storedName, const char* text)
{
    m_element->SetAttribute(storedName, text);
    if (!m_index)
        return;
    CEntryIndex& index = *m_index;
    if (index.attributesState == CEntryIndex::kSmall)
    {
        if (++index.attributeCount > kIndexThreshold)
            index.ResetAttributes(); // indexed on the next lookup
    }
    else if (index.attributesState == CEntryIndex::kIndexed)
    {
        // The name was absent, so the library appended the attribute after
        // the last one.
        const tinyxml2::XMLAttribute* added =
            index.lastAttribute != nullptr ? index.lastAttribute->Next() : m_element->FirstAttribute();
        if (added == nullptr || std::strcmp(added->Name(), storedName) != 0)
        {
            index.ResetAttributes();
            return;
        }
        index.attributes.emplace(added->Name(), added);
        index.lastAttribute = added;
    }
}

void CXmlBaseDataObject::AppendChild(tinyxml2::XMLElement* child)
{
    m_element->InsertEndChild(child);
    if (!m_index)
        return;
    CEntryIndex& index = *m_index;
    if (index.childrenState == CEntryIndex::kSmall)
    {
        if (++index.childCount > kIndexThreshold)
            index.ResetChildren(); // indexed on the next lookup
    }
    else if (index.childrenState == CEntryIndex::kIndexed)
    {
        // The new child is the last one: it is found by its name only when
        // no earlier child has that name.
        const char* key = ChildKey(child, m_mode);
        if (key != nullptr && !index.children.emplace(key, child).second)
            index.duplicateChildren = true;
    }
}

const char* CXmlBaseDataObject::ChildText(const tinyxml2::XMLElement* child)
{
    if (child == nullptr)
        return nullptr;
    const tinyxml2::XMLNode* first = child->FirstChild();
    if (first == nullptr || first->ToText() == nullptr)
        return nullptr;
    return first->Value();
}

const char* CXmlBaseDataObject::FindValueText(const char* storedName) const
{
    if (m_element == nullptr || storedName == nullptr)
        return nullptr;
    if (m_mode == kXmlModeAttributes)
    {
        const tinyxml2::XMLAttribute* attribute = FindAttribute(storedName);
        return attribute != nullptr ? attribute->Value() : nullptr;
    }
    return ChildText(FindChild(storedName));
}

const char* CXmlBaseDataObject::GetValueText(const char* name) const
{
    const CStoredName stored(name, m_mode == kXmlModeTypedElements);
    return FindValueText(stored.Get());
}

bool CXmlBaseDataObject::ReadString(const char* name, char*& text) const
{
    const CStoredName stored(name, m_mode == kXmlModeTypedElements);
    if (!HasStoredValue(stored.Get()))
        return false;
    text = CopyText(FindValueText(stored.Get()));
    return true;
}

bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    const CStoredName stored(name, m_mode == kXmlModeTypedElements);
    tinyxml2::XMLElement* child = FindChild(stored.Get());
    if (child == nullptr)
        return false;
    CXmlBaseDataObject nested(child, m_mode, m_context);
    return object.DeSerialize(nested);
}

const Containers::IConstNamedAttributes* CXmlBaseDataObject::GetContext() const { return m_context; }

bool CXmlBaseDataObject::HasStoredValue(const char* storedName) const
{
    if (m_element == nullptr || storedName == nullptr)
        return false;
    if (m_mode == kXmlModeAttributes && FindAttribute(storedName) != nullptr)
        return true;
    return FindChild(storedName) != nullptr;
}

bool CXmlBaseDataObject::HasValue(const char* name) const
{
    const CStoredName stored(name, m_mode == kXmlModeTypedElements);
    return HasStoredValue(stored.Get());
}

bool CXmlBaseDataObject::GetDataText(const char* name, const char*& text, std::unique_ptr<char[]>&) const
{
    const CStoredName stored(name, m_mode == kXmlModeTypedElements);
    if (!HasStoredValue(stored.Get()))
        return false;
    // An entry without text (a nested object in mode 0) reads as an empty
    // block.
    text = FindValueText(stored.Get());
    return true;
}

bool CXmlBaseDataObject::WriteValueText(const char* name, const char* kind, const char* text)
{
    if (m_element == nullptr || m_element->GetDocument() == nullptr)
        return false;
    const CStoredName stored(name, m_mode == kXmlModeTypedElements);
    if (!stored.IsWritable())
        return false;
    if (text == nullptr)
        text = "";
    RemoveStoredValue(stored.Get());
    tinyxml2::XMLDocument* document = m_element->GetDocument();
    switch (m_mode)
    {
    case kXmlModeAttributes:
        SetNewAttribute(stored.Get(), text);
        break;
    case kXmlModeElements:
    {
        tinyxml2::XMLElement* child = document->NewElement(stored.Get());
        child->InsertNewText(text);
        AppendChild(child);
        break;
    }
    default:
    {
        tinyxml2::XMLElement* child = document->NewElement(kind);
        child->SetAttribute(kNameAttribute, stored.Get());
        child->InsertNewText(text);
        AppendChild(child);
        break;
    }
    }
    return true;
}

bool CXmlBaseDataObject::WriteNumberText(const char* name, ENumberKind kind, const char* text)
{
    static const char* const kKinds[] = {kKindBool, kKindInt32, kKindInt64, kKindFloat, kKindDouble};
    return WriteValueText(name, kKinds[kind], text);
}

bool CXmlBaseDataObject::WriteString(const char* name, const char* text)
{
    return WriteValueText(name, kKindString, text);
}

bool CXmlBaseDataObject::WriteData(const char* name, const void* data, unsigned int byteCount)
{
    if (m_element == nullptr || m_element->GetDocument() == nullptr || name == nullptr)
        return false;
    char* text = CoreUtilities::EncodeBase64(data, byteCount);
    if (text == nullptr)
        return false;
    const bool result = WriteValueText(name, kKindData, text);
    delete[] text;
    return result;
}

bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& object)
{
    if (m_element == nullptr || m_element->GetDocument() == nullptr)
        return false;
    const CStoredName stored(name, m_mode == kXmlModeTypedElements);
    if (!stored.IsWritable())
        return false;
    RemoveStoredValue(stored.Get());
    tinyxml2::XMLDocument* document = m_element->GetDocument();
    tinyxml2::XMLElement* child;
    if (m_mode == kXmlModeTypedElements)
    {
        child = document->NewElement(kKindObject);
        child->SetAttribute(kNameAttribute, stored.Get());
    }
    else
    {
        child = document->NewElement(stored.Get());
    }
    AppendChild(child);
    CXmlBaseDataObject nested(child, m_mode, m_context);
    return object.Serialize(nested);
}

bool CXmlBaseDataObject::RemoveStoredValue(const char* storedName)
{
    if (m_element == nullptr)
        return false;
    if (storedName == nullptr)
        return true;
    if (m_mode == kXmlModeAttributes)
    {
        const tinyxml2::XMLAttribute* attribute = FindAttribute(storedName);
        if (attribute != nullptr)
        {
            CEntryIndex& index = *m_index; // made by FindAttribute
            if (index.attributesState == CEntryIndex::kSmall)
            {
                --index.attributeCount;
            }
            else if (attribute == index.lastAttribute)
            {
                index.ResetAttributes(); // the one before it is not known
            }
            else
            {
                index.attributes.erase(attribute->Name());
            }
            m_element->DeleteAttribute(storedName);
        }
    }
    tinyxml2::XMLElement* child = FindChild(storedName);
    if (child == nullptr)
        return true;
    CEntryIndex& index = *m_index; // made by FindChild
    if (index.childrenState == CEntryIndex::kIndexed)
    {
        const char* key = ChildKey(child, m_mode);
        index.children.erase(key);
        if (index.duplicateChildren)
        {
            // A later child of the same name is found from now on.
            for (tinyxml2::XMLElement* next = child->NextSiblingElement(); next != nullptr;
                 next = next->NextSiblingElement())
            {
                const char* nextKey = ChildKey(next, m_mode);
                if (nextKey != nullptr && std::strcmp(nextKey, key) == 0)
                {
                    index.children.emplace(nextKey, next);
                    break;
                }
            }
        }
    }
    else if (index.childrenState == CEntryIndex::kSmall)
    {
        --index.childCount;
    }
    m_element->DeleteChild(child);
    return true;
}

bool CXmlBaseDataObject::RemoveValue(const char* name)
{
    const CStoredName stored(name, m_mode == kXmlModeTypedElements);
    return RemoveStoredValue(stored.Get());
}

void CXmlBaseDataObject::Clear()
{
    if (m_element == nullptr)
        return;
    m_element->DeleteChildren();
    if (m_mode == kXmlModeAttributes)
    {
        while (const tinyxml2::XMLAttribute* attribute = m_element->FirstAttribute())
            m_element->DeleteAttribute(attribute->Name());
    }
    if (m_index)
        m_index->Reset();
}

void CXmlBaseDataObject::SetContext(const Containers::IConstNamedAttributes* context) { m_context = context; }

const char* CXmlBaseDataObject::GetName() const
{
    return m_element != nullptr ? m_element->Name() : nullptr;
}

// ---------------------------------------------------------------------------
// CXmlDocHolder / CXmlDataObject

CXmlDocHolder::CXmlDocHolder() : m_document(true, tinyxml2::PRESERVE_WHITESPACE) {}

CXmlDocHolder::~CXmlDocHolder() {}

CXmlDataObject::CXmlDataObject(const char* rootName, int mode) : CXmlDocHolder(), CXmlBaseDataObject(nullptr, mode, nullptr)
{
    Reset(rootName);
}

CXmlDataObject::~CXmlDataObject()
{
    // The stream part must not outlive the elements it points into.
    Bind(nullptr);
}

void CXmlDataObject::Reset(const char* rootName)
{
    m_document.InsertEndChild(m_document.NewDeclaration());
    if (rootName != nullptr && rootName[0] != 0)
        m_document.InsertEndChild(m_document.NewElement(rootName));
    Bind(m_document.FirstChildElement());
}

bool CXmlDataObject::BindAfterLoad(tinyxml2::XMLError error)
{
    if (error != tinyxml2::XML_SUCCESS)
    {
        m_document.Clear();
        Bind(nullptr);
        return false;
    }
    tinyxml2::XMLElement* root = m_document.FirstChildElement();
    Bind(root);
    return root != nullptr;
}

bool CXmlDataObject::LoadFromFile(const char* path)
{
    m_document.Clear();
    Bind(nullptr);
    if (path == nullptr)
        return false;
    return BindAfterLoad(m_document.LoadFile(path));
}

bool CXmlDataObject::LoadFromString(const char* text, std::size_t length)
{
    m_document.Clear();
    Bind(nullptr);
    if (text == nullptr || length == 0)
        return false;
    return BindAfterLoad(m_document.Parse(text, length));
}

namespace {

// The library's printer, except for what would not come back as it was
// written, or not be read at all by another reader:
// - a byte that is no character of a document (a control character, a byte
//   of a malformed UTF-8 sequence) is written as U+FFFD, so the document is
//   well-formed;
// - in attribute values line feeds, tabs and carriage returns are written as
//   character references (a conforming reader turns raw ones into spaces);
// - in texts carriage returns are (the parser turns raw "\r\n" and "\r"
//   into "\n"). The printer itself writes only "\n" between lines, so every
//   "\r" it is given comes from a value or a text.
// Everything else is printed exactly as the library prints it.
class CXmlTextPrinter : public tinyxml2::XMLPrinter
{
public:
    explicit CXmlTextPrinter(bool compact) : XMLPrinter(nullptr, compact) {}

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) override
    {
        const tinyxml2::XMLElement* parent = element.Parent() != nullptr ? element.Parent()->ToElement() : nullptr;
        OpenElement(element.Name(), CompactMode(parent != nullptr ? *parent : element));
        for (; attribute != nullptr; attribute = attribute->Next())
        {
            Putc(' ');
            Write(attribute->Name());
            XMLPrinter::Write("=\"", 2);
            WriteAttributeValue(attribute->Value());
            XMLPrinter::Putc('"');
        }
        return true;
    }

protected:
    using XMLPrinter::Write;

    void Write(const char* data, std::size_t size) override
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
        const unsigned char* end = bytes + size;
        const unsigned char* run = bytes;
        for (const unsigned char* p = bytes; p != end;)
        {
            const std::size_t length = *p == '\r' ? 0 : XmlCharacters::DocumentCharLength(p, end);
            if (length > 0)
            {
                p += length;
                continue;
            }
            Flush(run, p);
            if (*p == '\r')
                XMLPrinter::Write(kCarriageReturn, sizeof kCarriageReturn - 1);
            else
                XMLPrinter::Write(kReplacement, sizeof kReplacement - 1);
            run = ++p;
        }
        Flush(run, end);
    }

    void Putc(char ch) override
    {
        if (ch == '\r')
            XMLPrinter::Write(kCarriageReturn, sizeof kCarriageReturn - 1);
        else
            XMLPrinter::Putc(ch);
    }

private:
    void Flush(const unsigned char* run, const unsigned char* p)
    {
        if (p != run)
            XMLPrinter::Write(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    }

    // The value with the library's five entities and the references above;
    // the runs between them go through Write.
    void WriteAttributeValue(const char* value)
    {
        const char* run = value;
        for (const char* p = value; *p != 0; ++p)
        {
            const char* reference = AttributeReference(*p);
            if (reference == nullptr)
                continue;
            if (p != run)
                Write(run, static_cast<std::size_t>(p - run));
            XMLPrinter::Write(reference, std::strlen(reference));
            run = p + 1;
        }
        Write(run, std::strlen(run));
    }

    static const char* AttributeReference(char c)
    {
        switch (c)
        {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        case '\n':
            return "&#xA;";
        case '\t':
            return "&#x9;";
        case '\r':
            return kCarriageReturn;
        default:
            return nullptr;
        }
    }

    static constexpr char kCarriageReturn[] = "&#xD;";
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
};

} // namespace

bool CXmlDataObject::SaveToFile(const char* path)
{
    if (path == nullptr)
        return false;
    // Printed whole first, then put in place at once: a failed write keeps
    // the file that was there.
    CXmlTextPrinter printer(false);
    m_document.Print(&printer);
    const int size = printer.CStrSize(); // the terminator included
    if (printer.CStr() == nullptr || size <= 0)
        return false;
    return System::WriteFileAtomically(path, printer.CStr(), static_cast<std::size_t>(size) - 1);
}

bool CXmlDataObject::SaveToFile(System::CReplacingFile& file)
{
    CXmlTextPrinter printer(false);
    m_document.Print(&printer);
    const int size = printer.CStrSize(); // the terminator included
    return printer.CStr() != nullptr && size > 0 && file.Write(printer.CStr(), static_cast<std::size_t>(size) - 1);
}

bool CXmlDataObject::PrintToString(char*& text)
{
    CXmlTextPrinter printer(true);
    m_document.Print(&printer);
    const char* printed = printer.CStr();
    const int size = printer.CStrSize(); // the terminator included
    if (printed == nullptr || size <= 0)
    {
        text = CopyText("");
        return true;
    }
    text = new char[static_cast<std::size_t>(size)];
    std::memcpy(text, printed, static_cast<std::size_t>(size) - 1);
    text[size - 1] = 0;
    return true;
}

} // namespace Serialization
} // namespace Tavrel

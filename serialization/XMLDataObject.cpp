#include "serialization/XMLDataObject.h"

#include "foundation/system/AtomicFile.h"

#include <climits>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

#include "foundation/utilities/TextEncoders.h"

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

// Large enough for every number form (a double with 20 digits, sign and
// exponent needs 27 characters).
const std::size_t kNumberTextSize = 64;

char* CopyText(const char* text)
{
    if (text == nullptr)
        text = "";
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Numbers go through string streams imbued with the classic locale: the
// process locale (set by the host, never by us) does not reach them.
template <class T>
bool FormatWithStream(const T& value, int precision, char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return false;
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    if (precision > 0)
        stream << std::setprecision(precision);
    stream << value;
    if (stream.fail())
        return false;
    const std::string text = stream.str();
    if (text.size() + 1 > size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

template <class T>
bool ParseWithStream(const char* text, T& value)
{
    if (text == nullptr)
        return false;
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    T parsed{};
    stream >> parsed;
    if (stream.fail())
        return false;
    value = parsed;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Text forms

bool FormatStreamText(bool value, char* buffer, std::size_t size)
{
    if (buffer == nullptr || size < 2)
        return false;
    buffer[0] = value ? '1' : '0';
    buffer[1] = 0;
    return true;
}

bool FormatStreamText(std::int32_t value, char* buffer, std::size_t size)
{
    return FormatWithStream(value, 0, buffer, size);
}

bool FormatStreamText(std::int64_t value, char* buffer, std::size_t size)
{
    return FormatWithStream(value, 0, buffer, size);
}

bool FormatStreamText(float value, char* buffer, std::size_t size)
{
    return FormatWithStream(static_cast<double>(value), 11, buffer, size);
}

bool FormatStreamText(double value, char* buffer, std::size_t size)
{
    return FormatWithStream(value, 20, buffer, size);
}

bool ParseStreamText(const char* text, bool& value)
{
    // Without boolalpha the extraction takes the numbers 0 and 1 only.
    return ParseWithStream(text, value);
}

bool ParseStreamText(const char* text, std::int32_t& value) { return ParseWithStream(text, value); }
bool ParseStreamText(const char* text, std::int64_t& value) { return ParseWithStream(text, value); }
bool ParseStreamText(const char* text, float& value) { return ParseWithStream(text, value); }
bool ParseStreamText(const char* text, double& value) { return ParseWithStream(text, value); }

// ---------------------------------------------------------------------------
// CXmlBaseDataObject

CXmlBaseDataObject::CXmlBaseDataObject(tinyxml2::XMLElement* element, int mode,
                                       const Containers::IConstNamedAttributes* context)
    : m_element(element), m_mode(mode), m_context(context)
{
}

CXmlBaseDataObject::~CXmlBaseDataObject() {}

bool CXmlBaseDataObject::IsIncremental() const { return false; }

tinyxml2::XMLElement* CXmlBaseDataObject::FindChild(const char* name) const
{
    if (m_element == nullptr || name == nullptr)
        return nullptr;
    if (m_mode != kXmlModeTypedElements)
        return m_element->FirstChildElement(name);
    for (tinyxml2::XMLElement* child = m_element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        const char* childName = child->Attribute(kNameAttribute);
        if (childName != nullptr && std::strcmp(childName, name) == 0)
            return child;
    }
    return nullptr;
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

const char* CXmlBaseDataObject::GetValueText(const char* name) const
{
    if (m_element == nullptr || name == nullptr)
        return nullptr;
    if (m_mode == kXmlModeAttributes)
        return m_element->Attribute(name);
    return ChildText(FindChild(name));
}

template <class T>
bool CXmlBaseDataObject::ReadNumber(const char* name, T& value) const
{
    const char* text = GetValueText(name);
    if (text == nullptr)
        return false;
    // A present text makes the read succeed; an unparsable one leaves the
    // variable as it was.
    ParseStreamText(text, value);
    return true;
}

bool CXmlBaseDataObject::ReadBool(const char* name, bool& value) const { return ReadNumber(name, value); }
bool CXmlBaseDataObject::ReadInt32(const char* name, std::int32_t& value) const { return ReadNumber(name, value); }
bool CXmlBaseDataObject::ReadInt64(const char* name, std::int64_t& value) const { return ReadNumber(name, value); }
bool CXmlBaseDataObject::ReadFloat(const char* name, float& value) const { return ReadNumber(name, value); }
bool CXmlBaseDataObject::ReadDouble(const char* name, double& value) const { return ReadNumber(name, value); }

bool CXmlBaseDataObject::ReadString(const char* name, char*& text) const
{
    if (!HasValue(name))
        return false;
    text = CopyText(GetValueText(name));
    return true;
}

template <class T>
bool CXmlBaseDataObject::ReadNewDataT(const char* name, void*& data, T& byteCount) const
{
    if (!HasValue(name))
        return false;
    const char* text = GetValueText(name);
    if (text == nullptr)
    {
        // An entry without text (a nested object in mode 0) reads as an
        // empty block.
        data = nullptr;
        byteCount = 0;
        return true;
    }
    std::uint64_t size = 0;
    unsigned char* decoded = CoreUtilities::DecodeBase64(text, size);
    if (decoded == nullptr || size > UINT_MAX)
    {
        // Not Base64 (bad length or a character outside the alphabet), or a
        // block beyond what a byte count can give.
        delete[] decoded;
        data = nullptr;
        byteCount = 0;
        return false;
    }
    data = decoded;
    byteCount = static_cast<T>(size);
    return true;
}

bool CXmlBaseDataObject::ReadNewData(const char* name, void*& data, unsigned int& byteCount) const
{
    return ReadNewDataT(name, data, byteCount);
}

bool CXmlBaseDataObject::ReadNewData(const char* name, void*& data, unsigned long& byteCount) const
{
    return ReadNewDataT(name, data, byteCount);
}

bool CXmlBaseDataObject::ReadData(const char* name, void* buffer, unsigned int& byteCount) const
{
    if (!HasValue(name))
        return false;
    const char* text = GetValueText(name);
    if (text == nullptr)
    {
        // No text: an empty block, nothing copied.
        byteCount = 0;
        return true;
    }
    const std::size_t length = std::strlen(text);
    const std::size_t size = CoreUtilities::GetBase64DecodedSize(text, length);
    if ((size == 0 && length != 0) || size > UINT_MAX)
        return false; // not Base64
    if (buffer == nullptr)
    {
        byteCount = static_cast<unsigned int>(size);
        return true;
    }
    if (byteCount < size)
    {
        byteCount = static_cast<unsigned int>(size);
        return false;
    }
    if (size == 0)
    {
        byteCount = 0;
        return true;
    }
    const std::size_t written = CoreUtilities::DecodeBase64Into(buffer, text);
    if (written != size)
        return false;
    byteCount = static_cast<unsigned int>(written);
    return true;
}

bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    tinyxml2::XMLElement* child = FindChild(name);
    if (child == nullptr)
        return false;
    CXmlBaseDataObject nested(child, m_mode, m_context);
    return object.DeSerialize(nested);
}

const Containers::IConstNamedAttributes* CXmlBaseDataObject::GetContext() const { return m_context; }

bool CXmlBaseDataObject::HasValue(const char* name) const
{
    if (m_element == nullptr || name == nullptr)
        return false;
    if (m_mode == kXmlModeAttributes && m_element->Attribute(name) != nullptr)
        return true;
    return FindChild(name) != nullptr;
}

bool CXmlBaseDataObject::WriteValueText(const char* name, const char* kind, const char* text)
{
    if (m_element == nullptr || m_element->GetDocument() == nullptr || name == nullptr)
        return false;
    if (text == nullptr)
        text = "";
    RemoveValue(name);
    tinyxml2::XMLDocument* document = m_element->GetDocument();
    switch (m_mode)
    {
    case kXmlModeAttributes:
        m_element->SetAttribute(name, text);
        break;
    case kXmlModeElements:
    {
        tinyxml2::XMLElement* child = document->NewElement(name);
        child->InsertNewText(text);
        m_element->InsertEndChild(child);
        break;
    }
    default:
    {
        tinyxml2::XMLElement* child = document->NewElement(kind);
        child->SetAttribute(kNameAttribute, name);
        child->InsertNewText(text);
        m_element->InsertEndChild(child);
        break;
    }
    }
    return true;
}

bool CXmlBaseDataObject::WriteBool(const char* name, const bool& value)
{
    char text[kNumberTextSize];
    if (m_element == nullptr || m_element->GetDocument() == nullptr || !FormatStreamText(value, text, sizeof text))
        return false;
    return WriteValueText(name, kKindBool, text);
}

bool CXmlBaseDataObject::WriteInt32(const char* name, const std::int32_t& value)
{
    char text[kNumberTextSize];
    if (m_element == nullptr || m_element->GetDocument() == nullptr || !FormatStreamText(value, text, sizeof text))
        return false;
    return WriteValueText(name, kKindInt32, text);
}

bool CXmlBaseDataObject::WriteInt64(const char* name, const std::int64_t& value)
{
    char text[kNumberTextSize];
    if (m_element == nullptr || m_element->GetDocument() == nullptr || !FormatStreamText(value, text, sizeof text))
        return false;
    return WriteValueText(name, kKindInt64, text);
}

bool CXmlBaseDataObject::WriteFloat(const char* name, const float& value)
{
    char text[kNumberTextSize];
    if (m_element == nullptr || m_element->GetDocument() == nullptr || !FormatStreamText(value, text, sizeof text))
        return false;
    return WriteValueText(name, kKindFloat, text);
}

bool CXmlBaseDataObject::WriteDouble(const char* name, const double& value)
{
    char text[kNumberTextSize];
    if (m_element == nullptr || m_element->GetDocument() == nullptr || !FormatStreamText(value, text, sizeof text))
        return false;
    return WriteValueText(name, kKindDouble, text);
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
    if (m_element == nullptr || m_element->GetDocument() == nullptr || name == nullptr)
        return false;
    RemoveValue(name);
    tinyxml2::XMLDocument* document = m_element->GetDocument();
    tinyxml2::XMLElement* child;
    if (m_mode == kXmlModeTypedElements)
    {
        child = document->NewElement(kKindObject);
        child->SetAttribute(kNameAttribute, name);
    }
    else
    {
        child = document->NewElement(name);
    }
    m_element->InsertEndChild(child);
    CXmlBaseDataObject nested(child, m_mode, m_context);
    return object.Serialize(nested);
}

bool CXmlBaseDataObject::RemoveValue(const char* name)
{
    if (m_element == nullptr)
        return false;
    if (name == nullptr)
        return true;
    if (m_mode == kXmlModeAttributes)
        m_element->DeleteAttribute(name);
    tinyxml2::XMLElement* child = FindChild(name);
    if (child != nullptr)
        m_element->DeleteChild(child);
    return true;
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

bool CXmlDataObject::SaveToFile(const char* path)
{
    if (path == nullptr)
        return false;
    // Printed whole first, then put in place at once: a failed write keeps
    // the file that was there.
    tinyxml2::XMLPrinter printer(nullptr, false);
    m_document.Print(&printer);
    const int size = printer.CStrSize(); // the terminator included
    if (printer.CStr() == nullptr || size <= 0)
        return false;
    return System::WriteFileAtomically(path, printer.CStr(), static_cast<std::size_t>(size) - 1);
}

bool CXmlDataObject::PrintToString(char*& text)
{
    tinyxml2::XMLPrinter printer(nullptr, true);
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

#include "serialization/XMLDataObject.h"

#include "foundation/system/AtomicFile.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <locale>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <unordered_map>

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

// An input stream over a text it does not copy, imbued once per thread:
// making and imbuing a string stream for every number costs more than the
// whole rest of reading an entry.
class CTextInputBuffer : public std::streambuf
{
public:
    void Reset(const char* text)
    {
        char* begin = const_cast<char*>(text); // only ever read
        setg(begin, begin, begin + std::strlen(text));
    }
};

class CTextInputStream
{
public:
    CTextInputStream() : m_stream(&m_buffer) { m_stream.imbue(std::locale::classic()); }

    std::istream& Over(const char* text)
    {
        m_buffer.Reset(text);
        m_stream.clear();
        return m_stream;
    }

private:
    CTextInputBuffer m_buffer;
    std::istream m_stream;
};

template <class T>
bool ParseWithStream(const char* text, T& value)
{
    if (text == nullptr)
        return false;
    static thread_local CTextInputStream input;
    std::istream& stream = input.Over(text);
    T parsed{};
    stream >> parsed;
    if (stream.fail())
        return false;
    value = parsed;
    return true;
}

// Infinities and NaNs: the stream forms "inf", "-inf", "nan" and "-nan" are
// what the classic locale writes, but its extraction does not read them back.
// A NaN other than the default quiet one also keeps its significand field,
// as "nan(0xHHHH)", so every value written reads back bit for bit. A float is
// widened as the conversion to double widens it (significand shifted up by
// 29 bits), but by hand, so a signalling NaN is not made quiet on the way.
const std::uint64_t kDoubleSignificand = (std::uint64_t(1) << 52) - 1;
const std::uint64_t kDoubleQuietBit = std::uint64_t(1) << 51;
const std::uint64_t kDoubleExponent = std::uint64_t(0x7FF) << 52;
const std::uint32_t kFloatSignificand = (std::uint32_t(1) << 23) - 1;
const std::uint32_t kFloatQuietBit = std::uint32_t(1) << 22;
const std::uint32_t kFloatExponent = std::uint32_t(0xFF) << 23;
const int kFloatToDoubleShift = 29;

std::uint64_t DoubleBits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t WidenedFloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t sign = std::uint64_t(bits >> 31) << 63;
    const std::uint64_t significand = std::uint64_t(bits & kFloatSignificand) << kFloatToDoubleShift;
    return sign | kDoubleExponent | significand;
}

// `bits` are those of a double that is not finite.
bool FormatNonFinite(std::uint64_t bits, char* buffer, std::size_t size)
{
    if (buffer == nullptr)
        return false;
    const char* sign = (bits >> 63) != 0 ? "-" : "";
    const std::uint64_t significand = bits & kDoubleSignificand;
    int written;
    if (significand == 0)
        written = std::snprintf(buffer, size, "%sinf", sign);
    else if (significand == kDoubleQuietBit)
        written = std::snprintf(buffer, size, "%snan", sign);
    else
        written = std::snprintf(buffer, size, "%snan(0x%llX)", sign, static_cast<unsigned long long>(significand));
    return written > 0 && static_cast<std::size_t>(written) < size;
}

bool IsClassicSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsWordChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Whether `text` starts with `word` (ASCII letters of either case) and the
// word ends there; "information" is not "inf".
std::size_t MatchWord(const char* text, const char* word)
{
    std::size_t i = 0;
    for (; word[i] != 0; ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return 0;
    }
    return i;
}

// Reads "inf", "infinity" or "nan", optionally signed and for a NaN
// optionally followed by "(0xHHHH)", into the bits of a double. False for any
// other text.
bool ParseNonFinite(const char* text, std::uint64_t& bits)
{
    const char* p = text;
    while (IsClassicSpace(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const std::uint64_t sign = negative ? std::uint64_t(1) << 63 : 0;
    std::size_t length = MatchWord(p, "infinity");
    if (length == 0)
        length = MatchWord(p, "inf");
    if (length != 0)
    {
        if (IsWordChar(p[length]))
            return false;
        bits = sign | kDoubleExponent;
        return true;
    }
    length = MatchWord(p, "nan");
    if (length == 0)
        return false;
    p += length;
    std::uint64_t significand = kDoubleQuietBit;
    if (*p == '(')
    {
        const char* q = p + 1;
        std::uint64_t stored = 0;
        bool digits = false;
        if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X'))
        {
            for (q += 2; std::isxdigit(static_cast<unsigned char>(*q)); ++q)
            {
                const int digit = (*q <= '9') ? *q - '0' : ((*q | 0x20) - 'a' + 10);
                stored = (stored << 4) | static_cast<std::uint64_t>(digit);
                digits = true;
            }
        }
        if (*q == ')')
        {
            if (digits && (stored & kDoubleSignificand) != 0)
                significand = stored & kDoubleSignificand;
            p = q + 1;
        }
    }
    if (IsWordChar(*p))
        return false;
    bits = sign | kDoubleExponent | significand;
    return true;
}

bool ParseFloating(const char* text, double& value)
{
    std::uint64_t bits = 0;
    if (text != nullptr && ParseNonFinite(text, bits))
    {
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    return ParseWithStream(text, value);
}

bool ParseFloating(const char* text, float& value)
{
    std::uint64_t bits = 0;
    if (text != nullptr && ParseNonFinite(text, bits))
    {
        // Narrowed by hand as the widening above was made: a NaN keeps the
        // upper significand bits and stays a NaN.
        std::uint32_t narrow = static_cast<std::uint32_t>(bits >> 63) << 31;
        std::uint32_t significand = static_cast<std::uint32_t>((bits & kDoubleSignificand) >> kFloatToDoubleShift);
        if ((bits & kDoubleSignificand) != 0 && significand == 0)
            significand = kFloatQuietBit;
        narrow |= kFloatExponent | significand;
        std::memcpy(&value, &narrow, sizeof value);
        return true;
    }
    return ParseWithStream(text, value);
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
    if (!std::isfinite(value))
        return FormatNonFinite(WidenedFloatBits(value), buffer, size);
    return FormatWithStream(static_cast<double>(value), 11, buffer, size);
}

bool FormatStreamText(double value, char* buffer, std::size_t size)
{
    if (!std::isfinite(value))
        return FormatNonFinite(DoubleBits(value), buffer, size);
    return FormatWithStream(value, 20, buffer, size);
}

bool ParseStreamText(const char* text, bool& value)
{
    // Without boolalpha the extraction takes the numbers 0 and 1 only.
    return ParseWithStream(text, value);
}

bool ParseStreamText(const char* text, std::int32_t& value) { return ParseWithStream(text, value); }
bool ParseStreamText(const char* text, std::int64_t& value) { return ParseWithStream(text, value); }
bool ParseStreamText(const char* text, float& value) { return ParseFloating(text, value); }
bool ParseStreamText(const char* text, double& value) { return ParseFloating(text, value); }

// ---------------------------------------------------------------------------
// CXmlBaseDataObject

namespace {

bool IsXmlNameStartChar(unsigned char c)
{
    // As the parser reads names: bytes of 128 and above are taken as they
    // are (parts of UTF-8 sequences).
    return c >= 128 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ':' || c == '_';
}

bool IsXmlNameChar(unsigned char c)
{
    return IsXmlNameStartChar(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "_x" and four hexadecimal digits: the start of an escaped character.
bool StartsNameEscape(const char* p)
{
    return p[0] == '_' && p[1] == 'x' && IsHexDigit(p[2]) && IsHexDigit(p[3]) && IsHexDigit(p[4]) && IsHexDigit(p[5]);
}

bool MustEscapeNameChar(const char* name, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!(i == 0 ? IsXmlNameStartChar(c) : IsXmlNameChar(c)))
        return true;
    // An "_" that reads like an escape is escaped itself, so no two names
    // are stored alike.
    return c == '_' && StartsNameEscape(name + i);
}

// The name as it is stored in the document: unchanged when it is an XML name
// (no copy is made), else with every character that cannot stand where it is
// written as "_xHHHH_". In mode 2 names are attribute values and are always
// stored as they are.
class CStoredName
{
public:
    CStoredName(const char* name, int mode) : m_name(name)
    {
        if (name == nullptr || mode == kXmlModeTypedElements)
            return;
        std::size_t i = 0;
        while (name[i] != 0 && !MustEscapeNameChar(name, i))
            ++i;
        if (name[i] == 0)
            return;
        static const char kHex[] = "0123456789ABCDEF";
        m_escaped.assign(name, i);
        for (; name[i] != 0; ++i)
        {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (MustEscapeNameChar(name, i))
            {
                const char escape[] = {'_', 'x', '0', '0', kHex[c >> 4], kHex[c & 15u], '_', '\0'};
                m_escaped += escape;
            }
            else
            {
                m_escaped += static_cast<char>(c);
            }
        }
        m_name = m_escaped.c_str();
    }

    CStoredName(const CStoredName&) = delete;
    CStoredName& operator=(const CStoredName&) = delete;

    const char* Get() const { return m_name; }
    // Whether the name can be written at all.
    bool IsWritable() const { return m_name != nullptr && m_name[0] != 0; }

private:
    const char* m_name;
    std::string m_escaped;
};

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

bool CXmlBaseDataObject::IsIncremental() const { return false; }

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
    const CStoredName stored(name, m_mode);
    return FindValueText(stored.Get());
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
    const CStoredName stored(name, m_mode);
    if (!HasStoredValue(stored.Get()))
        return false;
    text = CopyText(FindValueText(stored.Get()));
    return true;
}

template <class T>
bool CXmlBaseDataObject::ReadNewDataT(const char* name, void*& data, T& byteCount) const
{
    const CStoredName stored(name, m_mode);
    if (!HasStoredValue(stored.Get()))
        return false;
    const char* text = FindValueText(stored.Get());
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
        // block beyond what a byte count can give: the read fails and leaves
        // the caller's block and count as they were.
        delete[] decoded;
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
    const CStoredName stored(name, m_mode);
    if (!HasStoredValue(stored.Get()))
        return false;
    const char* text = FindValueText(stored.Get());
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
    const CStoredName stored(name, m_mode);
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
    const CStoredName stored(name, m_mode);
    return HasStoredValue(stored.Get());
}

bool CXmlBaseDataObject::WriteValueText(const char* name, const char* kind, const char* text)
{
    if (m_element == nullptr || m_element->GetDocument() == nullptr)
        return false;
    const CStoredName stored(name, m_mode);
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
    if (m_element == nullptr || m_element->GetDocument() == nullptr)
        return false;
    const CStoredName stored(name, m_mode);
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
    const CStoredName stored(name, m_mode);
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

// The library's printer, except that a carriage return in a value is
// written as a character reference: the parser turns raw "\r\n" and "\r"
// into "\n", so a raw one would not survive saving and loading. The printer
// itself writes only "\n" between lines, so every "\r" it is given comes
// from an attribute value or a text.
class CXmlTextPrinter : public tinyxml2::XMLPrinter
{
public:
    CXmlTextPrinter(std::FILE* file, bool compact) : XMLPrinter(file, compact) {}

protected:
    using XMLPrinter::Write;

    void Write(const char* data, std::size_t size) override
    {
        const char* run = data;
        const char* end = data + size;
        for (const char* p = data; p != end; ++p)
        {
            if (*p != '\r')
                continue;
            if (p != run)
                XMLPrinter::Write(run, static_cast<std::size_t>(p - run));
            XMLPrinter::Write(kCarriageReturn, sizeof kCarriageReturn - 1);
            run = p + 1;
        }
        if (end != run)
            XMLPrinter::Write(run, static_cast<std::size_t>(end - run));
    }

    void Putc(char ch) override
    {
        if (ch == '\r')
            XMLPrinter::Write(kCarriageReturn, sizeof kCarriageReturn - 1);
        else
            XMLPrinter::Putc(ch);
    }

private:
    static constexpr char kCarriageReturn[] = "&#xD;";
};

} // namespace

bool CXmlDataObject::SaveToFile(const char* path)
{
    if (path == nullptr)
        return false;
    // Printed whole first, then put in place at once: a failed write keeps
    // the file that was there.
    CXmlTextPrinter printer(nullptr, false);
    m_document.Print(&printer);
    const int size = printer.CStrSize(); // the terminator included
    if (printer.CStr() == nullptr || size <= 0)
        return false;
    return System::WriteFileAtomically(path, printer.CStr(), static_cast<std::size_t>(size) - 1);
}

bool CXmlDataObject::PrintToString(char*& text)
{
    CXmlTextPrinter printer(nullptr, true);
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

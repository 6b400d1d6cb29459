#include "serialization/INIDataObject.h"

#include "foundation/system/AtomicFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/utilities/TextEncoders.h"

namespace Tavrel {
namespace Serialization {

namespace {

const char* const kPathSeparator = "/";
const char* const kEscapedSpace = "&#x20;";

// The stored form of a string: XML-escaped, which turns every control
// character (line breaks included) into a character reference, so a value
// can never end its line and forge a key or a section. Every "&" is escaped,
// references already in the text included, so the text reads back exactly as
// it was written. The library trims spaces around a value when it reads a
// file, so spaces at either end are escaped too.
std::string EscapeValue(const char* text)
{
    char* escaped = CoreUtilities::EscapeXMLText(text, false);
    if (escaped == nullptr)
        return std::string();
    const std::size_t length = std::strlen(escaped);
    std::size_t lead = 0;
    while (lead < length && escaped[lead] == ' ')
        ++lead;
    std::size_t trail = 0;
    while (trail < length - lead && escaped[length - 1 - trail] == ' ')
        ++trail;
    std::string value;
    if (lead == 0 && trail == 0)
    {
        value.assign(escaped, length);
    }
    else
    {
        for (std::size_t i = 0; i < lead; ++i)
            value += kEscapedSpace;
        value.append(escaped + lead, length - lead - trail);
        for (std::size_t i = 0; i < trail; ++i)
            value += kEscapedSpace;
    }
    delete[] escaped;
    return value;
}

// Names are keys of a section, or parts of a section name. A character that
// the library would read otherwise than written becomes "&#xHH;": control
// characters (line breaks would start a new key or section), spaces at either
// end (trimmed on reading), and
//   in a key: "=" (ends the key), and ";", "#" or "[" at its start (a
//   comment or a section header);
//   in a section name: "]" (ends the name) and "/" (which would put the
//   object below another one).
// An "&" that starts "&#" is escaped too, so no two names are stored alike.
// Every other name, ordinary names among them, is stored as it is.
enum class ENameRole
{
    kKey,
    kSection
};

bool MustEscapeNameChar(const char* name, std::size_t i, std::size_t length, ENameRole role)
{
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c == 127)
        return true;
    if (c == '&' && name[i + 1] == '#')
        return true;
    if (c == ' ' && (i == 0 || i + 1 == length))
        return true;
    if (role == ENameRole::kKey)
        return c == '=' || (i == 0 && (c == ';' || c == '#' || c == '['));
    return c == ']' || c == '/';
}

void StoredName(Core::CCharString& result, const char* name, ENameRole role)
{
    if (name == nullptr)
    {
        result.Assign("");
        return;
    }
    const std::size_t length = std::strlen(name);
    std::size_t i = 0;
    while (i < length && !MustEscapeNameChar(name, i, length, role))
        ++i;
    if (i == length)
    {
        result.Assign(name);
        return;
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string stored(name, i);
    for (; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (MustEscapeNameChar(name, i, length, role))
        {
            const char reference[] = {'&', '#', 'x', kHex[c >> 4], kHex[c & 15u], ';', '\0'};
            stored += reference;
        }
        else
        {
            stored += static_cast<char>(c);
        }
    }
    result.Assign(stored.c_str());
}

// Case-insensitive prefix test, with the letter folding of the document's
// name comparison (ASCII letters only).
bool StartsWithNoCase(const char* text, const char* prefix, std::size_t prefixLength)
{
    for (std::size_t i = 0; i < prefixLength; ++i)
    {
        char a = text[i];
        char b = prefix[i];
        if (a == 0)
            return false;
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Writes the library's output to a file, with one empty line between
// sections: the library puts two there, and this drops every line break that
// would make a third in a row (no value holds a line break, so only the
// separators are affected). Remembers whether any write failed.
class CSectionSpacingWriter : public CIniDocument::OutputWriter
{
public:
    CSectionSpacingWriter() : m_breaks(0) {}

    void Write(const char* text) override
    {
        for (const char* p = text; *p != 0; ++p)
        {
            if (*p == '\n')
            {
                if (++m_breaks > 2)
                    continue;
            }
            else
            {
                m_breaks = 0;
            }
            m_text.push_back(*p);
        }
    }

    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
    int m_breaks; // line breaks written in a row
};

} // namespace

// ---------------------------------------------------------------------------
// CIniBaseDataObject

CIniBaseDataObject::CIniBaseDataObject(const char* parentPath, const char* name, CIniDocument* document)
    : m_name(name != nullptr ? name : ""), m_parentPath(parentPath != nullptr ? parentPath : ""), m_document(document)
{
    StoredName(m_storedKey, m_name.GetString(), ENameRole::kKey);
    Core::CCharString section;
    StoredName(section, m_name.GetString(), ENameRole::kSection);
    JoinPath(m_sectionPath, m_parentPath.GetString(), section.GetString());
}

void CIniBaseDataObject::NestedSectionPath(Core::CCharString& result, const char* name) const
{
    Core::CCharString section;
    StoredName(section, name, ENameRole::kSection);
    JoinPath(result, m_sectionPath.GetString(), section.GetString());
}

CIniBaseDataObject::~CIniBaseDataObject() {}

void CIniBaseDataObject::JoinPath(Core::CCharString& result, const char* path, const char* name)
{
    if (path == nullptr || path[0] == 0)
    {
        result.Assign(name != nullptr ? name : "");
        return;
    }
    result.Assign(path);
    result.Append(kPathSeparator);
    if (name != nullptr)
        result.Append(name);
}

bool CIniBaseDataObject::HasOwnSection() const
{
    return m_document != nullptr && m_document->GetSection(m_sectionPath.GetString()) != nullptr;
}

bool CIniBaseDataObject::IsValueInParent() const
{
    return m_document != nullptr
           && m_document->GetValue(m_parentPath.GetString(), m_storedKey.GetString(), nullptr) != nullptr;
}

const char* CIniBaseDataObject::GetValueText(const char* name) const
{
    if (m_document == nullptr || name == nullptr)
        return nullptr;
    Core::CCharString key;
    StoredName(key, name, ENameRole::kKey);
    return m_document->GetValue(m_sectionPath.GetString(), key.GetString(), nullptr);
}

char* CIniBaseDataObject::ReadUnescaped(const char* name) const
{
    const char* text = GetValueText(name);
    if (text == nullptr)
        return nullptr;
    // An empty text decodes to nothing: it is the empty string.
    if (text[0] == 0)
        return CopyText("");
    // Null also for a text that refers to the byte 0: no string holds it,
    // and a shortened text must not pass for the stored one.
    return CoreUtilities::DecodeXMLText(text);
}

bool CIniBaseDataObject::ReadString(const char* name, char*& text) const
{
    text = nullptr;
    text = ReadUnescaped(name);
    return text != nullptr;
}

bool CIniBaseDataObject::GetDataText(const char* name, const char*& text, std::unique_ptr<char[]>& holder) const
{
    char* unescaped = ReadUnescaped(name);
    if (unescaped == nullptr)
        return false;
    holder.reset(unescaped);
    // An empty value is an empty block.
    text = unescaped[0] != 0 ? unescaped : nullptr;
    return true;
}

bool CIniBaseDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    if (m_document == nullptr || name == nullptr || !HasValue(name))
        return false;
    Core::CCharString path;
    NestedSectionPath(path, name);
    // A plain value of that name is not an object.
    if (m_document->GetSection(path.GetString()) == nullptr)
        return false;
    CIniBaseDataObject nested(m_sectionPath.GetString(), name, m_document);
    return object.DeSerialize(nested);
}

const Containers::IConstNamedAttributes* CIniBaseDataObject::GetContext() const { return nullptr; }

bool CIniBaseDataObject::HasValue(const char* name) const
{
    if (m_document == nullptr || name == nullptr)
        return false;
    Core::CCharString path;
    NestedSectionPath(path, name);
    return m_document->GetSection(path.GetString()) != nullptr || GetValueText(name) != nullptr;
}

bool CIniBaseDataObject::WriteNumberText(const char* name, ENumberKind, const char* text)
{
    return WriteString(name, text);
}

bool CIniBaseDataObject::SetValueText(const char* name, const char* text)
{
    Core::CCharString key;
    StoredName(key, name, ENameRole::kKey);
    return m_document->SetValue(m_sectionPath.GetString(), key.GetString(), text) >= 0;
}

bool CIniBaseDataObject::WriteString(const char* name, const char* text)
{
    // An empty name can be neither a key nor a section.
    if (m_document == nullptr || name == nullptr || name[0] == 0)
        return false;
    RemoveValue(name);
    // An empty string is kept as a key with an empty value, so it reads
    // back as the empty string rather than as missing.
    return SetValueText(name, EscapeValue(text).c_str());
}

bool CIniBaseDataObject::WriteData(const char* name, const void* data, unsigned int byteCount)
{
    if (m_document == nullptr || name == nullptr || name[0] == 0)
        return false;
    char* text = CoreUtilities::EncodeBase64(data, byteCount);
    if (text == nullptr)
        return false;
    RemoveValue(name);
    const bool result = SetValueText(name, text);
    delete[] text;
    return result;
}

bool CIniBaseDataObject::WriteObject(const char* name, const ISerialize& object)
{
    if (m_document == nullptr || name == nullptr || name[0] == 0)
        return false;
    RemoveValue(name);
    CIniBaseDataObject nested(m_sectionPath.GetString(), name, m_document);
    return object.Serialize(nested);
}

bool CIniBaseDataObject::RemoveValue(const char* name)
{
    if (m_document == nullptr || name == nullptr)
        return true;
    if (GetValueText(name) != nullptr)
    {
        Core::CCharString key;
        StoredName(key, name, ENameRole::kKey);
        m_document->Delete(m_sectionPath.GetString(), key.GetString());
        return true;
    }
    Core::CCharString path;
    NestedSectionPath(path, name);
    m_document->Delete(path.GetString(), nullptr);
    return true;
}

void CIniBaseDataObject::Clear()
{
    if (m_document == nullptr)
        return;
    if (IsValueInParent())
    {
        m_document->Delete(m_parentPath.GetString(), m_storedKey.GetString());
        return;
    }
    Core::CCharString prefix(m_sectionPath);
    prefix.Append(kPathSeparator);
    const std::size_t prefixLength = std::strlen(prefix.GetString());

    // Collect first: deleting a section frees its name.
    CIniDocument::TNamesDepend sections;
    m_document->GetAllSections(sections);
    std::vector<std::string> doomed;
    for (const CIniDocument::Entry& section : sections)
    {
        if (StartsWithNoCase(section.pItem, prefix.GetString(), prefixLength))
            doomed.push_back(section.pItem);
    }
    m_document->Delete(m_sectionPath.GetString(), nullptr);
    for (const std::string& section : doomed)
        m_document->Delete(section.c_str(), nullptr);
}

// ---------------------------------------------------------------------------
// CIniDocHolder / CIniDataObject

CIniDocHolder::CIniDocHolder() : m_iniDocument(false, false, false)
{
    m_iniDocument.SetSpaces(false);
}

CIniDocHolder::~CIniDocHolder() {}

CIniDataObject::CIniDataObject(const char* rootName)
    : CIniDocHolder(), CIniBaseDataObject("", rootName, &m_iniDocument)
{
}

CIniDataObject::~CIniDataObject() {}

bool CIniDataObject::LoadFromFile(const char* path)
{
    Clear();
    if (path == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    const SI_Error error = m_iniDocument.LoadFile(file);
    std::fclose(file);
    return error >= 0;
}

bool CIniDataObject::SaveToFile(const char* path)
{
    if (path == nullptr)
        return false;
    // Printed whole first, then put in place at once: a failed write keeps
    // the file that was there.
    CSectionSpacingWriter writer;
    if (m_iniDocument.Save(writer, false) < 0)
        return false;
    return System::WriteFileAtomically(path, writer.GetText().data(), writer.GetText().size());
}

} // namespace Serialization
} // namespace Tavrel

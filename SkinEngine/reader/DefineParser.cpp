/*
 * Keeps a table of named element definitions, each a set of attributes with a mandatory base_type,
 * and uses them to fill in elements of that name. Define checks a definition and stores a copy
 * through AddDefinition and Insert; ApplyDefinition later merges the stored attributes into an
 * element and returns the type it is based on. The table owns both the key texts and the attribute
 * sets, so whatever removes an entry has to free both. The whole table can also be written to a
 * data stream and read back, where entries go through Insert without the checks of Define.
 */
#include "SkinEngine/reader/DefineParser.h"

#include "serialization/NamedAttributesSerializer.h"
#include "serialization/Serializers.h"

#include <cstring>
#include <memory>

namespace Tavrel {
namespace AppEngine {

namespace {

const char* const kBaseType = "base_type";

// One definition in the stream: its name and its attributes.
class CDefinitionWriter : public virtual Serialization::ISerialize
{
public:
    // Keeps only a pointer and a reference, so a writer must not outlive the table entry it was
    // made from.
    CDefinitionWriter(const char* name, const Containers::IConstNamedAttributes& attributes)
        : m_name(name), m_attributes(attributes)
    {
    }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // Both fields are written even when the first one fails; the result is true only if both
        // succeeded.
        const bool name = stream.WriteString("name", m_name);
        const bool value = stream.WriteObject("value", Serialization::CNamedAttributesSerializer(m_attributes));
        return name && value;
    }

private:
    const char* m_name;
    const Containers::IConstNamedAttributes& m_attributes;
};

} // namespace

CDefineParser::CDefineParser(Core::IMessageLog* log) : m_log(log) {}

CDefineParser::~CDefineParser()
{
    Clear();
}

void CDefineParser::Log(int type, const Core::CCharString& text) const
{
    if (m_log != nullptr)
        m_log->Log(type, text.GetString(), 0);
}

const Containers::CNamedAttributes* CDefineParser::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const CMap::const_iterator found = m_definitions.find(name);
    return found != m_definitions.end() ? found->second : nullptr;
}

// Takes ownership of the definition in either case: it is stored, or deleted when the name is
// already present. The first definition wins here, so replacing one means removing it beforehand.
// The key is a private copy, which lets the caller's text go away.
bool CDefineParser::Insert(const char* name, Containers::CNamedAttributes* definition)
{
    if (m_definitions.find(name) != m_definitions.end())
    {
        delete definition;
        return false;
    }
    m_definitions.emplace(Core::CCharString::DuplicateText(name), definition);
    return true;
}

void CDefineParser::Define(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return;
    const CMap::iterator found = m_definitions.find(name);
    if (found == m_definitions.end())
    {
        AddDefinition(name, attributes);
        return;
    }
    // The key pointer is saved first because the iterator is invalid after erase, and the text is
    // freed only once no entry refers to it.
    const char* key = found->first;
    delete found->second;
    m_definitions.erase(found);
    delete[] key;
    AddDefinition(name, attributes);
    Core::CCharString text(name);
    text.Append(": this element has already been defined. The new definition overrides the previous one.");
    Log(Core::IMessageLog::kWarning, text);
}

void CDefineParser::AddDefinition(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return;
    const char* baseType = attributes.GetValue(kBaseType);
    if (baseType == nullptr)
    {
        Core::CCharString text(name);
        text.Append(": invalid definition, the mandatory 'base_type' attribute is not defined");
        Log(Core::IMessageLog::kError, text);
        return;
    }
    // An element based on itself would never lead to another type.
    if (std::strcmp(baseType, name) == 0)
    {
        Core::CCharString text(name);
        text.Append(": base_type cannot be the same as the defined element name.");
        Log(Core::IMessageLog::kError, text);
        return;
    }
    Insert(name, new Containers::CNamedAttributes(attributes));
}

const char* CDefineParser::ApplyDefinition(const char* name, Containers::INamedAttributes& attributes) const
{
    const Containers::CNamedAttributes* definition = Find(name);
    if (definition == nullptr)
        return nullptr;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(definition->CreateNamesIterator());
    for (names->GoFirst(); !names->IsEnd(); names->GoNext())
    {
        const char* attribute = names->GetValue();
        // Attributes set on the element take precedence. With a definition of width 5 and height
        // 3, an element with width 7 keeps 7 and gains height 3.
        if (attributes.GetValue(attribute) == nullptr)
            attributes.SetValue(attribute, definition->GetValue(attribute));
    }
    // Read from the definition, not from the element, whose base_type may stem from an earlier
    // step. If A is based on B and B on C, applying A sets base_type to B; applying B then leaves
    // that in place but returns C. Each call resolves one level.
    return definition->GetValue(kBaseType);
}

const char* CDefineParser::GetBaseType(const char* name) const
{
    const Containers::CNamedAttributes* definition = Find(name);
    return definition != nullptr ? definition->GetValue(kBaseType) : nullptr;
}

void CDefineParser::Undefine(const char* name)
{
    if (name == nullptr)
        return;
    const CMap::iterator found = m_definitions.find(name);
    if (found == m_definitions.end())
        return;
    const char* key = found->first;
    delete found->second;
    m_definitions.erase(found);
    delete[] key;
}

void CDefineParser::Clear()
{
    for (CMap::value_type& entry : m_definitions)
    {
        // The keys are freed while still in the map, so nothing may look up a name until clear has
        // dropped the entries.
        delete entry.second;
        delete[] entry.first;
    }
    m_definitions.clear();
}

bool CDefineParser::Serialize(Serialization::IWriteDataStream& stream) const
{
    const std::int32_t count = static_cast<std::int32_t>(m_definitions.size());
    bool ok = stream.WriteInt32("itemsCount", count);
    int index = 0;
    Core::CCharString key;
    for (const CMap::value_type& entry : m_definitions)
    {
        // Entries are keyed by their running number, and DeSerialize rebuilds the same keys from
        // the stored count.
        Serialization::MakeListItemKey("item", index, key);
        if (!stream.WriteObject(key.GetString(), CDefinitionWriter(entry.first, *entry.second)))
            return false;
        ++index;
    }
    return ok;
}

bool CDefineParser::DeSerialize(const Serialization::IReadDataStream& stream)
{
    std::int32_t count = 0;
    if (!stream.ReadInt32("itemsCount", count))
        return false;
    Core::CCharString key;
    for (std::int32_t i = 0; i < count; ++i)
    {
        std::unique_ptr<Containers::CNamedAttributes> attributes(new Containers::CNamedAttributes);
        Serialization::CSerializableNamedAttributes value(*attributes);
        // The pair reads the name itself and passes the value on to the attribute set made above,
        // so that set must stay alive until the read is done.
        Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> pair("", &value);
        Serialization::MakeListItemKey("item", i, key);
        if (!stream.ReadObject(key.GetString(), pair))
            return false;
        // Insert takes over the released set. An entry without a name is skipped, and its set is
        // freed by the unique_ptr. Entries inserted before a failed read stay in the table.
        if (pair.GetName().GetLength() > 0)
            Insert(pair.GetName().GetString(), attributes.release());
    }
    return true;
}

} // namespace AppEngine
} // namespace Tavrel

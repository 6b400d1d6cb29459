/*
 * Stores name/value texts in a hash map and turns the stored texts into numbers, colours, paths
 * and expanded strings. The map holds bare key pointers, so whoever adds an entry allocates its
 * name and whoever removes one frees it, after the map has let go of it. Copying goes through the
 * interface's paired iterators and the ordinary setter, so any implementation can be a source. The
 * conversion helpers keep no state: each looks a text up by name and falls back to the caller's
 * default or null when it is absent.
 */
#include "foundation/containers/NamedAttributes.h"

#include "foundation/system/FilePath.h"

#include <cstdlib>
#include <cstring>
#include "foundation/core/ClassicLocale.h"

namespace Tavrel {
namespace Containers {

namespace {

// The map starts at the first bucket count of its prime list above this.
const std::size_t kInitialBuckets = 10;

typedef TStdConstValueIterator<const char*, CNamedAttributes::CMap, CFirstAdapt> CNamesIterator;
typedef TStdConstValueIterator<const char*, CNamedAttributes::CMap, CSecondAdapt> CValuesIterator;

char* CopyName(const char* name)
{
    // The extra byte carries the terminating zero, so memcpy copies it along with the name.
    const std::size_t size = std::strlen(name) + 1;
    char* copy = new char[size];
    std::memcpy(copy, name, size);
    return copy;
}

// strtod in the classic locale; the number of characters consumed.
int ParseClassicDouble(const char* text, double& result)
{
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const double value = Core::StrToDoubleClassic(text, &end);
    // For "12px" the end pointer stops at 'p', so 2 is returned and the result is 12. With 0
    // consumed, the result keeps the caller's value.
    const int consumed = static_cast<int>(end - text);
    if (consumed > 0)
        result = value;
    return consumed;
}

} // namespace

// ---------------------------------------------------------------------------
// CNamedAttributes

CNamedAttributes::CNamedAttributes() : m_map(kInitialBuckets)
{
    m_map.max_load_factor(CoreUtilities::kMaxLoadFactor);
}

// The delegated constructor has finished by the time CopyFrom runs, so if copying throws, the
// destructor still frees the names stored so far.
CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& other) : CNamedAttributes()
{
    CopyFrom(other);
}

// The constructor from the interface does not count as a copy constructor. The implicit one would
// copy the key pointers, and two destructors would then free the same names.
CNamedAttributes::CNamedAttributes(const CNamedAttributes& other)
    : CNamedAttributes()
{
    CopyFrom(other);
}

CNamedAttributes::~CNamedAttributes()
{
    Clear();
}

CNamedAttributes& CNamedAttributes::operator=(const IConstNamedAttributes& other)
{
    // Clearing first would empty the source if it were this same object. The cast brings both
    // sides to the same base type for the address comparison.
    if (&other != static_cast<const IConstNamedAttributes*>(this))
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& other)
{
    // The cast selects the interface overload; without it this operator would call itself forever.
    return operator=(static_cast<const IConstNamedAttributes&>(other));
}

const char* CNamedAttributes::GetValue(const char* name) const
{
    if (name == nullptr || m_map.empty())
        return nullptr;
    const CMap::const_iterator found = m_map.find(name);
    return found != m_map.end() ? found->second.GetString() : nullptr;
}

IConstValueIterator<const char*>* CNamedAttributes::CreateNamesIterator() const
{
    // The iterator refers to the map itself, not to a snapshot, so this set must outlive it.
    return new CNamesIterator(m_map);
}

IConstValueIterator<const char*>* CNamedAttributes::CreateValuesIterator() const
{
    return new CValuesIterator(m_map);
}

void CNamedAttributes::SetValue(const char* name, const char* value)
{
    if (name == nullptr)
        return;
    const char* text = value != nullptr ? value : "";
    const CMap::iterator found = m_map.find(name);
    if (found != m_map.end())
    {
        // The entry keeps its key, so no name is allocated and iterators over the map stay valid.
        found->second.Assign(text, false);
        return;
    }
    if (name[0] == '\0')
        return;
    // The map stores only the pointer, so the key must be a private copy that does not depend on
    // the caller's buffer.
    char* key = CopyName(name);
    m_map.emplace(key, Core::CCharString(text));
}

void CNamedAttributes::RemoveValue(const char* name)
{
    if (name == nullptr || m_map.empty())
        return;
    const CMap::iterator found = m_map.find(name);
    if (found == m_map.end())
        return;
    // Save the pointer before the entry goes, and free the name only after the erase, so the map
    // never holds a key to freed memory.
    const char* key = found->first;
    m_map.erase(found);
    delete[] key;
}

void CNamedAttributes::Clear()
{
    for (CMap::iterator entry = m_map.begin(); entry != m_map.end();)
    {
        const char* key = entry->first;
        // Erase returns the following entry, which keeps the loop going although the current
        // iterator is no longer valid.
        entry = m_map.erase(entry);
        delete[] key;
    }
}

int CNamedAttributes::GetCount() const
{
    return static_cast<int>(m_map.size());
}

void CNamedAttributes::CopyFrom(const IConstNamedAttributes& other)
{
    // Names and values come from two separate iterators advanced in step, so pairs match only
    // because both walk the entries in the same order.
    IConstValueIterator<const char*>* names = other.CreateNamesIterator();
    IConstValueIterator<const char*>* values = other.CreateValuesIterator();
    if (names != nullptr && values != nullptr)
    {
        names->GoFirst();
        values->GoFirst();
        for (; !names->IsEnd() && !values->IsEnd(); names->GoNext(), values->GoNext())
            SetValue(names->GetValue(), values->GetValue());
    }
    delete names;
    delete values;
}

// ---------------------------------------------------------------------------
// CNamedAttributesUtilities

bool CNamedAttributesUtilities::IsValueEqual(const IConstNamedAttributes& attributes, const char* name,
                                             const char* text)
{
    const char* value = attributes.GetValue(name);
    // An absent name does not equal "", because only a stored empty text gives a non-null value.
    return value != nullptr && text != nullptr && std::strcmp(value, text) == 0;
}

double CNamedAttributesUtilities::GetDouble(const IConstNamedAttributes& attributes, const char* name,
                                            double defaultValue)
{
    double result = defaultValue;
    if (ParseClassicDouble(attributes.GetValue(name), result) == 0)
        return defaultValue;
    return result;
}

float CNamedAttributesUtilities::GetFloat(const IConstNamedAttributes& attributes, const char* name,
                                          float defaultValue)
{
    double result = 0.0;
    if (ParseClassicDouble(attributes.GetValue(name), result) == 0)
        return defaultValue;
    return static_cast<float>(result);
}

int CNamedAttributesUtilities::GetInt(const IConstNamedAttributes& attributes, const char* name,
                                      int defaultValue)
{
    int result = defaultValue;
    if (Core::CCharString::ParseInteger(attributes.GetValue(name), result, 10) == 0)
        return defaultValue;
    return result;
}

Graphics::CColor CNamedAttributesUtilities::GetColor(const IConstNamedAttributes& attributes, const char* name,
                                                     const Graphics::CColor& defaultValue)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return defaultValue;
    const char* hash = std::strchr(value, '#');
    if (hash == nullptr)
        return defaultValue;
    // "#FF8000" gives 0xFF8000, split by the shifts into 255, 128 and 0. Digits above the lowest
    // six are masked off, and a '#' without hexadecimal digits reads as 0.
    const unsigned long n = std::strtoul(hash + 1, nullptr, 16);
    return Graphics::CColor(static_cast<std::uint8_t>((n >> 16) & 0xFF), static_cast<std::uint8_t>((n >> 8) & 0xFF),
                            static_cast<std::uint8_t>(n & 0xFF));
}

char* CNamedAttributesUtilities::GetPath(const IConstNamedAttributes& attributes, const char* name,
                                         const char* basePath)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return nullptr;
    System::CFilePath path(value);
    path.Normalize();
    // Without a base, a relative path is returned relative, merely normalised.
    if (!path.IsAbsolute() && basePath != nullptr && basePath[0] != '\0')
    {
        System::CFilePath joined(basePath);
        joined.Append(path.GetString());
        joined.Normalize();
        return joined.Duplicate();
    }
    return path.Duplicate();
}

// Scans the unchanged source and builds the result separately, so inserted values are not searched
// for further variables. With x=1 and y=2, "$x$y$" becomes "12": the middle delimiter closes x and
// opens y.
bool CNamedAttributesUtilities::ReplaceVariables(const IConstNamedAttributes& attributes, Core::CCharString& text,
                                                 char delimiter)
{
    int current = text.Find(delimiter, 0);
    if (current < 0 || delimiter == '\0')
        return false;

    const char* source = text.GetString();
    const int length = text.GetLength();
    Core::CCharString output;
    Core::CCharString variable;
    int copiedUpTo = 0; // end of the last replacement
    bool replaced = false;
    for (;;)
    {
        const int next = text.Find(delimiter, current + 1);
        if (next < 0 || next >= length)
            break;
        variable.Assign("", false);
        variable.Append(source + current + 1, next - current - 1, false);
        const char* value = attributes.GetValue(variable.GetString());
        if (value != nullptr)
        {
            // A variable that opens on the closing delimiter of the previous
            // one has nothing in between to copy.
            if (current > copiedUpTo)
                output.Append(source + copiedUpTo, current - copiedUpTo, false);
            output.Append(value, false);
            // Text is copied only up to a successful replacement, so unknown names stay in place
            // with their delimiters. In "5$ or $x$" the name " or " has no value; when x is found,
            // "5$ or " is copied whole.
            copiedUpTo = next + 1;
            replaced = true;
        }
        // A closing delimiter may open the next variable.
        current = next;
    }
    if (!replaced)
        return false;
    output.Append(source + copiedUpTo, false);
    // Assigned last, because source points into this text during the scan.
    text.Assign(output, false);
    return true;
}

bool CNamedAttributesUtilities::ReplaceVariablesInValues(const IConstNamedAttributes& attributes,
                                                         INamedAttributes& target, char delimiter)
{
    bool changed = false;
    IConstValueIterator<const char*>* names = target.CreateNamesIterator();
    if (names == nullptr)
        return false;
    Core::CCharString value;
    for (names->GoFirst(); !names->IsEnd(); names->GoNext())
    {
        const char* name = names->GetValue();
        value.Assign(target.GetValue(name), false);
        if (ReplaceVariables(attributes, value, delimiter))
        {
            // The name already exists in the target, so a CNamedAttributes only assigns its value
            // and the running iterator stays valid.
            target.SetValue(name, value.GetString());
            changed = true;
        }
    }
    delete names;
    return changed;
}

} // namespace Containers
} // namespace Tavrel

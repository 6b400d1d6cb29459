#pragma once

// Named attributes: a table of names and text values.
//
// The attributes of an XML element, the options of a skin element, the
// defines of the skin pre-processor and similar name/value sets travel as one
// CNamedAttributes and are read through IConstNamedAttributes. Names are
// case-sensitive and never empty; values are texts ("" for an empty value).
//
// CNamedAttributesUtilities turns attribute texts into numbers (classic "C"
// locale whatever the process locale), colours ("#RRGGBB") and paths, and
// replaces variables written between two delimiters ("$name$") in texts.

#include "foundation/containers/Containers.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Color.h"
#include "foundation/core/StringHash.h"

#include <boost/unordered_map.hpp>

namespace Tavrel {
namespace Containers {

class IConstNamedAttributes
{
public:
    // The value's text, or null when the name is null or not stored.
    virtual const char* GetValue(const char* name) const = 0;
    // New iterators (the caller deletes them) that start at end; GoFirst
    // moves them to the first entry. Both walk the entries in the same order.
    virtual IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
    virtual IConstValueIterator<const char*>* CreateValuesIterator() const = 0;
    virtual ~IConstNamedAttributes() = default;
};

class INamedAttributes : public virtual IConstNamedAttributes
{
public:
    virtual void SetValue(const char* name, const char* value) = 0;
    virtual void RemoveValue(const char* name) = 0;
    virtual void Clear() = 0;
    virtual int GetCount() const = 0;
};

// Yields the first (the name) or the second (the value's text) of a map entry.
struct CFirstAdapt
{
    template <class Entry>
    static const char* Get(const Entry& entry) { return entry.first; }
};

struct CSecondAdapt
{
    template <class Entry>
    static const char* Get(const Entry& entry) { return entry.second.GetString(); }
};

// An iterator over the entries of a map, in the map's own order. Adding or
// removing entries while it walks is not allowed; assigning new values to
// existing entries is.
template <class T, class Map, class Adapter>
class TStdConstValueIterator : public virtual IConstValueIterator<T>
{
public:
    explicit TStdConstValueIterator(const Map& map) : m_map(map), m_current(map.end()), m_atEnd(true) {}

    bool IsEnd() const override { return m_atEnd; }
    void Reset() override
    {
        m_current = m_map.end();
        m_atEnd = true;
    }
    void GoFirst() override
    {
        m_current = m_map.begin();
        m_atEnd = m_current == m_map.end();
    }
    void GoNext() override
    {
        if (m_atEnd)
            return;
        ++m_current;
        m_atEnd = m_current == m_map.end();
    }
    T GetValue() const override { return m_atEnd ? T() : Adapter::Get(*m_current); }

private:
    const Map& m_map;
    typename Map::const_iterator m_current;
    bool m_atEnd;
};

class CNamedAttributes : public virtual INamedAttributes
{
public:
    // Keys are new[] copies of the names, owned by the set.
    typedef boost::unordered_map<const char*, Core::CCharString, CoreUtilities::CCharHash,
                                 CoreUtilities::CCharEquals>
        CMap;

    CNamedAttributes();
    CNamedAttributes(const IConstNamedAttributes& other);
    CNamedAttributes(const CNamedAttributes& other);
    ~CNamedAttributes() override;

    // Clear, then CopyFrom.
    CNamedAttributes& operator=(const IConstNamedAttributes& other);
    CNamedAttributes& operator=(const CNamedAttributes& other);

    const char* GetValue(const char* name) const override;
    IConstValueIterator<const char*>* CreateNamesIterator() const override;
    IConstValueIterator<const char*>* CreateValuesIterator() const override;

    // A null name does nothing; an empty name is never stored; a null value
    // stores the empty text.
    void SetValue(const char* name, const char* value) override;
    void RemoveValue(const char* name) override;
    void Clear() override;
    int GetCount() const override;

    // Sets every pair of `other` into this set; existing entries are kept or
    // overwritten, none is removed.
    void CopyFrom(const IConstNamedAttributes& other);

private:
    CMap m_map;
};

class CNamedAttributesUtilities
{
public:
    // The name is present and its value equals `text`.
    static bool IsValueEqual(const IConstNamedAttributes& attributes, const char* name, const char* text);
    // The value read as a number from its start in the classic "C" locale
    // ('12px' gives 12); `defaultValue` when absent or not a number.
    static double GetDouble(const IConstNamedAttributes& attributes, const char* name, double defaultValue);
    static float GetFloat(const IConstNamedAttributes& attributes, const char* name, float defaultValue);
    // Base 10 ('0x10' gives 0).
    static int GetInt(const IConstNamedAttributes& attributes, const char* name, int defaultValue);
    // A value with a "#" reads the hexadecimal number after it as 0xRRGGBB;
    // anything else gives `defaultValue`.
    static Graphics::CColor GetColor(const IConstNamedAttributes& attributes, const char* name,
                                     const Graphics::CColor& defaultValue);
    // Null when absent. The value normalised as a path; a relative one is put
    // after `basePath` (when there is one) and normalised. new[] text that the
    // caller frees with delete[].
    static char* GetPath(const IConstNamedAttributes& attributes, const char* name, const char* basePath);
    // Replaces every "<delimiter>name<delimiter>" whose name has a value in
    // `attributes`; true when at least one was replaced (`text` then holds the
    // result), false with `text` unchanged otherwise.
    static bool ReplaceVariables(const IConstNamedAttributes& attributes, Core::CCharString& text,
                                 char delimiter);
    // ReplaceVariables on every value of `target`; true when a value changed.
    static bool ReplaceVariablesInValues(const IConstNamedAttributes& attributes, INamedAttributes& target,
                                         char delimiter);
};

} // namespace Containers
} // namespace Tavrel

/*
 * Keeps a set of ids in two containers: plain ids as heap copies in a hash set keyed by their
 * text, and wildcard ids as strings in an ordered set. Adding cuts an id at its separators and
 * stores the prefixes too, a lookup tries the hash set before it walks the patterns, and
 * enumeration feeds both containers to the target's AddId.
 */
#include "SkinEngine/reader/SkinModelExposure.h"

#include <cstring>

namespace Tavrel {
namespace AppEngine {

CSkinModelExposure::CSkinModelExposure()
{
    m_ids.max_load_factor(CoreUtilities::kMaxLoadFactor);
}

CSkinModelExposure::~CSkinModelExposure()
{
    Clear();
}

void CSkinModelExposure::Store(const char* id, int count)
{
    if (count <= 0)
        return;
    Core::CCharString text;
    text.Append(id, count);
    if (Core::CCharString::IsWildcardPattern(text.GetString()))
    {
        m_patterns.insert(text);
        return;
    }
    if (m_ids.find(text.GetString()) != m_ids.end())
        return;
    // The set takes over the detached buffer and Clear deletes it. The duplicate check has to come
    // first, since a refused insert would leak the buffer.
    m_ids.insert(text.Detach());
}

void CSkinModelExposure::AddId(const char* id)
{
    if (id == nullptr)
        return;
    const int length = static_cast<int>(std::strlen(id));
    // Every prefix that ends before a '.' or a '[', then the whole id. An
    // empty prefix (a leading separator) is no id.
    for (int i = 0; i < length; ++i)
    {
        if (id[i] == '.' || id[i] == '[')
            Store(id, i);
    }
    Store(id, length);
}

bool CSkinModelExposure::Contains(const char* id) const
{
    if (id == nullptr)
        return false;
    if (!m_ids.empty() && m_ids.find(id) != m_ids.end())
        return true;
    for (const Core::CCharString& pattern : m_patterns)
    {
        if (Core::CCharString::MatchWildcard(id, pattern.GetString(), true))
            return true;
    }
    return false;
}

void CSkinModelExposure::EnumerateIds(ISkinModelExposure& target, const char* prefix, const char* newPrefix) const
{
    // Adding to the hash set while walking it could rehash it and invalidate the iterator.
    if (&target == static_cast<const ISkinModelExposure*>(this))
        return;
    Core::CCharString dotted;
    if (prefix != nullptr && *prefix != 0)
    {
        dotted.Append(prefix);
        dotted.Append(".");
    }
    const int dottedLength = dotted.GetLength();
    Core::CCharString renamed;
    auto hand = [&](const char* id) {
        if (dottedLength == 0 || std::strncmp(id, dotted.GetString(), dottedLength) != 0)
        {
            target.AddId(id);
            return;
        }
        if (newPrefix != nullptr)
        {
            renamed = newPrefix;
            // The length counts the dot. With prefix "a" and id "a.b" it is 2, so new prefix "x"
            // plus the text from offset 1 gives "x.b".
            renamed.Append(id + dottedLength - 1);
        }
        else
            renamed = id + dottedLength;
        target.AddId(renamed.GetString());
    };
    for (const char* id : m_ids)
        hand(id);
    for (const Core::CCharString& pattern : m_patterns)
        hand(pattern.GetString());
}

void CSkinModelExposure::Clear()
{
    for (const char* id : m_ids)
        delete[] id;
    m_ids.clear();
    m_patterns.clear();
}

} // namespace AppEngine
} // namespace Tavrel

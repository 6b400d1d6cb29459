#include "foundation/core/CharString.h"
#include "foundation/core/ClassicLocale.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tavrel {
namespace Core {

namespace {

const char kEmptyText[1] = {'\0'};

int Length(const char* text) { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }

} // namespace

// ---------------------------------------------------------------------------
// Construction, assignment, hand-over

CCharString::CCharString(const char* text)
{
    Assign(text, true);
}

CCharString::CCharString(char* text, bool attach)
{
    if (attach)
        Attach(text);
    else
        Assign(text, true);
}

CCharString::CCharString(const CCharString& other)
{
    Assign(other.GetString(), true);
}

CCharString& CCharString::operator=(const CCharString& other)
{
    Assign(other, true);
    return *this;
}

CCharString& CCharString::operator=(const char* text)
{
    Assign(text, true);
    return *this;
}

void CCharString::Assign(const char* text, bool allowShrink)
{
    if (text == nullptr)
    {
        EmptyAndFree();
        return;
    }
    SetText(text, Length(text), allowShrink);
}

void CCharString::Assign(const CCharString& other, bool allowShrink)
{
    if (&other == this)
        return;
    Assign(other.GetString(), allowShrink);
}

void CCharString::Attach(char* buffer)
{
    const int size = buffer != nullptr ? Length(buffer) + 1 : 0;
    m_storage.AdoptArray(buffer, size, size);
}

char* CCharString::Detach()
{
    return m_storage.ReleaseArray();
}

char* CCharString::Duplicate() const
{
    const int size = m_storage.GetSize();
    if (size < 2)
    {
        char* copy = new char[1];
        copy[0] = '\0';
        return copy;
    }
    char* copy = new char[size];
    std::memcpy(copy, m_storage.GetData(), static_cast<size_t>(size));
    return copy;
}

void CCharString::Reserve(int count, bool allowShrink)
{
    const int oldSize = m_storage.GetSize();
    // Never reserve less than the text held, so that no shrink loses it.
    const int length = GetLength();
    if (count < length)
        count = length;
    m_storage.SetSize(count + 1, allowShrink);
    m_storage.SetSize(oldSize == 0 ? 1 : oldSize, false);
    if (oldSize < 2)
        m_storage[0] = '\0';
}

void CCharString::Clear(bool allowShrink)
{
    if (allowShrink && m_storage.GetCapacity() >= 2)
        m_storage.AdoptArray(nullptr, 0, 0);
    else
        m_storage.SetSize(0, false);
}

void CCharString::EmptyAndFree()
{
    Clear(true);
}

bool CCharString::IsInBuffer(const char* pointer) const
{
    const char* data = m_storage.GetData();
    return data != nullptr && pointer >= data && pointer < data + m_storage.GetCapacity();
}

void CCharString::SetText(const char* bytes, int count, bool allowShrink)
{
    if (count < 0)
        count = 0;
    if (IsInBuffer(bytes))
    {
        // Part of our own text: the bytes move to the front of the buffer
        // first, so that a reallocation keeps them.
        char* data = m_storage.GetData();
        std::memmove(data, bytes, static_cast<size_t>(count));
        const int keep = count < m_storage.GetSize() ? count : m_storage.GetSize();
        m_storage.SetSize(keep, false);
        m_storage.SetSize(count + 1, allowShrink);
    }
    else
    {
        // The old content is not needed: drop it before resizing so that a
        // reallocation copies nothing.
        m_storage.SetSize(0, false);
        m_storage.SetSize(count + 1, allowShrink);
        if (count > 0)
            std::memcpy(m_storage.GetData(), bytes, static_cast<size_t>(count));
    }
    m_storage[count] = '\0';
}

// ---------------------------------------------------------------------------
// Access

const char* CCharString::GetString() const
{
    return m_storage.GetSize() < 2 ? kEmptyText : m_storage.GetData();
}

int CCharString::GetLength() const
{
    const int size = m_storage.GetSize();
    return size > 0 ? size - 1 : 0;
}

const char* CCharString::GetCharPointer(int index) const
{
    if (index < 0 || index > GetLength())
        return nullptr;
    return GetString() + index;
}

// ---------------------------------------------------------------------------
// Comparison

bool CCharString::operator==(const CCharString& other) const
{
    return std::strcmp(GetString(), other.GetString()) == 0;
}

bool CCharString::operator==(const char* text) const
{
    return std::strcmp(GetString(), text != nullptr ? text : "") == 0;
}

bool CCharString::operator<(const CCharString& other) const
{
    return std::strcmp(GetString(), other.GetString()) < 0;
}

// ---------------------------------------------------------------------------
// Editing

void CCharString::Append(const char* text, bool allowShrink)
{
    if (text == nullptr || text[0] == '\0')
        return;
    Append(text, Length(text), allowShrink);
}

void CCharString::Append(const CCharString& other, bool allowShrink)
{
    Append(other.GetString(), allowShrink);
}

void CCharString::Append(const char* bytes, int count, bool allowShrink)
{
    if (count < 0 || (bytes == nullptr && count > 0))
        return;
    const int length = GetLength();
    if (count > 0 && IsInBuffer(bytes))
    {
        // Appending (a part of) our own text: it may move when the buffer
        // grows, so go by its offset.
        const long offset = bytes - m_storage.GetData();
        m_storage.SetSize(length + count + 1, allowShrink);
        std::memmove(m_storage.GetData() + length, m_storage.GetData() + offset, static_cast<size_t>(count));
    }
    else
    {
        m_storage.SetSize(length + count + 1, allowShrink);
        if (count > 0)
            std::memcpy(m_storage.GetData() + length, bytes, static_cast<size_t>(count));
    }
    m_storage[length + count] = '\0';
}

void CCharString::Insert(const char* text, int index)
{
    const int length = GetLength();
    if (text == nullptr || index < 0 || index > length)
        return;
    const int count = Length(text);
    if (count == 0)
        return;
    if (IsInBuffer(text))
    {
        CCharString copy(text);
        Insert(copy.GetString(), index);
        return;
    }
    m_storage.SetSize(length + count + 1, false);
    char* data = m_storage.GetData();
    std::memmove(data + index + count, data + index, static_cast<size_t>(length - index));
    std::memcpy(data + index, text, static_cast<size_t>(count));
    data[length + count] = '\0';
}

void CCharString::Truncate(int count, bool allowShrink)
{
    if (count < 0)
        count = 0;
    if (count >= GetLength())
        return;
    m_storage.SetSize(count + 1, allowShrink);
    m_storage[count] = '\0';
}

void CCharString::AssignLeft(const char* source, int count, bool allowShrink)
{
    const int length = Length(source);
    if (count > length)
        count = length;
    if (count < 1)
    {
        EmptyAndFree();
        return;
    }
    SetText(source, count, allowShrink);
}

void CCharString::AssignSubString(const char* source, int start, int end, bool allowShrink)
{
    const int length = Length(source);
    if (start < 0)
        start = 0;
    if (start >= length)
    {
        EmptyAndFree();
        return;
    }
    if (end == -1 || end >= length)
        end = length - 1;
    if (end < start)
    {
        Clear(allowShrink);
        return;
    }
    SetText(source + start, end - start + 1, allowShrink);
}

void CCharString::GetSubString(int start, int end, CCharString& target) const
{
    target.AssignSubString(GetString(), start, end, false);
}

int CCharString::Replace(const char* pattern, const char* replacement)
{
    if (pattern == nullptr || pattern[0] == '\0')
        return 0;
    const int count = Count(pattern);
    if (count == 0)
        return 0;
    if (replacement == nullptr)
        replacement = "";
    const int patternLength = Length(pattern);
    const int replacementLength = Length(replacement);
    const int newLength = GetLength() + (replacementLength - patternLength) * count;
    if (newLength <= 0)
    {
        EmptyAndFree();
        return count;
    }

    char* buffer = new char[newLength + 1];
    char* out = buffer;
    const char* text = GetString();
    const char* end = text + GetLength();
    const char* cursor = text;
    while (cursor < end)
    {
        const char* found = std::strstr(cursor, pattern);
        if (found == nullptr)
            break;
        std::memcpy(out, cursor, static_cast<size_t>(found - cursor));
        out += found - cursor;
        std::memcpy(out, replacement, static_cast<size_t>(replacementLength));
        out += replacementLength;
        cursor = found + patternLength;
    }
    std::memcpy(out, cursor, static_cast<size_t>(end - cursor) + 1);
    m_storage.AdoptArray(buffer, newLength + 1, newLength + 1);
    return count;
}

void CCharString::ToLower()
{
    if (m_storage.GetSize() >= 2)
        ToLower(m_storage.GetData());
}

void CCharString::ToUpper()
{
    if (m_storage.GetSize() >= 2)
        ToUpper(m_storage.GetData());
}

void CCharString::Format(const char* format, ...)
{
    if (format == nullptr)
        format = "";
    // Numbers come out with a "." whatever locale the host has set.
    const CClassicLocaleScope classicLocale;
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);

    // First into the room we have; when the result does not fit, grow to its
    // full length and format again.
    const int capacity = m_storage.GetCapacity();
    const int needed = capacity > 0 ? std::vsnprintf(m_storage.GetData(), static_cast<size_t>(capacity), format, arguments)
                                    : std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (needed < 0)
    {
        va_end(again);
        Clear(false);
        return;
    }
    if (needed + 1 > capacity)
    {
        m_storage.SetSize(0, false);
        m_storage.SetSize(needed + 1, false);
        std::vsnprintf(m_storage.GetData(), static_cast<size_t>(needed) + 1, format, again);
    }
    else
        m_storage.SetSize(needed + 1, false);
    va_end(again);
}

// ---------------------------------------------------------------------------
// Search

int CCharString::Find(char character, int start) const
{
    return FindChar(GetString(), character, start);
}

int CCharString::Find(const char* text, int start) const
{
    return FindText(GetString(), text, start);
}

int CCharString::FindOneOf(const char* characters, int start) const
{
    if (characters == nullptr || start >= m_storage.GetSize())
        return -1;
    if (start < 0)
        start = 0;
    return static_cast<int>(std::strcspn(GetString() + start, characters));
}

int CCharString::ReverseFind(char character, int start) const
{
    const int length = GetLength();
    if (start < 0 || start > length)
        start = length;
    const char* text = GetString();
    for (int i = start; i >= 0; --i)
        if (text[i] == character)
            return i;
    return -1;
}

int CCharString::Count(const char* text) const
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    const int patternLength = Length(text);
    int count = 0;
    const char* cursor = GetString();
    while ((cursor = std::strstr(cursor, text)) != nullptr)
    {
        ++count;
        cursor += patternLength;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Conversion

bool CCharString::ToInteger(int& result, int base) const
{
    return ParseInteger(GetString(), result, base) > 0;
}

bool CCharString::ToDouble(double& result) const
{
    return ParseDouble(GetString(), result) > 0;
}

} // namespace Core
} // namespace Tavrel

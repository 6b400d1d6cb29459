#pragma once

// CCharString: the framework's mutable, NUL-terminated 8-bit string.
//
// The stored size counts the terminating zero, so a text of n characters has
// size n + 1; a size below 2 is the empty string, and then GetString() answers
// a shared static empty text (never null, the buffer is not read). Buffers are
// new[] blocks that can be handed over in both directions (Attach, Detach,
// Duplicate). Operations that may make the buffer smaller take `allowShrink`;
// without it a string reused in a loop keeps its buffer.
//
// Source texts may lie inside the string's own buffer (self-assignment,
// appending a string to itself, assigning a part of its own text). The
// arguments of Format must not point into the string being formatted.

#include "foundation/core/DynamicVector.h"

namespace Tavrel {
namespace Core {

template <class A>
class TIArgCommand;

class CCharString
{
public:
    typedef TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier> CStorage;

    // Construction, assignment, hand-over --------------------------------
    CCharString() = default;
    CCharString(const char* text);
    // attach == true adopts the new[] block `text` itself.
    CCharString(char* text, bool attach);
    CCharString(const CCharString& other);
    ~CCharString() = default;

    CCharString& operator=(const CCharString& other);
    CCharString& operator=(const char* text);

    void Assign(const char* text, bool allowShrink = false);
    void Assign(const CCharString& other, bool allowShrink = false);

    void Attach(char* buffer);
    char* Detach();
    char* Duplicate() const;
    void Reserve(int count, bool allowShrink = false);
    void Clear(bool allowShrink = false);

    // Access ---------------------------------------------------------------
    const char* GetString() const;
    char* GetBuffer() { return m_storage.GetData(); }
    const char* GetBuffer() const { return m_storage.GetData(); }
    int GetLength() const;
    // Stored size (text length + 1, or 0) and allocated bytes.
    int GetSize() const { return m_storage.GetSize(); }
    int GetCapacity() const { return m_storage.GetCapacity(); }
    // The character at `index`; index == length gives the terminator; out of
    // range gives null.
    const char* GetCharPointer(int index) const;

    // Comparison (strcmp; a null C string counts as empty) ------------------
    bool operator==(const CCharString& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const CCharString& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator<(const CCharString& other) const;

    // Editing --------------------------------------------------------------
    void Append(const char* text, bool allowShrink = false);
    void Append(const CCharString& other, bool allowShrink = false);
    // Exactly `count` bytes (zero bytes included) and a terminator.
    void Append(const char* bytes, int count, bool allowShrink = false);
    void Insert(const char* text, int index);
    void Truncate(int count, bool allowShrink = false);
    void AssignLeft(const char* source, int count, bool allowShrink = false);
    void AssignLeft(const CCharString& source, int count, bool allowShrink = false)
    {
        AssignLeft(source.GetString(), count, allowShrink);
    }
    // Characters from `start` to `end` inclusive; end -1 means the last one.
    void AssignSubString(const char* source, int start, int end, bool allowShrink = false);
    void AssignSubString(const CCharString& source, int start, int end, bool allowShrink = false)
    {
        AssignSubString(source.GetString(), start, end, allowShrink);
    }
    void GetSubString(int start, int end, CCharString& target) const;
    int Replace(const char* pattern, const char* replacement);
    void ToLower();
    void ToUpper();
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Search (-1 when nothing is found) -------------------------------------
    int Find(char character, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int FindOneOf(const char* characters, int start = 0) const;
    int ReverseFind(char character, int start = -1) const;
    int Count(const char* text) const;

    // Conversion -----------------------------------------------------------
    bool ToInteger(int& result, int base = 10) const;
    bool ToDouble(double& result) const;

    // Splitting ------------------------------------------------------------
    // Calls `command` with each non-empty piece between separators, in order.
    void ForEachToken(char separator, TIArgCommand<const char*>& command) const;

    // Functions over plain C strings (null counts as empty unless stated) ----
    static int SafeLength(const char* text);
    // A new[] copy of `text` (the caller frees it with delete[]); null stays null.
    static char* DuplicateText(const char* text);
    // Replaces the new[] text `target` with a copy of `text`. The copy is made
    // before the old text is freed, so `text` may be the target's own text.
    static void ReplaceText(char*& target, const char* text);
    // strcmp equality; with a null argument true only when both are null.
    static bool AreEqual(const char* a, const char* b);
    static void CapitalizeFirst(char* text);
    static void ToUpper(char* text);
    static void ToLower(char* text);
    static int FindChar(const char* text, char character, int start);
    static int FindText(const char* text, const char* pattern, int start);
    static int FindOneOf(const char* text, const char* characters, int start);
    // A start below 1 or beyond the length searches the whole text.
    static int ReverseFindChar(const char* text, char character, int start);
    // Number of characters consumed (0 when none or for null).
    static int ParseInteger(const char* text, int& result, int base);
    static int ParseDouble(const char* text, double& result);
    static bool IsWildcardPattern(const char* text);
    // "*" matches any run of characters; text and pattern end at their
    // terminator or at `endCharacter`; without `caseSensitive` A-Z compare
    // as a-z.
    static bool MatchWildcard(const char* text, const char* pattern, bool caseSensitive = true,
                              char endCharacter = '\0');

protected:
    // Makes the text exactly `count` bytes from `bytes` (which may lie in
    // this string's buffer), terminated.
    void SetText(const char* bytes, int count, bool allowShrink);
    // Empties the string; frees a buffer of 2 bytes or more.
    void EmptyAndFree();
    bool IsInBuffer(const char* pointer) const;

private:
    CStorage m_storage;
};

} // namespace Core
} // namespace Tavrel

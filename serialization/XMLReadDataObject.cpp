/*
 * Reads XML text into a compact tree and answers data stream reads from one of its elements: plain
 * values come from attributes, nested objects from child elements, and character data is passed
 * over. A load copies the text, lets the parser check it and decode it in that copy, then binds
 * the stream to the root element through Finish, or unbinds it on a refusal. ReadObject hands its
 * callback a second stream that borrows the same tree and stands on a child element. Elements with
 * more than a few entries get a lookup index on first use, and a new load drops it together with
 * the tree. The write methods all answer false.
 */
#include "serialization/XMLReadDataObject.h"

#include "foundation/system/RegularFile.h"
#include "serialization/XMLCharacters.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Tavrel {
namespace Serialization {

using XmlCharacters::IsBlank;
using XmlCharacters::IsNameChar;
using XmlCharacters::IsNameStartChar;

// Each text is a predicate to be put after the name of a document. The two limits are spelled out
// in words here, so a change of kMaxXmlFileBytes or kMaxXmlDepth needs the matching text changed
// too.
const char* DescribeXmlRead(EXmlRead result)
{
    switch (result)
    {
    case EXmlRead::kRead:
        return "was read";
    case EXmlRead::kNotRegularFile:
        return "is not a regular file";
    case EXmlRead::kTooLarge:
        return "is larger than 64 MiB";
    case EXmlRead::kNotWellFormed:
        return "is not well-formed XML";
    case EXmlRead::kTooDeep:
        return "nests its elements too deep (more than 100 levels)";
    case EXmlRead::kNoElement:
        return "holds no XML element";
    case EXmlRead::kUnreadable:
        // Leaves the switch for the last return, which also serves a value that has no case of its
        // own.
        break;
    }
    return "cannot be read";
}

// ---------------------------------------------------------------------------
// The tree

// The document's elements and attributes over one copy of its text, in which
// names and values are decoded and terminated in place (a decoded value is
// never longer than its source).
class CXmlReadDataObject::CTree
{
public:
    // Both pointers lead into the tree's text copy. The name gets its terminating zero only at the
    // end of a successful parse, the value as soon as it is decoded.
    struct CAttribute
    {
        const char* name;
        const char* value;
    };
    // Links are indexes into the element list, -1 for none, so they stay valid while that list
    // grows. An element's attributes lie side by side, because its start tag is finished before
    // any child is parsed. In <a x="1" y="2"><b z="3"/></a>, a has firstAttribute 0,
    // attributeCount 2 and firstChild 1, while b has firstAttribute 2 and attributeCount 1.
    struct CElement
    {
        const char* name;
        int firstAttribute;
        int attributeCount;
        int firstChild;
        int nextSibling;
    };

    // The result, and for a refusal the offset in the text where it was
    // found.
    EXmlRead Parse(const char* source, std::size_t length, std::size_t& errorOffset);

    int GetRoot() const { return m_root; }
    const CElement& GetElement(int index) const { return m_elements[static_cast<std::size_t>(index)]; }
    const CAttribute& GetAttribute(int index) const { return m_attributes[static_cast<std::size_t>(index)]; }

private:
    class CParser;

    // Every name and value pointer of the tree leads into this buffer, so a pointer handed out by
    // a stream lives as long as the tree does.
    std::unique_ptr<char[]> m_text;
    std::vector<CAttribute> m_attributes;
    std::vector<CElement> m_elements;
    // Index of the first top-level element, -1 until one is met.
    int m_root = -1;
};

namespace {

// Appends the UTF-8 form of a code point; false for one no text holds.
bool AppendCodePoint(unsigned long code, char*& out)
{
    // Zero is refused because values end at their first zero byte, and D800 to DFFF are
    // surrogates, which UTF-8 does not encode. Nothing has been written at this point, so the
    // caller can keep the reference as plain text.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    // Picks the shortest of the four UTF-8 lengths. For example 0x20AC is below 0x10000 and
    // becomes three bytes: E0|2 = E2, 80|02 = 82, 80|2C = AC.
    if (code < 0x80)
    {
        *out++ = static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A character reference "&#N;" or "&#xH;" at `p` (before `end`): decoded to
// `out`, answering the byte after its ";"; null when it is none.
const char* DecodeCharacterReference(const char* p, const char* end, char*& out)
{
    // Only a lower-case "x" marks a hexadecimal reference; with "X" the letter fails as a decimal
    // digit and the reference is refused.
    const bool hex = p + 2 < end && p[2] == 'x';
    const char* digits = p + (hex ? 3 : 2);
    unsigned long code = 0;
    const char* q = digits;
    for (; q < end && *q != ';'; ++q)
    {
        const int digit = hex ? HexValue(*q) : (*q >= '0' && *q <= '9' ? *q - '0' : -1);
        // Testing the code before the next digit is added keeps it from overflowing: the largest
        // value that can arise is 0x10FFFF * 16 + 15 = 0x10FFFFFF, which fits in 32 bits. A final
        // value above 0x10FFFF is refused by AppendCodePoint.
        if (digit < 0 || code > 0x10FFFF)
            return nullptr;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    // Refuses a reference without a ";" and one without digits, as in "&#;".
    if (q == end || q == digits)
        return nullptr;
    char* written = out;
    if (!AppendCodePoint(code, written))
        return nullptr;
    out = written;
    return q + 1;
}

// The only named references that are decoded. The names leave out the "&" but keep the ";", so
// "&amp" without one does not match, and an entity declared in a DOCTYPE stays in the value as
// written.
const struct
{
    const char* name;
    std::size_t length;
    char value;
} kEntities[] = {{"amp;", 4, '&'}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"quot;", 5, '"'}, {"apos;", 5, '\''}};

// Decodes the attribute value [begin, end) in place and terminates it.
void DecodeValue(char* begin, char* end)
{
    // The write position never passes the read position, since every replacement is shorter than
    // its source. Output is not scanned again, so "&amp;lt;" gives "&lt;" and not "<".
    char* out = begin;
    const char* p = begin;
    while (p < end)
    {
        const char c = *p;
        if (c == '\r' || c == '\n')
        {
            // Any of "\r\n", "\n\r" and a lone line end is one line feed.
            const char other = c == '\r' ? '\n' : '\r';
            // The pair is taken in one step, so "\r\n\n" gives two line feeds and not three.
            p += p + 1 < end && p[1] == other ? 2 : 1;
            *out++ = '\n';
            continue;
        }
        if (c == '&')
        {
            if (p + 1 < end && p[1] == '#')
            {
                const char* next = DecodeCharacterReference(p, end, out);
                if (next != nullptr)
                {
                    p = next;
                    continue;
                }
            }
            else
            {
                bool found = false;
                for (const auto& entity : kEntities)
                {
                    if (static_cast<std::size_t>(end - p - 1) >= entity.length &&
                        std::memcmp(p + 1, entity.name, entity.length) == 0)
                    {
                        *out++ = entity.value;
                        // The extra one is for the "&", which the entity's length does not count.
                        p += entity.length + 1;
                        found = true;
                        break;
                    }
                }
                if (found)
                    continue;
            }
            // Not a reference: the "&" stands for itself.
        }
        *out++ = *p++;
    }
    *out = 0;
}

} // namespace

// One pass over the text with an explicit stack of open elements, so that no
// document, however nested, takes more than kMaxXmlDepth levels of it.
class CXmlReadDataObject::CTree::CParser
{
public:
    CParser(CTree& tree, char* text, std::size_t length) : m_tree(tree), m_begin(text), m_p(text), m_end(text + length)
    {
    }

    // Stops at the first refusal and leaves the read position where it was found, which GetOffset
    // then reports. Markup moves past one tag, comment or declaration at a time; the text between
    // them is skipped without being decoded or checked.
    EXmlRead Run()
    {
        // A byte order mark is no content.
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        while (m_p < m_end)
        {
            if (*m_p != '<')
            {
                // Text: passed over, inside elements and between them.
                const void* next = std::memchr(m_p, '<', static_cast<std::size_t>(m_end - m_p));
                m_p = next != nullptr ? static_cast<char*>(const_cast<void*>(next)) : m_end;
                continue;
            }
            const EXmlRead result = Markup();
            if (result != EXmlRead::kRead)
                return result;
        }
        // The text ended with elements still open. This is tested before the missing root, so an
        // unclosed document counts as malformed.
        if (!m_open.empty())
            return EXmlRead::kNotWellFormed;
        if (m_tree.m_root < 0)
            return EXmlRead::kNoElement;
        // Names can be terminated only now: the byte after a name may be the "=" or ">" that the
        // parser still had to read.
        Terminate();
        return EXmlRead::kRead;
    }

    std::size_t GetOffset() const { return static_cast<std::size_t>(m_p - m_begin); }

private:
    // An element whose end tag is still awaited. The name is kept as a view with its length,
    // because it has no terminating zero yet when the end tag is compared with it. lastChild is -1
    // until the first child arrives and lets the next one be linked without walking the siblings.
    struct COpen
    {
        int element;
        int lastChild;
        std::string_view name;
    };

    bool StartsWith(const char* text) const
    {
        const std::size_t length = std::strlen(text);
        return static_cast<std::size_t>(m_end - m_p) >= length && std::memcmp(m_p, text, length) == 0;
    }

    // Moves past the first `terminator` from `from` on; false when there is
    // none.
    bool SkipPast(const char* from, const char* terminator)
    {
        const std::string_view rest(from, static_cast<std::size_t>(m_end - from));
        const std::size_t found = rest.find(terminator);
        if (found == std::string_view::npos)
            return false;
        m_p = const_cast<char*>(from) + found + std::strlen(terminator);
        return true;
    }

    void SkipBlanks()
    {
        while (m_p < m_end && IsBlank(static_cast<unsigned char>(*m_p)))
            ++m_p;
    }

    // Answers an empty view, without moving, when no name starts here. The bytes are cast to
    // unsigned char because those of multi-byte characters may be negative as plain char.
    std::string_view Name()
    {
        char* start = m_p;
        if (m_p < m_end && IsNameStartChar(static_cast<unsigned char>(*m_p)))
            ++m_p;
        else
            return std::string_view();
        while (m_p < m_end && IsNameChar(static_cast<unsigned char>(*m_p)))
            ++m_p;
        return std::string_view(start, static_cast<std::size_t>(m_p - start));
    }

    EXmlRead Markup()
    {
        // Comments and CDATA sections must be tested before "<!", which begins both. The search
        // starts behind the opening mark, so "<!-->" does not close itself.
        if (StartsWith("<!--"))
            return SkipPast(m_p + 4, "-->") ? EXmlRead::kRead : EXmlRead::kNotWellFormed;
        if (StartsWith("<![CDATA["))
            return SkipPast(m_p + 9, "]]>") ? EXmlRead::kRead : EXmlRead::kNotWellFormed;
        if (StartsWith("<?"))
            return SkipPast(m_p + 2, "?>") ? EXmlRead::kRead : EXmlRead::kNotWellFormed;
        if (StartsWith("<!"))
            return Declaration();
        ++m_p;
        SkipBlanks();
        if (m_p < m_end && *m_p == '/')
            return EndTag();
        return StartTag();
    }

    // "<!DOCTYPE ...>" and the like, with an internal subset in brackets.
    EXmlRead Declaration()
    {
        // A ">" inside quotes or brackets does not end the declaration. In <!DOCTYPE a [<!ENTITY b
        // "]>">]> the quoted "]>" is passed over, the next ">" is met with brackets at 1, and only
        // the last one, after the "]", ends it.
        int brackets = 0;
        char quote = 0;
        for (char* q = m_p + 2; q < m_end; ++q)
        {
            if (quote != 0)
            {
                if (*q == quote)
                    quote = 0;
            }
            else if (*q == '"' || *q == '\'')
                quote = *q;
            else if (*q == '[')
                ++brackets;
            else if (*q == ']')
                --brackets;
            else if (*q == '>' && brackets <= 0)
            {
                m_p = q + 1;
                return EXmlRead::kRead;
            }
        }
        return EXmlRead::kNotWellFormed;
    }

    EXmlRead EndTag()
    {
        ++m_p;
        const std::string_view name = Name();
        SkipBlanks();
        // Tags must close in the reverse order of their opening: the name has to match the
        // innermost open element, so <a><b></a></b> is refused at "</a>".
        if (name.empty() || m_p >= m_end || *m_p != '>' || m_open.empty() || m_open.back().name != name)
            return EXmlRead::kNotWellFormed;
        ++m_p;
        m_open.pop_back();
        return EXmlRead::kRead;
    }

    EXmlRead StartTag()
    {
        const std::string_view name = Name();
        if (name.empty())
            return EXmlRead::kNotWellFormed;
        // With kMaxXmlDepth elements open the next start tag is refused, even one that would close
        // itself with "/>".
        if (static_cast<int>(m_open.size()) >= kMaxXmlDepth)
            return EXmlRead::kTooDeep;

        const int index = static_cast<int>(m_tree.m_elements.size());
        CElement element;
        element.name = name.data();
        element.firstAttribute = static_cast<int>(m_tree.m_attributes.size());
        element.attributeCount = 0;
        element.firstChild = -1;
        element.nextSibling = -1;
        m_tree.m_elements.push_back(element);
        m_nameLengths.push_back(name.size());
        // Must come before the element is put on the stack of open ones, or it would be linked as
        // its own child.
        Link(index);

        // The set holds the names of one element only; names left from the element before would be
        // taken for duplicates.
        m_seen.clear();
        for (;;)
        {
            SkipBlanks();
            if (m_p >= m_end)
                return EXmlRead::kNotWellFormed;
            if (*m_p == '>')
            {
                ++m_p;
                m_open.push_back({index, -1, name});
                return EXmlRead::kRead;
            }
            // An element closed by "/>" is not pushed, so it expects no end tag and what follows
            // becomes its sibling.
            if (*m_p == '/')
            {
                if (m_p + 1 >= m_end || m_p[1] != '>')
                    return EXmlRead::kNotWellFormed;
                m_p += 2;
                return EXmlRead::kRead;
            }
            const EXmlRead result = Attribute(index);
            if (result != EXmlRead::kRead)
                return result;
        }
    }

    EXmlRead Attribute(int element)
    {
        char* start = m_p;
        const std::string_view name = Name();
        if (name.empty())
            return EXmlRead::kNotWellFormed;
        SkipBlanks();
        if (m_p >= m_end || *m_p != '=')
            return EXmlRead::kNotWellFormed;
        ++m_p;
        SkipBlanks();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            return EXmlRead::kNotWellFormed;
        const char quote = *m_p++;
        char* value = m_p;
        // The closing quote is looked for in the raw text, before decoding, so a "&quot;" in the
        // value does not end it.
        void* close = std::memchr(value, quote, static_cast<std::size_t>(m_end - value));
        if (close == nullptr)
            return EXmlRead::kNotWellFormed;
        if (!Unique(element, name))
        {
            // Goes back to the name, so that the error line is that of the repeated attribute.
            m_p = start;
            return EXmlRead::kNotWellFormed;
        }
        char* valueEnd = static_cast<char*>(close);
        // May write its final zero over the closing quote, which has already been found and is
        // stepped over next.
        DecodeValue(value, valueEnd);
        m_p = valueEnd + 1;
        m_tree.m_attributes.push_back({name.data(), value});
        m_attributeNameLengths.push_back(name.size());
        ++m_tree.m_elements[static_cast<std::size_t>(element)].attributeCount;
        return EXmlRead::kRead;
    }

    // Whether no earlier attribute of the element has that name: a short
    // walk for a few attributes, a set of names beyond.
    bool Unique(int element, std::string_view name)
    {
        const CElement& owner = m_tree.m_elements[static_cast<std::size_t>(element)];
        const std::size_t first = static_cast<std::size_t>(owner.firstAttribute);
        const std::size_t count = static_cast<std::size_t>(owner.attributeCount);
        if (count < kWalkedAttributes)
        {
            for (std::size_t i = first; i < first + count; ++i)
                if (std::string_view(m_tree.m_attributes[i].name, m_attributeNameLengths[i]) == name)
                    return false;
            return true;
        }
        // Filled when the ninth attribute arrives, with the eight before it; from then on each
        // name costs one insertion, which fails for a duplicate.
        if (m_seen.empty())
            for (std::size_t i = first; i < first + count; ++i)
                m_seen.emplace(m_tree.m_attributes[i].name, m_attributeNameLengths[i]);
        return m_seen.insert(name).second;
    }

    // Hangs a new element under the innermost open one, as its first child or behind its last, so
    // siblings keep document order.
    void Link(int index)
    {
        if (m_open.empty())
        {
            // Later elements beside the first are passed over, as elsewhere.
            if (m_tree.m_root < 0)
                m_tree.m_root = index;
            return;
        }
        COpen& parent = m_open.back();
        if (parent.lastChild < 0)
            m_tree.m_elements[static_cast<std::size_t>(parent.element)].firstChild = index;
        else
            m_tree.m_elements[static_cast<std::size_t>(parent.lastChild)].nextSibling = index;
        parent.lastChild = index;
    }

    // Ends every name with a zero. The byte after a name is a blank, "=",
    // ">" or "/", which belongs to no name or value and is not read again.
    void Terminate()
    {
        for (std::size_t i = 0; i < m_tree.m_elements.size(); ++i)
            const_cast<char*>(m_tree.m_elements[i].name)[m_nameLengths[i]] = 0;
        for (std::size_t i = 0; i < m_tree.m_attributes.size(); ++i)
            const_cast<char*>(m_tree.m_attributes[i].name)[m_attributeNameLengths[i]] = 0;
    }

    static constexpr std::size_t kWalkedAttributes = 8;

    CTree& m_tree;
    char* m_begin;
    char* m_p;
    char* m_end;
    std::vector<COpen> m_open;
    // Lengths for the tree's elements and attributes, index for index. Each list must grow
    // together with its counterpart, since Terminate uses them to find the end of every name.
    std::vector<std::size_t> m_nameLengths;
    std::vector<std::size_t> m_attributeNameLengths;
    std::unordered_set<std::string_view> m_seen;
};

// The source is copied, so the caller may release it afterwards. On a refusal the lists are
// emptied, so that no half-built tree can be walked.
EXmlRead CXmlReadDataObject::CTree::Parse(const char* source, std::size_t length, std::size_t& errorOffset)
{
    // One byte more: a name that ends the text (a refused document) still
    // has a byte after it.
    m_text.reset(new char[length + 1]);
    std::memcpy(m_text.get(), source, length);
    m_text[length] = 0;
    CParser parser(*this, m_text.get(), length);
    const EXmlRead result = parser.Run();
    errorOffset = parser.GetOffset();
    if (result != EXmlRead::kRead)
    {
        m_attributes.clear();
        m_elements.clear();
        m_root = -1;
    }
    return result;
}

// ---------------------------------------------------------------------------
// The stream

// Below this many attributes or child elements a walk is as quick as an
// index, and costs no memory.
namespace {
const int kIndexThreshold = 8;
}

// The keys are views into the tree's text, so an index must not be used after its tree is gone.
// Attributes and children are indexed separately, each when first looked up.
class CXmlReadDataObject::CEntryIndex
{
public:
    bool attributesBuilt = false;
    std::unordered_map<std::string_view, const char*> attributes;
    bool childrenBuilt = false;
    std::unordered_map<std::string_view, int> children;
};

// A stream without a tree: lookups find nothing and reads fail until a load succeeds.
CXmlReadDataObject::CXmlReadDataObject()
    : m_tree(nullptr), m_element(-1), m_context(nullptr), m_result(EXmlRead::kNoElement), m_errorLine(0)
{
}

// Borrows the tree, which has to outlive this stream.
CXmlReadDataObject::CXmlReadDataObject(const CTree& tree, int element, const Containers::IConstNamedAttributes* context)
    : m_tree(&tree), m_element(element), m_context(context), m_result(EXmlRead::kRead), m_errorLine(0)
{
}

// Defined here because the tree and the index, which the stream owns, are complete types only in
// this file.
CXmlReadDataObject::~CXmlReadDataObject() = default;

// Every load ends here, which keeps tree, element and result in step. The index goes in either
// case, since its keys point into the previous tree.
bool CXmlReadDataObject::Finish(EXmlRead result)
{
    m_result = result;
    m_index.reset();
    if (result != EXmlRead::kRead)
    {
        m_ownedTree.reset();
        m_tree = nullptr;
        m_element = -1;
        return false;
    }
    m_tree = m_ownedTree.get();
    m_element = m_tree->GetRoot();
    return true;
}

// The byte buffer may end with this call because parsing works on its own copy. Failures to get
// the bytes leave the error line at 0.
bool CXmlReadDataObject::LoadFromFile(const char* path)
{
    m_ownedTree.reset();
    m_errorLine = 0;
    std::string bytes;
    switch (System::ReadRegularFile(path, kMaxXmlFileBytes, bytes))
    {
    case System::ERegularFileRead::kRead:
        break;
    case System::ERegularFileRead::kNotRegular:
        return Finish(EXmlRead::kNotRegularFile);
    case System::ERegularFileRead::kTooLarge:
        return Finish(EXmlRead::kTooLarge);
    case System::ERegularFileRead::kUnreadable:
        return Finish(EXmlRead::kUnreadable);
    }
    return LoadFromString(bytes.data(), bytes.size());
}

// The previous tree is released first, so the text must not be a value read from this stream. An
// empty or null text gives kNoElement.
bool CXmlReadDataObject::LoadFromString(const char* text, std::size_t length)
{
    m_ownedTree.reset();
    m_errorLine = 0;
    if (text == nullptr)
        return Finish(EXmlRead::kNoElement);
    const void* zero = std::memchr(text, 0, length);
    // The document ends at its first zero byte, as a zero further on would cut short the name or
    // value holding it.
    if (zero != nullptr)
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - text);
    m_ownedTree.reset(new CTree);
    std::size_t errorOffset = 0;
    const EXmlRead result = m_ownedTree->Parse(text, length, errorOffset);
    if (result == EXmlRead::kNotWellFormed || result == EXmlRead::kTooDeep)
    {
        const std::size_t end = errorOffset < length ? errorOffset : length;
        m_errorLine = 1;
        for (std::size_t i = 0; i < end; ++i)
            m_errorLine += text[i] == '\n' ? 1 : 0;
    }
    return Finish(result);
}

const char* CXmlReadDataObject::GetName() const
{
    return m_tree != nullptr && m_element >= 0 ? m_tree->GetElement(m_element).name : nullptr;
}

// Const lookups create and fill the index, so two threads must not read through the same stream at
// once without a lock.
CXmlReadDataObject::CEntryIndex& CXmlReadDataObject::Index() const
{
    if (!m_index)
        m_index.reset(new CEntryIndex);
    return *m_index;
}

const char* CXmlReadDataObject::FindAttribute(const char* storedName) const
{
    if (m_tree == nullptr || m_element < 0 || storedName == nullptr)
        return nullptr;
    const CTree::CElement& element = m_tree->GetElement(m_element);
    const int first = element.firstAttribute;
    const int count = element.attributeCount;
    // Up to eight attributes are compared one by one; from nine on the map is built once and
    // answers later lookups.
    if (count <= kIndexThreshold)
    {
        for (int i = first; i < first + count; ++i)
            if (std::strcmp(m_tree->GetAttribute(i).name, storedName) == 0)
                return m_tree->GetAttribute(i).value;
        return nullptr;
    }
    CEntryIndex& index = Index();
    if (!index.attributesBuilt)
    {
        index.attributes.reserve(static_cast<std::size_t>(count));
        // No attribute is lost to a repeated key, since the parser refuses an element with
        // duplicate names.
        for (int i = first; i < first + count; ++i)
            index.attributes.emplace(m_tree->GetAttribute(i).name, m_tree->GetAttribute(i).value);
        index.attributesBuilt = true;
    }
    const auto found = index.attributes.find(storedName);
    return found != index.attributes.end() ? found->second : nullptr;
}

int CXmlReadDataObject::FindChild(const char* storedName) const
{
    if (m_tree == nullptr || m_element < 0 || storedName == nullptr)
        return -1;
    CEntryIndex& index = Index();
    if (!index.childrenBuilt)
    {
        int count = 0;
        // Stops counting at nine, which is enough to decide and avoids one full walk of a long
        // list.
        for (int child = m_tree->GetElement(m_element).firstChild; child >= 0 && count <= kIndexThreshold;
             child = m_tree->GetElement(child).nextSibling)
            ++count;
        if (count > kIndexThreshold)
        {
            // The first child of each name is the one found.
            for (int child = m_tree->GetElement(m_element).firstChild; child >= 0;
                 child = m_tree->GetElement(child).nextSibling)
                index.children.emplace(m_tree->GetElement(child).name, child);
        }
        // Set for short lists too, so the children are counted once; an empty map then means that
        // the walk below is to be used.
        index.childrenBuilt = true;
    }
    if (!index.children.empty())
    {
        const auto found = index.children.find(storedName);
        return found != index.children.end() ? found->second : -1;
    }
    for (int child = m_tree->GetElement(m_element).firstChild; child >= 0;
         child = m_tree->GetElement(child).nextSibling)
        if (std::strcmp(m_tree->GetElement(child).name, storedName) == 0)
            return child;
    return -1;
}

// Looks at attributes only, so a nested object gives null here although HasValue is true for it.
const char* CXmlReadDataObject::GetValueText(const char* name) const
{
    const XmlCharacters::CStoredName stored(name, false);
    return FindAttribute(stored.Get());
}

bool CXmlReadDataObject::HasValue(const char* name) const
{
    const XmlCharacters::CStoredName stored(name, false);
    return FindAttribute(stored.Get()) != nullptr || FindChild(stored.Get()) >= 0;
}

bool CXmlReadDataObject::ReadString(const char* name, char*& text) const
{
    const XmlCharacters::CStoredName stored(name, false);
    const char* value = FindAttribute(stored.Get());
    // Children are searched only when the attribute is missing. A nested object thus counts as
    // present and hands CopyText a null; when neither exists, the caller's variable stays as it
    // was.
    if (value == nullptr && FindChild(stored.Get()) < 0)
        return false;
    text = CopyText(value);
    return true;
}

// The text stays in the tree, so the holder for a temporary copy is not needed. An answer of true
// can come with a null text.
bool CXmlReadDataObject::GetDataText(const char* name, const char*& text, std::unique_ptr<char[]>&) const
{
    const XmlCharacters::CStoredName stored(name, false);
    const char* value = FindAttribute(stored.Get());
    if (value == nullptr && FindChild(stored.Get()) < 0)
        return false;
    // An entry without text (a nested object) reads as an empty block.
    text = value;
    return true;
}

bool CXmlReadDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    const XmlCharacters::CStoredName stored(name, false);
    const int child = FindChild(stored.Get());
    if (child < 0)
        return false;
    // A found child implies a tree, so the dereference needs no test of its own. The nested stream
    // lives only for this call, and the object must not keep a pointer to it.
    CXmlReadDataObject nested(*m_tree, child, m_context);
    // The object's own answer is passed on, so false means either that the entry is absent or that
    // the object refused its content.
    return object.DeSerialize(nested);
}

// This and the writes below refuse without touching the tree, which other streams may be reading.
bool CXmlReadDataObject::WriteString(const char*, const char*) { return false; }

bool CXmlReadDataObject::WriteData(const char*, const void*, unsigned int) { return false; }

bool CXmlReadDataObject::WriteObject(const char*, const ISerialize&) { return false; }

bool CXmlReadDataObject::WriteNumberText(const char*, ENumberKind, const char*) { return false; }

} // namespace Serialization
} // namespace Tavrel

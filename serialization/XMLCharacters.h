#pragma once

// What the XML writer and the XML readers agree on about characters: which
// bytes make names, how an entry name is stored as an element or attribute
// name (CXmlBaseDataObject, XMLDataObject.h, describes the scheme), and
// which byte sequences are characters an XML document may hold.

#include <cstddef>
#include <string>

namespace Tavrel {
namespace Serialization {
namespace XmlCharacters {

// As names are read: bytes of 128 and above are taken as they are (parts of
// UTF-8 sequences).
inline bool IsNameStartChar(unsigned char c)
{
    return c >= 128 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ':' || c == '_';
}

inline bool IsNameChar(unsigned char c)
{
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The blanks of the XML grammar.
inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The length of the UTF-8 sequence at `p` (before `end`) when it encodes a
// character a document may hold (tab, line feed, carriage return, U+0020 to
// U+D7FF, U+E000 to U+FFFD, U+10000 to U+10FFFF, in shortest form); 0 for
// any other byte: a control character, a stray continuation byte, a
// truncated, overlong or surrogate sequence, U+FFFE, U+FFFF.
std::size_t DocumentCharLength(const unsigned char* p, const unsigned char* end);

// Whether every byte of `text` belongs to a character a document may hold.
bool IsDocumentText(const char* text);
// `text` as a printed document gives it back: every byte that belongs to no
// character a document may hold becomes U+FFFD, as the writer prints it.
std::string AsDocumentText(const char* text);

// The name as it is stored in the document: unchanged when it can stand as
// it is (no copy is made), else with every byte that cannot stand where it
// is written as "_xHHHH_" (the byte in hexadecimal), and an "_" that would
// start such a sequence that way too. A byte of 128 and above stands only
// inside a well-formed UTF-8 sequence. In mode 2 names are attribute values,
// in which every character of a document stands.
class CStoredName
{
public:
    // `typedElements`: the stream's mode is 2.
    CStoredName(const char* name, bool typedElements);
    CStoredName(const CStoredName&) = delete;
    CStoredName& operator=(const CStoredName&) = delete;

    const char* Get() const { return m_name; }
    // Whether the name can be written at all.
    bool IsWritable() const { return m_name != nullptr && m_name[0] != 0; }

private:
    const char* m_name;
    std::string m_escaped;
};

} // namespace XmlCharacters
} // namespace Serialization
} // namespace Tavrel

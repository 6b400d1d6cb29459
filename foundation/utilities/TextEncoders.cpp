/*
 * Converts between bytes and Base64, hexadecimal or Base32 text, and escapes and decodes XML
 * character data. The byte decoders share reverse tables built from the same alphabets the
 * encoders use, and check the whole text before they write, so malformed input leaves the caller's
 * output untouched. Functions that return a new text or block allocate it with new[], and the
 * caller releases it with delete[]. The others write into a buffer the caller has sized and return
 * the number of characters or bytes that count, with 0 for refused input.
 */
#include "foundation/utilities/TextEncoders.h"

#include <cstring>
#include <string>

namespace Tavrel {
namespace CoreUtilities {

namespace {

// A character's position in its alphabet is the value it stands for, so the order must not change:
// encoders index these strings and the decode tables are built from them.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
const char kHexDigits[] = "0123456789ABCDEF";
const char kPadding = '=';

// Reverse tables over all 256 byte values: the value of each character of an
// alphabet, -1 for every other byte. Always indexed by unsigned char, so a
// byte of 0x80 or above can never index outside the table.
struct CDecodeTable
{
    signed char value[256];

    // With acceptLowerCase a letter gets the same value in both cases. Base64 must not use it,
    // because there "A" is 0 and "a" is 26.
    CDecodeTable(const char* alphabet, bool acceptLowerCase)
    {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        // Positions reach 63 at most, so they fit a signed char and leave -1 free as the mark for
        // foreign bytes.
        for (int i = 0; alphabet[i] != '\0'; ++i) {
            const unsigned char c = static_cast<unsigned char>(alphabet[i]);
            value[c] = static_cast<signed char>(i);
            if (acceptLowerCase && c >= 'A' && c <= 'Z')
                value[c - 'A' + 'a'] = static_cast<signed char>(i);
        }
    }

    int operator()(char c) const { return value[static_cast<unsigned char>(c)]; }
};

const CDecodeTable& Base64Table()
{
    // Built on the first call. C++ makes the initialisation of a local static thread-safe, and
    // later calls only read the table.
    static const CDecodeTable table(kBase64Alphabet, false);
    return table;
}

const CDecodeTable& Base32Table()
{
    static const CDecodeTable table(kBase32Alphabet, true);
    return table;
}

const CDecodeTable& HexTable()
{
    static const CDecodeTable table(kHexDigits, true);
    return table;
}

// Checks every block of a Base64 text and counts the bytes it decodes to.
// A block is two alphabet characters followed by two more, or by "=" and an
// alphabet character, or by "==". Padding may end any block, so texts made
// by joining encoded pieces still decode.
bool ScanBase64(const char* text, size_t length, size_t& decodedSize)
{
    // The length must be a multiple of 4, which the callers check first; otherwise the last block
    // would be read past the end of the text.
    const CDecodeTable& table = Base64Table();
    decodedSize = 0;
    for (size_t i = 0; i < length; i += 4) {
        const char* block = text + i;
        if (table(block[0]) < 0 || table(block[1]) < 0)
            return false;
        const bool pad2 = block[2] == kPadding;
        const bool pad3 = block[3] == kPadding;
        if ((!pad2 && table(block[2]) < 0) || (!pad3 && table(block[3]) < 0))
            return false;
        // "=" in third place needs another in fourth: "TWE=" and "TQ==" pass, "TW=E" is refused.
        if (pad2 && !pad3)
            return false;
        // Four characters carry 24 bits. "==" leaves 1 whole byte, a single "=" leaves 2, and no
        // padding gives 3.
        decodedSize += pad2 ? 1 : (pad3 ? 2 : 3);
    }
    return true;
}

// Call this only after ScanBase64 has accepted the text: a foreign character would give -1 here,
// which turns into a huge unsigned value. It writes exactly the number of bytes that the scan
// counted.
size_t DecodeBase64Checked(unsigned char* out, const char* text, size_t length)
{
    const CDecodeTable& table = Base64Table();
    size_t written = 0;
    for (size_t i = 0; i < length; i += 4) {
        const char* block = text + i;
        const bool pad2 = block[2] == kPadding;
        const bool pad3 = block[3] == kPadding;
        const unsigned v0 = static_cast<unsigned>(table(block[0]));
        const unsigned v1 = static_cast<unsigned>(table(block[1]));
        const unsigned v2 = pad2 ? 0u : static_cast<unsigned>(table(block[2]));
        const unsigned v3 = pad3 ? 0u : static_cast<unsigned>(table(block[3]));
        // For "TQ==", v0 is 19 and v1 is 16, so the byte is 76 | 1 = 77, the letter "M". The two
        // conditions below then skip the second and third bytes.
        out[written++] = static_cast<unsigned char>((v0 << 2) | (v1 >> 4));
        if (!(pad2 && pad3))
            out[written++] = static_cast<unsigned char>(((v1 & 15u) << 4) | (v2 >> 2));
        if (!pad3)
            out[written++] = static_cast<unsigned char>(((v2 & 3u) << 6) | v3);
    }
    return written;
}

// Shared by the two DecodeBase64 overloads, which differ only in the width of size. On failure the
// result is null and size keeps its old value, so callers should test the pointer first.
template <class TSize>
unsigned char* DecodeBase64Impl(const char* text, TSize& size)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    if (length % 4 != 0)
        return nullptr;
    size_t decodedSize = 0;
    if (!ScanBase64(text, length, decodedSize))
        return nullptr;
    // An empty text passes the checks and gives a non-null block of zero bytes, so null means
    // failure and not "no data".
    unsigned char* block = new unsigned char[decodedSize];
    DecodeBase64Checked(block, text, length);
    size = static_cast<TSize>(decodedSize);
    return block;
}

// The number of meaningful bytes of a Base32 block with `padding` trailing
// "=" characters; -1 for a count that no encoder produces.
int Base32BlockBytes(int padding)
{
    // Characters hold 5 bits each, so 1 byte needs 2 characters and leaves 6 to pad, 2 bytes need
    // 4, 3 need 5, and 4 need 7. Paddings of 2, 5 and 7 match no whole number of bytes, and 8
    // would be a block with no data.
    switch (padding) {
    case 0: return 5;
    case 1: return 4;
    case 3: return 3;
    case 4: return 2;
    case 6: return 1;
    default: return -1;
    }
}

// The decoded byte of "&#x..;" or "&#...;" digits, taken modulo 256.
const char* DecodeNumericReference(const char* digits, int base, char& character)
{
    // The hexadecimal table serves decimal references too; the comparison with base is what
    // refuses "A" to "F" there.
    const CDecodeTable& table = HexTable();
    unsigned value = 0;
    const char* p = digits;
    for (; *p != ';'; ++p) {
        if (*p == '\0')
            return nullptr; // no closing ";"
        const int digit = table(*p);
        if (digit < 0 || digit >= base)
            return nullptr;
        // Reducing at each step keeps value from overflowing on long digit runs and gives the same
        // result as reducing once at the end. "&#321;" runs through 3 and 32, then 321 & 255 = 65,
        // which is "A".
        value = (value * static_cast<unsigned>(base) + static_cast<unsigned>(digit)) & 0xFFu;
    }
    character = static_cast<char>(static_cast<unsigned char>(value));
    return p + 1;
}

// The length of a complete hexadecimal character reference ("&#x" digits
// ";") at text, 0 when there is none.
size_t CompleteHexReferenceLength(const char* text)
{
    // The tests stop at the first mismatch, so a text that ends after "&" or "&#" is not read
    // beyond its terminator.
    if (text[0] != '&' || text[1] != '#' || text[2] != 'x')
        return 0;
    const CDecodeTable& table = HexTable();
    size_t i = 3;
    // The terminator is not a digit, so the scan cannot run past the end. For "&#x41;" it stops at
    // i = 5 and the length is 6.
    while (table(text[i]) >= 0)
        ++i;
    if (i == 3 || text[i] != ';')
        return 0;
    return i + 1;
}

char* CopyToNewText(const std::string& text)
{
    // One more than the size, for the terminator that memcpy copies along.
    char* result = new char[text.size() + 1];
    std::memcpy(result, text.c_str(), text.size() + 1);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
// Base64

char* EncodeBase64(const void* data, size_t count)
{
    // Null data is accepted with a zero count, and the result is then an empty text, not null.
    if (data == nullptr && count != 0)
        return nullptr;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Rounds up to whole blocks: 4 bytes make 2 blocks, so 8 characters and the terminator.
    const size_t blocks = (count + 2) / 3;
    char* text = new char[4 * blocks + 1];
    char* out = text;
    for (size_t i = 0; i < count; i += 3) {
        const size_t left = count - i;
        const unsigned b0 = bytes[i];
        // Bytes beyond the end count as zero, so the last character that carries data has its
        // spare bits clear. The single byte 77 gives the values 19 and 16, then padding: "TQ==".
        const unsigned b1 = left > 1 ? bytes[i + 1] : 0u;
        const unsigned b2 = left > 2 ? bytes[i + 2] : 0u;
        out[0] = kBase64Alphabet[b0 >> 2];
        out[1] = kBase64Alphabet[((b0 & 3u) << 4) | (b1 >> 4)];
        out[2] = left > 1 ? kBase64Alphabet[((b1 & 15u) << 2) | (b2 >> 6)] : kPadding;
        out[3] = left > 2 ? kBase64Alphabet[b2 & 63u] : kPadding;
        out += 4;
    }
    *out = '\0';
    return text;
}

// The text needs no terminator, as length bounds the scan. A result of 0 can mean an empty text as
// well as a malformed one.
size_t GetBase64DecodedSize(const char* text, size_t length)
{
    if (text == nullptr || length == 0 || length % 4 != 0)
        return 0;
    size_t decodedSize = 0;
    if (!ScanBase64(text, length, decodedSize))
        return 0;
    return decodedSize;
}

// The buffer's size is not passed in, so the caller must provide room for what
// GetBase64DecodedSize reports for the same text.
size_t DecodeBase64Into(void* buffer, const char* text)
{
    if (text == nullptr || buffer == nullptr)
        return 0;
    const size_t length = std::strlen(text);
    if (length % 4 != 0)
        return 0;
    size_t decodedSize = 0;
    if (!ScanBase64(text, length, decodedSize))
        return 0;
    return DecodeBase64Checked(static_cast<unsigned char*>(buffer), text, length);
}

unsigned char* DecodeBase64(const char* text, uint32_t& size) { return DecodeBase64Impl(text, size); }

unsigned char* DecodeBase64(const char* text, uint64_t& size) { return DecodeBase64Impl(text, size); }

// ---------------------------------------------------------------------------
// Hexadecimal

size_t EncodeHex(char* output, const void* data, size_t count)
{
    // The output needs 2 * count characters, and no terminator is added.
    if (output == nullptr || data == nullptr)
        return 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count; ++i) {
        output[2 * i] = kHexDigits[bytes[i] >> 4];
        output[2 * i + 1] = kHexDigits[bytes[i] & 15u];
    }
    return 2 * count;
}

size_t DecodeHex(void* output, const char* text, size_t length)
{
    if (output == nullptr || text == nullptr || length == 0 || length % 2 != 0)
        return 0;
    const CDecodeTable& table = HexTable();
    // A separate pass before the first write, so a bad character near the end does not leave a
    // half-filled output.
    for (size_t i = 0; i < length; ++i) {
        if (table(text[i]) < 0)
            return 0;
    }
    unsigned char* bytes = static_cast<unsigned char*>(output);
    // The first digit of a pair is the high half: "4D" and "4d" both give 64 | 13 = 77.
    for (size_t i = 0; i < length; i += 2)
        bytes[i / 2] = static_cast<unsigned char>((table(text[i]) << 4) | table(text[i + 1]));
    return length / 2;
}

// ---------------------------------------------------------------------------
// Base32

size_t EncodeBase32(char* output, const void* data, size_t count)
{
    // The output needs 8 characters for every 5 bytes or part of 5, and gets no terminator.
    if (output == nullptr || (data == nullptr && count != 0))
        return 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    char* out = output;
    for (size_t i = 0; i < count; i += 5) {
        const size_t left = count - i < 5 ? count - i : 5;
        unsigned b[5] = {0, 0, 0, 0, 0};
        for (size_t k = 0; k < left; ++k)
            b[k] = bytes[i + k];
        // Spreads 40 bits over eight 5-bit values, high bits first. The single byte 77 gives 9 and
        // 20, so "J" and "U", and the rest becomes padding: "JU======".
        out[0] = kBase32Alphabet[b[0] >> 3];
        out[1] = kBase32Alphabet[((b[0] & 7u) << 2) | (b[1] >> 6)];
        out[2] = kBase32Alphabet[(b[1] >> 1) & 31u];
        out[3] = kBase32Alphabet[((b[1] & 1u) << 4) | (b[2] >> 4)];
        out[4] = kBase32Alphabet[((b[2] & 15u) << 1) | (b[3] >> 7)];
        out[5] = kBase32Alphabet[(b[3] >> 2) & 31u];
        out[6] = kBase32Alphabet[((b[3] & 3u) << 3) | (b[4] >> 5)];
        out[7] = kBase32Alphabet[b[4] & 31u];
        // Characters that carry bits of the real bytes: 2, 4, 5, 7 or 8.
        static const int kUsed[6] = {0, 2, 4, 5, 7, 8};
        // The zero bytes that filled up a short block were encoded as "A"; they are overwritten
        // here so that they do not read as data.
        for (int k = kUsed[left]; k < 8; ++k)
            out[k] = kPadding;
        out += 8;
    }
    return static_cast<size_t>(out - output);
}

// The output needs room for 5 bytes for every 8 characters, even when the text ends in padding:
// the last block is written in full, and the returned count tells how many bytes are real.
size_t DecodeBase32(void* output, const char* text, size_t length)
{
    if (output == nullptr || text == nullptr || length == 0 || length % 8 != 0)
        return 0;
    const CDecodeTable& table = Base32Table();

    // Check the whole text first so that a bad one writes nothing. Padding
    // may only end the last block: bytes are written 5 per block, so a short
    // block in the middle would leave a gap in the output.
    size_t meaningful = 0;
    for (size_t i = 0; i < length; i += 8) {
        const char* block = text + i;
        int padding = 0;
        // Counts "=" from the end of the block only. One that stands before a letter is left for
        // the alphabet check below, which refuses it.
        while (padding < 8 && block[7 - padding] == kPadding)
            ++padding;
        for (int k = 0; k < 8 - padding; ++k) {
            if (table(block[k]) < 0)
                return 0;
        }
        const int bytes = Base32BlockBytes(padding);
        if (bytes < 0 || (padding != 0 && i + 8 != length))
            return 0;
        meaningful += static_cast<size_t>(bytes);
    }

    unsigned char* out = static_cast<unsigned char*>(output);
    for (size_t i = 0; i < length; i += 8) {
        unsigned c[8];
        // Padding has no value in the table, so it is read as zero bits.
        for (int k = 0; k < 8; ++k)
            c[k] = text[i + k] == kPadding ? 0u : static_cast<unsigned>(table(text[i + k]));
        // For "JU======" the first two values are 9 and 20, which gives 72 | 5 = 77. The other
        // four bytes are written as zeros, and meaningful is 1.
        out[0] = static_cast<unsigned char>((c[0] << 3) | (c[1] >> 2));
        out[1] = static_cast<unsigned char>(((c[1] & 3u) << 6) | (c[2] << 1) | (c[3] >> 4));
        out[2] = static_cast<unsigned char>(((c[3] & 15u) << 4) | (c[4] >> 1));
        out[3] = static_cast<unsigned char>(((c[4] & 1u) << 7) | (c[5] << 2) | (c[6] >> 3));
        out[4] = static_cast<unsigned char>(((c[6] & 7u) << 5) | c[7]);
        out += 5;
    }
    return meaningful;
}

// ---------------------------------------------------------------------------
// XML

char* EscapeXMLText(const char* text)
{
    return EscapeXMLText(text, true);
}

char* EscapeXMLText(const char* text, bool keepReferences)
{
    // An empty text gives null just as a null one does, so callers cannot take null as an error.
    if (text == nullptr || *text == '\0')
        return nullptr;
    std::string result;
    result.reserve(std::strlen(text) + 16);
    const char* p = text;
    while (*p != '\0') {
        // A reference that is already there is kept, so text escaped once
        // by hand is not escaped again.
        const size_t reference = keepReferences ? CompleteHexReferenceLength(p) : 0;
        // Only the "&#x...;" form is kept. With keepReferences set, "&#x41;" passes unchanged, but
        // "&#65;" becomes "&amp;#65;" and "&amp;" becomes "&amp;amp;".
        if (reference != 0) {
            result.append(p, reference);
            p += reference;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
        case '&': result += "&amp;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&apos;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        default:
            // Control characters become two-digit references, so a newline (10) turns into
            // "&#x0A;". That is the form CompleteHexReferenceLength recognises, so a second pass
            // that keeps references leaves it alone. As c is unsigned, bytes from 128 up, such as
            // those of UTF-8 text, are copied as they are.
            if (c < 32) {
                const char hex[] = {'&', '#', 'x', kHexDigits[c >> 4], kHexDigits[c & 15u], ';', '\0'};
                result += hex;
            } else {
                result += static_cast<char>(c);
            }
            break;
        }
    }
    return CopyToNewText(result);
}

// Expects text to point at "&". Null is returned only for a numeric reference with a bad digit or
// no ";"; otherwise the result is where to read on.
const char* DecodeXMLCharReference(const char* text, char& character, int& produced)
{
    produced = 0;
    if (text[1] == '#' && text[2] != '\0') {
        const char* next = (text[2] == 'x') ? DecodeNumericReference(text + 3, 16, character)
                                            : DecodeNumericReference(text + 2, 10, character);
        if (next == nullptr)
            return nullptr;
        produced = 1;
        return next;
    }

    static const struct
    {
        const char* name;
        size_t length;
        char character;
    } kEntities[] = {
        {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
    };
    for (const auto& entity : kEntities) {
        // strncmp stops at the terminator, so a text shorter than the name is not read past its
        // end.
        if (std::strncmp(text, entity.name, entity.length) == 0) {
            character = entity.character;
            produced = 1;
            // Reading goes on after the ";", so the result is not decoded again: "&amp;lt;" gives
            // "&lt;", not "<".
            return text + entity.length;
        }
    }

    character = '&';
    return text + 1;
}

const char* DecodeXMLChar(const char* text, char& character, int& produced)
{
    if (*text == '&')
        return DecodeXMLCharReference(text, character, produced);
    // At the end the pointer does not advance, so a loop over this function must test for the
    // terminator itself.
    if (*text == '\0') {
        produced = 0;
        return text;
    }
    character = *text;
    produced = 1;
    return text + 1;
}

char* DecodeXMLText(const char* text)
{
    if (text == nullptr || *text == '\0')
        return nullptr;
    // Decoding never makes a text longer.
    char* result = new char[std::strlen(text) + 1];
    size_t length = 0;
    const char* p = text;
    while (*p != '\0') {
        char character = '\0';
        int produced = 0;
        const char* next = DecodeXMLChar(p, character, produced);
        if (next == nullptr) {
            // Not a reference after all: its characters are text, so
            // nothing after it is lost.
            result[length++] = *p++;
            continue;
        }
        if (produced != 0) {
            // "&#256;" lands here as well as "&#0;", because numeric references are reduced modulo
            // 256.
            if (character == '\0') {
                // A C string cannot hold it: cutting the text here would
                // hand back something else as if it were the whole text.
                delete[] result;
                return nullptr;
            }
            result[length++] = character;
        }
        p = next;
    }
    result[length] = '\0';
    return result;
}

} // namespace CoreUtilities
} // namespace Tavrel

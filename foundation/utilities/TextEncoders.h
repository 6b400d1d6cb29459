#pragma once

// Turning bytes into printable text and back, for binary data or arbitrary
// text that has to live inside XML or INI files: Base64 (RFC 4648, padded),
// hexadecimal, Base32 (RFC 4648, padded) and XML text escaping with the
// decoding of XML character references. Everything works on 8-bit text; no
// character encoding is interpreted.
//
// Decoders check their input: a character outside the alphabet (bytes of
// 0x80 and above included) or padding in a place where it cannot be makes
// the decoding fail before anything is written.
//
// Texts and blocks handed out as pointers are new[] allocations that the
// caller frees with delete[].

#include <cstddef>
#include <cstdint>

namespace Tavrel {
namespace CoreUtilities {

// ---------------------------------------------------------------------------
// Base64

// A new[] text of 4 * ceil(count / 3) characters and a terminator; count 0
// gives the empty text. Null when data is null and count is not 0.
char* EncodeBase64(const void* data, size_t count);

// The number of bytes the text decodes to: 3 per block of 4 characters,
// minus the padding of each block. 0 for a null text, a length of 0, a length
// that is not a multiple of 4 or a text that is not valid Base64.
size_t GetBase64DecodedSize(const char* text, size_t length);

// Decodes the whole terminated text into buffer, which must hold
// GetBase64DecodedSize bytes; returns the number of bytes written. 0, with
// nothing written, for a null text, a length that is not a multiple of 4 or
// a text that is not valid Base64.
size_t DecodeBase64Into(void* buffer, const char* text);

// A new[] block of the decoded bytes, its size in `size`. Null (size
// untouched) for a null text, a length that is not a multiple of 4 or a text
// that is not valid Base64; a zero-length block and size 0 for the empty
// text.
unsigned char* DecodeBase64(const char* text, uint32_t& size);
unsigned char* DecodeBase64(const char* text, uint64_t& size);

// ---------------------------------------------------------------------------
// Hexadecimal

inline size_t GetHexEncodedSize(size_t count) { return 2 * count; }

// Two upper-case digits per byte, high nibble first, no terminator. Returns
// the number of characters written (0 for count 0 or a null pointer).
size_t EncodeHex(char* output, const void* data, size_t count);

inline size_t GetHexDecodedSize(size_t length) { return (length % 2 == 0) ? length / 2 : 0; }

// Writes length / 2 bytes (digits of either case) and returns that count.
// 0, with nothing written, when a pointer is null, the length is 0 or odd, or
// a character is not a hexadecimal digit.
size_t DecodeHex(void* output, const char* text, size_t length);

// ---------------------------------------------------------------------------
// Base32

inline size_t GetBase32EncodedSize(size_t count) { return 8 * ((count + 4) / 5); }

// Eight characters per block of up to 5 bytes, the last block padded with
// "=", no terminator. Returns the number of characters written.
size_t EncodeBase32(char* output, const void* data, size_t count);

// length / 8 * 5 for a length that is a multiple of 8, else 0; padding is
// not subtracted.
inline size_t GetBase32DecodedSize(size_t length) { return (length % 8 == 0) ? length / 8 * 5 : 0; }

// Writes 5 bytes per block (padding contributes zero bits) and returns the
// number of meaningful bytes. 0, with nothing written, when a pointer is
// null, the length is 0 or not a multiple of 8, or the text is not valid
// Base32 (letters of either case).
size_t DecodeBase32(void* output, const char* text, size_t length);

// ---------------------------------------------------------------------------
// XML

// A new[] text with the XML special characters replaced by their entities
// and every control character (below 32) by "&#xHH;". A complete hexadecimal
// character reference already in the text is kept as it is. Null for a null
// or empty text.
char* EscapeXMLText(const char* text);
// The same; with keepReferences false every "&" becomes "&amp;", references
// included, so that DecodeXMLText gives back exactly the original text.
char* EscapeXMLText(const char* text, bool keepReferences);

// `text` points at an "&". Decodes a character reference by number
// ("&#65;", "&#x41;") or one of the five entities. Returns the position after
// it with produced = 1 and the byte in `character`; for an "&" that starts
// nothing known, `character` = '&', produced = 0 and the position after the
// "&"; null for an invalid reference by number.
const char* DecodeXMLCharReference(const char* text, char& character, int& produced);

// One character of XML text: a plain character as it is (produced = 1), an
// "&" through DecodeXMLCharReference. At the terminator nothing is produced
// and the position does not move.
const char* DecodeXMLChar(const char* text, char& character, int& produced);

// A new[] text with entities and character references decoded. An "&" that
// starts nothing known is dropped; an invalid reference by number ("&#xZZ;",
// "&#12" without ";") is no reference and stays in the text as it is. Null
// for a null or empty text, and for a text holding a reference to the byte 0
// (which a C string cannot carry).
char* DecodeXMLText(const char* text);

} // namespace CoreUtilities
} // namespace Tavrel

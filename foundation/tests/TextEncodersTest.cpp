/*
 * Checks the Base64, hexadecimal, Base32 and XML text encoders in both directions. The three
 * binary encodings share one table of standard vectors, followed by tests of lengths, padding and
 * characters that must be refused. Output goes either into a new[] block that the caller must free
 * or into a buffer the caller has sized, and guard bytes show that nothing is written past the end
 * or for a bad text. The XML tests cover escaping, decoding, and how character references that are
 * kept, malformed or zero are treated.
 */
#include "foundation/utilities/TextEncoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel::CoreUtilities;

namespace {

// Owns a new[] text handed out by the encoders.
std::string Take(char* text)
{
    // Null becomes a marker text, so an unexpected failure shows up as a mismatch instead of a
    // crash.
    if (text == nullptr)
        return "<null>";
    std::string result(text);
    // The block comes from new[], so it needs delete[].
    delete[] text;
    return result;
}

// One plain text with its three encodings. The hexadecimal form has upper-case digits, as
// EncodeHex writes them.
struct RfcVector
{
    const char* plain;
    const char* base64;
    const char* base32;
    const char* hex;
};

// RFC 4648, section 10.
const RfcVector kRfcVectors[] = {
    {"", "", "", ""},
    {"f", "Zg==", "MY======", "66"},
    {"fo", "Zm8=", "MZXQ====", "666F"},
    {"foo", "Zm9v", "MZXW6===", "666F6F"},
    {"foob", "Zm9vYg==", "MZXW6YQ=", "666F6F62"},
    {"fooba", "Zm9vYmE=", "MZXW6YTB", "666F6F6261"},
    {"foobar", "Zm9vYmFy", "MZXW6YTBOI======", "666F6F626172"},
};

// ---------------------------------------------------------------------------
// Base64

TEST(Base64Test, RfcVectorsBothWays)
{
    for (const RfcVector& v : kRfcVectors) {
        SCOPED_TRACE(v.plain);
        const size_t n = std::strlen(v.plain);
        EXPECT_EQ(Take(EncodeBase64(v.plain, n)), v.base64);

        const size_t length = std::strlen(v.base64);
        // The size query looks at the padding as well as the length: "Zg==" is one block of 3
        // bytes less 2 for the padding, so 1.
        EXPECT_EQ(GetBase64DecodedSize(v.base64, length), n);

        // Not 0 at the start, so the empty vector proves that the size is written. Its block is
        // not null either, as null means failure.
        uint32_t size32 = 99;
        std::unique_ptr<unsigned char[]> block(DecodeBase64(v.base64, size32));
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(size32, n);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size32), v.plain);

        // The type of the size variable selects the overload.
        uint64_t size64 = 99;
        block.reset(DecodeBase64(v.base64, size64));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(size64, n);

        // One byte more than needed, filled with a pattern that shows a write past the end.
        std::vector<unsigned char> buffer(n + 1, 0xEE);
        EXPECT_EQ(DecodeBase64Into(buffer.data(), v.base64), n);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + n), v.plain);
        EXPECT_EQ(buffer[n], 0xEE) << "wrote past the decoded size";
    }
}

TEST(Base64Test, AllByteValuesRoundTrip)
{
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(255 - i);
    const std::string text = Take(EncodeBase64(bytes.data(), bytes.size()));
    // 256 bytes are 85 full groups of three and one byte over, so 86 blocks of four characters.
    EXPECT_EQ(text.size(), 4u * 86u);
    uint32_t size = 0;
    std::unique_ptr<unsigned char[]> block(DecodeBase64(text.c_str(), size));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(size, 256u);
    EXPECT_EQ(std::vector<unsigned char>(block.get(), block.get() + size), bytes);
}

TEST(Base64Test, LengthsThatAreNotBlocks)
{
    EXPECT_EQ(GetBase64DecodedSize("YQ==", 4), 1u);
    // Five characters are no whole number of blocks of four, so the size is 0 although the first
    // block is good.
    EXPECT_EQ(GetBase64DecodedSize("YWJjY", 5), 0u);
    EXPECT_EQ(GetBase64DecodedSize(nullptr, 4), 0u);
    EXPECT_EQ(GetBase64DecodedSize("", 0), 0u);

    uint32_t size = 77;
    EXPECT_EQ(DecodeBase64("YWJ", size), nullptr);
    EXPECT_EQ(size, 77u) << "size untouched on failure";
    EXPECT_EQ(DecodeBase64(nullptr, size), nullptr);

    unsigned char buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(DecodeBase64Into(buffer, "YWJ"), 0u);
    EXPECT_EQ(DecodeBase64Into(buffer, nullptr), 0u);
    // The buffer must be as it was after both refusals.
    EXPECT_EQ(buffer[0], 1);
}

TEST(Base64Test, PaddingInsideTheTextIsCountedPerBlock)
{
    // Joined encodings: every block is examined, not only the last.
    EXPECT_EQ(GetBase64DecodedSize("YQ==YWI=", 8), 3u);
    uint32_t size = 0;
    std::unique_ptr<unsigned char[]> block(DecodeBase64("YQ==YWI=", size));
    ASSERT_NE(block, nullptr);
    // "YQ==" gives "a" and "YWI=" gives "ab", three bytes in all.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), "aab");
}

TEST(Base64Test, RejectsCharactersOutsideTheAlphabet)
{
    const char* const invalid[] = {
        "Zm9v!mFy",         // punctuation
        "Zm9v YmF",         // space
        "Zm9\x80",          // byte above 127
        "\xff\xff\xff\xff", // bytes that index the top of a table
        "Zm-_",             // the URL-safe alphabet is not this one
        "=m9v",             // padding at the front of a block
        "Z=9v",
        "Zm=v",             // "=" followed by data
    };
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        const size_t length = std::strlen(text);
        uint32_t size = 55;
        std::unique_ptr<unsigned char[]> block(DecodeBase64(text, size));
        // Eight bytes are enough, since the longest text here has two blocks and could give at
        // most six.
        unsigned char buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        const size_t written = DecodeBase64Into(buffer, text);
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(size, 55u);
        // The size query checks the characters too. A size of 0 can therefore mean an empty text
        // as well as a bad one.
        EXPECT_EQ(GetBase64DecodedSize(text, length), 0u);
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(buffer[0], 0xEE) << "nothing is written for a bad text";
    }
}

// ---------------------------------------------------------------------------
// Hexadecimal

TEST(HexTest, RfcVectorsBothWays)
{
    for (const RfcVector& v : kRfcVectors) {
        SCOPED_TRACE(v.plain);
        const size_t n = std::strlen(v.plain);
        // Sized by the query and compared as a whole below, so a wrong size would show as leftover
        // '?' or a missing digit.
        std::string encoded(GetHexEncodedSize(n), '?');
        EXPECT_EQ(EncodeHex(&encoded[0], v.plain, n), 2 * n);
        EXPECT_EQ(encoded, v.hex);

        const size_t length = std::strlen(v.hex);
        EXPECT_EQ(GetHexDecodedSize(length), n);
        // The extra character at the end must survive the decoding.
        std::vector<char> decoded(n + 1, '#');
        EXPECT_EQ(DecodeHex(decoded.data(), v.hex, length), n);
        EXPECT_EQ(std::string(decoded.data(), n), v.plain);
        EXPECT_EQ(decoded[n], '#');
    }
}

TEST(HexTest, CaseAndOddLengths)
{
    const unsigned char bytes[] = {0x00, 0xAB};
    // Exactly four characters for two bytes: the encoder writes no terminator, so the length has
    // to be passed on by hand.
    char text[4];
    EXPECT_EQ(EncodeHex(text, bytes, 2), 4u);
    EXPECT_EQ(std::string(text, 4), "00AB");

    unsigned char decoded[2] = {0x11, 0x11};
    // Decoding takes both cases, also mixed within one byte, while encoding gives upper case.
    EXPECT_EQ(DecodeHex(decoded, "00ab", 4), 2u);
    EXPECT_EQ(decoded[0], 0x00);
    EXPECT_EQ(decoded[1], 0xAB);
    EXPECT_EQ(DecodeHex(decoded, "aBcD", 4), 2u);
    EXPECT_EQ(decoded[0], 0xAB);
    EXPECT_EQ(decoded[1], 0xCD);

    // Two digits make a byte, so an odd length is refused as a whole instead of dropping the last
    // digit.
    EXPECT_EQ(GetHexDecodedSize(3), 0u);
    EXPECT_EQ(DecodeHex(decoded, "abc", 3), 0u);
    EXPECT_EQ(DecodeHex(decoded, "", 0), 0u);
    EXPECT_EQ(DecodeHex(nullptr, "00", 2), 0u);
    EXPECT_EQ(DecodeHex(decoded, nullptr, 2), 0u);
    EXPECT_EQ(EncodeHex(text, bytes, 0), 0u);
}

TEST(HexTest, RejectsCharactersOutsideTheAlphabet)
{
    // Every text is two characters long, to fit the fixed length passed below. "\xff" and "0" are
    // separate literals because a hexadecimal escape would otherwise take the 0 as one more digit.
    const char* const invalid[] = {"0G", "g0", " 1", "1 ", "0x", "\x80\x80", "\xff" "0", "-1"};
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        unsigned char out[2] = {0xEE, 0xEE};
        EXPECT_EQ(DecodeHex(out, text, 2), 0u);
        EXPECT_EQ(out[0], 0xEE);
    }
    // One bad digit anywhere fails the whole text, and nothing is written.
    unsigned char out[3] = {0xEE, 0xEE, 0xEE};
    // The bad digit comes after two good bytes, so an untouched first byte shows that the text is
    // checked before anything is written.
    EXPECT_EQ(DecodeHex(out, "0102Z3", 6), 0u);
    EXPECT_EQ(out[0], 0xEE);
}

// ---------------------------------------------------------------------------
// Base32

TEST(Base32Test, RfcVectorsBothWays)
{
    for (const RfcVector& v : kRfcVectors) {
        SCOPED_TRACE(v.plain);
        const size_t n = std::strlen(v.plain);
        const size_t length = std::strlen(v.base32);
        EXPECT_EQ(GetBase32EncodedSize(n), length);
        std::string encoded(length, '?');
        EXPECT_EQ(EncodeBase32(&encoded[0], v.plain, n), length);
        EXPECT_EQ(encoded, v.base32);

        // This size is an upper bound, five bytes for every eight characters, whatever the
        // padding. "MY======" gives 5 here, but DecodeBase32 returns 1.
        EXPECT_EQ(GetBase32DecodedSize(length), length / 8 * 5);
        // The buffer must hold that upper bound and not just n bytes, because padded blocks are
        // written in full.
        std::vector<char> decoded(GetBase32DecodedSize(length) + 1, '#');
        EXPECT_EQ(DecodeBase32(decoded.data(), v.base32, length), n);
        EXPECT_EQ(std::string(decoded.data(), n), v.plain);
        EXPECT_EQ(decoded.back(), '#') << "wrote more than 5 bytes per block";
    }
}

TEST(Base32Test, PaddedBlockWritesFiveBytesAndReportsMeaningfulOnes)
{
    unsigned char out[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // The two letters carry ten bits: eight make 'f' and the other two are zero.
    EXPECT_EQ(DecodeBase32(out, "MY======", 8), 1u);
    EXPECT_EQ(out[0], 'f');
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(out[i], 0) << "padding contributes zero bits";

    // Lower-case letters are accepted.
    EXPECT_EQ(DecodeBase32(out, "mzxw6ytb", 8), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "fooba");

    // Seven characters are no whole block of eight.
    EXPECT_EQ(GetBase32DecodedSize(7), 0u);
    EXPECT_EQ(DecodeBase32(out, "MZXW6YT", 7), 0u);
    EXPECT_EQ(DecodeBase32(out, "", 0), 0u);
    EXPECT_EQ(DecodeBase32(nullptr, "MZXW6YTB", 8), 0u);
}

TEST(Base32Test, RejectsCharactersOutsideTheAlphabetAndMisplacedPadding)
{
    // A last block can end in 6, 4, 3 or 1 "=", for 1, 2, 3 or 4 bytes of data. Other counts are
    // refused, and so is padding before the last block.
    const char* const invalid[] = {
        "MZXW6YT1", // 1 is not in the alphabet
        "MZXW6YT8",
        "MZXW6YT!",
        "MZXW\x80YTB",
        "MZXW6YT\xff",
        "========", // nothing but padding
        "MZ=W6YTB", // padding followed by data
        "MZXW6Y==", // two "=" is no length an encoder writes
        "MZXWY===M=======", // padding may only end the last block
    };
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        // Room for two blocks of five bytes, as the longest text has sixteen characters.
        std::vector<unsigned char> out(10, 0xEE);
        EXPECT_EQ(DecodeBase32(out.data(), text, std::strlen(text)), 0u);
        EXPECT_EQ(out[0], 0xEE) << "nothing is written for a bad text";
    }
}

// ---------------------------------------------------------------------------
// XML

TEST(XmlTextTest, EscapeTable)
{
    // Control characters turn into references with two hexadecimal digits, so byte 0x1F gives
    // "&#x1F;". By default a complete hexadecimal reference in the text is kept as it is; in all
    // other cases the "&" itself is escaped.
    struct Case {
        const char* text;
        const char* escaped;
    } const cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"it's > 1", "it&apos;s &gt; 1"},
        {"\t", "&#x09;"},
        {"line\nnext\r", "line&#x0A;next&#x0D;"},
        {"\x1f", "&#x1F;"},
        {"caf\xc3\xa9 \x80\xff", "caf\xc3\xa9 \x80\xff"}, // bytes above 127 are copied
        {"x&#x41;y", "x&#x41;y"},                          // existing reference kept
        {"&#x1f;&#xAb;", "&#x1f;&#xAb;"},
        {"&", "&amp;"},
        {"&#65;", "&amp;#65;"},         // only hexadecimal references are kept
        {"&#x41", "&amp;#x41"},         // without ";" it is no reference
        {"&#x4<;", "&amp;#x4&lt;;"},    // nor with a non-digit before ";"
        {"&#x;", "&amp;#x;"},           // nor without digits
        {"&#x\n;", "&amp;#x&#x0A;;"},   // a line break never passes raw
    };
    for (const Case& c : cases)
        EXPECT_EQ(Take(EscapeXMLText(c.text)), c.escaped) << c.text;

    // An empty text gives null just as a null one does, so callers must expect null without an
    // error.
    EXPECT_EQ(EscapeXMLText(""), nullptr);
    EXPECT_EQ(EscapeXMLText(nullptr), nullptr);
}

TEST(XmlTextTest, DecodeTable)
{
    // A numeric reference, decimal or hexadecimal, yields a single byte, its value modulo 256.
    // Malformed numeric references are copied unchanged, while an "&" that starts nothing known is
    // dropped.
    struct Case {
        const char* text;
        const char* decoded;
    } const cases[] = {
        {"a&lt;b&#65;&#x42;", "a<bAB"},
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"R&D", "RD"},             // an unknown "&" is dropped
        {"&amp", "amp"},           // an incomplete entity too
        {"x&#1a;y", "x&#1a;y"},    // a malformed reference stays as it is
        {"x&#x4G;y", "x&#x4G;y"},
        {"ab&#xZZ;cd", "ab&#xZZ;cd"},
        {"x&#12", "x&#12"},        // no ";"
        {"x&#x", "x&#x"},          // "#x" at the very end
        {"&#xZZ;&#x41;", "&#xZZ;A"}, // and what follows is still decoded
        {"x&#", "x#"},             // "&" at the end of the text is no reference
        {"&#x4a;&#x4B;", "JK"},
        {"&#321;", "A"},           // 321 modulo 256 = 65
        {"&#x141;", "A"},
        {"plain \xc3\xa9", "plain \xc3\xa9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Take(DecodeXMLText(c.text)), c.decoded) << c.text;

    // 300 modulo 256 is 44. The raw byte and the terminator after it are checked, so the result is
    // exactly one byte long.
    char* byte = DecodeXMLText("&#300;");
    ASSERT_NE(byte, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(byte[0]), 44);
    EXPECT_EQ(byte[1], '\0');
    delete[] byte;

    EXPECT_EQ(DecodeXMLText(""), nullptr);
    EXPECT_EQ(DecodeXMLText(nullptr), nullptr);
}

TEST(XmlTextTest, AReferenceToTheByteZeroRefusesTheText)
{
    // Cutting the text at the zero would pass a shorter text off as the
    // whole one.
    for (const char* text : {"ab&#x00;cd", "&#0;", "x&#256;", "&#x100;y", "&#;"})
        EXPECT_EQ(DecodeXMLText(text), nullptr) << text;
}

TEST(XmlTextTest, CharReferenceReportsPositionAndProduced)
{
    // The call returns the position after what it used up, puts the byte into c, and sets produced
    // to the number of bytes to output.
    char c = 0;
    int produced = -1;
    const char* text = "&lt;rest";
    EXPECT_EQ(DecodeXMLCharReference(text, c, produced), text + 4);
    EXPECT_EQ(c, '<');
    EXPECT_EQ(produced, 1);

    text = "&x";
    // Nothing is produced for a lone "&", though one character is used up, which agrees with "R&D"
    // decoding to "RD".
    EXPECT_EQ(DecodeXMLCharReference(text, c, produced), text + 1);
    EXPECT_EQ(c, '&');
    EXPECT_EQ(produced, 0);

    text = "&#;";
    EXPECT_EQ(DecodeXMLCharReference(text, c, produced), text + 3);
    EXPECT_EQ(c, '\0') << "an empty digit run gives 0";
    EXPECT_EQ(produced, 1);

    // A digit run broken by another character is malformed, and the null return says so.
    EXPECT_EQ(DecodeXMLCharReference("&#9x;", c, produced), nullptr);

    text = "ab";
    // DecodeXMLChar takes ordinary characters as well, one at a time.
    EXPECT_EQ(DecodeXMLChar(text, c, produced), text + 1);
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(produced, 1);
}

TEST(XmlTextTest, FullEscapingKeepsReferencesAsText)
{
    // Kept references decode to other text; escaping every "&" gives back
    // exactly what was escaped.
    const char* const texts[] = {"a&#x41;b", "&#x3C;script&#x3E;", "x&#x00;y", "&amp;", "&#65;&#x;"};
    for (const char* text : texts) {
        // With false every "&" is escaped, including those of complete references. None of these
        // texts holds a control character, so the escaper adds no references of its own and the
        // search for "&#" is a fair test.
        const std::string escaped = Take(EscapeXMLText(text, false));
        EXPECT_EQ(escaped.find("&#"), std::string::npos) << escaped;
        EXPECT_EQ(Take(DecodeXMLText(escaped.c_str())), text) << escaped;
    }
    EXPECT_EQ(Take(EscapeXMLText("a&#x41;b", false)), "a&amp;#x41;b");
    EXPECT_EQ(Take(EscapeXMLText("a&#x41;b", true)), "a&#x41;b");
}

TEST(XmlTextTest, EscapedTextDecodesBackToTheOriginal)
{
    // These texts survive the default mode because none holds a complete hexadecimal reference:
    // "&#xZZ;" has no digits and "&#65" is decimal and lacks its ";". A text with "&#x41;" would
    // come back as "A".
    const char* const texts[] = {
        "a<b & \"c\" 'd' > e", "tab\there\nline", "&#xZZ; is not a reference", "R&D &#65 &amp",
        "\x01\x02\x1f\x7f\x80\xff",
    };
    for (const char* text : texts) {
        const std::string escaped = Take(EscapeXMLText(text));
        for (char ch : escaped) {
            // The cast matters where char is signed: bytes above 127 would be negative there and
            // wrongly count as control characters.
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 32 || ch == '<' || ch == '>' || ch == '"')
                << "raw special character in " << escaped;
        }
        EXPECT_EQ(Take(DecodeXMLText(escaped.c_str())), text);
    }
}

} // namespace

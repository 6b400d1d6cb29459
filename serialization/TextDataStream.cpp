#include "serialization/TextDataStream.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <istream>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string>

#include "foundation/utilities/TextEncoders.h"

namespace Tavrel {
namespace Serialization {

namespace {

// Large enough for every number form (a double with 20 digits, sign and
// exponent needs 27 characters).
const std::size_t kNumberTextSize = 64;

// Numbers go through string streams imbued with the classic locale: the
// process locale (set by the host, never by us) does not reach them.
template <class T>
bool FormatWithStream(const T& value, int precision, char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return false;
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    if (precision > 0)
        stream << std::setprecision(precision);
    stream << value;
    if (stream.fail())
        return false;
    const std::string text = stream.str();
    if (text.size() + 1 > size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// An input stream over a text it does not copy, imbued once per thread:
// making and imbuing a string stream for every number costs more than the
// whole rest of reading an entry.
class CTextInputBuffer : public std::streambuf
{
public:
    void Reset(const char* text)
    {
        char* begin = const_cast<char*>(text); // only ever read
        setg(begin, begin, begin + std::strlen(text));
    }
};

class CTextInputStream
{
public:
    CTextInputStream() : m_stream(&m_buffer) { m_stream.imbue(std::locale::classic()); }

    std::istream& Over(const char* text)
    {
        m_buffer.Reset(text);
        m_stream.clear();
        return m_stream;
    }

private:
    CTextInputBuffer m_buffer;
    std::istream m_stream;
};

template <class T>
bool ParseWithStream(const char* text, T& value)
{
    if (text == nullptr)
        return false;
    static thread_local CTextInputStream input;
    std::istream& stream = input.Over(text);
    T parsed{};
    stream >> parsed;
    if (stream.fail())
        return false;
    value = parsed;
    return true;
}

// Infinities and NaNs: the stream forms "inf", "-inf", "nan" and "-nan" are
// what the classic locale writes, but its extraction does not read them back.
// A NaN other than the default quiet one also keeps its significand field,
// as "nan(0xHHHH)", so every value written reads back bit for bit. A float is
// widened as the conversion to double widens it (significand shifted up by
// 29 bits), but by hand, so a signalling NaN is not made quiet on the way.
const std::uint64_t kDoubleSignificand = (std::uint64_t(1) << 52) - 1;
const std::uint64_t kDoubleQuietBit = std::uint64_t(1) << 51;
const std::uint64_t kDoubleExponent = std::uint64_t(0x7FF) << 52;
const std::uint32_t kFloatSignificand = (std::uint32_t(1) << 23) - 1;
const std::uint32_t kFloatQuietBit = std::uint32_t(1) << 22;
const std::uint32_t kFloatExponent = std::uint32_t(0xFF) << 23;
const int kFloatToDoubleShift = 29;

std::uint64_t DoubleBits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t WidenedFloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t sign = std::uint64_t(bits >> 31) << 63;
    const std::uint64_t significand = std::uint64_t(bits & kFloatSignificand) << kFloatToDoubleShift;
    return sign | kDoubleExponent | significand;
}

// `bits` are those of a double that is not finite.
bool FormatNonFinite(std::uint64_t bits, char* buffer, std::size_t size)
{
    if (buffer == nullptr)
        return false;
    const char* sign = (bits >> 63) != 0 ? "-" : "";
    const std::uint64_t significand = bits & kDoubleSignificand;
    int written;
    if (significand == 0)
        written = std::snprintf(buffer, size, "%sinf", sign);
    else if (significand == kDoubleQuietBit)
        written = std::snprintf(buffer, size, "%snan", sign);
    else
        written = std::snprintf(buffer, size, "%snan(0x%llX)", sign, static_cast<unsigned long long>(significand));
    return written > 0 && static_cast<std::size_t>(written) < size;
}

bool IsClassicSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsWordChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Whether `text` starts with `word` (ASCII letters of either case) and the
// word ends there; "information" is not "inf".
std::size_t MatchWord(const char* text, const char* word)
{
    std::size_t i = 0;
    for (; word[i] != 0; ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return 0;
    }
    return i;
}

// Reads "inf", "infinity" or "nan", optionally signed and for a NaN
// optionally followed by "(0xHHHH)", into the bits of a double. False for any
// other text.
bool ParseNonFinite(const char* text, std::uint64_t& bits)
{
    const char* p = text;
    while (IsClassicSpace(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const std::uint64_t sign = negative ? std::uint64_t(1) << 63 : 0;
    std::size_t length = MatchWord(p, "infinity");
    if (length == 0)
        length = MatchWord(p, "inf");
    if (length != 0)
    {
        if (IsWordChar(p[length]))
            return false;
        bits = sign | kDoubleExponent;
        return true;
    }
    length = MatchWord(p, "nan");
    if (length == 0)
        return false;
    p += length;
    std::uint64_t significand = kDoubleQuietBit;
    if (*p == '(')
    {
        const char* q = p + 1;
        std::uint64_t stored = 0;
        bool digits = false;
        if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X'))
        {
            for (q += 2; std::isxdigit(static_cast<unsigned char>(*q)); ++q)
            {
                const int digit = (*q <= '9') ? *q - '0' : ((*q | 0x20) - 'a' + 10);
                stored = (stored << 4) | static_cast<std::uint64_t>(digit);
                digits = true;
            }
        }
        if (*q == ')')
        {
            if (digits && (stored & kDoubleSignificand) != 0)
                significand = stored & kDoubleSignificand;
            p = q + 1;
        }
    }
    if (IsWordChar(*p))
        return false;
    bits = sign | kDoubleExponent | significand;
    return true;
}

bool ParseFloating(const char* text, double& value)
{
    std::uint64_t bits = 0;
    if (text != nullptr && ParseNonFinite(text, bits))
    {
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    return ParseWithStream(text, value);
}

bool ParseFloating(const char* text, float& value)
{
    std::uint64_t bits = 0;
    if (text != nullptr && ParseNonFinite(text, bits))
    {
        // Narrowed by hand as the widening above was made: a NaN keeps the
        // upper significand bits and stays a NaN.
        std::uint32_t narrow = static_cast<std::uint32_t>(bits >> 63) << 31;
        std::uint32_t significand = static_cast<std::uint32_t>((bits & kDoubleSignificand) >> kFloatToDoubleShift);
        if ((bits & kDoubleSignificand) != 0 && significand == 0)
            significand = kFloatQuietBit;
        narrow |= kFloatExponent | significand;
        std::memcpy(&value, &narrow, sizeof value);
        return true;
    }
    return ParseWithStream(text, value);
}


} // namespace

// ---------------------------------------------------------------------------
// Text forms

bool FormatStreamText(bool value, char* buffer, std::size_t size)
{
    if (buffer == nullptr || size < 2)
        return false;
    buffer[0] = value ? '1' : '0';
    buffer[1] = 0;
    return true;
}

bool FormatStreamText(std::int32_t value, char* buffer, std::size_t size)
{
    return FormatWithStream(value, 0, buffer, size);
}

bool FormatStreamText(std::int64_t value, char* buffer, std::size_t size)
{
    return FormatWithStream(value, 0, buffer, size);
}

bool FormatStreamText(float value, char* buffer, std::size_t size)
{
    if (!std::isfinite(value))
        return FormatNonFinite(WidenedFloatBits(value), buffer, size);
    return FormatWithStream(static_cast<double>(value), 11, buffer, size);
}

bool FormatStreamText(double value, char* buffer, std::size_t size)
{
    if (!std::isfinite(value))
        return FormatNonFinite(DoubleBits(value), buffer, size);
    return FormatWithStream(value, 20, buffer, size);
}

bool ParseStreamText(const char* text, bool& value)
{
    // Without boolalpha the extraction takes the numbers 0 and 1 only.
    return ParseWithStream(text, value);
}

bool ParseStreamText(const char* text, std::int32_t& value) { return ParseWithStream(text, value); }
bool ParseStreamText(const char* text, std::int64_t& value) { return ParseWithStream(text, value); }
bool ParseStreamText(const char* text, float& value) { return ParseFloating(text, value); }
bool ParseStreamText(const char* text, double& value) { return ParseFloating(text, value); }

// ---------------------------------------------------------------------------
// CTextDataStream

CTextDataStream::CTextDataStream() {}

CTextDataStream::~CTextDataStream() {}

char* CTextDataStream::CopyText(const char* text)
{
    if (text == nullptr)
        text = "";
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

bool CTextDataStream::IsIncremental() const { return false; }

template <class T>
bool CTextDataStream::ReadNumber(const char* name, T& value) const
{
    const char* text = GetValueText(name);
    if (text == nullptr)
        return false;
    // A present text makes the read succeed; an unparsable one leaves the
    // variable as it was.
    ParseStreamText(text, value);
    return true;
}

bool CTextDataStream::ReadBool(const char* name, bool& value) const { return ReadNumber(name, value); }
bool CTextDataStream::ReadInt32(const char* name, std::int32_t& value) const { return ReadNumber(name, value); }
bool CTextDataStream::ReadInt64(const char* name, std::int64_t& value) const { return ReadNumber(name, value); }
bool CTextDataStream::ReadFloat(const char* name, float& value) const { return ReadNumber(name, value); }
bool CTextDataStream::ReadDouble(const char* name, double& value) const { return ReadNumber(name, value); }

template <class T>
bool CTextDataStream::ReadNewDataT(const char* name, void*& data, T& byteCount) const
{
    const char* text = nullptr;
    std::unique_ptr<char[]> holder;
    if (!GetDataText(name, text, holder))
        return false;
    if (text == nullptr)
    {
        data = nullptr;
        byteCount = 0;
        return true;
    }
    std::uint64_t size = 0;
    unsigned char* decoded = CoreUtilities::DecodeBase64(text, size);
    if (decoded == nullptr || size > UINT_MAX)
    {
        // Not Base64 (bad length or a character outside the alphabet), or a
        // block beyond what a byte count can give: the read fails rather
        // than hand back nothing as if it were the stored data, and leaves
        // the caller's block and count as they were.
        delete[] decoded;
        return false;
    }
    data = decoded;
    byteCount = static_cast<T>(size);
    return true;
}

bool CTextDataStream::ReadNewData(const char* name, void*& data, unsigned int& byteCount) const
{
    return ReadNewDataT(name, data, byteCount);
}

bool CTextDataStream::ReadNewData(const char* name, void*& data, unsigned long& byteCount) const
{
    return ReadNewDataT(name, data, byteCount);
}

bool CTextDataStream::ReadData(const char* name, void* buffer, unsigned int& byteCount) const
{
    const char* text = nullptr;
    std::unique_ptr<char[]> holder;
    if (!GetDataText(name, text, holder))
        return false;
    if (text == nullptr)
    {
        // No text: an empty block, nothing copied.
        byteCount = 0;
        return true;
    }
    const std::size_t length = std::strlen(text);
    const std::size_t size = CoreUtilities::GetBase64DecodedSize(text, length);
    if ((size == 0 && length != 0) || size > UINT_MAX)
        return false; // not Base64
    if (buffer == nullptr)
    {
        byteCount = static_cast<unsigned int>(size);
        return true;
    }
    if (byteCount < size)
    {
        byteCount = static_cast<unsigned int>(size);
        return false;
    }
    if (size == 0)
    {
        byteCount = 0;
        return true;
    }
    const std::size_t written = CoreUtilities::DecodeBase64Into(buffer, text);
    if (written != size)
        return false;
    byteCount = static_cast<unsigned int>(written);
    return true;
}

template <class T>
bool CTextDataStream::WriteNumber(const char* name, ENumberKind kind, const T& value)
{
    char text[kNumberTextSize];
    if (!FormatStreamText(value, text, sizeof text))
        return false;
    return WriteNumberText(name, kind, text);
}

bool CTextDataStream::WriteBool(const char* name, const bool& value)
{
    return WriteNumber(name, kNumberBool, value);
}

bool CTextDataStream::WriteInt32(const char* name, const std::int32_t& value)
{
    return WriteNumber(name, kNumberInt32, value);
}

bool CTextDataStream::WriteInt64(const char* name, const std::int64_t& value)
{
    return WriteNumber(name, kNumberInt64, value);
}

bool CTextDataStream::WriteFloat(const char* name, const float& value)
{
    return WriteNumber(name, kNumberFloat, value);
}

bool CTextDataStream::WriteDouble(const char* name, const double& value)
{
    return WriteNumber(name, kNumberDouble, value);
}

} // namespace Serialization
} // namespace Tavrel

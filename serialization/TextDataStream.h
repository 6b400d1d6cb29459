#pragma once

// What the data streams that keep every value as text (the XML and the INI
// data objects) share: the text forms of numbers, the typed reads and writes
// of numbers through them, and the reads of data blocks stored as Base64.
//
// Text forms, always in the classic "C" locale whatever the process locale
// is: bool "1"/"0"; integers in decimal; float widened to double in general
// notation with 11 significant digits; double in general notation with 20
// significant digits; infinities and NaNs as "inf", "-inf", "nan" (a NaN
// other than the default quiet one as "nan(0xHHHH)", its significand field),
// so every value written reads back bit for bit. Number reads succeed
// whenever the entry text exists; a text that does not parse leaves the
// variable unchanged. Text streams are never incremental.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "serialization/DataStream.h"

namespace Tavrel {
namespace Serialization {

class CTextDataStream : public virtual IReadWriteDataStream
{
public:
    ~CTextDataStream() override;

    // IReadDataStream
    bool IsIncremental() const override;
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadInt32(const char* name, std::int32_t& value) const override;
    bool ReadInt64(const char* name, std::int64_t& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadDouble(const char* name, double& value) const override;
    // The entry's Base64 text decoded into a new[] block that the caller
    // deletes; an entry without text is an empty block (null, 0). False,
    // leaving `data` and `byteCount` as they were, for a missing entry, a
    // text that is not Base64 or a block beyond what the count can give.
    bool ReadNewData(const char* name, void*& data, unsigned int& byteCount) const override;
    bool ReadNewData(const char* name, void*& data, unsigned long& byteCount) const override;
    // With a null buffer: true, `byteCount` set to the block's size. With a
    // buffer smaller than the block: false, `byteCount` set to the size.
    // Otherwise the block is decoded into the buffer and `byteCount` set to
    // its size. False for a missing entry or a text that is not Base64.
    bool ReadData(const char* name, void* buffer, unsigned int& byteCount) const override;

    // IWriteDataStream: the value's text form goes to WriteNumberText.
    bool WriteBool(const char* name, const bool& value) override;
    bool WriteInt32(const char* name, const std::int32_t& value) override;
    bool WriteInt64(const char* name, const std::int64_t& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteDouble(const char* name, const double& value) override;

protected:
    enum ENumberKind
    {
        kNumberBool,
        kNumberInt32,
        kNumberInt64,
        kNumberFloat,
        kNumberDouble
    };

    CTextDataStream();

    // The text stored for the plain value `name`; null when there is none.
    virtual const char* GetValueText(const char* name) const = 0;
    // The text of the data entry `name`: false when there is no such entry;
    // `text` null for an entry without text (an empty block). A text made
    // for the read is kept alive by `holder`.
    virtual bool GetDataText(const char* name, const char*& text, std::unique_ptr<char[]>& holder) const = 0;
    // Stores the text form of a number of that kind under `name`.
    virtual bool WriteNumberText(const char* name, ENumberKind kind, const char* text) = 0;

    // A new[] copy of the text (of "" for null).
    static char* CopyText(const char* text);

private:
    template <class T>
    bool ReadNumber(const char* name, T& value) const;
    template <class T>
    bool WriteNumber(const char* name, ENumberKind kind, const T& value);
    template <class T>
    bool ReadNewDataT(const char* name, void*& data, T& byteCount) const;
};

// The text forms above, for other text storages too. Formatting writes into
// `buffer` (NUL-terminated) and returns false when it does not fit; parsing
// returns false, leaving `value` unchanged, when the text does not parse
// (leading white space skipped, trailing text ignored; a bool only as the
// number 0 or 1).
bool FormatStreamText(bool value, char* buffer, std::size_t size);
bool FormatStreamText(std::int32_t value, char* buffer, std::size_t size);
bool FormatStreamText(std::int64_t value, char* buffer, std::size_t size);
bool FormatStreamText(float value, char* buffer, std::size_t size);
bool FormatStreamText(double value, char* buffer, std::size_t size);
bool ParseStreamText(const char* text, bool& value);
bool ParseStreamText(const char* text, std::int32_t& value);
bool ParseStreamText(const char* text, std::int64_t& value);
bool ParseStreamText(const char* text, float& value);
bool ParseStreamText(const char* text, double& value);

} // namespace Serialization
} // namespace Tavrel

#include "platform/corefoundation/CFNumber.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/corefoundation/Values.h"

struct CFNumber : public Tavrel::Platform::CValueObject
{
    bool IsEqualTo(const CValueObject& other) const override
    {
        const CFNumber* number = dynamic_cast<const CFNumber*>(&other);
        if (number == nullptr)
            return false;
        if (isFloat == number->isFloat)
            return isFloat ? floating == number->floating : integer == number->integer;
        // An integer equals a floating-point number that is the same whole number.
        const CFNumber& f = isFloat ? *this : *number;
        const CFNumber& i = isFloat ? *number : *this;
        long long whole = 0;
        return f.IntegralDouble(whole) && whole == i.integer;
    }

    CFHashCode GetHash() const override
    {
        // Integral values hash as integers, so that 2 and 2.0 hash alike.
        long long whole = integer;
        if (isFloat && !IntegralDouble(whole))
            return std::hash<double>()(floating);
        return std::hash<long long>()(whole);
    }

    double AsDouble() const { return isFloat ? floating : static_cast<double>(integer); }

    // Whether a floating value is a whole number that a 64-bit integer holds.
    bool IntegralDouble(long long& whole) const
    {
        if (!std::isfinite(floating) || std::trunc(floating) != floating || floating < -9.2233720368547758e18
            || floating >= 9.2233720368547758e18)
            return false;
        whole = static_cast<long long>(floating);
        return true;
    }

    CFNumberType type = 0;
    bool isFloat = false;
    long long integer = 0;
    double floating = 0;
};

struct CFBoolean : public Tavrel::Platform::CValueObject
{
    explicit CFBoolean(bool value_) : value(value_) { MakeConstant(); }

    bool IsEqualTo(const CValueObject& other) const override
    {
        const CFBoolean* boolean = dynamic_cast<const CFBoolean*>(&other);
        return boolean != nullptr && boolean->value == value;
    }

    CFHashCode GetHash() const override { return value ? 1 : 0; }

    const bool value;
};

namespace {

using Tavrel::Platform::ObjectCast;

enum class EKind
{
    kUnknown,
    kSigned,
    kFloat
};

struct CTypeInfo
{
    EKind kind;
    std::size_t size;
};

CTypeInfo InfoOf(CFNumberType type)
{
    switch (type)
    {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return {EKind::kSigned, 1};
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return {EKind::kSigned, 2};
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return {EKind::kSigned, 4};
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
        return {EKind::kSigned, 8};
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
        return {EKind::kSigned, sizeof(long)};
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
    case kCFNumberCGFloatType:
        return {EKind::kFloat, 4};
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
        return {EKind::kFloat, 8};
    default:
        return {EKind::kUnknown, 0};
    }
}

long long ReadSigned(const void* value, std::size_t size)
{
    switch (size)
    {
    case 1:
        return *static_cast<const signed char*>(value);
    case 2:
    {
        std::int16_t v;
        std::memcpy(&v, value, 2);
        return v;
    }
    case 4:
    {
        std::int32_t v;
        std::memcpy(&v, value, 4);
        return v;
    }
    default:
    {
        std::int64_t v;
        std::memcpy(&v, value, 8);
        return v;
    }
    }
}

// Writes `v` into an integer of `size` bytes, clamped; whether it fit.
bool WriteSigned(long long v, std::size_t size, void* out)
{
    long long low = std::numeric_limits<long long>::min();
    long long high = std::numeric_limits<long long>::max();
    if (size < 8)
    {
        high = (1LL << (8 * size - 1)) - 1;
        low = -high - 1;
    }
    const bool fits = v >= low && v <= high;
    const long long c = v < low ? low : v > high ? high : v;
    switch (size)
    {
    case 1:
    {
        const signed char b = static_cast<signed char>(c);
        std::memcpy(out, &b, 1);
        break;
    }
    case 2:
    {
        const std::int16_t s = static_cast<std::int16_t>(c);
        std::memcpy(out, &s, 2);
        break;
    }
    case 4:
    {
        const std::int32_t i = static_cast<std::int32_t>(c);
        std::memcpy(out, &i, 4);
        break;
    }
    default:
    {
        const std::int64_t l = c;
        std::memcpy(out, &l, 8);
        break;
    }
    }
    return fits;
}

} // namespace

const CFBooleanRef kCFBooleanTrue = new CFBoolean(true);
const CFBooleanRef kCFBooleanFalse = new CFBoolean(false);

extern "C" {

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value)
{
    const CTypeInfo info = InfoOf(type);
    if (value == nullptr || info.kind == EKind::kUnknown)
        return nullptr;
    CFNumber* number = new CFNumber;
    number->type = type;
    if (info.kind == EKind::kSigned)
    {
        number->integer = ReadSigned(value, info.size);
    }
    else
    {
        number->isFloat = true;
        if (info.size == 4)
        {
            float f;
            std::memcpy(&f, value, 4);
            number->floating = f;
        }
        else
        {
            std::memcpy(&number->floating, value, 8);
        }
    }
    return number;
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    const CFNumber* n = ObjectCast<CFNumber>(number);
    return n != nullptr ? n->type : 0;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value)
{
    const CFNumber* n = ObjectCast<CFNumber>(number);
    const CTypeInfo info = InfoOf(type);
    if (n == nullptr || value == nullptr || info.kind == EKind::kUnknown)
        return false;
    if (info.kind == EKind::kSigned)
    {
        if (!n->isFloat)
            return WriteSigned(n->integer, info.size, value);
        long long whole = 0;
        if (n->IntegralDouble(whole))
            return WriteSigned(whole, info.size, value);
        // Cut towards 0, held within the integer's range; NaN gives 0.
        const double t = std::isnan(n->floating) ? 0.0 : std::trunc(n->floating);
        const long long c = t <= -9.2233720368547758e18 ? std::numeric_limits<long long>::min()
                            : t >= 9.2233720368547758e18 ? std::numeric_limits<long long>::max()
                                                          : static_cast<long long>(t);
        WriteSigned(c, info.size, value);
        return false;
    }
    const double d = n->AsDouble();
    if (info.size == 4)
    {
        const float f = static_cast<float>(d);
        std::memcpy(value, &f, 4);
        return static_cast<double>(f) == d || std::isnan(d);
    }
    std::memcpy(value, &d, 8);
    return n->isFloat || (d < 9.2233720368547758e18 && static_cast<long long>(d) == n->integer);
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    const CFNumber* n = ObjectCast<CFNumber>(number);
    return n != nullptr && n->isFloat;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    const CFBoolean* b = ObjectCast<CFBoolean>(boolean);
    return b != nullptr && b->value;
}

} // extern "C"

extern "C" CFTypeID CFNumberGetTypeID() { return 22; }
extern "C" CFTypeID CFBooleanGetTypeID() { return 21; }

bool Tavrel::Platform::IsNumberObject(const void* object)
{
    return Tavrel::Platform::ObjectCast<CFNumber>(object) != nullptr;
}
bool Tavrel::Platform::IsBooleanObject(const void* object)
{
    return Tavrel::Platform::ObjectCast<CFBoolean>(object) != nullptr;
}

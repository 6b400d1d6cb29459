// Arrays and byte buffers of the foundation layer.

#include "platform/corefoundation/CFArray.h"
#include "platform/corefoundation/CFData.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/corefoundation/Values.h"

namespace {

const void* RetainValue(CFAllocatorRef, const void* value) { return CFRetain(value); }
void ReleaseValue(CFAllocatorRef, const void* value) { CFRelease(value); }
Boolean EqualValues(const void* first, const void* second) { return CFEqual(first, second); }

} // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, RetainValue, ReleaseValue, nullptr, EqualValues};

struct CFArray : public Tavrel::Platform::CValueObject
{
    explicit CFArray(const CFArrayCallBacks* callBacks_)
        : callBacks(callBacks_ != nullptr ? *callBacks_ : CFArrayCallBacks{})
    {
    }
    ~CFArray() override
    {
        if (callBacks.release != nullptr)
            for (const void* value : values)
                callBacks.release(kCFAllocatorDefault, value);
    }

    bool IsEqualTo(const CValueObject& other) const override
    {
        const CFArray* array = dynamic_cast<const CFArray*>(&other);
        if (array == nullptr || array->values.size() != values.size())
            return false;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] != array->values[i] && !CFEqual(values[i], array->values[i]))
                return false;
        return true;
    }
    CFHashCode GetHash() const override { return values.size(); }

    const CFArrayCallBacks callBacks;
    std::vector<const void*> values;
};

struct CFData : public Tavrel::Platform::CValueObject
{
    bool IsEqualTo(const CValueObject& other) const override
    {
        const CFData* data = dynamic_cast<const CFData*>(&other);
        return data != nullptr && data->bytes == bytes;
    }
    CFHashCode GetHash() const override
    {
        return std::hash<std::string>()(std::string(bytes.begin(), bytes.end()));
    }

    std::vector<UInt8> bytes;
};

using Tavrel::Platform::ObjectCast;

extern "C" {

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count, const CFArrayCallBacks* callBacks)
{
    if (count < 0 || (count > 0 && values == nullptr))
        return nullptr;
    CFArray* array = new CFArray(callBacks);
    array->values.reserve(static_cast<std::size_t>(count));
    for (CFIndex i = 0; i < count; ++i)
    {
        const void* value = values[i];
        if (array->callBacks.retain != nullptr)
            value = array->callBacks.retain(kCFAllocatorDefault, value);
        array->values.push_back(value);
    }
    return array;
}

CFIndex CFArrayGetCount(CFArrayRef array)
{
    const CFArray* a = ObjectCast<CFArray>(array);
    return a != nullptr ? static_cast<CFIndex>(a->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
    const CFArray* a = ObjectCast<CFArray>(array);
    if (a == nullptr || index < 0 || static_cast<std::size_t>(index) >= a->values.size())
        return nullptr;
    return a->values[static_cast<std::size_t>(index)];
}

CFTypeID CFArrayGetTypeID() { return 19; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    if (length < 0 || (length > 0 && bytes == nullptr))
        return nullptr;
    CFData* data = new CFData;
    data->bytes.assign(bytes, bytes + length);
    return data;
}

CFIndex CFDataGetLength(CFDataRef data)
{
    const CFData* d = ObjectCast<CFData>(data);
    return d != nullptr ? static_cast<CFIndex>(d->bytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef data)
{
    const CFData* d = ObjectCast<CFData>(data);
    return d != nullptr && !d->bytes.empty() ? d->bytes.data() : nullptr;
}

CFTypeID CFDataGetTypeID() { return 20; }

} // extern "C"

bool Tavrel::Platform::IsArrayObject(const void* object) { return ObjectCast<CFArray>(object) != nullptr; }
bool Tavrel::Platform::IsDataObject(const void* object) { return ObjectCast<CFData>(object) != nullptr; }

#include "platform/corefoundation/CFDictionary.h"

#include <utility>
#include <vector>

#include "platform/corefoundation/Values.h"
#include "platform/objc/Object.h"

namespace {

const void* RetainType(CFAllocatorRef, const void* value) { return CFRetain(value); }

void ReleaseType(CFAllocatorRef, const void* value) { CFRelease(value); }

Boolean EqualType(const void* first, const void* second) { return CFEqual(first, second); }

CFHashCode HashType(const void* value) { return CFHash(value); }

} // namespace

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, RetainType, ReleaseType, nullptr, EqualType,
                                                                HashType};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, RetainType, ReleaseType, nullptr, EqualType};

// Option lists hold a handful of pairs: they are searched one by one.
struct CFDictionary : public Tavrel::Platform::CObject
{
    CFDictionary(const CFDictionaryKeyCallBacks* keyCallBacks_, const CFDictionaryValueCallBacks* valueCallBacks_)
        : keyCallBacks(keyCallBacks_ != nullptr ? *keyCallBacks_ : CFDictionaryKeyCallBacks{}),
          valueCallBacks(valueCallBacks_ != nullptr ? *valueCallBacks_ : CFDictionaryValueCallBacks{})
    {
    }

    ~CFDictionary() override
    {
        for (const auto& pair : pairs)
        {
            if (keyCallBacks.release != nullptr)
                keyCallBacks.release(kCFAllocatorDefault, pair.first);
            if (valueCallBacks.release != nullptr)
                valueCallBacks.release(kCFAllocatorDefault, pair.second);
        }
    }

    bool SameKey(const void* a, const void* b) const
    {
        return keyCallBacks.equal != nullptr ? a == b || keyCallBacks.equal(a, b) != 0 : a == b;
    }

    const std::pair<const void*, const void*>* Find(const void* key) const
    {
        for (const auto& pair : pairs)
        {
            if (SameKey(pair.first, key))
                return &pair;
        }
        return nullptr;
    }

    void Add(const void* key, const void* value)
    {
        if (keyCallBacks.retain != nullptr)
            key = keyCallBacks.retain(kCFAllocatorDefault, key);
        if (valueCallBacks.retain != nullptr)
            value = valueCallBacks.retain(kCFAllocatorDefault, value);
        for (auto& pair : pairs)
        {
            if (SameKey(pair.first, key))
            {
                // The first key stays; the last value wins.
                if (keyCallBacks.release != nullptr)
                    keyCallBacks.release(kCFAllocatorDefault, key);
                if (valueCallBacks.release != nullptr)
                    valueCallBacks.release(kCFAllocatorDefault, pair.second);
                pair.second = value;
                return;
            }
        }
        pairs.emplace_back(key, value);
    }

    const CFDictionaryKeyCallBacks keyCallBacks;
    const CFDictionaryValueCallBacks valueCallBacks;
    std::vector<std::pair<const void*, const void*>> pairs;
};

namespace {

using Tavrel::Platform::ObjectCast;

} // namespace

extern "C" {

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
    if (count < 0 || (count > 0 && (keys == nullptr || values == nullptr)))
        return nullptr;
    CFDictionary* dictionary = new CFDictionary(keyCallBacks, valueCallBacks);
    dictionary->pairs.reserve(static_cast<std::size_t>(count));
    for (CFIndex i = 0; i < count; ++i)
        dictionary->Add(keys[i], values[i]);
    return dictionary;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
    const CFDictionary* d = ObjectCast<CFDictionary>(dictionary);
    return d != nullptr ? static_cast<CFIndex>(d->pairs.size()) : 0;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key)
{
    return CFDictionaryGetValueIfPresent(dictionary, key, nullptr);
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key)
{
    const void* value = nullptr;
    CFDictionaryGetValueIfPresent(dictionary, key, &value);
    return value;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key, const void** value)
{
    const CFDictionary* d = ObjectCast<CFDictionary>(dictionary);
    if (d == nullptr)
        return false;
    const auto* pair = d->Find(key);
    if (pair == nullptr)
        return false;
    if (value != nullptr)
        *value = pair->second;
    return true;
}

} // extern "C"

extern "C" void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values)
{
    const CFDictionary* d = Tavrel::Platform::ObjectCast<CFDictionary>(dictionary);
    if (d == nullptr)
        return;
    std::size_t i = 0;
    for (const auto& pair : d->pairs)
    {
        if (keys != nullptr)
            keys[i] = pair.first;
        if (values != nullptr)
            values[i] = pair.second;
        ++i;
    }
}

extern "C" CFTypeID CFDictionaryGetTypeID() { return 18; }

bool Tavrel::Platform::IsDictionaryObject(const void* object)
{
    return Tavrel::Platform::ObjectCast<CFDictionary>(object) != nullptr;
}

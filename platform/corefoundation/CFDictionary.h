#pragma once

// Immutable dictionaries of the foundation layer, as option lists are
// passed to the frameworks: keys and values given once, found by key.
//
// The callbacks decide how keys and values are kept and compared: with
// kCFTypeDictionaryKeyCallBacks and kCFTypeDictionaryValueCallBacks both are
// retained while the dictionary lives and keys are compared with CFEqual;
// null callbacks keep the pointers as they are and compare keys by
// identity.

#include "platform/corefoundation/CFBase.h"

extern "C" {

typedef const struct CFDictionary* CFDictionaryRef;

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* first, const void* second);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);

struct CFDictionaryKeyCallBacks
{
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
};

struct CFDictionaryValueCallBacks
{
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
};

extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// A new dictionary (one reference, the caller's) of `count` pairs; a key
// given twice keeps its last value. Null for a negative count, or for null
// arrays with a count above 0.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key);
// The value of the key (not retained for the caller), or null.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
// Whether the key is there; its value goes to `value` when that is not null.
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key, const void** value);

// The keys and values in the order they were given (either array may be
// null); each array must hold CFDictionaryGetCount entries.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values);

CFTypeID CFDictionaryGetTypeID();

} // extern "C"

/*
 * Gives equality, hash and type number for objects of the foundation layer. Value objects are
 * compared and hashed through their own methods, and other objects by address, which keeps CFEqual
 * and CFHash consistent with each other.
 */
#include "platform/corefoundation/CFBase.h"

#include "platform/corefoundation/CFArray.h"
#include "platform/corefoundation/CFData.h"
#include "platform/corefoundation/CFDictionary.h"
#include "platform/corefoundation/CFNumber.h"
#include "platform/corefoundation/CFString.h"
#include "platform/corefoundation/CFURL.h"
#include "platform/corefoundation/Values.h"

using Tavrel::Platform::CObject;
using Tavrel::Platform::CValueObject;
using Tavrel::Platform::ObjectCast;

extern "C" {

Boolean CFEqual(CFTypeRef first, CFTypeRef second)
{
    if (first == nullptr || second == nullptr)
        return false;
    // Identity is tested first, so an object that is not a value object still equals itself. Two
    // nulls were already rejected above.
    if (first == second)
        return true;
    const CValueObject* a = ObjectCast<CValueObject>(first);
    const CValueObject* b = ObjectCast<CValueObject>(second);
    return a != nullptr && b != nullptr && a->IsEqualTo(*b);
}

CFHashCode CFHash(CFTypeRef object)
{
    if (object == nullptr)
        return 0;
    if (const CValueObject* value = ObjectCast<CValueObject>(object))
        return value->GetHash();
    // Such an object equals only itself, so its address serves as the hash.
    return reinterpret_cast<CFHashCode>(object);
}

CFTypeID CFGetTypeID(CFTypeRef object)
{
    using namespace Tavrel::Platform;
    if (object == nullptr)
        return 0;
    struct Kind
    {
        bool (*test)(const void*);
        CFTypeID (*id)();
    };
    static const Kind kinds[] = {{IsStringObject, CFStringGetTypeID},   {IsNumberObject, CFNumberGetTypeID},
                                 {IsBooleanObject, CFBooleanGetTypeID}, {IsDictionaryObject, CFDictionaryGetTypeID},
                                 {IsArrayObject, CFArrayGetTypeID},     {IsDataObject, CFDataGetTypeID},
                                 {IsURLObject, CFURLGetTypeID}};
    // The first matching test decides, and its function supplies the number; an object matching
    // none gets kCFOtherTypeID.
    for (const Kind& kind : kinds)
        if (kind.test(object))
            return kind.id();
    return kCFOtherTypeID;
}

} // extern "C"

#include "platform/corefoundation/CFBase.h"

#include "platform/corefoundation/Values.h"

using Tavrel::Platform::CObject;
using Tavrel::Platform::CValueObject;
using Tavrel::Platform::ObjectCast;

extern "C" {

Boolean CFEqual(CFTypeRef first, CFTypeRef second)
{
    if (first == nullptr || second == nullptr)
        return false;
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
    return reinterpret_cast<CFHashCode>(object);
}

} // extern "C"

#pragma once

// A factory of objects by name: what a model hands to an object that makes
// its own views of the model's named objects (proxies, metadata).

namespace Tavrel {
namespace Runtime {

class INamedObjectsFactory
{
public:
    // A new object for `name`, converted to the interface whose type id is
    // `interfaceId`, owned by the caller; null when the name is unknown or
    // the object has no such interface.
    virtual void* CreateObject(const char* name, const char* interfaceId) = 0;
    virtual ~INamedObjectsFactory() = default;
};

} // namespace Runtime
} // namespace Tavrel

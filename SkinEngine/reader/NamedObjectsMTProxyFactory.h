#pragma once

// Multi-thread proxies of a skin model's named strings, for objects that live
// on another thread (a hosted plug-in's custom property asking for the
// folder of its plug-ins, for example). CreateObject hands out a new proxy
// of the string object of an id, read-only or writable as the interface id
// asks; any other interface gives null. The caller owns the proxy; it must
// not outlive the model's object, the model's thread invoker or the proxy
// invoker (null: the proxy takes the source's latest value when read).
//
// CreateObject may be called on any thread: the lookup and the connection of
// the proxy run on the model's thread, and the caller waits for them, so the
// calling thread must not be one the model's thread is waiting for.

#include "SkinEngine/reader/SkinModel.h"
#include "foundation/runtime/NamedObjectsFactory.h"
#include "foundation/system/ThreadInvoker.h"

namespace Tavrel {
namespace AppEngine {

class CAppNamedObjectsMTProxyFactory : public virtual Runtime::INamedObjectsFactory
{
public:
    CAppNamedObjectsMTProxyFactory(ISkinModel* model, System::IThreadInvoker* proxyInvoker)
        : m_model(model), m_proxyInvoker(proxyInvoker)
    {
    }

    // A new proxy converted to the interface of `interfaceId` (the text of the
    // writable or the read-only string interface id), or null.
    void* CreateObject(const char* name, const char* interfaceId) override;

private:
    ISkinModel* m_model;
    System::IThreadInvoker* m_proxyInvoker;
};

} // namespace AppEngine
} // namespace Tavrel

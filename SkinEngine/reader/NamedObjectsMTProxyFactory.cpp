/*
 * Makes proxies for a skin model's named strings so that code on another thread can use them.
 * CreateObject first turns the interface id into a choice between writable and read-only, then
 * sends a CLookup command to the model's thread, because the dictionary has no locks. The
 * interface the command brings back is wrapped in a new proxy, which is given the invokers of both
 * sides.
 */
#include "SkinEngine/reader/NamedObjectsMTProxyFactory.h"

#include "datamodel/binding/CaptureObjectMTProxy.h"
#include "datamodel/binding/ProxyValueHolders.h"
#include "foundation/core/Command.h"
#include "foundation/runtime/InterfaceObject.h"

#include <cstring>

namespace Tavrel {
namespace AppEngine {

namespace {

typedef DataModel::TCaptureValueMTProxy<CStringFaces::Writable, CStringFaces::Const,
                                        DataModel::Objects::IConstStringInfo, const char*,
                                        DataModel::Objects::CStringValueHolder>
    CStringProxy;
typedef DataModel::TConstCaptureValueMTProxy<CStringFaces::Const, DataModel::Objects::IConstStringInfo, const char*,
                                             DataModel::Objects::CStringValueHolder>
    CConstStringProxy;

// The lookup, run on the model's thread: the writable and the read-only
// string interface of the object of an id, when it is asked for.
class CLookup : public Core::ICommand
{
public:
    CLookup(const ISkinModel& model, const char* name, bool writable)
        : m_model(model), m_name(name), m_writable(writable)
    {
    }

    void Execute() override
    {
        Runtime::IDynamicObject* object = m_model.GetObjectsDictionary().GetObject(m_name);
        if (m_writable)
            writableSource = Runtime::QueryInterface<CStringFaces::Writable>(object);
        else
            constSource = Runtime::QueryInterface<CStringFaces::Const>(object);
    }

    // At most one of these is filled, the one the flag asks for; null after the run means that no
    // string of that kind came back for the id.
    CStringFaces::Writable* writableSource = nullptr;
    CStringFaces::Const* constSource = nullptr;

private:
    const ISkinModel& m_model;
    const char* m_name;
    bool m_writable;
};

} // namespace

void* CAppNamedObjectsMTProxyFactory::CreateObject(const char* name, const char* interfaceId)
{
    if (m_model == nullptr || name == nullptr || interfaceId == nullptr)
        return nullptr;
    // The ids are compared as text, so a caller may pass its own copy of one.
    const bool writable = std::strcmp(interfaceId, Runtime::TTypeInfo<CStringFaces::Writable>::TypeId()) == 0;
    const bool readOnly = std::strcmp(interfaceId, Runtime::TTypeInfo<CStringFaces::Const>::TypeId()) == 0;
    if (!writable && !readOnly)
        return nullptr;
    // A proxy needs the model's thread to reach its source.
    System::IThreadInvoker* sourceInvoker = m_model->GetThreadInvoker();
    if (sourceInvoker == nullptr)
        return nullptr;

    // The command lives on this stack and its results are read right after Invoke, so Invoke must
    // not return before Execute is done.
    CLookup lookup(*m_model, name, writable);
    sourceInvoker->Invoke(&lookup, false);
    if (writable)
    {
        if (lookup.writableSource == nullptr)
            return nullptr;
        // The pointer becomes the interface type before it becomes void*, because the caller casts
        // back to that interface and the address of a base may differ from that of the whole
        // proxy.
        CStringFaces::Writable* proxy = new CStringProxy(lookup.writableSource, m_proxyInvoker, sourceInvoker);
        return static_cast<void*>(proxy);
    }
    if (lookup.constSource == nullptr)
        return nullptr;
    CStringFaces::Const* proxy = new CConstStringProxy(lookup.constSource, m_proxyInvoker, sourceInvoker);
    return static_cast<void*>(proxy);
}

} // namespace AppEngine
} // namespace Tavrel

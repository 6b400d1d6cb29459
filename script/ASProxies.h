#pragma once

// The script faces of model objects: small proxies that live at fixed
// offsets in reference-counted memory blocks and point at the model
// object's interfaces, registered as reference types of the script
// namespace Tv (Object, ConstParam, Param, ConstString, String, ConstCurve,
// Curve, ConstSurface, Surface, Action, Collection, Event and the classes
// generated for the exposed ids).
//
// Script references to any proxy count on its block. A disconnected proxy
// is dead: every script operation on it raises "Dead object access" and
// goes on with 0 or the empty text, writing nothing. Values are set with
// plain setters, never inside an edit gesture.
//
// No locks: proxies are used, and their model objects fire their events,
// on the one thread that runs the skin model's scripts.

#include <cstddef>
#include <string>
#include <vector>

#include <angelscript.h>

#include "foundation/core/Command.h"
#include "foundation/runtime/DynamicObject.h"
#include "datamodel/capture/CaptureObject.h"
#include "datamodel/model/Collection.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {
class IConstAction;
} // namespace Objects
} // namespace DataModel
namespace Core {
class IEventProvider;
} // namespace Core

namespace AppEngineAngelScript {

enum EProxyKind
{
    kProxyObject = 0,
    kProxyParam = 1,
    kProxyConstParam = 2,
    kProxyString = 3,
    kProxyConstString = 4,
    kProxyCurve = 5,
    kProxyConstCurve = 6,
    kProxySurface = 7,
    kProxyConstSurface = 8,
    kProxyAction = 9,
    kProxyCollection = 10,
    kProxyEvent = 11
};

// The kind of a model object: the first of the writable, then read-only
// interfaces it answers; 0 for null or none.
int GetProxyKind(const Runtime::IDynamicObject* object);
// "Object", "Param", ... ("Object" outside 1..11).
const char* GetProxyTypeName(int kind);
// The layout size of a kind's proxy: its size rounded up to the alignment
// of std::max_align_t, so that proxies laid one after another stay aligned.
int GetProxySize(int kind);

class CASProxyBase;

// Memory for the proxies of one tree (or of one collection item).
class CASProxyBlock
{
public:
    // References 1, not built, memory of that size (none for 0).
    static CASProxyBlock* Create(int size);

    // The memory address of an offset; null without memory.
    void* GetAddress(int offset) const;
    int GetSize() const { return m_size; }
    void SetBuilt() { m_built = true; }
    bool IsBuilt() const { return m_built; }
    // Disconnects every proxy of the block.
    void DisconnectAll();
    // Disconnects the proxies built over this model object, here and in the
    // items of the block's collections.
    void DisconnectObject(const Runtime::IDynamicObject* object);
    void AddRef() { ++m_references; }
    // The last reference disconnects and destroys the proxies and frees the
    // block.
    void Release();
    int GetReferences() const { return m_references; }
    const std::vector<CASProxyBase*>& GetProxies() const { return m_proxies; }

    // Called by the proxies' constructors.
    void Append(CASProxyBase* proxy) { m_proxies.push_back(proxy); }

private:
    explicit CASProxyBlock(int size);
    ~CASProxyBlock();
    CASProxyBlock(const CASProxyBlock&) = delete;
    CASProxyBlock& operator=(const CASProxyBlock&) = delete;

    std::vector<CASProxyBase*> m_proxies;
    int m_references = 1;
    unsigned char* m_memory = nullptr;
    int m_size = 0;
    bool m_built = false;
};

class CASProxyBase
{
public:
    // Constructed in place inside the block, to which it appends itself.
    CASProxyBase(CASProxyBlock& block, const Runtime::IDynamicObject* source = nullptr);
    CASProxyBase(const CASProxyBase&) = delete;
    CASProxyBase& operator=(const CASProxyBase&) = delete;
    virtual void Disconnect() {}
    virtual ~CASProxyBase() = default;

    int GetKind() const { return m_kind; }
    CASProxyBlock& GetBlock() const { return *m_block; }
    const Runtime::IDynamicObject* GetSource() const { return m_source; }

    void AddRef() { m_block->AddRef(); }
    void Release() { m_block->Release(); }

    // Registers `name` (the base type "Object" when null) as a Tv type.
    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

protected:
    int m_kind = kProxyObject;
    CASProxyBlock* m_block;
    const Runtime::IDynamicObject* m_source;
};

class CASConstCaptureParamProxy : public CASProxyBase
{
public:
    CASConstCaptureParamProxy(CASProxyBlock& block, const DataModel::IConstCaptureParam* param,
                              const Runtime::IDynamicObject* source = nullptr);
    void Disconnect() override { m_constObject = nullptr; }
    const DataModel::IConstCaptureParam* GetConstObject() const { return m_constObject; }
    // The value; on a dead proxy "Dead object access" and 0.
    double Read() const;
    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

protected:
    const DataModel::IConstCaptureParam* m_constObject;
};

class CASCaptureParamProxy : public CASConstCaptureParamProxy
{
public:
    CASCaptureParamProxy(CASProxyBlock& block, DataModel::ICaptureParam* param,
                         const Runtime::IDynamicObject* source = nullptr);
    void Disconnect() override;
    void Write(double value);
    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

protected:
    DataModel::ICaptureParam* m_object;
};

class CASConstCaptureStringProxy : public CASProxyBase
{
public:
    CASConstCaptureStringProxy(CASProxyBlock& block, const DataModel::IConstCaptureString* text,
                               const Runtime::IDynamicObject* source = nullptr);
    void Disconnect() override { m_constObject = nullptr; }
    // The text; on a dead proxy "Dead object access" and the empty text.
    std::string Read() const;
    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

protected:
    const DataModel::IConstCaptureString* m_constObject;
};

class CASCaptureStringProxy : public CASConstCaptureStringProxy
{
public:
    CASCaptureStringProxy(CASProxyBlock& block, DataModel::ICaptureString* text,
                          const Runtime::IDynamicObject* source = nullptr);
    void Disconnect() override;
    void Write(const std::string& text);
    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

protected:
    DataModel::ICaptureString* m_object;
};

class CASConstCaptureCurveProxy : public CASProxyBase
{
public:
    CASConstCaptureCurveProxy(CASProxyBlock& block, const DataModel::IConstCaptureCurve* curve,
                              const Runtime::IDynamicObject* source = nullptr);
    void Disconnect() override { m_constObject = nullptr; }
    const DataModel::IConstCaptureCurve* GetConstObject() const { return m_constObject; }
    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

protected:
    const DataModel::IConstCaptureCurve* m_constObject;
};

class CASCaptureCurveProxy : public CASConstCaptureCurveProxy
{
public:
    CASCaptureCurveProxy(CASProxyBlock& block, DataModel::ICaptureCurve* curve,
                         const Runtime::IDynamicObject* source = nullptr);
    void Disconnect() override;
    DataModel::ICaptureCurve* GetObject() const { return m_object; }
    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

protected:
    DataModel::ICaptureCurve* m_object;
};

class CASConstCaptureSurfaceProxy : public CASProxyBase
{
public:
    CASConstCaptureSurfaceProxy(CASProxyBlock& block, const DataModel::IConstCaptureSurface* surface,
                                const Runtime::IDynamicObject* source = nullptr);
    void Disconnect() override { m_constObject = nullptr; }
    const DataModel::IConstCaptureSurface* GetConstObject() const { return m_constObject; }
    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

protected:
    const DataModel::IConstCaptureSurface* m_constObject;
};

class CASCaptureSurfaceProxy : public CASConstCaptureSurfaceProxy
{
public:
    CASCaptureSurfaceProxy(CASProxyBlock& block, DataModel::ICaptureSurface* surface,
                           const Runtime::IDynamicObject* source = nullptr);
    void Disconnect() override;
    DataModel::ICaptureSurface* GetObject() const { return m_object; }
    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

protected:
    DataModel::ICaptureSurface* m_object;
};

class CASConstActionProxy : public CASProxyBase
{
public:
    CASConstActionProxy(CASProxyBlock& block, const DataModel::Objects::IConstAction* action,
                        const Runtime::IDynamicObject* source = nullptr);
    void Disconnect() override { m_action = nullptr; }
    void Run();
    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

protected:
    const DataModel::Objects::IConstAction* m_action;
};

// A collection's proxy: one item block per item, created and released as
// the collection's count changes.
class CASCollectionProxy : public CASProxyBase
{
public:
    CASCollectionProxy(CASProxyBlock& block, const DataModel::IConstCollection* collection, int itemSize,
                       Core::ICommand* beginUpdate, Core::ICommand* endUpdate,
                       const Runtime::IDynamicObject* source = nullptr);
    ~CASCollectionProxy() override;
    void Disconnect() override;

    const DataModel::IConstCollection* GetCollection() const { return m_collection; }
    int GetItemSize() const { return m_itemSize; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    CASProxyBlock* GetItemBlock(int index) const;
    // Disconnects and releases the items from n on; new items get new
    // (unbuilt) blocks.
    void SetItemCount(int count);
    // The item's own proxy; null with "Index out of bounds" (beyond the
    // count) or "Uninitialized element at Index" (no proxies built).
    CASProxyBase* GetItem(unsigned int index) const;

    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name, const char* itemType);

private:
    void OnCountChanging(int count);
    void OnCountChanged();

    const DataModel::IConstCollection* m_collection;
    int m_itemSize;
    std::vector<CASProxyBlock*> m_items;
    Core::ICommand* m_endUpdate;
    Core::ICommand* m_beginUpdate;
    Core::TArgCommand<CASCollectionProxy, int> m_countChanging;
    Core::TCommand<CASCollectionProxy> m_countChanged;
};

// An event's proxy: script callbacks run, nested on the running script's
// context, when the event fires while a script runs.
class CASEventProviderProxy : public CASProxyBase
{
public:
    CASEventProviderProxy(CASProxyBlock& block, Core::IEventProvider* event,
                          const Runtime::IDynamicObject* source = nullptr);
    ~CASEventProviderProxy() override;
    void Disconnect() override;

    void Add(AngelScript::asIScriptFunction* callback);
    void Remove(AngelScript::asIScriptFunction* callback);
    int GetCallbackCount() const { return static_cast<int>(m_callbacks.size()); }

    static bool RegisterType(AngelScript::asIScriptEngine* engine, const char* name = nullptr);

private:
    void OnEvent();

    Core::IEventProvider* m_event;
    Core::TCommand<CASEventProviderProxy> m_listener;
    std::vector<AngelScript::asIScriptFunction*> m_callbacks;
};

// Constructs the proxy of a kind for the model object at the address (a
// plain Object proxy for kind 0; a dead proxy of the kind when the object
// does not answer the kind's interface). Collections get the item size and
// the two update commands.
CASProxyBase* ConstructProxy(void* address, CASProxyBlock& block, int kind, Runtime::IDynamicObject* object,
                             int itemSize, Core::ICommand* beginUpdate, Core::ICommand* endUpdate);

// Registers the type of a kind under a name (the kind's own type when
// null); collections need their item type.
bool RegisterProxyType(AngelScript::asIScriptEngine* engine, int kind, const char* name, const char* itemType);

} // namespace AppEngineAngelScript
} // namespace Tavrel

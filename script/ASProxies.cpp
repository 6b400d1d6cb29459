/*
 * Makes data-model objects usable from scripts through proxies, which forward to an object and
 * raise a script exception once they are disconnected from it. GetProxyKind picks the kind for an
 * object, GetProxySize tells how much room its proxy needs, and ConstructProxy builds it at an
 * address inside a CASProxyBlock, which later destroys it. RegisterProxyType declares the matching
 * script types in namespace Tv; parent types must be declared before the types that cast to them.
 * Collection proxies hold a block per element, and event proxies hold script callbacks that run on
 * the active script context.
 */
#include "script/ASProxies.h"

#include <cstring>
#include <memory>
#include <new>

#include "datamodel/controls/Action.h"
#include "foundation/core/EventProvider.h"
#include "foundation/runtime/InterfaceObject.h"
#include "math/Function.h"
#include "script/ASEngine.h"

using namespace AngelScript;

namespace Tavrel {
namespace AppEngineAngelScript {

using AngelScriptEngine::RaiseScriptException;

namespace {

// The text of the exception raised when a script uses a proxy whose object pointer is null, either
// because it was disconnected or because it was built over an object without the needed interface.
const char kDead[] = "Dead object access";

// Rounds up to the next multiple of the strictest standard alignment, so that proxies laid one
// after the other in a block stay aligned. With an alignment of 16, 40 becomes (40 + 15) / 16 * 16
// = 48, and 48 stays 48.
int Rounded(std::size_t size)
{
    const std::size_t alignment = alignof(std::max_align_t);
    return static_cast<int>((size + alignment - 1) / alignment * alignment);
}

// Sets the default namespace for a registration and puts the previous one
// back afterwards.
class CNamespaceScope
{
public:
    CNamespaceScope(asIScriptEngine* engine, const char* name) : m_engine(engine), m_previous(engine->GetDefaultNamespace())
    {
        engine->SetDefaultNamespace(name);
    }
    ~CNamespaceScope() { m_engine->SetDefaultNamespace(m_previous.c_str()); }
    CNamespaceScope(const CNamespaceScope&) = delete;
    CNamespaceScope& operator=(const CNamespaceScope&) = delete;

private:
    asIScriptEngine* m_engine;
    // A copy of the text, not the engine's pointer, because the string behind that pointer belongs
    // to the engine and may change with the next SetDefaultNamespace. Scopes nest: a RegisterType
    // called from another one finds "Tv" and puts "Tv" back.
    std::string m_previous;
};

// The native function receives the script object as its first argument, which is why the operators
// below are free functions starting with a self pointer.
void Method(asIScriptEngine* engine, const char* type, const char* declaration, const asSFuncPtr& function)
{
    engine->RegisterObjectMethod(type, declaration, function, asCALL_CDECL_OBJFIRST);
}

// Every cast hands out the same proxy with one more reference on its block.
CASProxyBase* CastToParent(CASProxyBase* self)
{
    // The script engine takes over one reference with a returned handle and releases it later.
    // Without this AddRef a cast would use up a reference that somebody else holds.
    self->AddRef();
    return self;
}

// The declaration names the target type, so that type has to be registered before this call. One
// native function serves every target because the address does not change.
void Cast(asIScriptEngine* engine, const char* type, const char* declaration)
{
    Method(engine, type, declaration, asFUNCTION(CastToParent));
}

// --- Parameters ----------------------------------------------------------------

double ParamConv(const CASConstCaptureParamProxy* self) { return self->Read(); }
// On a dead proxy Read raises the exception and yields 0.0, so the arithmetic still finishes with
// a number before the script stops. The same holds for the three operators that follow.
double ParamAdd(const CASConstCaptureParamProxy* self, double value) { return self->Read() + value; }
double ParamSub(const CASConstCaptureParamProxy* self, double value) { return self->Read() - value; }
double ParamMul(const CASConstCaptureParamProxy* self, double value) { return self->Read() * value; }
// The division happens in C++, so a zero divisor does not raise the exception that a division
// written in script code would.
double ParamDiv(const CASConstCaptureParamProxy* self, double value) { return self->Read() / value; }

// Returns self without AddRef, unlike CastToParent: the script declaration returns a reference
// (Param &), not a handle, and the engine releases nothing for it.
CASCaptureParamProxy* ParamAssign(CASCaptureParamProxy* self, double value)
{
    self->Write(value);
    return self;
}
// A separate overload because scripts do not convert bool to double by themselves; true is stored
// as 1.0 and false as 0.0.
CASCaptureParamProxy* ParamAssignBool(CASCaptureParamProxy* self, bool value)
{
    self->Write(value ? 1.0 : 0.0);
    return self;
}
CASCaptureParamProxy* ParamPostInc(CASCaptureParamProxy* self)
{
    self->Write(self->Read() + 1.0);
    return self;
}
CASCaptureParamProxy* ParamPostDec(CASCaptureParamProxy* self)
{
    self->Write(self->Read() - 1.0);
    return self;
}
// The compound assignments are one Read followed by one Write, so a parameter at 2 with += 3 gets
// a single SetValue(5). On a dead proxy both steps raise the exception and nothing is stored.
CASCaptureParamProxy* ParamAddAssign(CASCaptureParamProxy* self, double value)
{
    self->Write(self->Read() + value);
    return self;
}
CASCaptureParamProxy* ParamSubAssign(CASCaptureParamProxy* self, double value)
{
    self->Write(self->Read() - value);
    return self;
}
CASCaptureParamProxy* ParamMulAssign(CASCaptureParamProxy* self, double value)
{
    self->Write(self->Read() * value);
    return self;
}
CASCaptureParamProxy* ParamDivAssign(CASCaptureParamProxy* self, double value)
{
    self->Write(self->Read() / value);
    return self;
}

// --- Strings -------------------------------------------------------------------

// The texts go back through the generic convention: the script engine then
// copies them into its own stack (4-byte aligned) with the string type's
// own copy, instead of having this code build a string at an address whose
// alignment the string type does not allow.
void StringConv(asIScriptGeneric* generic)
{
    std::string result = static_cast<const CASConstCaptureStringProxy*>(generic->GetObject())->Read();
    generic->SetReturnObject(&result);
}
void StringAddProxy(asIScriptGeneric* generic)
{
    const auto* self = static_cast<const CASConstCaptureStringProxy*>(generic->GetObject());
    // The parameter is declared as &in, so the argument address is that of the proxy itself and
    // not of a handle variable pointing to it.
    const auto* other = static_cast<const CASConstCaptureStringProxy*>(generic->GetArgAddress(0));
    std::string result = self->Read() + other->Read();
    generic->SetReturnObject(&result);
}
void StringAddText(asIScriptGeneric* generic)
{
    const auto* self = static_cast<const CASConstCaptureStringProxy*>(generic->GetObject());
    std::string result = self->Read() + *static_cast<const std::string*>(generic->GetArgAddress(0));
    generic->SetReturnObject(&result);
}
CASCaptureStringProxy* StringAssignText(CASCaptureStringProxy* self, const std::string& text)
{
    self->Write(text);
    return self;
}
// Read returns its own copy of the text, so assigning a proxy to itself, or to another proxy over
// the same object, does not read a buffer that Write is changing.
CASCaptureStringProxy* StringAssignProxy(CASCaptureStringProxy* self, const CASConstCaptureStringProxy& other)
{
    self->Write(other.Read());
    return self;
}
CASCaptureStringProxy* StringAddAssignProxy(CASCaptureStringProxy* self, const CASConstCaptureStringProxy& other)
{
    self->Write(self->Read() + other.Read());
    return self;
}
CASCaptureStringProxy* StringAddAssignText(CASCaptureStringProxy* self, const std::string& text)
{
    self->Write(self->Read() + text);
    return self;
}

// --- Curves and surfaces ----------------------------------------------------------

double CurveCall(const CASConstCaptureCurveProxy* self, double x)
{
    // The pointer is tested on each call because a script can keep a handle to this proxy long
    // after the object behind it has been disconnected.
    if (self->GetConstObject() == nullptr)
    {
        RaiseScriptException(kDead);
        return 0.0;
    }
    return self->GetConstObject()->GetValue().Evaluate(x);
}

// Serves both opAssign overloads of the curve type. Either side being dead leaves the target as it
// was and raises the exception.
CASCaptureCurveProxy* CurveAssign(CASCaptureCurveProxy* self, const CASConstCaptureCurveProxy& other)
{
    if (self->GetObject() == nullptr || other.GetConstObject() == nullptr)
    {
        RaiseScriptException(kDead);
        return self;
    }
    // A copy first: the source may be the target itself.
    std::unique_ptr<Math::IFunction> copy(other.GetConstObject()->GetValue().Clone());
    // A Clone that yields null leaves the target unchanged, without an exception.
    if (copy)
        self->GetObject()->SetValue(*copy);
    return self;
}

double SurfaceCall(const CASConstCaptureSurfaceProxy* self, double x, double y)
{
    if (self->GetConstObject() == nullptr)
    {
        RaiseScriptException(kDead);
        return 0.0;
    }
    return self->GetConstObject()->GetValue().Evaluate(x, y);
}

CASCaptureSurfaceProxy* SurfaceAssign(CASCaptureSurfaceProxy* self, const CASConstCaptureSurfaceProxy& other)
{
    if (self->GetObject() == nullptr || other.GetConstObject() == nullptr)
    {
        RaiseScriptException(kDead);
        return self;
    }
    // Cloned first for the same reason as in CurveAssign: both proxies may stand for one surface.
    std::unique_ptr<Math::IBinaryFunction> copy(other.GetConstObject()->GetValue().Clone());
    if (copy)
        self->GetObject()->SetValue(*copy);
    return self;
}

// --- Actions, collections, events -------------------------------------------------

void ActionCall(CASConstActionProxy* self) { self->Run(); }

// The script sees the result as a reference, so no reference is added. After a failed lookup the
// result is null, but GetItem has raised an exception by then and the script does not go on to use
// it.
CASProxyBase* CollectionIndex(const CASCollectionProxy* self, unsigned int index) { return self->GetItem(index); }

// The callback handle comes with a reference that the callee must give back; Add does so on each
// of its paths, and Remove likewise, so these wrappers must not release it again.
CASEventProviderProxy* EventAdd(CASEventProviderProxy* self, asIScriptFunction* callback)
{
    self->Add(callback);
    return self;
}

CASEventProviderProxy* EventRemove(CASEventProviderProxy* self, asIScriptFunction* callback)
{
    self->Remove(callback);
    return self;
}

// The name a registration works on: the given one, or the class's own.
const char* TypeName(const char* name, int kind) { return name != nullptr ? name : GetProxyTypeName(kind); }

// The key that identifies a callback for removal: its declaration, or the
// declaration of a delegate's method (the bound object is not compared).
std::string CallbackKey(asIScriptFunction* callback)
{
    // A delegate has no declaration of its own that would tell it apart, so the method it wraps is
    // used. Two delegates for the same method on different objects therefore get equal keys.
    asIScriptFunction* function = callback->GetFuncType() == asFUNC_DELEGATE ? callback->GetDelegateFunction() : callback;
    const char* declaration = function != nullptr ? function->GetDeclaration(true, true, true) : nullptr;
    return declaration != nullptr ? declaration : "";
}

} // namespace

// --- Kinds ---------------------------------------------------------------------

int GetProxyKind(const Runtime::IDynamicObject* object)
{
    using namespace DataModel;
    // The order of the tests decides the result, as the first match wins. A writable interface is
    // also a constant one, so it is asked for first; the other way round, a writable parameter
    // would end up as ConstParam and lose its assignments.
    if (object == nullptr)
        return kProxyObject;
    if (Runtime::QueryInterface<ICaptureParam>(object) != nullptr)
        return kProxyParam;
    if (Runtime::QueryInterface<IConstCaptureParam>(object) != nullptr)
        return kProxyConstParam;
    if (Runtime::QueryInterface<ICaptureString>(object) != nullptr)
        return kProxyString;
    if (Runtime::QueryInterface<IConstCaptureString>(object) != nullptr)
        return kProxyConstString;
    if (Runtime::QueryInterface<ICaptureCurve>(object) != nullptr)
        return kProxyCurve;
    if (Runtime::QueryInterface<IConstCaptureCurve>(object) != nullptr)
        return kProxyConstCurve;
    if (Runtime::QueryInterface<ICaptureSurface>(object) != nullptr)
        return kProxySurface;
    if (Runtime::QueryInterface<IConstCaptureSurface>(object) != nullptr)
        return kProxyConstSurface;
    if (Runtime::QueryInterface<Objects::IConstAction>(object) != nullptr)
        return kProxyAction;
    if (Runtime::QueryInterface<IConstCollection>(object) != nullptr)
        return kProxyCollection;
    if (Runtime::QueryInterface<Core::IEventProvider>(object) != nullptr)
        return kProxyEvent;
    return kProxyObject;
}

const char* GetProxyTypeName(int kind)
{
    // Indexed by kind, so the order of the names has to follow the numbering of the kinds. Kind 1
    // gives "Param" and kind 11 gives "Event".
    static const char* const names[] = {"Object",  "Param",       "ConstParam", "String",       "ConstString",
                                        "Curve",   "ConstCurve",  "Surface",    "ConstSurface", "Action",
                                        "Collection", "Event"};
    // Numbers outside 1 to 11 fall back to "Object", in line with the default branches of
    // GetProxySize, ConstructProxy and RegisterProxyType.
    return kind >= 1 && kind <= 11 ? names[kind] : names[0];
}

// Each case must name the class that ConstructProxy builds for the same kind. If the two drift
// apart, a proxy is constructed in too little room and overwrites its neighbour or the end of the
// block.
int GetProxySize(int kind)
{
    switch (kind)
    {
    case kProxyParam:
        return Rounded(sizeof(CASCaptureParamProxy));
    case kProxyConstParam:
        return Rounded(sizeof(CASConstCaptureParamProxy));
    case kProxyString:
        return Rounded(sizeof(CASCaptureStringProxy));
    case kProxyConstString:
        return Rounded(sizeof(CASConstCaptureStringProxy));
    case kProxyCurve:
        return Rounded(sizeof(CASCaptureCurveProxy));
    case kProxyConstCurve:
        return Rounded(sizeof(CASConstCaptureCurveProxy));
    case kProxySurface:
        return Rounded(sizeof(CASCaptureSurfaceProxy));
    case kProxyConstSurface:
        return Rounded(sizeof(CASConstCaptureSurfaceProxy));
    case kProxyAction:
        return Rounded(sizeof(CASConstActionProxy));
    case kProxyCollection:
        return Rounded(sizeof(CASCollectionProxy));
    case kProxyEvent:
        return Rounded(sizeof(CASEventProviderProxy));
    default:
        return Rounded(sizeof(CASProxyBase));
    }
}

// --- Blocks --------------------------------------------------------------------

CASProxyBlock* CASProxyBlock::Create(int size) { return new CASProxyBlock(size); }

CASProxyBlock::CASProxyBlock(int size)
{
    // A size of zero or less gives a block without memory, for which GetAddress returns null at
    // any offset.
    if (size > 0)
    {
        // operator new aligns for std::max_align_t, the alignment every
        // layout size is rounded to.
        m_memory = static_cast<unsigned char*>(::operator new(static_cast<std::size_t>(size)));
        m_size = size;
    }
}

// Frees raw bytes and runs no proxy destructors; Release has called those before it deletes the
// block.
CASProxyBlock::~CASProxyBlock() { ::operator delete(m_memory); }

// Tests where an object starts, not where it ends: in a block of 48 bytes offset 47 is accepted
// and 48 gives null. Whoever lays out the block must see to it that the whole proxy fits.
void* CASProxyBlock::GetAddress(int offset) const
{
    return m_memory != nullptr && offset >= 0 && offset < m_size ? m_memory + offset : nullptr;
}

// The proxies stay in place and can still be reached through script handles; they just answer with
// the dead-object exception from now on. The block's memory is not touched.
void CASProxyBlock::DisconnectAll()
{
    for (CASProxyBase* proxy : m_proxies)
        proxy->Disconnect();
}

// Goes by the source each proxy was built with and descends into the element blocks of
// collections, so an object is found at any depth.
void CASProxyBlock::DisconnectObject(const Runtime::IDynamicObject* object)
{
    for (CASProxyBase* proxy : m_proxies)
    {
        // A collection that matches drops all its element blocks in Disconnect, which is why the
        // search descends only into collections that do not match.
        if (proxy->GetSource() == object)
            proxy->Disconnect();
        else if (CASCollectionProxy* collection = dynamic_cast<CASCollectionProxy*>(proxy))
            for (int i = 0; i < collection->GetItemCount(); ++i)
                if (CASProxyBlock* item = collection->GetItemBlock(i))
                    item->DisconnectObject(object);
    }
}

void CASProxyBlock::Release()
{
    // Handles count on the block and not on the single proxy, so one handle held by a script keeps
    // all proxies of the block in memory.
    if (--m_references > 0)
        return;
    // The proxies let go of their objects, events and callbacks while all of them still exist;
    // after that the destructors have little left to do.
    DisconnectAll();
    std::vector<CASProxyBase*> proxies;
    // The list is emptied before the destructors run, so that code reached from one of them does
    // not walk over proxies already destroyed.
    proxies.swap(m_proxies);
    // The proxies were made with placement new in the block's memory, so their destructors are
    // called by hand. Deleting a proxy would hand the allocator an address in the middle of a
    // block.
    for (CASProxyBase* proxy : proxies)
        proxy->~CASProxyBase();
    delete this;
}

// --- Proxies -------------------------------------------------------------------

CASProxyBase::CASProxyBase(CASProxyBlock& block, const Runtime::IDynamicObject* source)
    : m_block(&block), m_source(source)
{
    // Entering the block's list is what gets the proxy destroyed later. The order of construction
    // is kept there, and CASCollectionProxy::GetItem relies on it when it takes the first proxy of
    // an element.
    block.Append(this);
}

bool CASProxyBase::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyObject);
    // A reference type without a factory: scripts can hold and pass handles to proxies but cannot
    // create one. The size is 0 because the engine never allocates such an object.
    engine->RegisterObjectType(type, 0, asOBJ_REF);
    engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asMETHOD(CASProxyBase, AddRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asMETHOD(CASProxyBase, Release),
                                    asCALL_THISCALL);
    // With a null name the type being registered is "Object" itself, which needs no cast to
    // itself. With a name, "Object" must already exist, since the declaration refers to it.
    if (name != nullptr)
        Cast(engine, type, "Object@ opImplCast()");
    return true;
}

CASConstCaptureParamProxy::CASConstCaptureParamProxy(CASProxyBlock& block, const DataModel::IConstCaptureParam* param,
                                                     const Runtime::IDynamicObject* source)
    : CASProxyBase(block, source), m_constObject(param)
{
    // Overwrites what the base constructor left. Constructors run from base to derived, so the
    // kind set by the most derived class is the one that stays.
    m_kind = kProxyConstParam;
}

double CASConstCaptureParamProxy::Read() const
{
    if (m_constObject == nullptr)
    {
        // Raising marks the script context but does not leave this function. The native code runs
        // on, so a value has to be returned; the script stops once control is back in the engine.
        RaiseScriptException(kDead);
        return 0.0;
    }
    return m_constObject->GetValue();
}

bool CASConstCaptureParamProxy::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyConstParam);
    // Hands down the resolved type, not the name, which may be null. The base level thus works on
    // this same type and adds its own cast. Registering "Param" with a null name runs three
    // levels, all on "Param", and yields casts to ConstParam and Object but none to Param.
    CASProxyBase::RegisterType(engine, type);
    Method(engine, type, "double opImplConv() const", asFUNCTION(ParamConv));
    Method(engine, type, "double opAdd(double) const", asFUNCTION(ParamAdd));
    Method(engine, type, "double opSub(double) const", asFUNCTION(ParamSub));
    Method(engine, type, "double opMul(double) const", asFUNCTION(ParamMul));
    Method(engine, type, "double opDiv(double) const", asFUNCTION(ParamDiv));
    if (name != nullptr)
        Cast(engine, type, "ConstParam@ opImplCast()");
    return true;
}

CASCaptureParamProxy::CASCaptureParamProxy(CASProxyBlock& block, DataModel::ICaptureParam* param,
                                           const Runtime::IDynamicObject* source)
    : CASConstCaptureParamProxy(block, param, source), m_object(param)
{
    m_kind = kProxyParam;
}

void CASCaptureParamProxy::Disconnect()
{
    // Both pointers must be cleared. With the base call alone, Read would raise the exception
    // while Write still reached the old object.
    m_object = nullptr;
    CASConstCaptureParamProxy::Disconnect();
}

void CASCaptureParamProxy::Write(double value)
{
    if (m_object == nullptr)
        RaiseScriptException(kDead);
    else
        m_object->SetValue(value);
}

bool CASCaptureParamProxy::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyParam);
    CASConstCaptureParamProxy::RegisterType(engine, type);
    // The results are declared as Param even when a different name is registered, so "Param" has
    // to be known to the engine by then.
    Method(engine, type, "Param &opAssign(double)", asFUNCTION(ParamAssign));
    Method(engine, type, "Param &opAssign(bool)", asFUNCTION(ParamAssignBool));
    Method(engine, type, "Param &opPostInc()", asFUNCTION(ParamPostInc));
    Method(engine, type, "Param &opPostDec()", asFUNCTION(ParamPostDec));
    Method(engine, type, "Param &opAddAssign(double)", asFUNCTION(ParamAddAssign));
    Method(engine, type, "Param &opSubAssign(double)", asFUNCTION(ParamSubAssign));
    Method(engine, type, "Param &opMulAssign(double)", asFUNCTION(ParamMulAssign));
    Method(engine, type, "Param &opDivAssign(double)", asFUNCTION(ParamDivAssign));
    if (name != nullptr)
        Cast(engine, type, "Param@ opImplCast()");
    return true;
}

CASConstCaptureStringProxy::CASConstCaptureStringProxy(CASProxyBlock& block,
                                                       const DataModel::IConstCaptureString* text,
                                                       const Runtime::IDynamicObject* source)
    : CASProxyBase(block, source), m_constObject(text)
{
    m_kind = kProxyConstString;
}

std::string CASConstCaptureStringProxy::Read() const
{
    if (m_constObject == nullptr)
    {
        RaiseScriptException(kDead);
        return std::string();
    }
    // A null text from the object counts as an empty one, since building a std::string from a null
    // pointer is undefined.
    const char* text = m_constObject->GetValue();
    return text != nullptr ? std::string(text) : std::string();
}

bool CASConstCaptureStringProxy::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyConstString);
    // Comes before the methods because the base level is what creates the type; the declarations
    // below could not be attached to a type the engine does not know.
    CASProxyBase::RegisterType(engine, type);
    engine->RegisterObjectMethod(type, "string opImplConv() const", asFUNCTION(StringConv), asCALL_GENERIC);
    // The argument type is ConstString whatever the name registered. A String is accepted as well
    // through its implicit cast, so this overload covers both kinds of proxies.
    engine->RegisterObjectMethod(type, "string opAdd(const ConstString &in) const", asFUNCTION(StringAddProxy),
                                 asCALL_GENERIC);
    engine->RegisterObjectMethod(type, "string opAdd(const string &in) const", asFUNCTION(StringAddText),
                                 asCALL_GENERIC);
    if (name != nullptr)
        Cast(engine, type, "ConstString@ opImplCast()");
    return true;
}

CASCaptureStringProxy::CASCaptureStringProxy(CASProxyBlock& block, DataModel::ICaptureString* text,
                                             const Runtime::IDynamicObject* source)
    : CASConstCaptureStringProxy(block, text, source), m_object(text)
{
    m_kind = kProxyString;
}

void CASCaptureStringProxy::Disconnect()
{
    m_object = nullptr;
    CASConstCaptureStringProxy::Disconnect();
}

void CASCaptureStringProxy::Write(const std::string& text)
{
    if (m_object == nullptr)
        RaiseScriptException(kDead);
    else
        m_object->SetValue(text.c_str());
}

bool CASCaptureStringProxy::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyString);
    CASConstCaptureStringProxy::RegisterType(engine, type);
    Method(engine, type, "String &opAssign(const string&)", asFUNCTION(StringAssignText));
    // An overload taking a proxy is registered beside the one taking a string, so that text can go
    // from one proxy to another without a conversion in the script.
    Method(engine, type, "String &opAssign(const ConstString&)", asFUNCTION(StringAssignProxy));
    Method(engine, type, "String &opAddAssign(const ConstString&)", asFUNCTION(StringAddAssignProxy));
    Method(engine, type, "String &opAddAssign(const string&)", asFUNCTION(StringAddAssignText));
    if (name != nullptr)
        Cast(engine, type, "String@ opImplCast()");
    return true;
}

CASConstCaptureCurveProxy::CASConstCaptureCurveProxy(CASProxyBlock& block, const DataModel::IConstCaptureCurve* curve,
                                                     const Runtime::IDynamicObject* source)
    : CASProxyBase(block, source), m_constObject(curve)
{
    m_kind = kProxyConstCurve;
}

bool CASConstCaptureCurveProxy::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyConstCurve);
    CASProxyBase::RegisterType(engine, type);
    Method(engine, type, "double opCall(double)const", asFUNCTION(CurveCall));
    if (name != nullptr)
        Cast(engine, type, "ConstCurve@ opImplCast()");
    return true;
}

CASCaptureCurveProxy::CASCaptureCurveProxy(CASProxyBlock& block, DataModel::ICaptureCurve* curve,
                                           const Runtime::IDynamicObject* source)
    : CASConstCaptureCurveProxy(block, curve, source), m_object(curve)
{
    m_kind = kProxyCurve;
}

void CASCaptureCurveProxy::Disconnect()
{
    m_object = nullptr;
    CASConstCaptureCurveProxy::Disconnect();
}

bool CASCaptureCurveProxy::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyCurve);
    CASConstCaptureCurveProxy::RegisterType(engine, type);
    // One native function stands behind both overloads, because a writable curve proxy is by
    // inheritance also a constant one and the source is only read.
    Method(engine, type, "Curve &opAssign(const Curve & )", asFUNCTION(CurveAssign));
    Method(engine, type, "Curve &opAssign(const ConstCurve & )", asFUNCTION(CurveAssign));
    if (name != nullptr)
        Cast(engine, type, "Curve@ opImplCast()");
    return true;
}

CASConstCaptureSurfaceProxy::CASConstCaptureSurfaceProxy(CASProxyBlock& block,
                                                         const DataModel::IConstCaptureSurface* surface,
                                                         const Runtime::IDynamicObject* source)
    : CASProxyBase(block, source), m_constObject(surface)
{
    m_kind = kProxyConstSurface;
}

bool CASConstCaptureSurfaceProxy::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyConstSurface);
    CASProxyBase::RegisterType(engine, type);
    Method(engine, type, "double opCall(double,double)const", asFUNCTION(SurfaceCall));
    if (name != nullptr)
        Cast(engine, type, "ConstSurface@ opImplCast()");
    return true;
}

CASCaptureSurfaceProxy::CASCaptureSurfaceProxy(CASProxyBlock& block, DataModel::ICaptureSurface* surface,
                                               const Runtime::IDynamicObject* source)
    : CASConstCaptureSurfaceProxy(block, surface, source), m_object(surface)
{
    m_kind = kProxySurface;
}

void CASCaptureSurfaceProxy::Disconnect()
{
    // The writable pointer goes first and the base then clears the constant one, as in the other
    // writable proxies.
    m_object = nullptr;
    CASConstCaptureSurfaceProxy::Disconnect();
}

bool CASCaptureSurfaceProxy::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxySurface);
    CASConstCaptureSurfaceProxy::RegisterType(engine, type);
    Method(engine, type, "Surface &opAssign(const Surface & )", asFUNCTION(SurfaceAssign));
    Method(engine, type, "Surface &opAssign(const ConstSurface & )", asFUNCTION(SurfaceAssign));
    if (name != nullptr)
        Cast(engine, type, "Surface@ opImplCast()");
    return true;
}

CASConstActionProxy::CASConstActionProxy(CASProxyBlock& block, const DataModel::Objects::IConstAction* action,
                                         const Runtime::IDynamicObject* source)
    : CASProxyBase(block, source), m_action(action)
{
    m_kind = kProxyAction;
}

void CASConstActionProxy::Run()
{
    if (m_action == nullptr)
    {
        RaiseScriptException(kDead);
        return;
    }
    // The proxy keeps a pointer to const, but Execute is not a const member, hence the cast.
    const_cast<DataModel::Objects::IConstAction*>(m_action)->Execute();
}

bool CASConstActionProxy::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyAction);
    CASProxyBase::RegisterType(engine, type);
    Method(engine, type, "void opCall()", asFUNCTION(ActionCall));
    if (name != nullptr)
        Cast(engine, type, "Action@ opImplCast()");
    return true;
}

// --- Collections ------------------------------------------------------------------

CASCollectionProxy::CASCollectionProxy(CASProxyBlock& block, const DataModel::IConstCollection* collection,
                                       int itemSize, Core::ICommand* beginUpdate, Core::ICommand* endUpdate,
                                       const Runtime::IDynamicObject* source)
    : CASProxyBase(block, source), m_collection(collection), m_itemSize(itemSize), m_endUpdate(endUpdate),
      m_beginUpdate(beginUpdate), m_countChanging(this, &CASCollectionProxy::OnCountChanging),
      m_countChanged(this, &CASCollectionProxy::OnCountChanged)
{
    m_kind = kProxyCollection;
    if (m_collection != nullptr)
    {
        // Listens from construction on, yet creates no elements: the list stays empty until
        // SetItemCount is called.
        m_collection->GetCountChangingEvent().Connect(m_countChanging);
        m_collection->GetCountChangedEvent().Connect(m_countChanged);
    }
}

// The events hold references to the two listener members, so these have to be disconnected before
// they are destroyed. After an earlier Disconnect this call finds a null collection and no
// elements, and changes nothing.
CASCollectionProxy::~CASCollectionProxy() { Disconnect(); }

void CASCollectionProxy::Disconnect()
{
    if (m_collection != nullptr)
    {
        m_collection->GetCountChangingEvent().DisconnectAll(&m_countChanging);
        m_collection->GetCountChangedEvent().DisconnectAll(&m_countChanged);
        // Cleared so that a second call does not go to the events of a collection that may be gone
        // by then.
        m_collection = nullptr;
    }
    SetItemCount(0);
}

CASProxyBlock* CASCollectionProxy::GetItemBlock(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

// Keeps the elements below both counts and changes just the tail. From 5 to 3, blocks 3 and 4 are
// dropped; from 3 to 5, blocks 3 and 4 are created with room for one element but no proxies yet. A
// negative count is taken as 0.
void CASCollectionProxy::SetItemCount(int count)
{
    if (count < 0)
        count = 0;
    const int old = GetItemCount();
    for (int i = count; i < old; ++i)
    {
        CASProxyBlock* item = m_items[static_cast<std::size_t>(i)];
        // The slot is emptied before the block is let go, so code reached while the block
        // disconnects sees null here instead of a block on its way out.
        m_items[static_cast<std::size_t>(i)] = nullptr;
        if (item != nullptr)
        {
            // Release alone is not enough: a script may hold a handle to the element and keep the
            // block alive. Disconnecting first makes that handle raise an exception instead of
            // reaching a removed object.
            item->DisconnectAll();
            item->Release();
        }
    }
    m_items.resize(static_cast<std::size_t>(count), nullptr);
    for (int i = old; i < count; ++i)
        m_items[static_cast<std::size_t>(i)] = CASProxyBlock::Create(m_itemSize);
}

CASProxyBase* CASCollectionProxy::GetItem(unsigned int index) const
{
    // The index is unsigned, so a script passing -1 arrives here with 4294967295 and gets the
    // out-of-bounds exception.
    if (index < m_items.size())
    {
        CASProxyBlock* item = m_items[index];
        // A block may exist before its proxies do, between SetItemCount and the filling in of the
        // element. That case gets its own message, different from an index past the end.
        if (item != nullptr && item->IsBuilt() && !item->GetProxies().empty())
            return item->GetProxies().front();
        RaiseScriptException("Uninitialized element at Index");
        return nullptr;
    }
    RaiseScriptException("Index out of bounds");
    return nullptr;
}

void CASCollectionProxy::OnCountChanging(int count)
{
    // The begin command runs before any block is dropped, so it still finds the elements as they
    // were.
    if (m_beginUpdate != nullptr)
        m_beginUpdate->Execute();
    // Handles shrinking only; a larger count leaves the list alone here, and new blocks come from
    // a separate SetItemCount call.
    if (GetItemCount() > count)
        SetItemCount(count);
}

void CASCollectionProxy::OnCountChanged()
{
    if (m_endUpdate != nullptr)
        m_endUpdate->Execute();
}

bool CASCollectionProxy::RegisterType(asIScriptEngine* engine, const char* name, const char* itemType)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyCollection);
    CASProxyBase::RegisterType(engine, type);
    // Without an item type the collection is registered as a plain object that cannot be indexed.
    if (itemType != nullptr && *itemType != 0)
    {
        const std::string item(itemType);
        // For the item type "Param" this registers "Param& opIndex(uint)" and then the const form
        // of it. The item type must have been registered before, as the declarations name it.
        Method(engine, type, (item + "& opIndex(uint)").c_str(), asFUNCTION(CollectionIndex));
        Method(engine, type, ("const " + item + "& opIndex(uint)const").c_str(), asFUNCTION(CollectionIndex));
    }
    return true;
}

// --- Events --------------------------------------------------------------------

CASEventProviderProxy::CASEventProviderProxy(CASProxyBlock& block, Core::IEventProvider* event,
                                             const Runtime::IDynamicObject* source)
    : CASProxyBase(block, source), m_event(event), m_listener(this, &CASEventProviderProxy::OnEvent)
{
    m_kind = kProxyEvent;
}

// The listener is a member, so the event must forget it before this object goes away. The
// callbacks still held are released by the same call.
CASEventProviderProxy::~CASEventProviderProxy() { Disconnect(); }

void CASEventProviderProxy::Disconnect()
{
    // The listener is connected exactly while there are callbacks, so an empty list means there is
    // nothing to undo.
    if (!m_callbacks.empty())
    {
        if (m_event != nullptr)
            m_event->DisconnectAll(&m_listener);
        std::vector<asIScriptFunction*> callbacks;
        // Releasing a callback can destroy a delegate and the script object it is bound to, which
        // may lead back here. The member list is therefore emptied first and the releases run over
        // a local one.
        callbacks.swap(m_callbacks);
        for (asIScriptFunction* callback : callbacks)
            callback->Release();
    }
    m_event = nullptr;
}

void CASEventProviderProxy::Add(asIScriptFunction* callback)
{
    if (m_event == nullptr)
        RaiseScriptException(kDead);
    else if (callback != nullptr)
    {
        // This reference belongs to the list. The one that came with the argument is given back at
        // the end, also when the proxy is dead.
        callback->AddRef();
        m_callbacks.push_back(callback);
        // Connects with the first callback only; a connection per callback would run OnEvent, and
        // with it the whole list, several times per event. The same callback added twice does stay
        // twice and runs twice.
        if (m_callbacks.size() == 1)
            m_event->Connect(m_listener);
    }
    if (callback != nullptr)
        callback->Release();
}

void CASEventProviderProxy::Remove(asIScriptFunction* callback)
{
    if (m_event == nullptr)
        RaiseScriptException(kDead);
    else
    {
        if (callback != nullptr)
        {
            const std::string key = CallbackKey(callback);
            // Searches from the end and removes one entry. With f, g, f in the list, removing f
            // leaves f, g. The unsigned counter is tested before it is lowered, so the loop visits
            // index 0 and then stops without wrapping around.
            for (std::size_t i = m_callbacks.size(); i-- > 0;)
                if (CallbackKey(m_callbacks[i]) == key)
                {
                    asIScriptFunction* found = m_callbacks[i];
                    // Taken out of the list before its release, so that the list does not hold a
                    // function that may already be gone.
                    m_callbacks.erase(m_callbacks.begin() + static_cast<std::ptrdiff_t>(i));
                    found->Release();
                    break;
                }
        }
        if (m_callbacks.empty())
            m_event->DisconnectAll(&m_listener);
    }
    if (callback != nullptr)
        callback->Release();
}

void CASEventProviderProxy::OnEvent()
{
    // The callbacks borrow the context of the script running on this thread. An event raised while
    // no script runs on it is therefore dropped without calling anything.
    asIScriptContext* context = asGetActiveContext();
    if (context == nullptr)
        return;
    // A callback may remove callbacks: run over a counted copy.
    std::vector<asIScriptFunction*> callbacks(m_callbacks);
    // The extra reference keeps a function alive even if a callback removes it meanwhile. Such a
    // function still runs in this round, while one added during the round waits for the next
    // event.
    for (asIScriptFunction* callback : callbacks)
        callback->AddRef();
    for (asIScriptFunction* callback : callbacks)
    {
        // Saves the interrupted script call so that the same context can run the callback;
        // PopState brings the call back. It must be matched only when the push succeeded, which is
        // why it sits inside the condition.
        if (context->PushState() >= 0)
        {
            // A callback that cannot be prepared, or that ends in an exception, does not keep the
            // remaining ones from running.
            if (context->Prepare(callback) >= 0)
                context->Execute();
            context->PopState();
        }
    }
    for (asIScriptFunction* callback : callbacks)
        callback->Release();
}

bool CASEventProviderProxy::RegisterType(asIScriptEngine* engine, const char* name)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(engine, "Tv");
    const char* type = TypeName(name, kProxyEvent);
    CASProxyBase::RegisterType(engine, type);
    // The function type has to be known before the two operators, whose parameter is a handle to
    // it.
    engine->RegisterFuncdef("void CallbackFunc()");
    Method(engine, type, "Event& opAddAssign(CallbackFunc@ cb)", asFUNCTION(EventAdd));
    Method(engine, type, "Event& opSubAssign(CallbackFunc@ cb)", asFUNCTION(EventRemove));
    if (name != nullptr)
        Cast(engine, type, "Event@ opImplCast()");
    return true;
}

// --- Construction and registration by kind ---------------------------------------

CASProxyBase* ConstructProxy(void* address, CASProxyBlock& block, int kind, Runtime::IDynamicObject* object,
                             int itemSize, Core::ICommand* beginUpdate, Core::ICommand* endUpdate)
{
    using namespace DataModel;
    using Runtime::QueryInterface;
    // The proxy is always of the kind asked for: an object that does not
    // answer its interface gets a dead one, so that the script type declared
    // for this place meets the memory it expects.
    switch (kind)
    {
    // The address needs GetProxySize(kind) bytes and the alignment used by Rounded. The object is
    // passed a second time as the source, so DisconnectObject can find the proxy even when the
    // interface query gave null.
    case kProxyParam:
        return new (address) CASCaptureParamProxy(block, QueryInterface<ICaptureParam>(object), object);
    case kProxyConstParam:
        return new (address) CASConstCaptureParamProxy(block, QueryInterface<IConstCaptureParam>(object), object);
    case kProxyString:
        return new (address) CASCaptureStringProxy(block, QueryInterface<ICaptureString>(object), object);
    case kProxyConstString:
        return new (address) CASConstCaptureStringProxy(block, QueryInterface<IConstCaptureString>(object), object);
    case kProxyCurve:
        return new (address) CASCaptureCurveProxy(block, QueryInterface<ICaptureCurve>(object), object);
    case kProxyConstCurve:
        return new (address) CASConstCaptureCurveProxy(block, QueryInterface<IConstCaptureCurve>(object), object);
    case kProxySurface:
        return new (address) CASCaptureSurfaceProxy(block, QueryInterface<ICaptureSurface>(object), object);
    case kProxyConstSurface:
        return new (address)
            CASConstCaptureSurfaceProxy(block, QueryInterface<IConstCaptureSurface>(object), object);
    case kProxyAction:
        return new (address) CASConstActionProxy(block, QueryInterface<Objects::IConstAction>(object), object);
    case kProxyCollection:
        // The element size and the two commands matter for this kind alone; the other cases ignore
        // them.
        return new (address) CASCollectionProxy(block, QueryInterface<IConstCollection>(object), itemSize,
                                                beginUpdate, endUpdate, object);
    case kProxyEvent:
        return new (address) CASEventProviderProxy(block, QueryInterface<Core::IEventProvider>(object), object);
    default:
        return new (address) CASProxyBase(block, object);
    }
}

// Built-in types are registered with a null name, parents first: Object, then ConstParam, then
// Param. A later call with kind kProxyParam and the name "Gain" makes Tv::Gain, with casts to
// Object, ConstParam and Param. The item type is used for collections only.
bool RegisterProxyType(asIScriptEngine* engine, int kind, const char* name, const char* itemType)
{
    switch (kind)
    {
    case kProxyParam:
        return CASCaptureParamProxy::RegisterType(engine, name);
    case kProxyConstParam:
        return CASConstCaptureParamProxy::RegisterType(engine, name);
    case kProxyString:
        return CASCaptureStringProxy::RegisterType(engine, name);
    case kProxyConstString:
        return CASConstCaptureStringProxy::RegisterType(engine, name);
    case kProxyCurve:
        return CASCaptureCurveProxy::RegisterType(engine, name);
    case kProxyConstCurve:
        return CASConstCaptureCurveProxy::RegisterType(engine, name);
    case kProxySurface:
        return CASCaptureSurfaceProxy::RegisterType(engine, name);
    case kProxyConstSurface:
        return CASConstCaptureSurfaceProxy::RegisterType(engine, name);
    case kProxyAction:
        return CASConstActionProxy::RegisterType(engine, name);
    case kProxyCollection:
        return CASCollectionProxy::RegisterType(engine, name, itemType);
    case kProxyEvent:
        return CASEventProviderProxy::RegisterType(engine, name);
    default:
        return CASProxyBase::RegisterType(engine, name);
    }
}

} // namespace AppEngineAngelScript
} // namespace Tavrel

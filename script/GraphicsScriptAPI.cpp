/*
 * Exposes the native 2D drawing layer to AngelScript scripts as reference-counted types and global
 * functions in the namespace Tv::Graphics. A script gets a bitmap or a context from a function,
 * and its drawing calls pass from a part or pattern to the owning context, which checks that its
 * surface may still be used before forwarding them. Lifetimes form a chain: part handles count on
 * the context, patterns hold a reference to the context, and a context built over a bitmap holds a
 * reference to that bitmap. Registration runs in dependency order, because AngelScript must
 * already know each type that a signature names.
 */
#include "script/GraphicsScriptAPI.h"

#include <cstring>
#include <string>

#include "graphics/Bitmap.h"
#include "graphics/CurrentDrawSurface.h"
#include "graphics/DrawSurface.h"
#include "graphics/ImageLoading.h"
#include "graphics/ImageSaving.h"
#include "script/ASEngine.h"

using namespace AngelScript;

namespace Tavrel {
namespace AngelScriptEngine {

namespace {

using Graphics::IBitmap;
using Graphics::IDrawSurface;

// Message of the script exception that CContextWrapper::Surface raises when a context may no
// longer draw.
const char kDead[] = "Dead object access";

// A script bitmap: the bitmap, owned, and a reference count.
class CBitmapHolder
{
public:
    // Takes over the bitmap: the destructor deletes it, so the caller must pass a heap object and
    // not delete it itself. Get and the size getters dereference the pointer without a check, so
    // it must not be null.
    explicit CBitmapHolder(IBitmap* bitmap) : m_bitmap(bitmap) {}
    // A copy would hold the same raw pointer and delete the bitmap a second time, so copying is
    // disabled.
    CBitmapHolder(const CBitmapHolder&) = delete;
    CBitmapHolder& operator=(const CBitmapHolder&) = delete;

    void AddRef() { ++m_count; }
    // Dropping the last reference destroys the holder inside its own method, so no member may be
    // touched after the delete.
    void Release()
    {
        if (--m_count == 0)
            delete this;
    }
    IBitmap& Get() const { return *m_bitmap; }
    int GetWidth() const { return m_bitmap->GetSize().width; }
    int GetHeight() const { return m_bitmap->GetSize().height; }

private:
    // Private, so that Release is the one way to destroy a holder; a stack object or an outside
    // delete does not compile.
    ~CBitmapHolder() { delete m_bitmap; }

    IBitmap* m_bitmap;
    // Starts at 1 for the handle returned to the script. AngelScript expects a function returning
    // a handle to have counted that reference already, so the functions that create a holder do
    // not call AddRef.
    int m_count = 1;
};

// Parts refer to the context and the context contains parts by value, so the context is only
// declared here. The CPart methods that call into it are defined after its full definition.
class CContextWrapper;

// A part of a context (settings, path, ...): script handles to it count on
// the context, so the part lives as long as any of them.
class CPart
{
public:
    // Runs from the context's initialiser list, while the context is still being built, so it just
    // stores the reference and must not call the owner.
    explicit CPart(CContextWrapper& owner) : m_owner(owner) {}
    CPart(const CPart&) = delete;
    CPart& operator=(const CPart&) = delete;
    void AddRef();
    void Release();

protected:
    // The surface, or null (with "Dead object access" raised) when the
    // context's surface is gone.
    IDrawSurface* Surface() const;

    // Not counted: the part is a member of this context, and a counted reference back to it would
    // keep the count from ever reaching zero.
    CContextWrapper& m_owner;
};

class CSettingsPart : public CPart
{
public:
    using CPart::CPart;
    void SetLineWidth(double width)
    {
        // The surface is asked for again on each call rather than cached, because the current
        // canvas can change between two script calls. On null the exception has already been
        // raised, so the call simply does nothing. The other parts follow the same pattern.
        if (IDrawSurface* surface = Surface())
            surface->GetSettings().SetLineWidth(width);
    }
};

class CPathPart : public CPart
{
public:
    using CPart::CPart;
    void MoveTo(double x, double y)
    {
        if (IDrawSurface* surface = Surface())
            surface->GetPath().MoveTo(x, y);
    }
    void LineTo(double x, double y)
    {
        if (IDrawSurface* surface = Surface())
            surface->GetPath().LineTo(x, y);
    }
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        if (IDrawSurface* surface = Surface())
            surface->GetPath().CurveTo(x1, y1, x2, y2, x3, y3);
    }
    void Arc(double xc, double yc, double radius, double angle1, double angle2)
    {
        if (IDrawSurface* surface = Surface())
            surface->GetPath().Arc(xc, yc, radius, angle1, angle2);
    }
    void ArcNegative(double xc, double yc, double radius, double angle1, double angle2)
    {
        if (IDrawSurface* surface = Surface())
            surface->GetPath().ArcNegative(xc, yc, radius, angle1, angle2);
    }
    void Rectangle(double x, double y, double width, double height)
    {
        if (IDrawSurface* surface = Surface())
            surface->GetPath().Rectangle(x, y, width, height);
    }
    void Text(const std::string& text)
    {
        // The text travels as a C string, so a zero byte inside the script string would end it
        // early.
        if (IDrawSurface* surface = Surface())
            surface->GetPath().Text(text.c_str());
    }
    void NewSubPath()
    {
        if (IDrawSurface* surface = Surface())
            surface->GetPath().NewSubPath();
    }
    void Close()
    {
        if (IDrawSurface* surface = Surface())
            surface->GetPath().Close();
    }
    void Clear()
    {
        if (IDrawSurface* surface = Surface())
            surface->GetPath().Clear();
    }
};

class CTransformPart : public CPart
{
public:
    using CPart::CPart;
    void Translate(double x, double y)
    {
        if (IDrawSurface* surface = Surface())
            surface->GetTransform().Translate(x, y);
    }
    void Scale(double sx, double sy)
    {
        if (IDrawSurface* surface = Surface())
            surface->GetTransform().Scale(sx, sy);
    }
    void Rotate(double angle)
    {
        if (IDrawSurface* surface = Surface())
            surface->GetTransform().Rotate(angle);
    }
};

// Serves both pattern slots of a surface. The flag given at construction decides whether the calls
// go to the source or to the mask, so scripts see one type for both.
class CSelectPart : public CPart
{
public:
    CSelectPart(CContextWrapper& owner, bool mask) : CPart(owner), m_mask(mask) {}
    void SetRGB(double r, double g, double b)
    {
        if (Graphics::IDrawPatternSelect* select = Select())
            select->SetRGB(r, g, b);
    }
    void SetRGBA(double r, double g, double b, double a)
    {
        if (Graphics::IDrawPatternSelect* select = Select())
            select->SetRGBA(r, g, b, a);
    }
    // Script enums arrive as int and are cast without translation, so the numbers registered for
    // PatternExtend and PatternFilter must equal those of the C++ enums.
    void SetBitmap(const CBitmapHolder& bitmap, double x, double y, int extend, int filter)
    {
        if (Graphics::IDrawPatternSelect* select = Select())
            select->SetBitmap(bitmap.Get(), x, y, static_cast<Graphics::PatternExtend>(extend),
                              static_cast<Graphics::PatternFilter>(filter));
    }

private:
    // Finds the slot afresh for each call. The pointer refers to something reached through the
    // surface, so it should be used at once and not kept.
    Graphics::IDrawPatternSelect* Select() const
    {
        IDrawSurface* surface = Surface();
        if (surface == nullptr)
            return nullptr;
        return m_mask ? &surface->GetMask() : &surface->GetSource();
    }

    bool m_mask;
};

class CFontPart : public CPart
{
public:
    using CPart::CPart;
    void SelectFontFace(const std::string& family, int slant, int weight)
    {
        // As with the pattern enums, slant and weight are cast by number and depend on the values
        // registered for FontSlant and FontWeight.
        if (IDrawSurface* surface = Surface())
            surface->GetFont().SelectFontFace(family.c_str(), static_cast<Graphics::FontSlant>(slant),
                                              static_cast<Graphics::FontWeight>(weight));
    }
    void SetFontSize(double size)
    {
        if (IDrawSurface* surface = Surface())
            surface->GetFont().SetFontSize(size);
    }
};

// The factory returns these types but they need the complete context, so they are declared here
// and the factory methods are defined after them.
class CPatternWrapper;
class CGradientWrapper;

// Creates patterns from the context's surface and wraps each one for the script. A null result has
// two causes: the surface is unusable, in which case an exception was raised, or the surface
// returned no pattern, in which case these methods raise nothing.
class CFactoryPart : public CPart
{
public:
    using CPart::CPart;
    CPatternWrapper* NewRGB(double r, double g, double b);
    CPatternWrapper* NewRGBA(double r, double g, double b, double a);
    CGradientWrapper* NewLinearGradient(double x0, double y0, double x1, double y1);
    CGradientWrapper* NewRadialGradient(double cx0, double cy0, double radius1, double cx1, double cy1,
                                        double radius2);
};

// A script context: a surface, owned (over a bitmap, which it keeps alive)
// or not (the current canvas, alive while it is current).
class CContextWrapper
{
public:
    // The owned flag decides both who destroys the surface and how Surface judges it. The bitmap
    // may be null; otherwise the context takes its own reference, so the script can drop its
    // bitmap handle while still drawing.
    CContextWrapper(IDrawSurface* surface, bool owned, CBitmapHolder* bitmap)
        : m_surface(surface, owned), m_bitmap(bitmap), m_settings(*this), m_path(*this), m_source(*this, false),
          m_mask(*this, true), m_transform(*this), m_font(*this), m_patterns(*this)
    {
        if (m_bitmap != nullptr)
            m_bitmap->AddRef();
    }
    CContextWrapper(const CContextWrapper&) = delete;
    CContextWrapper& operator=(const CContextWrapper&) = delete;

    void AddRef() { ++m_count; }
    void Release()
    {
        if (--m_count == 0)
            delete this;
    }

    // Gate for all drawing through this context. An owned surface passes at once; a borrowed one
    // passes only while it is the current draw surface. For example, a script stores a context
    // borrowed over surface A: once B is current, the comparison fails, the exception is raised
    // and null is returned. The borrowed pointer is compared but not dereferenced, so the test
    // works even after that surface has been destroyed.
    IDrawSurface* Surface() const
    {
        IDrawSurface* surface = m_surface.Get();
        if (surface != nullptr && (m_surface.IsOwned() || Graphics::GetCurrentDrawSurface() == surface))
            return surface;
        // Raising the exception does not stop the C++ code here, so callers must still test for
        // null before using the result.
        RaiseScriptException(kDead);
        return nullptr;
    }

    // The part getters return references into this object and do not test the surface. The test
    // happens when a method of the part is called, so fetching a part from a dead context raises
    // nothing.
    CSettingsPart& GetSettings() { return m_settings; }
    CPathPart& GetPath() { return m_path; }
    CSelectPart& GetSource() { return m_source; }
    CSelectPart& GetMask() { return m_mask; }
    CTransformPart& GetTransform() { return m_transform; }
    CFontPart& GetFont() { return m_font; }
    CFactoryPart& GetPatterns() { return m_patterns; }

    void Paint()
    {
        if (IDrawSurface* surface = Surface())
            surface->Paint();
    }
    void PaintWithAlpha(double alpha)
    {
        if (IDrawSurface* surface = Surface())
            surface->PaintWithAlpha(alpha);
    }
    void PaintWithMask()
    {
        if (IDrawSurface* surface = Surface())
            surface->PaintWithMask();
    }
    void StrokePath()
    {
        if (IDrawSurface* surface = Surface())
            surface->StrokePath();
    }
    void FillPath()
    {
        if (IDrawSurface* surface = Surface())
            surface->FillPath();
    }
    void ClipWithPath()
    {
        if (IDrawSurface* surface = Surface())
            surface->ClipWithPath();
    }
    // The wrapper does not count saves, so pairing SaveState with RestoreState is left to the
    // script.
    void SaveState()
    {
        if (IDrawSurface* surface = Surface())
            surface->SaveState();
    }
    void RestoreState()
    {
        if (IDrawSurface* surface = Surface())
            surface->RestoreState();
    }
    void WriteText(const std::string& text)
    {
        if (IDrawSurface* surface = Surface())
            surface->WriteText(text.c_str());
    }

private:
    ~CContextWrapper()
    {
        // The surface goes before the bitmap whose pixels it draws into.
        m_surface.Set(nullptr, false);
        // Gives back the reference taken in the constructor. If the script has already dropped its
        // own handles, this destroys the bitmap.
        if (m_bitmap != nullptr)
            m_bitmap->Release();
    }

    // Keeps the surface pointer together with the flag saying whether this context owns it;
    // Surface reads both.
    Core::TOwnership<IDrawSurface> m_surface;
    // Null for a context over the current canvas, which has no script bitmap behind it.
    CBitmapHolder* m_bitmap;
    // Shared count for handles to the context itself, handles to its parts, and the references its
    // patterns hold. The context dies when the last of these goes.
    int m_count = 1;
    // The parts are stored by value and scripts receive their addresses, so these must stay fixed
    // as long as the context lives. This is another reason why the context cannot be copied.
    CSettingsPart m_settings;
    CPathPart m_path;
    CSelectPart m_source;
    CSelectPart m_mask;
    CTransformPart m_transform;
    CFontPart m_font;
    CFactoryPart m_patterns;
};

void CPart::AddRef() { m_owner.AddRef(); }
// If this was the last reference, the context is deleted and this part with it, so nothing may use
// the part after the call.
void CPart::Release() { m_owner.Release(); }
IDrawSurface* CPart::Surface() const { return m_owner.Surface(); }

// A script pattern: the pattern, owned, and a reference on the context
// whose surface it draws into.
class CPatternWrapper
{
public:
    // The pattern must not be null; the factory methods check that before constructing a wrapper.
    // The added reference keeps the context, and with it an owned surface, alive even if the
    // script retains nothing but the pattern.
    CPatternWrapper(Graphics::IDrawPattern* pattern, CContextWrapper& context) : m_pattern(pattern), m_context(context)
    {
        m_context.AddRef();
    }
    CPatternWrapper(const CPatternWrapper&) = delete;
    CPatternWrapper& operator=(const CPatternWrapper&) = delete;

    void AddRef() { ++m_count; }
    void Release()
    {
        if (--m_count == 0)
            delete this;
    }
    void SelectAsSource()
    {
        if (Live())
            m_pattern->SelectAsSource();
    }
    void SelectAsMask()
    {
        if (Live())
            m_pattern->SelectAsMask();
    }
    void SetExtend(int extend)
    {
        if (Live())
            m_pattern->SetExtend(static_cast<Graphics::PatternExtend>(extend));
    }
    void SetFilter(int filter)
    {
        if (Live())
            m_pattern->SetFilter(static_cast<Graphics::PatternFilter>(filter));
    }

protected:
    // Virtual because Release deletes through the base type, also for gradients. The pattern is
    // deleted before the context is released, since that release may destroy the context and the
    // surface the pattern was created from.
    virtual ~CPatternWrapper()
    {
        delete m_pattern;
        m_context.Release();
    }
    // Tests the context's surface, not the pattern, which the wrapper owns. A false result means
    // that the exception has already been raised.
    bool Live() const { return m_context.Surface() != nullptr; }

    Graphics::IDrawPattern* m_pattern;
    CContextWrapper& m_context;
    int m_count = 1;
};

// Adds colour stops to the common pattern behaviour. Counting, the live check and destruction all
// come from the base.
class CGradientWrapper : public CPatternWrapper
{
public:
    CGradientWrapper(Graphics::IGradientDrawPattern* gradient, CContextWrapper& context)
        : CPatternWrapper(gradient, context), m_gradient(gradient)
    {
    }
    void AddColorStopRGB(double offset, double r, double g, double b)
    {
        if (Live())
            m_gradient->AddColorStopRGB(offset, r, g, b);
    }
    void AddColorStopRGBA(double offset, double r, double g, double b, double a)
    {
        if (Live())
            m_gradient->AddColorStopRGBA(offset, r, g, b, a);
    }

private:
    // The same object as m_pattern, kept under its gradient type to reach the colour stop methods.
    // The base deletes it, so it must not be deleted here as well.
    Graphics::IGradientDrawPattern* m_gradient;
};

CPatternWrapper* CFactoryPart::NewRGB(double r, double g, double b)
{
    IDrawSurface* surface = Surface();
    Graphics::IDrawPattern* pattern = surface != nullptr ? surface->GetPatterns().NewRGB(r, g, b) : nullptr;
    // The wrapper starts with a count of 1, which becomes the script's handle, so no AddRef is
    // needed. The other factory methods return their wrappers in the same way.
    return pattern != nullptr ? new CPatternWrapper(pattern, m_owner) : nullptr;
}

CPatternWrapper* CFactoryPart::NewRGBA(double r, double g, double b, double a)
{
    IDrawSurface* surface = Surface();
    Graphics::IDrawPattern* pattern = surface != nullptr ? surface->GetPatterns().NewRGBA(r, g, b, a) : nullptr;
    return pattern != nullptr ? new CPatternWrapper(pattern, m_owner) : nullptr;
}

CGradientWrapper* CFactoryPart::NewLinearGradient(double x0, double y0, double x1, double y1)
{
    IDrawSurface* surface = Surface();
    Graphics::IGradientDrawPattern* pattern =
        surface != nullptr ? surface->GetPatterns().NewLinearGradient(x0, y0, x1, y1) : nullptr;
    return pattern != nullptr ? new CGradientWrapper(pattern, m_owner) : nullptr;
}

CGradientWrapper* CFactoryPart::NewRadialGradient(double cx0, double cy0, double radius1, double cx1, double cy1,
                                                  double radius2)
{
    IDrawSurface* surface = Surface();
    Graphics::IGradientDrawPattern* pattern =
        surface != nullptr ? surface->GetPatterns().NewRadialGradient(cx0, cy0, radius1, cx1, cy1, radius2) : nullptr;
    return pattern != nullptr ? new CGradientWrapper(pattern, m_owner) : nullptr;
}

// --- Global functions --------------------------------------------------------

CBitmapHolder* LoadImageFile(const std::string& path)
{
    // A failed load gives a null context, which the script receives as a null handle rather than
    // as an exception. Scripts have to test the handle before using it.
    CGContextRef context = Graphics::LoadImageFile(path.c_str());
    return context != nullptr ? new CBitmapHolder(new Graphics::CBitmap(context)) : nullptr;
}

bool SaveImageFile(const CBitmapHolder& bitmap, const std::string& path)
{
    // PNG is the format whatever extension the path carries, since the path is passed on without
    // being examined. The result goes back to the script as the bool.
    return Graphics::SaveBitmapToPNG(bitmap.Get(), path.c_str());
}

CBitmapHolder* CreateBitmap(int width, int height, int format)
{
    // The format is the plain number of the script enum, so k24Bits arrives as 24.
    return new CBitmapHolder(new Graphics::CDIBBitmap(Core::C2DSize(width, height), format));
}

// Registered as a method of Bitmap, with the script object passed as the first argument. The
// context owns the new surface and shares the bitmap: a bitmap with one handle goes from 1 to 2
// here, falls to 1 when the script drops that handle, and reaches 0 when the context is destroyed.
CContextWrapper* BuildContext(CBitmapHolder* bitmap)
{
    IDrawSurface* surface = bitmap->Get().CreateDrawSurface(nullptr);
    return surface != nullptr ? new CContextWrapper(surface, true, bitmap) : nullptr;
}

// Wraps the current surface without owning it. With no current surface the script gets a null
// handle and no exception. Each call makes a new wrapper, so two calls give different handles to
// the same surface.
CContextWrapper* GetCurrentContext()
{
    IDrawSurface* surface = Graphics::GetCurrentDrawSurface();
    return surface != nullptr ? new CContextWrapper(surface, false, nullptr) : nullptr;
}

// --- Registration ------------------------------------------------------------

template <class T>
void RegisterCounted(asIScriptEngine* engine, const char* name)
{
    // Reference types are registered with size 0, because scripts hold them by handle and do not
    // allocate them. No factory behaviour is registered, so scripts obtain these objects solely
    // from functions and methods.
    engine->RegisterObjectType(name, 0, asOBJ_REF);
    engine->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()", asMETHOD(T, AddRef), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()", asMETHOD(T, Release), asCALL_THISCALL);
}

// The type must be registered before its values, and the values are stored exactly as listed. They
// reach the C++ methods as int.
void RegisterEnum(asIScriptEngine* engine, const char* name, std::initializer_list<std::pair<const char*, int>> values)
{
    engine->RegisterEnum(name);
    for (const auto& value : values)
        engine->RegisterEnumValue(name, value.first, value.second);
}

} // namespace

// The signatures below use string, so that type must already be registered with the engine.
void RegisterGraphicsScriptAPI(asIScriptEngine* engine)
{
    // A library built with AS_MAX_PORTABILITY has no native calling conventions, and all the
    // functions below rely on them, so nothing is registered. Leaving here, before the namespace
    // is changed, means there is nothing to restore.
    if (engine == nullptr || std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY") != nullptr)
        return;
    // Remembered so that the engine can be put back as it was at the end; otherwise later
    // registrations by other code would land in Tv::Graphics.
    const std::string previousNamespace = engine->GetDefaultNamespace();
    engine->SetDefaultNamespace("Tv::Graphics");

    // These numbers are cast directly to the C++ enum: kExtendReflect reaches SetExtend as 2 and
    // becomes PatternExtend value 2. Renumbering either side alone would silently select a
    // different mode.
    RegisterEnum(engine, "PatternExtend",
                 {{"kExtendNone", 0}, {"kExtendRepeat", 1}, {"kExtendReflect", 2}, {"kExtendPad", 3}});
    RegisterEnum(engine, "PatternFilter",
                 {{"kFilterFast", 0},
                  {"kFilterGood", 1},
                  {"kFilterBest", 2},
                  {"kFilterNearest", 3},
                  {"kFilterBilinear", 4},
                  {"kFilterGaussian", 5}});
    RegisterEnum(engine, "FontSlant", {{"kFontSlantNormal", 0}, {"kFontSlantItalic", 1}});
    RegisterEnum(engine, "FontWeight", {{"kFontWeightNormal", 0}, {"kFontWeightBold", 1}});
    // Here the values are the bit counts themselves, not a running index, and CreateBitmap passes
    // them on unchanged.
    RegisterEnum(engine, "EPixelFormat", {{"k8Bits", 8}, {"k24Bits", 24}, {"k32Bits", 32}});

    // Bitmap comes before the functions and pattern methods whose signatures mention it. Its
    // BuildContext method has to wait until Context exists.
    RegisterCounted<CBitmapHolder>(engine, "Bitmap");
    // The get_ and set_ prefixes follow AngelScript's property accessor naming. Whether a script
    // may write bmp.width depends on the engine's accessor mode, which is not set here.
    engine->RegisterObjectMethod("Bitmap", "int get_width()const", asMETHOD(CBitmapHolder, GetWidth), asCALL_THISCALL);
    engine->RegisterObjectMethod("Bitmap", "int get_height()const", asMETHOD(CBitmapHolder, GetHeight),
                                 asCALL_THISCALL);
    engine->RegisterGlobalFunction("Bitmap@ LoadImageFile(const string& filePath)", asFUNCTION(LoadImageFile),
                                   asCALL_CDECL);
    engine->RegisterGlobalFunction("bool SaveImageFile(const Bitmap& bmp,const string& filePath)",
                                   asFUNCTION(SaveImageFile), asCALL_CDECL);
    // The default value is written with its full namespace, so it resolves the same way wherever
    // the script makes the call.
    engine->RegisterGlobalFunction("Bitmap@  CreateBitmap(int width,int height,EPixelFormat format=Tv::Graphics::k32Bits)",
                                   asFUNCTION(CreateBitmap), asCALL_CDECL);

    RegisterCounted<CSettingsPart>(engine, "DrawSettings");
    engine->RegisterObjectMethod("DrawSettings", "void set_lineWidth(double x)", asMETHOD(CSettingsPart, SetLineWidth),
                                 asCALL_THISCALL);

    RegisterCounted<CPathPart>(engine, "DrawPath");
    engine->RegisterObjectMethod("DrawPath", "void MoveTo(double x,double y)", asMETHOD(CPathPart, MoveTo),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPath", "void LineTo(double x,double y)", asMETHOD(CPathPart, LineTo),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPath", "void CurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
                                 asMETHOD(CPathPart, CurveTo), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPath", "void Arc(double xc,double yc,double radius, double angle1,double angle2)",
                                 asMETHOD(CPathPart, Arc), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPath",
                                 "void ArcNegative(double xc,double yc,double radius, double angle1,double angle2)",
                                 asMETHOD(CPathPart, ArcNegative), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPath", "void Rectangle(double x1,double y1,double w, double h)",
                                 asMETHOD(CPathPart, Rectangle), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPath", "void Text(const string&)", asMETHOD(CPathPart, Text), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPath", "void NewSubPath()", asMETHOD(CPathPart, NewSubPath), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPath", "void Close()", asMETHOD(CPathPart, Close), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPath", "void Clear()", asMETHOD(CPathPart, Clear), asCALL_THISCALL);

    RegisterCounted<CTransformPart>(engine, "DrawTransform");
    engine->RegisterObjectMethod("DrawTransform", "void Translate(double x,double y)",
                                 asMETHOD(CTransformPart, Translate), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawTransform", "void Scale(double sx,double sy)", asMETHOD(CTransformPart, Scale),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawTransform", "void Rotate(double x)", asMETHOD(CTransformPart, Rotate),
                                 asCALL_THISCALL);

    // Application types have no inheritance in AngelScript, so the shared methods are registered
    // once under each name. To scripts, a GradientDrawPattern is therefore not a DrawPattern.
    for (const char* name : {"DrawPattern", "GradientDrawPattern"})
    {
        // For GradientDrawPattern the engine calls these base methods on a CGradientWrapper
        // pointer without converting it. This relies on CPatternWrapper being the single base, at
        // the start of the object; adding another base in front would break it.
        RegisterCounted<CPatternWrapper>(engine, name);
        engine->RegisterObjectMethod(name, "void SelectAsSource()", asMETHOD(CPatternWrapper, SelectAsSource),
                                     asCALL_THISCALL);
        engine->RegisterObjectMethod(name, "void SelectAsMask()", asMETHOD(CPatternWrapper, SelectAsMask),
                                     asCALL_THISCALL);
        engine->RegisterObjectMethod(name, "void SetExtend(PatternExtend ext)", asMETHOD(CPatternWrapper, SetExtend),
                                     asCALL_THISCALL);
        engine->RegisterObjectMethod(name, "void SetFilter(PatternFilter filter)",
                                     asMETHOD(CPatternWrapper, SetFilter), asCALL_THISCALL);
    }
    // Registered for the gradient name alone, since objects of this type come from the two
    // gradient factory methods and really are CGradientWrapper. A plain pattern has no colour
    // stops.
    engine->RegisterObjectMethod("GradientDrawPattern", "void AddColorStopRGB(double offset,double r,double g,double b)",
                                 asMETHOD(CGradientWrapper, AddColorStopRGB), asCALL_THISCALL);
    engine->RegisterObjectMethod("GradientDrawPattern",
                                 "void AddColorStopRGBA(double offset,double r,double g,double b,double a)",
                                 asMETHOD(CGradientWrapper, AddColorStopRGBA), asCALL_THISCALL);

    RegisterCounted<CSelectPart>(engine, "DrawPatternSelect");
    engine->RegisterObjectMethod("DrawPatternSelect", "void SetRGB(double r,double g,double b)",
                                 asMETHOD(CSelectPart, SetRGB), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPatternSelect", "void SetRGBA(double r,double g,double b,double a)",
                                 asMETHOD(CSelectPart, SetRGBA), asCALL_THISCALL);
    // With the defaults, SetBitmap(bmp) arrives as x 0, y 0, extend 0 (kExtendNone) and filter 4
    // (kFilterBilinear).
    engine->RegisterObjectMethod("DrawPatternSelect",
                                 "void SetBitmap(const Bitmap& bmp,double x=0, double y=0,PatternExtend "
                                 "ext=Tv::Graphics::kExtendNone,PatternFilter filter=Tv::Graphics::kFilterBilinear)",
                                 asMETHOD(CSelectPart, SetBitmap), asCALL_THISCALL);

    // Follows both pattern types, because its methods return handles to them.
    RegisterCounted<CFactoryPart>(engine, "DrawPatternFactory");
    engine->RegisterObjectMethod("DrawPatternFactory", "DrawPattern@ NewRGB(double r,double g,double b)",
                                 asMETHOD(CFactoryPart, NewRGB), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPatternFactory", "DrawPattern@ NewRGBA(double r,double g,double b,double a)",
                                 asMETHOD(CFactoryPart, NewRGBA), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPatternFactory",
                                 "GradientDrawPattern@ NewLinearGradient(double x0,double y0,double x1,double y1)",
                                 asMETHOD(CFactoryPart, NewLinearGradient), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawPatternFactory",
                                 "GradientDrawPattern@ NewRadialGradient(double cx0,double cy0,double radius1,double "
                                 "cx1,double cy1,double radius2)",
                                 asMETHOD(CFactoryPart, NewRadialGradient), asCALL_THISCALL);

    RegisterCounted<CFontPart>(engine, "DrawFont");
    engine->RegisterObjectMethod("DrawFont",
                                 "void SelectFontFace(const string& family, FontSlant "
                                 "slant=Tv::Graphics::kFontSlantNormal, FontWeight "
                                 "weight=Tv::Graphics::kFontWeightNormal)",
                                 asMETHOD(CFontPart, SelectFontFace), asCALL_THISCALL);
    engine->RegisterObjectMethod("DrawFont", "void SetFontSize(double size)", asMETHOD(CFontPart, SetFontSize),
                                 asCALL_THISCALL);

    // Comes after the part types, since its getters name them all.
    RegisterCounted<CContextWrapper>(engine, "Context");
    // The parts are returned with & rather than @ because the C++ getters add no reference. With @
    // the engine would later release a reference nobody had counted, and the context could be
    // destroyed too early.
    engine->RegisterObjectMethod("Context", "DrawSettings& get_settings()", asMETHOD(CContextWrapper, GetSettings),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "DrawPath& get_path()", asMETHOD(CContextWrapper, GetPath),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "DrawPatternSelect& get_source()", asMETHOD(CContextWrapper, GetSource),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "DrawPatternSelect& get_mask()", asMETHOD(CContextWrapper, GetMask),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "DrawTransform& get_transform()", asMETHOD(CContextWrapper, GetTransform),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "DrawFont& get_font()", asMETHOD(CContextWrapper, GetFont),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "DrawPatternFactory& get_patterns()",
                                 asMETHOD(CContextWrapper, GetPatterns), asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "void Paint()", asMETHOD(CContextWrapper, Paint), asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "void PaintWithAlpha(double alpha)",
                                 asMETHOD(CContextWrapper, PaintWithAlpha), asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "void PaintWithMask()", asMETHOD(CContextWrapper, PaintWithMask),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "void StrokePath()", asMETHOD(CContextWrapper, StrokePath),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "void FillPath()", asMETHOD(CContextWrapper, FillPath), asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "void ClipWithPath()", asMETHOD(CContextWrapper, ClipWithPath),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "void SaveState()", asMETHOD(CContextWrapper, SaveState), asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "void RestoreState()", asMETHOD(CContextWrapper, RestoreState),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Context", "void WriteText(const string&)", asMETHOD(CContextWrapper, WriteText),
                                 asCALL_THISCALL);

    // Added last because the signature needs Context while the method belongs to Bitmap.
    // BuildContext is a free function, so the calling convention passes the bitmap as its first
    // argument.
    engine->RegisterObjectMethod("Bitmap", "Context@ BuildContext()", asFUNCTION(BuildContext),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterGlobalFunction("Context@ GetCurrentContext()", asFUNCTION(GetCurrentContext), asCALL_CDECL);

    engine->SetDefaultNamespace(previousNamespace.c_str());
}

} // namespace AngelScriptEngine
} // namespace Tavrel

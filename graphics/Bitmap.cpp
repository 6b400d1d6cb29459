#include "graphics/Bitmap.h"

#include <cstring>

#include "graphics/BitmapContext.h"
#include "graphics/CairoBridge.h"
#include "graphics/CairoDrawSurface.h"
#include "graphics/Image.h"
#include "graphics/NativeRecord.h"

namespace Tavrel {
namespace Graphics {

namespace {

CGContextRef ContextOf(const CNativeRecord* record)
{
    return record != nullptr ? static_cast<CGContextRef>(const_cast<void*>(record->GetNative())) : nullptr;
}

// Releases one reference of a record that shares a context's pixels,
// deleting the buffer when it was the last and the record owns it.
void ReleaseSharingRecord(CNativeRecord* record, const void* data)
{
    if (record->GetReferenceCount() == 1 && record->IsOwned())
        delete[] static_cast<const unsigned char*>(data);
    record->Release();
}

// An image that shares a bitmap's pixels lets go of the bitmap's record
// when it releases them.
void ReleaseImageRecord(void* argument, const void* data, std::size_t)
{
    ReleaseSharingRecord(static_cast<CNativeRecord*>(argument), data);
}

template <class Iterator>
IRGBPixelAccess* NewAccess(void* data, const Core::C2DSize& size, std::size_t bytesPerRow)
{
    return new TDIBPixelAccess<Iterator>(data, size.width, size.height,
                                         bytesPerRow / sizeof(typename Iterator::Unit));
}

} // namespace

// --- CBitmap --------------------------------------------------------------------------

CBitmap::CBitmap(CGContextRef context) : m_record(new CNativeRecord(context)) {}

CBitmap::CBitmap(CNativeRecord* record) : m_record(record)
{
    if (m_record != nullptr)
        m_record->AddReference();
}

CBitmap::~CBitmap() { LetGo(); }

void CBitmap::LetGo()
{
    if (m_record == nullptr)
        return;
    ReleaseSharingRecord(m_record, GetBitmapContextData(ContextOf(m_record)));
    m_record = nullptr;
}

void CBitmap::Attach(CGContextRef context)
{
    LetGo();
    m_record = new CNativeRecord(context);
}

CGContextRef CBitmap::GetNativeBitmap() const { return ContextOf(m_record); }

Core::C2DSize CBitmap::GetSize() const { return GetBitmapContextSize(GetNativeBitmap()); }

int CBitmap::GetBitsPerPixel() const { return GetBitmapContextBitsPerPixel(GetNativeBitmap()); }

void* CBitmap::GetData() { return GetBitmapContextData(GetNativeBitmap()); }

const void* CBitmap::GetData() const { return GetBitmapContextData(GetNativeBitmap()); }

IDrawSurface* CBitmap::CreateDrawSurface(IDrawSurface*)
{
    cairo_surface_t* surface = CreateQuartzSurfaceForBitmap(*this);
    if (surface == nullptr)
        return nullptr;
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    IDrawSurface* result = nullptr;
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS)
        result = new CairoDrawSurface(cr);
    cairo_destroy(cr);
    return result;
}

IDrawSurface* CBitmap::CreateDrawSurface(IDrawSurface* compatible) const
{
    return const_cast<CBitmap*>(this)->CreateDrawSurface(compatible);
}

void CBitmap::Clear()
{
    CGContextRef context = GetNativeBitmap();
    void* data = GetBitmapContextData(context);
    if (data != nullptr)
        std::memset(data, 0, CGBitmapContextGetBytesPerRow(context) * CGBitmapContextGetHeight(context));
}

IImage* CBitmap::CreateImage() const
{
    CGContextRef context = GetNativeBitmap();
    if (context == nullptr)
        return new CSharedImage(static_cast<CGImageRef>(nullptr));
    // Images of layouts that can be shared hold one reference on the
    // record until they release the pixels.
    CBitmapFormat format = GetBitmapFormat(GetBitmapContextBitsPerPixel(context), 0);
    SafeRelease(format.space);
    const bool shares = format.bitsPerComponent != 0 && GetBitmapContextData(context) != nullptr;
    if (shares)
        m_record->AddReference();
    CGImageRef image = CreateImageFromBitmapContext(context, false, shares ? ReleaseImageRecord : nullptr, m_record);
    return new CSharedImage(image);
}

IRGBPixelAccess* CBitmap::CreatePixelAccess()
{
    CGContextRef context = GetNativeBitmap();
    void* data = GetData();
    if (data == nullptr)
        return nullptr;
    const Core::C2DSize size = GetSize();
    const std::size_t row = CGBitmapContextGetBytesPerRow(context);
    switch (GetBitsPerPixel())
    {
    case 8:
        return NewAccess<CDIB8MonoIterator>(data, size, row);
    case 16:
        return NewAccess<CDIB16BGRIterator>(data, size, row);
    case 24:
        return NewAccess<CDIB24BGRIterator>(data, size, row);
    case 32:
        return NewAccess<CDIB32BGRIterator>(data, size, row);
    default:
        return nullptr;
    }
}

IRGBPixelAccess* CBitmap::CreatePixelAccess() const { return const_cast<CBitmap*>(this)->CreatePixelAccess(); }

// --- CSharedBitmap --------------------------------------------------------------------

ISharedBitmap* CSharedBitmap::CloneShared()
{
    if (m_record == nullptr)
        return new CSharedBitmap(static_cast<CGContextRef>(nullptr));
    return new CSharedBitmap(m_record);
}

ISharedBitmap* CSharedBitmap::CloneShared() const { return const_cast<CSharedBitmap*>(this)->CloneShared(); }

int CSharedBitmap::GetReferenceCount() const { return m_record != nullptr ? m_record->GetReferenceCount() : 0; }

// --- CDIBBitmap -----------------------------------------------------------------------

CDIBBitmap::CDIBBitmap(const Core::C2DSize& size, int bitsPerPixel) : m_bitsPerPixel(bitsPerPixel)
{
    Attach(CreateBitmapContext(size, bitsPerPixel));
}

CDIBBitmap::~CDIBBitmap() = default;

int CDIBBitmap::GetBitsPerPixel() const
{
    CGContextRef context = GetNativeBitmap();
    if (context != nullptr)
        m_bitsPerPixel = GetBitmapContextBitsPerPixel(context);
    return m_bitsPerPixel;
}

// --- CBitmapAdapter -------------------------------------------------------------------

void CBitmapAdapter::ReleaseOwnership()
{
    if (m_record != nullptr)
        m_record->SetOwned(false);
}

CGContextRef CBitmapAdapter::Detach()
{
    CGContextRef context = GetNativeBitmap();
    if (m_record != nullptr)
        m_record->ClearNative();
    return context;
}

// --- CCairoBitmap ---------------------------------------------------------------------

CCairoBitmap::CCairoBitmap(cairo_surface_t* surface) : m_surface(cairo_surface_reference(surface)) {}

CCairoBitmap::~CCairoBitmap() { cairo_surface_destroy(m_surface); }

Core::C2DSize CCairoBitmap::GetSize() const
{
    return Core::C2DSize(cairo_image_surface_get_width(m_surface), cairo_image_surface_get_height(m_surface));
}

int CCairoBitmap::GetBitsPerPixel() const
{
    switch (cairo_image_surface_get_format(m_surface))
    {
    case CAIRO_FORMAT_ARGB32:
        return 32;
    case CAIRO_FORMAT_RGB24:
    case CAIRO_FORMAT_RGB30:
        return 24;
    case CAIRO_FORMAT_A8:
        return 8;
    case CAIRO_FORMAT_A1:
        return 1;
    case CAIRO_FORMAT_RGB16_565:
        return 16;
    default:
        return 0;
    }
}

void* CCairoBitmap::GetData()
{
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

const void* CCairoBitmap::GetData() const { return const_cast<CCairoBitmap*>(this)->GetData(); }

IDrawSurface* CCairoBitmap::CreateDrawSurface(IDrawSurface*)
{
    cairo_t* cr = cairo_create(m_surface);
    IDrawSurface* result = nullptr;
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS)
        result = new CairoDrawSurface(cr);
    cairo_destroy(cr);
    return result;
}

IDrawSurface* CCairoBitmap::CreateDrawSurface(IDrawSurface* compatible) const
{
    return const_cast<CCairoBitmap*>(this)->CreateDrawSurface(compatible);
}

void CCairoBitmap::Clear()
{
    unsigned char* data = static_cast<unsigned char*>(GetData());
    if (data == nullptr)
        return;
    const int stride = cairo_image_surface_get_stride(m_surface);
    const int height = cairo_image_surface_get_height(m_surface);
    std::memset(data, 0, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    cairo_surface_mark_dirty(m_surface);
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess()
{
    void* data = GetData();
    if (data == nullptr)
        return nullptr;
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(m_surface));
    switch (cairo_image_surface_get_format(m_surface))
    {
    case CAIRO_FORMAT_ARGB32:
    case CAIRO_FORMAT_RGB24:
        return NewAccess<CDIB32BGRIterator>(data, GetSize(), stride);
    case CAIRO_FORMAT_A8:
        return NewAccess<CDIB8MonoIterator>(data, GetSize(), stride);
    default:
        return nullptr;
    }
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess() const { return const_cast<CCairoBitmap*>(this)->CreatePixelAccess(); }

// --- ResizeBitmap ---------------------------------------------------------------------

void ResizeBitmap(CBitmap& bitmap, const Core::C2DSize& size)
{
    if (size == bitmap.GetSize())
        return;
    if (size.width > 0 && size.height > 0)
        bitmap.Attach(CreateBitmapContext(size, bitmap.GetBitsPerPixel()));
    else
        bitmap.Attach(nullptr);
}

} // namespace Graphics
} // namespace Tavrel

#pragma once

// Bitmaps: rectangles of pixels in memory that can be drawn into (through a
// draw surface), drawn from (as a surface's source), read and written pixel
// by pixel, shared between owners without copying, and turned into images.
//
// A bitmap wraps a platform bitmap context whose pixel buffer the bitmap
// layer allocated itself (graphics/BitmapContext.h gives the layouts); its
// copies share one record (graphics/NativeRecord.h). When the record is
// owned, the last bitmap object or image to let go deletes the pixel buffer
// and the record releases the context. CCairoBitmap wraps a cairo image
// surface instead.
//
// Nothing throws: a missing context, a side of 0, an unsupported depth or a
// failing platform call give null results, 0 x 0 sizes and depth 0, and
// every operation on such a bitmap does nothing. Bitmaps belong to one
// thread at a time.

#include <cairo.h>

#include "foundation/core/Geometry.h"
#include "graphics/DrawSurface.h"
#include "graphics/PixelAccess.h"
#include "platform/coregraphics/CoreGraphics.h"

namespace Tavrel {
namespace Graphics {

class CNativeRecord;
class IImage;

class IBitmap
{
public:
    virtual CGContextRef GetNativeBitmap() const = 0;
    // 0 x 0 without a context.
    virtual Core::C2DSize GetSize() const = 0;
    // 0 without a context.
    virtual int GetBitsPerPixel() const = 0;
    // The first byte of the pixel buffer; null without one.
    virtual void* GetData() = 0;
    virtual const void* GetData() const = 0;
    // A new surface drawing into the pixels (the caller deletes it), or
    // null. The compatible surface may be null and is not used.
    virtual IDrawSurface* CreateDrawSurface(IDrawSurface* compatible) = 0;
    virtual IDrawSurface* CreateDrawSurface(IDrawSurface* compatible) const = 0;
    // Sets every byte of the pixel buffer to 0.
    virtual void Clear() = 0;
    // A new image sharing the pixels (the caller deletes it).
    virtual IImage* CreateImage() const = 0;
    // A new accessor over the pixels (the caller deletes it), or null.
    virtual IRGBPixelAccess* CreatePixelAccess() = 0;
    virtual IRGBPixelAccess* CreatePixelAccess() const = 0;
    virtual ~IBitmap() = default;
};

class ISharedBitmap : public virtual IBitmap
{
public:
    // A new bitmap over the same record; the caller deletes it.
    virtual ISharedBitmap* CloneShared() = 0;
    virtual ISharedBitmap* CloneShared() const = 0;
    virtual int GetReferenceCount() const = 0;
};

class CBitmap : public virtual IBitmap
{
public:
    // A new owned record over the context (which may be null), count 1.
    explicit CBitmap(CGContextRef context = nullptr);
    // Shares the record, adding a reference.
    explicit CBitmap(CNativeRecord* record);
    ~CBitmap() override;

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    CGContextRef GetNativeBitmap() const override;
    Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;
    void* GetData() override;
    const void* GetData() const override;
    IDrawSurface* CreateDrawSurface(IDrawSurface* compatible) override;
    IDrawSurface* CreateDrawSurface(IDrawSurface* compatible) const override;
    void Clear() override;
    // Always an image object; its platform image is null when none could
    // be made.
    IImage* CreateImage() const override;
    IRGBPixelAccess* CreatePixelAccess() override;
    IRGBPixelAccess* CreatePixelAccess() const override;

    // Lets go of the current record (other bitmaps sharing it go on using
    // it) and starts a new owned one over the context, count 1.
    virtual void Attach(CGContextRef context);

protected:
    // Gives up this object's reference, deleting the pixel buffer first when
    // it is the last one and the record is owned.
    void LetGo();

    CNativeRecord* m_record;
};

class CSharedBitmap : public CBitmap, public virtual ISharedBitmap
{
public:
    explicit CSharedBitmap(CGContextRef context = nullptr) : CBitmap(context) {}
    explicit CSharedBitmap(CNativeRecord* record) : CBitmap(record) {}

    ISharedBitmap* CloneShared() override;
    ISharedBitmap* CloneShared() const override;
    int GetReferenceCount() const override;
};

// An off-screen bitmap of a size and depth: 8, 16, 24 or 32 bits (1 is
// made as 8).
class CDIBBitmap : public CSharedBitmap
{
public:
    CDIBBitmap(const Core::C2DSize& size, int bitsPerPixel);
    ~CDIBBitmap() override;

    // The context's depth; without a context the depth asked for.
    int GetBitsPerPixel() const override;

private:
    mutable int m_bitsPerPixel;
};

// A bitmap over a context that someone else made.
class CBitmapAdapter : public CBitmap
{
public:
    explicit CBitmapAdapter(CGContextRef context) : CBitmap(context) {}

    // From now on neither the buffer nor the context is freed by the
    // bitmap layer.
    void ReleaseOwnership();
    // Returns the context and forgets it without releasing it.
    virtual CGContextRef Detach();
};

// A bitmap over a cairo image surface, holding one reference on it. cairo
// draws and reads it as that surface itself.
class CCairoBitmap : public virtual IBitmap
{
public:
    explicit CCairoBitmap(cairo_surface_t* surface);
    ~CCairoBitmap() override;

    CCairoBitmap(const CCairoBitmap&) = delete;
    CCairoBitmap& operator=(const CCairoBitmap&) = delete;

    CGContextRef GetNativeBitmap() const override { return nullptr; }
    Core::C2DSize GetSize() const override;
    // By the surface's format: ARGB32 32, RGB24 24, A8 8, A1 1, RGB16_565
    // 16, RGB30 24, others 0.
    int GetBitsPerPixel() const override;
    void* GetData() override;
    const void* GetData() const override;
    IDrawSurface* CreateDrawSurface(IDrawSurface* compatible) override;
    IDrawSurface* CreateDrawSurface(IDrawSurface* compatible) const override;
    // Every byte of every row (stride x height).
    void Clear() override;
    IImage* CreateImage() const override { return nullptr; }
    // ARGB32 and RGB24 surfaces as 32-bit words, A8 as bytes, each with the
    // surface's stride; null for other formats.
    IRGBPixelAccess* CreatePixelAccess() override;
    IRGBPixelAccess* CreatePixelAccess() const override;

    cairo_surface_t* GetSurface() const { return m_surface; }

private:
    cairo_surface_t* m_surface;
};

// Gives the bitmap zeroed pixels of a new size and the same depth (no
// context when a side is 0 or less); the same size changes nothing.
void ResizeBitmap(CBitmap& bitmap, const Core::C2DSize& size);

} // namespace Graphics
} // namespace Tavrel

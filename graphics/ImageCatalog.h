#pragma once

// Pictures for skins: image elements (a shared bitmap, optionally a mask
// bitmap that decides where the picture reacts to the mouse, optionally a
// fixed alpha) and image catalogs, indexed sets of elements that drawers
// draw from and hit-test against; and the routines that draw a bitmap, or a
// part of it, with an opacity.
//
// Elements keep their own clones of the bitmaps they are given, so the
// caller's bitmaps may go; the pixels live as long as any clone. A catalog
// owns its elements. Slots are valid from 0 to the number of slots - 1; an
// invalid index or an empty slot draws nothing, has size 0 x 0, never hits
// and counts as transparent.
//
// GUI thread only.

#include "foundation/core/Color.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/core/Geometry.h"
#include "graphics/Bitmap.h"
#include "graphics/DrawSurface.h"

namespace Tavrel {
namespace Graphics {

namespace Draw {

// The whole bitmap with its top-left corner at the destination: below an
// opacity of 1 at alpha (int)(opacity x 255 + 0.5), else plainly.
void DrawBitmapAt(const IBitmap& bitmap, IDrawSurface& surface, const Core::C2DPoint& destination, double opacity);
void DrawBitmapAtWithAlpha(const IBitmap& bitmap, IDrawSurface& surface, const Core::C2DPoint& destination, int alpha);
// The part of the source rectangle that lies inside the bitmap, with that
// part's top-left corner at the destination.
void DrawBitmapPart(const IBitmap& bitmap, IDrawSurface& surface, const Core::C2DRectangle& source,
                    const Core::C2DPoint& destination, double opacity);
void DrawBitmapPartWithAlpha(const IBitmap& bitmap, IDrawSurface& surface, const Core::C2DRectangle& source,
                             const Core::C2DPoint& destination, int alpha);

// The pixel's colour; black outside the bitmap or when it cannot be read.
CColor GetPixelColor(const IBitmap& bitmap, const Core::C2DPoint& point);
// The alpha of a pixel of a 32-bit bitmap, from 0 to 1; 1.0 outside the
// bitmap and for other depths.
float GetPixelAlpha(const IBitmap& bitmap, const Core::C2DPoint& point);

} // namespace Draw

class CImageElement
{
public:
    // Takes over the two clones (the mask may be null).
    CImageElement(ISharedBitmap* image, ISharedBitmap* mask);
    CImageElement(const CImageElement&) = delete;
    CImageElement& operator=(const CImageElement&) = delete;
    virtual ~CImageElement();

    virtual void Draw(IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) const = 0;
    virtual void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source, const Core::C2DPoint& destination,
                          double opacity) const = 0;
    virtual bool IsTransparent() const = 0;

    ISharedBitmap& GetImage() const { return *m_image; }
    // Null without a mask. The mask is never drawn.
    ISharedBitmap* GetMask() const { return m_mask; }

private:
    ISharedBitmap* m_image;
    ISharedBitmap* m_mask;
};

// Draws at the caller's opacity; opaque.
class CNormalImageElement : public CImageElement
{
public:
    using CImageElement::CImageElement;

    void Draw(IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) const override;
    void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source, const Core::C2DPoint& destination,
                  double opacity) const override;
    bool IsTransparent() const override { return false; }
};

// Draws at its own alpha (0 to 255) times the caller's opacity, always
// blended; transparent, even at alpha 255.
class CAlphaImageElement : public CImageElement
{
public:
    CAlphaImageElement(ISharedBitmap* image, ISharedBitmap* mask, int alpha);

    void Draw(IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) const override;
    void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source, const Core::C2DPoint& destination,
                  double opacity) const override;
    bool IsTransparent() const override { return true; }

    int GetAlpha() const { return m_alpha; }

private:
    int AlphaAt(double opacity) const;

    int m_alpha;
};

class CImageCatalog
{
public:
    // That many empty slots (none for a count below 1).
    explicit CImageCatalog(int count);
    CImageCatalog(const CImageCatalog&) = delete;
    CImageCatalog& operator=(const CImageCatalog&) = delete;
    virtual ~CImageCatalog();

    int GetImageCount() const { return m_elements.GetSize(); }

    // Replaces the slot's element by one over clones of the bitmaps.
    void SetImage(int index, const ISharedBitmap& image, const ISharedBitmap* mask = nullptr);
    void SetAlphaImage(int index, const ISharedBitmap& image, const ISharedBitmap* mask, int alpha);

    void Draw(int index, IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) const;
    void DrawPart(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                  const Core::C2DPoint& destination, double opacity) const;

    // The point, taken relative to the origin, hits the element: with a
    // mask where the mask's luminance (R + 2G + B) / 4, as a fraction of
    // 255 in single precision, is above the threshold; without one
    // anywhere inside the picture.
    bool HitTest(int index, const Core::C2DPoint& point, float threshold, const Core::C2DPoint& origin) const;
    bool IsTransparent(int index) const;
    Core::C2DSize GetImageSize(int index) const;
    // The element's picture; null for an invalid index or an empty slot.
    ISharedBitmap* GetImage(int index) const;
    // Both slots hold pictures over the same platform bitmap.
    bool IsSameImage(int first, int second) const;

protected:
    const CImageElement* ElementAt(int index) const;
    void Replace(int index, CImageElement* element);

    Core::TDynamicVector<Core::WrappedPtr<CImageElement>, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>
        m_elements;
};

class CDynamicImageCatalog : public CImageCatalog
{
public:
    explicit CDynamicImageCatalog(int count) : CImageCatalog(count) {}

    // Deletes the elements beyond the new count; slots added are empty.
    void SetImageCount(int count);
};

} // namespace Graphics
} // namespace Tavrel

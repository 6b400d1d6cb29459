/*
 * Draws bitmaps whole or in part at a given opacity, and keeps them in numbered slots for drawing
 * and hit tests. A catalog call finds the slot's element, which passes its bitmap to the Draw
 * functions; these choose between the plain and the alpha drawing routine. Each element owns
 * clones of its image and optional mask, and the catalog owns the elements. An empty slot or an
 * index out of range draws nothing and gets a neutral answer from the queries.
 */
#include "graphics/ImageCatalog.h"

#include <memory>

#include "graphics/DrawingHelpers.h"

namespace Tavrel {
namespace Graphics {

namespace Draw {

namespace {

// Rounds to the nearest step: 0.5 gives 127.5 + 0.5, so 128.
int AlphaOf(double opacity) { return static_cast<int>(opacity * 255 + 0.5); }

// The source rectangle cut to the bitmap.
Core::C2DRectangle PartInside(const IBitmap& bitmap, const Core::C2DRectangle& source)
{
    // Only the source is cut, the destination stays where it is. On a 20 x 20 bitmap, a source
    // from x = -10 with width 30 becomes x = 0 with width 20.
    const Core::C2DSize size = bitmap.GetSize();
    return source.GetIntersection(Core::C2DRectangle(0, 0, size.width, size.height));
}

} // namespace

void DrawBitmapAt(const IBitmap& bitmap, IDrawSurface& surface, const Core::C2DPoint& destination, double opacity)
{
    // Full opacity, or anything above it, takes the plain routine, so AlphaOf is not given values
    // of 1 or more.
    if (opacity < 1.0)
        DrawBitmapAtWithAlpha(bitmap, surface, destination, AlphaOf(opacity));
    else
        DrawBitmapRegion(surface, bitmap, Core::C2DPoint(0, 0), destination, bitmap.GetSize());
}

void DrawBitmapAtWithAlpha(const IBitmap& bitmap, IDrawSurface& surface, const Core::C2DPoint& destination, int alpha)
{
    DrawBitmapWithAlpha(surface, bitmap, Core::C2DPoint(0, 0), destination, bitmap.GetSize(), alpha);
}

void DrawBitmapPart(const IBitmap& bitmap, IDrawSurface& surface, const Core::C2DRectangle& source,
                    const Core::C2DPoint& destination, double opacity)
{
    if (opacity < 1.0)
    {
        DrawBitmapPartWithAlpha(bitmap, surface, source, destination, AlphaOf(opacity));
        return;
    }
    const Core::C2DRectangle part = PartInside(bitmap, source);
    DrawBitmapRegion(surface, bitmap, Core::C2DPoint(part.x, part.y), destination,
                     Core::C2DSize(part.width, part.height));
}

void DrawBitmapPartWithAlpha(const IBitmap& bitmap, IDrawSurface& surface, const Core::C2DRectangle& source,
                             const Core::C2DPoint& destination, int alpha)
{
    const Core::C2DRectangle part = PartInside(bitmap, source);
    DrawBitmapWithAlpha(surface, bitmap, Core::C2DPoint(part.x, part.y), destination,
                        Core::C2DSize(part.width, part.height), alpha);
}

CColor GetPixelColor(const IBitmap& bitmap, const Core::C2DPoint& point)
{
    const Core::C2DSize size = bitmap.GetSize();
    // Checked before any pixel access is created; a point outside reads as black, the same answer
    // as a bitmap that gives no access.
    if (point.x < 0 || point.x >= size.width || point.y < 0 || point.y >= size.height)
        return CColor(0, 0, 0);
    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    return access != nullptr ? access->GetPixel(point) : CColor(0, 0, 0);
}

float GetPixelAlpha(const IBitmap& bitmap, const Core::C2DPoint& point)
{
    const Core::C2DSize size = bitmap.GetSize();
    const unsigned char* data = static_cast<const unsigned char*>(bitmap.GetData());
    // Without 32 bits per pixel there is no alpha byte to read, so the pixel counts as opaque, and
    // so does a point outside.
    if (bitmap.GetBitsPerPixel() != 32 || data == nullptr || point.x < 0 || point.x >= size.width || point.y < 0
        || point.y >= size.height)
        return 1.0f;
    // Rows are taken as packed, four bytes per pixel with the alpha last. At width 10, the point
    // (3, 2) starts at 4 * (3 + 10 * 2) = 92 and its alpha is byte 95. The casts come first so
    // that the product is not computed in int.
    const std::size_t offset =
        4 * (static_cast<std::size_t>(point.x) + static_cast<std::size_t>(size.width) * static_cast<std::size_t>(point.y));
    return data[offset + 3] * (1.0f / 255.0f);
}

} // namespace Draw

// --- Elements -------------------------------------------------------------------------

CImageElement::CImageElement(ISharedBitmap* image, ISharedBitmap* mask) : m_image(image), m_mask(mask) {}

// The mask may be null, which delete accepts.
CImageElement::~CImageElement()
{
    delete m_image;
    delete m_mask;
}

void CNormalImageElement::Draw(IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) const
{
    Draw::DrawBitmapAt(GetImage(), surface, destination, opacity);
}

void CNormalImageElement::DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source,
                                   const Core::C2DPoint& destination, double opacity) const
{
    Draw::DrawBitmapPart(GetImage(), surface, source, destination, opacity);
}

CAlphaImageElement::CAlphaImageElement(ISharedBitmap* image, ISharedBitmap* mask, int alpha)
    : CImageElement(image, mask), m_alpha(alpha)
{
}

// The element's own alpha is scaled by the opacity and rounded: 128 at 0.5 gives 64.5, so 64. At
// full opacity it is the alpha itself, so these elements use the alpha routine even then.
int CAlphaImageElement::AlphaAt(double opacity) const { return static_cast<int>(m_alpha * opacity + 0.5); }

void CAlphaImageElement::Draw(IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) const
{
    Draw::DrawBitmapAtWithAlpha(GetImage(), surface, destination, AlphaAt(opacity));
}

void CAlphaImageElement::DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source,
                                  const Core::C2DPoint& destination, double opacity) const
{
    Draw::DrawBitmapPartWithAlpha(GetImage(), surface, source, destination, AlphaAt(opacity));
}

// --- Catalogs -------------------------------------------------------------------------

CImageCatalog::CImageCatalog(int count)
{
    // The slots are set to null right after sizing, because Replace and the destructor delete
    // whatever a slot holds.
    m_elements.SetSize(count, true);
    for (int i = 0; i < m_elements.GetSize(); ++i)
        m_elements[i] = nullptr;
}

CImageCatalog::~CImageCatalog()
{
    for (int i = 0; i < m_elements.GetSize(); ++i)
        delete m_elements[i].Get();
}

const CImageElement* CImageCatalog::ElementAt(int index) const
{
    return index >= 0 && index < m_elements.GetSize() ? m_elements[index].Get() : nullptr;
}

// The index must be valid; both callers check it. The new element, with its clones, is complete
// before the old one is deleted here, so a slot can be set again from its own current image.
void CImageCatalog::Replace(int index, CImageElement* element)
{
    delete m_elements[index].Get();
    m_elements[index] = element;
}

void CImageCatalog::SetImage(int index, const ISharedBitmap& image, const ISharedBitmap* mask)
{
    // An index out of range is ignored; setting an image never makes the catalog grow.
    if (index < 0 || index >= m_elements.GetSize())
        return;
    Replace(index, new CNormalImageElement(image.CloneShared(), mask != nullptr ? mask->CloneShared() : nullptr));
}

void CImageCatalog::SetAlphaImage(int index, const ISharedBitmap& image, const ISharedBitmap* mask, int alpha)
{
    if (index < 0 || index >= m_elements.GetSize())
        return;
    Replace(index,
            new CAlphaImageElement(image.CloneShared(), mask != nullptr ? mask->CloneShared() : nullptr, alpha));
}

void CImageCatalog::Draw(int index, IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) const
{
    if (const CImageElement* element = ElementAt(index))
        element->Draw(surface, destination, opacity);
}

void CImageCatalog::DrawPart(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                             const Core::C2DPoint& destination, double opacity) const
{
    if (const CImageElement* element = ElementAt(index))
        element->DrawPart(surface, source, destination, opacity);
}

bool CImageCatalog::HitTest(int index, const Core::C2DPoint& point, float threshold, const Core::C2DPoint& origin) const
{
    const CImageElement* element = ElementAt(index);
    if (element == nullptr)
        return false;
    // From here on the point is relative to the image's top left corner, as `origin` is where the
    // image was drawn.
    const Core::C2DPoint p(point.x - origin.x, point.y - origin.y);
    if (const ISharedBitmap* mask = element->GetMask())
    {
        // With a mask, its size sets the limits of the hit area, not the image's.
        const Core::C2DSize size = mask->GetSize();
        if (p.x < 0 || p.x >= size.width || p.y < 0 || p.y >= size.height)
            return false;
        const CColor c = Draw::GetPixelColor(*mask, p);
        // Green counts twice, so the weights add up to 4 and the shift divides by that: white
        // gives 1020 >> 2 = 255. At a threshold of 0.5, a luminance of 128 hits and 127 does not.
        const int luminance = (c.R + 2 * c.G + c.B) >> 2;
        return static_cast<float>(luminance) * (1.0f / 255.0f) > threshold;
    }
    // Without a mask the whole rectangle of the image reacts, transparent pixels included, and the
    // threshold plays no part.
    const Core::C2DSize size = element->GetImage().GetSize();
    return p.x >= 0 && p.x < size.width && p.y >= 0 && p.y < size.height;
}

bool CImageCatalog::IsTransparent(int index) const
{
    const CImageElement* element = ElementAt(index);
    // An empty slot counts as transparent, since it covers nothing.
    return element == nullptr || element->IsTransparent();
}

Core::C2DSize CImageCatalog::GetImageSize(int index) const
{
    const CImageElement* element = ElementAt(index);
    return element != nullptr ? element->GetImage().GetSize() : Core::C2DSize(0, 0);
}

// The bitmap stays the element's: it must not be deleted, and the pointer is good only until the
// slot is replaced or dropped.
ISharedBitmap* CImageCatalog::GetImage(int index) const
{
    const CImageElement* element = ElementAt(index);
    return element != nullptr ? &element->GetImage() : nullptr;
}

bool CImageCatalog::IsSameImage(int first, int second) const
{
    const CImageElement* a = ElementAt(first);
    const CImageElement* b = ElementAt(second);
    // Compares the platform bitmaps, not the elements, so masks and alphas do not count. Two empty
    // slots are not the same image.
    return a != nullptr && b != nullptr && a->GetImage().GetNativeBitmap() == b->GetImage().GetNativeBitmap();
}

void CDynamicImageCatalog::SetImageCount(int count)
{
    if (count < 0)
        count = 0;
    const int old = m_elements.GetSize();
    // The array holds bare pointers, so elements past the new count are deleted before it shrinks:
    // going from 5 to 3 deletes slots 3 and 4, and going back to 5 sets both to null below.
    for (int i = count; i < old; ++i)
    {
        delete m_elements[i].Get();
        m_elements[i] = nullptr;
    }
    m_elements.SetSize(count, true);
    // Slots that come back within the capacity start empty, whatever they
    // held before.
    for (int i = old; i < count; ++i)
        m_elements[i] = nullptr;
}

} // namespace Graphics
} // namespace Tavrel

/*
 * Draws catalog pictures and answers hit tests for three kinds of graphics. Each drawer owns a
 * catalog and an opacity and passes both jobs to one slot, in coordinates relative to its own
 * area; the film strip shifts both by the same frame offset. Stretched drawing instead goes
 * through a cached copy, rebuilt on demand after the size or the picture has changed. Setters of
 * modes and indexes ask for a repaint themselves, those of pictures and opacities only store.
 */
#include "graphics/ImageDrawers.h"

#include <algorithm>
#include <memory>

#include "graphics/DrawingHelpers.h"

namespace Tavrel {
namespace Graphics {

namespace {

const float kHitThreshold = 0.2f;

} // namespace

// Width and height are maximised apart, so the result may fit no single picture: 10 x 40 and 30 x
// 20 give 30 x 40.
Core::C2DSize GetMaxImageSize(const CImageCatalog& catalog)
{
    Core::C2DSize largest(0, 0);
    for (int i = 0; i < catalog.GetImageCount(); ++i)
    {
        const Core::C2DSize size = catalog.GetImageSize(i);
        largest.width = std::max(largest.width, size.width);
        largest.height = std::max(largest.height, size.height);
    }
    return largest;
}

// --- CImageGraphics -------------------------------------------------------------------

CImageGraphics::CImageGraphics(bool hitTest)
    : m_catalog(1), m_drawMode(kPlain), m_stretchCache(Core::C2DSize(0, 0), 32), m_cacheStale(false),
      m_opacity(1.0), m_hitTest(hitTest)
{
    const CSharedBitmap empty;
    // An alpha element, so that IsTransparent holds before the first picture is set, and a filled
    // slot, since UpdateStretchCache dereferences GetImage(0) without a test.
    m_catalog.SetAlphaImage(0, empty, nullptr, 255);
}

void CImageGraphics::SetImage(const ISharedBitmap& image, const ISharedBitmap* mask)
{
    m_catalog.SetImage(0, image, mask);
    m_cacheStale = true;
}

void CImageGraphics::SetAlphaImage(const ISharedBitmap& image, const ISharedBitmap* mask, int alpha)
{
    m_catalog.SetAlphaImage(0, image, mask, alpha);
    m_cacheStale = true;
}

void CImageGraphics::SetDrawMode(int mode)
{
    if (mode == m_drawMode)
        return;
    m_drawMode = mode;
    InvalidateAll();
}

bool CImageGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

// Rebuilds the scaled copy after a change of size or picture, else returns at once. The stale flag
// is cleared only after the drawing, so a call that gets no surface leaves it set and the next
// call tries again.
void CImageGraphics::UpdateStretchCache() const
{
    const Core::C2DSize size = GetSize();
    if (m_stretchCache.GetSize() != size)
    {
        ResizeBitmap(m_stretchCache, size);
        m_cacheStale = true;
    }
    else if (!m_cacheStale)
    {
        return;
    }
    std::unique_ptr<IDrawSurface> surface(m_stretchCache.CreateDrawSurface(nullptr));
    if (surface == nullptr)
        return;
    // Over the previous content: the cache is cleared only by a resize.
    const Core::C2DSize imageSize = GetImageSize();
    // Drawn at full opacity: Draw applies m_opacity when it copies the cache out, so a new opacity
    // needs no rebuild.
    Draw::DrawBitmap(*surface, *m_catalog.GetImage(0), Core::C2DRectangle(0, 0, imageSize.width, imageSize.height),
                     Core::C2DRectangle(0, 0, size.width, size.height), kFilterNearest, 1.0);
    surface.reset();
    m_cacheStale = false;
}

void CImageGraphics::Draw(IDrawSurface& surface) const
{
    const Core::C2DSize size = GetSize();
    switch (m_drawMode)
    {
    case kStretched:
        UpdateStretchCache();
        // The plain copy needs both an opaque element and full opacity. Otherwise the cache is
        // blended, with the opacity rounded to an alpha: 0.5 gives 127.5 + 0.5, cut to 128.
        if (!m_catalog.IsTransparent(0) && m_opacity >= 1.0)
            Draw::DrawBitmapRegion(surface, m_stretchCache, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), size);
        else
            Draw::DrawBitmapWithAlpha(surface, m_stretchCache, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), size,
                                      static_cast<int>(m_opacity * 255 + 0.5));
        break;
    case kTiled:
        DrawTiled(surface);
        break;
    default:
        m_catalog.DrawPart(0, surface, Core::C2DRectangle(0, 0, size.width, size.height), Core::C2DPoint(0, 0),
                           m_opacity);
        break;
    }
}

void CImageGraphics::DrawTiled(IDrawSurface& surface) const
{
    const Core::C2DSize image = GetImageSize();
    const Core::C2DSize area = GetSize();
    // A tile of no width or height would never advance x or y, and the loops below would not end.
    if (image.width <= 0 || image.height <= 0)
        return;
    // Partial tiles appear only at the right and bottom edges.
    int y = 0;
    int sourceTop = 0;
    int rowHeight = std::min(image.height - sourceTop, area.height);
    while (y < area.height)
    {
        int x = 0;
        int sourceLeft = 0;
        int tileWidth = std::min(image.width - sourceLeft, area.width);
        while (x < area.width)
        {
            m_catalog.DrawPart(0, surface, Core::C2DRectangle(sourceLeft, sourceTop, tileWidth, rowHeight),
                               Core::C2DPoint(x, y), m_opacity);
            x += tileWidth;
            sourceLeft = 0;
            // Taken after x has moved, so the last tile is cut to what is left: a picture 32 wide
            // over an area of 80 gives tiles of 32, 32 and 16.
            tileWidth = std::min(image.width, area.width - x);
        }
        y += rowHeight;
        sourceTop = 0;
        rowHeight = std::min(image.height, area.height - y);
    }
}

bool CImageGraphics::HitTest(const Core::C2DPoint& point) const
{
    if (!m_hitTest)
        return false;
    switch (m_drawMode)
    {
    case kStretched:
        UpdateStretchCache();
        return true;
    case kTiled:
    {
        const Core::C2DSize image = GetImageSize();
        // A zero side would be the divisor of the remainder below. With a width of 32, x = 70 is
        // tested at 6 in the picture.
        if (image.width <= 0 || image.height <= 0)
            return false;
        // The remainder keeps the coordinate's sign: negative points miss.
        return m_catalog.HitTest(0, Core::C2DPoint(point.x % image.width, point.y % image.height), kHitThreshold,
                                 Core::C2DPoint(0, 0));
    }
    default:
        return m_catalog.HitTest(0, point, kHitThreshold, Core::C2DPoint(0, 0));
    }
}

// --- CMultiFilmStripDrawer ------------------------------------------------------------

CMultiFilmStripDrawer::CMultiFilmStripDrawer()
    : frameCount(1), vertical(true), m_catalog(0), m_imageIndex(0), m_frameIndex(0), m_opacity(1.0)
{
}

void CMultiFilmStripDrawer::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    const int old = m_imageIndex;
    m_imageIndex = index;
    if (!m_catalog.IsSameImage(old, index))
        InvalidateAll();
}

void CMultiFilmStripDrawer::SetFrameIndex(int index)
{
    if (index == m_frameIndex)
        return;
    m_frameIndex = index;
    InvalidateAll();
}

bool CMultiFilmStripDrawer::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

Core::C2DPoint CMultiFilmStripDrawer::FrameOffset() const
{
    // Where the frames do not divide the side evenly, this keeps the error below a pixel: 200 high
    // with 3 frames puts frame 2 at 400 / 3 = 133, while 200 / 3 * 2 would give 132.
    const Core::C2DSize image = m_catalog.GetImageSize(m_imageIndex);
    // Multiplied before the division, in a width that cannot overflow.
    if (vertical)
        return Core::C2DPoint(0, static_cast<int>(static_cast<long long>(image.height) * m_frameIndex / GetFrameCount()));
    return Core::C2DPoint(static_cast<int>(static_cast<long long>(image.width) * m_frameIndex / GetFrameCount()), 0);
}

// Reads the catalog, frameCount and vertical as they stand, so it belongs after they are set. The
// division drops a remainder: 200 high with 3 frames gives 66.
void CMultiFilmStripDrawer::FitSizeToImages()
{
    Core::C2DSize size = GetMaxImageSize(m_catalog);
    if (vertical)
        size.height /= GetFrameCount();
    else
        size.width /= GetFrameCount();
    SetSize(size);
}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface) const
{
    const Core::C2DSize size = GetSize();
    const Core::C2DPoint offset = FrameOffset();
    m_catalog.DrawPart(m_imageIndex, surface, Core::C2DRectangle(offset.x, offset.y, size.width, size.height),
                       Core::C2DPoint(0, 0), m_opacity);
}

bool CMultiFilmStripDrawer::HitTest(const Core::C2DPoint& point) const
{
    // The same shift as in Draw, so a mask has to be laid out as a strip like its picture.
    const Core::C2DPoint offset = FrameOffset();
    return m_catalog.HitTest(m_imageIndex, Core::C2DPoint(point.x + offset.x, point.y + offset.y), kHitThreshold,
                             Core::C2DPoint(0, 0));
}

// --- CMultiImageDrawer ----------------------------------------------------------------

CMultiImageDrawer::CMultiImageDrawer() : m_catalog(0), m_imageIndex(0), m_opacity(1.0) {}

void CMultiImageDrawer::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    InvalidateAll();
}

// Qualified because the member's name hides the free function.
Core::C2DSize CMultiImageDrawer::GetMaxImageSize() const { return Graphics::GetMaxImageSize(m_catalog); }

bool CMultiImageDrawer::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

void CMultiImageDrawer::Draw(IDrawSurface& surface) const
{
    const Core::C2DSize size = GetSize();
    m_catalog.DrawPart(m_imageIndex, surface, Core::C2DRectangle(0, 0, size.width, size.height), Core::C2DPoint(0, 0),
                       m_opacity);
}

bool CMultiImageDrawer::HitTest(const Core::C2DPoint& point) const
{
    return m_catalog.HitTest(m_imageIndex, point, kHitThreshold, Core::C2DPoint(0, 0));
}

} // namespace Graphics
} // namespace Tavrel

#pragma once

// Drawers of pictures from image catalogs (graphics/ImageCatalog.h):
// - CImageGraphics draws one picture plainly at its natural size, tiled
//   over its area, or stretched to it (through a cached scaled copy);
// - CMultiFilmStripDrawer draws one frame of a film strip, a picture of
//   frames stacked or side by side (knobs, meters, switches);
// - CMultiImageDrawer draws one whole picture chosen by index.
// Hit tests ask the catalog with the threshold 0.2.
//
// GUI thread only.

#include "graphics/Bitmap.h"
#include "graphics/GraphicsBase.h"
#include "graphics/ImageCatalog.h"

namespace Tavrel {
namespace Graphics {

class CImageGraphics : public C2DGraphicsBase
{
public:
    enum EDrawMode
    {
        kPlain = 0,
        kTiled = 1,
        kStretched = 2
    };

    // Starts transparent with an empty picture of 0 x 0 that draws nothing.
    explicit CImageGraphics(bool hitTest);

    // The picture of the one slot; neither fires an event nor changes the
    // size. The stretched copy is redrawn at the next use.
    void SetImage(const ISharedBitmap& image, const ISharedBitmap* mask = nullptr);
    void SetAlphaImage(const ISharedBitmap& image, const ISharedBitmap* mask, int alpha);

    // A new mode invalidates the whole area.
    void SetDrawMode(int mode);
    int GetDrawMode() const { return m_drawMode; }
    Core::C2DSize GetImageSize() const { return m_catalog.GetImageSize(0); }
    void FitSizeToImage() { SetSize(GetImageSize()); }

    void Draw(IDrawSurface& surface) const override;
    // Never with the flag off; stretched, every point hits.
    bool HitTest(const Core::C2DPoint& point) const override;
    // Stored; true.
    bool SetOpacity(double opacity) override;
    // The picture's element decides; the opacity does not count.
    bool IsTransparent() const override { return m_catalog.IsTransparent(0); }

private:
    void DrawTiled(IDrawSurface& surface) const;
    void UpdateStretchCache() const;

    CImageCatalog m_catalog;
    int m_drawMode;
    mutable CDIBBitmap m_stretchCache;
    mutable bool m_cacheStale;
    double m_opacity;
    bool m_hitTest;
};

class CMultiFilmStripDrawer : public C2DGraphicsBase
{
public:
    CMultiFilmStripDrawer();

    // The owner sets the number of pictures and fills them.
    CDynamicImageCatalog& GetCatalog() { return m_catalog; }
    const CDynamicImageCatalog& GetCatalog() const { return m_catalog; }

    // Invalidates unless the old and the new slot show the same platform
    // bitmap.
    void SetImageIndex(int index);
    // Not checked against the frame count: an index beyond it shows what
    // lies at that offset, if anything.
    void SetFrameIndex(int index);
    int GetImageIndex() const { return m_imageIndex; }
    int GetFrameIndex() const { return m_frameIndex; }

    // The size of one frame of the largest picture.
    void FitSizeToImages();

    void Draw(IDrawSurface& surface) const override;
    // Inside the picture, points beyond the frame test the neighbouring
    // frame's pixels.
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return m_catalog.IsTransparent(m_imageIndex); }

    // Frames in the picture, written by the owner (skins read it from an
    // attribute). A count below 1 is taken as 1.
    int frameCount;
    // Frames stacked top to bottom (true) or side by side left to right.
    bool vertical;

private:
    int GetFrameCount() const { return frameCount > 1 ? frameCount : 1; }
    Core::C2DPoint FrameOffset() const;

    CDynamicImageCatalog m_catalog;
    int m_imageIndex;
    int m_frameIndex;
    double m_opacity;
};

class CMultiImageDrawer : public C2DGraphicsBase
{
public:
    CMultiImageDrawer();

    CDynamicImageCatalog& GetCatalog() { return m_catalog; }
    const CDynamicImageCatalog& GetCatalog() const { return m_catalog; }

    // Any new index invalidates the whole area.
    void SetImageIndex(int index);
    int GetImageIndex() const { return m_imageIndex; }
    // The largest width and height over all slots.
    Core::C2DSize GetMaxImageSize() const;
    void FitSizeToImages() { SetSize(GetMaxImageSize()); }

    void Draw(IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return m_catalog.IsTransparent(m_imageIndex); }

private:
    CDynamicImageCatalog m_catalog;
    int m_imageIndex;
    double m_opacity;
};

// The largest width and height over the catalog's slots (empty ones count
// 0 x 0).
Core::C2DSize GetMaxImageSize(const CImageCatalog& catalog);

} // namespace Graphics
} // namespace Tavrel

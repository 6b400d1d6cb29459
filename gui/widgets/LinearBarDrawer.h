#pragma once

// The bar of a linear meter or slider: a lit image from the start edge (left,
// or bottom when vertical) up to the value and an unlit image over the rest,
// each taken from one slot of a catalog per look. Fixed margins at both ends
// count as lit only at the ends of the range: the start margin once the value
// leaves 0, the end margin only at exactly 1. Reverse swaps the two images.
//
// GUI thread only.

#include "graphics/GraphicsBase.h"
#include "graphics/ImageCatalog.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CMultiBitmapLinearDrawer : public Graphics::C2DGraphicsBase
{
public:
    CMultiBitmapLinearDrawer();

    // Each setter redraws the whole bar when the value changes.
    void SetValue(float value);
    void SetImageIndex(int index);
    void SetReverse(bool reverse);
    void SetHorizontal(bool horizontal);
    void SetStartMargin(int margin);
    void SetEndMargin(int margin);

    float GetValue() const { return m_value; }
    int GetImageIndex() const { return m_imageIndex; }
    bool IsReverse() const { return m_reverse; }
    bool IsHorizontal() const { return m_horizontal; }
    int GetStartMargin() const { return m_startMargin; }
    int GetEndMargin() const { return m_endMargin; }

    Graphics::CDynamicImageCatalog& GetUnlitCatalog() { return m_unlit; }
    Graphics::CDynamicImageCatalog& GetLitCatalog() { return m_lit; }

    // The largest width and height over every slot of both catalogs.
    Core::C2DSize GetMaxImageSize() const;
    void FitSizeToImages() { SetSize(GetMaxImageSize()); }

    // The lit length: (L x v) + 0.5 in single precision, truncated.
    int GetLitLength() const;

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override;

private:
    struct SRegion
    {
        int begin; // along the bar, in drawer coordinates
        int end;
        bool lit;
        int sourceShift; // added to the source's x
    };
    // The four regions in drawing order, cut to the drawer's length and
    // never overlapping, so margins longer than the bar draw nothing
    // outside it.
    void Regions(SRegion (&regions)[4]) const;
    const Graphics::CDynamicImageCatalog& CatalogOf(bool lit) const;
    template <class T>
    void Store(T& field, T value);

    Graphics::CDynamicImageCatalog m_unlit;
    Graphics::CDynamicImageCatalog m_lit;
    float m_value;
    int m_imageIndex;
    bool m_reverse;
    bool m_horizontal;
    int m_startMargin;
    int m_endMargin;
    double m_opacity;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

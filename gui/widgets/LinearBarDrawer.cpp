/*
 * Splits the bar into four consecutive stretches (margin, two inner parts, margin), decides for
 * each whether it counts as lit, and copies it from the matching catalog. Regions works out the
 * geometry anew for both Draw and HitTest from the stored value, margins and direction, so the two
 * agree on the cuts. The setters ask for a redraw only if the value differs.
 */
#include "gui/widgets/LinearBarDrawer.h"

#include <algorithm>

#include "graphics/ImageDrawers.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace {
const float kHitThreshold = 0.2f;
}

CMultiBitmapLinearDrawer::CMultiBitmapLinearDrawer()
    : m_unlit(0),
      m_lit(0),
      m_value(0.0f),
      m_imageIndex(0),
      m_reverse(false),
      m_horizontal(false),
      m_startMargin(0),
      m_endMargin(0),
      m_opacity(1.0)
{
}

template <class T>
void CMultiBitmapLinearDrawer::Store(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetValue(float value) { Store(m_value, value); }
void CMultiBitmapLinearDrawer::SetImageIndex(int index) { Store(m_imageIndex, index); }
void CMultiBitmapLinearDrawer::SetReverse(bool reverse) { Store(m_reverse, reverse); }
void CMultiBitmapLinearDrawer::SetHorizontal(bool horizontal) { Store(m_horizontal, horizontal); }
void CMultiBitmapLinearDrawer::SetStartMargin(int margin) { Store(m_startMargin, margin); }
void CMultiBitmapLinearDrawer::SetEndMargin(int margin) { Store(m_endMargin, margin); }

Core::C2DSize CMultiBitmapLinearDrawer::GetMaxImageSize() const
{
    const Core::C2DSize unlit = Graphics::GetMaxImageSize(m_unlit);
    const Core::C2DSize lit = Graphics::GetMaxImageSize(m_lit);
    return Core::C2DSize(std::max(unlit.width, lit.width), std::max(unlit.height, lit.height));
}

// Half a pixel rounds up: 85 pixels at 0.5 give 43. Margins longer than the bar can make the
// result negative; Regions cuts that.
int CMultiBitmapLinearDrawer::GetLitLength() const
{
    const Core::C2DSize size = GetSize();
    const int length = (m_horizontal ? size.width : size.height) - m_startMargin - m_endMargin;
    return static_cast<int>(static_cast<float>(length) * m_value + 0.5f);
}

// Reverse flips the choice: with it on, a lit stretch comes from the unlit catalog.
const Graphics::CDynamicImageCatalog& CMultiBitmapLinearDrawer::CatalogOf(bool lit) const
{
    return lit != m_reverse ? m_lit : m_unlit;
}

void CMultiBitmapLinearDrawer::Regions(SRegion (&regions)[4]) const
{
    const Core::C2DSize size = GetSize();
    const int length = m_horizontal ? size.width : size.height;
    const int m1 = m_startMargin;
    const int m2 = m_endMargin;
    const int e = GetLitLength();
    const int inner = length - m1 - m2;
    // Both tests are exact. With 85 inner pixels, 0.001 lights the start margin though the lit
    // length is 0, and 0.999 fills the inner part but leaves the end margin unlit.
    const bool startLit = m_value != 0.0f;
    const bool endLit = m_value == 1.0f;
    if (m_horizontal)
    {
        // Lines up the right edges of the lit picture and the bar: a picture 120 wide in a bar of
        // 100 gives 20, so bar pixel 10 shows picture pixel 30.
        const int shift = CatalogOf(true).GetImageSize(m_imageIndex).width - size.width;
        regions[0] = {0, m1, startLit, 0};
        regions[1] = {m1, m1 + e, true, shift};
        regions[2] = {m1 + e, length - m2, false, 0};
        regions[3] = {length - m2, length, endLit, 0};
    }
    else
    {
        // The start is at the bottom, so the order runs from the end margin down. Length 100,
        // start margin 10, end margin 5 and value 0.4 give a lit length of 34 and cuts at 5, 56
        // and 90.
        regions[0] = {0, m2, endLit, 0};
        regions[1] = {m2, m2 + (inner - e), false, 0};
        regions[2] = {m2 + (inner - e), length - m1, true, 0};
        regions[3] = {length - m1, length, startLit, 0};
    }
    // Negative sizes (margins or a value beyond the bar) are cut: each region
    // starts no earlier than the previous one ends and stays inside the bar.
    int floor = 0;
    for (SRegion& region : regions)
    {
        // With length 10, both margins 8 and value 1, the horizontal stretches become 0 to 8, two
        // empty ones at 8, and 8 to 10.
        region.begin = std::min(std::max(region.begin, floor), length);
        region.end = std::min(std::max(region.end, region.begin), length);
        floor = region.end;
    }
}

void CMultiBitmapLinearDrawer::Draw(Graphics::IDrawSurface& surface) const
{
    SRegion regions[4];
    Regions(regions);
    const Core::C2DSize size = GetSize();
    for (const SRegion& region : regions)
    {
        if (region.end <= region.begin)
            continue;
        const Graphics::CDynamicImageCatalog& catalog = CatalogOf(region.lit);
        if (m_horizontal)
        {
            // A source left of the picture keeps its place: the picture
            // starts further right instead of sliding to the region's start.
            int source = region.begin + region.sourceShift;
            int destination = region.begin;
            int width = region.end - region.begin;
            if (source < 0)
            {
                // A source of -10 moves the start right by 10 and takes 10 off the width.
                destination -= source;
                width += source;
                source = 0;
            }
            if (width > 0)
                catalog.DrawPart(m_imageIndex, surface, Core::C2DRectangle(source, 0, width, size.height),
                                 Core::C2DPoint(destination, 0), m_opacity);
        }
        else
            catalog.DrawPart(m_imageIndex, surface,
                             Core::C2DRectangle(0, region.begin, size.width, region.end - region.begin),
                             Core::C2DPoint(0, region.begin), m_opacity);
    }
}

bool CMultiBitmapLinearDrawer::HitTest(const Core::C2DPoint& point) const
{
    SRegion regions[4];
    Regions(regions);
    const int along = m_horizontal ? point.x : point.y;
    for (const SRegion& region : regions)
        if (along >= region.begin && along < region.end)
            return CatalogOf(region.lit).HitTest(m_imageIndex, point, kHitThreshold, Core::C2DPoint(0, 0));
    return false;
}

bool CMultiBitmapLinearDrawer::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

bool CMultiBitmapLinearDrawer::IsTransparent() const
{
    // Both catalogs can show at once, so one transparent picture is enough.
    return m_unlit.IsTransparent(m_imageIndex) || m_lit.IsTransparent(m_imageIndex);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

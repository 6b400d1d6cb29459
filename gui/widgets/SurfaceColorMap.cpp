#include "gui/widgets/SurfaceColorMap.h"

#include <algorithm>

#include "graphics/DrawingHelpers.h"
#include "gui/widgets/ColorMapPixels.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer)
    : CColorMapGraphicsBase(viewer.GetXConfig(), viewer.GetYConfig()),
      m_viewer(viewer),
      m_plot(Core::C2DSize(0, 0), 32),
      m_zoomOrSizeCommand(this, &CGUISurfaceColorMapDrawer::OnZoomOrSizeChanged),
      m_viewerCommand(this, &CGUISurfaceColorMapDrawer::OnViewerChanged),
      m_vertical(0)
{
    GetSizeChangedEventProvider().Connect(m_zoomOrSizeCommand);
    m_viewer.GetZoomChangedEvent().Connect(m_zoomOrSizeCommand);
    m_viewer.GetChangedEvent().Connect(m_viewerCommand);
}

CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer()
{
    GetSizeChangedEventProvider().DisconnectAll(&m_zoomOrSizeCommand);
    m_viewer.GetZoomChangedEvent().DisconnectAll(&m_zoomOrSizeCommand);
    m_viewer.GetChangedEvent().DisconnectAll(&m_viewerCommand);
}

void CGUISurfaceColorMapDrawer::SetVertical(int vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    InvalidateAll();
}

void CGUISurfaceColorMapDrawer::OnZoomOrSizeChanged() { NotifyExtraPixelsChanged(); }

void CGUISurfaceColorMapDrawer::OnViewerChanged() { InvalidateAll(); }

namespace {

// The cells along a side, at most one per pixel of the widget there (two at
// least, so a stepped axis still spans a side of one pixel). Each cell costs
// one evaluation per cell of the other side, so finer cells (a parameter of
// thousands of positions, a sample rate above 1) would cost the product of
// both and show nothing more once stretched over the pixels.
int SurfaceCells(double visiblePositions, int length, float sampleRate)
{
    return std::min(ColorMapCells(visiblePositions, length, sampleRate), std::max(length, 2));
}

} // namespace

void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface) const
{
    const Core::C2DSize size = GetSize();
    const int nx = SurfaceCells(m_viewer.GetXConfig().GetVisiblePositionsCount(), size.width, GetSampleRate());
    const int ny = SurfaceCells(m_viewer.GetYConfig().GetVisiblePositionsCount(), size.height, GetSampleRate());
    const bool vertical = m_vertical != 0;
    const int cols = vertical ? ny : nx;
    const int rows = vertical ? nx : ny;

    // The bitmap holds exactly the cells, so that the stretch can pad
    // every edge with its own cells.
    if (cols >= 2 && rows >= 2 && m_plot.GetSize() != Core::C2DSize(cols, rows))
        Graphics::ResizeBitmap(m_plot, Core::C2DSize(cols, rows));

    if (cols >= 2 && rows >= 2 && m_plot.GetData() != nullptr)
    {
        const int alpha = static_cast<int>(GetOpacity() * 255 + 0.5);
        const double uStep = 1.0 / (cols - 1);
        const double vStep = 1.0 / (rows - 1);
        double u = 0.0;
        for (int c = 0; c < cols; ++c, u += uStep)
        {
            double v = 0.0;
            for (int r = 0; r < rows; ++r, v += vStep)
            {
                const double z = vertical ? m_viewer.GetPositionAt(v, u, true) : m_viewer.GetPositionAt(u, v, true);
                Graphics::CColor color;
                GetRange().Interpolate(z, color);
                PixelRow(m_plot, rows - 1 - r)[c] = ColorWord(color, alpha);
            }
        }
    }
    // With too few cells, what the bitmap holds from an earlier draw; the
    // opacity is in the pixels already. Bilinear, the edge cells continuing
    // past the bitmap's ends.
    Graphics::Draw::DrawBitmap(surface, m_plot, Core::C2DRectangle(0, 0, cols, rows),
                               Core::C2DRectangle(0, 0, size.width, size.height), Graphics::kFilterBilinear, 1.0,
                               Graphics::kExtendPad);
}

// --- CGUISurfaceColorMap ----------------------------------------------------------

CGUISurfaceColorMap::CGUISurfaceColorMap(const IConstCaptureSurface& surface) : m_viewer(surface), m_drawer(m_viewer)
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUISurfaceColorMap::~CGUISurfaceColorMap() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

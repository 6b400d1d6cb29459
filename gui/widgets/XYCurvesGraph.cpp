/*
 * Samples two curve viewers at the same t values and draws the pairs as dots or line segments. A
 * change in either viewer invalidates the whole drawing, while a zoom or size change is passed on
 * as the extra pixels event. The widget owns both viewers and the drawer, which holds references
 * to the viewers and listens to them until it is destroyed.
 */
#include "gui/widgets/XYCurvesGraph.h"

#include <algorithm>

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer& xViewer, Controls::ICurveViewer& yViewer)
    : m_xViewer(xViewer),
      m_yViewer(yViewer),
      m_penStyle(Graphics::Draw::kSolidPen),
      m_graphStyle(kDots),
      m_antiAlias(false),
      m_positionsCount(1024),
      m_opacity(1.0),
      m_zoomOrSizeCommand(this, &CXYCurvesGraphics::OnZoomOrSizeChanged),
      m_viewerCommand(this, &CXYCurvesGraphics::OnViewerChanged)
{
    m_xViewer.GetZoomChangedEvent().Connect(m_zoomOrSizeCommand);
    m_yViewer.GetZoomChangedEvent().Connect(m_zoomOrSizeCommand);
    GetSizeChangedEventProvider().Connect(m_zoomOrSizeCommand);
    m_xViewer.GetChangedEvent().Connect(m_viewerCommand);
    m_yViewer.GetChangedEvent().Connect(m_viewerCommand);
}

CXYCurvesGraphics::~CXYCurvesGraphics()
{
    // The commands are members, so each event connected in the constructor must drop them before
    // they go. The viewers have to be alive still; in the widget they are, being declared before
    // the drawer.
    m_xViewer.GetZoomChangedEvent().DisconnectAll(&m_zoomOrSizeCommand);
    m_yViewer.GetZoomChangedEvent().DisconnectAll(&m_zoomOrSizeCommand);
    GetSizeChangedEventProvider().DisconnectAll(&m_zoomOrSizeCommand);
    m_xViewer.GetChangedEvent().DisconnectAll(&m_viewerCommand);
    m_yViewer.GetChangedEvent().DisconnectAll(&m_viewerCommand);
}

void CXYCurvesGraphics::SetColor(const Graphics::CColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    InvalidateAll();
}

void CXYCurvesGraphics::SetPenStyle(int style)
{
    if (style == m_penStyle)
        return;
    m_penStyle = style;
    InvalidateAll();
}

void CXYCurvesGraphics::SetGraphStyle(int style)
{
    if (style == m_graphStyle)
        return;
    m_graphStyle = style;
    InvalidateAll();
}

void CXYCurvesGraphics::SetAntiAlias(bool antiAlias)
{
    if (antiAlias == m_antiAlias)
        return;
    m_antiAlias = antiAlias;
    InvalidateAll();
}

void CXYCurvesGraphics::SetPositionsCount(int count)
{
    if (count == m_positionsCount)
        return;
    m_positionsCount = count;
    InvalidateAll();
}

bool CXYCurvesGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

double CXYCurvesGraphics::GetXExtraPixels() const
{
    // The part of the zoomed range that does not fit in the widget: zoom 3 at width 200 gives 400
    // pixels, zoom 1 gives none.
    return (m_xViewer.GetYConfig().GetZoom() - 1.0) * GetSize().width;
}

double CXYCurvesGraphics::GetYExtraPixels() const
{
    return (m_yViewer.GetYConfig().GetZoom() - 1.0) * GetSize().height;
}

// Carries no value: listeners read the two getters, which compute afresh.
void CXYCurvesGraphics::OnZoomOrSizeChanged() { m_extraPixelsChanged.Notify(); }

void CXYCurvesGraphics::OnViewerChanged() { InvalidateAll(); }

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface) const
{
    const int n = std::min(m_positionsCount, kMaxXYPositions);
    // Two positions are the least that give a step; with one, the division by n - 1 below would be
    // by zero. Zero and negative counts end here too, before the resize.
    if (n < 2)
        return;
    const Core::C2DSize size = GetSize();
    surface.SaveState();
    Graphics::Draw::SetSourceColor(surface, m_color, m_opacity);
    Graphics::Draw::SetLineStyle(surface, m_penStyle);
    surface.GetSettings().SetAntialias(m_antiAlias ? 5 : 1);

    m_points.resize(static_cast<std::size_t>(n));
    // Position 1 falls on the last pixel, not one past it: at width 101, position 0.5 gives x =
    // 50.
    const double w = size.width - 1;
    const double h = size.height - 1;
    const double step = 1.0 / (n - 1);
    double t = 0.0;
    // Unclipped: points beyond the range lie outside the widget.
    for (Core::C2DDoublePoint& point : m_points)
    {
        point.x = static_cast<float>(m_xViewer.GetPositionAt(t, false) * w);
        // Rows grow downwards while curve values grow upwards: at height 101, position 0.25 gives
        // y = 100 - 25 = 75.
        point.y = static_cast<float>(h - m_yViewer.GetPositionAt(t, false) * h);
        t += step;
    }

    Graphics::IDrawPath& path = surface.GetPath();
    if (m_graphStyle == kCurve)
    {
        // Joins each point to the one before, so n points make n - 1 strokes. The path is cleared
        // each time, or earlier segments would be stroked again.
        for (int i = 1; i < n; ++i)
        {
            path.Clear();
            path.MoveTo(m_points[i - 1].x, m_points[i - 1].y);
            path.LineTo(m_points[i].x, m_points[i].y);
            surface.StrokePath();
        }
    }
    else
    {
        // All dots go into one path and are filled by a single call.
        path.Clear();
        for (const Core::C2DDoublePoint& point : m_points)
            path.Rectangle(point.x, point.y, 1.0, 1.0);
        surface.FillPath();
    }
    surface.RestoreState();
}

// --- CXYCurvesViewer --------------------------------------------------------

CXYCurvesViewer::CXYCurvesViewer(const IConstCaptureCurve& xCurve, const IConstCaptureCurve& yCurve)
    : m_xViewer(xCurve), m_yViewer(yCurve), m_graphics(m_xViewer, m_yViewer)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

// The graphics are detached while m_graphics still exists; members are destroyed only after this
// body.
CXYCurvesViewer::~CXYCurvesViewer() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

/*
 * Draws one curve by asking the viewer for positions between 0 and 1 along the axis and scaling
 * the answers to pixels. Draw chooses the sample count and step, turns the surface so that y grows
 * with the value, and hands an SGeometry to DrawCurve or DrawBarGraph. HitTest repeats the mapping
 * in unturned widget coordinates, so a change to the scaling belongs in both. A viewer change
 * invalidates the drawer, while a zoom or size change only notifies the extra-pixels event.
 */
#include "gui/widgets/CurveGraph.h"

#include <algorithm>
#include <cmath>

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Off the widget on the side the value went, so the curve leaves the area
// there instead of being dropped.
double Finite(double position)
{
    // Done before the scaling in Value, because infinity times an across - 1 of zero would give
    // NaN. With across 101, +infinity ends at 200, above the top row at 100.
    if (std::isnan(position))
        return -1.0;
    if (std::isinf(position))
        return position > 0.0 ? 2.0 : -1.0;
    return position;
}

int Round(double v) { return static_cast<int>(v + 0.5); }

} // namespace

// What one draw needs: the lengths along (L) and across (V) the curve axis,
// the samples count, the step between samples and the clip.
struct CCurveGraphics::SGeometry
{
    double along;
    double across;
    int count;
    double step;
    Graphics::CDrawRect clip;
};

CCurveGraphics::CCurveGraphics(Controls::ICurveViewer& viewer)
    : m_viewer(viewer),
      m_penStyle(Graphics::Draw::kSolidPen),
      m_graphStyle(kCurve),
      m_clipPositions(false),
      m_sampleRate(1.0f),
      m_opacity(1.0),
      m_antiAlias(false),
      m_lineWidth(1.0f),
      m_zoomOrSizeCommand(this, &CCurveGraphics::OnZoomOrSizeChanged),
      m_viewerCommand(this, &CCurveGraphics::OnViewerChanged)
{
    m_viewer.GetZoomChangedEvent().Connect(m_zoomOrSizeCommand);
    GetSizeChangedEventProvider().Connect(m_zoomOrSizeCommand);
    m_viewer.GetChangedEvent().Connect(m_viewerCommand);
}

CCurveGraphics::~CCurveGraphics()
{
    // The viewer outlives the drawer, so its events must let go of these commands before they are
    // destroyed.
    m_viewer.GetZoomChangedEvent().DisconnectAll(&m_zoomOrSizeCommand);
    GetSizeChangedEventProvider().DisconnectAll(&m_zoomOrSizeCommand);
    m_viewer.GetChangedEvent().DisconnectAll(&m_viewerCommand);
}

void CCurveGraphics::SetColor(const Graphics::CColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    InvalidateAll();
}

void CCurveGraphics::SetPenStyle(int style)
{
    if (style == m_penStyle)
        return;
    m_penStyle = style;
    InvalidateAll();
}

void CCurveGraphics::SetGraphStyle(int style)
{
    if (style == m_graphStyle)
        return;
    m_graphStyle = style;
    InvalidateAll();
}

void CCurveGraphics::SetSampleRate(float rate)
{
    if (rate == m_sampleRate)
        return;
    m_sampleRate = rate;
    InvalidateAll();
}

void CCurveGraphics::SetAntiAlias(bool antiAlias)
{
    if (antiAlias == m_antiAlias)
        return;
    m_antiAlias = antiAlias;
    InvalidateAll();
}

void CCurveGraphics::SetLineWidth(float width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    InvalidateAll();
}

bool CCurveGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

double CCurveGraphics::GetXExtraPixels() const
{
    return (m_viewer.GetXConfig().GetZoom() - 1.0) * GetSize().width;
}

double CCurveGraphics::GetYExtraPixels() const
{
    return (m_viewer.GetYConfig().GetZoom() - 1.0) * GetSize().height;
}

void CCurveGraphics::OnZoomOrSizeChanged() { m_extraPixelsChanged.Notify(); }

void CCurveGraphics::OnViewerChanged() { InvalidateAll(); }

double CCurveGraphics::Value(const SGeometry& g, double x) const
{
    // x runs from 0 to along - 1, so the two ends map to 0 and 1: with along 201, x 50 asks for
    // position 0.25, and an answer of 0.5 with across 101 gives 50.
    return Finite(m_viewer.GetPositionAt(x / (g.along - 1.0), m_clipPositions)) * (g.across - 1.0);
}

double CCurveGraphics::Baseline(const SGeometry& g) const
{
    return Finite(m_viewer.GetYConfig().GetDefaultPosition(m_clipPositions)) * (g.across - 1.0);
}

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface) const
{
    const Core::C2DSize size = GetSize();
    if (size.width < 1 || size.height < 1)
        return;
    const bool vertical = m_viewer.IsVertical();
    // A zero rate leaves the step at 0, which the check below rejects unless two or more discrete
    // positions set their own step.
    const float step = m_sampleRate != 0.0f ? 1.0f / m_sampleRate : 0.0f;

    int n = static_cast<int>(m_viewer.GetXConfig().GetVisiblePositionsCount());
    double stepX = step;
    double stepY = step;
    if (n == -1)
    {
        const float length = static_cast<float>(vertical ? size.height : size.width);
        n = static_cast<int>(length * m_sampleRate + 0.5f);
    }
    else if (n >= 2)
    {
        // Discrete positions spread from the first pixel to the last: 5 over 201 pixels lie 50
        // apart, the last at 200.
        stepX = static_cast<double>(size.width - 1) / (n - 1);
        stepY = static_cast<double>(size.height - 1) / (n - 1);
    }
    if (!(stepX > 0.0) || !(stepY > 0.0) || n < 2)
        return;

    Graphics::Draw::SetSourceColor(surface, m_color, m_opacity);
    Graphics::IDrawSettings& settings = surface.GetSettings();
    settings.SetLineWidth(m_lineWidth);
    settings.SetAntialias(m_antiAlias ? 6 : 1);

    Graphics::IDrawTransform& transform = surface.GetTransform();
    // Either branch, with the flip after it, leaves x along the curve axis and y growing with the
    // value; the horizontal one first moves the origin to the bottom edge.
    if (vertical)
        transform.Rotate(90.0);
    else
        transform.Translate(0.0, size.height);
    transform.Scale(1.0, -1.0);
    // Whole coordinates now fall on pixel centres. Applied after the flip, so y 0 is the middle of
    // the bottom row, or of the left column.
    transform.Translate(0.5, 0.5);

    SGeometry g;
    g.along = vertical ? size.height : size.width;
    g.across = vertical ? size.width : size.height;
    g.count = n;
    g.step = vertical ? stepY : stepX;
    // Read after the transforms, because the draw methods compare clip.x with sample coordinates
    // along the curve axis.
    g.clip = surface.GetClipping().GetClipExtents();

    switch (m_graphStyle)
    {
    case kCurve:
        DrawCurve(surface, g, false);
        break;
    case kBarGraph:
        DrawBarGraph(surface, g);
        break;
    case kFilled:
        DrawCurve(surface, g, true);
        break;
    default:
        break;
    }
}

namespace {

// The first sample that lies no more than one step left of the clip.
void SkipToClip(int count, double step, double clipX, int& i, double& x)
{
    // With step 3 and the clip at 10, x goes 3, 6, 9 and stops with i at 3. A clip beyond the last
    // sample leaves i at count, and DrawCurve then draws nothing.
    i = 0;
    x = 0.0;
    if (count > 0 && clipX - step > 0.0)
    {
        do
        {
            ++i;
            x += step;
        } while (i < count && x < clipX - step);
    }
}

} // namespace

void CCurveGraphics::DrawCurve(Graphics::IDrawSurface& surface, const SGeometry& g, bool filled) const
{
    Graphics::IDrawPath& path = surface.GetPath();
    const double baseline = filled ? Baseline(g) : 0.0;
    path.Clear();
    int i;
    double x;
    SkipToClip(g.count, g.step, g.clip.x, i, x);
    const double end = g.clip.x + g.step + g.clip.width;

    bool any = false;
    double lastX = 0.0;
    if (i < g.count && x < end)
    {
        if (filled)
            path.MoveTo(x, baseline);
        for (int j = 0;; ++j)
        {
            if (j == 0 && !filled)
                path.MoveTo(x, Value(g, x));
            else
                path.LineTo(x, Value(g, x));
            lastX = x;
            any = true;
            // Advanced before the test, so after the loop x lies one step past the last sample;
            // the far-edge check below relies on that.
            x += g.step;
            if (i + j == g.count - 1 || x >= end)
                break;
        }
    }
    if (!any)
        return;
    // The samples ran out before the clip's end: reach the far edge.
    if (x < end && x - g.step < g.along - 1.0)
    {
        // At rate 0.5 over 200 pixels the last sample is at 198, so one more point is taken at
        // 199, asking for position 1 directly.
        lastX = g.along - 1.0;
        path.LineTo(lastX, Finite(m_viewer.GetPositionAt(1.0, m_clipPositions)) * (g.across - 1.0));
    }
    if (filled)
    {
        path.LineTo(lastX, baseline);
        path.Close();
        surface.FillPath();
    }
    else
        surface.StrokePath();
}

void CCurveGraphics::DrawBarGraph(Graphics::IDrawSurface& surface, const SGeometry& g) const
{
    Graphics::IDrawPath& path = surface.GetPath();
    const double baseline = Baseline(g);
    int i;
    double x;
    SkipToClip(g.count, g.step, g.clip.x, i, x);
    const double end = std::min(g.clip.x + g.step + g.clip.width, g.along);
    for (; x < end; x += g.step)
    {
        const double v = Value(g, x);
        if (v == baseline)
            continue;
        path.Clear();
        path.MoveTo(x, baseline);
        path.LineTo(x, v);
        surface.StrokePath();
    }
}

bool CCurveGraphics::HitTest(const Core::C2DPoint& point) const
{
    const Core::C2DSize size = GetSize();
    const double p = Finite(m_viewer.GetPositionAt(point.x / (size.width - 1.0), m_clipPositions));
    const int row = Round((size.height - 1) * (1.0 - p));
    // The band is half-open: for row 75, y from 73 to 76 hits.
    if (m_graphStyle == kCurve)
        return point.y >= row - 2 && point.y < row + 2;
    const double base = Finite(m_viewer.GetYConfig().GetDefaultPosition(m_clipPositions));
    const int baseRow = Round((size.height - 1) * (1.0 - base));
    // Above the baseline row the point must be at or below the curve, otherwise at or above it.
    // With the baseline at 50 and the curve at 20, y 20 to 49 hits; with the curve at 80, y 50 to
    // 80.
    if (point.y < baseRow)
        return point.y >= row;
    return point.y <= row;
}

// --- CGUICurveViewer --------------------------------------------------------

CGUICurveViewer::CGUICurveViewer(const IConstCaptureCurve& curve) : m_viewer(curve), m_graphics(m_viewer)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

// Disconnected while m_graphics still exists. It is destroyed before m_viewer, whose events its
// destructor must still reach.
CGUICurveViewer::~CGUICurveViewer() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

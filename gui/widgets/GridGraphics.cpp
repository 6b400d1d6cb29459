#include "gui/widgets/GridGraphics.h"

#include <algorithm>
#include <cmath>

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Rounds half up, truncating toward zero: R(-24.5) is -24.
int Round(double v) { return static_cast<int>(v + 0.5); }

// The positions count of a mapping along a side of `length` pixels: one
// per pixel for a continuous mapping, capped.
double LinesCount(const Controls::IParamViewerConfig& mapping, int length)
{
    const double count = mapping.GetVisiblePositionsCount();
    const double n = count != -1.0 ? count : length;
    return std::min(n, static_cast<double>(kMaxGridLines));
}

// The subdivisions between two main lines `spacing` pixels apart: no more
// than the pixels between them can show, so that a huge count on a dense
// grid does not multiply into millions of strokes.
int SubdivCount(int count, double spacing)
{
    const double room = std::max(0.0, std::min(spacing, static_cast<double>(kMaxGridLines)));
    return std::max(0, std::min(count, static_cast<int>(room)));
}

// One axis walked from the default position in steps of one position. In
// pixel coordinates a position p lies at L x p (L = length - 1); `Far`
// tells how many steps from the default can be skipped because every line
// they give, subdivisions included, lies beyond the low (or high) end.
struct SAxis
{
    double length; // L
    double step;
    double origin; // the default position
    int subdivs;

    int Pixel(double p) const { return Round(length * p); }
    int Offset(int k) const { return Round(k * step / (subdivs + 1) * length); }
    // Steps away from the origin upward that still lie 3 pixels below 0.
    double SkipUp() const
    {
        if (length * (origin + step) >= -3.0)
            return 1.0;
        return std::max(1.0, std::floor((-3.0 - length * origin) / (length * step)));
    }
    // Steps downward that still lie 3 pixels above the high end.
    double SkipDown() const
    {
        if (length * (origin - step) <= length + 3.0)
            return 1.0;
        return std::max(1.0, std::floor((length * origin - length - 3.0) / (length * step)));
    }
};

// No walk takes more steps than the widest count allows on screen; this
// only guards against rounding surprises.
const int kMaxSteps = 2 * kMaxGridLines + 16;

} // namespace

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig& xMapping, Controls::IParamViewerConfig& yMapping)
    : m_xMapping(xMapping),
      m_yMapping(yMapping),
      m_xLinesVisible(true),
      m_yLinesVisible(true),
      m_penStyle(Graphics::Draw::kSolidPen),
      m_originPenStyle(Graphics::Draw::kSolidPen),
      m_subdivPenStyle(Graphics::Draw::kSolidPen),
      m_xSubdivCount(0),
      m_ySubdivCount(0),
      m_zoomOrSizeCommand(this, &CGridGraphics::OnZoomOrSizeChanged),
      m_configCommand(this, &CGridGraphics::OnConfigChanged),
      m_opacity(1.0)
{
    m_xMapping.GetConfigChangedEvent().Connect(m_configCommand);
    m_yMapping.GetConfigChangedEvent().Connect(m_configCommand);
    GetSizeChangedEventProvider().Connect(m_zoomOrSizeCommand);
    m_xMapping.GetZoomChangedEvent().Connect(m_zoomOrSizeCommand);
    m_yMapping.GetZoomChangedEvent().Connect(m_zoomOrSizeCommand);
}

CGridGraphics::~CGridGraphics()
{
    m_xMapping.GetConfigChangedEvent().DisconnectAll(&m_configCommand);
    m_yMapping.GetConfigChangedEvent().DisconnectAll(&m_configCommand);
    GetSizeChangedEventProvider().DisconnectAll(&m_zoomOrSizeCommand);
    m_xMapping.GetZoomChangedEvent().DisconnectAll(&m_zoomOrSizeCommand);
    m_yMapping.GetZoomChangedEvent().DisconnectAll(&m_zoomOrSizeCommand);
}

namespace {

template <typename T>
bool Store(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

void CGridGraphics::SetXLinesVisible(bool visible)
{
    if (Store(m_xLinesVisible, visible))
        InvalidateAll();
}

void CGridGraphics::SetYLinesVisible(bool visible)
{
    if (Store(m_yLinesVisible, visible))
        InvalidateAll();
}

void CGridGraphics::SetColor(const Graphics::CColor& color)
{
    if (Store(m_color, color))
        InvalidateAll();
}

void CGridGraphics::SetPenStyle(int style)
{
    if (Store(m_penStyle, style))
        InvalidateAll();
}

void CGridGraphics::SetOriginColor(const Graphics::CColor& color)
{
    if (Store(m_originColor, color))
        InvalidateAll();
}

void CGridGraphics::SetOriginPenStyle(int style)
{
    if (Store(m_originPenStyle, style))
        InvalidateAll();
}

void CGridGraphics::SetSubdivColor(const Graphics::CColor& color)
{
    if (Store(m_subdivColor, color))
        InvalidateAll();
}

void CGridGraphics::SetSubdivPenStyle(int style)
{
    if (Store(m_subdivPenStyle, style))
        InvalidateAll();
}

void CGridGraphics::SetXSubdivCount(int count)
{
    if (Store(m_xSubdivCount, count))
        InvalidateAll();
}

void CGridGraphics::SetYSubdivCount(int count)
{
    if (Store(m_ySubdivCount, count))
        InvalidateAll();
}

bool CGridGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

double CGridGraphics::GetXExtraPixels() const { return (m_xMapping.GetZoom() - 1.0) * GetSize().width; }

double CGridGraphics::GetYExtraPixels() const { return (m_yMapping.GetZoom() - 1.0) * GetSize().height; }

void CGridGraphics::OnZoomOrSizeChanged() { m_extraPixelsChanged.Notify(); }

void CGridGraphics::OnConfigChanged() { InvalidateAll(); }

void CGridGraphics::Select(Graphics::IDrawSurface& surface, const Graphics::CColor& color, int style) const
{
    Graphics::Draw::SetSourceColor(surface, color, m_opacity);
    Graphics::Draw::SetLineStyle(surface, style);
}

void CGridGraphics::Draw(Graphics::IDrawSurface& surface) const
{
    const Core::C2DSize size = GetSize();
    if (size.width < 1 || size.height < 1)
        return;
    surface.SaveState();
    surface.GetSettings().SetLineWidth(1.0);
    DrawXLines(surface, size.width, size.height);
    DrawYLines(surface, size.width, size.height);

    const double nx = LinesCount(m_xMapping, size.width);
    const double d = m_xMapping.GetDefaultPosition(false);
    if (nx > 0 && m_xLinesVisible && std::isfinite(d))
    {
        Select(surface, m_originColor, m_originPenStyle);
        const int c = Round((size.width - 1) * d);
        Graphics::Draw::DrawLine(surface, Core::C2DPoint(c, 0), Core::C2DPoint(c, size.height));
    }
    surface.RestoreState();
}

void CGridGraphics::DrawXLines(Graphics::IDrawSurface& surface, int width, int height) const
{
    const double nx = LinesCount(m_xMapping, width);
    if (!(nx > 1) || !m_xLinesVisible)
        return;
    SAxis axis;
    axis.length = width - 1;
    axis.step = 1.0 / (nx - 1);
    axis.origin = m_xMapping.GetDefaultPosition(false);
    axis.subdivs = SubdivCount(m_xSubdivCount, axis.length * axis.step);
    // A 1-pixel column puts every line on the origin's: nothing to walk.
    if (axis.length < 1 || !std::isfinite(axis.origin))
        return;
    auto line = [&surface, height](int c) {
        Graphics::Draw::DrawLine(surface, Core::C2DPoint(c, 0), Core::C2DPoint(c, height));
    };

    // Rightward, each main line after the subdivisions on its left.
    double p = axis.origin + axis.SkipUp() * axis.step;
    Select(surface, m_subdivColor, m_subdivPenStyle);
    for (int n = 0; axis.Pixel(p) < width && n < kMaxSteps; ++n)
    {
        const int c = axis.Pixel(p);
        for (int k = 1; k <= axis.subdivs; ++k)
            line(c - axis.Offset(k));
        Select(surface, m_color, m_penStyle);
        line(c);
        p += axis.step;
        Select(surface, m_subdivColor, m_subdivPenStyle);
    }
    for (int k = 1, c = axis.Pixel(p); k <= axis.subdivs; ++k)
        if (c - axis.Offset(k) < width)
            line(c - axis.Offset(k));

    // Leftward, each main line after the subdivisions on its right.
    p = axis.origin - axis.SkipDown() * axis.step;
    Select(surface, m_subdivColor, m_subdivPenStyle);
    for (int n = 0; axis.Pixel(p) >= 0 && n < kMaxSteps; ++n)
    {
        const int c = axis.Pixel(p);
        for (int k = 1; k <= axis.subdivs; ++k)
            line(c + axis.Offset(k));
        Select(surface, m_color, m_penStyle);
        line(c);
        p -= axis.step;
        Select(surface, m_subdivColor, m_subdivPenStyle);
    }
    for (int k = 1, c = axis.Pixel(p); k <= axis.subdivs; ++k)
        if (c + axis.Offset(k) >= 0)
            line(c + axis.Offset(k));
}

void CGridGraphics::DrawYLines(Graphics::IDrawSurface& surface, int width, int height) const
{
    const double ny = LinesCount(m_yMapping, height);
    if (!(ny > 1) || !m_yLinesVisible)
        return;
    SAxis axis;
    axis.length = height - 1;
    axis.step = 1.0 / (ny - 1);
    axis.origin = m_yMapping.GetDefaultPosition(false);
    axis.subdivs = SubdivCount(m_ySubdivCount, axis.length * axis.step);
    if (!std::isfinite(axis.origin))
        return;
    // Rows grow downward, values upward.
    auto row = [&axis, height](double p) { return height - 1 - axis.Pixel(p); };
    auto line = [&surface, width](int r) {
        Graphics::Draw::DrawLine(surface, Core::C2DPoint(0, r), Core::C2DPoint(width, r));
    };

    Select(surface, m_originColor, m_originPenStyle);
    line(row(axis.origin));
    if (axis.length < 1)
        return;

    // Upward, each main line after the subdivisions below it.
    double p = axis.origin + axis.SkipUp() * axis.step;
    Select(surface, m_subdivColor, m_subdivPenStyle);
    for (int n = 0; row(p) >= 0 && n < kMaxSteps; ++n)
    {
        const int r = row(p);
        for (int k = 1; k <= axis.subdivs; ++k)
            line(r + axis.Offset(k));
        Select(surface, m_color, m_penStyle);
        line(r);
        p += axis.step;
        Select(surface, m_subdivColor, m_subdivPenStyle);
    }
    for (int k = 1, r = row(p); k <= axis.subdivs; ++k)
        if (r + axis.Offset(k) >= 0)
            line(r + axis.Offset(k));

    // Downward, each main line after the subdivisions above it.
    p = axis.origin - axis.SkipDown() * axis.step;
    Select(surface, m_subdivColor, m_subdivPenStyle);
    for (int n = 0; row(p) < height && n < kMaxSteps; ++n)
    {
        const int r = row(p);
        for (int k = 1; k <= axis.subdivs; ++k)
            line(r - axis.Offset(k));
        Select(surface, m_color, m_penStyle);
        line(r);
        p -= axis.step;
        Select(surface, m_subdivColor, m_subdivPenStyle);
    }
    for (int k = 1, r = row(p); k <= axis.subdivs; ++k)
        if (r - axis.Offset(k) < height)
            line(r - axis.Offset(k));
}

// --- the widgets ----------------------------------------------------------------

CGUIGrid::CGUIGrid(const Objects::IConstParamInfo& xInfo, const Objects::IConstParamInfo& yInfo)
    : m_xMapping(xInfo), m_yMapping(yInfo), m_graphics(m_xMapping, m_yMapping)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIGrid::~CGUIGrid() { DisconnectGraphics(); }

CGUICurveGridViewer::CGUICurveGridViewer(const IConstCaptureCurve& curve)
    : m_viewer(curve), m_graphics(m_viewer.GetXConfig(), m_viewer.GetYConfig())
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUICurveGridViewer::~CGUICurveGridViewer() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

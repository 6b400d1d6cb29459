#pragma once

// The XY curves graph: a parametric curve. For t running evenly from 0 to 1
// the horizontal coordinate is the x curve at t and the vertical one the y
// curve at t, each placed by its own viewer (a point's coordinate is a curve
// value, so the viewers' y mappings place it). Drawn as 1 x 1 dots whose
// top-left corner is the point, or as segments stroked one by one.
//
// The points live in one buffer that the drawer keeps between draws; at
// most kMaxXYPositions t values are taken whatever positions count is set
// (scripts may set any int), so a draw neither allocates per position nor
// stalls the GUI thread. Positions outside 0..1 place points outside the
// widget; they are not clipped.
//
// GUI thread only; nothing is locked.

#include <vector>

#include "datamodel/controls/CurveViewer.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"
#include "graphics/DrawingHelpers.h"
#include "graphics/GraphicsBase.h"
#include "gui/LightWidget.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

const int kMaxXYPositions = 65536;

class CXYCurvesGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EGraphStyle : int
    {
        kDots = 0,
        kCurve = 1
    };

    // The viewers are not owned and must outlive the drawer.
    CXYCurvesGraphics(Controls::ICurveViewer& xViewer, Controls::ICurveViewer& yViewer);
    CXYCurvesGraphics(const CXYCurvesGraphics&) = delete;
    CXYCurvesGraphics& operator=(const CXYCurvesGraphics&) = delete;
    ~CXYCurvesGraphics() override;

    // Each setter invalidates the whole drawer unless the value is the
    // stored one.
    void SetColor(const Graphics::CColor& color);
    // Kept; lines are drawn solid.
    void SetPenStyle(int style);
    void SetGraphStyle(int style);
    void SetAntiAlias(bool antiAlias);
    // Stored as given; a draw takes at most kMaxXYPositions of them.
    void SetPositionsCount(int count);

    int GetGraphStyle() const { return m_graphStyle; }
    bool IsAntiAlias() const { return m_antiAlias; }
    int GetPositionsCount() const { return m_positionsCount; }

    // (zoom of the x curve's y mapping - 1) x width, and of the y curve's
    // y mapping x height; the event fires on a zoom or a size change.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() const { return m_extraPixelsChanged; }

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

private:
    void OnZoomOrSizeChanged();
    void OnViewerChanged();

    Controls::ICurveViewer& m_xViewer;
    Controls::ICurveViewer& m_yViewer;
    Graphics::CColor m_color;
    int m_penStyle;
    int m_graphStyle;
    mutable Core::CEventProvider m_extraPixelsChanged;
    bool m_antiAlias;
    int m_positionsCount;
    double m_opacity;
    Core::TCommand<CXYCurvesGraphics> m_zoomOrSizeCommand;
    Core::TCommand<CXYCurvesGraphics> m_viewerCommand;
    // Reused by every draw; grows up to kMaxXYPositions points.
    mutable std::vector<Core::C2DDoublePoint> m_points;
};

// The widget of an XY curves graph: display only.
class CXYCurvesViewer : public GUI::CLightWidget
{
public:
    // The curves must outlive the widget.
    CXYCurvesViewer(const IConstCaptureCurve& xCurve, const IConstCaptureCurve& yCurve);
    ~CXYCurvesViewer() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    CXYCurvesGraphics& GetXYGraphics() { return m_graphics; }
    Controls::CCurveViewer& GetXViewer() { return m_xViewer; }
    Controls::CCurveViewer& GetYViewer() { return m_yViewer; }

private:
    Controls::CCurveViewer m_xViewer;
    Controls::CCurveViewer m_yViewer;
    CXYCurvesGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

#pragma once

// The curve graph: one curve object of the model shown as a polyline, a bar
// graph or a filled area. The drawer samples the curve through the viewer at
// every draw and keeps nothing; only the samples inside the clip, plus one
// step on each side, are evaluated.
//
// Drawing coordinates: x runs along the curve axis (left to right, or top
// to bottom for a vertical viewer), y grows from the bottom row (or the left
// column). Non-finite positions are drawn outside the widget: +infinity at
// 2, -infinity and NaN at -1.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/CurveViewer.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "graphics/DrawingHelpers.h"
#include "graphics/GraphicsBase.h"
#include "gui/LightWidget.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CCurveGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EGraphStyle : int
    {
        kCurve = 0,
        kBarGraph = 1,
        kFilled = 2
    };

    // The viewer is not owned and must outlive the drawer.
    explicit CCurveGraphics(Controls::ICurveViewer& viewer);
    CCurveGraphics(const CCurveGraphics&) = delete;
    CCurveGraphics& operator=(const CCurveGraphics&) = delete;
    ~CCurveGraphics() override;

    // Each setter invalidates the whole drawer, unless the value is the
    // stored one.
    void SetColor(const Graphics::CColor& color);
    // Kept, but every style is drawn as a solid line.
    void SetPenStyle(int style);
    void SetGraphStyle(int style);
    // Samples per pixel along the curve axis, for a continuous x parameter.
    void SetSampleRate(float rate);
    void SetAntiAlias(bool antiAlias);
    bool IsAntiAlias() const { return m_antiAlias; }
    void SetLineWidth(float width);

    Graphics::CColor GetColor() const { return m_color; }
    int GetPenStyle() const { return m_penStyle; }
    int GetGraphStyle() const { return m_graphStyle; }
    float GetSampleRate() const { return m_sampleRate; }
    float GetLineWidth() const { return m_lineWidth; }

    // (zoom - 1) times the length of the axis; the event fires when a zoom
    // or the size changes.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() const { return m_extraPixelsChanged; }

    void Draw(Graphics::IDrawSurface& surface) const override;
    // Horizontal geometry: near the curve (2 pixels each way), or between
    // the curve and the baseline for the bar graph and the filled area.
    bool HitTest(const Core::C2DPoint& point) const override;
    // Applied by the drawer itself: true.
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

private:
    struct SGeometry;

    void OnZoomOrSizeChanged();
    void OnViewerChanged();
    double Value(const SGeometry& g, double x) const;
    double Baseline(const SGeometry& g) const;
    void DrawCurve(Graphics::IDrawSurface& surface, const SGeometry& g, bool filled) const;
    void DrawBarGraph(Graphics::IDrawSurface& surface, const SGeometry& g) const;

    Controls::ICurveViewer& m_viewer;
    Graphics::CColor m_color;
    int m_penStyle;
    int m_graphStyle;
    mutable Core::CEventProvider m_extraPixelsChanged;
    bool m_clipPositions;
    float m_sampleRate;
    double m_opacity;
    bool m_antiAlias;
    float m_lineWidth;
    Core::TCommand<CCurveGraphics> m_zoomOrSizeCommand;
    Core::TCommand<CCurveGraphics> m_viewerCommand;
};

// The widget of a curve graph: display only, never takes the mouse.
class CGUICurveViewer : public GUI::CLightWidget
{
public:
    // The curve must outlive the widget, or the viewer be re-attached first.
    explicit CGUICurveViewer(const IConstCaptureCurve& curve);
    ~CGUICurveViewer() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    CCurveGraphics& GetCurveGraphics() { return m_graphics; }
    Controls::CCurveViewer& GetViewer() { return m_viewer; }

private:
    Controls::CCurveViewer m_viewer;
    CCurveGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

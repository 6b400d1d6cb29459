#pragma once

// The grid behind a graph: the graduation lines of an x and a y mapping.
// Main lines one position apart, an origin line at the default position and
// evenly spaced subdivision lines between the main lines, also in the
// partial intervals at the four edges. Nothing is cached: every draw
// recomputes the lines from the mappings.
//
// Layering follows the drawing order: x lines, the y origin line, y lines,
// and the x origin line last. A mapping with one position draws only the x
// origin (x) or nothing (y). Positions counts above kMaxGridLines are drawn
// as kMaxGridLines (every column or row still gets its line at any width up
// to that), and only the lines that can reach the widget are walked, so a
// huge count or a zoomed-out default cannot stall the GUI thread.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/CurveViewer.h"
#include "datamodel/controls/ParamPositionMapping.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "graphics/DrawingHelpers.h"
#include "graphics/GraphicsBase.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ScaleLimits.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CGridGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The mappings are not owned and must outlive the drawer.
    CGridGraphics(Controls::IParamViewerConfig& xMapping, Controls::IParamViewerConfig& yMapping);
    CGridGraphics(const CGridGraphics&) = delete;
    CGridGraphics& operator=(const CGridGraphics&) = delete;
    ~CGridGraphics() override;

    // Each setter invalidates the whole drawer unless the value is the
    // stored one.
    void SetXLinesVisible(bool visible);
    void SetYLinesVisible(bool visible);
    void SetColor(const Graphics::CColor& color);
    // Pen styles are kept; every line is drawn solid.
    void SetPenStyle(int style);
    void SetOriginColor(const Graphics::CColor& color);
    void SetOriginPenStyle(int style);
    void SetSubdivColor(const Graphics::CColor& color);
    void SetSubdivPenStyle(int style);
    // Subdivision lines between two main lines.
    void SetXSubdivCount(int count);
    void SetYSubdivCount(int count);

    const Graphics::CColor& GetColor() const { return m_color; }
    const Graphics::CColor& GetOriginColor() const { return m_originColor; }
    const Graphics::CColor& GetSubdivColor() const { return m_subdivColor; }
    int GetPenStyle() const { return m_penStyle; }
    int GetOriginPenStyle() const { return m_originPenStyle; }
    int GetSubdivPenStyle() const { return m_subdivPenStyle; }
    bool IsXLinesVisible() const { return m_xLinesVisible; }
    bool IsYLinesVisible() const { return m_yLinesVisible; }
    int GetXSubdivCount() const { return m_xSubdivCount; }
    int GetYSubdivCount() const { return m_ySubdivCount; }

    // (zoom - 1) times the width or the height; the event fires when a zoom
    // or the size changes.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() const { return m_extraPixelsChanged; }

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return true; }

private:
    void Select(Graphics::IDrawSurface& surface, const Graphics::CColor& color, int style) const;
    void DrawXLines(Graphics::IDrawSurface& surface, int width, int height) const;
    void DrawYLines(Graphics::IDrawSurface& surface, int width, int height) const;
    void OnZoomOrSizeChanged();
    void OnConfigChanged();

    Controls::IParamViewerConfig& m_xMapping;
    Controls::IParamViewerConfig& m_yMapping;
    bool m_xLinesVisible;
    bool m_yLinesVisible;
    Graphics::CColor m_color;
    int m_penStyle;
    Graphics::CColor m_originColor;
    int m_originPenStyle;
    Graphics::CColor m_subdivColor;
    int m_subdivPenStyle;
    mutable Core::CEventProvider m_extraPixelsChanged;
    int m_xSubdivCount;
    int m_ySubdivCount;
    Core::TCommand<CGridGraphics> m_zoomOrSizeCommand;
    Core::TCommand<CGridGraphics> m_configCommand;
    double m_opacity;
};

// The grid of two parameter descriptions: display only.
class CGUIGrid : public GUI::CLightWidget
{
public:
    // The descriptions must outlive the widget.
    CGUIGrid(const Objects::IConstParamInfo& xInfo, const Objects::IConstParamInfo& yInfo);
    ~CGUIGrid() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    CGridGraphics& GetGridGraphics() { return m_graphics; }
    Controls::CParamViewerConfig& GetXMapping() { return m_xMapping; }
    Controls::CParamViewerConfig& GetYMapping() { return m_yMapping; }

private:
    Controls::CParamViewerConfig m_xMapping;
    Controls::CParamViewerConfig m_yMapping;
    CGridGraphics m_graphics;
};

// The grid of a curve graph: its lines fall on the graduations of a curve
// graph of the same curve whose viewer is configured alike.
class CGUICurveGridViewer : public GUI::CLightWidget
{
public:
    // The curve must outlive the widget.
    explicit CGUICurveGridViewer(const IConstCaptureCurve& curve);
    ~CGUICurveGridViewer() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    CGridGraphics& GetGridGraphics() { return m_graphics; }
    Controls::CCurveViewer& GetViewer() { return m_viewer; }

private:
    Controls::CCurveViewer m_viewer;
    CGridGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

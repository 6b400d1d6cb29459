#pragma once

// The surface colour map: a surface z = f(x, y) shown flat, each point in
// the colour the HSV colour range gives to the surface's z position there
// (clipped to 0..1 by the viewer). Horizontally x grows to the right and y
// upward; vertically x grows upward and y to the right. A stepped axis gets
// one cell per position, a continuous one the widget's length times the
// sample rate; the cells are stretched bilinearly over the widget. The plot
// is recomputed at every draw and holds at most kMaxColorMapSide cells per
// side; only the bitmap's storage persists.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/CurveViewer.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "graphics/Bitmap.h"
#include "graphics/GraphicsBase.h"
#include "graphics/HSVColorRange.h"
#include "gui/LightWidget.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CGUISurfaceColorMapDrawer : public Graphics::C2DGraphicsBase
{
public:
    // The viewer is not owned and must outlive the drawer.
    explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer);
    CGUISurfaceColorMapDrawer(const CGUISurfaceColorMapDrawer&) = delete;
    CGUISurfaceColorMapDrawer& operator=(const CGUISurfaceColorMapDrawer&) = delete;
    ~CGUISurfaceColorMapDrawer() override;

    // These notify the settings-changed event on a change; they do not
    // invalidate: the next redraw shows them.
    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);
    void SetSampleRate(float rate);
    // Kept and reported; not used in drawing.
    void SetAntiAlias(bool antiAlias);
    Core::IEventProvider& GetSettingsChangedEvent() const { return m_settingsChanged; }
    float GetSampleRate() const { return m_sampleRate; }
    bool IsAntiAlias() const { return m_antiAlias; }

    // Invalidates on a change.
    void SetVertical(int vertical);
    int GetVertical() const { return m_vertical; }

    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() const { return m_extraPixelsChanged; }

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return false; }

private:
    void OnZoomOrSizeChanged();
    void OnViewerChanged();

    Controls::ISurfaceViewer& m_viewer;
    Graphics::CColor m_lowColor;
    Graphics::CColor m_highColor;
    mutable Core::CEventProvider m_settingsChanged;
    mutable Core::CEventProvider m_extraPixelsChanged;
    float m_sampleRate;
    bool m_antiAlias;
    mutable Graphics::CDIBBitmap m_plot;
    Core::TCommand<CGUISurfaceColorMapDrawer> m_zoomOrSizeCommand;
    Core::TCommand<CGUISurfaceColorMapDrawer> m_viewerCommand;
    Graphics::CHSVColorRange m_range;
    int m_vertical;
    double m_opacity;
};

class CGUISurfaceColorMap : public GUI::CLightWidget
{
public:
    // The surface must outlive the widget.
    explicit CGUISurfaceColorMap(const IConstCaptureSurface& surface);
    ~CGUISurfaceColorMap() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
    CGUISurfaceColorMapDrawer& GetDrawer() { return m_drawer; }
    Controls::CSurfaceViewer& GetViewer() { return m_viewer; }

private:
    Controls::CSurfaceViewer m_viewer;
    CGUISurfaceColorMapDrawer m_drawer;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

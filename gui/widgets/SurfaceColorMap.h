#pragma once

// The surface colour map: a surface z = f(x, y) shown flat, each point in
// the colour the HSV colour range gives to the surface's z position there
// (clipped to 0..1 by the viewer). Horizontally x grows to the right and y
// upward; vertically x grows upward and y to the right. A stepped axis gets
// one cell per position, a continuous one the widget's length times the
// sample rate, but never more cells than the widget has pixels along that
// side; the cells are stretched bilinearly over the widget. The plot is
// recomputed at every draw (one evaluation per cell); only the bitmap's
// storage persists.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/CurveViewer.h"
#include "foundation/core/Command.h"
#include "graphics/Bitmap.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ColorMapGraphics.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

class CGUISurfaceColorMapDrawer : public CColorMapGraphicsBase
{
public:
    // The viewer is not owned and must outlive the drawer.
    explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer);
    ~CGUISurfaceColorMapDrawer() override;

    // Invalidates on a change.
    void SetVertical(int vertical);
    int GetVertical() const { return m_vertical; }

    void Draw(Graphics::IDrawSurface& surface) const override;

private:
    void OnZoomOrSizeChanged();
    void OnViewerChanged();

    Controls::ISurfaceViewer& m_viewer;
    mutable Graphics::CDIBBitmap m_plot;
    Core::TCommand<CGUISurfaceColorMapDrawer> m_zoomOrSizeCommand;
    Core::TCommand<CGUISurfaceColorMapDrawer> m_viewerCommand;
    int m_vertical;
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

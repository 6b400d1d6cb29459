#pragma once

// The XY zoom selector pad, laid over a graph: a left drag draws a
// selection rectangle, and the release sets a zoom and an offset parameter
// per axis so that the selected area fills the view. A right click, or a
// left press with the reset modifier, sets the four back to their defaults.
// Like the XY pad it also writes the pointer's place into an x and a y
// parameter, during moves and drags.
//
// Each press opens one gesture on the four zoom and offset parameters that
// its release closes; the zooms and offsets are written on the parameter
// objects themselves and read back, so a parameter that limits what it is
// given has the last word.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/ParamControl.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "graphics/GraphicsBase.h"
#include "gui/Events.h"
#include "gui/LightWidget.h"
#include "gui/opengl/RectangleGraphics.h"
#include "gui/widgets/XYParamPad.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// Draws the outline of the selection where it lies; transparent, and hit
// everywhere so the pad takes the mouse over the whole graph.
class CGUIXYZoomSelectorGraphics : public Graphics::C2DGraphicsBase
{
public:
    CGUIXYZoomSelectorGraphics();
    CGUIXYZoomSelectorGraphics(const CGUIXYZoomSelectorGraphics&) = delete;
    CGUIXYZoomSelectorGraphics& operator=(const CGUIXYZoomSelectorGraphics&) = delete;
    ~CGUIXYZoomSelectorGraphics() override;

    // A different place or size invalidates the old rectangle, then the new
    // one; an equal rectangle changes nothing.
    void SetSelectionRectangle(const Core::C2DRectangle& rectangle);
    Core::C2DRectangle GetSelectionRectangle() const;
    // The outline's colour; a change invalidates the outline where it lies.
    void SetColor(const Graphics::CColor& color) { m_outline.SetColor(color); }
    const Graphics::CColor& GetColor() const { return m_outline.GetColor(); }

    void Draw(Graphics::IDrawSurface& surface) const override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override { return m_outline.SetOpacity(opacity); }
    bool IsTransparent() const override { return true; }

private:
    // The outline reports its own rectangle; it lies at the selection.
    void ForwardInvalidate(const Core::C2DRectangle& rectangle);

    Graphics::C2DRectangleGraphics m_outline;
    Core::TArgCommand<CGUIXYZoomSelectorGraphics, const Core::C2DRectangle&> m_invalidateForwarder;
    Core::C2DPoint m_position;
};

class CGUIXYZoomSelectorMouseControl : public CMouseCoordinatesMouseControl
{
public:
    // None of the arguments is owned; all must outlive the control.
    CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* forward, CGUIXYZoomSelectorGraphics& drawer,
                                   Controls::IParamControl& x, Controls::IParamControl& y,
                                   Controls::IParamControl& xZoom, Controls::IParamControl& yZoom,
                                   Controls::IParamControl& xOffset, Controls::IParamControl& yOffset);

    // Alt (Option) unless set.
    void SetResetModifier(GUI::EModifierKey key) { m_resetModifier = key; }
    GUI::EModifierKey GetResetModifier() const { return m_resetModifier; }
    bool IsDragging() const { return m_dragging; }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseDrag(const GUI::IMouseEvent& event) override;

private:
    void BeginCaptures();
    void ResetToDefaults();
    void EndCaptures();
    // Writes the zooms and offsets that make the selection fill the view.
    void ApplySelection(const Core::C2DPoint& pointer);

    CGUIXYZoomSelectorGraphics& m_drawer;
    Controls::IParamControl& m_xZoom;
    Controls::IParamControl& m_yZoom;
    Controls::IParamControl& m_xOffset;
    Controls::IParamControl& m_yOffset;
    Core::C2DPoint m_start;
    bool m_dragging;
    GUI::EModifierKey m_resetModifier;
};

class CGUIXYZoomSelector : public GUI::CLightWidget
{
public:
    // None of the parameters is owned; all must outlive the pad, or the
    // controls be detached first.
    CGUIXYZoomSelector(ICaptureParam& x, ICaptureParam& y, ICaptureParam& xZoom, ICaptureParam& xOffset,
                       ICaptureParam& yZoom, ICaptureParam& yOffset);
    ~CGUIXYZoomSelector() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouseControl; }

    Controls::CParamControl& GetXControl() { return m_x; }
    Controls::CParamControl& GetYControl() { return m_y; }
    Controls::CParamControl& GetXZoomControl() { return m_xZoom; }
    Controls::CParamControl& GetYZoomControl() { return m_yZoom; }
    Controls::CParamControl& GetXOffsetControl() { return m_xOffset; }
    Controls::CParamControl& GetYOffsetControl() { return m_yOffset; }
    CGUIXYZoomSelectorGraphics& GetDrawer() { return m_drawer; }
    CGUIXYZoomSelectorMouseControl& GetMouseControl() { return m_mouseControl; }

private:
    Controls::CParamControl m_x;
    Controls::CParamControl m_y;
    Controls::CParamControl m_xZoom;
    Controls::CParamControl m_yZoom;
    Controls::CParamControl m_xOffset;
    Controls::CParamControl m_yOffset;
    CGUIXYZoomSelectorGraphics m_drawer;
    CGUIXYZoomSelectorMouseControl m_mouseControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

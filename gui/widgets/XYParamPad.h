#pragma once

// The XY parameter pad: an invisible rectangle that turns the pointer's
// place over it, while no button is held, into two parameter positions.
// The left column of pixels is x position 0 and the right column 1; the
// bottom row is y position 0 and the top row 1. The positions go through
// the controls' mappings (range, response curve, reverse; nothing while a
// control is disabled). Following the pointer is not an edit gesture: no
// capture is begun or ended around the changes.
//
// GUI thread only; nothing is locked.

#include "datamodel/controls/ParamControl.h"
#include "foundation/core/GraphicsObject.h"
#include "gui/Events.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ParamButtons.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// Replaces the move with no button held; everything else, and the move
// itself afterwards, goes to the forward target. The zoom selector's mouse
// control builds on it.
class CMouseCoordinatesMouseControl : public GUI::CMouseTarget
{
public:
    // None of the arguments is owned; all must outlive the control. The size
    // source tells the pad's extent in pixels.
    CMouseCoordinatesMouseControl(GUI::IMouseTarget* forward, const Graphics::IConst2DSize& size, Controls::IParamControl& x,
                                  Controls::IParamControl& y);

    void OnMouseMove(const GUI::IMouseEvent& event) override;

protected:
    const Graphics::IConst2DSize& m_size;
    Controls::IParamControl& m_x;
    Controls::IParamControl& m_y;
};

class CGUIParamMouseCoordinates : public GUI::CLightWidget
{
public:
    // Neither parameter is owned; both must outlive the pad, or the controls
    // be detached first.
    CGUIParamMouseCoordinates(ICaptureParam& x, ICaptureParam& y);
    ~CGUIParamMouseCoordinates() override;

    Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &m_mouseControl; }

    Controls::CParamControl& GetXControl() { return m_x; }
    Controls::CParamControl& GetYControl() { return m_y; }

private:
    Controls::CParamControl m_x;
    Controls::CParamControl m_y;
    CInvisibleWidgetGraphics m_graphics;
    CMouseCoordinatesMouseControl m_mouseControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

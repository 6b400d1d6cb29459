/*
 * Turns pointer moves over a pad into two parameter positions and then passes the event on. The
 * mouse control takes the extent from the pad's graphics and writes through the pad's two
 * parameter controls. It forwards to the base widget's own target, fetched by a qualified call
 * because the pad's override returns the mouse control itself.
 */
#include "gui/widgets/XYParamPad.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// --- CMouseCoordinatesMouseControl ------------------------------------------

CMouseCoordinatesMouseControl::CMouseCoordinatesMouseControl(GUI::IMouseTarget* forward, const Graphics::IConst2DSize& size,
                                                             Controls::IParamControl& x, Controls::IParamControl& y)
    : GUI::CMouseTarget(forward), m_size(size), m_x(x), m_y(y)
{
}

void CMouseCoordinatesMouseControl::OnMouseMove(const GUI::IMouseEvent& event)
{
    const Core::C2DSize size = m_size.GetSize();
    const Core::C2DPoint point = event.GetPosition();
    // Outside the pad neither position is written.
    if (point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height)
    {
        // A pad one pixel wide (or high) has no second column (row) to tell
        // a position from.
        if (size.width >= 2)
            m_x.SetPosition(static_cast<double>(point.x) / (size.width - 1));
        // Flips the row: at height 101, row 25 gives (101 - 1 - 25) / 100 = 0.75.
        if (size.height >= 2)
            m_y.SetPosition(static_cast<double>(size.height - 1 - point.y) / (size.height - 1));
    }
    GUI::CMouseTarget::OnMouseMove(event);
}

// --- CGUIParamMouseCoordinates ----------------------------------------------

CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(ICaptureParam& x, ICaptureParam& y)
    : m_x(x), m_y(y), m_mouseControl(CLightWidget::GetOwnMouseTarget(), m_graphics, m_x, m_y)
{
    ConnectGraphics();
}

// Detached while the graphics member is still alive.
CGUIParamMouseCoordinates::~CGUIParamMouseCoordinates() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

/*
 * Turns a dragged rectangle into a zoom and an offset per axis. The mouse control records the
 * press point, shows the growing selection through the drawer, and on release works out the new
 * view from the old zooms and offsets and the final rectangle. The drawer holds one outline and
 * moves its drawing and its invalidations to the selection's place. Captures on the four zoom and
 * offset controls are opened before any of them is changed and closed afterwards, also when the
 * pad is too small to apply a selection.
 */
#include "gui/widgets/XYZoomSelector.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/DrawSurface.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

namespace {

// The rectangle with both points inside it, whichever way it was dragged.
Core::C2DRectangle Spanning(const Core::C2DPoint& a, const Core::C2DPoint& b)
{
    // Both end pixels count, hence the + 1: (5, 8) and (2, 10) give x 2, y 8, width 4, height 3.
    // Equal points give 1 x 1, never an empty rectangle.
    return Core::C2DRectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1,
                              std::abs(b.y - a.y) + 1);
}

} // namespace

// --- CGUIXYZoomSelectorGraphics ---------------------------------------------

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics()
    : m_invalidateForwarder(this, &CGUIXYZoomSelectorGraphics::ForwardInvalidate)
{
    m_outline.GetInvalidateEventProvider().Connect(m_invalidateForwarder);
}

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics()
{
    m_outline.GetInvalidateEventProvider().DisconnectAll(&m_invalidateForwarder);
}

void CGUIXYZoomSelectorGraphics::SetSelectionRectangle(const Core::C2DRectangle& rectangle)
{
    // Read before the position and size change, since the old area must be invalidated as well to
    // erase the outline there.
    const Core::C2DRectangle old = GetSelectionRectangle();
    const Core::C2DPoint position(rectangle.x, rectangle.y);
    const Core::C2DSize size(rectangle.width, rectangle.height);
    const bool moved = position != m_position;
    const bool resized = size != m_outline.GetSize();
    if (!moved && !resized)
        return;
    m_position = position;
    // The outline announces its resize to nobody: only its colour
    // invalidates it.
    m_outline.SetSize(size);
    Invalidate(old);
    Invalidate(GetSelectionRectangle());
}

Core::C2DRectangle CGUIXYZoomSelectorGraphics::GetSelectionRectangle() const
{
    return Core::C2DRectangle(m_position, m_outline.GetSize());
}

void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface) const
{
    surface.SaveState();
    // The outline draws at its own origin; the shift puts it at the selection, and restoring the
    // state undoes it.
    surface.GetTransform().Translate(m_position.x, m_position.y);
    m_outline.Draw(surface);
    surface.RestoreState();
}

void CGUIXYZoomSelectorGraphics::ForwardInvalidate(const Core::C2DRectangle& rectangle)
{
    Core::C2DRectangle moved = rectangle;
    // From the outline's coordinates to the drawer's: (0, 0, 4, 3) with the selection at (2, 8)
    // becomes (2, 8, 4, 3).
    moved += Core::C2DVector(m_position.x, m_position.y);
    Invalidate(moved);
}

// --- CGUIXYZoomSelectorMouseControl -----------------------------------------

CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(
    GUI::IMouseTarget* forward, CGUIXYZoomSelectorGraphics& drawer, Controls::IParamControl& x,
    Controls::IParamControl& y, Controls::IParamControl& xZoom, Controls::IParamControl& yZoom,
    Controls::IParamControl& xOffset, Controls::IParamControl& yOffset)
    : CMouseCoordinatesMouseControl(forward, drawer, x, y),
      m_drawer(drawer),
      m_xZoom(xZoom),
      m_yZoom(yZoom),
      m_xOffset(xOffset),
      m_yOffset(yOffset),
      m_dragging(false),
      m_resetModifier(GUI::kModifierAlt)
{
}

void CGUIXYZoomSelectorMouseControl::BeginCaptures()
{
    // Only the zooms and offsets are captured; the x and y parameters follow the pointer without a
    // gesture. Each call needs a matching EndCaptures.
    m_xZoom.BeginCapture();
    m_yZoom.BeginCapture();
    m_xOffset.BeginCapture();
    m_yOffset.BeginCapture();
}

void CGUIXYZoomSelectorMouseControl::ResetToDefaults()
{
    m_xZoom.ResetToDefault();
    m_yZoom.ResetToDefault();
    m_xOffset.ResetToDefault();
    m_yOffset.ResetToDefault();
}

void CGUIXYZoomSelectorMouseControl::EndCaptures()
{
    m_xZoom.EndCapture();
    m_yZoom.EndCapture();
    m_xOffset.EndCapture();
    m_yOffset.EndCapture();
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    if (event.IsModifierDown(m_resetModifier))
    {
        // The whole gesture fits in the press. m_dragging is not set, so the release closes
        // nothing and only forwards the event.
        BeginCaptures();
        ResetToDefaults();
        EndCaptures();
    }
    else
    {
        m_dragging = true;
        m_start = event.GetPosition();
        m_drawer.SetSelectionRectangle(Core::C2DRectangle(m_start.x, m_start.y, 1, 1));
        BeginCaptures();
    }
    GUI::CMouseTarget::OnLeftButtonDown(event);
}

void CGUIXYZoomSelectorMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    if (m_dragging)
        m_drawer.SetSelectionRectangle(Spanning(m_start, event.GetPosition()));
    // The move handler writes x and y while the pointer is inside the pad, then forwards the event
    // as a move.
    CMouseCoordinatesMouseControl::OnMouseMove(event);
}

// Needs a pad at least two pixels wide and high, as w1 and h1 are divisors; OnLeftButtonUp checks
// this. The old zooms and offsets are read first because the formulas need the view in which the
// selection was drawn.
void CGUIXYZoomSelectorMouseControl::ApplySelection(const Core::C2DPoint& pointer)
{
    const Core::C2DSize size = m_drawer.GetSize();
    const int w = size.width;
    const int h = size.height;
    const double w1 = w - 1;
    const double h1 = h - 1;
    const double zx = m_x.GetZoom();
    const double ox = m_x.GetOffset();
    const double zy = m_y.GetZoom();
    const double oy = m_y.GetOffset();

    // The whole range as it lies in the current view: the selection may
    // reach beyond the pad, but not beyond the range.
    const double ax = (zx - 1.0) * ox;
    // Parts of the range hidden left of and above the view, in view lengths. The y offset counts
    // from the bottom, hence 1 - oy: zoom 4 with offset 0.25 hides 0.75 to the left but 2.25
    // above.
    const double ay = (zy - 1.0) * (1.0 - oy);
    Core::C2DPoint end = pointer;
    // At width 101, zoom 1 allows columns 0 to 100, while zoom 2 with offset 0.5 allows -49 to
    // 150.
    end.x = std::min(std::max(end.x, static_cast<int>(0.5 - ax * w1)), static_cast<int>((zx - ax) * w1 + 0.5));
    end.y = std::min(std::max(end.y, static_cast<int>(0.5 - ay * h1)), static_cast<int>((zy - ay) * h1 + 0.5));

    const Core::C2DRectangle selection = Spanning(m_start, end);
    m_drawer.SetSelectionRectangle(selection);
    const int x1 = selection.x;
    const int x2 = selection.x + selection.width;
    const int y1 = selection.y;
    const int y2 = selection.y + selection.height;
    // A selection 50 pixels wide on a pad of 200 multiplies the zoom by 4. One pixel keeps the
    // zoom, so a plain click on a zoomed view only centres it on the clicked point.
    const double fx = x2 - x1 > 1 ? static_cast<double>(w) / (x2 - x1) : 1.0;
    const double fy = y2 - y1 > 1 ? static_cast<double>(h) / (y2 - y1) : 1.0;

    ICaptureParam* xZoom = m_xZoom.GetControlledParam();
    ICaptureParam* yZoom = m_yZoom.GetControlledParam();
    ICaptureParam* xOffset = m_xOffset.GetControlledParam();
    ICaptureParam* yOffset = m_yOffset.GetControlledParam();
    // An axis without a zoom parameter is skipped whole, its offset included.
    if (xZoom != nullptr)
    {
        xZoom->SetValue(fx * zx);
        const double zx2 = xZoom->GetValue();
        // At zoom 1 the whole range is in view and the offset has nothing to move; the division by
        // zx2 - 1 would also be by zero.
        if (zx2 != 1.0 && xOffset != nullptr)
        {
            // The selection's centre as a position of the whole range goes to
            // the middle of the new view.
            const double cx = ((zx - 1.0) * ox + (x1 + x2) * 0.5 / w1) / zx;
            // A centre of 0.25 at new zoom 4 gives (1 - 0.5) / 3 = 1/6, and the view then shows
            // 0.125 to 0.375.
            xOffset->SetValue((cx * zx2 - 0.5) / (zx2 - 1.0));
        }
    }
    if (yZoom != nullptr)
    {
        yZoom->SetValue(fy * zy);
        const double zy2 = yZoom->GetValue();
        if (zy2 != 1.0 && yOffset != nullptr)
        {
            // Rows grow downwards, positions upwards.
            const double cy = (1.0 - (y1 + y2) * 0.5 / h1 + (zy - 1.0) * oy) / zy;
            // From zoom 1 at height 101, a centre on row 25 gives cy = 0.75; new zoom 2 then gives
            // offset 1, the top half.
            yOffset->SetValue((cy * zy2 - 0.5) / (zy2 - 1.0));
        }
    }
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    if (m_dragging)
    {
        m_dragging = false;
        const Core::C2DSize size = m_drawer.GetSize();
        if (size.width >= 2 && size.height >= 2)
            ApplySelection(event.GetPosition());
        // Outside the size check, so the captures begun at the press are closed in either case.
        EndCaptures();
        const Core::C2DPoint pointer = event.GetPosition();
        // An empty rectangle takes the outline away and invalidates where it was.
        m_drawer.SetSelectionRectangle(Core::C2DRectangle(pointer.x, pointer.y, 0, 0));
    }
    GUI::CMouseTarget::OnLeftButtonUp(event);
}

// Right presses and releases are not forwarded. The press only opens the captures; the reset waits
// for the release, wherever the pointer is by then.
void CGUIXYZoomSelectorMouseControl::OnRightButtonDown(const GUI::IMouseEvent&) { BeginCaptures(); }

void CGUIXYZoomSelectorMouseControl::OnRightButtonUp(const GUI::IMouseEvent&)
{
    ResetToDefaults();
    EndCaptures();
}

// --- CGUIXYZoomSelector -----------------------------------------------------

CGUIXYZoomSelector::CGUIXYZoomSelector(ICaptureParam& x, ICaptureParam& y, ICaptureParam& xZoom,
                                       ICaptureParam& xOffset, ICaptureParam& yZoom, ICaptureParam& yOffset)
    : m_x(x),
      m_y(y),
      m_xZoom(xZoom),
      m_yZoom(yZoom),
      m_xOffset(xOffset),
      m_yOffset(yOffset),
      m_mouseControl(CLightWidget::GetOwnMouseTarget(), m_drawer, m_x, m_y, m_xZoom, m_yZoom, m_xOffset, m_yOffset)
{
    ConnectGraphics();
}

// The drawer is detached before the members are destroyed.
CGUIXYZoomSelector::~CGUIXYZoomSelector() { DisconnectGraphics(); }

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

/*
 * Carries computed layout geometry over to one widget, in one class for light widgets and in
 * another for widgets with a native view. Validation takes the widget's size, unless an explicit
 * one was set, and then lets the group cell work out the cell's size. Place hands visibility,
 * position and size to the widget and lays out the child cells inside it. Both steps accept a null
 * widget: its cell starts at 0 x 0 and still places its children.
 */
#include "gui/WidgetLayoutCell.h"

#include <algorithm>

namespace Tavrel {
namespace GUI {

namespace {

// A cell of -5 x 20 gives the widget 0 x 20.
Core::C2DSize NotNegative(const Core::C2DSize& size)
{
    return Core::C2DSize(std::max(size.width, 0), std::max(size.height, 0));
}

// A missing widget and a widget without graphics both count as 0 x 0.
Core::C2DSize SizeOf(const ILightWidget* widget)
{
    const Graphics::I2DGraphics* look = widget != nullptr ? widget->GetGraphics() : nullptr;
    return look != nullptr ? look->GetSize() : Core::C2DSize();
}

Core::C2DPoint Negated(const Core::C2DVector& offset) { return Core::C2DPoint(-offset.dx, -offset.dy); }

} // namespace

// ---------------------------------------------------------------------------
// CLightWidgetLayoutCell

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing,
                                               int layoutType)
    : CGroupLayoutCell(SizeOf(widget).width, SizeOf(widget).height, hMargin, vMargin, spacing, layoutType),
      m_widget(widget),
      m_visible(widget != nullptr && widget->IsVisible())
{
    // With fitting off in both directions the cell keeps its widget's size, whatever its children
    // need.
    SetFit(false, false);
}

void CLightWidgetLayoutCell::SetExplicitSize(const Core::C2DSize& size)
{
    // The flag lets a size set before the first validation win: ValidateSize then no longer asks
    // the widget.
    CGroupLayoutCell::SetExplicitSize(size);
    m_explicitSizeTaken = true;
}

void CLightWidgetLayoutCell::SetVisible(bool visible)
{
    // Kept even while the cell is not displayed, because Place combines it with IsDisplayed again.
    m_visible = visible;
    if (m_widget != nullptr)
        m_widget->SetVisible(visible && IsDisplayed());
}

void CLightWidgetLayoutCell::ValidateSize()
{
    if (!m_explicitSizeTaken)
    {
        // Taken once; the validation below uses it, so no layout pass of
        // its own is started here.
        const Core::C2DSize size = SizeOf(m_widget);
        // The widget may have been resized since the constructor read its size; only a real
        // difference marks the cell dirty.
        if (size != m_explicitSize)
        {
            m_explicitSize = size;
            m_dirty.SetDirty();
        }
        m_explicitSizeTaken = true;
    }
    CGroupLayoutCell::ValidateSize();
}

void CLightWidgetLayoutCell::Place(const Core::C2DPoint& originGiven, const Core::C2DPoint& position)
{
    // A copy: the caller may pass the stored origin, which the group's
    // placement below overwrites.
    const Core::C2DPoint origin = originGiven;
    SetPositionAndNotify(position);
    Core::C2DPoint at = origin;
    at += GetOffset();
    if (m_widget != nullptr)
    {
        m_widget->SetVisible(IsDisplayed() && m_visible);
        m_widget->SetPosition(at);
        if (Graphics::I2DGraphics* look = m_widget->GetGraphics())
            look->SetSize(NotNegative(GetSize()));
    }
    // The children count from the widget's corner, so the cell's own offset is cancelled: an
    // offset of 8, 8 passes -8, -8.
    CGroupLayoutCell::Place(Negated(GetOffset()), GetPosition());
    // Puts back the real origin, so that a later placement from the stored one lands in the same
    // spot.
    SetOrigin(origin);
}

// ---------------------------------------------------------------------------
// CWidgetLayoutCell

CWidgetLayoutCell::CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, int layoutType)
    : CGroupLayoutCell(widget != nullptr ? widget->GetSize().width : 0,
                       widget != nullptr ? widget->GetSize().height : 0, hMargin, vMargin, spacing, layoutType),
      m_widget(widget),
      m_visible(widget != nullptr && widget->IsVisible())
{
    SetFit(false, false);
}

void CWidgetLayoutCell::SetExplicitSize(const Core::C2DSize& size)
{
    CGroupLayoutCell::SetExplicitSize(size);
    m_explicitSizeTaken = true;
}

void CWidgetLayoutCell::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_widget != nullptr)
        m_widget->SetVisible(visible && IsDisplayed());
}

void CWidgetLayoutCell::ValidateSize()
{
    if (!m_explicitSizeTaken)
    {
        const Core::C2DSize size = m_widget != nullptr ? m_widget->GetSize() : Core::C2DSize();
        if (size != m_explicitSize)
        {
            m_explicitSize = size;
            m_dirty.SetDirty();
        }
        m_explicitSizeTaken = true;
    }
    CGroupLayoutCell::ValidateSize();
    if (m_widget == nullptr)
        return;
    // A widget whose content area is smaller than its frame grows by its
    // borders around fitted content.
    const Core::C2DRectangle frame = m_widget->GetSystemRectangle();
    const Core::C2DSize widgetSize = m_widget->GetSize();
    Core::C2DSize size = GetSize();
    // Only a fitted direction gets the borders. A widget 200 wide with a content area 180 wide at
    // x 0, around content fitted to 100, becomes 200 - 180 + 100 - 0 = 120.
    if (m_fitWidth)
        size.width = widgetSize.width - frame.width + size.width - frame.x;
    if (m_fitHeight)
        size.height = widgetSize.height - frame.height + size.height - frame.y;
    SetSize(size);
}

void CWidgetLayoutCell::Place(const Core::C2DPoint& originGiven, const Core::C2DPoint& position)
{
    // A copy: the caller may pass the stored origin, which the group's
    // placement below overwrites.
    const Core::C2DPoint origin = originGiven;
    SetPositionAndNotify(position);
    if (m_widget != nullptr)
    {
        m_widget->SetVisible(IsDisplayed() && m_visible);
        Core::C2DPoint at = origin;
        if (m_widget->GetNativeHandle() != nullptr && m_offsetSource != nullptr)
        {
            // Read at each placement, so a source that has moved is followed at the next one.
            const Core::C2DPoint source = m_offsetSource->GetAbsolutePosition();
            at += Core::C2DVector(source.x, source.y);
        }
        if (IWidget* parent = m_widget->GetParent())
        {
            // The parent's content area need not start at 0, 0: if it starts at x 4, an x of 10
            // becomes 6.
            const Core::C2DRectangle frame = parent->GetSystemRectangle();
            at += Core::C2DVector(-frame.x, -frame.y);
        }
        at += GetOffset();
        m_widget->SetPosition(at);
        m_widget->SetSize(NotNegative(GetSize()));
    }
    // Cancels the offset for the children, as in the light widget's cell.
    CGroupLayoutCell::Place(Negated(GetOffset()), GetPosition());
    SetOrigin(origin);
}

} // namespace GUI
} // namespace Tavrel

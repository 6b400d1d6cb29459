#pragma once

// Layout cells bound to one widget: placing the cell moves and resizes the
// widget and shows or hides it, and the cell's own children are laid out
// inside the widget, in the widget's coordinates (the inner area starts at
// the margins). By default the cell is exactly as large as its widget; the
// widget's size is taken once, at the first validation, and later changes
// of the widget's own size no longer reach the cell.
//
// A cell that is not displayed keeps its widget hidden whatever its
// visible flag says. A negative cell size never reaches the widget: each
// component is clamped to 0. The cell never owns its widget.

#include "gui/GroupLayoutCell.h"
#include "gui/Widget.h"

namespace Tavrel {
namespace GUI {

class CLightWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
    CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing, int layoutType);

    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const { return m_visible; }

    void ValidateSize() override;
    void Place(const Core::C2DPoint& origin, const Core::C2DPoint& position) override;
    void SetExplicitSize(const Core::C2DSize& size) override;

    ILightWidget* GetWidget() const { return m_widget; }

private:
    ILightWidget* m_widget;
    bool m_explicitSizeTaken = false;
    bool m_visible;
};

class CWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
    CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, int layoutType);

    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const { return m_visible; }

    // A widget with a native view is moved by the source's absolute
    // position (a light widget the widget is shown over).
    void SetOffsetSource(IWidgetBase* source) { m_offsetSource = source; }

    void ValidateSize() override;
    void Place(const Core::C2DPoint& origin, const Core::C2DPoint& position) override;
    void SetExplicitSize(const Core::C2DSize& size) override;

    IWidget* GetWidget() const { return m_widget; }

private:
    IWidget* m_widget;
    IWidgetBase* m_offsetSource = nullptr;
    bool m_explicitSizeTaken = false;
    bool m_visible;
};

} // namespace GUI
} // namespace Tavrel

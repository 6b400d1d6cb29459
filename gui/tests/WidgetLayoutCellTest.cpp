/*
 * Checks how layout cells drive the position, size and visibility of the widgets they wrap, mostly
 * light widgets and once a full one. The tests build a cell over a widget, enable layout, change
 * the cell or its widget, and then compare both sides. Cells only point at their widgets, so the
 * widgets are created first and outlive them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/ColorDrawer.h"
#include "gui/LightWidgets.h"
#include "gui/WidgetLayoutCell.h"
#include "gui/macos/tests/support/TestWidget.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::Layout;
using Core::C2DPoint;
using Core::C2DSize;

namespace {

// A light widget whose look is a plain colour of the given size.
struct CLight
{
    explicit CLight(int width, int height) : drawer(Graphics::CColor(1, 2, 3), true), widget(&drawer, false)
    {
        drawer.SetSize(C2DSize(width, height));
    }

    // Declared before the widget, so it exists when its address is passed on and is destroyed
    // after the widget.
    Graphics::CColorDrawer drawer;
    LightWidgets::CGraphicsLightWidget widget;
};

class WidgetLayoutCellTest : public Testing::CWidgetTest
{
};

} // namespace

TEST(LightWidgetLayoutCell, TheCellIsAsLargeAsItsWidget)
{
    CLight light(120, 40);
    CLightWidgetLayoutCell cell(&light.widget, 0, 0, 0, kLayoutColumn);
    cell.EnableLayout(true);
    EXPECT_EQ(cell.GetSize(), C2DSize(120, 40));
    EXPECT_EQ(light.widget.GetSize(), C2DSize(120, 40));
}

TEST(LightWidgetLayoutCell, FittedToItsChildrenTheCellAndItsWidgetGrow)
{
    CLight light(120, 40);
    CLight inner(200, 10);
    CLightWidgetLayoutCell cell(&light.widget, 5, 5, 0, kLayoutColumn);
    cell.AddChild(new CLightWidgetLayoutCell(&inner.widget, 0, 0, 0, kLayoutColumn), CLayoutOptions(), true);
    cell.SetFitWidth(true);
    cell.EnableLayout(true);
    // The child's 200 plus a margin of 5 on either side gives 210. The height is not fitted, so it
    // stays at 40.
    EXPECT_EQ(cell.GetSize(), C2DSize(210, 40));
    EXPECT_EQ(light.widget.GetSize(), C2DSize(210, 40));
}

TEST(LightWidgetLayoutCell, TheWidgetsOwnLaterSizeChangesNoLongerReachTheCell)
{
    CLight light(120, 40);
    CLightWidgetLayoutCell cell(&light.widget, 0, 0, 0, kLayoutColumn);
    cell.EnableLayout(true);
    // The cell took its size from the widget earlier, so Update puts 120 x 40 back on the widget;
    // only an explicit size on the cell replaces it.
    light.drawer.SetSize(C2DSize(30, 30));
    cell.Update();
    EXPECT_EQ(cell.GetSize(), C2DSize(120, 40));
    EXPECT_EQ(light.widget.GetSize(), C2DSize(120, 40));
    cell.SetExplicitSize(C2DSize(60, 20));
    EXPECT_EQ(cell.GetSize(), C2DSize(60, 20));
    EXPECT_EQ(light.widget.GetSize(), C2DSize(60, 20));
}

TEST(LightWidgetLayoutCell, AnUndisplayedCellHidesItsWidgetWhateverItsVisibleFlag)
{
    CLight first(10, 10);
    CLight second(10, 10);
    CGroupLayoutCell row(0, 0, 0, 0, 0, kLayoutRow);
    auto* hidden = new CLightWidgetLayoutCell(&first.widget, 0, 0, 0, kLayoutColumn);
    row.AddChild(hidden, CLayoutOptions(), true);
    row.AddChild(new CLightWidgetLayoutCell(&second.widget, 0, 0, 0, kLayoutColumn), CLayoutOptions(), true);
    row.EnableLayout(true);
    EXPECT_TRUE(first.widget.IsVisible());
    hidden->SetDisplay(false);
    // Display and visible are separate flags: the cell still reports visible, while its widget
    // shows only when both are set.
    EXPECT_TRUE(hidden->IsVisible());
    EXPECT_FALSE(first.widget.IsVisible());
    // Setting the visible flag must not bring back the widget of an undisplayed cell.
    hidden->SetVisible(true);
    EXPECT_FALSE(first.widget.IsVisible());
    EXPECT_TRUE(second.widget.IsVisible());
    hidden->SetDisplay(true);
    EXPECT_TRUE(first.widget.IsVisible());
    hidden->SetVisible(false);
    EXPECT_FALSE(first.widget.IsVisible());
}

TEST(LightWidgetLayoutCell, AnOffsetMovesTheWidgetButNotItsChildrenInsideIt)
{
    CLight outer(100, 60);
    CLight inner(20, 10);
    CLightWidgetLayoutCell cell(&outer.widget, 4, 6, 0, kLayoutColumn);
    // Alignment 0 both ways, with the internal vertical alignment of 0 below, pins the child to
    // the corner, so its expected position comes from the margins alone.
    CLayoutOptions topLeft;
    topLeft.SetHAlign(0);
    topLeft.SetVAlign(0);
    cell.SetInternalVAlign(0);
    cell.AddChild(new CLightWidgetLayoutCell(&inner.widget, 0, 0, 0, kLayoutColumn), topLeft, true);
    cell.EnableLayout(true);
    cell.LayoutAt(C2DPoint(10, 20));
    EXPECT_EQ(outer.widget.GetPosition(), C2DPoint(10, 20));
    // In the widget's own coordinates: the inner area starts at the margins.
    EXPECT_EQ(inner.widget.GetPosition(), C2DPoint(4, 6));

    // The offset is added to the widget's position, 10 + 5 and 20 + 3, while the cell's origin
    // stays at (10, 20). The child's position is relative to the outer widget, so it does not
    // change.
    cell.SetOffset(Core::C2DVector(5, 3));
    EXPECT_EQ(outer.widget.GetPosition(), C2DPoint(15, 23));
    EXPECT_EQ(inner.widget.GetPosition(), C2DPoint(4, 6));
    EXPECT_EQ(cell.GetOrigin(), C2DPoint(10, 20));
}

TEST_F(WidgetLayoutCellTest, AFullWidgetIsMovedAndSizedNeverNegatively)
{
    Testing::CLoggingWidget* widget = AddWidget(Core::C2DRectangle(0, 0, 50, 20));
    CWidgetLayoutCell cell(widget, 0, 0, 0, kLayoutColumn);
    cell.SetOffset(Core::C2DVector(2, 1));
    cell.EnableLayout(true);
    // The offset set before layout was enabled counts too: 30 + 2 and 10 + 1.
    cell.LayoutAt(C2DPoint(30, 10));
    EXPECT_EQ(widget->GetPosition(), C2DPoint(32, 11));
    EXPECT_EQ(widget->GetSize(), C2DSize(50, 20));

    // The negative width reaches the widget as 0; the valid height of 15 passes unchanged.
    cell.SetExplicitSize(C2DSize(-5, 15));
    EXPECT_EQ(widget->GetSize(), C2DSize(0, 15));
    cell.SetDisplay(false);
    EXPECT_FALSE(widget->IsVisible());
}

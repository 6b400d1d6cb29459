/*
 * Checks that system edit boxes and tooltips stay bound to the capture parameter or string they
 * were built on. The edit boxes are asked when they write and which text object they edit; the
 * tooltips are read through their viewers before and after the object changes or is swapped for
 * another.
 */
#include "gui/widgets/SysEditBoxes.h"

#include <string>

#include <gtest/gtest.h>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

TEST(SysEditBoxesTest, EachBoxWritesAsItsKindAsks)
{
    Objects::CCaptureParam param;
    Objects::CCaptureString text;
    CGUISysParamTextEditBox paramBox(param);
    CGUISysStringEditBox stringBox(text);
    // Parameter text is applied at the end of editing, strings at every key.
    EXPECT_FALSE(paramBox.IsChangeOnType());
    EXPECT_TRUE(stringBox.IsChangeOnType());
    // The box is bound to the held control, not to the object itself.
    EXPECT_EQ(paramBox.GetTextObject(), static_cast<TICaptureValue<char const*>*>(&paramBox.GetTextControl()));
    EXPECT_EQ(stringBox.GetTextObject(), static_cast<TICaptureValue<char const*>*>(&stringBox.GetStringControl()));
}

TEST(SysEditBoxesTest, TooltipsFollowTheirObjectWithOrWithoutBalloons)
{
    Objects::CCaptureParam param;
    // With the maximum at 10, neither 2 nor 7 is cut off at the top, so the two texts can differ.
    param.GetInfo().SetMax(10.0);
    param.SetValue(2.0);
    CGUISysParamTooltip plain(param, false);
    CGUISysParamTooltip balloon(param, true);
    // Copied into a string, because the pointer from GetValue need not keep this text once the
    // parameter changes.
    const std::string before = plain.GetTextViewer().GetValue();
    EXPECT_EQ(before, balloon.GetTextViewer().GetValue());
    param.SetValue(7.0);
    EXPECT_NE(std::string(plain.GetTextViewer().GetValue()), before);
    EXPECT_STREQ(plain.GetTextViewer().GetValue(), balloon.GetTextViewer().GetValue());

    Objects::CCaptureString text("first");
    Objects::CCaptureString other("second");
    CGUISysStringTooltip tip(text, true);
    EXPECT_STREQ(tip.GetStringViewer().GetValue(), "first");
    // Connecting another string replaces the text at once, without a change to that string.
    tip.GetStringViewer().Connect(other);
    EXPECT_STREQ(tip.GetStringViewer().GetValue(), "second");
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

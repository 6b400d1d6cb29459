/*
 * Checks that the graphics of an image widget take their picture from an observable state value.
 * The test fills two slots, then changes only the state; the selected slot, the invalidation, the
 * drawn pixel, the hit test and the transparency must all follow, and the last three must agree on
 * whether the slot holds a picture.
 */
#include "gui/widgets/PushableWidgetState.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "graphics/tests/support/Probe.h"
#include "gui/tests/support/LightTestSupport.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Graphics::CDIBBitmap;
using Graphics::Testing::CCanvas;
using PushableWidget::EStateValue;

// Steps from row to row by the distance CCanvas::RowOf gives, not by 4 * width, so rows longer
// than their pixels are still filled correctly.
std::unique_ptr<CDIBBitmap> Filled(int width, int height, std::uint32_t word)
{
    std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(width, height), 32));
    unsigned char* data = static_cast<unsigned char*>(bitmap->GetData());
    const std::size_t row = CCanvas::RowOf(*bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(data + y * row + 4 * x, &word, 4);
    return bitmap;
}

TEST(PushableImageGraphicsTest, TheLookPicksTheSlotAndAnEmptySlotShowsNothing)
{
    Core::TValue<EStateValue, Core::CEventProvider> state(PushableWidget::kFocused);
    CPushableImageWidgetGraphics graphics(state);
    EXPECT_EQ(graphics.GetSelectedSlot(), PushableWidget::kFocused);
    // Slots 1 and 4 hold pictures of different sizes; the others are empty.
    const auto normal = Filled(6, 3, 0xFF0000FFu);
    const auto pushed = Filled(4, 5, 0xFFFF0000u);
    graphics.SetImage(PushableWidget::kNormal, *normal);
    graphics.SetImage(PushableWidget::kPushed, *pushed);
    // Width and height are maximised separately: 6 x 3 and 4 x 5 give 6 x 5, the size of neither
    // picture.
    graphics.FitSizeToImages();
    EXPECT_EQ(graphics.GetSize(), C2DSize(6, 5));

    GUI::Testing::CInvalidations invalidations(graphics.GetInvalidateEventProvider());
    struct SCase
    {
        EStateValue look;
        std::uint32_t pixel; // at (1, 1); 0 for nothing drawn
        bool hit;
    };
    const SCase cases[] = {
        {PushableWidget::kNormal, 0xFF0000FFu, true},
        {PushableWidget::kPushed, 0xFFFF0000u, true},
        {PushableWidget::kDisabled, 0u, false},
        {PushableWidget::kMouseOver, 0u, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.look);
        // Cleared before the state changes, so only this step's invalidation counts. Each look
        // differs from the one before it, starting from kFocused.
        invalidations.rectangles.clear();
        state.SetValue(c.look);
        EXPECT_EQ(graphics.GetSelectedSlot(), c.look);
        EXPECT_FALSE(invalidations.rectangles.empty());
        CCanvas canvas(6, 5);
        graphics.Draw(*canvas);
        EXPECT_EQ(canvas.Word(1, 1), c.pixel);
        EXPECT_EQ(graphics.HitTest(C2DPoint(1, 1)), c.hit);
        EXPECT_EQ(graphics.IsTransparent(), !c.hit);
    }
    EXPECT_TRUE(graphics.SetOpacity(0.5));
}

} // namespace
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel

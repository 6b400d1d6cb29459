// Layout settings as a skin finds them in its model.

#include "SkinEngine/bindings/LayoutBindings.h"

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "foundation/utilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using AppEngine::CSkinModel;
using Core::C2DSize;
using Core::C2DVector;

namespace {

// A row that counts the layouts its setters ask for.
class CCountingRow : public Layout::CGroupLayoutCell
{
public:
    // The 3, 4 and 5 are the margins and the spacing, which the description test expects as the
    // defaults of h_margin, v_margin and spacing.
    CCountingRow() : Layout::CGroupLayoutCell(-1, -1, 3, 4, 5, Layout::kLayoutRow) {}
    void Update() override
    {
        // Counts first and then lays out as usual, so sizes and positions stay real. A setter that
        // skips the layout for an unchanged value leaves the count as it was.
        ++updates;
        Layout::CGroupLayoutCell::Update();
    }
    // Compared with a value noted earlier, not with a fixed number, because building the rig may
    // lay out as well.
    int updates = 0;
};

// A panel (a row) placed in a parent column, both published; the model is
// cleared before the cells go.
struct CLayoutRig : public ::testing::Test
{
    // Declared before the panel, so it is destroyed after it.
    Layout::CGroupLayoutCell parent{-1, -1, 0, 0, 0, Layout::kLayoutColumn};
    CCountingRow panel;
    // What the parent returned for the panel: the outer alignments and the flex belong to the
    // panel's place in the parent, not to the panel itself.
    Layout::ILayoutOptions* options = nullptr;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{nullptr, nullptr, &log};

    CLayoutRig()
    {
        options = parent.AddChild(&panel, Layout::CLayoutOptions(), false);
        // Gives the min_width and min_height rows their 10 and 20; the fixed width below gives the
        // width row its 80.
        panel.SetMinSize(C2DSize(10, 20));
        panel.SetFixedWidth(C2DSize(80, 0));
    }
    ~CLayoutRig() override
    {
        // The published objects refer to the panel and to its options in the parent, so they are
        // cleared while both are still in place. Then the panel is taken out, so the parent does
        // not hold a child that is already destroyed.
        model.Clear();
        parent.RemoveChild(&panel, false);
    }

    void PublishAll(AppEngine::ISkinModelExposure* required)
    {
        // The range of the spacing comes from the caller, unlike that of the margins; the
        // description row expects exactly these -5..50.
        AppEngine::SLayoutRanges ranges;
        ranges.minSpacing = -5;
        ranges.maxSpacing = 50;
        // The same panel goes in three times: as the cell, as a cell with children and as a row or
        // column. The options add their properties under the same id. A failed ASSERT leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(AppEngine::PublishLayoutCellProperties(model, required, "panel", panel, &panel, &panel, ranges));
        ASSERT_TRUE(AppEngine::PublishLayoutOptions(model, required, "panel", *options));
    }
    AppEngine::CParamFaces::Writable& Writable(const char* suffix)
    {
        const std::string id = std::string("panel.") + suffix;
        AppEngine::CParamFaces::Writable* param = FindWritableParam(model, id.c_str());
        // A missing property is recorded as a failure, and the model's missing parameter is
        // returned, so the caller has a valid reference and the test runs on. ASSERT cannot be
        // used here, as the function returns a value.
        EXPECT_NE(nullptr, param) << id;
        return param != nullptr ? *param : model.GetMissingParam();
    }
};

const double kIntMax = INT_MAX;

TEST_F(CLayoutRig, DescriptionsAsTheSkinSeesThem)
{
    PublishAll(nullptr);
    // The defaults are the rig's settings. The height is read from the panel, because the rig
    // fixes only the width, and a maximum that was not set reads -1. Flex takes fractions but
    // shows whole numbers: 2.6 reads 3, rounded, where the integer properties cut the fraction
    // off.
    const SPublishedParam rows[] = {
        {"panel.h_margin", true, "H Margin", -100, 100, 3, 1, {{3, "3"}}},
        {"panel.v_margin", true, "V Margin", -100, 100, 4, 1, {{-7, "-7"}}},
        {"panel.internal_h_align", true, "Internal H-Align", 0, 2, 0, 1, {{0, "left"}, {2, "right"}}},
        {"panel.internal_v_align", true, "Internal V-Align", 0, 2, 0, 1, {{0, "top"}, {2, "bottom"}}},
        {"panel.display", true, "Display", 0, 1, 1, 0, {{0, "false"}, {1, "true"}}},
        {"panel.width", true, "Width", 0, kIntMax, 80, 1, {{80, "80"}}},
        {"panel.height", true, "Height", 0, kIntMax, static_cast<double>(panel.GetSize().height), 1, {}},
        {"panel.min_width", true, "Min Width", -1, kIntMax, 10, 1, {}},
        {"panel.min_height", true, "Min Height", -1, kIntMax, 20, 1, {}},
        {"panel.max_width", true, "Max Width", -1, kIntMax, -1, 1, {}},
        {"panel.max_height", true, "Max Height", -1, kIntMax, -1, 1, {}},
        {"panel.h_position", false, "H Position", 0, kIntMax, 0, 1, {}},
        {"panel.v_position", false, "V Position", 0, kIntMax, 0, 1, {}},
        {"panel.h_offset", true, "Horizontal Offset", 0, kIntMax, 0, 1, {}},
        {"panel.v_offset", true, "Vertical Offset", 0, kIntMax, 0, 1, {}},
        {"panel.layout_type", true, "Layout", 0, 2, 0, 1, {{1, "vertical"}, {2, "stack"}}},
        {"panel.spacing", true, "Spacing", -5, 50, 5, 1, {{5, "5"}}},
        {"panel.reflow", true, "Reflow", 0, 1, 0, 0, {{0, "Off"}, {1, "On"}}},
        {"panel.h_align", true, "H Align", 0, 2, 1, 1, {{1, "center"}}},
        {"panel.v_align", true, "V Align", 0, 2, 1, 1, {{1, "center"}}},
        {"panel.flex", true, "Flex", 0, 100, 0, 2, {{2.6, "3"}}},
    };
    for (const SPublishedParam& row : rows)
        ExpectPublished(model, row);
}

TEST_F(CLayoutRig, AlignmentsAndIntegersTruncateTowardZeroAndSaturate)
{
    PublishAll(nullptr);
    struct SCase
    {
        const char* suffix;
        double written;
        int read;
    };
    // Toward zero means that -0.5 gives 0 and -3.5 gives -3, not the next lower number, and that
    // 2.99 gives 2. NaN gives 0, and 1e300 stops at the int limit of its sign. The rows share one
    // panel and their order counts: layout_type goes to INT_MAX and is back at 1 before the
    // offsets are written.
    const SCase cases[] = {
        {"h_align", 1.7, 1},          {"h_align", 2.99, 2},
        {"h_align", -0.5, 0},         {"internal_v_align", 1.9, 1},
        {"h_margin", 1e300, INT_MAX}, {"v_margin", -1e300, INT_MIN},
        {"spacing", std::nan(""), 0}, {"layout_type", 1e300, INT_MAX},
        {"layout_type", 1.5, 1},      {"min_height", 1e300, INT_MAX},
        // The offsets move the cell at once, laid out with the extreme
        // margins above.
        {"h_offset", 10.7, 10},       {"v_offset", -3.5, -3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.suffix) + " " + std::to_string(c.written));
        AppEngine::CParamFaces::Writable& param = Writable(c.suffix);
        param.SetValue(c.written);
        EXPECT_EQ(static_cast<double>(c.read), param.GetValue());
    }
    EXPECT_EQ(C2DVector(10, -3), panel.GetOffset()) << "each offset part keeps the other";
    // h_align was written three times and ended at 0, while v_align still has the 1 it was
    // published with.
    EXPECT_EQ(1, options->GetVAlign()) << "the options keep their other alignment";
}

TEST_F(CLayoutRig, WidthFollowsTheCellAndAnEqualWriteOnlyMakesItExplicit)
{
    PublishAll(nullptr);
    parent.EnableLayout(true);
    AppEngine::CParamFaces::Writable& width = Writable("width");
    CNotifications changes(width.GetValueChangedEvent());
    // The cell announces changes of its size, and the property notifies only with it, so writing
    // the present width is silent. Spacing, whose owner announces nothing, notifies even for an
    // equal value.
    width.SetValue(width.GetValue());
    EXPECT_EQ(0, changes.count);

    // Explicit: a size imposed later keeps the width.
    panel.SetSize(C2DSize(300, 40));
    EXPECT_EQ(width.GetValue(), panel.GetSize().width);

    width.SetValue(120.0);
    EXPECT_EQ(120, panel.GetSize().width);
    // At least one, because how many changes of size the cell announces on the way to 120 is left
    // open.
    EXPECT_GE(changes.count, 1);
}

TEST_F(CLayoutRig, LimitsChangeOneDimensionAndMinusOneLiftsIt)
{
    PublishAll(nullptr);
    // The minimum starts as 10 x 20 and the maximum as -1 x -1. Each write changes its own half of
    // the pair and has to keep the other: the width of 10 here, the height of -1 below.
    Writable("min_height").SetValue(-1.0);
    EXPECT_EQ(C2DSize(10, -1), panel.GetMinSize());
    Writable("max_width").SetValue(200.0);
    EXPECT_EQ(C2DSize(200, -1), panel.GetMaxSize());
}

TEST_F(CLayoutRig, PropertiesWithoutOwnerEventNotifyEveryWriteAndLayOutOnce)
{
    PublishAll(nullptr);
    parent.EnableLayout(true);
    AppEngine::CParamFaces::Writable& spacing = Writable("spacing");
    CNotifications changes(spacing.GetValueChangedEvent());
    // Noted after the layout is enabled, so that a layout caused by enabling it is not counted
    // with the writes.
    const int updates = panel.updates;
    spacing.SetValue(9.0);
    // The same 9 again: the property notifies a second time, but the panel lays out only for the
    // first write, which makes two notifications and one update.
    spacing.SetValue(9.0);
    EXPECT_EQ(2, changes.count);
    EXPECT_EQ(updates + 1, panel.updates);

    // A change by other means reaches no listener of the property.
    panel.SetSpacing(11);
    EXPECT_EQ(2, changes.count);

    AppEngine::CParamFaces::Writable& display = Writable("display");
    // 0.3 counts as on because it is not 0. The display was on already, so the 0 below is the
    // write that changes the panel.
    display.SetValue(0.3);
    EXPECT_TRUE(panel.GetDisplay());
    display.SetValue(0.0);
    EXPECT_FALSE(panel.GetDisplay());
}

TEST_F(CLayoutRig, PositionIsReadOnlyAndZeroBeforeTheFirstLayout)
{
    PublishAll(nullptr);
    AppEngine::CParamFaces::Const* position = FindParam(model, "panel.h_position");
    ASSERT_NE(nullptr, position);
    // The parent's layout is not enabled in this test, in contrast to the width and spacing tests,
    // so the position is still 0.
    EXPECT_EQ(0.0, position->GetValue());
    EXPECT_EQ(nullptr, FindWritableParam(model, "panel.h_position"));
}

TEST_F(CLayoutRig, OnlyRequiredIdsOfElementsWithAnIdArePublished)
{
    // Being required is not enough: table.layout_type is in the list and still not made, because
    // the table call passes no row or column that could offer it.
    model.GetRequiredObjects().AddId("panel.spacing");
    model.GetRequiredObjects().AddId("table.h_margin");
    model.GetRequiredObjects().AddId("table.layout_type");
    AppEngine::ISkinModelExposure* required = &model.GetRequiredObjects();
    AppEngine::SLayoutRanges ranges;
    EXPECT_TRUE(AppEngine::PublishLayoutCellProperties(model, required, "panel", panel, &panel, &panel, ranges));
    EXPECT_TRUE(AppEngine::PublishLayoutCellProperties(model, required, "", panel, &panel, &panel, ranges));
    EXPECT_TRUE(AppEngine::PublishLayoutCellProperties(model, required, nullptr, panel, &panel, &panel, ranges));
    // A table is a cell with children but not a row or column.
    EXPECT_TRUE(AppEngine::PublishLayoutCellProperties(model, required, "table", panel, &panel, nullptr, ranges));
    EXPECT_NE(nullptr, FindParam(model, "panel.spacing"));
    EXPECT_EQ(nullptr, FindParam(model, "panel.width"));
    EXPECT_NE(nullptr, FindParam(model, "table.h_margin"));
    EXPECT_EQ(nullptr, FindParam(model, "table.layout_type"));
    EXPECT_EQ(nullptr, FindParam(model, ".spacing"));
}

TEST_F(CLayoutRig, DisconnectedPropertiesReadTheirPublishedValue)
{
    PublishAll(nullptr);
    AppEngine::CParamFaces::Writable& spacing = Writable("spacing");
    // The object stays in the model and only loses its panel, so the reference taken above can
    // still be used.
    model.DisconnectAll();
    panel.SetSpacing(30);
    // 5 was published, 30 is what the panel has now and 7 is written last. The read gives the 5
    // and the write leaves the 30, so neither direction reaches the panel.
    EXPECT_EQ(5.0, spacing.GetValue());
    spacing.SetValue(7.0);
    EXPECT_EQ(30, panel.GetSpacing());
}

} // namespace

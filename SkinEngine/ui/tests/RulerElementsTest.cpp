// The ruler and the colour scale: the margin and centring along the
// ruler's own direction, the orientation words, the label colour and
// height, the sizes and free sides, the description bound in the link pass
// and given back at close, and a whole skin's colour scale drawn from its
// low to its high colour.

#include "SkinEngine/ui/tests/support/BoundElements.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/widgets/ColorScale.h"
#include "gui/widgets/Ruler.h"

#include <iterator>
#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using namespace Tavrel::DataModel::GUIWidgets;

namespace {

// Only the address of this parameter's description matters to the test that parses it; its range
// of 0 to 10 and default of 5 are not checked there.
const char kModel[] = "<MODEL><PARAM id=\"p\" min=\"0\" max=\"10\" default=\"5\"/></MODEL>";

class RulerElementsTest : public CBoundElementsTest
{
};

TEST_F(RulerElementsTest, OnlyTheMarginAndCentringAlongTheRulersDirectionCount)
{
    struct SCase
    {
        const char* attributes;
        bool vertical;
        int margin;
        bool centred;
    };
    // The attribute for the ruler's own direction beats the plain margin, the one for the other
    // direction is ignored, and with neither the margin is 0. For a vertical ruler, margin 4 with
    // v_margin 10 gives 10, while margin 4 with h_margin 10 gives 4. Centring follows the same
    // rule: text_v_align counts only when vertical, text_h_align only when horizontal.
    const SCase cases[] = {
        {" orientation=\"vertical\" margin=\"4\" v_margin=\"10\"", true, 10, false},
        {" orientation=\"vertical\" h_margin=\"10\"", true, 0, false},
        {" orientation=\"vertical\" margin=\"4\" h_margin=\"10\"", true, 4, false},
        {" orientation=\"vertical\" text_v_align=\"center\"", true, 0, true},
        {" orientation=\"vertical\" text_h_align=\"center\"", true, 0, false},
        {" margin=\"4\" h_margin=\"6\" v_margin=\"10\"", false, 6, false},
        {" v_margin=\"10\" text_h_align=\"center\"", false, 0, true},
        {" margin=\"3\" text_v_align=\"center\"", false, 3, false},
        // The words are exact.
        {" orientation=\"Vertical\" margin=\"4\" v_margin=\"10\"", false, 4, false},
        {" text_h_align=\"Center\"", false, 0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // The attributes are spliced in right after the tag name, so each row has to begin with a
        // space.
        auto* ruler = Place<CGUIRuler>(std::string("<RULER") + c.attributes + "/>");
        ASSERT_NE(nullptr, ruler);
        EXPECT_EQ(c.vertical, ruler->GetRulerGraphics().IsVertical());
        EXPECT_EQ(c.margin, ruler->GetRulerGraphics().GetMargin());
        EXPECT_EQ(c.centred, ruler->GetRulerGraphics().IsTextCentered());
    }
}

TEST_F(RulerElementsTest, ARulerIsOneLabelHighWithAFreeWidthOnlyWhenNoneIsGiven)
{
    struct SCase
    {
        const char* attributes;
        bool fitWidth;
        int width;
    };
    // A width of -1 reads like no width at all: the look keeps a width of 0 and the cell stays
    // free to grow sideways.
    const SCase cases[] = {{"", true, 0}, {" width=\"120\"", false, 120}, {" width=\"-1\"", true, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        auto* ruler = Place<CGUIRuler>(std::string("<ROW><RULER font_size=\"14\"") + c.attributes + "/></ROW>");
        ASSERT_NE(nullptr, ruler);
        CGUIRulerGraphics& look = ruler->GetRulerGraphics();
        // The expected height is measured with the ruler's own text drawer, so the test does not
        // depend on the metrics of the font that a machine supplies.
        const int line = look.GetTextDrawer().MeasureText(0, nullptr).height;
        // A line height of 0 would let the size comparison below pass for a ruler that has no
        // height.
        ASSERT_GT(line, 0);
        EXPECT_EQ(Core::C2DSize(c.width, line), look.GetSize());
        EXPECT_EQ(14, look.GetTextDrawer().GetFont().GetDescription().GetSize()) << "the font of the text scope";
        Layout::CGroupLayoutCell* cell = PlacedCell();
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(c.fitWidth, cell->GetFitWidth());
        EXPECT_FALSE(cell->GetFitHeight()) << "never a free height";
        EXPECT_FALSE(ruler->IsMouseSensitive());
    }
    // A given height replaces the label's.
    auto* tall = Place<CGUIRuler>("<RULER height=\"40\"/>");
    ASSERT_NE(nullptr, tall);
    EXPECT_EQ(40, tall->GetRulerGraphics().GetSize().height);
}

TEST_F(RulerElementsTest, TheLabelsTakeTheTextColourUnlessTheRulerHasItsOwn)
{
    struct SCase
    {
        const char* element;
        Graphics::CColor color;
    };
    // The nearest colour wins: the ruler's color, then its own text_color, then the text_color of
    // the element around it. In the last row "red" is not read as a colour, so the label keeps the
    // blue of text_color instead of failing the parse.
    const SCase cases[] = {
        {"<COLUMN text_color=\"#00FF00\"><RULER/></COLUMN>", Graphics::CColor(0, 255, 0)},
        {"<COLUMN><RULER text_color=\"#0000FF\"/></COLUMN>", Graphics::CColor(0, 0, 255)},
        {"<COLUMN><RULER text_color=\"#0000FF\" color=\"#FF0000\"/></COLUMN>", Graphics::CColor(255, 0, 0)},
        {"<COLUMN><RULER text_color=\"#0000FF\" color=\"red\"/></COLUMN>", Graphics::CColor(0, 0, 255)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(builder->Parse(c.element));
        // The ruler is a light widget, so the cell holds an adapter and the ruler itself is the
        // adapter's root; each cast is checked before the next step uses it.
        auto* cell = dynamic_cast<GUI::CWidgetLayoutCell*>(PlacedCell());
        ASSERT_NE(nullptr, cell);
        auto* adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(cell->GetWidget());
        ASSERT_NE(nullptr, adapter);
        auto* ruler = dynamic_cast<CGUIRuler*>(adapter->GetRootWidget());
        ASSERT_NE(nullptr, ruler);
        EXPECT_EQ(c.color, ruler->GetRulerGraphics().GetTextDrawer().GetTextColor());
    }
}

TEST_F(RulerElementsTest, BothElementsFollowTheNamedDescriptionUntilTheSkinCloses)
{
    // A parameter's description is its derived object ".info".
    Require("p.info");
    // A derived object such as the zoom is published when something has asked for it, so this has
    // to come before the parse for the lookup of r.zoom below to succeed.
    Require("r.zoom");
    ASSERT_TRUE(builder->Parse(("<COLUMN>" + std::string(kModel) +
                                "<RULER id=\"r\" param_info_id=\"p.info\" positions_count=\"3\" zoom=\"2\"/>"
                                "<COLOR_SCALE param_info_id=\"p.info\" reverse=\"true\"/></COLUMN>")
                                   .c_str()));
    auto* column = dynamic_cast<Layout::CGroupLayoutCell*>(Handler().GetTopLevelCells().back());
    ASSERT_NE(nullptr, column);
    // The helper below advances through the entries without a range check, so the count has to be
    // settled first.
    ASSERT_EQ(2u, column->GetEntries().size());
    // Goes from the entry to its cell, the adapter and the root widget, and yields null as soon as
    // a cast fails, so that the assertions on the results report it.
    const auto hosted = [column](std::size_t index) {
        auto entry = column->GetEntries().begin();
        std::advance(entry, index);
        auto* cell = dynamic_cast<GUI::CWidgetLayoutCell*>(entry->cell);
        auto* adapter = cell != nullptr ? dynamic_cast<GUI::CLightWidgetAdapter*>(cell->GetWidget()) : nullptr;
        return adapter != nullptr ? adapter->GetRootWidget() : nullptr;
    };
    auto* ruler = dynamic_cast<CGUIRuler*>(hosted(0));
    auto* scale = dynamic_cast<CGUIColorScaleViewer*>(hosted(1));
    ASSERT_NE(nullptr, ruler);
    ASSERT_NE(nullptr, scale);
    // Descriptions are compared by address throughout, which tells the model's placeholder from a
    // real description even if their contents were alike.
    const DataModel::Objects::IConstParamInfo* placeholder = &Model().GetMissingParam().GetInfo();
    EXPECT_EQ(placeholder, &ruler->GetMapping().GetParamInfo()) << "before the link pass";

    // The end of the skin runs the link pass, which resolves param_info_id. Up to here the ruler's
    // mapping rests on the placeholder, so an element may name a description that does not exist
    // yet.
    ASSERT_TRUE(Handler().OnSkinEnd());
    const DataModel::Objects::IConstParamInfo* info = GetDictionaryObject<DataModel::Objects::IConstParamInfo>(
        Model().GetObjectsDictionary(), "p.info", false);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(info, &ruler->GetMapping().GetParamInfo());
    EXPECT_EQ(info, &scale->GetMapping().GetParamInfo());
    EXPECT_EQ(3, ruler->GetMapping().GetPositionsCount());
    EXPECT_TRUE(scale->GetMapping().IsReverse());
    CParamFaces::Writable* zoom = ModelTests::FindWritableParam(Model(), "r.zoom");
    ASSERT_NE(nullptr, zoom);
    // The zoom attribute is the starting value of the published parameter, which is writable.
    EXPECT_EQ(2.0, zoom->GetValue());

    // Disconnecting puts both mappings back on the placeholder, so neither element goes on
    // referring to the parameter's description.
    skin->Disconnect();
    EXPECT_EQ(placeholder, &ruler->GetMapping().GetParamInfo());
    EXPECT_EQ(placeholder, &scale->GetMapping().GetParamInfo());
}

TEST_F(RulerElementsTest, ADescriptionThatIsNotThereFailsTheLinkAndLeavesThePlaceholder)
{
    // Two bad attributes fail at different moments. The format is refused while parsing, with one
    // warning and a successful parse; the unknown id goes unnoticed until the link pass, which
    // then returns false.
    ASSERT_TRUE(builder->Parse("<COLUMN><RULER param_info_id=\"nothing\" value_format=\"1s%n\"/></COLUMN>"))
        << "a refused format only warns";
    EXPECT_EQ(1, static_cast<int>(log.GetCount(Core::IMessageLog::kWarning)));
    auto* ruler = dynamic_cast<CGUIRuler*>(Handler().GetLastClosedHost().lightWidget);
    ASSERT_NE(nullptr, ruler);
    EXPECT_FALSE(Handler().OnSkinEnd());
    // Exactly one error is expected, so the failed lookup must not be reported twice.
    EXPECT_EQ(1, CountMessages(Core::IMessageLog::kError, "nothing: Unknown identifier (object does not exist)."));
    EXPECT_EQ(&Model().GetMissingParam().GetInfo(), &ruler->GetMapping().GetParamInfo());
}

TEST_F(RulerElementsTest, AColourScaleIsHorizontalAndFreeUnlessTold)
{
    struct SCase
    {
        const char* attributes;
        Core::C2DSize size;
        bool fitWidth;
        bool fitHeight;
        int vertical;
    };
    // Each side is judged by itself: a given side is fixed and a missing one has size 0 and a free
    // cell. Orientation does not swap them, so height 8 on a vertical scale still gives 0 by 8. In
    // the last row "Vertical" is not the exact word, and the scale stays horizontal.
    const SCase cases[] = {
        {"", Core::C2DSize(0, 0), true, true, 0},
        {" width=\"50\"", Core::C2DSize(50, 0), false, true, 0},
        {" height=\"8\" orientation=\"vertical\"", Core::C2DSize(0, 8), true, false, 1},
        {" width=\"50\" height=\"8\" orientation=\"Vertical\"", Core::C2DSize(50, 8), false, false, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        auto* scale = Place<CGUIColorScaleViewer>(std::string("<ROW><COLOR_SCALE") + c.attributes + "/></ROW>");
        ASSERT_NE(nullptr, scale);
        EXPECT_EQ(c.size, scale->GetScaleGraphics().GetSize());
        EXPECT_EQ(c.vertical, scale->GetScaleGraphics().GetVertical());
        Layout::CGroupLayoutCell* cell = PlacedCell();
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(c.fitWidth, cell->GetFitWidth());
        EXPECT_EQ(c.fitHeight, cell->GetFitHeight());
        EXPECT_FALSE(scale->IsMouseSensitive());
    }
}

// A whole skin: the colour scale over a stepped parameter, its ends in the
// low and high colours.
class RulerSkinTest : public CFixtureSkinTest
{
};

TEST_F(RulerSkinTest, AColourScaleRunsFromItsLowToItsHighColour)
{
    // The two scales are sampled at y 5 and y 15, in the upper and lower half of the 20 rows.
    ASSERT_TRUE(Open("rulers/color_scales.xml", Core::C2DSize(100, 20)));
    Display();
    // Bare: black to white. Given: red to blue, through the hue circle.
    EXPECT_EQ(Opaque(0, 0, 0), Pixel(2, 5));
    EXPECT_EQ(Opaque(255, 255, 255), Pixel(97, 5));
    EXPECT_EQ(Opaque(255, 0, 0), Pixel(2, 15));
    EXPECT_EQ(Opaque(0, 0, 255), Pixel(97, 15));
}

} // namespace

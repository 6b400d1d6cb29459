// The value texts: word breaking and the size of a text without a width,
// the value format, the state colours of the text control and how they
// default to each other, the text control's drag settings, the edit box,
// and a drag over a whole skin's text control.

#include "SkinEngine/ui/tests/support/BoundElements.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "gui/widgets/ParamTextWidgets.h"
#include "gui/widgets/SysEditBoxes.h"

#include <algorithm>
#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using namespace Tavrel::DataModel::GUIWidgets;

namespace {

// The default 0.25 prints differently under each format used below: two decimals give 0.25, three
// give 0.250, and a text whose format was refused shows 0.2. The range leaves room for the 888 and
// 500 that other tests write.
const char kModel[] = "<MODEL><PARAM id=\"p\" min=\"0\" max=\"1000\" default=\"0.25\"/></MODEL>";

class ParamTextElementsTest : public CBoundElementsTest
{
protected:
    // Hides the base class's template of the same name and fills in the model and the required id,
    // so a test passes just its element. The call inside has to name CBoundElementsTest, as an
    // unqualified Build would find this template again.
    template <class Widget>
    Widget* Build(const std::string& element)
    {
        return CBoundElementsTest::Build<Widget>(kModel, element, {"p"});
    }
};

TEST_F(ParamTextElementsTest, AValueTextWithoutWidthNeverBreaksWordsAndFollowsItsText)
{
    struct SCase
    {
        const char* attributes;
        bool wordBreak;
        bool autoWidth;
    };
    // Word breaking takes hold only together with a real width: a width of -1 counts as none, so
    // word_break="true" is dropped there just as without the attribute. With a width of 80 the
    // flag follows word_break alone.
    const SCase cases[] = {
        {" word_break=\"true\"", false, true},
        {" word_break=\"true\" width=\"-1\"", false, true},
        {" word_break=\"true\" width=\"80\"", true, false},
        {" width=\"80\"", false, false},
    };
    // Both value texts size themselves alike; the control's look follows its
    // drawer.
    for (const char* element : {"PARAM_TEXT", "PARAM_TEXT_CONTROL"})
    {
        for (const SCase& c : cases)
        {
            const std::string text = std::string("<ROW><") + element + c.attributes + " height=\"15\"/></ROW>";
            SCOPED_TRACE(text);
            GUI::ILightWidget* widget = Place<GUI::ILightWidget>(text);
            Graphics::CTextDrawer* drawer = nullptr;
            if (auto* plain = dynamic_cast<CGUIParamTextWidget*>(widget))
                drawer = &plain->GetTextDrawer();
            else if (auto* control = dynamic_cast<CGUIParamTextControl*>(widget))
                drawer = &control->GetTextDrawer();
            ASSERT_NE(nullptr, drawer);
            EXPECT_EQ(c.wordBreak, (drawer->GetTextSettings().flags & Graphics::CTextSettings::kWordBreak) != 0);
            // The automatic width is compared with what the drawer itself measures for its text,
            // so no pixel count tied to one font is needed. The height is 15 in each case, from
            // the attribute.
            const Core::C2DSize size(c.autoWidth ? drawer->MeasureText(0, nullptr).width : 80, 15);
            EXPECT_EQ(size, drawer->GetSize());
            EXPECT_EQ(size, widget->GetGraphics()->GetSize());
            Layout::CGroupLayoutCell* cell = PlacedCell();
            ASSERT_NE(nullptr, cell);
            EXPECT_FALSE(cell->GetFitWidth()) << "no free side";
            EXPECT_FALSE(cell->GetFitHeight());
        }
    }
}

TEST_F(ParamTextElementsTest, ABoundValueTextWidensWithALongerText)
{
    auto* text = Build<CGUIParamTextWidget>("<PARAM_TEXT param_id=\"p\" word_break=\"true\"/>");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(ModelInfo("p"), InfoOf(text->GetTextViewer().GetParam()));
    const int before = text->GetTextDrawer().GetSize().width;
    // No layout or redraw call stands between this write and the check: the change of the
    // parameter alone has to resize the drawer. The old width was kept as a plain number because
    // the drawer's own size moves on.
    ModelTests::FindWritableParam(Model(), "p")->SetValue(888.0);
    EXPECT_GT(text->GetTextDrawer().GetSize().width, before);
    EXPECT_EQ(text->GetTextDrawer().MeasureText(0, nullptr).width, text->GetTextDrawer().GetSize().width);
    skin->Disconnect();
    EXPECT_EQ(Placeholder(), InfoOf(text->GetTextViewer().GetParam()));
}

TEST_F(ParamTextElementsTest, AValueFormatShapesTheTextAndARefusedOneOnlyWarns)
{
    struct SCase
    {
        const char* element;
        const char* text;
        int warnings;
    };
    // A refused format costs one warning and the requested look, nothing else: "1s%n" and "5d"
    // both leave the value shown as 0.2, the same fallback for the plain text and the control.
    const SCase cases[] = {
        {"<PARAM_TEXT param_id=\"p\" value_format=\".2\" content=\"{value}\"/>", "0.25", 0},
        {"<PARAM_TEXT param_id=\"p\" value_format=\"1s%n\" content=\"{value}\"/>", "0.2", 1},
        {"<PARAM_TEXT_CONTROL param_id=\"p\" value_format=\".3\" content=\"{value}\"/>", "0.250", 0},
        {"<PARAM_TEXT_CONTROL param_id=\"p\" value_format=\"5d\" content=\"{value}\"/>", "0.2", 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        log.Clear();
        // Each case starts from a closed skin and a new builder, and the log is emptied before
        // that, so the warnings counted at the end belong to this case alone.
        skin->Close();
        CBuilder& rig = AddBuilder();
        rig.handler->GetModelFactory().GetRequiredIds().AddId("p");
        EXPECT_TRUE(rig.Parse(("<COLUMN>" + std::string(kModel) + c.element + "</COLUMN>").c_str()))
            << "a refused format does not fail the element";
        EXPECT_TRUE(rig.handler->OnSkinEnd());
        GUI::ILightWidget* widget = rig.handler->GetLastClosedHost().lightWidget;
        const char* shown = nullptr;
        if (auto* text = dynamic_cast<CGUIParamTextWidget*>(widget))
            shown = text->GetTextViewer().GetValue();
        else if (auto* control = dynamic_cast<CGUIParamTextControl*>(widget))
            shown = control->GetTextViewer().GetValue();
        ASSERT_NE(nullptr, shown);
        EXPECT_STREQ(c.text, shown);
        EXPECT_EQ(c.warnings, static_cast<int>(log.GetCount(Core::IMessageLog::kWarning)));
    }
}

TEST_F(ParamTextElementsTest, EachLookOfATextControlDefaultsToTheColourBeforeIt)
{
    const Graphics::CColor text(0, 0, 255);
    const Graphics::CColor red(255, 0, 0);
    const Graphics::CColor green(0, 255, 0);
    const Graphics::CColor grey(128, 128, 128);
    struct SCase
    {
        const char* attributes;
        // In the order disabled, normal, focused, mouse over, pushed.
        Graphics::CColor looks[5];
    };
    // The chain runs pushed, focused, mouse over, normal: a look without a colour of its own takes
    // the next one in that order. With hover red and focus green, pushed therefore turns green,
    // not red. With hover alone, focused and pushed are both red. Disabled falls back to normal
    // directly.
    const SCase cases[] = {
        {"", {text, text, text, text, text}},
        {" text_color_hover=\"#FF0000\"", {text, text, red, red, red}},
        {" text_color_hover=\"#FF0000\" text_color_focus=\"#00FF00\"", {text, text, green, red, green}},
        {" text_color_pushed=\"#00FF00\"", {text, text, text, text, green}},
        // Hover does not follow the disabled look.
        {" text_color_disabled=\"#808080\"", {grey, text, text, text, text}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        auto* control =
            Place<CGUIParamTextControl>(std::string("<PARAM_TEXT_CONTROL text_color=\"#0000FF\"") + c.attributes + "/>");
        ASSERT_NE(nullptr, control);
        for (int state = 0; state < 5; ++state)
            EXPECT_EQ(c.looks[state], control->GetTextGraphics().GetStateTextColor(state)) << "look " << state;
        // The other colours must not leak into the resting control: even with red for hover or
        // grey for disabled, the drawer begins with the blue of text_color.
        EXPECT_EQ(text, control->GetTextDrawer().GetTextColor()) << "shown in its normal look";
    }
}

TEST_F(ParamTextElementsTest, ATextControlIsBoundLikeAKnobWithItsDragSettings)
{
    auto* control = Build<CGUIParamTextControl>(
        "<PARAM_TEXT_CONTROL param_id=\"p\" pixel_range=\"250\" orientation=\"horizontal\""
        " reset_modifier_key=\"ctrl\" fine_ratio=\"4\"/>");
    ASSERT_NE(nullptr, control);
    // One param_id feeds two bindings, the control that edits and the viewer that prints. Both
    // have to reach the same parameter, and both must let go of it on Disconnect.
    EXPECT_EQ(ModelInfo("p"), InfoOf(control->GetParamControl().GetParam()));
    EXPECT_EQ(ModelInfo("p"), InfoOf(control->GetTextViewer().GetParam()));
    EXPECT_EQ(250, control->GetMouseControl().GetPixelRange());
    EXPECT_TRUE(control->GetMouseControl().IsHorizontal());
    EXPECT_EQ(GUI::kModifierControl, control->GetMouseControl().GetResetModifierKey());
    EXPECT_EQ(4, control->GetParamControl().GetFineRatio());
    EXPECT_TRUE(control->IsMouseSensitive());
    skin->Disconnect();
    EXPECT_EQ(Placeholder(), InfoOf(control->GetParamControl().GetParam()));
    EXPECT_EQ(Placeholder(), InfoOf(control->GetTextViewer().GetParam()));

    struct SCase
    {
        const char* attributes;
        bool horizontal;
        GUI::EModifierKey reset;
    };
    // The attribute values are matched with exact case: "Horizontal" and "Ctrl" are not recognised
    // and leave the defaults, vertical and Alt.
    const SCase cases[] = {
        {"", false, GUI::kModifierAlt},
        {" orientation=\"Horizontal\" reset_modifier_key=\"Ctrl\"", false, GUI::kModifierAlt},
        {" orientation=\"vertical\"", false, GUI::kModifierAlt},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        auto* plain = Place<CGUIParamTextControl>(std::string("<PARAM_TEXT_CONTROL") + c.attributes + "/>");
        ASSERT_NE(nullptr, plain);
        EXPECT_EQ(c.horizontal, plain->GetMouseControl().IsHorizontal());
        EXPECT_EQ(c.reset, plain->GetMouseControl().GetResetModifierKey());
    }
}

TEST_F(ParamTextElementsTest, AValueTextTakesNoMouseUnlessTheSkinAsks)
{
    auto* text = Place<CGUIParamTextWidget>("<PARAM_TEXT/>");
    ASSERT_NE(nullptr, text);
    EXPECT_FALSE(text->IsMouseSensitive());
    text = Place<CGUIParamTextWidget>("<PARAM_TEXT mouse_sensitive=\"true\"/>");
    ASSERT_NE(nullptr, text);
    EXPECT_TRUE(text->IsMouseSensitive());
}

TEST_F(ParamTextElementsTest, AnEditBoxIsBoundAndItsEditsAreTheSkinsGestures)
{
    Require("p");
    ASSERT_TRUE(builder->Parse(("<COLUMN>" + std::string(kModel) +
                                "<PARAM_TEXT_EDIT_BOX param_id=\"p\" value_format=\".2\" content=\"{value}\"/></COLUMN>")
                                   .c_str()));
    // The box sits in a widget cell, not in the light widget slot that other tests read, so it is
    // reached through its cell.
    auto* cell = dynamic_cast<GUI::CWidgetLayoutCell*>(PlacedCell());
    ASSERT_NE(nullptr, cell);
    auto* box = dynamic_cast<CGUISysParamTextEditBox*>(cell->GetWidget());
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(Core::C2DSize(100, 20), cell->GetExplicitSize()) << "the native box's default size";
    ASSERT_TRUE(Handler().OnSkinEnd());
    EXPECT_STREQ("0.25", box->GetTextControl().GetValue());

    // Both counters listen to the skin, not to the box, and must exist before BeginCapture or they
    // would miss it. The whole edit counts as one begin and one end; the SetValue between them
    // adds none.
    GUI::Testing::CCounted begins(skin->GetBeginCaptureEvent());
    GUI::Testing::CCounted ends(skin->GetEndCaptureEvent());
    box->GetTextControl().BeginCapture();
    // The text is turned into a number on its way to the model: "500" arrives as 500.0, in the
    // parameter's own units and not as a fraction of its range.
    box->GetTextControl().SetValue("500");
    box->GetTextControl().EndCapture();
    EXPECT_EQ(500.0, ModelTests::FindParam(Model(), "p")->GetValue());
    EXPECT_EQ(1, begins.Count());
    EXPECT_EQ(1, ends.Count());
}

// A whole skin: a drag over its text control edits the parameter within
// one skin gesture.
class ParamTextSkinTest : public CFixtureSkinTest
{
};

TEST_F(ParamTextSkinTest, ADragOverTheTextControlEditsTheParameterWithinOneSkinGesture)
{
    ASSERT_TRUE(Open("param_texts/text_control.xml", Core::C2DSize(100, 40)));
    CParamFaces::Writable& p = Param("p");
    // One log takes the entries of the skin and the parameter together, so their order relative to
    // each other can be checked. It has to be watching before the drag starts.
    CGestureLog gestures;
    gestures.WatchCapture("skin", Skin());
    gestures.WatchCapture("p", p);
    gestures.WatchValue("p", p.GetValueChangedEvent());
    Input().Drag(50, 10, 50, 0);
    EXPECT_GT(p.GetValue(), 0.5) << "upwards raises the value";
    // The skin's gesture ends with the parameter's, in the same
    // notification.
    const std::vector<std::string>& entries = gestures.GetEntries();
    // std::min keeps the copied range inside the vector when fewer than three entries were logged,
    // so a broken gesture shows as a mismatch instead of a read past the end.
    EXPECT_EQ((std::vector<std::string>{"skin begin", "p begin", "p value"}),
              std::vector<std::string>(entries.begin(), entries.begin() + std::min<std::size_t>(3, entries.size())));
    EXPECT_EQ(1, std::count(entries.begin(), entries.end(), "skin end"));
    EXPECT_EQ(1, std::count(entries.begin(), entries.end(), "p end"));
    // Two begins, two ends and one value change make five; a second value notification within the
    // drag would fail here.
    EXPECT_EQ(5u, entries.size());
}

} // namespace

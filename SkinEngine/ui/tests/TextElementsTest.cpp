// The text elements: the static text or the bound string of TEXT, the size
// of a text with and without a width, the objects each element is bound to
// from the link pass until the skin closes, the style of tooltips, a
// tooltip outside any widget, and a whole skin whose tooltips tell the
// parameter's value text and the string's text.

#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "gui/LightWidgets.h"
#include "gui/Tooltip.h"
#include "gui/widgets/StringViewers.h"
#include "gui/widgets/SysEditBoxes.h"

#include <functional>
#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using DataModel::GUIWidgets::CGUIStringEditableViewer;
using DataModel::GUIWidgets::CGUIStringViewer;
using DataModel::GUIWidgets::CGUISysParamTooltip;
using DataModel::GUIWidgets::CGUISysStringEditBox;
using DataModel::GUIWidgets::CGUISysStringTooltip;
using GUI::LightWidgets::CTextLightWidget;

namespace {

// Parses text and tooltip elements beside a string "s" and a parameter "p", and checks what each
// shows, how large it is placed and which object it follows. A bound element goes through three
// stages: after Parse it follows the model's placeholder, OnSkinEnd links it to the real object,
// and Disconnect puts the placeholder back. Which object is followed is told by comparing the
// addresses of descriptions, not their texts. The last test opens a whole skin and asks the window
// for its tips as the system would.
const char* const kUnknown = ": Unknown identifier (object does not exist).";

// Most tests here take a new builder for each case, wrap the element with WithObjects and run
// OnSkinEnd before they look at anything that depends on the link.
class TextElementsTest : public CElementsTest
{
protected:
    void TearDown() override
    {
        // The elements are unbound while the model of the base fixture is still there to be
        // unbound from.
        skin->Close();
        CElementsTest::TearDown();
    }
    // A string "s" and a parameter "p" among the elements, as in a skin.
    static std::string WithObjects(const std::string& elements)
    {
        // The tested elements come after the two objects, so the last closed host or tooltip
        // belongs to the last of them. The surrounding column also gives their cells a parent that
        // lays them out.
        return "<COLUMN><STRING id=\"s\" default=\"From the model\"/><PARAM id=\"p\" max=\"10\" default=\"4\"/>" +
               elements + "</COLUMN>";
    }
    // A new handler set on the emptied skin, which builds "s" and "p".
    CBuilder& FreshBuilder()
    {
        // Emptying the skin comes first, so that "s" and "p" of the case before do not meet the
        // new ones with the same ids.
        skin->Close();
        CBuilder& rig = AddBuilder();
        // Both ids are marked as required before the caller parses; the tests then look the two
        // objects up by these ids.
        for (const char* id : {"s", "p"})
            rig.handler->GetModelFactory().GetRequiredIds().AddId(id);
        return rig;
    }
    // Gives the address of the description of the string in the dictionary, or null when the id
    // names no string. Tests compare it with what a widget follows.
    const DataModel::Objects::IConstStringInfo* StringInfo(const char* id)
    {
        auto* string =
            GetDictionaryObject<CStringFaces::Const>(Model().GetObjectsDictionary(), id, false);
        return string != nullptr ? &string->GetInfo() : nullptr;
    }
    // The cell of the element parsed last. Null stands for two cases, no cells at all and a last
    // cell that is no group, so callers check it before use.
    Layout::CGroupLayoutCell* TopCell()
    {
        const auto& cells = Handler().GetTopLevelCells();
        return cells.empty() ? nullptr : dynamic_cast<Layout::CGroupLayoutCell*>(cells.back());
    }
    int Errors(const std::string& text) const { return CountMessages(Core::IMessageLog::kError, text); }
};

TEST_F(TextElementsTest, ATextShowsItsValueUnlessANonEmptyStringIdBindsAString)
{
    struct SCase
    {
        const char* element;
        const char* shown; // null: bound to "s"
    };
    // An empty string_id counts as none and leaves the static text in place. A string_id that
    // names "s" wins over the value beside it.
    const SCase cases[] = {
        {"<TEXT string_id=\"\" value=\"Static\"/>", "Static"},
        {"<TEXT value=\"Static\"/>", "Static"},
        {"<TEXT/>", ""},
        {"<TEXT string_id=\"s\" value=\"Static\"/>", nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        CBuilder& rig = FreshBuilder();
        ASSERT_TRUE(rig.Parse(WithObjects(c.element).c_str()));
        // This is the link pass: before it, a bound viewer still shows the placeholder and not
        // "From the model".
        ASSERT_TRUE(rig.handler->OnSkinEnd());
        GUI::ILightWidget* widget = rig.handler->GetLastClosedHost().lightWidget;
        if (c.shown != nullptr)
        {
            // The class of the widget tells the two forms apart: static text makes a
            // CTextLightWidget, a bound one a CGUIStringViewer.
            auto* text = dynamic_cast<CTextLightWidget*>(widget);
            ASSERT_NE(nullptr, text);
            EXPECT_STREQ(c.shown, text->text.GetValue());
            EXPECT_FALSE(text->IsMouseSensitive());
            continue;
        }
        auto* viewer = dynamic_cast<CGUIStringViewer*>(widget);
        ASSERT_NE(nullptr, viewer);
        EXPECT_STREQ("From the model", viewer->GetStringViewer().GetValue());
        // Disconnecting unbinds the viewer but leaves it alive, so it can still be asked what it
        // follows.
        skin->Disconnect();
        EXPECT_EQ(&Model().GetMissingString().GetInfo(), &viewer->GetStringViewer().GetInfo()) << "closed";
    }
}

TEST_F(TextElementsTest, ATextWithoutWidthNeverBreaksWordsAndGrowsWithItsText)
{
    struct SCase
    {
        const char* attributes;
        bool wordBreak;
        bool widthFollows;
    };
    // Word breaking needs a width to break at. In the first row there is none, so word_break is
    // dropped and the text grows sideways; the third row has a width but did not ask for breaking.
    const SCase cases[] = {
        {"word_break=\"true\"", false, true},
        {"word_break=\"true\" width=\"50\"", true, false},
        {"width=\"50\" height=\"9\"", false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CBuilder& rig = FreshBuilder();
        ASSERT_TRUE(rig.Parse(WithObjects(std::string("<TEXT string_id=\"s\" ") + c.attributes + "/>").c_str()));
        ASSERT_TRUE(rig.handler->OnSkinEnd());
        auto* viewer = dynamic_cast<CGUIStringViewer*>(rig.handler->GetLastClosedHost().lightWidget);
        ASSERT_NE(nullptr, viewer);
        Graphics::CTextDrawer& drawer = viewer->GetTextDrawer();
        EXPECT_EQ(c.wordBreak, (drawer.GetTextSettings().flags & Graphics::CTextSettings::kWordBreak) != 0);

        // Taken after the link pass, so it is the size for "From the model". Only the string
        // changes between this and the second reading.
        const Core::C2DSize before = drawer.GetSize();
        auto* string = GetDictionaryObject<CStringFaces::Writable>(Model().GetObjectsDictionary(), "s", false);
        ASSERT_NE(nullptr, string);
        // The test makes no call to the viewer after this: the change has to reach the drawer
        // through the string's own notification.
        string->SetValue("A much longer text than the one before it");
        const Core::C2DSize after = drawer.GetSize();
        if (c.widthFollows)
        {
            EXPECT_GT(after.width, before.width);
        }
        else
        {
            // A fixed width stays as it is however long the text becomes, with word breaking or
            // without it.
            EXPECT_EQ(before.width, after.width);
        }
    }

    // The placed size: the measured text, with the given sides instead.
    ASSERT_TRUE(builder->Parse("<TEXT value=\"Gain\" width=\"50\" height=\"9\"/>"));
    Layout::CGroupLayoutCell* cell = TopCell();
    ASSERT_NE(nullptr, cell);
    EXPECT_FALSE(cell->GetFitWidth());
    EXPECT_FALSE(cell->GetFitHeight());
    EXPECT_EQ(Core::C2DSize(50, 9), cell->GetExplicitSize());
    // Kept from the first parse as a measuring tool: the next element has the same text, so
    // measuring this one gives the size expected for that one.
    auto* text = dynamic_cast<CTextLightWidget*>(Handler().GetLastClosedHost().lightWidget);
    ASSERT_NE(nullptr, text);
    ASSERT_TRUE(builder->Parse("<TEXT value=\"Gain\"/>"));
    cell = TopCell();
    ASSERT_NE(nullptr, cell);
    // A width of 0 stands for no limit, so this is the natural size of "Gain" and does not depend
    // on the 50 x 9 the first element was given.
    EXPECT_EQ(text->drawer.MeasureText(0, nullptr), cell->GetExplicitSize());
}

// A text bound to a string is linked after it is placed, and its string may
// change at any time: its cell keeps the size of the text in the sides the
// element leaves free.
TEST_F(TextElementsTest, ABoundTextIsPlacedAsLargeAsItsTextInTheSidesItLeavesFree)
{
    struct SCase
    {
        const char* element;
        bool widthFollows;
        bool heightFollows;
    };
    // The sides are independent: with only a width of 50 the height still follows the text, and
    // with both sides given the cell stays 50 x 9 for any string.
    const SCase cases[] = {
        {"<TEXT string_id=\"s\"/>", true, true},
        {"<TEXT string_id=\"s\" width=\"50\"/>", false, true},
        {"<TEXT string_id=\"s\" height=\"9\"/>", true, false},
        {"<TEXT string_id=\"s\" width=\"50\" height=\"9\"/>", false, false},
        {"<TEXT_FIELD string_id=\"s\"/>", true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        CBuilder& rig = FreshBuilder();
        ASSERT_TRUE(rig.Parse(WithObjects(c.element).c_str()));
        const auto& top = rig.handler->GetTopLevelCells();
        ASSERT_FALSE(top.empty());
        auto* column = dynamic_cast<Layout::CGroupLayoutCell*>(top.back());
        ASSERT_NE(nullptr, column);
        // STRING and PARAM add no cells to the column, which leaves the tested element's cell as
        // the only entry.
        ASSERT_EQ(1u, column->GetEntries().size());
        // Fetched before the link pass and kept, so the checks below show that this very cell is
        // resized and not replaced.
        Layout::ILayoutCell* cell = column->GetEntries().front().cell;
        // Links the string, then lays the skin out.
        ASSERT_TRUE(rig.handler->OnSkinEnd());
        ASSERT_TRUE(column->IsLayoutEnabled());
        GUI::ILightWidget* widget = rig.handler->GetLastClosedHost().lightWidget;
        auto* viewer = dynamic_cast<CGUIStringViewer*>(widget);
        auto* field = dynamic_cast<CGUIStringEditableViewer*>(widget);
        // Only one of the two casts can be expected to succeed: TEXT makes the viewer and
        // TEXT_FIELD the editable one. Both have a text drawer, which is all the rest needs.
        ASSERT_TRUE(viewer != nullptr || field != nullptr);
        Graphics::CTextDrawer& drawer = viewer != nullptr ? viewer->GetTextDrawer() : field->GetTextDrawer();
        // A function rather than a value, because it is called again after the string has changed
        // and must then measure the new text.
        const auto expected = [&]() {
            // With a fixed width the text is measured within 50, as its lines may depend on it.
            // The measured width can differ from 50, so the given side is put in afterwards, and
            // the same is done for a height of 9.
            Core::C2DSize size = drawer.MeasureText(c.widthFollows ? 0 : 50, nullptr);
            if (!c.widthFollows)
                size.width = 50;
            if (!c.heightFollows)
                size.height = 9;
            return size;
        };
        EXPECT_EQ(expected(), cell->GetSize()) << "the linked string's text";
        EXPECT_EQ(expected(), drawer.GetSize());

        auto* string = GetDictionaryObject<CStringFaces::Writable>(Model().GetObjectsDictionary(), "s", false);
        ASSERT_NE(nullptr, string);
        string->SetValue("Hello world, a much longer text than the one before it");
        // Nothing has asked for a new layout since SetValue, so the cell must have followed the
        // string by itself.
        EXPECT_EQ(expected(), cell->GetSize()) << "the new text";
        EXPECT_EQ(expected(), drawer.GetSize());
    }
}

TEST_F(TextElementsTest, EachElementIsBoundFromTheLinkPassUntilTheSkinCloses)
{
    struct SCase
    {
        // Each row brings its own way to reach the followed object, since the four elements share
        // no interface for it. The text elements are found through the last closed host, the
        // tooltips through the last tooltip.
        const char* element;
        // The object the element's widget follows: a string's or the
        // parameter's description.
        std::function<const void*(CSkinUIElementsHandler&)> follows;
        // Selects the pair of objects to compare with: the missing and real parameter, or the
        // missing and real string.
        bool parameter;
    };
    const SCase cases[] = {
        {"<TEXT_FIELD string_id=\"s\"/>",
         [](CSkinUIElementsHandler& h) -> const void* {
             auto* field = dynamic_cast<CGUIStringEditableViewer*>(h.GetLastClosedHost().lightWidget);
             // Null means that the element made another kind of widget. It equals neither the
             // placeholder nor the real object, so the comparison fails instead of crashing.
             return field != nullptr ? &field->GetStringControl().GetInfo() : nullptr;
         },
         false},
        {"<TEXT_EDIT_BOX string_id=\"s\"/>",
         [](CSkinUIElementsHandler& h) -> const void* {
             auto* box = dynamic_cast<CGUISysStringEditBox*>(h.GetLastClosedHost().widget);
             return box != nullptr ? &box->GetStringControl().GetInfo() : nullptr;
         },
         false},
        {"<TOOLTIP string_id=\"s\"/>",
         [](CSkinUIElementsHandler& h) -> const void* {
             auto* tip = dynamic_cast<CGUISysStringTooltip*>(h.GetLastTooltip());
             return tip != nullptr ? &tip->GetStringViewer().GetInfo() : nullptr;
         },
         false},
        {"<PARAM_TOOLTIP param_id=\"p\"/>",
         [](CSkinUIElementsHandler& h) -> const void* {
             auto* tip = dynamic_cast<CGUISysParamTooltip*>(h.GetLastTooltip());
             // The viewer hands out its parameter as a pointer, so this needs one more null check
             // than the strings do.
             return tip != nullptr && tip->GetTextViewer().GetParam() != nullptr
                        ? &tip->GetTextViewer().GetParam()->GetInfo()
                        : nullptr;
         },
         true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        CBuilder& rig = FreshBuilder();
        ASSERT_TRUE(rig.Parse(WithObjects(c.element).c_str()));
        // Both branches are cast to a plain address, because the descriptions of parameters and
        // strings are unrelated types and the conditional needs one type.
        const void* placeholder =
            c.parameter ? static_cast<const void*>(&Model().GetMissingParam().GetInfo())
                        : static_cast<const void*>(&Model().GetMissingString().GetInfo());
        EXPECT_EQ(placeholder, c.follows(*rig.handler)) << "the placeholder until the link pass";
        ASSERT_TRUE(rig.handler->OnSkinEnd());
        const void* bound = c.parameter ? static_cast<const void*>(&ModelTests::FindParam(Model(), "p")->GetInfo())
                                        : static_cast<const void*>(StringInfo("s"));
        // Address against address: an equal text in some other string would not pass.
        EXPECT_EQ(bound, c.follows(*rig.handler));
        skin->Disconnect();
        // Going back to the placeholder means that the widget no longer refers to the object of
        // the model it was bound to.
        EXPECT_EQ(placeholder, c.follows(*rig.handler)) << "closed";
    }
}

TEST_F(TextElementsTest, ATooltipWithAnEmptyStringIdIsTheStringFormNamingNothing)
{
    ASSERT_TRUE(builder->Parse("<TOOLTIP string_id=\"\" text=\"Static\"/>"));
    // Here the mere presence of string_id decides, unlike for TEXT, where an empty one gives the
    // static form.
    EXPECT_NE(nullptr, dynamic_cast<CGUISysStringTooltip*>(Handler().GetLastTooltip()));
    // An empty id finds no object, so the link pass fails and logs one unknown identifier.
    EXPECT_FALSE(Handler().OnSkinEnd());
    EXPECT_EQ(1, Errors(kUnknown));
    ASSERT_TRUE(builder->Parse("<TOOLTIP text=\"Static\"/>"));
    auto* plain = dynamic_cast<GUI::Widgets::CTooltip*>(Handler().GetLastTooltip());
    ASSERT_NE(nullptr, plain);
    EXPECT_STREQ("Static", plain->GetText());
}

TEST_F(TextElementsTest, OnlyTheExactWordBalloonMakesABalloonTip)
{
    struct SCase
    {
        const char* style;
        int expected;
    };
    // The second entry carries an attribute with it, so that the bound form of TOOLTIP is covered
    // too. No string "s" exists here, which does not matter because the link pass is not run.
    for (const char* element : {"TOOLTIP", "TOOLTIP string_id=\"s\"", "PARAM_TOOLTIP"})
    {
        // The null row leaves tip_style out altogether and must give the same plain style, 0, as a
        // word in the wrong case.
        for (const SCase& c : {SCase{"balloon", 1}, SCase{"Balloon", 0}, SCase{"BALLOON", 0}, SCase{nullptr, 0}})
        {
            std::string text = std::string("<") + element;
            if (c.style != nullptr)
                text += std::string(" tip_style=\"") + c.style + "\"";
            text += "/>";
            SCOPED_TRACE(text);
            EXPECT_TRUE(builder->Parse(text.c_str()));
            ASSERT_NE(nullptr, Handler().GetLastTooltip());
            EXPECT_EQ(c.expected, Handler().GetLastTooltip()->GetStyle());
        }
    }
}

TEST_F(TextElementsTest, ATooltipOutsideAnyWidgetAttachesToTheWindowWhenTheSkinOpens)
{
    GUI::Testing::CTestWindow* window = AddWindow();
    // The native window has to exist before the skin opens, because the tip is attached to it
    // then.
    ASSERT_TRUE(window->CreateNative(nullptr));
    window->SetSize(Core::C2DSize(100, 60));
    window->SetVisible(true);
    CSkinUIElementsHandler::CHandlerState state;
    state.rootHost.window = window;
    // Makes the window the root host, so a tooltip with no widget around it has something to
    // belong to.
    Handler().RestoreHandlerState(state);
    ASSERT_TRUE(builder->Parse("<COLUMN><TOOLTIP text=\"For the window\"/></COLUMN>"));
    // A tag of -1 marks a tip that is not attached yet.
    EXPECT_EQ(-1, Handler().GetLastTooltip()->GetTipTag()) << "not before the skin opens";
    ASSERT_TRUE(Handler().OnSkinEnd());
    EXPECT_NE(-1, Handler().GetLastTooltip()->GetTipTag());
    // The point lies inside the 100 x 60 window, where no widget stands, so only the tip of the
    // window itself can answer.
    const Platform::Testing::CToolTipAnswer answer = Platform::Testing::RequestToolTip(window->Native(), 20, 20);
    EXPECT_TRUE(answer.found);
    EXPECT_EQ("For the window", answer.text);

    // Without any host there is nothing to attach to; the element still
    // succeeds.
    CBuilder& alone = AddBuilder();
    EXPECT_TRUE(alone.Parse("<TOOLTIP text=\"Nowhere\"/>"));
    // With no host no command is queued either, so nothing would be attempted when the skin opens.
    EXPECT_EQ(0, alone.handler->GetOpenCommandCount());
}

// --- A whole skin ----------------------------------------------------------

class TooltipSkinTest : public CFixtureSkinTest
{
};

TEST_F(TooltipSkinTest, TheTipsTellTheParametersValueTextAndTheStringsText)
{
    ASSERT_TRUE(OpenFixture("texts/tooltips.xml"));
    // The two points belong to two different tips: (10, 10) to the parameter's and (45, 10) to the
    // string's.
    const Platform::Testing::CToolTipAnswer value = Platform::Testing::RequestToolTip(Window(), 10, 10);
    EXPECT_TRUE(value.answered);
    EXPECT_EQ("2.50 dB", value.text) << "the tip's own format";
    const Platform::Testing::CToolTipAnswer text = Platform::Testing::RequestToolTip(Window(), 45, 10);
    EXPECT_TRUE(text.answered);
    EXPECT_EQ("From the model", text.text);

    auto* gain = ModelTests::FindWritableParam(Model(), "gain");
    ASSERT_NE(nullptr, gain);
    gain->SetValue(7.0);
    // The tip is not touched after SetValue. Asking again is enough to get 7.0 as "7.00 dB", with
    // the same two decimals and unit.
    EXPECT_EQ("7.00 dB", Platform::Testing::RequestToolTip(Window(), 10, 10).text) << "read when asked";
}

} // namespace

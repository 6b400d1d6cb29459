// The native controls bound to a parameter: the style and size the
// elements give them, the link to the parameter, and whole skins whose
// list shows the parameter's texts and whose choice sets it.

#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "gui/widgets/SysParamControls.h"
#include "platform/testing/Events.h"

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;

namespace {

// Parses single checkbox and drop-down elements through the rig's builder and inspects the control
// and layout cell each leaves behind, then opens skins and works the controls with simulated
// clicks. The element tests read their result from the handler right after Parse, since the next
// element that closes replaces the last closed host. The skin tests go the whole way: a click
// reaches the control, the control sets its parameter, and the value is read back through the
// parameter.
class SystemControlElementsTest : public CElementsTest
{
protected:
    void TearDown() override
    {
        // Closed first, so that the base fixture is still set up while the skin lets go of its
        // controls.
        skin->Close();
        CElementsTest::TearDown();
    }
    GUI::IWidget* LastWidget() { return Handler().GetLastClosedHost().widget; }
};

TEST_F(SystemControlElementsTest, OnlyTrueMakesTheCheckBoxAPushButton)
{
    struct SCase
    {
        const char* element;
        bool pushButton;
    };
    // The last two rows show that the value is compared with the exact word: "yes" counts for no
    // more than an absent attribute.
    const SCase cases[] = {
        {"<SYSTEM_PARAM_CHECKBOX param_id=\"p\" button_style=\"true\"/>", true},
        {"<SYSTEM_PARAM_CHECKBOX param_id=\"p\" button_style=\"false\"/>", false},
        {"<SYSTEM_PARAM_CHECKBOX param_id=\"p\" button_style=\"yes\"/>", false},
        {"<SYSTEM_PARAM_CHECKBOX param_id=\"p\"/>", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(builder->Parse(c.element));
        auto* box = dynamic_cast<CGUISysParamCheckBox*>(LastWidget());
        ASSERT_NE(nullptr, box) << "the element's own host entry was closed last";
        EXPECT_EQ(c.pushButton, box->IsPushButtonStyle());
    }
}

TEST_F(SystemControlElementsTest, BothControlsWaitOnTheMissingParameterUntilTheLinkPass)
{
    for (const char* element : {"<SYSTEM_PARAM_CHECKBOX param_id=\"p\"/>", "<SYSTEM_PARAM_DROPDOWN_LIST param_id=\"p\"/>"})
    {
        SCOPED_TRACE(element);
        skin->Close();
        // Each element gets a handler of its own, so the failed link of the first cannot affect
        // the result of the second. Everything below must therefore ask this rig, not Handler().
        CBuilder& rig = AddBuilder();
        ASSERT_TRUE(rig.Parse(element));
        GUI::IWidget* widget = rig.handler->GetLastClosedHost().widget;
        ASSERT_NE(nullptr, widget);
        EXPECT_FALSE(rig.handler->OnSkinEnd()) << "no parameter p in the model";
        EXPECT_EQ(nullptr, rig.handler->GetCurrentLayoutCell()) << "the widget end popped the cell";
    }
}

TEST_F(SystemControlElementsTest, AGivenSideIsSetEvenWhenZeroAndAMissingOneKeepsTheControlsOwn)
{
    struct SCase
    {
        const char* attributes;
        int width;  // -1: the control's own
        int height; // -1: the control's own
    };
    // A negative side counts as given and is raised to zero: width -4 with height 30 becomes 0 x
    // 30. Only an absent attribute falls back to the control's size.
    const SCase cases[] = {
        {"", -1, -1},
        {" width=\"0\"", 0, -1},
        {" width=\"-4\" height=\"30\"", 0, 30},
        {" width=\"70\" height=\"0\"", 70, 0},
    };
    for (const char* element : {"SYSTEM_PARAM_CHECKBOX", "SYSTEM_PARAM_DROPDOWN_LIST"})
    {
        for (const SCase& c : cases)
        {
            const std::string text = std::string("<") + element + " param_id=\"p\"" + c.attributes + "/>";
            SCOPED_TRACE(text);
            ASSERT_TRUE(builder->Parse(text.c_str()));
            const auto& cells = Handler().GetTopLevelCells();
            ASSERT_FALSE(cells.empty());
            // The same builder parses every case, so the cell of the newest element is the one at
            // the back.
            auto* cell = dynamic_cast<Layout::CGroupLayoutCell*>(cells.back());
            ASSERT_NE(nullptr, cell) << "the control's own cell";
            GUI::IWidget* control = LastWidget();
            ASSERT_NE(nullptr, control);
            // Still the control's size even when the element gives a width of 0: at this point the
            // given sides stand in the cell, not in the control.
            const Core::C2DSize own = control->GetSize();
            EXPECT_GT(own.width, 0) << "a native control has a size of its own";
            EXPECT_FALSE(cell->GetFitWidth()) << "both sides are set";
            EXPECT_FALSE(cell->GetFitHeight());
            EXPECT_EQ(c.width == -1 ? own.width : c.width, cell->GetExplicitSize().width);
            EXPECT_EQ(c.height == -1 ? own.height : c.height, cell->GetExplicitSize().height);
        }
    }
}

// --- Whole skins -------------------------------------------------------------

// The control stands at the top left of the skin, at its given size.
class SystemControlSkinTest : public CFixtureSkinTest
{
};

TEST_F(SystemControlSkinTest, TheDropDownListsTheParametersTextsAndAChoiceSetsIt)
{
    ASSERT_TRUE(OpenFixture("system_controls/dropdown.xml"));
    CGestureLog gestures;
    gestures.WatchCapture("power", Param("power"));
    Platform::Testing::CMenuResponder menus;
    // The answer has to be ready before the click, because the click itself opens the list. Index
    // 1 is the second entry, "On ", which sets the parameter to 1.0.
    menus.Choose({1});
    Input().Click(45, 8);
    ASSERT_EQ(1u, menus.GetShown().size()) << "the click opened the list";
    // Each entry is the value text and the unit, which this parameter has
    // none of.
    EXPECT_EQ(std::vector<std::string>({"Off ", "On "}), menus.GetShown()[0]);
    EXPECT_EQ(1.0, Param("power").GetValue());
    // One choice makes exactly one gesture, a begin followed by an end.
    EXPECT_EQ(std::vector<std::string>({"power begin", "power end"}), gestures.GetEntries());

    // Back to the first entry through the parameter, then by a choice.
    Param("power").SetValue(0.0);
    // Without the reset to 0.0 just above, the parameter would already be 1.0 and this second
    // choice would prove nothing.
    menus.Choose({1});
    Input().Click(45, 8);
    EXPECT_EQ(1.0, Param("power").GetValue());
}

TEST_F(SystemControlSkinTest, AClickOnTheCheckBoxTogglesItsParameter)
{
    ASSERT_TRUE(OpenFixture("system_controls/checkbox.xml"));
    Input().Click(30, 10);
    EXPECT_EQ(1.0, Param("power").GetValue());
    // The same spot again: the first click took the value to 1.0, this one takes it back to 0.0.
    Input().Click(30, 10);
    EXPECT_EQ(0.0, Param("power").GetValue());
}

TEST_F(SystemControlSkinTest, AnIdThatNamesNoParameterFailsTheLoad)
{
    for (const char* element : {"SYSTEM_PARAM_CHECKBOX", "SYSTEM_PARAM_DROPDOWN_LIST"})
    {
        // An id that matches nothing and an absent id must fail alike.
        for (const char* attributes : {" param_id=\"nothing\"", ""})
        {
            SCOPED_TRACE(std::string(element) + attributes);
            const std::string text = std::string("<SKIN><") + element + attributes + "/></SKIN>";
            const std::string path = folder.Write("missing.xml", text);
            // A new widget for each turn, so a failed load leaves nothing behind for the next one.
            widget = std::make_unique<CGUISkinWidget>();
            widget->SetShowLoadingReport(false);
            widget->SetReportTarget(&report);
            EXPECT_FALSE(widget->Open(Content(), path.c_str(), true));
        }
    }
}

} // namespace

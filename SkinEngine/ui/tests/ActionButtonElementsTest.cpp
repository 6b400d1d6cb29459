// The action buttons: which id names their action, when a press runs it,
// the size of the invisible button, the pushed state they publish, the
// default button of a window, and a whole skin whose button runs a script
// action once per click, drawn from its state images.

#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "gui/DefaultButtonManager.h"
#include "gui/widgets/ActionButtons.h"
#include "gui/widgets/SystemButton.h"

#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;
using DataModel::GUIWidgets::CGUIImageActionButton;
using DataModel::GUIWidgets::CGUIInvisibleActionButton;
using DataModel::GUIWidgets::CGUISysActionButton;

namespace {

const char* const kUnknown = ": Unknown identifier (object does not exist).";

class ActionButtonElementsTest : public CElementsTest
{
protected:
    void TearDown() override
    {
        skin->Close();
        CElementsTest::TearDown();
    }
    CGUISysActionButton* LastSystem()
    {
        return dynamic_cast<CGUISysActionButton*>(Handler().GetLastClosedHost().widget);
    }
    Layout::CGroupLayoutCell* TopCell()
    {
        const auto& cells = Handler().GetTopLevelCells();
        return cells.empty() ? nullptr : dynamic_cast<Layout::CGroupLayoutCell*>(cells.back());
    }
    int Errors(const std::string& text) const { return CountMessages(Core::IMessageLog::kError, text); }

    // Two script actions, "a" and "b", among the elements as in a skin.
    static std::string WithActions(const std::string& element)
    {
        return "<COLUMN><ACTION type=\"Script\" id=\"a\" script=\"int x = 1;\"/>"
               "<ACTION type=\"Script\" id=\"b\" script=\"int y = 2;\"/>" +
               element + "</COLUMN>";
    }
};

TEST_F(ActionButtonElementsTest, ActionWinsOverActionIdAndAnUnnamedActionIsReportedAndStaysMissing)
{
    struct SCase
    {
        const char* attributes;
        const char* bound; // null: the missing action
        bool linked;
    };
    const SCase cases[] = {
        {"action=\"a\" action_id=\"b\"", "a", true},
        {"action_id=\"b\"", "b", true},
        // Present but empty still wins, and names nothing.
        {"action=\"\" action_id=\"b\"", nullptr, false},
        {"", nullptr, false},
    };
    for (const char* element : {"INVISIBLE_ACTION_BUTTON", "IMAGE_ACTION_BUTTON", "SYSTEM_ACTION_BUTTON"})
    {
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(element) + " " + c.attributes);
            skin->Close();
            log.Clear();
            CBuilder& rig = AddBuilder();
            for (const char* id : {"a", "b"})
                rig.handler->GetModelFactory().GetRequiredIds().AddId(id);
            ASSERT_TRUE(rig.Parse(WithActions(std::string("<") + element + " " + c.attributes + "/>").c_str()));
            EXPECT_EQ(c.linked, rig.handler->OnSkinEnd());
            EXPECT_EQ(c.linked ? 0 : 1, Errors(kUnknown));
            const CSkinUIElementsHandler::SHostEntry& last = rig.handler->GetLastClosedHost();
            const DataModel::Controls::CActionControl* control = nullptr;
            if (auto* invisible = dynamic_cast<CGUIInvisibleActionButton*>(last.lightWidget))
                control = &invisible->GetActionControl();
            else if (auto* image = dynamic_cast<CGUIImageActionButton*>(last.lightWidget))
                control = &image->GetActionControl();
            else if (auto* system = dynamic_cast<CGUISysActionButton*>(last.widget))
                control = &system->GetActionControl();
            ASSERT_NE(nullptr, control);
            const DataModel::Objects::IConstAction* expected =
                c.bound != nullptr ? GetDictionaryObject<DataModel::Objects::IConstAction>(
                                         Model().GetObjectsDictionary(), c.bound, false)
                                   : &Model().GetMissingAction();
            ASSERT_NE(nullptr, expected);
            EXPECT_EQ(expected, &control->GetAction());
            skin->Disconnect();
            EXPECT_EQ(&Model().GetMissingAction(), &control->GetAction()) << "closed: the placeholder again";
        }
    }
}

TEST_F(ActionButtonElementsTest, OnlyTheExactWordRunsTheActionAtThePress)
{
    struct SCase
    {
        const char* value;
        bool onPress;
    };
    for (const SCase& c : {SCase{"true", true}, SCase{"TRUE", false}, SCase{"1", false}, SCase{nullptr, false}})
    {
        for (const char* element : {"INVISIBLE_ACTION_BUTTON", "IMAGE_ACTION_BUTTON"})
        {
            SCOPED_TRACE(std::string(element) + " " + (c.value != nullptr ? c.value : "(absent)"));
            std::string text = std::string("<") + element;
            if (c.value != nullptr)
                text += std::string(" execute_on_mouse_down=\"") + c.value + "\"";
            ASSERT_TRUE(builder->Parse((text + "/>").c_str()));
            GUI::ILightWidget* widget = Handler().GetLastClosedHost().lightWidget;
            ASSERT_NE(nullptr, widget);
            if (auto* invisible = dynamic_cast<CGUIInvisibleActionButton*>(widget))
                EXPECT_EQ(c.onPress, invisible->GetUserControl().IsExecuteOnMouseDown());
            else if (auto* image = dynamic_cast<CGUIImageActionButton*>(widget))
                EXPECT_EQ(c.onPress, image->GetUserControl().IsExecuteOnMouseDown());
            else
                ADD_FAILURE() << "no button";
            EXPECT_TRUE(widget->IsMouseSensitive()) << "sensitive by default";
        }
    }
}

TEST_F(ActionButtonElementsTest, AnInvisibleButtonsGivenSideIsSetEvenWhenNegative)
{
    struct SCase
    {
        const char* element;
        bool fitWidth;
        bool fitHeight;
        int width;
        int height;
    };
    const SCase cases[] = {
        {"<INVISIBLE_ACTION_BUTTON/>", true, true, -1, -1},
        {"<INVISIBLE_ACTION_BUTTON width=\"-5\" height=\"12\"/>", false, false, 0, 12},
        {"<INVISIBLE_ACTION_BUTTON width=\"30\"/>", false, true, 30, 0},
        {"<INVISIBLE_ACTION_BUTTON width=\"-1\" height=\"-7\"/>", true, false, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(builder->Parse(c.element));
        Layout::CGroupLayoutCell* cell = TopCell();
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(c.fitWidth, cell->GetFitWidth());
        EXPECT_EQ(c.fitHeight, cell->GetFitHeight());
        if (c.width != -1)
        {
            EXPECT_EQ(c.width, cell->GetExplicitSize().width);
        }
        if (c.height != -1)
        {
            EXPECT_EQ(c.height, cell->GetExplicitSize().height);
        }
    }
}

TEST_F(ActionButtonElementsTest, OnlyAButtonWithAnIdPublishesItsPushedState)
{
    for (const char* element : {"INVISIBLE_ACTION_BUTTON", "IMAGE_ACTION_BUTTON"})
    {
        SCOPED_TRACE(element);
        skin->Close();
        CBuilder& rig = AddBuilder();
        for (const char* id : {"b.pushed", ".pushed", "pushed"})
            rig.handler->GetModelFactory().GetRequiredIds().AddId(id);
        EXPECT_TRUE(rig.Parse((std::string("<") + element + "/>").c_str())) << "no id still succeeds";
        for (const char* id : {"b.pushed", ".pushed", "pushed"})
            EXPECT_EQ(nullptr, ModelTests::FindParam(Model(), id)) << id;
        EXPECT_TRUE(rig.Parse((std::string("<") + element + " id=\"b\"/>").c_str()));
        EXPECT_NE(nullptr, ModelTests::FindParam(Model(), "b.pushed"));
        EXPECT_EQ(nullptr, ModelTests::FindWritableParam(Model(), "b.pushed"));
    }
}

TEST_F(ActionButtonElementsTest, ASystemButtonIsItsWindowsDefaultOnlyWhenAskedAndLeavesItWithTheSkin)
{
    struct SCase
    {
        const char* name;
        bool window;
        const char* attributes;
        bool isDefault;
    };
    const SCase cases[] = {
        {"a window, asked", true, "default_button=\"true\"", true},
        {"a window, not asked", true, "", false},
        {"a window, another word", true, "default_button=\"TRUE\"", false},
        {"no window, asked", false, "default_button=\"true\"", true},
        {"no window, not asked", false, "", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        skin->Close();
        CBuilder& rig = AddBuilder();
        GUI::Testing::CTestWindow* window = c.window ? AddWindow() : nullptr;
        CSkinUIElementsHandler::CHandlerState state;
        state.rootHost.window = window;
        rig.handler->RestoreHandlerState(state);
        ASSERT_TRUE(rig.Parse((std::string("<SYSTEM_ACTION_BUTTON ") + c.attributes + "/>").c_str()));
        CGUISysActionButton* button = dynamic_cast<CGUISysActionButton*>(rig.handler->GetLastClosedHost().widget);
        ASSERT_NE(nullptr, button);
        if (window != nullptr)
        {
            GUI::CDefaultButtonManager& buttons = *window->GetDefaultButtonManager();
            EXPECT_EQ(1, buttons.GetButtonCount()) << "registered: the focused button becomes the default";
            EXPECT_EQ(c.isDefault, buttons.GetDefaultButton() == button);
            EXPECT_EQ(c.isDefault, button->IsDefault());
            skin->Close();
            EXPECT_EQ(0, buttons.GetButtonCount()) << "the window outlives the skin's button";
            EXPECT_EQ(nullptr, buttons.GetDefaultButton());
        }
        else
            EXPECT_EQ(c.isDefault, button->IsDefault()) << "the default look of its own";
    }
}

TEST_F(ActionButtonElementsTest, ASystemButtonNotAskedBecomesItsWindowsDefaultWhenItTakesTheFocus)
{
    GUI::Testing::CTestWindow* window = AddWindow();
    ASSERT_TRUE(window->CreateNative(nullptr));
    window->SetSize(Core::C2DSize(200, 100));
    CSkinUIElementsHandler::CHandlerState state;
    state.rootHost.window = window;
    // In the window's content, as a skin's widget would be.
    state.rootHost.widget = window->GetContent();
    ASSERT_NE(nullptr, state.rootHost.widget);
    Handler().RestoreHandlerState(state);
    for (const char* id : {"a", "b"})
        Require(id);
    ASSERT_TRUE(builder->Parse(WithActions("<SYSTEM_ACTION_BUTTON action=\"a\"/>").c_str()));
    CGUISysActionButton* button = LastSystem();
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(Handler().OnSkinEnd());
    ASSERT_NE(nullptr, button->GetNativeHandle()) << "made in the window when the skin opened";
    EXPECT_EQ(nullptr, window->GetDefaultButtonManager()->GetDefaultButton());
    button->SetFocus(true);
    EXPECT_EQ(button, window->GetDefaultButtonManager()->GetDefaultButton());
    EXPECT_TRUE(button->IsDefault());
}

TEST_F(ActionButtonElementsTest, ASystemButtonTakesItsNativeSizeForASideNotGivenAndZeroForANegativeOne)
{
    struct SCase
    {
        const char* element;
        Core::C2DSize size;
    };
    const SCase cases[] = {
        {"<SYSTEM_ACTION_BUTTON/>", Core::C2DSize(80, 25)},
        {"<SYSTEM_ACTION_BUTTON width=\"120\"/>", Core::C2DSize(120, 25)},
        {"<SYSTEM_ACTION_BUTTON width=\"-3\" height=\"30\"/>", Core::C2DSize(0, 30)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(builder->Parse(c.element));
        Layout::CGroupLayoutCell* cell = TopCell();
        ASSERT_NE(nullptr, cell);
        EXPECT_FALSE(cell->GetFitWidth());
        EXPECT_FALSE(cell->GetFitHeight());
        EXPECT_EQ(c.size, cell->GetExplicitSize());
    }
}

// --- A whole skin ----------------------------------------------------------

class ActionButtonSkinTest : public CFixtureSkinTest
{
protected:
    void SetUp() override
    {
        CFixtureSkinTest::SetUp();
        WriteColouredPicture(Picture("button.png"), 20, 20, 200, 0, 0);
        WriteColouredPicture(Picture("button_pushed.png"), 20, 20, 0, 200, 0);
        ASSERT_TRUE(OpenFixture("action_buttons/buttons.xml"));
        count = ModelTests::FindParam(Model(), "count");
        ASSERT_NE(nullptr, count);
    }
    // The image button's area, then the invisible one's, side by side.
    int ImageX() const { return 10; }
    int InvisibleX() const { return 30; }

    CParamFaces::Const* count = nullptr;
};

TEST_F(ActionButtonSkinTest, AClickRunsTheScriptActionOnceAsOneGestureOfTheSkin)
{
    EXPECT_EQ(Opaque(200, 0, 0), Pixel(ImageX(), 10)) << "the normal image";
    GUI::Testing::CCounted begins(widget->GetSkinUI()->GetBeginCaptureEvent());
    GUI::Testing::CCounted ends(widget->GetSkinUI()->GetEndCaptureEvent());

    Input().MoveTo(ImageX(), 10);
    Input().Mouse(NSLeftMouseDown, ImageX(), 10);
    Display();
    EXPECT_EQ(Opaque(0, 200, 0), Pixel(ImageX(), 10)) << "the pushed image while held";
    EXPECT_EQ(0.0, count->GetValue()) << "nothing runs at the press";
    Input().Mouse(NSLeftMouseUp, ImageX(), 10);
    Display();
    EXPECT_EQ(1.0, count->GetValue());
    EXPECT_EQ(1, begins.Count());
    EXPECT_EQ(1, ends.Count());
    EXPECT_EQ(Opaque(200, 0, 0), Pixel(ImageX(), 10)) << "up again";
}

TEST_F(ActionButtonSkinTest, AnyWordButTrueKeepsTheRunAtTheRelease)
{
    // The invisible button says "TRUE".
    Input().MoveTo(InvisibleX(), 10);
    Input().Mouse(NSLeftMouseDown, InvisibleX(), 10);
    EXPECT_EQ(0.0, count->GetValue());
    Input().Mouse(NSLeftMouseUp, InvisibleX(), 10);
    EXPECT_EQ(1.0, count->GetValue());
    Input().Click(InvisibleX(), 10);
    EXPECT_EQ(2.0, count->GetValue()) << "once per click";
}

} // namespace

/*
 * Drives a modal drop-down dialog with injected clicks and keys and checks the returned flag, the
 * selected index, the layout and the focus. A test adds entries, creates the native window, hands
 * a script to the modal responder and then calls ShowModal, during which the script acts on the
 * open window. The order matters: entries added after creation are not listed, and the script has
 * to be in place before the modal run starts. A finished run leaves no native window, so a second
 * one needs CreateNative again.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/DropDownDialog.h"
#include "gui/macos/FrameWindow.h"
#include "gui/macos/Utilities.h"
#include "platform/appkit/Controls.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using Tavrel::Platform::Testing::CEventInjector;
using Tavrel::Platform::Testing::CMenuResponder;
using Tavrel::Platform::Testing::CModalResponder;

namespace {

class DropDownDialogTest : public Platform::Testing::CPlatformTest
{
protected:
    // Aims at the middle of the widget: one at x 20 that is 80 wide is clicked at 20 + 80 / 2 =
    // 60.
    static void Click(NSWindow* window, const IWidget& widget)
    {
        const Core::C2DPoint position = widget.GetNativePosition();
        const Core::C2DSize size = widget.GetSize();
        CEventInjector(window).Click(position.x + size.width / 2, position.y + size.height / 2);
    }

    CModalResponder modal;
    CMenuResponder menus;
};

} // namespace

TEST_F(DropDownDialogTest, TheAnswerIsTheButtonAndTheSelection)
{
    enum class EStep
    {
        kChooseThird,
        kOk,
        kCancel,
        kReturn,
        kEscape
    };
    // The index is checked even when the dialog was not confirmed: Cancel still reports the chosen
    // 2, while Escape reports -1. Confirming without a choice gives 0, the first entry, or -1 when
    // the list is empty.
    const struct
    {
        const char* name;
        int entries;
        std::vector<EStep> steps;
        bool confirmed;
        int index;
    } cases[] = {
        {"Ok without touching the list", 3, {EStep::kOk}, true, 0},
        {"the third, then Cancel", 3, {EStep::kChooseThird, EStep::kCancel}, false, 2},
        {"the third, then Ok", 3, {EStep::kChooseThird, EStep::kOk}, true, 2},
        {"Escape", 3, {EStep::kChooseThird, EStep::kEscape}, false, -1},
        {"Return is Ok", 3, {EStep::kReturn}, true, 0},
        {"no entries and Ok", 0, {EStep::kOk}, true, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dialogs::CDropDownDialog dialog;
        dialog.SetTitle("Choose");
        dialog.SetPrompt("Which plug-in?");
        const char* names[] = {"First", "Second", "Third"};
        for (int i = 0; i < c.entries; ++i)
            dialog.AddItem(names[i]);
        ASSERT_TRUE(dialog.CreateNative(nullptr));
        EXPECT_EQ(dialog.GetList().GetItemCount(), c.entries);
        EXPECT_STREQ(dialog.GetOkButton().GetTitle(), "Ok");
        EXPECT_STREQ(dialog.GetCancelButton().GetTitle(), "Cancel");

        // The lambda captures by reference, which holds because the dialog and the case both
        // outlive the ShowModal call below.
        modal.Run([&](NSWindow* window) {
            CEventInjector keys(window);
            for (EStep step : c.steps)
            {
                switch (step)
                {
                case EStep::kChooseThird:
                    // The menu's answer has to be ready before the click that opens the menu.
                    // Choices count from 0, so 2 is the third entry.
                    menus.Choose({2});
                    Click(window, dialog.GetList());
                    break;
                case EStep::kOk:
                    Click(window, dialog.GetOkButton());
                    break;
                case EStep::kCancel:
                    Click(window, dialog.GetCancelButton());
                    break;
                case EStep::kReturn:
                    keys.Key(u'\r');
                    break;
                case EStep::kEscape:
                    keys.Key(0x1B);
                    break;
                }
            }
        });
        // No case expects 99, so a match proves that ShowModal wrote the index, also when it is
        // -1.
        int index = 99;
        EXPECT_EQ(dialog.ShowModal(index), c.confirmed);
        EXPECT_EQ(index, c.index);
        EXPECT_FALSE(dialog.HasSystemObject());
    }
}

TEST_F(DropDownDialogTest, TheListSpansTheWindowLessFortyAndAWidePromptWidensTheWindow)
{
    const struct
    {
        const char* name;
        const char* prompt;
    } cases[] = {
        {"short prompt", "Pick:"},
        {"wide prompt", "Which of the plug-ins in this file should be inserted into the chain?"},
    };
    // Zero means that nothing has been measured yet. The short prompt must therefore stay first in
    // the table, as the wide one is compared with its width.
    int narrow = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dialogs::CDropDownDialog dialog;
        dialog.SetPrompt(c.prompt);
        dialog.AddItem("One");
        ASSERT_TRUE(dialog.CreateNative(nullptr));
        const int width = dialog.GetContent()->GetSize().width;
        // The list starts at 20 and ends 20 before the right edge, which makes the 40.
        EXPECT_EQ(dialog.GetList().GetSize().width, width - 40);
        EXPECT_EQ(dialog.GetList().GetNativePosition().x, 20);
        EXPECT_GE(width, 40 + 80 + 10 + 80) << "the buttons row fits";
        // The buttons sit at the right edge of the inner area, Ok first.
        const IWidget& cancel = dialog.GetCancelButton();
        EXPECT_EQ(cancel.GetNativePosition().x + cancel.GetSize().width, width - 20);
        EXPECT_LT(dialog.GetOkButton().GetNativePosition().x, cancel.GetNativePosition().x);
        if (narrow == 0)
            narrow = width;
        else
            EXPECT_GT(width, narrow);
        EXPECT_EQ(dialog.GetDefaultButtonManager()->GetDefaultButton(), &dialog.GetOkButton());
        EXPECT_TRUE(dialog.GetList().HasFocus());
    }
}

TEST_F(DropDownDialogTest, OnlyEntriesAddedBeforeTheWindowAreListedAndTheCloseBoxKeepsTheFlag)
{
    Dialogs::CDropDownDialog dialog;
    dialog.AddItem("a");
    // A null text still makes an entry: the count below is 2, from "a" and this one, without
    // "late".
    dialog.AddItem(nullptr);
    ASSERT_TRUE(dialog.CreateNative(nullptr));
    dialog.AddItem("late");
    EXPECT_EQ(dialog.GetList().GetItemCount(), 2);

    // Ok once, then a second run closed by the close box.
    modal.Run([&](NSWindow* window) { Click(window, dialog.GetOkButton()); });
    int index = 99;
    EXPECT_TRUE(dialog.ShowModal(index));
    // The first run destroyed the native window, so it is created again for the same dialog
    // object.
    ASSERT_TRUE(dialog.CreateNative(nullptr));
    modal.Run([](NSWindow* window) {
        Platform::Send<void>(window, "performClose:", static_cast<id>(nullptr));
    });
    // Closing by the close box resets the index to -1 but leaves the flag that Ok set in the first
    // run.
    EXPECT_TRUE(dialog.ShowModal(index)) << "the flag of the earlier run";
    EXPECT_EQ(index, -1);
}

TEST_F(DropDownDialogTest, ReturnIsOkAlsoInADialogWithAnOwnerWindow)
{
    // Declared before the dialog, so the owner window is destroyed after it.
    CFrameWindow owner;
    owner.SetSize(Core::C2DSize(300, 200));
    ASSERT_TRUE(owner.CreateNative(nullptr));
    Dialogs::CDropDownDialog dialog;
    dialog.AddItem("a");
    dialog.AddItem("b");
    ASSERT_TRUE(dialog.CreateInWindow(owner));
    modal.Run([](NSWindow* window) { CEventInjector(window).Key(u'\r'); });
    int index = 99;
    EXPECT_TRUE(dialog.ShowModal(index));
    EXPECT_EQ(index, 0);
}

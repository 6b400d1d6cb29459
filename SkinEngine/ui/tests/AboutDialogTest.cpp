// The about box: a utility panel titled after the product, whose content is
// the about skin with the product's texts as defines, and which closes from
// the skin's "CloseWindow" action once the action has returned.

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "SkinEngine/ui/AboutDialog.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using Tavrel::Platform::Testing::CEventInjector;
using Tavrel::Platform::Testing::CModalResponder;

namespace {

class AboutDialogTest : public Platform::Testing::CPlatformTest
{
protected:
    static std::string Fixture() { return std::string(TAVREL_UI_FIXTURES) + "/about/about.xml"; }

    static bool Create(CGUISkinAboutDialog& dialog)
    {
        dialog.GetSkinWidget().SetShowLoadingReport(false);
        dialog.SetSize(Core::C2DSize(60, 40));
        return dialog.CreateNative(nullptr);
    }

    CModalResponder modal;
};

TEST_F(AboutDialogTest, TheTitleIsAboutAndTheProductName)
{
    const struct
    {
        const char* name;
        const char* title;
    } cases[] = {
        {"", "About "},
        {"Flexible Distortion", "About Flexible Distortion"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGUISkinAboutDialog dialog(Fixture().c_str());
        dialog.SetProductInfo(DataModel::Objects::CProductInfo("Vendor", c.name, "2", "(c)", "text"));
        ASSERT_TRUE(Create(dialog));
        EXPECT_STREQ(c.title, dialog.GetTitle());
        EXPECT_TRUE(dialog.GetSkinWidget().IsLoaded());
    }
}

TEST_F(AboutDialogTest, TheProductsTextsReplaceTheOwnersDefinesOfTheSameName)
{
    CGUISkinAboutDialog dialog(Fixture().c_str());
    dialog.SetProductInfo(DataModel::Objects::CProductInfo("Vendor", "Product", "7", "(c)", "text"));
    dialog.DefineVariable("SOFTWARE_VERSION", "owner");
    ASSERT_TRUE(Create(dialog));
    ISkinModel& model = dialog.GetSkinWidget().GetSkinUI()->GetSkinModel();
    EXPECT_NE(nullptr, ModelTests::FindParam(model, "version_7"));
    EXPECT_EQ(nullptr, ModelTests::FindParam(model, "version_owner"));
}

TEST_F(AboutDialogTest, TheWindowTakesTheSkinsSize)
{
    CGUISkinAboutDialog dialog(Fixture().c_str());
    ASSERT_TRUE(Create(dialog));
    const Core::C2DSize skin = dialog.GetSkinWidget().GetSize();
    EXPECT_EQ(120, skin.width);
    EXPECT_EQ(50, skin.height);
    ASSERT_NE(nullptr, dialog.GetContent());
    EXPECT_EQ(skin.width, dialog.GetContent()->GetSize().width);
    EXPECT_EQ(skin.height, dialog.GetContent()->GetSize().height);
}

TEST_F(AboutDialogTest, CloseWindowAndEscapeEndTheModalRun)
{
    const struct
    {
        const char* name;
        bool escape;
    } cases[] = {
        {"a click on the skin's CloseWindow button", false},
        {"Escape", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGUISkinAboutDialog dialog(Fixture().c_str());
        ASSERT_TRUE(Create(dialog));
        bool openAfterAction = false;
        modal.Run([&](NSWindow* window) {
            Platform::Testing::DisplayWindow(window);
            CEventInjector input(window);
            if (c.escape)
                input.Key(0x1B);
            else
            {
                input.Click(20, 15);
                // The close waits until the action has returned.
                openAfterAction = dialog.GetNativeHandle() != nullptr;
            }
        });
        dialog.RunModal();
        EXPECT_EQ(nullptr, dialog.GetNativeHandle());
        EXPECT_EQ(!c.escape, openAfterAction);
    }
}

} // namespace

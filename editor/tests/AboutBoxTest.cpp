// The editor's about box on a real core: the product's about skin with the
// product's and the skin's texts, closed from the skin; the message that
// takes over without an about skin, with and without a product
// description; and an about skin that fails to load, which gives the
// message at once, without a window to run.

#include "editor/AudioPluginSkinGUI.h"

#include "SkinEngine/ui/AboutDialog.h"
#include "audio/plugin/FilePaths.h"
#include "editor/tests/support/PresetCommandsRig.h"
#include "gui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Tavrel {
namespace EditorTests {
namespace {

using Audio::Plugin::CAudioPluginSkinGUI;
using Audio::Plugin::Testing::WriteText;

// A skin without a name, author or comment, so the texts about the skin fall back or stay out.
const char* const kPlainSkin = "<SKIN><ROW width=\"120\" height=\"60\"/></SKIN>";

// The folders are made first, since opening a file for writing does not create them.
void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteText(path, text);
}

// A text shorter than the start does not match: "Ab" against "About" compares two characters with
// five and gives false.
bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The editor is handed to the plug-in definition and reached here through a plain pointer, which
// the tests never delete.
class AboutBoxTest : public CPresetCommandsTest
{
protected:
    void SetUp() override
    {
        CPresetCommandsTest::SetUp();
        editor = new CAudioPluginSkinGUI;
        // Without the loading report, the windows recorded by a test are those of the about box.
        editor->GetSkinWidget().SetShowLoadingReport(false);
        BuildWith(new Audio::Plugin::Testing::CTestFilter,
                  [&](Audio::Plugin::CAudioPluginDefinition& definition) { definition.gui = editor; });
    }
    void TearDown() override
    {
        // The plug-in goes before the base class takes down what it was built on.
        plugin.reset();
        CPresetCommandsTest::TearDown();
    }

    const Audio::Plugin::IAudioPluginDataPath& Paths() const { return config->GetFilePaths(); }
    // The skin is written to the default path before the editor opens and reads it. A failed
    // ASSERT leaves only this helper, not the calling test.
    void OpenEditor(const std::string& skin = kPlainSkin)
    {
        WriteFile(Paths().GetDefaultSkinFilePath(), skin);
        ASSERT_TRUE(editor->Open(Owner().GetNativeHandle()));
        Platform::Testing::Advance(100);
    }
    std::string ProductName() { return Core().GetConnections().GetProductInfo()->GetName(); }
    std::string ProductVersion() { return Core().GetConnections().GetProductInfo()->GetVersion(); }

    CAudioPluginSkinGUI* editor = nullptr;
};

// The shipped about skin names the product and its version and closes from
// its own button.
TEST_F(AboutBoxTest, TheProductsAboutSkinShowsTheProductAndClosesItself)
{
    // copy_file creates no folders, so the parent must exist first.
    std::filesystem::create_directories(std::filesystem::path(Paths().GetAboutFilePath()).parent_path());
    std::filesystem::copy_file(TAVREL_PRODUCT_ABOUT_SKIN, Paths().GetAboutFilePath());
    OpenEditor();
    std::string title;
    std::vector<std::string> defines;
    bool loaded = false;
    bool closedByItsButton = false;
    // The callback runs while DisplayAbout is inside its modal run. It gathers results in locals
    // that are checked after the dialog has ended; a failed ASSERT in it leaves only the callback.
    modals.Run([&](NSWindow* window) {
        auto* dialog = dynamic_cast<AppEngine::CGUISkinAboutDialog*>(GUI::GetWindowFromNativeWindow(window));
        ASSERT_NE(dialog, nullptr);
        title = dialog->GetTitle();
        loaded = dialog->GetSkinWidget().IsLoaded();
        const Containers::INamedAttributes& values =
            dialog->GetSkinWidget().GetUIFactory().GetHandler().GetModelFactory().GetDefines();
        // A missing define becomes "(none)", because a std::string must not be built from a null
        // pointer.
        for (const char* name :
             {"SOFTWARE_NAME", "SOFTWARE_VERSION", "SKIN_NAME", "SKIN_AUTHOR", "SKIN_ENGINE_VERSION"})
            defines.push_back(values.GetValue(name) != nullptr ? values.GetValue(name) : "(none)");
        // The close button lies centred at the bottom, inside the margin.
        const Core::C2DSize size = dialog->GetSkinWidget().GetSize();
        Platform::Testing::DisplayWindow(window);
        Platform::Testing::CEventInjector input(window);
        // The click lands 23 pixels above the bottom edge: in a dialog 200 high, at y 177.
        input.Click(size.width / 2, size.height - 12 - 11);
        Platform::Testing::Advance(100);
        // The window lookup comes first: when it finds nothing, the dialog pointer is not used
        // again.
        closedByItsButton = GUI::GetWindowFromNativeWindow(window) == nullptr || dialog->GetNativeHandle() == nullptr;
        // If the click left the dialog open, a key press is the second way out, so that the modal
        // run can end and the test can report the failure.
        if (!closedByItsButton)
            input.Key(0x1B);
    });
    editor->DisplayAbout();
    EXPECT_EQ(title, "About " + ProductName());
    EXPECT_TRUE(loaded);
    // The plain editor skin gives neither name nor author, hence "No Name" and "Unknown".
    EXPECT_EQ(defines, (std::vector<std::string>{ProductName(), ProductVersion(), "No Name", "Unknown", "2.3"}));
    EXPECT_TRUE(closedByItsButton);
    ASSERT_EQ(modals.GetShown().size(), 1u);
    EXPECT_FALSE(modals.GetShown()[0].isAlert);

    // The skin puts the product's texts on show.
    const std::string skin = Audio::Plugin::Testing::ReadText(TAVREL_PRODUCT_ABOUT_SKIN);
    // Loaded defines do not prove that they are displayed, so the skin's source is searched for
    // the places that use them.
    for (const char* name : {"$SOFTWARE_NAME$", "$SOFTWARE_VERSION$", "$SOFTWARE_COPYRIGHT$", "$SOFTWARE_COMMENT$",
                             "$SKIN_NAME$", "$SKIN_AUTHOR$", "$SKIN_ENGINE_VERSION$", "action=\"CloseWindow\""})
        EXPECT_TRUE(Holds(skin, name)) << name;
}

TEST_F(AboutBoxTest, WithoutAnAboutSkinAMessageTellsAboutTheProductAndTheSkin)
{
    // A copy of the core's table that differs only in the missing product.
    Audio::Plugin::CGUIConnections anonymous(Core().GetConnections());
    anonymous.productInfo = nullptr;
    const std::string named =
        "<SKIN name=\"Night\" author=\"Ada\" comment=\"Dark\"><ROW width=\"120\" height=\"60\"/></SKIN>";
    const struct
    {
        const char* name;
        bool product;
        std::string skin;
        std::string title;
        std::string start;
        std::vector<std::string> holds;
        std::vector<std::string> lacks;
    } cases[] = {
        {"the product", true, kPlainSkin, "About " + ProductName(), ProductName() + " (v" + ProductVersion() + ")\n",
         {"\nTUIML engine version: 2.3", "\nCopyright ", "Orvane Audio\nhttps://www.orvaneaudio.com"},
         {"\nSkin"}},
        {"no product description", false, kPlainSkin, "About This Plug-in", "This Plug-in\n",
         {"\nTUIML engine version: 2.3"},
         {"\nCopyright ", "\nSkin"}},
        {"a skin with its name, author and comment", true, named, "About " + ProductName(), ProductName(),
         {"\nSkin: Night\nSkin design: Ada\nSkin comment: Dark\nTUIML engine version: 2.3"},
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Closed before the connections and the skin file change, so that each case opens afresh
        // with its own pair.
        editor->Close();
        editor->SetConnections(c.product ? &Core().GetConnections() : &anonymous);
        OpenEditor(c.skin);
        // The recorded windows add up over the cases, so each case compares with the count before
        // it.
        const std::size_t before = modals.GetShown().size();
        // The answer is queued first, because DisplayAbout returns only after the alert is
        // answered.
        modals.PressButton(0);
        editor->DisplayAbout();
        ASSERT_EQ(modals.GetShown().size(), before + 1);
        const auto& shown = modals.GetShown().back();
        EXPECT_TRUE(shown.isAlert);
        EXPECT_EQ(shown.messageText, c.title);
        EXPECT_TRUE(StartsWith(shown.informativeText, c.start)) << shown.informativeText;
        // A part with several line breaks also checks that those lines follow one another directly
        // and in that order.
        for (const std::string& part : c.holds)
            EXPECT_TRUE(Holds(shown.informativeText, part)) << part << " in " << shown.informativeText;
        for (const std::string& part : c.lacks)
            EXPECT_FALSE(Holds(shown.informativeText, part)) << part << " in " << shown.informativeText;
    }
    // The local table ends with this test while the editor lives on until TearDown, so the editor
    // goes back to the core's table.
    editor->SetConnections(&Core().GetConnections());
}

// An about skin that does not load leaves no window to run: the message
// follows at once.
TEST_F(AboutBoxTest, AnAboutSkinThatFailsToLoadGivesTheMessageWithoutAWindow)
{
    // The ROW element is never closed, so the text is not well-formed XML and the skin cannot
    // load.
    WriteFile(Paths().GetAboutFilePath(), "<SKIN><ROW></SKIN>");
    OpenEditor();
    // The number of alerts is left open: answers are queued for four, and only the last one's
    // title is compared.
    for (int i = 0; i < 4; ++i)
        modals.PressButton(0);
    editor->DisplayAbout();
    std::vector<std::string> titles;
    for (const auto& shown : modals.GetShown())
    {
        EXPECT_TRUE(shown.isAlert) << "no window runs modally";
        titles.push_back(shown.messageText);
    }
    // Guards the back() below, which is undefined on an empty vector.
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "About " + ProductName());
}

} // namespace
} // namespace EditorTests
} // namespace Tavrel

// The window elements: the id of the content, the style flags of a window
// without switches, the font its text starts from, the scopes its end
// leaves, and a whole skin whose window opens, hides on close and shows
// again through the model.

#include "SkinEngine/ui/WindowController.h"
#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "SkinEngine/ui/tests/support/FixtureSkin.h"
#include "gui/GenericWindow.h"

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// Close, minimise, maximise, system menu and title bar.
const std::uint32_t kDefaultFlags = 0x01 | 0x02 | 0x04 | 0x10 | 0x20;

// Reads window elements through the base's builder and looks at what the handler recorded when the
// last scope closed. The skin outlives a single parse, so a test that needs an empty model has to
// close the skin itself.
class WindowElementsTest : public CElementsTest
{
protected:
    // Closes the skin while the builders and their handlers still exist; the base then destroys
    // the builders first and the skin after them.
    void TearDown() override
    {
        skin->Close();
        CElementsTest::TearDown();
    }
    // Null when the scope closed last was not a window's, so callers assert on the result before
    // using it.
    GUI::CGenericWindow* LastWindow()
    {
        return dynamic_cast<GUI::CGenericWindow*>(Handler().GetLastClosedHost().window);
    }
};

TEST_F(WindowElementsTest, AWindowsContentIsNamedByItsIdFollowedByContentAndWithoutIdNotAtAll)
{
    struct SCase
    {
        const char* element;
        const char* published; // null: nothing
    };
    const SCase cases[] = {
        {"<WINDOW id=\"w\"/>", "w.content.visible"},
        {"<WINDOW/>", nullptr},
        {"<WINDOW id=\"\"/>", nullptr},
        {"<TUIML_WINDOW id=\"w\"/>", "w.content.visible"},
        {"<TUIML_WINDOW/>", nullptr},
    };
    // With an empty id, simply joining id and suffix would give ".content.visible", and dropping
    // the dot as well would give "content.visible"; neither may appear.
    const std::vector<const char*> candidates = {"w.content.visible", ".content.visible", "content.visible"};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        // The first case publishes w.content.visible and the second expects it absent, so each
        // round needs the closed skin and a builder of its own.
        skin->Close();
        CBuilder& rig = AddBuilder();
        // The ids go to this round's handler, before it parses; Require would register them with
        // the fixture's first builder instead.
        for (const char* id : candidates)
            rig.handler->GetModelFactory().GetRequiredIds().AddId(id);
        ASSERT_TRUE(rig.Parse(c.element));
        // Every candidate is checked in every case, so a name published in addition to the
        // expected one fails too.
        for (const char* id : candidates)
        {
            const bool expected = c.published != nullptr && std::string(c.published) == id;
            EXPECT_EQ(expected, ModelTests::FindParam(Model(), id) != nullptr) << id;
        }
    }
}

TEST_F(WindowElementsTest, AWindowWithoutSwitchesHasOnlyTheFiveDefaultFlagsAndHidesOnClose)
{
    struct SCase
    {
        const char* element;
        std::uint32_t flags;
    };
    // Only the lower-case word "true" sets a switch: "TRUE", "yes" and "1" leave the defaults
    // 0x37. The three extra flags make 0xFF, and clearing close and minimise leaves 0x34.
    const SCase cases[] = {
        {"<WINDOW/>", kDefaultFlags},
        {"<WINDOW enable_resize=\"TRUE\" borderless=\"yes\" floating=\"1\"/>", kDefaultFlags},
        {"<WINDOW enable_resize=\"true\" borderless=\"true\" floating=\"true\"/>", kDefaultFlags | 0x80 | 0x08 | 0x40},
        {"<WINDOW enable_close=\"false\" enable_minimize=\"false\"/>", kDefaultFlags & ~0x03u},
        {"<TUIML_WINDOW/>", kDefaultFlags},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(builder->Parse(c.element));
        GUI::CGenericWindow* window = LastWindow();
        ASSERT_NE(nullptr, window) << "the last closed scope is the window's own";
        EXPECT_EQ(nullptr, Handler().GetLastClosedHost().widget);
        EXPECT_EQ(nullptr, Handler().GetLastClosedHost().lightWidget);
        EXPECT_EQ(c.flags, window->GetStyleFlags());
        EXPECT_TRUE(window->IsHideOnClose());
        EXPECT_NE(nullptr, Handler().GetLastWindowController());
        // With no window's controller on top, the handler itself is the open list. The cast yields
        // the address of that base, which may differ from the handler's own.
        EXPECT_EQ(&Handler().GetCurrentOpenList(), static_cast<ISkinWidgetOpenList*>(&Handler()))
            << "the window's controller was popped";
        EXPECT_EQ(nullptr, Handler().GetCurrentLayoutCell());
    }
}

TEST_F(WindowElementsTest, TextInsideAWindowStartsFromTheDefaultFontNotTheEnclosingOne)
{
    const int standard = Graphics::GetDefaultFontDescription().GetSize();
    ASSERT_TRUE(builder->Parse("<COLUMN font_size=\"40\" text_color=\"#00FF00\">"
                               "<WINDOW><PROBE/></WINDOW>"
                               "<WINDOW font_size=\"+2\"><PROBE/></WINDOW>"
                               "<TUIML_WINDOW><PROBE/></TUIML_WINDOW>"
                               "<PROBE/></COLUMN>"));
    // Probes are recorded in document order: the plain window, the one with "+2", the TUIML
    // window, then the column itself.
    const std::vector<SProbe>& probes = builder->factory.probes;
    ASSERT_EQ(4u, probes.size());
    EXPECT_EQ(standard, probes[0].fontSize);
    // Counted from the column's font it would be 42.
    EXPECT_EQ(standard + 2, probes[1].fontSize) << "a relative size counts from the default";
    EXPECT_EQ(standard, probes[2].fontSize);
    EXPECT_EQ(40, probes[3].fontSize) << "after the windows the column's font again";
    EXPECT_EQ(Graphics::CColor(0, 255, 0), probes[0].color) << "only the font starts afresh";
    EXPECT_NE(probes[3].parent, probes[0].parent) << "the content is no child of the column";
}

TEST_F(WindowElementsTest, AHiddenWindowKeepsItsContentVisible)
{
    for (const char* id : {"w.visible", "w.content.visible"})
        Require(id);
    ASSERT_TRUE(builder->Parse("<WINDOW id=\"w\" visible=\"false\" width=\"50\" height=\"30\"/>"));
    CParamFaces::Const* window = ModelTests::FindParam(Model(), "w.visible");
    CParamFaces::Const* content = ModelTests::FindParam(Model(), "w.content.visible");
    ASSERT_NE(nullptr, window);
    ASSERT_NE(nullptr, content);
    // The attribute reaches the window's own parameter only: 0 there, while the content stays at
    // 1.
    EXPECT_EQ(0.0, window->GetValue());
    EXPECT_EQ(1.0, content->GetValue());
}

// --- A whole skin ----------------------------------------------------------

class WindowSkinTest : public CFixtureSkinTest
{
};

TEST_F(WindowSkinTest, AWindowOpensWithTheSkinHidesOnCloseAndShowsAgainThroughTheModel)
{
    ASSERT_TRUE(OpenFixture("windows/window.xml"));
    CParamFaces::Writable* visible = ModelTests::FindWritableParam(Model(), "settings.visible");
    ASSERT_NE(nullptr, visible);
    CSkinUIElementsHandler& handler = widget->GetUIFactory().GetHandler();
    ASSERT_NE(nullptr, handler.GetLastWindowController());
    GUI::IWindow* window = handler.GetLastWindowController()->GetWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_NE(nullptr, window->GetNativeHandle()) << "made when the skin opened";
    EXPECT_TRUE(window->IsVisible());
    EXPECT_STREQ("Settings", window->GetTitle());
    EXPECT_EQ(1.0, visible->GetValue());

    NSWindow* native = GUI::OSX::AsWindow(window->GetNativeHandle());
    // The click goes through the native close button, so AppKit's own close path runs. Were the
    // button missing, the message to nil would do nothing and the next check would fail.
    Platform::Send<void>(Platform::Send<id>(native, "standardWindowButton:", NSUInteger(NSWindowCloseButton)),
                         "performClick:", nullptr);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_NE(nullptr, window->GetNativeHandle()) << "hidden, not closed";
    EXPECT_EQ(0.0, visible->GetValue());

    // Writes through the parameter found before the click, so it must have stayed valid while the
    // window was hidden.
    visible->SetValue(1.0);
    EXPECT_TRUE(window->IsVisible());
}

} // namespace

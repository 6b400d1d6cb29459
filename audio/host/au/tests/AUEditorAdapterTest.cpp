/*
 * Opens unit editors inside a plugin editor window and checks which kind of view appears, how
 * large it is and what remains after closing. A test first loads a unit, which the fixture keeps
 * alive, and then shows its editor in a window that the fixture also holds. The probe sets the
 * sizes of the test views and logs what the units were asked to do, so a test can tell that a
 * Carbon view was not touched.
 */
#include <gtest/gtest.h>

#include "audio/host/au/tests/support/AUTestUnits.h"
#include "audio/host/windows/PluginEditorWindow.h"
#include "audio/host/au/AUEditorAdapter.h"
#include "platform/appkit/AppKit.h"
#include "platform/carbon/Windows.h"
#include "platform/testing/Fixture.h"

#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::AUHost;
using Tavrel::Audio::PluginHost::CPluginEditorWindow;
using Tavrel::Testing::AUProbe;
using Tavrel::Testing::AUTestUnit;
using Tavrel::Testing::CEventCounter;
using Tavrel::Testing::OpenTestUnit;

namespace {

class AUEditorAdapterTest : public Platform::Testing::CPlatformTest
{
protected:
    // The window goes first because it still refers to an editor of the plugin. The probe's view
    // sizes are shared between tests, so they are put back here, or a test that changes them would
    // affect the next one.
    void TearDown() override
    {
        window.reset();
        plugin.reset();
        AUProbe().SetCocoaViewSize(400.0f, 300.0f);
        AUProbe().SetCarbonFrame(512.7f, 300.2f);
        CPlatformTest::TearDown();
    }

    // Gives null when the unit does not open and also when it has no editor of this type, since a
    // dynamic_cast of null is null. The pointer is good only while the fixture keeps this plugin;
    // another Load replaces it.
    CAUEditorAdapter* Load(const char* unit)
    {
        plugin = OpenTestUnit(AUTestUnit(unit));
        if (plugin == nullptr)
            return nullptr;
        return dynamic_cast<CAUEditorAdapter*>(plugin->GetEditor());
    }
    // Needs a successful Load before it, because the product info is read from the plugin without
    // a check.
    bool Show(CAUEditorAdapter* editor)
    {
        window.reset(new CPluginEditorWindow());
        return window->SetEditor(editor, &plugin->GetProductInfo(), nullptr);
    }
    // Usable only after Show, which creates the window.
    NSView* Parent() const { return static_cast<NSView*>(window->GetContent()->GetNativeHandle()); }

    // Declared before the window, so that it is destroyed after it even without the explicit order
    // in TearDown.
    std::unique_ptr<CAUPluginAdapter> plugin;
    std::unique_ptr<CPluginEditorWindow> window;
};

} // namespace

TEST_F(AUEditorAdapterTest, AUnitWithBothViewsShowsItsCocoaViewAndNeverTheCarbonOne)
{
    CAUEditorAdapter* editor = Load("parm");
    ASSERT_NE(editor, nullptr) << "the editor library made the editor";
    // Cleared after loading, so the log holds only what showing the editor causes.
    AUProbe().ClearLog();
    ASSERT_TRUE(Show(editor));
    ASSERT_NE(editor->GetCocoaView(), nullptr);
    EXPECT_EQ(editor->GetCarbonChildWindow(), nullptr);
    EXPECT_TRUE(Testing::LogStartingWith(AUProbe(), {"carbon"}).empty());
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(400, 300));
    EXPECT_EQ(window->GetContent()->GetSize(), Core::C2DSize(400, 300));
    EXPECT_EQ(Platform::Send<id>(editor->GetCocoaView(), "superview"), static_cast<id>(Parent()));
}

TEST_F(AUEditorAdapterTest, TheFirstFactoryThatConformsMakesTheViewAndOpeningAgainLeavesOne)
{
    CAUEditorAdapter* editor = Load("phsr");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Show(editor));
    NSView* first = editor->GetCocoaView();
    ASSERT_NE(first, nullptr);
    // The extra reference keeps the first view alive after it is replaced. Without it, the
    // superview query below could reach a freed object, and the new view could even be given the
    // same address.
    Platform::Send<void>(first, "retain");
    NSView* parent = Parent();
    // Opening again without closing must take the old view out of the parent, which therefore
    // still has exactly one subview.
    ASSERT_TRUE(editor->Open(parent));
    EXPECT_NE(editor->GetCocoaView(), first);
    EXPECT_EQ(Platform::Send<id>(first, "superview"), nullptr);
    EXPECT_EQ(parent->GetSubviews().size(), 1u);
    Platform::Send<void>(first, "release");

    // The unit resizes its view: the next idle call reports it, once.
    CEventCounter changes(editor->GetSizeChangedEventProvider());
    AUProbe().SetCocoaViewSize(400.0f, 500.0f);
    // The first call takes over 400 x 500 and announces it; the second finds the size unchanged
    // and stays silent.
    editor->RefreshSize();
    editor->RefreshSize();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(400, 500));

    editor->Close();
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(0, 0));
    // Taken after the first Close, so whatever that call announced does not count against the
    // second one.
    const int count = changes.count;
    editor->Close();
    EXPECT_EQ(changes.count, count) << "closing a closed editor announces nothing";
}

TEST_F(AUEditorAdapterTest, ACarbonViewOpensFromTheFirstInstalledComponentAtItsWholePixelSize)
{
    CAUEditorAdapter* editor = Load("gain");
    ASSERT_NE(editor, nullptr);
    // The number of Carbon windows before opening, to which it has to return at the end.
    const int windows = Platform::Carbon::GetWindowCount();
    AUProbe().ClearLog();
    ASSERT_TRUE(Show(editor));
    // A single entry means that just one Carbon view was opened.
    EXPECT_EQ(Testing::LogStartingWith(AUProbe(), {"carbon"}), (std::vector<std::string>{"carbon view"}));
    EXPECT_EQ(editor->GetCocoaView(), nullptr);
    ASSERT_NE(editor->GetCarbonControl(), nullptr);
    EXPECT_TRUE(HIViewIsVisible(editor->GetCarbonControl()));
    // The frame of 512.7 x 300.2 is cut to whole pixels, not rounded, so the width is 512 and not
    // 513.
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(512, 300));
    NSWindow* child = editor->GetCarbonChildWindow();
    ASSERT_NE(child, nullptr);
    WindowRef reference = GUI::GetCarbonWindowRef(child);
    ASSERT_TRUE(IsValidWindowPtr(reference));

    window->SetVisible(true);
    Platform::Testing::Advance(1);
    EXPECT_TRUE(IsWindowVisible(reference)) << "shown with the editor window";
    window->SetVisible(false);
    Platform::Testing::Advance(1);
    EXPECT_FALSE(IsWindowVisible(reference));

    // Taking the editor out of the window closes its view, but the editor object stays valid
    // because the plugin is still loaded.
    window->SetEditor(nullptr, nullptr, nullptr);
    EXPECT_EQ(editor->GetCarbonChildWindow(), nullptr);
    EXPECT_EQ(Platform::Carbon::GetWindowCount(), windows) << "the child window went";
}

TEST_F(AUEditorAdapterTest, UnitsWithoutAViewHaveNoEditor)
{
    std::unique_ptr<CAUPluginAdapter> tone =
        OpenTestUnit(AUTestUnit("tone", TAVREL_AU_CODE('T', 'v', 'r', 'l'), kAudioUnitType_Generator));
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->GetEditor(), nullptr);
    EXPECT_FALSE(CAUEditorAdapter::HasEditor(tone->GetUnit()));
    EXPECT_FALSE(CAUEditorAdapter::HasEditor(nullptr));
    // Built directly on a unit that has no view: opening fails and the size stays zero. The unit's
    // owner is declared earlier and so outlives this adapter.
    CAUEditorAdapter adapter(tone->GetUnit());
    EXPECT_FALSE(adapter.Open(nullptr));
    EXPECT_EQ(adapter.GetSize(), Core::C2DSize(0, 0));
}

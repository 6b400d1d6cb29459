#include <gtest/gtest.h>

#include "audio/host/vst3/VST3Module.h"
#include "audio/host/vst3/tests/support/VST3TestPlugins.h"
#include "gui/hosting/PluginEditorWindow.h"
#include "gui/hosting/vst3/VST3EditorAdapter.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::VST3Host;
using namespace Tavrel::Testing;
using Tavrel::Audio::PluginHost::CPluginEditorWindow;

namespace {

class VST3EditorAdapterTest : public Platform::Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        CPlatformTest::SetUp();
        loaded.reset(new CLoadedVST3("VST3TestGain"));
        ASSERT_NE(loaded->plugin, nullptr);
        probe = loaded->probe;
        editor = dynamic_cast<CVST3EditorAdapter*>(loaded->plugin->GetVST3Editor());
        ASSERT_NE(editor, nullptr) << "the editor library made the editor";
        probe->ClearLog();
    }
    void TearDown() override
    {
        window.reset();
        loaded.reset();
        probe->SetViewSize(400, 300);
        probe->SetKeepView(false);
        CPlatformTest::TearDown();
    }

    bool Show()
    {
        window.reset(new CPluginEditorWindow());
        return window->SetEditor(editor, &loaded->plugin->GetProductInfo(), nullptr);
    }
    Core::C2DSize ContentSize() const { return window->GetContent()->GetSize(); }
    std::vector<std::string> ViewCalls() const { return LogStartingWith(*probe, {"view"}); }

    std::unique_ptr<CLoadedVST3> loaded;
    ITestVST3PluginProbe* probe = nullptr;
    CVST3EditorAdapter* editor = nullptr;
    std::unique_ptr<CPluginEditorWindow> window;
};

} // namespace

TEST_F(VST3EditorAdapterTest, TheViewIsAttachedToTheWindowsContentAtItsSize)
{
    CEventCounter changes(editor->GetSizeChangedEventProvider());
    ASSERT_TRUE(Show());
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"view attached NSView"});
    EXPECT_EQ(probe->GetViewParent(), window->GetContent()->GetNativeHandle());
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(400, 300));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(ContentSize(), Core::C2DSize(400, 300));
    EXPECT_STREQ(window->GetTitle(), "Test Gain");

    NSWindow* native = static_cast<NSWindow*>(window->GetNativeHandle());
    Platform::Testing::DisplayWindow(native);
    const unsigned colour = probe->GetViewColour();
    const Platform::Testing::CPixel expected{255, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
    EXPECT_EQ(Platform::Testing::GetBackingPixel(native, 10, 10), expected);
    EXPECT_EQ(Platform::Testing::GetBackingPixel(native, 390, 290), expected);
}

TEST_F(VST3EditorAdapterTest, OpenAfterCloseAnnouncesTheEmptySizeAndTheViewsSizeAgain)
{
    CEventCounter changes(editor->GetSizeChangedEventProvider());
    // Closing an editor that never opened calls nothing and announces nothing.
    editor->Close();
    EXPECT_TRUE(ViewCalls().empty());
    EXPECT_EQ(changes.count, 0);

    void* parent = nullptr;
    ASSERT_TRUE(Show());
    parent = window->GetContent()->GetNativeHandle();
    editor->Close();
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(0, 0));
    EXPECT_FALSE(editor->IsOpen());
    EXPECT_EQ(changes.count, 2);
    probe->SetViewSize(320, 200);
    EXPECT_TRUE(editor->Open(parent));
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(320, 200));
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(ViewCalls(), (std::vector<std::string>{"view attached NSView", "view removed", "view attached NSView"}));
    editor->RefreshSize();
    EXPECT_EQ(changes.count, 3) << "idle calls do nothing";
}

TEST_F(VST3EditorAdapterTest, AResizeRequestOfTheViewSetsTheSizeOnceAndOthersAreRefused)
{
    ASSERT_TRUE(Show());
    CEventCounter changes(editor->GetSizeChangedEventProvider());
    EXPECT_EQ(probe->ResizeView(10, 20, 510, 320, false, false), Steinberg::kResultOk);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(500, 300));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(ContentSize(), Core::C2DSize(500, 300)) << "the window follows";
    EXPECT_EQ(probe->ResizeView(10, 20, 510, 320, false, false), Steinberg::kResultOk);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(probe->ResizeView(0, 0, 100, 100, true, false), Steinberg::kInvalidArgument);
    EXPECT_EQ(probe->ResizeView(0, 0, 100, 100, false, true), Steinberg::kInvalidArgument);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(500, 300));
    EXPECT_EQ(changes.count, 1);
}

TEST_F(VST3EditorAdapterTest, TheFrameIsTakenFromTheViewBeforeTheViewIsReleased)
{
    ASSERT_TRUE(Show());
    window.reset();
    probe->ClearLog();
    loaded.reset();
    EXPECT_EQ(ViewCalls(), (std::vector<std::string>{"view setFrame null", "view released"}));
}

TEST_F(VST3EditorAdapterTest, APluginThatKeepsItsViewReachesNoFrameOnceTheAdapterWent)
{
    probe->SetKeepView(true);
    loaded.reset(new CLoadedVST3("VST3TestGain"));
    ASSERT_NE(loaded->plugin, nullptr);
    editor = dynamic_cast<CVST3EditorAdapter*>(loaded->plugin->GetVST3Editor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Show());
    EXPECT_TRUE(probe->HasViewFrame());
    window.reset();
    loaded.reset();
    EXPECT_FALSE(probe->HasViewFrame());
    EXPECT_EQ(probe->ResizeView(0, 0, 10, 10, false, false), Steinberg::kNotInitialized);
    probe->ClearLog();
    probe->ReleaseKeptView();
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"view released"});
}

TEST_F(VST3EditorAdapterTest, TheFrameAnswersItsOwnInterfacesOnly)
{
    void* answer = nullptr;
    EXPECT_EQ(editor->queryInterface(Steinberg::IPlugFrame::iid, &answer), Steinberg::kResultOk);
    EXPECT_EQ(answer, static_cast<Steinberg::IPlugFrame*>(editor));
    editor->release();
    EXPECT_EQ(editor->queryInterface(Steinberg::FUnknown::iid, &answer), Steinberg::kResultOk);
    static_cast<Steinberg::FUnknown*>(answer)->release();
    EXPECT_EQ(editor->queryInterface(Steinberg::IPlugView::iid, &answer), Steinberg::kNoInterface);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(editor->GetReferenceCount(), 1u);
}

TEST_F(VST3EditorAdapterTest, AViewForOtherParentsNeverOpensAndADetachedEditorShowsNothing)
{
    // The params plug-in's view takes no native parent.
    CLoadedVST3 params("VST3TestParams");
    ASSERT_NE(params.plugin, nullptr);
    EXPECT_EQ(params.plugin->GetEditor(), nullptr);
    Steinberg::IPlugView* view = params.plugin->GetController()->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(IsViewSupported(view));
    CVST3EditorAdapter* other = new CVST3EditorAdapter(view);
    view->release();
    int parent = 0;
    EXPECT_FALSE(other->Open(&parent));
    EXPECT_EQ(other->GetSize(), Core::C2DSize(0, 0));
    other->release();
    EXPECT_FALSE(IsViewSupported(nullptr));

    editor->Detach();
    EXPECT_EQ(editor->GetView(), nullptr);
    EXPECT_FALSE(editor->Open(&parent));
    EXPECT_EQ(probe->ResizeView(0, 0, 10, 10, false, false), Steinberg::kNotInitialized) << "the view went";
}

// The product's editor with its factory skin, shown over a host window as
// the host library shows it: the skin loads without a message, and a drag
// on the Drive knob moves the core's Drive, tells the host with a touch,
// values and a release, and makes one undo snapshot.

#include "editor/AudioPluginSkinGUI.h"
#include "formats/rtas/RTASPluginViewHelper.h"
#include "formats/rtas/tests/support/BridgeInstance.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/NativeFacade.h"
#include "gui/macos/CarbonBridge.h"
#include "gui/macos/Utilities.h"
#include "gui/widgets/ImageParamKnob.h"
#include "platform/folders/StandardFolders.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel::Platform;

namespace TavrelExt {
namespace RTASPlugin {
namespace {

// The knobs below a light widget, in the skin's order.
void FindKnobs(const Tavrel::GUI::ILightWidget& widget, std::vector<Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob*>& knobs)
{
    std::unique_ptr<Tavrel::Containers::I2WaysIterator<Tavrel::GUI::ILightWidget*>> children(widget.GetChildren());
    for (children->GoFirst(); !children->IsAtEnd(); children->GoNext())
    {
        Tavrel::GUI::ILightWidget* child = children->GetCurrent();
        if (auto* knob = dynamic_cast<Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob*>(child))
            knobs.push_back(knob);
        FindKnobs(*child, knobs);
    }
}

// The same below a native widget, in the light-widget trees its views host.
void FindKnobs(const Tavrel::GUI::IWidget& widget, std::vector<Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob*>& knobs)
{
    std::unique_ptr<Tavrel::Containers::IIterator<Tavrel::GUI::IWidget>> children(widget.GetChildren());
    for (children->GoFirst(); !children->IsEnd(); children->GoNext())
    {
        Tavrel::GUI::IWidget* child = children->GetValue();
        if (auto* adapter = dynamic_cast<Tavrel::GUI::CLightWidgetAdapter*>(child))
            if (adapter->GetRootWidget() != nullptr)
                FindKnobs(*adapter->GetRootWidget(), knobs);
        FindKnobs(*child, knobs);
    }
}

class CCountingCommand : public Tavrel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

class FactorySkinEditorTest : public Testing::CPlatformTest
{
protected:
    void SetUp() override
    {
        CPlatformTest::SetUp();
        ASSERT_TRUE(Tavrel::GUI::EnsureCocoaLoaded());
        // The plug-in's folders stay out of the account's own.
        char folder[] = "/tmp/tavrel-factory-skin-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_root = folder;
        SetStandardFoldersRoot(m_root);
        instance.reset(new CBridgeInstance);
        editor = dynamic_cast<Tavrel::Audio::Plugin::CAudioPluginSkinGUI*>((*instance)->GetCore().GetGUI());
        ASSERT_NE(editor, nullptr);
        editor->GetSkinWidget().SetReportTarget(&report);
    }

    void TearDown() override
    {
        if (m_host != nullptr)
        {
            (*instance)->AttachView(nullptr);
            (*instance)->CloseView();
        }
        instance.reset();
        if (m_host != nullptr)
            DisposeWindow(m_host);
        Testing::Advance(1);
        SetStandardFoldersRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
        CPlatformTest::TearDown();
    }

    // Opens the editor over a shown host window.
    void Show()
    {
        const Rect bounds = {100, 100, 500, 600};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &m_host), noErr);
        ShowWindow(m_host);
        (*instance)->OpenView();
        (*instance)->AttachView(GetWindowPort(m_host));
        Testing::Advance(100);
    }

    CRTASPluginViewHelper& Helper() { return *dynamic_cast<CRTASPluginViewHelper*>((*instance)->GetViewHelper()); }

    std::unique_ptr<CBridgeInstance> instance;
    Tavrel::Audio::Plugin::CAudioPluginSkinGUI* editor = nullptr;
    Tavrel::CoreUtilities::CMemMessageLog report;

private:
    std::string m_root;
    WindowRef m_host = nullptr;
};

TEST_F(FactorySkinEditorTest, TheFactorySkinLoadsWithoutAnyMessageOfNote)
{
    Show();
    ASSERT_NE(editor->GetSkinWidget().GetNativeHandle(), nullptr);
    EXPECT_EQ(report.GetCount(Tavrel::Core::IMessageLog::kError), 0);
    EXPECT_EQ(report.GetCount(Tavrel::Core::IMessageLog::kWarning), 0);
    const int info = Tavrel::Core::IMessageLog::kInfo;
    for (const auto& message : report.GetMessages())
        EXPECT_EQ(message.type, info) << message.text.GetString();
    EXPECT_TRUE(editor->IsUsingDefaultSkin());
    EXPECT_NE(std::string(editor->GetSkinFile()).find("Skins/default.xml"), std::string::npos) << editor->GetSkinFile();
}

TEST_F(FactorySkinEditorTest, ADragOnDriveMovesTheCoresDriveWithTouchValuesReleaseAndOneUndoSnapshot)
{
    const int drive = instance->Find("Drive");
    ASSERT_GE(drive, 0);
    Show();
    std::vector<Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob*> knobs;
    FindKnobs(editor->GetSkinWidget(), knobs);
    // The knob of Drive; its centre in the editor window's content.
    Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob* drives = nullptr;
    for (auto* candidate : knobs)
        if (std::string(candidate->GetParamControl().GetParamInfo().GetName()) == "Drive")
        {
            EXPECT_EQ(drives, nullptr) << "one Drive knob";
            drives = candidate;
        }
    ASSERT_NE(drives, nullptr);
    Tavrel::GUI::ILightWidget& knob = *drives;
    const Tavrel::Core::C2DPoint host = Tavrel::GUI::GetNativeViewScreenPosition(knob.GetHostWidget()->GetNativeHandle());
    const Tavrel::Core::C2DPoint content =
        Tavrel::GUI::GetNativeViewScreenPosition(Helper().GetPluginWindow().GetContent()->GetNativeHandle());
    const Tavrel::Core::C2DPoint at = knob.GetAbsolutePosition();
    const int x = host.x - content.x + at.x + knob.GetSize().width / 2;
    const int y = host.y - content.y + at.y + knob.GetSize().height / 2;

    CCountingCommand snapshots;
    Tavrel::Serialization::IHistoryManager& history = (*instance)->GetCore().GetHistoryManager();
    history.GetStateSavedEvent().Connect(&snapshots);
    SAutomationEntry entry;
    while (instance->Host().TakeAutomation(entry))
    {
    }
    const double before = instance->GetValue(drive);

    NSWindow* window = Tavrel::GUI::OSX::AsWindow(Helper().GetPluginWindow().GetNativeHandle());
    Testing::CEventInjector input(window);
    input.MoveTo(x, y);
    input.Drag(x, y, x, y - 30);
    Testing::Advance(200);
    history.GetStateSavedEvent().DisconnectAll(&snapshots);

    EXPECT_GT(instance->GetValue(drive), before) << "dragged up, Drive grows";
    std::vector<int> kinds;
    while (instance->Host().TakeAutomation(entry))
        if (entry.control == drive + 1)
            kinds.push_back(entry.kind);
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), SAutomationEntry::kTouch);
    EXPECT_EQ(kinds.back(), SAutomationEntry::kRelease);
    for (std::size_t i = 1; i + 1 < kinds.size(); ++i)
        EXPECT_EQ(kinds[i], SAutomationEntry::kValue) << i;
    EXPECT_EQ(snapshots.count, 1);
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt

// The product's editor with its factory skin, shown over a host window as
// the host library shows it: the skin loads without a message, binds every
// parameter and private output once, draws every output curve of the core
// in a curve graph, and a drag on the Drive knob moves the core's Drive,
// tells the host with a touch, values and a release, and makes one undo
// snapshot.

#include "editor/AudioPluginSkinGUI.h"
#include "audio/plugin/GUIConnections.h"
#include "SkinEngine/reader/ObjectsDictionary.h"
#include "formats/rtas/RTASPluginViewHelper.h"
#include "formats/rtas/tests/support/BridgeInstance.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/NativeFacade.h"
#include "gui/macos/CarbonBridge.h"
#include "gui/macos/Utilities.h"
#include "gui/widgets/CurveGraph.h"
#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/ImageParamMeters.h"
#include "gui/widgets/ParamButtons.h"
#include "gui/widgets/ParamMenuButtons.h"
#include "gui/widgets/ParamTextWidgets.h"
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

// The widgets of type W below a light widget, in the skin's order.
template <class W>
void FindAll(const Tavrel::GUI::ILightWidget& widget, std::vector<W*>& found)
{
    std::unique_ptr<Tavrel::Containers::I2WaysIterator<Tavrel::GUI::ILightWidget*>> children(widget.GetChildren());
    for (children->GoFirst(); !children->IsAtEnd(); children->GoNext())
    {
        Tavrel::GUI::ILightWidget* child = children->GetCurrent();
        if (auto* match = dynamic_cast<W*>(child))
            found.push_back(match);
        FindAll(*child, found);
    }
}

// The same below a native widget, in the light-widget trees its views host.
template <class W>
void FindAll(const Tavrel::GUI::IWidget& widget, std::vector<W*>& found)
{
    std::unique_ptr<Tavrel::Containers::IIterator<Tavrel::GUI::IWidget>> children(widget.GetChildren());
    for (children->GoFirst(); !children->IsEnd(); children->GoNext())
    {
        Tavrel::GUI::IWidget* child = children->GetValue();
        if (auto* adapter = dynamic_cast<Tavrel::GUI::CLightWidgetAdapter*>(child))
            if (adapter->GetRootWidget() != nullptr)
                FindAll(*adapter->GetRootWidget(), found);
        FindAll(*child, found);
    }
}

// The parameter each widget of type W controls or shows.
template <class W, class Get>
void AddBound(const Tavrel::GUI::IWidget& root, Get bound, std::vector<const void*>& params)
{
    std::vector<W*> widgets;
    FindAll(root, widgets);
    for (W* widget : widgets)
        params.push_back(bound(*widget));
}

// How many of the bound objects are each of the skin's objects <stem>0 ...
// <stem>count-1, filed as Object and compared as their interface Base (the
// one the widgets hand out).
template <class Object, class Base = Tavrel::DataModel::IConstCaptureParam>
std::vector<int> CountEach(const Tavrel::AppEngine::IConstSkinDynamicObjectsDictionary& objects, const char* stem,
                           int count, const std::vector<const void*>& bound)
{
    std::vector<int> counts(count, 0);
    for (int i = 0; i < count; ++i)
    {
        const std::string id = stem + std::to_string(i);
        const Base* object = Tavrel::AppEngine::GetDictionaryObject<Object>(objects, id.c_str(), false);
        EXPECT_NE(object, nullptr) << id;
        for (const void* p : bound)
            counts[i] += object != nullptr && p == object ? 1 : 0;
    }
    return counts;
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

TEST_F(FactorySkinEditorTest, EveryParameterHasOneControlAndOneValueTextAndEveryPrivateOutputOneDisplay)
{
    using namespace Tavrel::DataModel::GUIWidgets;
    Show();
    const Tavrel::GUI::IWidget& root = editor->GetSkinWidget();
    std::vector<const void*> controlled;
    const auto control = [](auto& widget) -> const void* {
        const Tavrel::DataModel::IConstCaptureParam* param = widget.GetParamControl().GetControlledParam();
        return param;
    };
    AddBound<CGUIImageParamKnob>(root, control, controlled);
    AddBound<CGUIImageParamButton>(root, control, controlled);
    AddBound<CGUIImageParamToggleSwitch>(root, control, controlled);
    AddBound<CGUIImageParamDropDownList>(root, control, controlled);
    AddBound<CGUIParamTextControl>(root, control, controlled);
    std::vector<const void*> texts;
    AddBound<CGUIParamTextWidget>(root, [](CGUIParamTextWidget& text) -> const void* {
        return text.GetTextViewer().GetParam();
    }, texts);
    std::vector<const void*> meters;
    const auto viewer = [](auto& widget) -> const void* { return widget.GetViewer().GetParam(); };
    AddBound<CGUIImageParamLinearMeter>(root, viewer, meters);
    AddBound<CGUIImageParamMeter>(root, viewer, meters);

    const Tavrel::Audio::Plugin::CGUIConnections& connections = editor->GetConnections();
    ASSERT_NE(connections.GetInputParams(), nullptr);
    ASSERT_NE(connections.GetPrivateOutputParams(), nullptr);
    const auto& inputs = *connections.GetInputParams();
    const auto& outputs = *connections.GetPrivateOutputParams();
    ASSERT_EQ(inputs.GetCount(), 89);
    ASSERT_EQ(outputs.GetCount(), 29);
    const Tavrel::AppEngine::IConstSkinDynamicObjectsDictionary& objects =
        editor->GetSkinWidget().GetUIFactory().GetHandler().GetModelFactory().GetObjects();
    using Tavrel::DataModel::ICaptureParam;
    using Tavrel::DataModel::IConstCaptureParam;
    const std::vector<int> controls = CountEach<ICaptureParam>(objects, "dsp.input", inputs.GetCount(), controlled);
    const std::vector<int> values = CountEach<IConstCaptureParam>(objects, "dsp.input", inputs.GetCount(), texts);
    for (int i = 0; i < inputs.GetCount(); ++i)
    {
        EXPECT_EQ(controls[i], 1) << "input " << i << " " << inputs.GetItem(i).GetInfo().GetName();
        EXPECT_EQ(values[i], 1) << "input " << i << " " << inputs.GetItem(i).GetInfo().GetName();
    }
    // A level shows as a meter or as a value text, once.
    std::vector<const void*> displays = meters;
    displays.insert(displays.end(), texts.begin(), texts.end());
    const std::vector<int> shown =
        CountEach<IConstCaptureParam>(objects, "dsp.private_output", outputs.GetCount(), displays);
    for (int i = 0; i < outputs.GetCount(); ++i)
        EXPECT_EQ(shown[i], 1) << "private output " << i << " " << outputs.GetItem(i).GetInfo().GetName();
}

TEST_F(FactorySkinEditorTest, EveryOutputCurveOfTheCoreIsDrawnByACurveGraph)
{
    Show();
    std::vector<const void*> drawn;
    AddBound<Tavrel::DataModel::GUIWidgets::CGUICurveViewer>(
        editor->GetSkinWidget(),
        [](Tavrel::DataModel::GUIWidgets::CGUICurveViewer& graph) -> const void* {
            const Tavrel::DataModel::IConstCaptureCurve* curve = &graph.GetViewer().GetCurve();
            return curve;
        },
        drawn);
    const Tavrel::Audio::Plugin::IOutputCurves* curves = editor->GetConnections().GetOutputCurves();
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->GetCount(), 25);
    const Tavrel::AppEngine::IConstSkinDynamicObjectsDictionary& objects =
        editor->GetSkinWidget().GetUIFactory().GetHandler().GetModelFactory().GetObjects();
    using Tavrel::DataModel::IConstCaptureCurve;
    const std::vector<int> shown =
        CountEach<IConstCaptureCurve, IConstCaptureCurve>(objects, "dsp.output_curve", curves->GetCount(), drawn);
    for (int i = 0; i < curves->GetCount(); ++i)
        EXPECT_GE(shown[i], 1) << "output curve " << i << " " << curves->GetItem(i).GetInfo().GetName();
}

TEST_F(FactorySkinEditorTest, ADragOnDriveMovesTheCoresDriveWithTouchValuesReleaseAndOneUndoSnapshot)
{
    const int drive = instance->Find("Drive");
    ASSERT_GE(drive, 0);
    Show();
    std::vector<Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob*> knobs;
    FindAll(editor->GetSkinWidget(), knobs);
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

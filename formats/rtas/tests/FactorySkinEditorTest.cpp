// The product's editor with its factory skin, shown over a host window as
// the host library shows it: the skin loads without a message, binds every
// parameter and private output once and draws every output curve of the core
// in a curve graph; a drag on a knob of each kind moves its parameter and
// tells the host with a touch, values and a release (Drive's with one undo
// snapshot); a value typed in a knob's edit box reaches its parameter; a drag
// on a transfer curve point moves both of its parameters in one gesture; a
// right click beside a control opens its MIDI menu, whose "MIDI Learn" binds
// the next controller to it.

#include "editor/AudioPluginSkinGUI.h"
#include "audio/plugin/GUIConnections.h"
#include "SkinEngine/bindings/SkinHosts.h"
#include "SkinEngine/reader/ObjectsDictionary.h"
#include "formats/rtas/RTASPluginViewHelper.h"
#include "formats/rtas/tests/support/BridgeInstance.h"
#include "datamodel/controls/Action.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/NativeFacade.h"
#include "gui/macos/CarbonBridge.h"
#include "gui/macos/Utilities.h"
#include "gui/macos/tests/support/PanelResponder.h"
#include "gui/widgets/ActionButtons.h"
#include "gui/widgets/CurveGraph.h"
#include "gui/widgets/FineEditDialogs.h"
#include "gui/widgets/ImageParamJoystick.h"
#include "gui/widgets/ImageParamKnob.h"
#include "gui/widgets/ImageParamMeters.h"
#include "gui/widgets/ParamButtons.h"
#include "gui/widgets/ParamMenuButtons.h"
#include "gui/widgets/ParamTextWidgets.h"
#include "gui/widgets/Ruler.h"
#include "gui/LightWidgets.h"
#include "platform/folders/StandardFolders.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

    NSWindow* PluginWindow() { return Tavrel::GUI::OSX::AsWindow(Helper().GetPluginWindow().GetNativeHandle()); }

    // A point of a light widget, (dx, dy) from its top-left corner, in the
    // editor window's content.
    Tavrel::Core::C2DPoint InWindow(Tavrel::GUI::ILightWidget& widget, int dx, int dy)
    {
        const Tavrel::Core::C2DPoint host =
            Tavrel::GUI::GetNativeViewScreenPosition(widget.GetHostWidget()->GetNativeHandle());
        const Tavrel::Core::C2DPoint content =
            Tavrel::GUI::GetNativeViewScreenPosition(Helper().GetPluginWindow().GetContent()->GetNativeHandle());
        const Tavrel::Core::C2DPoint at = widget.GetAbsolutePosition();
        return Tavrel::Core::C2DPoint(host.x - content.x + at.x + dx, host.y - content.y + at.y + dy);
    }

    Tavrel::Core::C2DPoint Centre(Tavrel::GUI::ILightWidget& widget)
    {
        return InWindow(widget, widget.GetSize().width / 2, widget.GetSize().height / 2);
    }

    // Where a point's handle shows its value, from the joystick's corner.
    static Tavrel::Core::C2DPoint Handle(Tavrel::DataModel::GUIWidgets::CGUIImageParamJoystick& point)
    {
        const Tavrel::Core::C2DPoint corner = point.GetDrawer().GetThumbPosition();
        const Tavrel::Core::C2DPoint anchor = point.GetDrawer().GetThumbAnchor();
        return Tavrel::Core::C2DPoint(corner.x + anchor.x, corner.y + anchor.y);
    }

    // The one knob of the parameter of that name.
    Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob* FindKnob(const char* name)
    {
        std::vector<Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob*> knobs;
        FindAll(editor->GetSkinWidget(), knobs);
        Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob* found = nullptr;
        for (auto* candidate : knobs)
            if (std::string(candidate->GetParamControl().GetParamInfo().GetName()) == name)
            {
                EXPECT_EQ(found, nullptr) << "one knob of " << name;
                found = candidate;
            }
        return found;
    }

    // The automation the host has been told since the last call.
    std::vector<SAutomationEntry> TakeAutomation()
    {
        std::vector<SAutomationEntry> entries;
        SAutomationEntry entry;
        while (instance->Host().TakeAutomation(entry))
            entries.push_back(entry);
        return entries;
    }

    static std::vector<int> Kinds(const std::vector<SAutomationEntry>& entries, int control)
    {
        std::vector<int> kinds;
        for (const SAutomationEntry& entry : entries)
            if (entry.control == control)
                kinds.push_back(entry.kind);
        return kinds;
    }

    // One control change through the host's MIDI input, received as a block.
    void SendControlChange(int channel, int number, int value)
    {
        CEffectMIDIOtherBufferedNode* node = (*instance)->GetMIDIContext()->GetInputNode();
        ASSERT_NE(node, nullptr);
        SMIDIRecord record = {0,
                              3,
                              {static_cast<uint8_t>(0xB0 | (channel & 0x0F)), static_cast<uint8_t>(number),
                               static_cast<uint8_t>(value), 0},
                              {0, 0, 0, 0}};
        ASSERT_TRUE(node->QueueRecord(record));
        (*instance)->ReceiveMIDI(256);
        Testing::Advance(100);
    }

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


// A touch first, a release last and values between, for that control.
::testing::AssertionResult IsOneGesture(const std::vector<int>& kinds)
{
    if (kinds.size() < 3)
        return ::testing::AssertionFailure() << kinds.size() << " entries";
    if (kinds.front() != SAutomationEntry::kTouch || kinds.back() != SAutomationEntry::kRelease)
        return ::testing::AssertionFailure() << "first " << kinds.front() << ", last " << kinds.back();
    for (std::size_t i = 1; i + 1 < kinds.size(); ++i)
        if (kinds[i] != SAutomationEntry::kValue)
            return ::testing::AssertionFailure() << "entry " << i << " is " << kinds[i];
    return ::testing::AssertionSuccess();
}

// Each picture and size of knob: 30 pixels up moves the parameter up in one
// gesture the host hears.
TEST_F(FactorySkinEditorTest, ADragOnAKnobOfEachKindMovesItsParameterInOneGesture)
{
    const struct
    {
        const char* name;
        int size; // the knob picture's side
    } cases[] = {
        {"In Gain", 28},     // small, in a 50 pixel column
        {"Pre P1 Gain", 28}, // small, in a filter bank's 46 pixel column
        {"Drive", 40},       // medium
        {"Gain", 40},        // medium, bipolar range
    };
    Show();
    NSWindow* window = PluginWindow();
    Testing::CEventInjector input(window);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int index = instance->Find(c.name);
        ASSERT_GE(index, 0);
        Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob* knob = FindKnob(c.name);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->GetSize().width, c.size);
        EXPECT_EQ(knob->GetSize().height, c.size);
        const Tavrel::Core::C2DPoint at = Centre(*knob);
        TakeAutomation();
        const double before = instance->GetValue(index);
        input.MoveTo(at.x, at.y);
        input.Drag(at.x, at.y, at.x, at.y - 30);
        Testing::Advance(200);
        EXPECT_GT(instance->GetValue(index), before) << "dragged up, the value grows";
        EXPECT_TRUE(IsOneGesture(Kinds(TakeAutomation(), index + 1)));
    }
}

// A double click on a knob opens its edit box; the value typed there
// reaches the parameter in one gesture.
TEST_F(FactorySkinEditorTest, AValueTypedInAKnobsEditBoxReachesItsParameter)
{
    const int mix = instance->Find("Mix");
    ASSERT_GE(mix, 0);
    Show();
    Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob* knob = FindKnob("Mix");
    ASSERT_NE(knob, nullptr);
    const Tavrel::Core::C2DPoint at = Centre(*knob);
    Testing::CEventInjector input(PluginWindow());
    input.Click(at.x, at.y, 1);
    input.Click(at.x, at.y, 2);
    Testing::Advance(50);
    Tavrel::DataModel::GUIWidgets::CGUISysParamFineEditDialog* dialog = knob->GetMouseControl().GetDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->GetNativeHandle(), nullptr);
    TakeAutomation();
    Testing::CEventInjector keys(Tavrel::GUI::OSX::AsWindow(dialog->GetNativeHandle()));
    keys.Type(u"42");
    keys.Key(u'\r');
    Testing::Advance(100);
    EXPECT_NEAR(instance->GetValue(mix), 42.0, 1e-3);
    const std::vector<int> kinds = Kinds(TakeAutomation(), mix + 1);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), SAutomationEntry::kRelease);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), int(SAutomationEntry::kValue)), kinds.end());
}

// The transfer curve's points lie where the curve graph draws them (x and
// y from -1 to 1 over 150 x 110 pixels); a drag on one moves both of its
// parameters by the pointer's travel over the quarter of the graph their
// range spans, in one gesture: both touches first, both releases last. The
// "Down" points lie below the "Up" ones and take the pointer where their
// handle shows.
TEST_F(FactorySkinEditorTest, ADragOnATransferCurvePointMovesItsTwoParametersInOneGesture)
{
    const struct
    {
        const char* x;
        const char* y;
        double travel; // of both parameters before the drag
        int dx, dy;
    } cases[] = {
        {"X+ Up", "Y+ Up", 0.6, -15, 10},
        {"X+ Down", "Y+ Down", 0.2, 12, -8},
        {"X- Up", "Y- Up", 0.3, 10, -6},
        {"X- Down", "Y- Down", 0.8, -9, 7},
    };
    for (const auto& c : cases)
    {
        const int x = instance->Find(c.x);
        const int y = instance->Find(c.y);
        ASSERT_GE(x, 0);
        ASSERT_GE(y, 0);
        instance->SetTravel(x, c.travel);
        instance->SetTravel(y, c.travel);
    }
    Show();
    std::vector<Tavrel::DataModel::GUIWidgets::CGUIImageParamJoystick*> joysticks;
    FindAll(editor->GetSkinWidget(), joysticks);
    Testing::CEventInjector input(PluginWindow());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        const int x = instance->Find(c.x);
        const int y = instance->Find(c.y);
        Tavrel::DataModel::GUIWidgets::CGUIImageParamJoystick* point = nullptr;
        for (auto* candidate : joysticks)
            if (std::string(candidate->GetXControl().GetParamInfo().GetName()) == c.x)
            {
                EXPECT_EQ(point, nullptr) << "one point";
                point = candidate;
                EXPECT_STREQ(candidate->GetYControl().GetParamInfo().GetName(), c.y);
            }
        ASSERT_NE(point, nullptr);
        // The handle's centre, and where the graph draws the point: the
        // graph's column of v is (v + 1) / 2 x 149, its row (1 - v) / 2 x 109,
        // from the graph's corner. Each point's field reaches 5 pixels
        // beyond its quarter on every side, so that the handle shows whole
        // on the quarter's edges: the graph's corner is the upper right
        // field's corner less (70, -5), or the lower left one's less
        // (-5, 50).
        const double xValue = instance->GetValue(x);
        const double yValue = instance->GetValue(y);
        const Tavrel::Core::C2DPoint handle = Handle(*point);
        const bool positive = c.x[1] == '+';
        const double graphX = handle.x + (positive ? 70 : -5);
        const double graphY = handle.y + (positive ? -5 : 50);
        EXPECT_NEAR(graphX, (xValue + 1) / 2 * 149, 1.0);
        EXPECT_NEAR(graphY, (1 - yValue) / 2 * 109, 1.0);

        const Tavrel::Core::C2DPoint at = InWindow(*point, handle.x, handle.y);
        TakeAutomation();
        input.MoveTo(at.x, at.y);
        input.Drag(at.x, at.y, at.x + c.dx, at.y + c.dy);
        Testing::Advance(200);
        // The whole field is the range: 75 pixels across, 55 down.
        EXPECT_NEAR(instance->GetValue(x), xValue + c.dx / 75.0, 1e-3);
        EXPECT_NEAR(instance->GetValue(y), yValue - c.dy / 55.0, 1e-3);

        const std::vector<SAutomationEntry> entries = TakeAutomation();
        std::vector<int> both;
        for (const SAutomationEntry& entry : entries)
            if (entry.control == x + 1 || entry.control == y + 1)
                both.push_back(entry.kind);
        ASSERT_GE(both.size(), 6u);
        EXPECT_EQ(both[0], SAutomationEntry::kTouch);
        EXPECT_EQ(both[1], SAutomationEntry::kTouch);
        EXPECT_EQ(both[both.size() - 2], SAutomationEntry::kRelease);
        EXPECT_EQ(both.back(), SAutomationEntry::kRelease);
        EXPECT_TRUE(IsOneGesture(Kinds(entries, x + 1)));
        EXPECT_TRUE(IsOneGesture(Kinds(entries, y + 1)));
    }
}

// A right click on a control's free area (here its margin, beside the knob)
// opens the control's MIDI menu; "MIDI Learn" there binds the controller
// that comes next, which then moves the control.
TEST_F(FactorySkinEditorTest, ARightClickThenMIDILearnThenAControllerMovesTheControl)
{
    const int gain = instance->Find("In Gain");
    ASSERT_GE(gain, 0);
    Show();
    Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob* knob = FindKnob("In Gain");
    ASSERT_NE(knob, nullptr);
    Tavrel::GUI::ILightWidget* control = knob->GetParent();
    while (control != nullptr && dynamic_cast<Tavrel::AppEngine::CSubSkinSourceWidget*>(control) == nullptr)
        control = control->GetParent();
    ASSERT_NE(control, nullptr) << "the knob sits in a skin of its own";
    const Tavrel::Core::C2DPoint beside = InWindow(*control, 1, knob->GetPosition().y + knob->GetSize().height / 2);

    Testing::CMenuResponder menus;
    menus.Choose({0});
    Testing::CEventInjector input(PluginWindow());
    input.RightClick(beside.x, beside.y);
    Testing::Advance(100);
    ASSERT_EQ(menus.GetShown().size(), 1u);
    const std::vector<std::string> expected = {"MIDI Learn", "MIDI Unlearn", "Enable Automation",
                                               "Control Settings...", "All Controls Settings..."};
    std::vector<std::string> shown;
    for (const std::string& title : menus.GetShown()[0])
        if (!title.empty())
            shown.push_back(title);
    EXPECT_EQ(shown, expected);

    Tavrel::Audio::Plugin::IMIDICCSetting& setting =
        (*instance)->GetCore().GetMIDIController().GetInputCCSettings().GetItem(gain);
    EXPECT_TRUE(setting.IsMIDIEnabled());
    SendControlChange(2, 21, 64);
    EXPECT_EQ(setting.GetNumber(), 21);
    // The learnt controller moves the control, to either end of its range.
    SendControlChange(2, 21, 127);
    EXPECT_NEAR(instance->GetValue(gain), 40.0, 1e-3);
    EXPECT_NEAR(knob->GetParamControl().GetPosition(), 1.0, 1e-3);
    SendControlChange(2, 21, 0);
    EXPECT_NEAR(instance->GetValue(gain), -40.0, 1e-3);
}


// The whole editor fits a screen area of 1,024 x 720.
TEST_F(FactorySkinEditorTest, TheEditorFitsIn1024By720)
{
    Show();
    const Tavrel::Core::C2DSize size = editor->GetSkinWidget().GetSize();
    EXPECT_LE(size.width, 1024);
    EXPECT_LE(size.height, 720);
}

// Each control sits in a skin of its own, wider than the control, whose
// right click runs its parameter's MIDI setup.
TEST_F(FactorySkinEditorTest, EveryControlsOwnSkinRunsItsParametersMIDISetupOnARightClick)
{
    using namespace Tavrel::DataModel::GUIWidgets;
    Show();
    std::vector<std::pair<Tavrel::GUI::ILightWidget*, const void*>> controls;
    const auto add = [&controls](auto& widgets) {
        for (auto* widget : widgets)
        {
            const Tavrel::DataModel::IConstCaptureParam* param = widget->GetParamControl().GetControlledParam();
            controls.emplace_back(widget, param);
        }
    };
    std::vector<CGUIImageParamKnob*> knobs;
    std::vector<CGUIImageParamButton*> buttons;
    std::vector<CGUIImageParamDropDownList*> menus;
    FindAll(editor->GetSkinWidget(), knobs);
    FindAll(editor->GetSkinWidget(), buttons);
    FindAll(editor->GetSkinWidget(), menus);
    add(knobs);
    add(buttons);
    add(menus);
    const Tavrel::AppEngine::IConstSkinDynamicObjectsDictionary& objects =
        editor->GetSkinWidget().GetUIFactory().GetHandler().GetModelFactory().GetObjects();
    for (int i = 0; i < 89; ++i)
    {
        const std::string id = "dsp.input" + std::to_string(i);
        SCOPED_TRACE(id);
        const Tavrel::DataModel::IConstCaptureParam* param = Tavrel::AppEngine::GetDictionaryObject<Tavrel::DataModel::ICaptureParam>(
            objects, id.c_str(), false);
        const std::string setupId = "Show_" + id + "_ControlSetup";
        Tavrel::DataModel::Objects::IConstAction* setup =
            Tavrel::AppEngine::GetDictionaryObject<Tavrel::DataModel::Objects::IConstAction>(objects, setupId.c_str(),
                                                                                             false);
        ASSERT_NE(param, nullptr);
        ASSERT_NE(setup, nullptr);
        int found = 0;
        for (const auto& control : controls)
        {
            if (control.second != param)
                continue;
            ++found;
            Tavrel::GUI::ILightWidget* own = control.first->GetParent();
            while (own != nullptr && dynamic_cast<Tavrel::AppEngine::CSubSkinSourceWidget*>(own) == nullptr)
                own = own->GetParent();
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(dynamic_cast<Tavrel::AppEngine::CSubSkinSourceWidget*>(own)->GetRightClickAction(), setup);
            EXPECT_GE(own->GetSize().width, control.first->GetSize().width + 6) << "room beside the control";
        }
        EXPECT_EQ(found, 1);
    }
}


// The switches and menus take left clicks through their own skins; a menu
// opens where its value text lies on its face.
TEST_F(FactorySkinEditorTest, AClickOnASwitchTogglesItAndOnAMenusTextOpensTheMenu)
{
    using namespace Tavrel::DataModel::GUIWidgets;
    Show();
    std::vector<CGUIImageParamButton*> switches;
    std::vector<CGUIImageParamDropDownList*> menus;
    FindAll(editor->GetSkinWidget(), switches);
    FindAll(editor->GetSkinWidget(), menus);
    const auto named = [](auto& widgets, const char* name) -> Tavrel::GUI::ILightWidget* {
        for (auto* widget : widgets)
            if (std::string(widget->GetParamControl().GetParamInfo().GetName()) == name)
                return widget;
        return nullptr;
    };
    Testing::CEventInjector input(PluginWindow());

    const int symmetric = instance->Find("Symmetric");
    Tavrel::GUI::ILightWidget* toggle = named(switches, "Symmetric");
    ASSERT_NE(toggle, nullptr);
    const double before = instance->GetValue(symmetric);
    const Tavrel::Core::C2DPoint at = Centre(*toggle);
    input.Click(at.x, at.y);
    Testing::Advance(100);
    EXPECT_NE(instance->GetValue(symmetric), before);

    const int oversample = instance->Find("Oversample");
    Tavrel::GUI::ILightWidget* menu = named(menus, "Oversample");
    ASSERT_NE(menu, nullptr);
    Testing::CMenuResponder responder;
    responder.Choose({2});
    // The middle of the face, under the value text.
    const Tavrel::Core::C2DPoint face = Centre(*menu);
    input.Click(face.x, face.y);
    Testing::Advance(100);
    ASSERT_EQ(responder.GetShown().size(), 1u);
    EXPECT_EQ(responder.GetShown()[0].size(), 3u) << "None, 2x, 4x";
    EXPECT_DOUBLE_EQ(instance->GetValue(oversample), 2.0);
}


// The curve's ends, at x = 1 and x = -1, lie on the graph's right and left
// edges at their level and drag up and down over the quarter of the graph
// their range spans, in one gesture.
TEST_F(FactorySkinEditorTest, ADragOnAnEndOfTheTransferCurveMovesItsLevel)
{
    const struct
    {
        const char* name;
        double travel;
        int column; // of the graph where the end lies
        int dy;
    } cases[] = {
        {"Y+ Max", 0.5, 149, 11},
        {"Y- Max", 0.5, 0, -11},
    };
    for (const auto& c : cases)
        instance->SetTravel(instance->Find(c.name), c.travel);
    Show();
    std::vector<Tavrel::DataModel::GUIWidgets::CGUIImageParamJoystick*> joysticks;
    FindAll(editor->GetSkinWidget(), joysticks);
    Testing::CEventInjector input(PluginWindow());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int index = instance->Find(c.name);
        ASSERT_GE(index, 0);
        Tavrel::DataModel::GUIWidgets::CGUIImageParamJoystick* end = nullptr;
        for (auto* candidate : joysticks)
            if (std::string(candidate->GetYControl().GetParamInfo().GetName()) == c.name)
                end = candidate;
        ASSERT_NE(end, nullptr);
        const double value = instance->GetValue(index);
        const Tavrel::Core::C2DPoint handle = Handle(*end);
        // The ends' widgets start 5 pixels left of their column and 5
        // above their half of the graph, the negative one's half 55 pixels
        // down the graph.
        const Tavrel::Core::C2DPoint graph = InWindow(*end, 5 - c.column, (value < 0 ? -55 : 0) + 5);
        const Tavrel::Core::C2DPoint at = InWindow(*end, handle.x, handle.y);
        EXPECT_EQ(at.x - graph.x, c.column);
        EXPECT_NEAR(at.y - graph.y, (1 - value) / 2 * 109, 1.0);
        TakeAutomation();
        input.MoveTo(at.x, at.y);
        input.Drag(at.x, at.y, at.x, at.y + c.dy);
        Testing::Advance(200);
        EXPECT_NEAR(instance->GetValue(index), value - c.dy / 55.0, 1e-3);
        EXPECT_TRUE(IsOneGesture(Kinds(TakeAutomation(), index + 1)));
    }
}

// A knob turns over its whole range in a 200 pixel drag: from the bottom,
// 100 pixels up reach the middle and 200 the top, where it stays. The
// knob's positions are its 64 pictures, so a position lies within half a
// step (1/126) of the travel.
TEST_F(FactorySkinEditorTest, AKnobTurnsOverItsWholeRangeIn200PixelsOfADrag)
{
    const struct
    {
        const char* name;
        int dy;
        double travel; // after the drag
    } cases[] = {
        {"In Gain", 50, 0.25},
        {"In Gain", 100, 0.5},
        {"Drive", 100, 0.5},
        {"Drive", 200, 1.0},
        {"Drive", 260, 1.0},
    };
    Show();
    Testing::CEventInjector input(PluginWindow());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.dy));
        const int index = instance->Find(c.name);
        ASSERT_GE(index, 0);
        instance->SetTravel(index, 0.0);
        Testing::Advance(100);
        Tavrel::DataModel::GUIWidgets::CGUIImageParamKnob* knob = FindKnob(c.name);
        ASSERT_NE(knob, nullptr);
        ASSERT_NEAR(knob->GetParamControl().GetPosition(), 0.0, 1e-9);
        const Tavrel::Core::C2DPoint at = Centre(*knob);
        input.MoveTo(at.x, at.y);
        input.Drag(at.x, at.y, at.x, at.y - c.dy);
        Testing::Advance(200);
        EXPECT_NEAR(knob->GetParamControl().GetPosition(), c.travel, 0.5 / 63 + 1e-9);
    }
}

// The header's "Save": with a factory preset current it asks for a file
// (save as) and writes the preset there; with a preset file of the user's
// current it writes that file again in place, asking nothing.
TEST_F(FactorySkinEditorTest, SaveAsksForAFileForAFactoryPresetAndSavesAUsersPresetInPlace)
{
    using Tavrel::DataModel::GUIWidgets::CGUIImageActionButton;
    Show();
    Tavrel::Audio::Plugin::IPresetsManager* presets = editor->GetConnections().GetPresetsManager();
    ASSERT_NE(presets, nullptr);
    const std::string folder = editor->GetConnections().GetDataPath()->GetUserPresetsPath();
    // The header's Save: the buttons of both save actions, one over the
    // other.
    std::vector<CGUIImageActionButton*> buttons;
    FindAll(editor->GetSkinWidget(), buttons);
    std::vector<CGUIImageActionButton*> saves;
    for (CGUIImageActionButton* button : buttons)
    {
        const Tavrel::DataModel::Objects::IConstAction* action = &button->GetActionControl().GetAction();
        if (action == editor->GetAction("SavePreset") || action == editor->GetAction("SaveCurrentPreset"))
            saves.push_back(button);
    }
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(Centre(*saves[0]).x, Centre(*saves[1]).x);
    EXPECT_EQ(Centre(*saves[0]).y, Centre(*saves[1]).y);
    const Tavrel::Core::C2DPoint save = Centre(*saves[0]);
    Testing::CEventInjector input(PluginWindow());
    const int drive = instance->Find("Drive");
    ASSERT_GE(drive, 0);

    // A factory preset: the file asked for gets the preset.
    const std::string mine = folder + "/Mine.preset";
    {
        Tavrel::GUI::Testing::CScriptedPanelResponder panels;
        panels.answer = mine;
        input.Click(save.x, save.y);
        Testing::Advance(100);
        ASSERT_EQ(panels.runs, 1);
        EXPECT_FALSE(panels.open) << "a save panel";
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(mine));
    Testing::Advance(200);
    ASSERT_TRUE(editor->GetAction("SaveCurrentPreset")->IsEnabled()) << "the saved file is the current preset";

    // The user's preset: saved where it is, without a panel.
    const double before = instance->GetValue(drive);
    instance->SetTravel(drive, 1.0);
    Testing::Advance(100);
    const double changed = instance->GetValue(drive);
    ASSERT_NE(changed, before);
    {
        Tavrel::GUI::Testing::CScriptedPanelResponder panels;
        panels.cancel = true;
        input.Click(save.x, save.y);
        Testing::Advance(100);
        EXPECT_EQ(panels.runs, 0);
    }
    instance->SetTravel(drive, 0.0);
    ASSERT_TRUE(presets->LoadPreset(mine.c_str()));
    Testing::Advance(100);
    EXPECT_NEAR(instance->GetValue(drive), changed, 1e-6) << "the file holds the change";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, std::vector<std::string>{"Mine.preset"});
}

// The header's "About" runs the about box.
TEST_F(FactorySkinEditorTest, TheHeadersAboutButtonOpensTheAboutBox)
{
    using Tavrel::DataModel::GUIWidgets::CGUIImageActionButton;
    Show();
    std::vector<CGUIImageActionButton*> buttons;
    FindAll(editor->GetSkinWidget(), buttons);
    CGUIImageActionButton* about = nullptr;
    for (CGUIImageActionButton* button : buttons)
        if (&button->GetActionControl().GetAction() == editor->GetAction("DisplayAbout"))
            about = button;
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->IsShown());
    EXPECT_GT(about->GetSize().width, 10);
    Testing::CModalResponder modals;
    modals.StopWith(0);
    const Tavrel::Core::C2DPoint at = Centre(*about);
    Testing::CEventInjector input(PluginWindow());
    input.Click(at.x, at.y);
    Testing::Advance(100);
    ASSERT_EQ(modals.GetShown().size(), 1u);
    EXPECT_FALSE(modals.GetShown()[0].isAlert) << "the about skin's window";
}

// The value texts of frequencies and bandwidths put the unit right after
// the prefix; the other texts keep a space before their unit.
TEST_F(FactorySkinEditorTest, FrequencyAndBandwidthTextsReadAsHertzAndOctaves)
{
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"Pre LC Frequency", "20.0 Hz"},
        {"Pre HS Frequency", "2.00 kHz"},
        {"Post HC Frequency", "22.0 kHz"},
        {"Shift Freq", "20.0 Hz"},
        {"Pre P1 Bandwidth", "1.00 Oct"},
        {"In Gain", "+0.0 dB"},
        {"G Attack", "10.0 ms"},
    };
    Show();
    std::vector<Tavrel::DataModel::GUIWidgets::CGUIParamTextWidget*> texts;
    FindAll(editor->GetSkinWidget(), texts);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> shown;
        for (auto* text : texts)
        {
            const Tavrel::DataModel::IConstCaptureParam* param = text->GetTextViewer().GetParam();
            if (param != nullptr && std::string(param->GetInfo().GetName()) == c.name)
                shown.push_back(text->GetTextViewer().GetValue());
        }
        EXPECT_EQ(shown, std::vector<std::string>{c.text});
    }
}

// Each filter bank's graph: its input EQ has a level scale of its own on
// the same curve (the spectrum's scale is another), and the frequency
// labels below it stand at their own frequencies' columns of the graph's
// logarithmic axis.
TEST_F(FactorySkinEditorTest, TheFilterGraphsLabelTheirEQAndRoundFrequencies)
{
    using namespace Tavrel::DataModel::GUIWidgets;
    Show();
    std::vector<CGUICurveViewer*> graphs;
    std::vector<CGUIYCurveRuler*> scales;
    std::vector<Tavrel::GUI::LightWidgets::CTextLightWidget*> texts;
    FindAll(editor->GetSkinWidget(), graphs);
    FindAll(editor->GetSkinWidget(), scales);
    FindAll(editor->GetSkinWidget(), texts);
    const struct
    {
        const char* text;
        double frequency;
    } labels[] = {{"20", 20},   {"50", 50},   {"100", 100},  {"200", 200},   {"500", 500},
                  {"1k", 1000}, {"2k", 2000}, {"5k", 5000}, {"10k", 10000}, {"20k", 20000}};
    int eqs = 0;
    for (CGUICurveViewer* graph : graphs)
    {
        const Tavrel::DataModel::IConstCaptureCurve& curve = graph->GetViewer().GetCurve();
        const std::string name = curve.GetInfo().GetName();
        if (name.find("Input EQ") == std::string::npos)
            continue;
        SCOPED_TRACE(name);
        ++eqs;
        const Tavrel::Core::C2DPoint corner = InWindow(*graph, 0, 0);
        const int width = graph->GetSize().width;
        const int height = graph->GetSize().height;
        // The EQ's own scale, right of the graph, over the same rows.
        CGUIYCurveRuler* own = nullptr;
        for (CGUIYCurveRuler* scale : scales)
            if (&scale->GetViewer().GetCurve() == &curve)
                own = scale;
        ASSERT_NE(own, nullptr);
        const Tavrel::DataModel::Objects::IConstParamInfo& levels = own->GetViewer().GetYConfig().GetParamInfo();
        EXPECT_EQ(levels.GetMin(), -40.0);
        EXPECT_EQ(levels.GetMax(), 40.0);
        const Tavrel::Core::C2DPoint scaleCorner = InWindow(*own, 0, 0);
        EXPECT_GE(scaleCorner.x, corner.x + width);
        EXPECT_LE(scaleCorner.y, corner.y);
        EXPECT_GE(scaleCorner.y + own->GetSize().height, corner.y + height);

        // The labels in the strip below the graph.
        const Tavrel::DataModel::Objects::IConstParamInfo& axis = graph->GetViewer().GetXConfig().GetParamInfo();
        for (const auto& label : labels)
        {
            SCOPED_TRACE(label.text);
            const double column =
                std::log(label.frequency / axis.GetMin()) / std::log(axis.GetMax() / axis.GetMin()) * (width - 1);
            int found = 0;
            for (auto* text : texts)
            {
                const Tavrel::Core::C2DPoint centre = Centre(*text);
                if (std::string(text->text.GetValue()) != label.text || centre.y < corner.y + height ||
                    centre.y > corner.y + height + 24 || centre.x < corner.x - 20 || centre.x > corner.x + width + 20)
                    continue;
                ++found;
                EXPECT_NEAR(centre.x - corner.x, column, 1.0);
            }
            EXPECT_EQ(found, 1);
        }
    }
    EXPECT_EQ(eqs, 2) << "the pre and post filter banks";
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt

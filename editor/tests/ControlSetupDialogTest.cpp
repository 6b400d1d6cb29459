// The control setup dialog, driven as the user drives it: controls found in
// the dialog's window, clicked, typed into, dragged and chosen in. Each edit
// must reach the control's MIDI CC setting at once, clamped to what the
// setting can hold, inside exactly one edit gesture of the skin.

#include "editor/ControlSetupDialog.h"

#include "SkinEngine/reader/ObjectsDictionary.h"
#include "audio/plugin/MIDICCMessage.h"
#include "gui/LightWidgets.h"
#include "gui/macos/FrameWindow.h"
#include "gui/macos/NativeEvents.h"
#include "gui/macos/Button.h"
#include "gui/macos/Utilities.h"
#include "gui/macos/ViewHelpers.h"
#include "gui/widgets/ParamTextWidgets.h"
#include "gui/widgets/SysEditBoxes.h"
#include "gui/widgets/SysParamControls.h"
#include "platform/appkit/Controls.h"
#include "platform/testing/Events.h"
#include "platform/testing/Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::Audio::Plugin;
using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using Platform::Testing::CEventInjector;
using Platform::Testing::CMenuResponder;
// Holds event names in the order they fired. Tests compare it whole, so a wrong order, a repeat or
// an extra event fails as surely as a missing one.
typedef std::vector<std::string> Log;

namespace {

// Appends an entry to a log whenever its event fires.
class CLogger
{
public:
    // Connecting happens in the body, once the entry text and the command exist, because the event
    // may fire from then on. The destructor identifies the connection by the command's own
    // address, which is why a logger can't be copied.
    CLogger(Core::IEventProvider& event, Log& log, const char* entry)
        : m_event(event), m_log(log), m_entry(entry), m_command(this, &CLogger::Add)
    {
        m_event.Connect(m_command);
    }
    ~CLogger() { m_event.DisconnectAll(&m_command); }
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

private:
    void Add() { m_log.push_back(m_entry); }

    // Held by reference, as is the log: both must outlive the logger, whose destructor still calls
    // the event to disconnect.
    Core::IEventProvider& m_event;
    Log& m_log;
    std::string m_entry;
    Core::TCommand<CLogger> m_command;
};

// What the dialog's window shows, found through its views: the framework
// widgets bound to them, left to right.
struct CShown
{
    std::vector<CGUISysParamCheckBox*> checkBoxes; // the switches, not Learn
    CGUISysParamCheckBox* learn = nullptr;
    std::vector<CGUISysParamTextEditBox*> fields; // channel, then CC
    CGUISysParamDropDownList* curve = nullptr;
    // The one widget that carries the labels and the range fields, which have no views of their
    // own. Null when it isn't found, and then labels and range stay empty.
    GUI::CLightWidgetAdapter* host = nullptr;
    std::vector<std::string> labels;          // every header label
    std::vector<CGUIParamTextControl*> range; // minimum, then maximum
    int nativeViews = 0;                      // bound to a parameter control
};

// Walks the view tree depth first. A widget met again through another of its views is kept once,
// so later counts are of widgets, not views. The pointers are borrowed and hold only while the
// dialog keeps its controls.
void CollectWidgets(NSView* view, std::vector<GUI::IWidget*>& widgets)
{
    if (GUI::IWidget* widget = GUI::OSX::GetBoundWidget(view))
        if (std::find(widgets.begin(), widgets.end(), widget) == widgets.end())
            widgets.push_back(widget);
    for (NSView* subview : view->GetSubviews())
        CollectWidgets(subview, widgets);
}

// Reads the native text field rather than the widget or the model, so a test sees what is really
// displayed.
std::string FieldText(const GUI::Widgets::CTextEditBoxBase& field)
{
    return GUI::OSX::AsTextField(field.GetNativeHandle())->GetText();
}

int LeftOf(const GUI::IWidget* widget) { return widget->GetScreenPosition().x; }

// Takes a snapshot of an open window in two passes: first the widgets bound to native views, then
// the light widgets inside the host. The window must not be null, and the result must be taken
// again after the dialog is closed and reopened.
CShown Show(NSWindow* window)
{
    CShown shown;
    std::vector<GUI::IWidget*> widgets;
    CollectWidgets(window->GetContentView(), widgets);
    // Sorting before the widgets are told apart is what gives the indexes their meaning: fields[0]
    // is the channel because it lies left of the CC, and in an output's dialog checkBoxes[0] is
    // automation.
    std::sort(widgets.begin(), widgets.end(),
              [](const GUI::IWidget* a, const GUI::IWidget* b) { return LeftOf(a) < LeftOf(b); });
    for (GUI::IWidget* widget : widgets)
    {
        if (auto* box = dynamic_cast<CGUISysParamCheckBox*>(widget))
        {
            ++shown.nativeViews;
            // Learn is the same class as the switches; its push button style is the only thing
            // that sets it apart here.
            if (box->IsPushButtonStyle())
                shown.learn = box;
            else
                shown.checkBoxes.push_back(box);
        }
        else if (auto* field = dynamic_cast<CGUISysParamTextEditBox*>(widget))
        {
            ++shown.nativeViews;
            shown.fields.push_back(field);
        }
        else if (auto* list = dynamic_cast<CGUISysParamDropDownList*>(widget))
        {
            ++shown.nativeViews;
            shown.curve = list;
        }
        else if (auto* host = dynamic_cast<GUI::CLightWidgetAdapter*>(widget))
            shown.host = host;
    }
    if (shown.host == nullptr)
        return shown;
    std::vector<GUI::ILightWidget*> children;
    // The caller owns the iterator that GetChildren returns, hence the unique_ptr.
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> it(shown.host->GetRootWidget()->GetChildren());
    for (it->GoFirst(); !it->IsAtEnd(); it->GoNext())
        children.push_back(it->GetCurrent());
    // Column by column (a column's labels are centred on one line), then
    // top to bottom.
    auto centre = [](GUI::ILightWidget* w) { return 2 * w->GetPosition().x + w->GetGraphics()->GetSize().width; };
    // The centre is kept doubled so that it stays a whole number: x 10 with width 25 gives 45
    // instead of 22.5.
    std::sort(children.begin(), children.end(),
              [&](GUI::ILightWidget* a, GUI::ILightWidget* b) { return centre(a) < centre(b); });
    // Cuts the sorted children into runs, one for each column, and sorts each run by height in
    // place. Begin then jumps to the end of the run, so no child is handled twice.
    for (std::size_t begin = 0; begin < children.size();)
    {
        std::size_t end = begin + 1;
        // Two doubled units are one pixel, the slack allowed for rounding when a label is centred.
        // Each child is compared with its left neighbour: centres 100, 101 and 160 give one column
        // of two, then a new one, as 160 - 101 is 59.
        while (end < children.size() && centre(children[end]) - centre(children[end - 1]) <= 2)
            ++end;
        std::sort(children.begin() + begin, children.begin() + end,
                  [](GUI::ILightWidget* a, GUI::ILightWidget* b) { return a->GetPosition().y < b->GetPosition().y; });
        begin = end;
    }
    // Splitting by type keeps the order just made, so the labels read column by column and the
    // minimum comes before the maximum. Children of other types are passed over.
    for (GUI::ILightWidget* child : children)
    {
        if (auto* label = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(child))
            shown.labels.push_back(label->text.GetValue());
        else if (auto* range = dynamic_cast<CGUIParamTextControl*>(child))
            shown.range.push_back(range);
    }
    return shown;
}

// A dialog whose settings-changed notifications go to the log.
class CLoggedDialog : public CGUIControlSetupDialog
{
public:
    CLoggedDialog(IMIDICCSetting& setting, const IConstMIDICCMessage& message,
                  const DataModel::Objects::IConstParamInfo& param, Core::ICapture* gesture, bool output, Log& log)
        : CGUIControlSetupDialog(setting, message, param, gesture, output),
          m_logger(GetSettingsChangedEvent(), log, "changed")
    {
    }

private:
    // As a member it is built after the base dialog, whose event it needs, and disconnected before
    // that base is destroyed.
    CLogger m_logger;
};

// Holds what a dialog works on: the setting, the incoming message, the parameter's description and
// the edit gesture. Dialogs receive these from the fixture, so a test keeps its dialog in a local
// variable, which dies first.
class ControlSetupDialogTest : public Platform::Testing::CPlatformTest
{
protected:
    // The bounds equal the parameter's own range, so both range fields start at its ends. The
    // loggers are already connected at this point, so tests clear the log just before the action
    // they check.
    void SetUp() override
    {
        CPlatformTest::SetUp();
        setting.SetMin(-24.0);
        setting.SetMax(24.0);
    }

    std::unique_ptr<CGUIControlSetupDialog> Make(bool output)
    {
        // The gesture is passed in each time; a test that wants a dialog without one has to
        // construct CLoggedDialog itself.
        return std::make_unique<CLoggedDialog>(setting, message, param, &gesture, output, log);
    }

    // Opens the dialog at a fixed point and draws it.
    NSWindow* Open(CGUIControlSetupDialog& dialog)
    {
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. A failed opening therefore comes back to the caller, possibly as a null
        // window.
        EXPECT_TRUE(dialog.Open(nullptr, Core::C2DPoint(200, 150)));
        NSWindow* window = GUI::OSX::AsWindow(dialog.GetNativeHandle());
        if (window != nullptr)
            Platform::Testing::DisplayWindow(window);
        return window;
    }

    // A point of a widget in its window's content (top-left origin).
    static Core::C2DPoint Centre(CGUIControlSetupDialog& dialog, const GUI::IWidget& widget)
    {
        // Both positions are on the screen, so their difference is the place within the content.
        // With the content at (200, 150), a widget at (260, 170) of size 40 x 20 has its centre at
        // (80, 30).
        const Core::C2DPoint content = dialog.GetContent()->GetScreenPosition();
        const Core::C2DPoint at = widget.GetScreenPosition();
        const Core::C2DSize size = widget.GetSize();
        return Core::C2DPoint(at.x - content.x + size.width / 2, at.y - content.y + size.height / 2);
    }

    static void Click(CGUIControlSetupDialog& dialog, const GUI::IWidget& widget)
    {
        const Core::C2DPoint at = Centre(dialog, widget);
        CEventInjector(GUI::OSX::AsWindow(dialog.GetNativeHandle())).Click(at.x, at.y);
    }

    // Selects the field's text, types over it and ends the edit with Return.
    static void TypeInto(CGUIControlSetupDialog& dialog, GUI::Widgets::CTextEditBoxBase& field,
                         const std::u16string& text)
    {
        // The click puts the focus in the field; the keys that follow go to the window and not to
        // a particular widget.
        Click(dialog, field);
        CEventInjector input(GUI::OSX::AsWindow(dialog.GetNativeHandle()));
        // Command-A selects the old text so that typing replaces it. Without it the new characters
        // would be mixed with the number already there.
        input.Key(u'a', NSCommandKeyMask);
        input.Type(text);
        // Return commits the text. Callers check the setting and the closing \"end\" right after
        // this, so the edit must be finished here.
        input.Key(u'\r');
    }

    // The model's value of that name.
    static DataModel::ICaptureParam* Value(CGUIControlSetupDialog& dialog, const char* name)
    {
        // Gives null when the model has no value of that name, as with \"automationEnabled\" in an
        // input's dialog.
        return AppEngine::GetDictionaryObject<DataModel::ICaptureParam>(dialog.GetModel().GetObjectsDictionary(),
                                                                        name, false);
    }

    // One bracketed edit: the skin's gesture, the dialog's notification at
    // its beginning, the setting's change (when there is one) inside it.
    static Log OneEdit(bool changes)
    {
        // An edit that leaves the setting as it was, such as typing the same number again, is
        // still bracketed and still notified; only \"set\" is missing.
        return changes ? Log{"begin", "changed", "set", "end"} : Log{"begin", "changed", "end"};
    }

    // The order of these members matters. The setting, the gesture and the log come before the
    // loggers that refer to them, so they are built earlier and destroyed later.
    CMIDICCSetting setting;
    CMIDICCMessage message;
    // A real parameter from -24 to 24 with default 0. Its name appears in the dialog's title and
    // its unit in the text of the range fields.
    DataModel::Objects::CParamInfo param{DataModel::Objects::kParamTypeReal, -24.0, 24.0, 0.0, "Drive", "dB", ""};
    Core::CCapture gesture;
    Log log;
    // All the loggers, including the dialog's own, write to the same log. That is what shows how
    // events of different objects interleave.
    CLogger beginLogger{gesture.GetBeginCaptureEvent(), log, "begin"};
    CLogger endLogger{gesture.GetEndCaptureEvent(), log, "end"};
    CLogger setLogger{setting.GetChangedEvent(), log, "set"};
    CMenuResponder menus;
};

} // namespace

TEST_F(ControlSetupDialogTest, TypedNumbersAreClampedToWhatTheSettingHoldsInOneGesture)
{
    const struct
    {
        const char* name;
        bool output;
        int field; // 0 channel, 1 CC
        std::u16string typed;
        int channel;
        int number;
        // False where the typed text ends in the number already set: \"abc\" leaves the CC at 10,
        // and typing 10 over 10 changes nothing.
        bool changes;
    } cases[] = {
        {"CC 200", true, 1, u"200", 4, 127, true},
        {"CC 200 of an input", false, 1, u"200", 4, 127, true},
        {"CC -3", false, 1, u"-3", 4, 0, true},
        {"output channel 0", true, 0, u"0", 1, 10, true},
        {"input channel 0: every channel", false, 0, u"0", 0, 10, true},
        {"channel 17", false, 0, u"17", 16, 10, true},
        {"channel 15.9", true, 0, u"15.9", 15, 10, true},
        {"letters", true, 1, u"abc", 4, 10, false},
        {"the same number", false, 1, u"10", 4, 10, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The setting outlives each row, so it is put back to channel 4 and CC 10. Neither is a
        // result of a clamped row, and the number that wasn't typed must keep its starting value.
        // Fractions are cut, not rounded: 15.9 gives channel 15.
        setting.SetChannel(4);
        setting.SetNumber(10);
        std::unique_ptr<CGUIControlSetupDialog> dialog = Make(c.output);
        NSWindow* window = Open(*dialog);
        ASSERT_NE(window, nullptr);
        CShown shown = Show(window);
        ASSERT_EQ(shown.fields.size(), 2u);
        log.clear();
        TypeInto(*dialog, *shown.fields[c.field], c.typed);
        EXPECT_EQ(setting.GetChannel(), c.channel);
        EXPECT_EQ(setting.GetNumber(), c.number);
        EXPECT_EQ(log, OneEdit(c.changes));
        // A gesture left open after Return would merge the next edit into this one.
        EXPECT_FALSE(gesture.IsCaptured());
    }
}

TEST_F(ControlSetupDialogTest, TheFieldsShowTheSettingAndFollowItsChanges)
{
    setting.SetChannel(7);
    setting.SetNumber(64);
    std::unique_ptr<CGUIControlSetupDialog> dialog = Make(true);
    CShown shown = Show(Open(*dialog));
    ASSERT_EQ(shown.fields.size(), 2u);
    EXPECT_EQ(FieldText(*shown.fields[0]), "7");
    EXPECT_EQ(FieldText(*shown.fields[1]), "64");
    setting.SetNumber(3); // MIDI learn, a preset, the settings pane
    EXPECT_EQ(FieldText(*shown.fields[1]), "3");
    // The direct write is logged as \"set\", so the log isn't expected to be empty; only the
    // dialog's own notification must be absent.
    EXPECT_TRUE(std::find(log.begin(), log.end(), "changed") == log.end())
        << "a change made elsewhere is no edit of the dialog";
}

TEST_F(ControlSetupDialogTest, ClickingASwitchTogglesItInOneGesture)
{
    const struct
    {
        const char* name;
        bool output;
        // Counted from the left. MIDI is box 1 for an output, where automation comes first, and
        // box 0 for an input, which has no automation switch.
        int box;
        std::function<bool()> read;
    } cases[] = {
        {"output: automation", true, 0, [this] { return setting.IsAutomationEnabled(); }},
        {"output: MIDI", true, 1, [this] { return setting.IsMIDIEnabled(); }},
        {"input: MIDI", false, 0, [this] { return setting.IsMIDIEnabled(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both start off, so the first click has to switch on and the second off, and each of them
        // really changes the setting.
        setting.SetAutomationEnabled(false);
        setting.SetMIDIEnabled(false);
        std::unique_ptr<CGUIControlSetupDialog> dialog = Make(c.output);
        CShown shown = Show(Open(*dialog));
        ASSERT_EQ(shown.checkBoxes.size(), c.output ? 2u : 1u) << "automation is an output's only";
        log.clear();
        Click(*dialog, *shown.checkBoxes[c.box]);
        EXPECT_TRUE(c.read());
        EXPECT_EQ(log, OneEdit(true));
        // Cleared between the clicks so that the second one has to show a complete gesture of its
        // own.
        log.clear();
        Click(*dialog, *shown.checkBoxes[c.box]);
        EXPECT_FALSE(c.read());
        EXPECT_EQ(log, OneEdit(true));
    }
}

// The 13 curves are numbered 0 to 12 and 6 is \"Linear\" in both lists. Only the names run the
// other way for an output: curve 0 reads \"Fast 5\" for an input and \"Slow 5\" for an output,
// while the item's index remains the curve's number.
TEST_F(ControlSetupDialogTest, TheCurveListNamesAnOutputsCurvesInReverse)
{
    const struct
    {
        bool output;
        const char* first;
        const char* shownForCurve0;
    } cases[] = {{false, "Fast 5", "Fast 5"}, {true, "Slow 5", "Slow 5"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.output ? "output" : "input");
        setting.SetCurve(0);
        std::unique_ptr<CGUIControlSetupDialog> dialog = Make(c.output);
        CShown shown = Show(Open(*dialog));
        ASSERT_NE(shown.curve, nullptr);
        NSPopUpButton* popUp = GUI::OSX::AsPopUpButton(shown.curve->GetNativeHandle());
        ASSERT_EQ(shown.curve->GetItemCount(), 13);
        auto title = [&](int item) {
            // Titles are read from the native menu items, so the names checked are those the user
            // sees.
            return std::string(Platform::Send<NSMenuItem*>(popUp, "itemAtIndex:", NSInteger(item))->GetTitle());
        };
        EXPECT_EQ(title(0), c.first);
        EXPECT_EQ(title(6), "Linear");
        EXPECT_EQ(shown.curve->GetSelectedItem(), 0);
        EXPECT_EQ(title(shown.curve->GetSelectedItem()), c.shownForCurve0);

        // Item k is curve k whatever its name.
        log.clear();
        // The answer has to be ready before the click, because a pop-up menu keeps control from
        // the moment it opens until something is chosen.
        menus.Choose({3});
        Click(*dialog, *shown.curve);
        EXPECT_EQ(setting.GetCurve(), 3);
        EXPECT_EQ(log, OneEdit(true));

        // A curve written as a number is truncated to its curve.
        Value(*dialog, "curve")->SetValue(12.7);
        EXPECT_EQ(setting.GetCurve(), 12);
        EXPECT_EQ(shown.curve->GetSelectedItem(), 12) << "the list follows";
    }
}

TEST_F(ControlSetupDialogTest, DraggingARangeFieldSetsTheBoundInOneGesture)
{
    std::unique_ptr<CGUIControlSetupDialog> dialog = Make(false);
    NSWindow* window = Open(*dialog);
    CShown shown = Show(window);
    ASSERT_EQ(shown.range.size(), 2u);
    ASSERT_NE(shown.host, nullptr);
    EXPECT_STREQ(shown.range[0]->GetTextViewer().GetValue(), "-24.00 dB");
    EXPECT_STREQ(shown.range[1]->GetTextViewer().GetValue(), "24.00 dB");

    const Core::C2DPoint host = Centre(*dialog, *shown.host);
    const Core::C2DSize hostSize = shown.host->GetSize();
    // Light widgets are placed relative to their host, so the host's top-left corner is needed.
    // Centre added half the size with integer division; taking the same half away returns the
    // exact corner, for odd sizes too.
    const Core::C2DPoint origin(host.x - hostSize.width / 2, host.y - hostSize.height / 2);
    // 25 of the 100 pixels that span the range move a bound by a quarter of
    // it: the minimum up, the maximum down.
    struct
    {
        int index;
        int dy;
        double after;
        std::function<double()> read;
    } const fields[] = {{0, -25, -12.0, [this] { return setting.GetMin(); }},
                        {1, 25, 12.0, [this] { return setting.GetMax(); }}};
    // The range is 48 wide, so 25 pixels of 100 make 12: the minimum goes from -24 to -12 and the
    // maximum from 24 to 12. The origin is at the top, so a negative dy is an upward drag and
    // raises the value.
    for (const auto& f : fields)
    {
        SCOPED_TRACE(f.index);
        const Core::C2DPoint at = shown.range[f.index]->GetPosition();
        const Core::C2DSize size = shown.range[f.index]->GetGraphics()->GetSize();
        const int x = origin.x + at.x + size.width / 2;
        const int y = origin.y + at.y + size.height / 2;
        log.clear();
        CEventInjector(window).Drag(x, y, x, y + f.dy);
        EXPECT_DOUBLE_EQ(f.read(), f.after);
        // Must be fatal, since front() and back() below are undefined on an empty log.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "begin");
        // One drag may write the setting several times on its way, so the log isn't compared with
        // OneEdit and the number of \"set\" entries is left open. What must occur once is the
        // gesture and the notification.
        EXPECT_EQ(std::count(log.begin(), log.end(), "begin"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "changed"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 1);
        EXPECT_EQ(log.back(), "end");
    }
}

TEST_F(ControlSetupDialogTest, LearnFollowsEveryMessageUntilPressedAgainOrClosed)
{
    const struct
    {
        const char* name;
        // Ends learning in one of two ways. The rest of the test is shared, and stillOpen tells
        // whether the dialog should survive it.
        std::function<void(CGUIControlSetupDialog&, const CShown&)> stop;
        bool stillOpen;
    } cases[] = {
        {"pressed again", [](CGUIControlSetupDialog& d, const CShown& s) { Click(d, *s.learn); }, true},
        {"closed", [](CGUIControlSetupDialog& d, const CShown&) { d.Close(); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGUIControlSetupDialog> dialog = Make(false);
        CShown shown = Show(Open(*dialog));
        ASSERT_NE(shown.learn, nullptr);
        EXPECT_STREQ(shown.learn->GetTitle(), "Learn");
        EXPECT_FALSE(dialog->GetLearner().IsEnabled());
        log.clear();
        Click(*dialog, *shown.learn);
        EXPECT_TRUE(dialog->GetLearner().IsEnabled());
        // Pressing Learn changes no value of the setting by itself, so no \"set\" is expected.
        EXPECT_EQ(log, OneEdit(false)) << "learning is an edit of the dialog";
        EXPECT_TRUE(shown.learn->IsChecked());

        // Two messages are sent because learning must not stop after the first: channel 3 and CC
        // 20 are replaced by 11 and 74. They go through the fixture's message object, the one the
        // dialog was given.
        CMIDICCMessage received;
        received.SetChannel(3);
        received.SetNumber(20);
        message.Set(received, false);
        received.SetChannel(11);
        received.SetNumber(74);
        message.Set(received, false);
        EXPECT_EQ(setting.GetChannel(), 11);
        EXPECT_EQ(setting.GetNumber(), 74);
        EXPECT_EQ(FieldText(*shown.fields[0]), "11");

        c.stop(*dialog, shown);
        EXPECT_FALSE(dialog->GetLearner().IsEnabled());
        EXPECT_EQ(dialog->IsOpen(), c.stillOpen);
        // CC 1 differs from the learned 74, so a learner still at work would show in the setting.
        received.SetNumber(1);
        message.Set(received, false);
        EXPECT_EQ(setting.GetNumber(), 74) << "no longer learning";
    }
}

TEST_F(ControlSetupDialogTest, TheHeaderNamesTheColumnsOfTheControlsKind)
{
    const struct
    {
        bool output;
        std::vector<std::string> labels;
        // Learn is counted here although it has no header. An input has the MIDI switch, channel,
        // CC, curve and Learn, which makes 5; an output adds automation. The two range fields are
        // light widgets and are counted apart.
        int nativeViews;
        double channelMin;
    } cases[] = {
        {false,
         {"Enable", "MIDI", "Channel", "(0-16)", "CC", "(0-127)", "Control", "Response", "Control", "Min", "Control",
          "Max"},
         5,
         0},
        {true,
         {"Enable", "Autom.", "Enable", "MIDI", "Channel", "(1-16)", "CC", "(0-127)", "Control", "Response",
          "Control", "Min", "Control", "Max"},
         6,
         1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.output ? "output" : "input");
        std::unique_ptr<CGUIControlSetupDialog> dialog = Make(c.output);
        EXPECT_EQ(Value(*dialog, "automationEnabled") != nullptr, c.output);
        CShown shown = Show(Open(*dialog));
        EXPECT_EQ(shown.labels, c.labels);
        EXPECT_EQ(shown.nativeViews, c.nativeViews);
        EXPECT_EQ(shown.range.size(), 2u);
        DataModel::ICaptureParam* channel = Value(*dialog, "channel");
        ASSERT_NE(channel, nullptr);
        // The same lower bound that clamps typed channels: an input takes 0, for every channel,
        // while an output starts at 1.
        EXPECT_EQ(channel->GetInfo().GetMin(), c.channelMin);
        EXPECT_EQ(channel->GetInfo().GetMax(), 16.0);
        // The table fits in the window with its margins.
        const Core::C2DSize content = dialog->GetContent()->GetSize();
        EXPECT_EQ(content.width, shown.host->GetSize().width);
        EXPECT_EQ(content.height, shown.host->GetSize().height);
        EXPECT_EQ(dialog->GetSystemSize().width, content.width) << "the window takes its content's size";
        EXPECT_EQ(dialog->GetSystemSize().height, content.height);
        // Rough lower limits, so that the equalities above can't be met by sizes that are all
        // zero.
        EXPECT_GT(content.width, 300);
        EXPECT_GT(content.height, 40);
    }
}

TEST_F(ControlSetupDialogTest, TheTitleQuotesTheControlsName)
{
    // The name goes between the quotation marks as it is: one inside the name isn't escaped, and
    // an empty name leaves an empty pair.
    const struct
    {
        const char* name;
        const char* title;
    } cases[] = {
        {"Drive", "\"Drive\" - MIDI & Automation Setttings"},
        {"12\" Cone", "\"12\" Cone\" - MIDI & Automation Setttings"},
        {"", "\"\" - MIDI & Automation Setttings"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The name is set before the dialog is made, so that the dialog sees it from the start.
        param.SetName(c.name);
        std::unique_ptr<CGUIControlSetupDialog> dialog = Make(true);
        NSWindow* window = Open(*dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(dialog->GetTitle(), c.title);
    }
}

TEST_F(ControlSetupDialogTest, EveryOpeningShowsOneSetOfControls)
{
    std::unique_ptr<CGUIControlSetupDialog> dialog = Make(true);
    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE(opening);
        NSWindow* window = Open(*dialog);
        ASSERT_NE(window, nullptr);
        // The second Open comes before the controls are counted. Had it built them again, there
        // would be 28 labels and 12 native views instead of 14 and 6.
        EXPECT_TRUE(Open(*dialog) == window) << "opening an open dialog keeps its window";
        CShown shown = Show(window);
        EXPECT_EQ(shown.labels.size(), 14u);
        EXPECT_EQ(shown.nativeViews, 6);
        EXPECT_EQ(dialog->GetNativeControls().size(), 6u);
        EXPECT_EQ(shown.range.size(), 2u);
        // Still live: one edit, one gesture.
        log.clear();
        // Types \"1\", \"2\" and \"3\" in turn. The setting is kept between openings, so each
        // round needs a number other than the last for \"set\" to be logged.
        TypeInto(*dialog, *shown.fields[1], std::u16string(1, char16_t(u'1' + opening)));
        EXPECT_EQ(setting.GetNumber(), 1 + opening);
        EXPECT_EQ(log, OneEdit(true));
        dialog->Close();
        EXPECT_FALSE(dialog->IsOpen());
        // Closing has to empty this list, or the next opening would add its six controls to the
        // old ones.
        EXPECT_TRUE(dialog->GetNativeControls().empty());
    }
}

TEST_F(ControlSetupDialogTest, EscapeAndTheCloseBoxCloseTheDialog)
{
    const struct
    {
        const char* name;
        std::function<void(NSWindow*)> close;
    } cases[] = {
        {"Escape", [](NSWindow* window) { CEventInjector(window).Key(0x1B); }},
        {"the close box",
         [](NSWindow* window) {
             Platform::Send<void>(Platform::Send<id>(window, "standardWindowButton:", NSUInteger(NSWindowCloseButton)),
                                  "performClick:", static_cast<id>(nullptr));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGUIControlSetupDialog> dialog = Make(false);
        NSWindow* window = Open(*dialog);
        ASSERT_NE(window, nullptr);
        // Learning is switched on first so that closing has something to end.
        Click(*dialog, *Show(window).learn);
        ASSERT_TRUE(dialog->GetLearner().IsEnabled());
        // What reaches the window after the press that closed it (the key's
        // release) finds it still there.
        window->Retain();
        c.close(window);
        // Gives up the extra reference. The window may be gone after this, so the checks below ask
        // only the dialog.
        window->Release();
        EXPECT_FALSE(dialog->IsOpen());
        EXPECT_FALSE(dialog->GetLearner().IsEnabled());
        EXPECT_TRUE(dialog->GetNativeControls().empty());
        NSWindow* again = Open(*dialog);
        ASSERT_NE(again, nullptr) << "and it opens again";
        EXPECT_EQ(Show(again).nativeViews, 5);
    }
}

TEST_F(ControlSetupDialogTest, TheValuesReadTheirDefaultsOnceTheDialogIsGone)
{
    setting.SetNumber(9);
    setting.SetCurve(2);
    auto dialog = Make(false);
    DataModel::ICaptureParam* number = Value(*dialog, "number");
    DataModel::ICaptureParam* curve = Value(*dialog, "curve");
    DataModel::ICaptureParam* maximum = Value(*dialog, "max");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetValue(), 9.0);
    EXPECT_EQ(curve->GetValue(), 2.0);
    // The default of the upper bound is 24, the end of the range, and not the parameter's own
    // default of 0.
    EXPECT_EQ(maximum->GetInfo().GetDefault(), 24.0);
    EXPECT_STREQ(maximum->GetInfo().GetUnit(), "dB") << "the range copies the parameter's description";
    // Cuts the values off from the setting while the dialog object stays alive, so the pointers
    // fetched above can still be read. The number then reads 65 instead of 9 and the curve 6,
    // which is \"Linear\", instead of 2.
    dialog->GetModel().DisconnectAll();
    EXPECT_EQ(number->GetValue(), 65.0);
    EXPECT_EQ(curve->GetValue(), 6.0);
    EXPECT_EQ(maximum->GetValue(), 24.0);
}

TEST_F(ControlSetupDialogTest, WithoutAnEditGestureEditsStillReachTheSetting)
{
    CLoggedDialog dialog(setting, message, param, nullptr, false, log);
    CShown shown = Show(Open(dialog));
    ASSERT_EQ(shown.fields.size(), 2u);
    log.clear();
    TypeInto(dialog, *shown.fields[1], u"99");
    EXPECT_EQ(setting.GetNumber(), 99);
    // Without a gesture there is no \"begin\" or \"end\", but the notification still comes before
    // the setting changes.
    EXPECT_EQ(log, (Log{"changed", "set"}));
}

TEST_F(ControlSetupDialogTest, TheDialogBelongsToTheOwnersWindowAndOpensAtTheGivenPoint)
{
    GUI::CFrameWindow owner;
    owner.SetSize(Core::C2DSize(300, 200));
    ASSERT_TRUE(owner.CreateNative(nullptr));
    std::unique_ptr<CGUIControlSetupDialog> dialog = Make(true);
    ASSERT_TRUE(dialog->Open(owner.GetContent(), Core::C2DPoint(240, 130)));
    // GetNativeWindow gives the window the dialog belongs to, here the owner's, while
    // GetNativeHandle gives the dialog's own.
    EXPECT_EQ(dialog->GetNativeWindow(), owner.GetNativeHandle());
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetPosition().x, 240);
    EXPECT_EQ(dialog->GetPosition().y, 130);
    // Opened again elsewhere: the same window moves there.
    void* window = dialog->GetNativeHandle();
    ASSERT_TRUE(dialog->Open(owner.GetContent(), Core::C2DPoint(50, 60)));
    EXPECT_EQ(dialog->GetNativeHandle(), window);
    EXPECT_EQ(dialog->GetPosition().x, 50);
    EXPECT_EQ(dialog->GetPosition().y, 60);

    // The editor's window goes: the dialog closes with it, learning ends.
    dialog->GetLearner().SetEnabled(true);
    owner.DestroySystemObject();
    // The checks wait until the platform has advanced, so the dialog need not close within the
    // call that destroys the owner.
    Platform::Testing::Advance(1);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_FALSE(dialog->GetLearner().IsEnabled());
    EXPECT_TRUE(dialog->GetNativeControls().empty());
}

TEST_F(ControlSetupDialogTest, WithoutAContentWidgetNothingIsBuilt)
{
    // No window: no content widget to build in.
    std::unique_ptr<CGUIControlSetupDialog> dialog = Make(false);
    GUI::Private::COSXOpenEvent created(Core::C2DRectangle(0, 0, 10, 10));
    // Called directly, without Open, so that building starts with no window behind it. It must
    // report failure and leave nothing half built, neither native controls nor light widgets.
    EXPECT_FALSE(dialog->OnCreate(created));
    EXPECT_TRUE(dialog->GetNativeControls().empty());
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> children(
        dialog->GetLightHost().GetRootWidget()->GetChildren());
    // The iterator has to be placed on the first child before IsAtEnd can tell whether there is
    // one.
    children->GoFirst();
    EXPECT_TRUE(children->IsAtEnd()) << "no label either";
    EXPECT_STREQ(dialog->GetTitle(), "\"Drive\" - MIDI & Automation Setttings");
}

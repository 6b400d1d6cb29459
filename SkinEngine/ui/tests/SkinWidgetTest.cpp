// The widget that runs a whole skin: loading when its view is made, what
// counts as loaded, the window opacity, the size of an empty skin, the edit
// gestures that make one undo snapshot, a state change posted to a widget
// that goes before the post runs, the objects the skin finds its widget and
// its queue through, right and Control clicks, a new skin file, the saved
// state, and persistent sub-skins.

#include "SkinEngine/reader/ReaderLimits.h"
#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/SkinWidget.h"
#include "SkinEngine/ui/SubSkinWidget.h"
#include "datamodel/controls/Action.h"
#include "foundation/core/RefreshTime.h"
#include "foundation/runtime/InterfaceObject.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/macos/NativeEvents.h"
#include "gui/macos/tests/support/TestWidget.h"
#include "gui/macos/tests/support/TestWindow.h"
#include "serialization/IncrementalMemoryDataObject.h"
#include "serialization/MemoryDataObject.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// A history with nothing to undo or redo that only counts the snapshots it is asked for, so a test
// can compare the number before and after a gesture.
class CCountingHistory : public Serialization::IHistoryManager
{
public:
    bool CanRedo() const override { return false; }
    bool CanUndo() const override { return false; }
    void Redo() override {}
    void Undo() override {}
    void SaveState() override { ++snapshots; }
    void UpdateCurrentState() override {}
    void Clear() override {}
    bool IsRestoring() const override { return restoring; }
    // The three events share one provider, which this class never fires; the widget merely needs
    // something to subscribe to.
    Core::IEventProvider& GetRedoStateChangedEvent() override { return m_event; }
    Core::IEventProvider& GetUndoStateChangedEvent() override { return m_event; }
    Core::IEventProvider& GetStateSavedEvent() override { return m_event; }

    int snapshots = 0;
    // Set by a test to make the history look busy restoring, when a change must not be saved as a
    // new step.
    bool restoring = false;

private:
    Core::CEventProvider m_event;
};

// A click at (5, 5) with or without the Control key.
class CClick : public virtual GUI::IMouseEvent
{
public:
    explicit CClick(bool control) : m_control(control) {}
    GUI::INativeEvent& GetNativeEvent() const override { return m_native.GetNativeEvent(); }
    Core::C2DPoint GetPosition() const override { return Core::C2DPoint(5, 5); }
    // Control is the only modifier that can be down, so a click differs from a plain one in
    // nothing else.
    bool IsModifierDown(GUI::EModifierKey key) const override { return m_control && key == GUI::kModifierControl; }
    // Every button is reported as down, so the event does not tell left from right. A test chooses
    // that by calling OnLeftClick or OnRightClick.
    bool IsButtonDown(GUI::EMouseButton) const override { return true; }
    bool IsAnyButtonDown() const override { return true; }

private:
    bool m_control;
    GUI::Private::CDummyEvent m_native;
};

// Adds one to a counter owned by the test. It keeps a reference, so the counter must be declared
// before the action that holds the command and so outlive it.
class CCountCommand : public Core::ICommand
{
public:
    explicit CCountCommand(int& count) : m_count(count) {}
    void Execute() override { ++m_count; }

private:
    int& m_count;
};

// The first sub-skin widget in the light-widget tree below the widget.
CGUISubSkinLightWidget* FindSubSkin(const GUI::ILightWidget& widget)
{
    // The caller owns the iterator that GetChildren returns, hence the unique_ptr. The walk goes
    // depth first: a child is checked before what lies below it, and both before its next sibling.
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> children(widget.GetChildren());
    for (children->GoFirst(); !children->IsAtEnd(); children->GoNext())
    {
        GUI::ILightWidget* child = children->GetCurrent();
        if (auto* sub = dynamic_cast<CGUISubSkinLightWidget*>(child))
            return sub;
        if (CGUISubSkinLightWidget* below = FindSubSkin(*child))
            return below;
    }
    return nullptr;
}

// The same below a native widget: in the light-widget trees its views host.
CGUISubSkinLightWidget* FindSubSkin(const GUI::IWidget& widget)
{
    std::unique_ptr<Containers::IIterator<GUI::IWidget>> children(widget.GetChildren());
    for (children->GoFirst(); !children->IsEnd(); children->GoNext())
    {
        GUI::IWidget* child = children->GetValue();
        CGUISubSkinLightWidget* found = nullptr;
        // Light widgets are not native children, so the search has to cross over at the adapter
        // that hosts them. An adapter can be without a root widget, which counts as nothing found.
        if (auto* adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(child))
            found = adapter->GetRootWidget() != nullptr ? FindSubSkin(*adapter->GetRootWidget()) : nullptr;
        // Falls back to the child's native children, whether the child is no adapter or its light
        // tree had no sub-skin.
        if (found == nullptr)
            found = FindSubSkin(*child);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// The dictionary hands out plain dynamic objects, so the caller names the interface it wants, as
// in Find<DataModel::ICaptureString>(Model(), "sub.src").
template <class T>
T* Find(ISkinModel& model, const char* id)
{
    return Runtime::QueryInterface<T>(model.GetObjectsDictionary().GetObject(id));
}

class SkinWidgetTest : public GUI::Testing::CWidgetTest
{
protected:
    // The widget sits in the window of the base fixture, so it has to go before that is taken
    // down.
    void TearDown() override
    {
        widget.reset();
        GUI::Testing::CWidgetTest::TearDown();
    }
    // A new widget of that size opened on the skin text.
    bool Open(const std::string& text, const Core::C2DSize& size = Core::C2DSize(120, 80))
    {
        // Replaces the widget of an earlier call, so pointers into the old one, such as a
        // parameter from Model(), are no longer valid.
        widget = std::make_unique<CGUISkinWidget>();
        // A failed load would otherwise put up a modal report, which a test without a responder
        // could not answer.
        widget->SetShowLoadingReport(false);
        widget->SetSize(size);
        // The counter gives each call its own file, skin1.xml, then skin2.xml, all in the one
        // folder where tests also put the files that sub-skins name by a relative path.
        const std::string path = folder.Write("skin" + std::to_string(++files) + ".xml", text);
        return widget->Open(Content(), path.c_str(), true);
    }
    ISkinModel& Model() { return widget->GetSkinUI()->GetSkinModel(); }
    // Read from the native window itself, so it shows what really arrived there and not what the
    // widget remembers.
    float WindowAlpha() { return static_cast<float>(Platform::Send<CGFloat>(Window(), "alphaValue")); }

    CScratchFolder folder;
    int files = 0;
    std::unique_ptr<CGUISkinWidget> widget;
};

TEST_F(SkinWidgetTest, TheOpacityBecomesTheWindowsAlphaAndASecondEqualValueFiresNothing)
{
    ASSERT_TRUE(Open("<SKIN background_color=\"#102030\"/>"));
    GUI::Testing::CCounted changes(widget->GetOpacityChangedEvent());
    // The opacity is mapped to a range that does not begin at 0: 0.5 * 220 + 35.5 is 145.5, and
    // divided by 255 that is 0.5706. An opacity of 0 still leaves 35.5 / 255, about 0.139.
    widget->SetWindowOpacity(0.5);
    EXPECT_NEAR(0.5706, WindowAlpha(), 1e-4);
    // Repeats the calculation in float, where the expected value is rounded the way a float alpha
    // is, so this check can be tighter than the one above.
    EXPECT_FLOAT_EQ(static_cast<float>(0.5 * 220.0 + 35.5) * (1.0f / 255.0f), WindowAlpha());
    EXPECT_EQ(1, changes.Count());
    widget->SetWindowOpacity(0.5);
    EXPECT_EQ(1, changes.Count());
    widget->SetWindowOpacity(0.0);
    EXPECT_NEAR(0.139, WindowAlpha(), 1e-3) << "never fully transparent";

    // Without a window the value is only kept.
    CGUISkinWidget alone;
    GUI::Testing::CCounted aloneChanges(alone.GetOpacityChangedEvent());
    alone.SetWindowOpacity(0.25);
    EXPECT_DOUBLE_EQ(0.25, alone.GetWindowOpacity());
    EXPECT_EQ(0, aloneChanges.Count());
}

TEST_F(SkinWidgetTest, WarningsStillLoadAndAnErrorDoesNot)
{
    struct SCase
    {
        const char* name;
        const char* text;
        bool loaded;
    };
    // What decides is whether an error was logged, not whether the reading got to its end: the
    // canvas case is read through and still refused, while the warning case loads.
    const SCase cases[] = {
        {"plain", "<SKIN/>", true},
        {"a warning", "<SKIN><ROW font_size_mode=\"character\" font_size=\"+2\"/></SKIN>", true},
        {"an error", "<SKIN><ROW></SKIN>", false},
        // The element logs an error but does not fail the reading.
        {"an error the reading survives", "<SKIN><CANVAS render_script=\"int x;\"/></SKIN>", false},
        {"another root", "<MODEL/>", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool opened = Open(c.text);
        EXPECT_EQ(c.loaded, opened);
        // The result of Open, the loaded state and the existence of a native view have to agree in
        // each case.
        EXPECT_EQ(c.loaded, widget->IsLoaded());
        EXPECT_EQ(c.loaded, widget->GetNativeHandle() != nullptr) << "a failed load leaves no view";
    }
}

// A side beyond the limit, given or grown from the content, refuses the
// skin before anything of that size is drawn, and the message gives it.
TEST_F(SkinWidgetTest, ASkinWindowOrWidgetLargerThanTheLimitIsRefusedWithTheLimitInTheMessage)
{
    // Built from the constant, so the cases and the expected messages follow when the limit
    // changes.
    const std::string limit = std::to_string(kMaxSkinSide);
    const std::string over = std::to_string(kMaxSkinSide + 1);
    const std::string tail = " pixels; a skin, window or widget is at most " + limit + " pixels a side";
    struct SCase
    {
        std::string text;
        std::string error; // empty: it loads
    };
    // The limit itself is still allowed. The message names just the sides that are too large:
    // width alone where the height is 20, both where both are 100000. It begins with the element
    // that gave the size, or with "The skin" where the content made it grow.
    const SCase cases[] = {
        {"<SKIN width=\"" + limit + "\" height=\"20\"/>", ""},
        {"<SKIN width=\"" + over + "\" height=\"20\"/>", "SKIN: width " + over + tail},
        {"<SKIN width=\"100000\" height=\"100000\"/>", "SKIN: width 100000 and height 100000" + tail},
        {"<SKIN height=\"20\"><ROW width=\"" + over + "\" height=\"10\"/></SKIN>", "The skin: width " + over + tail},
        {"<SKIN width=\"100\" height=\"100\"><IMAGE height=\"" + over + "\"/></SKIN>", "IMAGE: height " + over + tail},
        {"<SKIN width=\"100\" height=\"100\"><WINDOW width=\"" + over + "\" height=\"10\"/></SKIN>",
         "WINDOW: width " + over + tail},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        CoreUtilities::CMemMessageLog report;
        widget = std::make_unique<CGUISkinWidget>();
        widget->SetShowLoadingReport(false);
        // Collects the messages in place of a report dialog, so their exact text can be compared.
        widget->SetReportTarget(&report);
        const std::string path = folder.Write("skin" + std::to_string(++files) + ".xml", c.text);
        EXPECT_EQ(c.error.empty(), widget->Open(Content(), path.c_str(), true));
        std::vector<std::string> errors;
        for (const auto& message : report.GetMessages())
            if (message.type == Core::IMessageLog::kError)
                errors.push_back(message.text.GetString());
        if (c.error.empty())
        {
            EXPECT_EQ(std::vector<std::string>{}, errors);
        }
        else
        {
            ASSERT_FALSE(errors.empty());
            // Only the first error is fixed. Others may follow it, but the one about the size has
            // to come before them.
            EXPECT_EQ(c.error, errors.front());
        }
        // Holds for refused skins as well: the widget must not be left with the size that was
        // turned down.
        EXPECT_LE(widget->GetSize().width, kMaxSkinSide);
        EXPECT_LE(widget->GetSize().height, kMaxSkinSide);
    }
}

// What the skin logs while it runs reaches the report as it comes: here a
// canvas whose script the engine aborted at its memory limit, once,
// however often the canvas is drawn.
TEST_F(SkinWidgetTest, WhatARunningSkinLogsReachesTheReportTarget)
{
    folder.Write("s.as", "int unused;");
    // The script asks for 200,000,000 doubles of 8 bytes each, about 1526 MiB, which is far beyond
    // the limit of 128 MiB named in the message.
    const std::string path = folder.Write(
        "canvas.xml", "<SKIN><SCRIPT src=\"s.as\"/><CANVAS width=\"20\" height=\"20\" "
                      "render_script=\"array&lt;double&gt; a(200000000); a[0] = 1;\"/></SKIN>");
    CoreUtilities::CMemMessageLog report;
    widget = std::make_unique<CGUISkinWidget>();
    widget->SetShowLoadingReport(false);
    widget->SetReportTarget(&report);
    ASSERT_TRUE(widget->Open(Content(), path.c_str(), true));
    // Reads the report anew on each call, so the same check can be made before and after drawing.
    const auto errors = [&report] {
        std::vector<std::string> lines;
        for (const auto& message : report.GetMessages())
            if (message.type == Core::IMessageLog::kError)
                lines.push_back(message.text.GetString());
        return lines;
    };
    // Opening alone logs nothing; the error arrives with the drawing below.
    EXPECT_EQ(std::vector<std::string>{}, errors());
    for (int i = 0; i < 3; ++i)
    {
        widget->Invalidate();
        // Makes the window draw at once. Three rounds give the script three chances to log, and
        // the check below still allows a single line.
        Platform::Send<void>(Window(), "display");
    }
    const std::vector<std::string> lines = errors();
    ASSERT_EQ(1u, lines.size());
    // A find result of 0 means the line begins with this text. What follows is not compared.
    EXPECT_EQ(0u, lines[0].find("Aborted: the script took more than 128 MiB of memory in ")) << lines[0];
}

TEST_F(SkinWidgetTest, AFailedLoadShowsItsReportAndASucceededOneQuietlyLoads)
{
    // Stands in for the user and presses the first button of a dialog. This test needs it because
    // it makes its own widget and leaves the loading report switched on, unlike Open of the
    // fixture.
    Platform::Testing::CModalResponder responder;
    responder.PressButton(0);
    widget = std::make_unique<CGUISkinWidget>();
    widget->SetSize(Core::C2DSize(50, 50));
    const std::string broken = folder.Write("broken.xml", "<SKIN><ROW></SKIN>");
    GUI::Testing::CCounted loads(widget->GetLoadedEvent());
    EXPECT_FALSE(widget->Open(Content(), broken.c_str(), true));
    // Checked with ASSERT and an exact count, so neither a silent failure nor a second dialog
    // passes.
    ASSERT_EQ(1u, responder.GetShown().size());
    EXPECT_EQ(0, loads.Count());

    const std::string plain = folder.Write("plain.xml", "<SKIN/>");
    // The same widget is used again, so a failed load must leave it able to open another file.
    EXPECT_TRUE(widget->Open(Content(), plain.c_str(), true));
    // Still the one dialog from the failed load.
    EXPECT_EQ(1u, responder.GetShown().size()) << "nothing to report";
    EXPECT_EQ(1, loads.Count());
}

TEST_F(SkinWidgetTest, ASubSkinLoadsOnceTheSkinHasOpenedAndItsFileWinsOverItsText)
{
    // Written into the folder that Open also writes to, so the relative src in the cases finds it.
    folder.Write("inner.xml", "<SKIN><ROW width=\"30\" height=\"10\"/></SKIN>");
    struct SCase
    {
        const char* name;
        const char* element;
        bool loaded;
    };
    // The first case pairs a good file with a broken text, so it can load only if the text is
    // ignored. The second shows that the same text does fail when it is the only source. A
    // sub-skin without any source is no error.
    const SCase cases[] = {
        {"the file, not the broken text", "<TUIML_WIDGET src=\"inner.xml\" innerTUIML=\"&lt;SKIN&gt;&lt;ROW&gt;\"/>",
         true},
        {"a broken text", "<TUIML_WIDGET innerTUIML=\"&lt;SKIN&gt;&lt;ROW&gt;\"/>", false},
        {"nothing to load", "<TUIML_WIDGET/>", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Platform::Testing::CModalResponder responder;
        responder.PressButton(0);
        // The result is that of the outer skin: a sub-skin that cannot be loaded makes the whole
        // Open fail.
        EXPECT_EQ(c.loaded, Open(std::string("<SKIN>") + c.element + "</SKIN>"));
    }
}

// Closing a skin takes its sub-skins and its collection items apart
// without laying the skin out again: the host it would resize may be going
// away (it is, while the widget's view is destroyed).
TEST_F(SkinWidgetTest, ClosingASkinLaysNothingOutWhileItsSubSkinsAndItemsLeave)
{
    struct SCase
    {
        const char* name;
        const char* content;
        int width;
    };
    // Each width is the content plus the row of 10 beside it: 60 + 10 for the sub-skin, and 3 * 20
    // + 10 for the three items.
    const SCase cases[] = {
        {"a sub-skin", "<TUIML_WIDGET innerTUIML=\"&lt;SKIN>&lt;ROW width='60' height='30'/>&lt;/SKIN>\"/>", 70},
        {"collection items", "<COLLECTION id=\"c\" count=\"3\"><ROW width=\"20\" height=\"30\"/></COLLECTION>", 70},
        {"items beside another collection's",
         "<COLLECTION id=\"c\" count=\"3\"><PARAM id=\"$item_id$.on\" type=\"boolean\"/></COLLECTION>"
         "<FOREACH collection_id=\"c\"><ROW width=\"20\" height=\"30\"/></FOREACH>",
         70},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(std::string("<SKIN><ROW>") + c.content + "<ROW width='10' height='10'/></ROW></SKIN>"));
        const Core::C2DSize opened = widget->GetSize();
        // Makes sure the content really took part in the layout. Had it been missing, the check
        // that nothing resizes on closing would prove nothing.
        EXPECT_GE(opened.width, c.width) << "the content is laid out in the skin";
        // Counting starts after the skin has opened, so resizing during the load does not show up
        // here.
        GUI::Testing::CCounted resized(widget->GetSizeChangedEventProvider());
        widget->DestroySystemObject();
        EXPECT_EQ(resized.Count(), 0);
        EXPECT_EQ(opened, widget->GetSize());
    }
}

// A skin opened by a path relative to the working folder finds the
// sub-skin beside it, and a later source beside it too once the working
// folder has changed.
TEST_F(SkinWidgetTest, ASkinOpenedByARelativePathFindsTheSubSkinsBesideIt)
{
    folder.Write("dir/leaf.xml", "<SKIN id=\"leaf\"><ROW width=\"30\" height=\"10\"/></SKIN>");
    folder.Write("dir/other.xml", "<SKIN id=\"other\"><ROW width=\"30\" height=\"10\"/></SKIN>");
    folder.Write("dir/outer.xml", "<SKIN><TUIML_WIDGET id=\"sub\" src=\"leaf.xml\"/>"
                                  "<EXPOSED_OBJECTS object_ids=\"sub.src\"/></SKIN>");
    // With a null buffer getcwd allocates one, which has to be released with free. The path is
    // copied to a string first, because it is needed again at the end to go back.
    char* before = getcwd(nullptr, 0);
    ASSERT_NE(nullptr, before);
    const std::string working(before);
    std::free(before);
    Platform::Testing::CModalResponder responder;
    responder.PressButton(0);
    widget = std::make_unique<CGUISkinWidget>();
    widget->SetSize(Core::C2DSize(120, 80));
    // The working folder belongs to the whole process, so the results are only gathered from here
    // on and are checked after it has been restored. A failed check in between would leave later
    // tests in the wrong folder.
    ASSERT_EQ(0, chdir(folder.GetPath().c_str()));
    const bool opened = widget->Open(Content(), "dir/outer.xml", true);
    // From here "dir/outer.xml" would mean dir/dir/outer.xml, which does not exist. The new source
    // below is found only if the skin's folder was made independent of the working folder when it
    // opened.
    ASSERT_EQ(0, chdir("dir"));
    // The cast picks the overload that walks native widgets, which then crosses into the
    // light-widget trees.
    CGUISubSkinLightWidget* sub = FindSubSkin(static_cast<const GUI::IWidget&>(*widget));
    auto* src = Find<DataModel::ICaptureString>(Model(), "sub.src");
    if (src != nullptr)
        src->SetValue("other.xml");
    // Setting the source only posts the reload. Time has to pass for it to run, while the changed
    // working folder is still in force.
    Platform::Testing::Advance(1);
    ASSERT_EQ(0, chdir(working.c_str()));

    ASSERT_TRUE(opened);
    EXPECT_TRUE(responder.GetShown().empty()) << "nothing to report";
    ASSERT_NE(nullptr, sub);
    ASSERT_NE(nullptr, src);
    EXPECT_TRUE(sub->IsLoaded());
    // The name is the id of the skin that was loaded last, so "leaf" here would mean that the
    // reload did not happen.
    EXPECT_STREQ("other", sub->GetSkinUI()->GetSkinModel().GetName());
}

TEST_F(SkinWidgetTest, AnEmptySkinStillGetsAnArea)
{
    ASSERT_TRUE(Open("<SKIN/>", Core::C2DSize(0, 0)));
    // Neither the widget nor the skin brings a size, and a side of 0 is replaced by 20.
    EXPECT_EQ(Core::C2DSize(20, 20), widget->GetSize());
}

TEST_F(SkinWidgetTest, AGestureThatChangedAValueFiresOnceAndMakesOneSnapshot)
{
    ASSERT_TRUE(Open("<SKIN/>"));
    // Stands in for the host's undo history, which the widget asks both to save a state and
    // whether it is restoring one.
    CCountingHistory history;
    widget->SetUndoHistory(&history);
    GUI::Testing::CCounted modified(widget->GetStateModifiedEvent());
    ISkinUI& skin = *widget->GetSkinUI();

    struct SCase
    {
        const char* name;
        int changes;
        bool restoring;
        int events;
        int snapshots;
    };
    // Changes within one gesture are merged, so two of them give one event and one snapshot. While
    // the history restores, the event still fires but no snapshot is made, since otherwise an undo
    // would record itself as a new step.
    const SCase cases[] = {
        {"no change", 0, false, 0, 0},
        {"two changes", 2, false, 1, 1},
        {"a change while the history restores", 1, true, 1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counters run on through all the cases, so each case compares the difference and not
        // the total.
        const int eventsBefore = modified.Count();
        const int snapshotsBefore = history.snapshots;
        history.restoring = c.restoring;
        skin.BeginCapture();
        for (int i = 0; i < c.changes; ++i)
            widget->modifiedFlagCommand.Execute();
        skin.EndCapture();
        EXPECT_EQ(c.events, modified.Count() - eventsBefore);
        EXPECT_EQ(c.snapshots, history.snapshots - snapshotsBefore);
    }
    // A change before the gesture began does not count for it.
    widget->modifiedFlagCommand.Execute();
    // Read after the change, so that whatever the change itself fired is not counted. An empty
    // gesture must then add nothing, which means a mark left from before does not carry over into
    // it.
    const int before = modified.Count();
    skin.BeginCapture();
    skin.EndCapture();
    EXPECT_EQ(before, modified.Count());
}

TEST_F(SkinWidgetTest, AStateChangeFiresLaterOnTheGuiThreadAndNotAfterTheWidgetWent)
{
    ASSERT_TRUE(Open("<SKIN/>"));
    {
        // The block ends the counter's life before the widget is destroyed further down.
        GUI::Testing::CCounted changes(widget->GetStateChangedEvent());
        widget->NotifyStateChanged();
        EXPECT_EQ(0, changes.Count()) << "posted, not fired";
        // Lets the posted work of the GUI thread run.
        Platform::Testing::Advance(1);
        EXPECT_EQ(1, changes.Count());
    }

    // Posted, then the widget goes before the post runs.
    widget->NotifyStateChanged();
    widget.reset();
    // Nothing is compared here: the posted call finds its widget gone and has to return without
    // touching it, or the test would crash.
    Platform::Testing::Advance(1);
}

TEST_F(SkinWidgetTest, TheSkinFindsItsWidgetAndSetsThePeriodOfItsQueue)
{
    const struct
    {
        const char* attributes;
        int period;
    } cases[] = {
        {"", 50},
        {"refresh_time_ms=\"20\"", 20},
        {"refresh_time_ms=\"20\" tavrelUI.model_thread_refresh_time=\"30\"", 30},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(Open(std::string("<SKIN ") + c.attributes + "/>"));
        auto* queue = Find<Core::IRefreshTime>(Model(), "tavrelUI.model_thread");
        ASSERT_NE(nullptr, queue);
        EXPECT_EQ(c.period, queue->GetRefreshTime());
        // Compared as IWidget pointers, because the same object can have different addresses
        // through its different base classes.
        EXPECT_EQ(static_cast<GUI::IWidget*>(widget.get()), Find<GUI::IWidget>(Model(), "tavrelUI.widget"));
    }
    // Only the view and the skin's content go. The widget object and its model stay, so the model
    // can still be asked.
    widget->DestroySystemObject();
    EXPECT_EQ(nullptr, Model().GetObjectsDictionary().GetObject("tavrelUI.widget")) << "gone with the skin";
}

TEST_F(SkinWidgetTest, ARightClickOrAControlClickRunsTheSkinsActionElseTheHostsDefault)
{
    // The counters are declared before the actions whose commands refer to them, so they are still
    // there when the actions are destroyed.
    int skinRuns = 0;
    int defaultRuns = 0;
    DataModel::Objects::CAction skinAction(new CCountCommand(skinRuns), true);
    DataModel::Objects::CAction defaultAction(new CCountCommand(defaultRuns), true);
    widget = std::make_unique<CGUISkinWidget>();
    GUI::IMouseTarget& mouse = *widget->GetMouseTarget();
    struct SCase
    {
        const char* name;
        bool skinSet;
        bool right;
        bool control;
        int skin;
        int host;
    };
    // Control with a left click counts as a right click. The skin's action comes before the
    // host's, and the two never both run: with a skin action set, the default stays at 0.
    const SCase cases[] = {
        {"left click", true, false, false, 0, 0},
        {"Control-click", true, false, true, 1, 0},
        {"right click", true, true, false, 1, 0},
        {"right click, no skin action", false, true, false, 0, 1},
        {"Control-click, no skin action", false, false, true, 0, 1},
    };
    widget->SetDefaultRightClickAction(&defaultAction);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        skinRuns = 0;
        defaultRuns = 0;
        // The widget was never opened, so the test sets the action itself, as a loading skin
        // would.
        widget->SetRightClickAction(c.skinSet ? &skinAction : nullptr);
        const CClick click(c.control);
        if (c.right)
            mouse.OnRightClick(click);
        else
            mouse.OnLeftClick(click);
        EXPECT_EQ(c.skin, skinRuns);
        EXPECT_EQ(c.host, defaultRuns);
    }
    widget->SetRightClickAction(nullptr);
    widget->SetDefaultRightClickAction(nullptr);
    mouse.OnRightClick(CClick(false));
    // The counts are those of the last case, where the default ran once, so a sum of 1 means that
    // this click added nothing.
    EXPECT_EQ(0, skinRuns + defaultRuns - 1) << "neither action: nothing runs";
}

// Both places take the same name: the id names the model and the name goes to the widget, so
// either of them tells which skin is loaded.
const char kLevelSkin[] = "<SKIN id=\"%s\" name=\"%s\"><PARAM id=\"level\" max=\"10\" persistent=\"true\"/></SKIN>";

std::string LevelSkin(const char* name)
{
    std::string text(kLevelSkin);
    // The search starts from the beginning after each replacement and ends when no marker is left,
    // so the name itself must not contain "%s".
    for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s"))
        text.replace(at, 2, name);
    return text;
}

TEST_F(SkinWidgetTest, ANewSkinFileReloadsInTheSameParentWithTheSameState)
{
    ASSERT_TRUE(Open(LevelSkin("first")));
    Find<DataModel::ICaptureParam>(Model(), "level")->SetValue(3.0);
    GUI::IWidget* parent = widget->GetParent();
    GUI::Testing::CCounted loads(widget->GetLoadedEvent());
    // Passes the widget its own current file back, which has to be recognised as no change.
    widget->SetSkinFile(widget->GetSkinFile());
    EXPECT_EQ(0, loads.Count()) << "the same file changes nothing";

    const std::string second = folder.Write("second.xml", LevelSkin("second"));
    widget->SetSkinFile(second.c_str());
    // The loaded event reports both directions, so a reload fires it once for the old skin going
    // and once for the new one.
    EXPECT_EQ(2, loads.Count()) << "unloaded, then loaded";
    EXPECT_TRUE(widget->IsLoaded());
    EXPECT_STREQ("second", widget->GetName());
    EXPECT_EQ(parent, widget->GetParent());
    EXPECT_NE(nullptr, widget->GetNativeHandle());
    // Both skins have a persistent parameter with the id "level", which is how the 3.0 finds its
    // place in the new skin although the skin's own id is different.
    EXPECT_DOUBLE_EQ(3.0, Find<DataModel::ICaptureParam>(Model(), "level")->GetValue());

    // Without a view the file is only kept.
    CGUISkinWidget closed;
    closed.SetSkinFile(second.c_str());
    EXPECT_STREQ(second.c_str(), closed.GetSkinFile());
    EXPECT_FALSE(closed.IsLoaded());
}

// Follows the state through the ways it can be read: into an open skin, from streams that hold
// none, and into a closed widget that applies it at its next load.
TEST_F(SkinWidgetTest, TheSavedStateComesBackAndAStreamWithoutOneClearsIt)
{
    ASSERT_TRUE(Open(LevelSkin("levels")));
    DataModel::ICaptureParam* level = Find<DataModel::ICaptureParam>(Model(), "level");
    level->SetValue(4.0);
    Serialization::CMemDataObject saved;
    ASSERT_TRUE(widget->Serialize(saved));
    std::int32_t version = 0;
    ASSERT_TRUE(saved.ReadInt32("version", version));
    EXPECT_EQ(2, version);

    // Moved away from the saved 4.0, so that the value read back cannot be just the one left over.
    level->SetValue(9.0);
    GUI::Testing::CCounted modified(widget->GetStateModifiedEvent());
    // The gesture around the reading is a probe: if applying the state marked a value as edited,
    // EndCapture would fire the modified event.
    widget->GetSkinUI()->BeginCapture();
    ASSERT_TRUE(widget->DeSerialize(saved));
    widget->GetSkinUI()->EndCapture();
    EXPECT_DOUBLE_EQ(4.0, level->GetValue());
    EXPECT_EQ(0, modified.Count()) << "applying a state is no edit";

    // A stream without "state": an incremental one keeps the values, a
    // full one clears them.
    Serialization::CIncrementalMemDataObject incremental;
    incremental.SetIncremental(true);
    ASSERT_TRUE(widget->DeSerialize(incremental));
    EXPECT_DOUBLE_EQ(4.0, level->GetValue());
    Serialization::CMemDataObject empty;
    ASSERT_TRUE(widget->DeSerialize(empty));
    EXPECT_DOUBLE_EQ(0.0, level->GetValue());

    // A state read while closed is the next load's.
    widget->DestroySystemObject();
    ASSERT_EQ(nullptr, widget->GetNativeHandle());
    ASSERT_TRUE(widget->DeSerialize(saved));
    ASSERT_TRUE(widget->Open(Content(), widget->GetSkinFile(), true));
    // Looked up again, because the pointer from the start belonged to the skin that has been
    // closed.
    EXPECT_DOUBLE_EQ(4.0, Find<DataModel::ICaptureParam>(Model(), "level")->GetValue());
}

// An outer skin named main holding a persistent sub-skin "sub" of
// inner.xml, whose own persistent "level" the tests set.
class PersistentSubSkinTest : public SkinWidgetTest
{
protected:
    // The inner and the other skin have the same parameter but different ids, so a test can see
    // from the model's name which one is loaded and from the level whether the values were kept.
    // The outer skin exposes "sub.src" so that the source can be changed from outside.
    void SetUp() override
    {
        SkinWidgetTest::SetUp();
        inner = folder.Write("inner.xml", LevelSkin("inner"));
        other = folder.Write("other.xml", LevelSkin("other"));
        outer = "<SKIN id=\"main\"><TUIML_WIDGET id=\"sub\" src=\"inner.xml\" persistent=\"true\" width=\"40\" "
                "height=\"30\"/><EXPOSED_OBJECTS object_ids=\"sub.src\"/></SKIN>";
    }
    // Searches on each call and keeps no pointer, so it stays right after a test has put a new
    // widget in place of the old one.
    CGUISubSkinLightWidget* Sub() { return FindSubSkin(static_cast<const GUI::IWidget&>(*widget)); }
    // Gives null when there is no sub-skin, so a test can check for a missing one with ASSERT
    // before it uses the level.
    DataModel::ICaptureParam* SubLevel()
    {
        return Sub() != nullptr ? Find<DataModel::ICaptureParam>(Sub()->GetSkinUI()->GetSkinModel(), "level")
                                : nullptr;
    }
    // The sub-skin's source and values as one property of the outer model, under the element's id.
    DataModel::ICaptureCustomProperty* Data() { return Find<DataModel::ICaptureCustomProperty>(Model(), "sub.persistent_data"); }

    std::string inner;
    std::string other;
    std::string outer;
};

TEST_F(PersistentSubSkinTest, ItsSourceAndValuesRoundTripWithTheOuterSkinsState)
{
    ASSERT_TRUE(Open(outer));
    ASSERT_NE(nullptr, SubLevel());
    ASSERT_NE(nullptr, Data());
    Serialization::CMemDataObject saved;
    // This first save takes the state before the level is changed. A copy kept from it would bring
    // back an old value at the end of the test, where the 7.0 has to appear.
    ASSERT_TRUE(widget->Serialize(saved)) << "read once before the change";
    {
        // A value of the sub-skin is a change of the outer skin's state.
        GUI::Testing::CCounted changes(Data()->GetValueChangedEvent());
        GUI::Testing::CCounted outerChanges(widget->GetStateChangedEvent());
        // One set value is seen twice: at once as a change of the outer model's property, and
        // after the posted call has run as a change of the whole widget's state.
        SubLevel()->SetValue(7.0);
        EXPECT_EQ(1, changes.Count());
        Platform::Testing::Advance(1);
        EXPECT_EQ(1, outerChanges.Count());
    }
    ASSERT_TRUE(widget->Serialize(saved));

    // What the outer state holds for it: a value of its own class.
    CModelState state;
    ASSERT_TRUE(widget->ReadState(saved, state));
    ASSERT_EQ(1u, state.GetProperties().size());
    const auto* value = state.GetProperties().front().GetValue();
    ASSERT_NE(nullptr, value);
    EXPECT_STREQ("{C01F507E-1AD7-494C-819F-CD269B04257B}", value->GetTypeId());
    const auto* data = dynamic_cast<const CSubSkinPersistentData*>(value);
    ASSERT_NE(nullptr, data);
    // A source type of 0 goes with a file, and src then holds its full path, not the "inner.xml"
    // written in the element. For skin text the type is 1.
    EXPECT_EQ(0, data->sourceType);
    EXPECT_EQ(inner, data->src.GetString());

    // A widget of its own reads it back before it opens.
    const std::string path = widget->GetSkinFile();
    widget = std::make_unique<CGUISkinWidget>();
    widget->SetShowLoadingReport(false);
    ASSERT_TRUE(widget->DeSerialize(saved));
    ASSERT_TRUE(widget->Open(Content(), path.c_str(), true));
    ASSERT_NE(nullptr, SubLevel());
    EXPECT_DOUBLE_EQ(7.0, SubLevel()->GetValue());
}

TEST_F(PersistentSubSkinTest, ANewSourceReloadsLaterKeepingTheValuesUnlessItBringsItsOwn)
{
    ASSERT_TRUE(Open(outer));
    SubLevel()->SetValue(6.0);
    auto* src = Find<DataModel::ICaptureString>(Model(), "sub.src");
    ASSERT_NE(nullptr, src);

    // Through the published source: the same file written with "//"
    // changes nothing; another reloads and the values stay.
    {
        GUI::Testing::CCounted changes(Data()->GetValueChangedEvent());
        GUI::Testing::CCounted srcChanges(src->GetValueChangedEvent());
        GUI::Testing::CCounted loads(Sub()->GetLoadedEvent());
        // The doubled slash leads to the same file. Paths are compared after such differences are
        // removed, so not even the source's own changed event fires.
        src->SetValue((folder.GetPath() + "//inner.xml").c_str());
        Platform::Testing::Advance(1);
        EXPECT_EQ(0, srcChanges.Count());
        EXPECT_EQ(0, changes.Count());
        EXPECT_EQ(0, loads.Count());
        src->SetValue(other.c_str());
        // The old skin has to stay until the posted reload runs, since the source may be set from
        // within that very skin.
        EXPECT_STREQ("inner", Sub()->GetSkinUI()->GetSkinModel().GetName()) << "not reloaded in place";
        Platform::Testing::Advance(1);
        EXPECT_STREQ("other", Sub()->GetSkinUI()->GetSkinModel().GetName());
        EXPECT_DOUBLE_EQ(6.0, SubLevel()->GetValue());
        EXPECT_LE(1, changes.Count()) << "the persistent value changed with the source";
    }

    // Through the persistent value: its own values, and the same source
    // only takes the values.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(Data()->GetValue().Clone());
    auto* data = dynamic_cast<CSubSkinPersistentData*>(copy.get());
    ASSERT_NE(nullptr, data);
    // Sets a value that differs from the one in the clone, so that the 6.0 that follows can only
    // come from the clone. No time is advanced, because with an unchanged source nothing is
    // reloaded.
    SubLevel()->SetValue(2.0);
    Data()->SetValue(*data);
    EXPECT_DOUBLE_EQ(6.0, SubLevel()->GetValue()) << "the same source takes the values at once";
    // Now the source differs as well, so a reload is posted and the clone's values go into the
    // newly loaded skin.
    data->src = inner.c_str();
    Data()->SetValue(*data);
    Platform::Testing::Advance(1);
    EXPECT_STREQ("inner", Sub()->GetSkinUI()->GetSkinModel().GetName());
    EXPECT_DOUBLE_EQ(6.0, SubLevel()->GetValue());

    // A value of another kind: the element's own file with the defaults.
    src->SetValue(other.c_str());
    Platform::Testing::Advance(1);
    // Gives the level a value other than its default, so that the 0.0 below shows it was really
    // reset.
    SubLevel()->SetValue(5.0);
    Data()->SetValue(Data()->GetInfo().GetDefaultValue());
    Platform::Testing::Advance(1);
    EXPECT_STREQ("inner", Sub()->GetSkinUI()->GetSkinModel().GetName());
    EXPECT_DOUBLE_EQ(0.0, SubLevel()->GetValue());

    // The outer skin goes while a reload is posted.
    src->SetValue(other.c_str());
    // The reload is still waiting at this point. Running it afterwards must not touch the
    // destroyed widget, which would show as a crash and not as a failed comparison.
    widget.reset();
    Platform::Testing::Advance(1);
}

// A sub-skin given as skin text draws the same whether or not it is
// persistent, and a persistent one saves its text and reads it back.
TEST_F(SkinWidgetTest, APersistentSubSkinOfSkinTextDrawsAndSavesItsText)
{
    // Written with single quotes, so only the angle brackets have to be escaped inside the
    // attribute. The saved text is later compared with this unescaped form.
    const std::string text = "<SKIN id='red' width='30' height='30' background_color='#FF0000'/>";
    const std::string escaped = "&lt;SKIN id='red' width='30' height='30' background_color='#FF0000'/&gt;";
    for (const bool persistent : {false, true})
    {
        SCOPED_TRACE(persistent ? "persistent" : "not persistent");
        const std::string outer = std::string("<SKIN width=\"40\" height=\"40\" background_color=\"#000000\">"
                                              "<TUIML_WIDGET id=\"sub\" persistent=\"") +
                                  (persistent ? "true" : "false") + "\" innerTUIML=\"" + escaped +
                                  "\"/></SKIN>";
        ASSERT_TRUE(Open(outer));
        Display();
        // The outer skin is black and the inner one red, and (10, 10) lies inside the inner 30 x
        // 30, so a red pixel shows that the sub-skin itself was drawn.
        EXPECT_EQ(Opaque(255, 0, 0), Pixel(10, 10));
        if (!persistent)
            continue;
        Serialization::CMemDataObject saved;
        ASSERT_TRUE(widget->Serialize(saved));
        CModelState state;
        ASSERT_TRUE(widget->ReadState(saved, state));
        ASSERT_EQ(1u, state.GetProperties().size());
        const auto* data = dynamic_cast<const CSubSkinPersistentData*>(state.GetProperties().front().GetValue());
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(1, data->sourceType);
        EXPECT_EQ(text, data->src.GetString());

        // Read back into a widget of its own before it opens.
        const std::string path = widget->GetSkinFile();
        widget = std::make_unique<CGUISkinWidget>();
        widget->SetShowLoadingReport(false);
        widget->SetSize(Core::C2DSize(120, 80));
        // The state is read before the widget has a view, so the sub-skin's text has to wait in it
        // until Open builds the skin.
        ASSERT_TRUE(widget->DeSerialize(saved));
        ASSERT_TRUE(widget->Open(Content(), path.c_str(), true));
        CGUISubSkinLightWidget* sub = FindSubSkin(static_cast<const GUI::IWidget&>(*widget));
        ASSERT_NE(nullptr, sub);
        EXPECT_STREQ("red", sub->GetSkinUI()->GetSkinModel().GetName());
        Display();
        EXPECT_EQ(Opaque(255, 0, 0), Pixel(10, 10));
    }
}

TEST_F(PersistentSubSkinTest, ItSeesTheOuterObjectsItRequiresUnderTheOuterModelsName)
{
    folder.Write("reader.xml", "<SKIN><EXPOSED_OBJECTS object_ids=\"main.gain\"/></SKIN>");
    // The sub-skin asks for "main.gain", where main is the outer skin's id. "unused" is there for
    // contrast: being persistent does not pass it on, as only required ids are handed down.
    ASSERT_TRUE(Open("<SKIN id=\"main\"><PARAM id=\"gain\" max=\"1\"/><PARAM id=\"unused\" max=\"1\" "
                     "persistent=\"true\"/><TUIML_WIDGET src=\"reader.xml\"/></SKIN>"));
    ASSERT_NE(nullptr, Sub());
    ISkinModel& subModel = Sub()->GetSkinUI()->GetSkinModel();
    Runtime::IDynamicObject* gain = Model().GetObjectsDictionary().GetObject("gain");
    ASSERT_NE(nullptr, gain) << "required through the sub-skin";
    // The very same object appears in both models, "gain" in the outer and "main.gain" in the
    // inner, so a change through one is seen through the other.
    EXPECT_EQ(gain, subModel.GetObjectsDictionary().GetObject("main.gain"));
    EXPECT_EQ(nullptr, subModel.GetObjectsDictionary().GetObject("main.unused")) << "not required";
}

} // namespace

// The widget that runs a whole skin: loading when its view is made, what
// counts as loaded, the window opacity, the size of an empty skin, the edit
// gestures that make one undo snapshot, and a state change posted to a
// widget that goes before the post runs.

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/SkinWidget.h"
#include "gui/macos/tests/support/TestWidget.h"
#include "gui/macos/tests/support/TestWindow.h"

#include <memory>
#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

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
    Core::IEventProvider& GetRedoStateChangedEvent() override { return m_event; }
    Core::IEventProvider& GetUndoStateChangedEvent() override { return m_event; }
    Core::IEventProvider& GetStateSavedEvent() override { return m_event; }

    int snapshots = 0;
    bool restoring = false;

private:
    Core::CEventProvider m_event;
};

class SkinWidgetTest : public GUI::Testing::CWidgetTest
{
protected:
    void TearDown() override
    {
        widget.reset();
        GUI::Testing::CWidgetTest::TearDown();
    }
    // A new widget of that size opened on the skin text.
    bool Open(const std::string& text, const Core::C2DSize& size = Core::C2DSize(120, 80))
    {
        widget = std::make_unique<CGUISkinWidget>();
        widget->SetShowLoadingReport(false);
        widget->SetSize(size);
        const std::string path = folder.Write("skin" + std::to_string(++files) + ".xml", text);
        return widget->Open(Content(), path.c_str(), true);
    }
    float WindowAlpha() { return static_cast<float>(Platform::Send<CGFloat>(Window(), "alphaValue")); }

    CScratchFolder folder;
    int files = 0;
    std::unique_ptr<CGUISkinWidget> widget;
};

TEST_F(SkinWidgetTest, TheOpacityBecomesTheWindowsAlphaAndASecondEqualValueFiresNothing)
{
    ASSERT_TRUE(Open("<SKIN background_color=\"#102030\"/>"));
    GUI::Testing::CCounted changes(widget->GetOpacityChangedEvent());
    widget->SetWindowOpacity(0.5);
    EXPECT_NEAR(0.5706, WindowAlpha(), 1e-4);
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
        EXPECT_EQ(c.loaded, widget->IsLoaded());
        EXPECT_EQ(c.loaded, widget->GetNativeHandle() != nullptr) << "a failed load leaves no view";
    }
}

TEST_F(SkinWidgetTest, AFailedLoadShowsItsReportAndASucceededOneQuietlyLoads)
{
    Platform::Testing::CModalResponder responder;
    responder.PressButton(0);
    widget = std::make_unique<CGUISkinWidget>();
    widget->SetSize(Core::C2DSize(50, 50));
    const std::string broken = folder.Write("broken.xml", "<SKIN><ROW></SKIN>");
    GUI::Testing::CCounted loads(widget->GetLoadedEvent());
    EXPECT_FALSE(widget->Open(Content(), broken.c_str(), true));
    ASSERT_EQ(1u, responder.GetShown().size());
    EXPECT_EQ(0, loads.Count());

    const std::string plain = folder.Write("plain.xml", "<SKIN/>");
    EXPECT_TRUE(widget->Open(Content(), plain.c_str(), true));
    EXPECT_EQ(1u, responder.GetShown().size()) << "nothing to report";
    EXPECT_EQ(1, loads.Count());
}

TEST_F(SkinWidgetTest, ASubSkinLoadsOnceTheSkinHasOpenedAndItsFileWinsOverItsText)
{
    folder.Write("inner.xml", "<SKIN><ROW width=\"30\" height=\"10\"/></SKIN>");
    struct SCase
    {
        const char* name;
        const char* element;
        bool loaded;
    };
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
        EXPECT_EQ(c.loaded, Open(std::string("<SKIN>") + c.element + "</SKIN>"));
    }
}

TEST_F(SkinWidgetTest, AnEmptySkinStillGetsAnArea)
{
    ASSERT_TRUE(Open("<SKIN/>", Core::C2DSize(0, 0)));
    EXPECT_EQ(Core::C2DSize(20, 20), widget->GetSize());
}

TEST_F(SkinWidgetTest, AGestureThatChangedAValueFiresOnceAndMakesOneSnapshot)
{
    ASSERT_TRUE(Open("<SKIN/>"));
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
    const SCase cases[] = {
        {"no change", 0, false, 0, 0},
        {"two changes", 2, false, 1, 1},
        {"a change while the history restores", 1, true, 1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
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
    const int before = modified.Count();
    skin.BeginCapture();
    skin.EndCapture();
    EXPECT_EQ(before, modified.Count());
}

TEST_F(SkinWidgetTest, AStateChangeFiresLaterOnTheGuiThreadAndNotAfterTheWidgetWent)
{
    ASSERT_TRUE(Open("<SKIN/>"));
    {
        GUI::Testing::CCounted changes(widget->GetStateChangedEvent());
        widget->NotifyStateChanged();
        EXPECT_EQ(0, changes.Count()) << "posted, not fired";
        Platform::Testing::Advance(1);
        EXPECT_EQ(1, changes.Count());
    }

    // Posted, then the widget goes before the post runs.
    widget->NotifyStateChanged();
    widget.reset();
    Platform::Testing::Advance(1);
}

} // namespace

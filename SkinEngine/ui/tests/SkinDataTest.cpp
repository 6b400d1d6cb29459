// A loaded skin as one edit gesture, and taken apart in the order that lets
// nothing lay out, draw or bind to what is going away.

#include "SkinEngine/ui/BindingCommands.h"
#include "SkinEngine/ui/SkinData.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/controls/Action.h"
#include "foundation/core/Capture.h"
#include "foundation/core/Connect.h"
#include "foundation/utilities/MemMessageLog.h"
#include "graphics/ColorDrawer.h"
#include "gui/GroupLayoutCell.h"
#include "gui/LightWidgets.h"
#include "gui/TableLayoutCell.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Tavrel;
using AppEngine::CGUISkinData;

namespace {

// Events in the order they happened. Comparing the whole list checks the order and also that
// nothing extra was written.
typedef std::vector<std::string> CJournal;

// Counts how often it is executed. An event it is connected to refers to this very object, so it
// has to be disconnected before it goes.
struct CCounter : Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

// The skin's own gesture events, counted.
struct CGestureWatch
{
    // Keeps a reference to the skin, which therefore must outlive the watch. The tests declare the
    // watch after the skin, so it is destroyed first.
    explicit CGestureWatch(Core::IConstCapture& skin) : m_skin(skin)
    {
        skin.GetBeginCaptureEvent().Connect(begins);
        skin.GetEndCaptureEvent().Connect(ends);
    }
    ~CGestureWatch()
    {
        // The events still point at the two counters, which are destroyed right after this body.
        // Without the disconnect a later gesture would execute a dead object.
        m_skin.GetBeginCaptureEvent().DisconnectAll(&begins);
        m_skin.GetEndCaptureEvent().DisconnectAll(&ends);
    }
    CCounter begins;
    CCounter ends;

private:
    Core::IConstCapture& m_skin;
};

// The skin's gesture starts with the first holder and ends when the last one lets go, so
// overlapping sources must not produce a second begin or an early end.
TEST(SkinData, OverlappingSourceGesturesAreOneGestureOfTheSkin)
{
    // Each step acts on source A, source B or the skin itself; after it the
    // skin has fired that many begin and end events and is or is not
    // captured.
    struct SStep
    {
        const char* action;
        // Both counts are totals since the case began, not what this one step fired.
        int begins;
        int ends;
        bool captured;
    };
    struct SCase
    {
        const char* name;
        std::vector<SStep> steps;
    };
    // In the first case B's begin adds nothing because A already holds the skin, and A's end adds
    // nothing because B still does; B's end brings the count to 1 begin and 1 end. Closing
    // mid-gesture leaves 1 begin and 0 ends, the late end of A changes nothing, and the next
    // gesture of the skin gives 2 and 1.
    const SCase cases[] = {
        {"A begins, B begins, A ends, B ends",
         {{"A begin", 1, 0, true}, {"B begin", 1, 0, true}, {"A end", 1, 0, true}, {"B end", 1, 1, false}}},
        {"nested the other way", {{"B begin", 1, 0, true}, {"A begin", 1, 0, true}, {"A end", 1, 0, true},
                                  {"B end", 1, 1, false}}},
        {"two gestures in a row",
         {{"A begin", 1, 0, true}, {"A end", 1, 1, false}, {"B begin", 2, 1, true}, {"B end", 2, 2, false}}},
        {"a lone end fires nothing", {{"skin end", 0, 0, false}, {"A end", 0, 0, false}, {"skin begin", 1, 0, true},
                                      {"skin end", 1, 1, false}, {"skin end", 1, 1, false}}},
        {"a removed source no longer counts",
         {{"remove B", 0, 0, false}, {"B begin", 0, 0, false}, {"A begin", 1, 0, true}, {"A end", 1, 1, false}}},
        {"closing mid-gesture resets silently",
         {{"A begin", 1, 0, true}, {"B begin", 1, 0, true}, {"close", 1, 0, false}, {"A end", 1, 0, false},
          {"skin begin", 2, 0, true}, {"skin end", 2, 1, false}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets new sources and a new skin, so no capture carries over. The sources are
        // declared first and so outlive the skin that follows them.
        Core::CCapture a;
        Core::CCapture b;
        CGUISkinData skin(nullptr, nullptr, nullptr);
        skin.AddCaptureSource(&a);
        skin.AddCaptureSource(&b);
        CGestureWatch watch(skin);
        // Turns the words of the table into calls. The lambdas refer to the locals of this pass
        // and are not kept beyond it.
        const std::map<std::string, std::function<void()>> actions = {
            {"A begin", [&] { a.BeginCapture(); }},          {"A end", [&] { a.EndCapture(); }},
            {"B begin", [&] { b.BeginCapture(); }},          {"B end", [&] { b.EndCapture(); }},
            {"skin begin", [&] { skin.BeginCapture(); }},    {"skin end", [&] { skin.EndCapture(); }},
            {"remove B", [&] { skin.RemoveCaptureSource(&b); }}, {"close", [&] { skin.Close(); }},
        };
        for (const SStep& step : c.steps)
        {
            SCOPED_TRACE(step.action);
            // at() throws on a word that is not in the map, so a mistyped step fails instead of
            // being skipped.
            actions.at(step.action)();
            EXPECT_EQ(step.begins, watch.begins.count);
            EXPECT_EQ(step.ends, watch.ends.count);
            EXPECT_EQ(step.captured, skin.IsCaptured());
        }
    }
}

// A layout cell, a light widget and a model object that write into the
// journal when they stop laying out, leave their parent, are disconnected
// or go.
class CJournalCell : public Layout::CGroupLayoutCell
{
public:
    // The journal is held by reference and written to even from the destructor, so it must outlive
    // the cell.
    CJournalCell(CJournal& journal, std::string name)
        : Layout::CGroupLayoutCell(10, 10, 0, 0, 0, 0), m_journal(journal), m_name(std::move(name))
    {
    }
    ~CJournalCell() override { m_journal.push_back("delete " + m_name); }
    // A group passes the switch on to its children: only changes count.
    void EnableLayout(bool enable) override
    {
        // Compared before the base call, which changes the state. When "row" is switched off after
        // "leaf", it passes the switch on, but the leaf is already off and writes nothing.
        if (enable != IsLayoutEnabled())
            m_journal.push_back(std::string(enable ? "layout on " : "layout off ") + m_name);
        Layout::CGroupLayoutCell::EnableLayout(enable);
    }
    void DetachFromParent() override
    {
        // HasParent() is read before the base call removes the parent. The "(no parent)" mark
        // tells a detach that had nothing to do from a real one.
        m_journal.push_back("detach " + m_name + (HasParent() ? "" : " (no parent)"));
        Layout::CGroupLayoutCell::DetachFromParent();
    }

private:
    CJournal& m_journal;
    std::string m_name;
};

// Tells real removals from repeated ones in the same way as the cell, but has to cope with
// SetParent being entered again from within itself.
class CJournalWidget : public GUI::LightWidgets::CGraphicsLightWidget
{
public:
    CJournalWidget(CJournal& journal, std::string name)
        : GUI::LightWidgets::CGraphicsLightWidget(new Graphics::CColorDrawer(Graphics::CColor(0, 0, 0), 1), true),
          m_journal(journal), m_name(std::move(name))
    {
    }
    ~CJournalWidget() override { m_journal.push_back("delete " + m_name); }
    // Leaving the parent calls back in through the parent: only the outer
    // call counts.
    void SetParent(GUI::ILightWidget* parent, bool owned) override
    {
        // Written before the base call, while GetParent() still gives the old parent.
        if (parent == nullptr && !m_inSetParent)
            m_journal.push_back("unparent " + m_name + (GetParent() != nullptr ? "" : " (no parent)"));
        // Remembers whether this call is the one that raised the flag. A nested call finds it
        // raised and must not lower it, or a further callback within the outer call would be
        // journaled as a second removal.
        const bool outer = !m_inSetParent;
        m_inSetParent = true;
        GUI::LightWidgets::CGraphicsLightWidget::SetParent(parent, owned);
        if (outer)
            m_inSetParent = false;
    }

private:
    bool m_inSetParent = false;
    CJournal& m_journal;
    std::string m_name;
};

// Stands for a connection the model drives, and marks the moment the model lets go of it.
struct CJournalDisconnect : Core::IDisconnect
{
    CJournalDisconnect(CJournal& journal, std::string text) : journal(journal), text(std::move(text)) {}
    void Disconnect() override { journal.push_back(text); }
    CJournal& journal;
    std::string text;
};

// Leaves a line when the skin runs it, so a command run twice would appear twice.
struct CJournalCommand : Core::ICommand
{
    CJournalCommand(CJournal& journal, std::string text) : journal(journal), text(std::move(text)) {}
    void Execute() override { journal.push_back(text); }
    CJournal& journal;
    std::string text;
};

TEST(SkinData, DisconnectStopsEveryLayoutBeforeDetachingCellsAndWidgetsLastToFirstThenRunsCloseCommandsOnce)
{
    // Declared before the skin, because cells and widgets held by the skin write here as they are
    // deleted.
    CJournal journal;
    CGUISkinData skin(nullptr, nullptr, nullptr);
    CJournalDisconnect link(journal, "model disconnects its link");
    // The link is a local of this test, so the model is told not to own it.
    skin.GetSkinModel().AddDisconnectable(&link, false);

    // A column holding a row holding a cell, registered outermost first, as
    // the reader meets them.
    auto* column = new CJournalCell(journal, "column");
    auto* row = new CJournalCell(journal, "row");
    auto* leaf = new CJournalCell(journal, "leaf");
    // The false leaves ownership out of the parent's hands: the skin deletes each cell itself, as
    // the single "delete" entry per cell after Close shows.
    column->AddChild(row, Layout::CLayoutOptions(), false);
    row->AddChild(leaf, Layout::CLayoutOptions(), false);
    // Switching on the outermost cell reaches the nested ones too, so that all three have a layout
    // to stop.
    column->EnableLayout(true);
    for (Layout::ILayoutCell* cell : {static_cast<Layout::ILayoutCell*>(column), static_cast<Layout::ILayoutCell*>(row),
                                      static_cast<Layout::ILayoutCell*>(leaf)})
        skin.AddLayoutCell(cell);
    auto* background = new CJournalWidget(journal, "background");
    auto* knob = new CJournalWidget(journal, "knob");
    background->AddChild(knob, false);
    skin.AddLightWidget(background);
    // The parent is added before its child, so going from last to first takes the knob off the
    // background while both still exist.
    skin.AddLightWidget(knob);
    skin.AddCloseCommand(new CJournalCommand(journal, "close command 1"));
    skin.AddCloseCommand(new CJournalCommand(journal, "close command 2"));
    // Drops what building the tree wrote, such as the "layout on" entries.
    journal.clear();

    // The layout stops first: what the model drives (a collection's items)
    // may leave the skin's cells while it disconnects.
    skin.Disconnect();
    // Layout stops from the leaf outwards, then the model disconnects, then cells and widgets
    // leave their parents, and the close commands come last. The column and the background are
    // outermost, hence their "(no parent)".
    EXPECT_EQ(CJournal({"layout off leaf", "layout off row", "layout off column", "model disconnects its link",
                        "detach leaf", "detach row", "detach column (no parent)", "unparent knob",
                        "unparent background (no parent)", "close command 1", "close command 2"}),
              journal);
    // These pointers are still good because Disconnect takes things apart without deleting them;
    // after Close they are not.
    EXPECT_FALSE(leaf->HasParent());
    EXPECT_EQ(nullptr, knob->GetParent());

    journal.clear();
    skin.Close();
    // Close goes through the detaching again, now with no parents left, and then deletes. There
    // are no "layout off" lines because the cells were already off, and the model's link is not
    // disconnected a second time.
    EXPECT_EQ(CJournal({"detach leaf (no parent)",
                        "detach row (no parent)", "detach column (no parent)", "unparent knob (no parent)",
                        "unparent background (no parent)", "delete leaf", "delete row", "delete column",
                        "delete knob", "delete background"}),
              journal)
        << "the close commands ran once; Close destroys last added first";
}

TEST(SkinData, CloseEmptiesEveryListAndTheModelAndKeepsTheRefreshPriority)
{
    CJournal journal;
    CGUISkinData skin(nullptr, nullptr, nullptr);
    // A setting rather than loaded content, so it has to survive the Close that empties the rest.
    skin.SetRefreshPriority(2);
    Layout::CTableLayoutCell* table = new Layout::CTableLayoutCell(-1, -1, 0, 0, 0, 0);
    skin.AddLayoutCell(table);
    // The rows are made by the table but also registered on their own, so Close has to deal with
    // rows whose table it holds as well.
    skin.AddTableRow(table->AddRow(Layout::CTableRowOptions()));
    skin.AddTableRow(table->AddRow(Layout::CTableRowOptions()));
    EXPECT_EQ(2, table->GetRowCount());
    // Any object the skin holds: here light widgets, released as objects.
    skin.AddOwnedObject(new CJournalWidget(journal, "window"));
    skin.AddFontFile("/fonts/skin.ttf");
    ASSERT_TRUE(skin.GetSkinModel().AddParam("gain", new DataModel::Objects::CCaptureParam, nullptr, true));
    Core::CCapture source;
    skin.AddCaptureSource(&source);

    skin.Close();
    EXPECT_EQ(CJournal({"delete window"}), journal);
    EXPECT_EQ(nullptr, skin.GetSkinModel().GetObjectsDictionary().GetObject("gain"));
    EXPECT_EQ(2, skin.GetRefreshPriority());
    // Connected after the Close, so the counts start at zero for the emptied skin.
    CGestureWatch watch(skin);
    source.BeginCapture();
    EXPECT_EQ(0, watch.begins.count) << "the skin no longer follows its sources";

    // Loaded again, it works as new.
    skin.AddCaptureSource(&source);
    // The source is still captured from the begin above. It has to end first, so that the next
    // begin is a new gesture; the skin then fires exactly one begin.
    source.EndCapture();
    source.BeginCapture();
    EXPECT_EQ(1, watch.begins.count);
    // The source is declared after the skin and is destroyed before it. This Close makes the skin
    // let go while the source still exists.
    skin.Close();
}

// A control that shows one model object at a time, and says whether the
// object it leaves is still in the model when it is moved.
template <class T>
class CBoundControl : public virtual Core::TIConnect<T>
{
public:
    explicit CBoundControl(AppEngine::ISkinModel& model, const char* id) : m_model(model), m_id(id) {}
    void Connect(T& object) override
    {
        // The first connection leaves no object behind, so the flag is set just when the control
        // moves from one object to another. If the model were emptied before the move, the lookup
        // would give null and the flag would be false.
        if (m_object != nullptr)
            leftWhileInModel = m_model.GetObjectsDictionary().GetObject(m_id) != nullptr;
        m_object = &object;
    }
    T* m_object = nullptr;
    bool leftWhileInModel = false;

private:
    AppEngine::ISkinModel& m_model;
    const char* m_id;
};

struct CActionHolder
{
    // Takes a pointer where the controls above take a reference, so this binding can be cleared
    // with null instead of a placeholder.
    void SetRightClickAction(DataModel::Objects::IConstAction* action) { this->action = action; }
    // Made first: its address becomes the interface of a virtual base,
    // which needs the object built.
    DataModel::Objects::CAction placeholderSentinel;
    // Starts out non-null, so a null after closing must have come from a call to the setter.
    DataModel::Objects::IConstAction* action = &placeholderSentinel;
};

TEST(SkinData, ClosingMovesEveryBoundControlOntoThePlaceholderBeforeTheModelGoes)
{
    // Declared before the skin, which is given its address and so must not outlive it.
    CoreUtilities::CMemMessageLog log;
    CGUISkinData skin(nullptr, nullptr, &log);
    AppEngine::ISkinModel& model = skin.GetSkinModel();
    ASSERT_TRUE(model.AddParam("gain", new DataModel::Objects::CCaptureParam, nullptr, true));
    ASSERT_TRUE(model.AddString("title", new DataModel::Objects::CCaptureString, nullptr, true));
    ASSERT_TRUE(model.AddCurve("shape", new DataModel::Objects::CCaptureCurve, nullptr, true));
    ASSERT_TRUE(model.AddAction("menu", new DataModel::Objects::CAction, nullptr, true));

    // The knob and the meter share "gain" through different interfaces, so closing has to move
    // both away from the one object.
    CBoundControl<DataModel::ICaptureParam> knob(model, "gain");
    CBoundControl<DataModel::IConstCaptureParam> meter(model, "gain");
    CBoundControl<DataModel::IConstCaptureString> label(model, "title");
    CBoundControl<DataModel::IConstCaptureCurve> graph(model, "shape");
    // Asks for a parameter under the id of a curve, so its lookup finds an object but of the wrong
    // type.
    CBoundControl<DataModel::ICaptureParam> wrongKind(model, "shape");
    CActionHolder widget;
    // BindById only prepares a binding; the lookup happens when the returned command is executed.
    // The list owns the commands.
    std::vector<std::unique_ptr<AppEngine::IBuildCommand>> connects;
    connects.emplace_back(AppEngine::BindById(skin, &knob, &CBoundControl<DataModel::ICaptureParam>::Connect, "gain"));
    connects.emplace_back(
        AppEngine::BindById(skin, &meter, &CBoundControl<DataModel::IConstCaptureParam>::Connect, "gain"));
    connects.emplace_back(
        AppEngine::BindById(skin, &label, &CBoundControl<DataModel::IConstCaptureString>::Connect, "title"));
    connects.emplace_back(
        AppEngine::BindById(skin, &graph, &CBoundControl<DataModel::IConstCaptureCurve>::Connect, "shape"));
    connects.emplace_back(
        AppEngine::BindById(skin, &wrongKind, &CBoundControl<DataModel::ICaptureParam>::Connect, "shape"));
    connects.emplace_back(AppEngine::BindById(skin, &widget, &CActionHolder::SetRightClickAction, "menu"));
    EXPECT_EQ(nullptr, knob.m_object) << "nothing binds before the model is built";

    // In the order the commands were added: the fifth, index 4, is the control that asks for the
    // wrong type.
    const bool found[] = {true, true, true, true, false, true};
    for (std::size_t i = 0; i < connects.size(); ++i)
        EXPECT_EQ(found[i], connects[i]->Execute()) << i;
    EXPECT_EQ(model.GetObjectsDictionary().GetObject("gain") != nullptr, knob.m_object != nullptr);
    // A successful binding gives the real object, not the placeholder used on closing.
    EXPECT_NE(&model.GetMissingParam(), knob.m_object);
    EXPECT_EQ(nullptr, wrongKind.m_object);
    // One error for six commands: the successful ones stay silent. The test must stop here on
    // failure, since back() needs a message to return.
    ASSERT_EQ(1, log.GetCount(Core::IMessageLog::kError));
    EXPECT_STREQ("shape: Unknown parameter identifier (wrong object type).", log.GetMessages().back().text.GetString());
    EXPECT_NE(nullptr, widget.action);

    skin.Close();
    // Compared by address: each control must hold the model's own placeholder of its kind. The
    // skin is still alive, so its model can be asked for them after Close.
    EXPECT_EQ(&model.GetMissingParam(), knob.m_object);
    EXPECT_EQ(&model.GetMissingParam(), meter.m_object);
    EXPECT_EQ(&model.GetMissingString(), label.m_object);
    EXPECT_EQ(&model.GetMissingCurve(), graph.m_object);
    EXPECT_EQ(&model.GetMissingParam(), wrongKind.m_object) << "a control left unbound ends on the placeholder too";
    EXPECT_EQ(nullptr, widget.action) << "closing clears the right-click action";
    // The unbound control is left out because it had no object to leave, so its flag stays false.
    for (auto* control : {&knob.leftWhileInModel, &meter.leftWhileInModel, &label.leftWhileInModel,
                          &graph.leftWhileInModel})
        EXPECT_TRUE(*control) << "moved while the model still held its object";
}

} // namespace

// Where a skin's UI elements belong: the text style they inherit, the cell
// they go into, the records that let another handler set (a collection
// item's) continue where one stood, and the cells of the row, column, layer
// stack and cell elements.

#include "SkinEngine/ui/tests/support/ElementsRig.h"

#include "SkinEngine/model/SkinCollections.h"
#include "SkinEngine/ui/SkinUIItemKit.h"
#include "gui/WidgetLayoutCell.h"

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

// Parses short skin documents and checks the context each element receives: inherited font and
// colour, parent layout cell, and what is left once it ends. The builder feeds the elements
// handler, while its probe factory notes the context of the probes it makes, so tests read those
// notes after the parse. An element's style and cell are pushed at its start and popped at its
// end, which is why many tests finish by checking for a null current cell and black text. State
// records carry the same context to another handler set, which then builds into a cell that
// already exists. Connecting the probes waits for the end of the skin.
class ElementContextTest : public CElementsTest
{
protected:
    // A wrong index is reported as a non-fatal failure and gives null, as does a top-level cell
    // that is not a group. Callers therefore assert on the result before using it.
    Layout::CGroupLayoutCell* TopCell(std::size_t index = 0)
    {
        const auto& cells = Handler().GetTopLevelCells();
        EXPECT_LT(index, cells.size());
        return index < cells.size() ? dynamic_cast<Layout::CGroupLayoutCell*>(cells[index]) : nullptr;
    }
    // Copies the child pointers in entry order, so a test can index them and compare them with a
    // later snapshot after the cell has gained or lost children. The copy does not keep the cells
    // alive.
    static std::vector<Layout::ILayoutCell*> Children(const Layout::CGroupLayoutCell& cell)
    {
        std::vector<Layout::ILayoutCell*> children;
        for (const Layout::CLayoutEntry& entry : cell.GetEntries())
            children.push_back(entry.cell);
        return children;
    }
};

// The three probes in the row must be red with the row as parent. The fourth comes after the row's
// end, so it must be back to black and sit in the column.
TEST_F(ElementContextTest, ChildrenOfACellInheritItsTextColourAndASiblingAfterItDoesNot)
{
    ASSERT_TRUE(builder->Parse("<COLUMN><ROW text_color=\"#FF0000\"><PROBE/><PROBE/><PROBE/></ROW><PROBE/></COLUMN>"));
    const auto& probes = builder->factory.probes;
    ASSERT_EQ(4u, probes.size());
    Layout::CGroupLayoutCell* column = TopCell();
    ASSERT_NE(nullptr, column);
    ASSERT_EQ(2u, column->GetEntries().size()) << "the row and the last probe";
    Layout::IGroupLayoutCell* row = dynamic_cast<Layout::IGroupLayoutCell*>(column->GetEntries().front().cell);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Graphics::CColor(255, 0, 0), probes[i].color) << i;
        EXPECT_EQ(row, probes[i].parent) << i;
    }
    EXPECT_EQ(Graphics::CColor(0, 0, 0), probes[3].color);
    EXPECT_EQ(column, probes[3].parent);
    // The document's elements popped everything they pushed.
    EXPECT_EQ(nullptr, Handler().GetCurrentLayoutCell());
    EXPECT_EQ(Graphics::CColor(0, 0, 0), Handler().GetCurrentColor());
}

TEST_F(ElementContextTest, PoppingEmptyStacksKeepsTheDefaults)
{
    const Graphics::IFontDescription& font = Handler().GetCurrentFont().GetDescription();
    // The name is copied into a string because the font stack changes below, and the comparison
    // after the pops must not depend on the earlier description still being there.
    const std::string family = font.GetFamilyName();
    EXPECT_EQ(Graphics::GetDefaultFontDescription().GetFamilyName(), family);
    EXPECT_EQ(400, font.GetWeight());
    Handler().PushTextStyle(MakeAttributes({{"font_weight", "bold"}, {"text_color", "#00FF00"}}), false);
    EXPECT_EQ(700, Handler().GetCurrentFont().GetDescription().GetWeight());
    // One style was pushed and three are popped, so the last two pops meet an empty stack. They
    // must leave the default font, size mode, colour and angle in place.
    for (int i = 0; i < 3; ++i)
        Handler().PopElementContext();
    const Graphics::IFontDescription& after = Handler().GetCurrentFont().GetDescription();
    EXPECT_EQ(family, after.GetFamilyName());
    EXPECT_EQ(400, after.GetWeight());
    EXPECT_EQ(0, Handler().GetFontSizeMode());
    EXPECT_EQ(Graphics::CColor(0, 0, 0), Handler().GetCurrentColor());
    EXPECT_EQ(0.0, Handler().GetCurrentAngle());
    EXPECT_TRUE(Handler().OnWidgetEnd()) << "an end without its start changes nothing";
    EXPECT_EQ(nullptr, Handler().GetCurrentLayoutCell());
}

// Starts from a column holding a and b, then lets two further handler sets insert c and d between
// them by way of state records.
TEST_F(ElementContextTest, ARestoredRecordInsertsAfterTheCapturedPoint)
{
    ASSERT_TRUE(builder->Parse("<COLUMN><PROBE id=\"a\"/><PROBE id=\"b\"/></COLUMN>"));
    Layout::CGroupLayoutCell* column = TopCell();
    ASSERT_NE(nullptr, column);
    const std::vector<Layout::ILayoutCell*> first = Children(*column);
    ASSERT_EQ(2u, first.size());

    // A handler set building into the column after its first child, as a
    // collection item does; its record is taken there.
    CBuilder& item = AddBuilder();
    CSkinUIElementsHandler::CHandlerState start;
    start.rootCell = column;
    start.rootCellInsertion = first[0];
    start.defaultColor = Graphics::CColor(0, 0, 255);
    item.handler->RestoreHandlerState(start);
    // Taken before anything is parsed, so the record still points just after the first child.
    // Taking it after the parse would lose the difference between the captured point and the place
    // where this handler set ended.
    const AppEngine::CHandlerState captured = item.handler->GetState();
    EXPECT_EQ(column, captured.cell);
    // This document has no enclosing element of its own, so the probe's parent and colour can come
    // only from the restored record.
    ASSERT_TRUE(item.Parse("<PROBE id=\"c\"/>"));
    EXPECT_EQ(Graphics::CColor(0, 0, 255), item.factory.probes.at(0).color) << "the record's default colour";
    EXPECT_EQ(column, item.factory.probes.at(0).parent);

    // Another one given the captured record goes where the record was taken,
    // not where the first one ended.
    CBuilder& next = AddBuilder();
    next.handler->SetState(captured);
    ASSERT_TRUE(next.Parse("<PROBE id=\"d\"/>"));
    // Both new cells must land between a and b, so b moves from index 1 to index 3 while a stays
    // at 0.
    const std::vector<Layout::ILayoutCell*> now = Children(*column);
    ASSERT_EQ(4u, now.size());
    EXPECT_EQ(first[0], now[0]);
    EXPECT_EQ(first[1], now[3]);
    EXPECT_EQ(Graphics::CColor(0, 0, 255), next.factory.probes.at(0).color);
    // The item's cells are the skin's too, so that they go with it.
    EXPECT_TRUE(item.handler->GetTopLevelCells().empty());
}

// The probes are siblings, so each size is worked out from the column's 12 and not from the probe
// before it: +2 gives 14, 150% gives 18, and -20 would give -8 but stops at 0. A plain number or
// one with px replaces the size, and the unreadable word keeps the inherited 12.
TEST_F(ElementContextTest, FontSizesFollowTheEnclosingSize)
{
    struct SCase
    {
        const char* size;
        int expected;
    };
    const SCase cases[] = {{"+2", 14}, {"-20", 0}, {"150%", 18}, {"12px", 12}, {"9", 9}, {"big", 12}};
    std::string document = "<COLUMN font_size=\"12\">";
    for (const SCase& c : cases)
        document += std::string("<PROBE font_size=\"") + c.size + "\"/>";
    document += "</COLUMN>";
    ASSERT_TRUE(builder->Parse(document.c_str()));
    const auto& probes = builder->factory.probes;
    ASSERT_EQ(std::size(cases), probes.size());
    for (std::size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ(cases[i].expected, probes[i].fontSize) << cases[i].size;
    EXPECT_EQ(0, log.GetCount(Core::IMessageLog::kWarning)) << "one size mode throughout";
}

// The column uses the default size mode 0 and the probes switch to mode 1. A percentage still
// needs the enclosing size, so 120% of 12 is 14.4, applied as 14 with a warning. The absolute 11
// does not use the enclosing size and gives no warning.
TEST_F(ElementContextTest, ARelativeSizeInAnotherModeIsWarnedAboutOnceAndStillApplied)
{
    ASSERT_TRUE(builder->Parse("<COLUMN font_size=\"12\">"
                               "<PROBE font_size_mode=\"character\" font_size=\"120%\"/>"
                               "<PROBE font_size_mode=\"character\" font_size=\"11\"/>"
                               "</COLUMN>"));
    const auto& probes = builder->factory.probes;
    ASSERT_EQ(2u, probes.size());
    EXPECT_EQ(14, probes[0].fontSize);
    EXPECT_EQ(1, probes[0].sizeMode);
    EXPECT_EQ(11, probes[1].fontSize);
    EXPECT_EQ(1, CountMessages(Core::IMessageLog::kWarning,
                               "PROBE font_size=120%: mixing font size modes may result in unexpected font size"));
    EXPECT_EQ(1, log.GetCount(Core::IMessageLog::kWarning)) << "an absolute size mixes nothing";
}

// The second style names neither face, decoration nor quality, so those must come through from the
// first. Its unrecognised words must not reset weight or slant either. The last argument of the
// push decides whether a style builds on the enclosing one (false) or starts from the default
// description (true).
TEST_F(ElementContextTest, FontWordsSetOnlyWhatTheyName)
{
    Handler().PushTextStyle(MakeAttributes({{"font_face", "Serif"},
                                            {"font_weight", "bold"},
                                            {"font_style", "italic"},
                                            {"text_decoration", "underline"},
                                            {"font_quality", "no_anti_alias"}}),
                            false);
    Handler().PushTextStyle(MakeAttributes({{"font_weight", "Bold"}, {"font_style", "oblique"}}), false);
    const Graphics::IFontDescription& inner = Handler().GetCurrentFont().GetDescription();
    EXPECT_STREQ("Serif", inner.GetFamilyName());
    EXPECT_EQ(700, inner.GetWeight()) << "an unknown word keeps the weight";
    EXPECT_TRUE(inner.IsItalic());
    EXPECT_TRUE(inner.IsUnderline());
    EXPECT_EQ(3, inner.GetQuality());
    // A window starts again from the default description.
    Handler().PushTextStyle(MakeAttributes({}), true);
    EXPECT_STREQ(Graphics::GetDefaultFontDescription().GetFamilyName(),
                 Handler().GetCurrentFont().GetDescription().GetFamilyName());
    // Three styles were pushed in this test, one of them with the window flag, and each needs its
    // own pop.
    for (int i = 0; i < 3; ++i)
        Handler().PopElementContext();
}

TEST_F(ElementContextTest, CellLayoutTypesMarginsAndRelativeSizes)
{
    ASSERT_TRUE(builder->Parse("<COLUMN>"
                               "<CELL layout_type=\"stack\"/>"
                               "<CELL layout_type=\"row\"/>"
                               "<CELL layout_type=\"layer_stack\"/>"
                               "<CELL/>"
                               "<ROW margin=\"4\" h_margin=\"0\" width=\"50%\"/>"
                               "<LAYER_STACK margin=\"4\" v_margin=\"1\" width=\"50\" height=\"25%\"/>"
                               "<PROBE margin=\"4\" h_margin=\"0\" layout_type=\"stack\"/>"
                               "</COLUMN>"));
    Layout::CGroupLayoutCell* column = TopCell();
    ASSERT_NE(nullptr, column);
    const std::vector<Layout::ILayoutCell*> cells = Children(*column);
    ASSERT_EQ(7u, cells.size());
    // Type numbers in document order: 0 for a row, 1 for a stack and 2 for a layer stack. The cell
    // without a layout_type gets 1, the same as an explicit stack.
    const int types[] = {1, 0, 2, 1, 0, 2, 1};
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(types[i], dynamic_cast<Layout::CGroupLayoutCell&>(*cells[i]).GetLayoutType()) << i;

    struct SMargins
    {
        std::size_t index;
        int h;
        int v;
        float relativeWidth;
        float relativeHeight;
    };
    // The margin attribute sets both axes and h_margin or v_margin then replaces one of them, so
    // margin 4 with h_margin 0 gives 0 across and 4 down. A relative size is a fraction, 50% being
    // 0.5, and -1 means that none was given.
    for (const SMargins& m : {SMargins{4, 0, 4, 0.5f, -1.0f}, SMargins{5, 4, 1, -1.0f, 0.25f},
                              SMargins{6, 0, 4, -1.0f, -1.0f}})
    {
        SCOPED_TRACE(m.index);
        auto& cell = dynamic_cast<Layout::CGroupLayoutCell&>(*cells[m.index]);
        EXPECT_EQ(m.h, cell.GetHMargin());
        EXPECT_EQ(m.v, cell.GetVMargin());
        // Relative sizes are kept in the parent's entry for the child, not in the child cell, so
        // the entry at the same index has to be found as well.
        auto entry = column->GetEntries().begin();
        std::advance(entry, static_cast<long>(m.index));
        EXPECT_FLOAT_EQ(m.relativeWidth, entry->options.GetRelativeWidth());
        EXPECT_FLOAT_EQ(m.relativeHeight, entry->options.GetRelativeHeight());
    }
    // "width" 50 is the cell's own width: not fitted, requested 50.
    auto& stack = dynamic_cast<Layout::CGroupLayoutCell&>(*cells[5]);
    EXPECT_FALSE(stack.GetFitWidth());
    EXPECT_EQ(50, stack.GetExplicitSize().width);
    auto& fitted = dynamic_cast<Layout::CGroupLayoutCell&>(*cells[3]);
    EXPECT_TRUE(fitted.GetFitWidth());
    EXPECT_TRUE(fitted.GetFitHeight());
}

// The parameter is made only if something asked for it, so the request has to be registered before
// the parse. The two passes use different ids, so the second cannot find an object belonging to
// the first.
TEST_F(ElementContextTest, AWidgetCellPublishesItsVisibilityOnlyWhenRequired)
{
    for (const bool required : {false, true})
    {
        SCOPED_TRACE(required ? "required" : "not required");
        const std::string id = required ? "c1" : "c0";
        if (required)
            Require("c1.visible");
        ASSERT_TRUE(builder->Parse(("<COLUMN><PROBE id=\"" + id + "\"/></COLUMN>").c_str()));
        const std::string object = id + ".visible";
        EXPECT_EQ(required, ModelTests::FindWritableParam(Model(), object.c_str()) != nullptr);
        if (!required)
            continue;
        ModelTests::ExpectPublished(Model(), ModelTests::SPublishedParam{object.c_str(), true, object.c_str(), 0.0,
                                                                         1.0, 1.0,
                                                                         DataModel::Objects::kParamTypeBoolean, {}});
    }
}

// The given size is applied only if applySize is set and at least one axis is not fitted. With a
// single fit flag the whole 30 by 40 is taken, the fitted axis included; otherwise the cell keeps
// the widget's own 10 by 10.
TEST_F(ElementContextTest, BothFitFlagsLeaveTheSizeUnapplied)
{
    struct SCase
    {
        bool fitWidth;
        bool fitHeight;
        bool applySize;
        Core::C2DSize expected;
    };
    const Core::C2DSize own(10, 10);
    const Core::C2DSize given(30, 40);
    const SCase cases[] = {{true, true, true, own}, {false, true, true, given}, {true, false, true, given},
                           {false, false, false, own}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fitWidth) + std::to_string(c.fitHeight) + std::to_string(c.applySize));
        GUI::ILightWidget* widget = NewLightWidget(own);
        skin->AddLightWidget(widget);
        GUI::CLightWidgetLayoutCell* cell = Handler().CreateLightWidgetLayoutCell(
            widget, MakeAttributes({}), given, c.fitWidth, c.fitHeight, c.applySize);
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(c.expected, cell->GetExplicitSize());
        EXPECT_EQ(c.fitWidth, cell->GetFitWidth());
        EXPECT_EQ(c.fitHeight, cell->GetFitHeight());
        // Ends this widget's context so that the next case does not start inside its cell.
        Handler().PopElementContext();
    }
}

// The outer probe makes no widget and is not recorded, so probes[0] is the one nested in it and
// probes[1] the one after it. The failure shows in the parse result, yet the later sibling must
// still get the column and its green text.
TEST_F(ElementContextTest, AProbeThatMakesNoWidgetFailsButKeepsTheNestingBalanced)
{
    EXPECT_FALSE(builder->Parse("<COLUMN text_color=\"#00FF00\"><PROBE make=\"none\"><PROBE/></PROBE>"
                                "<PROBE/></COLUMN>"));
    const auto& probes = builder->factory.probes;
    ASSERT_EQ(2u, probes.size()) << "the reader goes on after a false result";
    Layout::CGroupLayoutCell* column = TopCell();
    ASSERT_NE(nullptr, column);
    EXPECT_EQ(nullptr, probes[0].parent) << "inside a failed element: its empty cell";
    EXPECT_EQ(column, probes[1].parent);
    EXPECT_EQ(Graphics::CColor(0, 255, 0), probes[1].color);
    EXPECT_EQ(nullptr, Handler().GetCurrentLayoutCell());
    EXPECT_EQ(Graphics::CColor(0, 0, 0), Handler().GetCurrentColor());
    EXPECT_EQ(nullptr, Handler().GetCurrentHost().widget);
}

// Parsing alone connects nothing. The end of the skin connects both probes, and afterwards the
// handler lists no top-level cells.
TEST_F(ElementContextTest, ProbesAreConnectedInTheLinkPhaseOfTheSkinEnd)
{
    ASSERT_TRUE(builder->Parse("<COLUMN><PROBE/><PROBE/></COLUMN>"));
    EXPECT_EQ(0, builder->factory.connects);
    EXPECT_TRUE(Handler().OnSkinEnd());
    EXPECT_EQ(2, builder->factory.connects);
    EXPECT_TRUE(Handler().GetTopLevelCells().empty());
    EXPECT_EQ(1, CountMessages(Core::IMessageLog::kInfo, "Linking objects..."));
}

} // namespace

namespace {

// The item kit of the skin, with the probe element; the probe records the
// context of the handler set made last.
class CProbingKit : public CSkinUIItemKit
{
public:
    // The address of the member is handed over in the constructor body, when probes is already
    // constructed.
    CProbingKit() { AddCustomWidget("PROBE", &probes); }
    // Leaves the making of the handler to the base kit and only notes the result. The note is made
    // before the handler is returned, so probes parsed through it read the context of their own
    // item and not that of the item before.
    ISkinUIItemHandler* CreateHandler(Core::IMessageLog* log, CSkinParser& parser, ISkinUIItemSkin& item, void* uiHost,
                                      ISkinUI& enclosing) override
    {
        ISkinUIItemHandler* handler = CSkinUIItemKit::CreateHandler(log, parser, item, uiHost, enclosing);
        probes.handler = dynamic_cast<CSkinUIElementsHandler*>(handler);
        return handler;
    }
    // One factory serves every handler the kit makes, so the probes of successive items gather in
    // a single list in the order they were built.
    CProbeFactory probes;
};

// Records the content of its element, as a collection element does.
struct CContentRecorder
{
    // The whole recording happens during construction: the parse reaches the start of C, records
    // what lies inside, and stops at its end. The recorded content and the parser state are
    // therefore ready as soon as the object exists.
    explicit CContentRecorder(CoreUtilities::CMemMessageLog& log, const char* content) : parser(&log)
    {
        // The commands hold this object's address, so it must stay where it was constructed while
        // the parser can still call them.
        parser.AddElementStartHandler(
            "C", new Core::TArgReturnCommand<CContentRecorder, bool, const Containers::IConstNamedAttributes&>(
                     this, &CContentRecorder::OnStart));
        parser.AddElementEndHandler("C", new Core::TReturnCommand<CContentRecorder, bool>(this, &CContentRecorder::OnEnd));
        EXPECT_TRUE(parser.ParseText((std::string("<C>") + content + "</C>").c_str()));
        state.reset(parser.CreatePublicState(CSkinParser::kStatePaths));
    }
    bool OnStart(const Containers::IConstNamedAttributes&)
    {
        parser.StartContentRecording(nullptr);
        return true;
    }
    bool OnEnd()
    {
        recorded = parser.StopContentRecording(nullptr);
        return true;
    }

    CSkinParser parser;
    // Null until the end handler of C has run.
    IParsedTemplate* recorded = nullptr;
    std::unique_ptr<CSkinParser::CPublicState> state;
};

// If each item inserted at the recorded point instead of after its predecessor, four items would
// come out in reverse order. The test compares the full list of children to catch that.
TEST_F(ElementContextTest, EachItemOfACollectionContinuesWhereTheItemBeforeItEnded)
{
    // Declared first so that it is destroyed last. If an assertion leaves the test early, the
    // collection and its items go while the column, the kit and the recorded content still exist.
    Layout::CGroupLayoutCell column(-1, -1, 0, 0, 0, 1);
    Layout::ILayoutCell* before = new Layout::CGroupLayoutCell(-1, -1, 0, 0, 0, 0);
    Layout::ILayoutCell* after = new Layout::CGroupLayoutCell(-1, -1, 0, 0, 0, 0);
    column.AddChild(before, Layout::CLayoutOptions(), true);
    column.AddChild(after, Layout::CLayoutOptions(), true);
    CSkinUIElementsHandler::CHandlerState where;
    where.rootCell = &column;
    where.rootCellInsertion = before;
    where.defaultColor = Graphics::CColor(0, 128, 0);
    // The general record names only the cell; the insertion point and the default colour travel in
    // the handler's own record, shared as a constant through rest.
    AppEngine::CHandlerState state;
    state.cell = &column;
    state.rest = std::make_shared<const CSkinUIElementsHandler::CHandlerState>(where);

    CProbingKit kit;
    CContentRecorder content(log, "<CELL><PROBE/></CELL>");
    CSkinCollection collection("c");
    auto* factory = new CSkinUICollectionItemFactory(kit, *skin, content.recorded, nullptr, state, *content.state);
    collection.SetItemFactory(factory);
    collection.SetCount(4);

    const auto& probes = kit.probes.probes;
    ASSERT_EQ(4u, probes.size());
    std::vector<Layout::ILayoutCell*> expected{before};
    // Each item is one CELL holding one probe, so the probe's parent is the item's cell. With the
    // two fixed cells the expected order is before, items 0 to 3, after.
    for (const SProbe& probe : probes)
    {
        expected.push_back(probe.parent);
        EXPECT_EQ(Graphics::CColor(0, 128, 0), probe.color) << "the record's style";
    }
    expected.push_back(after);
    EXPECT_EQ(expected, Children(column));

    // Items that go take their cells with them.
    collection.SetCount(2);
    // Items 0 to 3 are at indexes 1 to 4, so shrinking to two drops indexes 3 and 4 and leaves
    // before, item 0, item 1, after.
    expected.erase(expected.begin() + 3, expected.begin() + 5);
    EXPECT_EQ(expected, Children(column));
    collection.SetCount(0);
    EXPECT_EQ(std::vector<Layout::ILayoutCell*>({before, after}), Children(column));
}

} // namespace

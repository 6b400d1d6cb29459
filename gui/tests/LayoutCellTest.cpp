/*
 * Checks the layout arithmetic of group and table cells: size limits, flex shares, relative sizes,
 * alignment, line wrapping, hidden children, insertion order and sums at the ends of int. A test
 * builds a tree of fixed-size leaves, enables the layout of the root, which places the children,
 * and compares sizes and origins with values worked out by hand. Until the layout is enabled,
 * changes to options place nothing; afterwards a setter leads to a new pass by itself. GetOrigin
 * includes the offsets of the parents, while GetPosition is relative to the parent's inner area.
 * Event counters check that a pass does not notify more than needed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "gui/GroupLayoutCell.h"
#include "gui/TableLayoutCell.h"

using namespace Tavrel;
using namespace Tavrel::Layout;
using Core::C2DPoint;
using Core::C2DSize;

namespace {

// A cell without children of a fixed natural size.
CGroupLayoutCell* Leaf(int width, int height)
{
    auto* leaf = new CGroupLayoutCell(width, height, 0, 0, 0, kLayoutColumn);
    // Fitting is off so that the leaf keeps the size given here and does not take one from its
    // children, of which it has none.
    leaf->SetFit(false, false);
    return leaf;
}

// A group of explicit size (fitting off) holding leaves of the given
// widths, each with the options made by `options`.
struct CGroupFixture
{
    // One margin serves both directions. Fitting is off, so the children have to share a known
    // size; a test that needs a fitting group switches it on again.
    CGroupFixture(int width, int height, int margin, int spacing, int type) : group(width, height, margin, margin, spacing, type)
    {
        group.SetFit(false, false);
    }

    CGroupLayoutCell* Add(int width, int height, const CLayoutOptions& options = CLayoutOptions())
    {
        CGroupLayoutCell* leaf = Leaf(width, height);
        // The true hands the leaf over to the group. The pointers kept in children and returned to
        // the test do not own it and are good only while the group holds the leaf.
        group.AddChild(leaf, options, true);
        children.push_back(leaf);
        return leaf;
    }

    // One pass: enabling the layout of a root lays it out.
    void Layout() { group.EnableLayout(true); }

    // Widths come in the order in which the leaves were added, to be compared with a whole list of
    // expected values.
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (const CGroupLayoutCell* child : children)
            widths.push_back(child->GetSize().width);
        return widths;
    }

    CGroupLayoutCell group;
    std::vector<CGroupLayoutCell*> children;
};

CLayoutOptions Flex(float flex)
{
    CLayoutOptions options;
    options.SetFlex(flex);
    return options;
}

// Counts the notifications of one provider between its construction and its destruction. Declare
// it after the cell it watches, so that it disconnects while the provider still exists.
struct CCount
{
    // The command holds the address of this object, so a counter has to stay where it was built
    // and must not be copied.
    explicit CCount(Core::IEventProvider& provider) : provider(provider), command(this, &CCount::Add)
    {
        provider.Connect(command);
    }
    ~CCount() { provider.DisconnectAll(&command); }
    void Add() { ++count; }

    Core::IEventProvider& provider;
    Core::TCommand<CCount> command;
    int count = 0;
};

} // namespace

// --- Size limits --------------------------------------------------------------------

TEST(LayoutCellSize, FixedThenMaximumThenMinimum)
{
    // A limit of -1 means none. In the first case 70 is cut to the maximum of 50 and then raised
    // to the minimum of 100; the height of 10 has no limit and stays. Applying the minimum last is
    // what lets it win.
    struct
    {
        C2DSize minimum, maximum, requested, expected;
    } cases[] = {
        {{100, -1}, {50, -1}, {70, 10}, {100, 10}}, // the minimum wins a conflict
        {{-1, -1}, {50, 20}, {70, 30}, {50, 20}},
        {{20, 20}, {-1, -1}, {10, 30}, {20, 30}},
        {{-1, -1}, {-1, -1}, {-5, -7}, {-5, -7}}, // no limits: taken as asked
    };
    for (const auto& c : cases)
    {
        CGroupLayoutCell cell(0, 0, 0, 0, 0, kLayoutRow);
        cell.SetMinSize(c.minimum);
        cell.SetMaxSize(c.maximum);
        cell.SetSize(c.requested);
        EXPECT_EQ(cell.GetSize(), c.expected) << c.requested.width << " x " << c.requested.height;
    }
}

// Only the width is held. The height still follows the requests, here 20 and then 25, while 70 and
// 5 are both turned into 30.
TEST(LayoutCellSize, AFixedWidthIgnoresEveryRequestedWidth)
{
    CGroupLayoutCell cell(30, 10, 0, 0, 0, kLayoutRow);
    cell.SetFixedWidth(C2DSize(30, 99)); // the current width still fixes it
    cell.SetSize(C2DSize(70, 20));
    EXPECT_EQ(cell.GetSize(), C2DSize(30, 20));
    cell.SetSize(C2DSize(5, 25));
    EXPECT_EQ(cell.GetSize(), C2DSize(30, 25));
}

TEST(LayoutCellSize, AChangeIsNotifiedOnceAndAnEqualSizeNotAtAll)
{
    CGroupLayoutCell cell(0, 0, 0, 0, 0, kLayoutRow);
    CCount count(cell.GetSizeChangedEventProvider());
    cell.SetSize(C2DSize(4, 5));
    // The same size again must stay silent; otherwise observers that react with a new layout would
    // do needless work.
    cell.SetSize(C2DSize(4, 5));
    EXPECT_EQ(count.count, 1);
}

// --- Group arithmetic ---------------------------------------------------------------

TEST(GroupLayout, FlexSharesAddUpWithTheRoundingErrorCarried)
{
    // What the natural widths leave over is shared by flex and added to them, and the error of one
    // rounding goes into the next share. In the first case 100 - 20 = 80 is split into 27 and 53,
    // which gives 37 and 63. Because of the carry, the expected widths of each case add up to the
    // group's width, with no pixel lost or left.
    struct
    {
        int width;
        std::vector<int> natural;
        std::vector<float> flex;
        std::vector<int> expected;
    } cases[] = {
        // leftover 80, per 26.667: 27 (carry -0.333), then 53.
        {100, {10, 10}, {1, 2}, {37, 63}},
        // 3.333 -> 3, 3.667 -> 4, 3.0 -> 3.
        {10, {0, 0, 0}, {1, 1, 1}, {3, 4, 3}},
        // A negative leftover shrinks by the same rule: -1.667 -> -2,
        // -1.333 -> -1, -2.0 -> -2.
        {40, {15, 15, 15}, {1, 1, 1}, {13, 14, 13}},
        // Children without flex keep their width.
        {50, {10, 10}, {0, 1}, {10, 40}},
        // A negative flex counts as none (it used to cancel the other's).
        {100, {10, 10}, {-1, 1}, {10, 90}},
    };
    for (const auto& c : cases)
    {
        CGroupFixture f(c.width, 20, 0, 0, kLayoutRow);
        for (size_t i = 0; i < c.natural.size(); ++i)
            f.Add(c.natural[i], 5, Flex(c.flex[i]));
        f.Layout();
        EXPECT_EQ(f.Widths(), c.expected) << c.width;
    }
}

TEST(GroupLayout, FlexSharesHeightsInAColumnAndTheWholeAreaInALayerStack)
{
    // The same sum as in the row, now along the height: 10 + 27 = 37 and 10 + 53 = 63. The widths
    // stay 5, since flex works along the direction of the group.
    CGroupFixture column(20, 100, 0, 0, kLayoutColumn);
    column.Add(5, 10, Flex(1));
    column.Add(5, 10, Flex(2));
    column.Layout();
    EXPECT_EQ(column.children[0]->GetSize(), C2DSize(5, 37));
    EXPECT_EQ(column.children[1]->GetSize(), C2DSize(5, 63));

    // Layers do not split the area. The inner area is 80 x 40 after the margins, and the largest
    // flex gets all of it. A flex of half that size covers half the way from the natural size: 10
    // + 70 / 2 = 45 and 10 + 30 / 2 = 25.
    CGroupFixture layers(100, 60, 10, 0, kLayoutLayerStack);
    CGroupLayoutCell* full = layers.Add(10, 10, Flex(2));
    CGroupLayoutCell* half = layers.Add(10, 10, Flex(1));
    layers.Layout();
    EXPECT_EQ(full->GetSize(), C2DSize(80, 40));
    EXPECT_EQ(half->GetSize(), C2DSize(45, 25));
}

TEST(GroupLayout, ARelativeChildTakesItsFractionOfTheInnerArea)
{
    CLayoutOptions half;
    half.SetRelativeWidth(0.5f);
    CGroupFixture f(200, 20, 10, 0, kLayoutRow);
    CGroupLayoutCell* relative = f.Add(500, 5, half);
    f.Layout();
    EXPECT_EQ(relative->GetSize().width, 90); // (int)(180 * 0.5), whatever its natural size

    // The natural size of a fitting group counts the child with its
    // minimum width, 0 without one.
    CGroupLayoutCell fitting(0, 0, 10, 0, 0, kLayoutRow);
    CGroupLayoutCell* child = Leaf(500, 5);
    fitting.AddChild(child, half, true);
    fitting.EnableLayout(true);
    fitting.LayoutAt(C2DPoint(0, 0));
    // The two margins of 10 alone; the natural 500 of the leaf does not count.
    EXPECT_EQ(fitting.GetSize().width, 20);
    child->SetMinSize(C2DSize(30, -1));
    fitting.Update();
    // The minimum of 30 plus the two margins.
    EXPECT_EQ(fitting.GetSize().width, 50);
}

TEST(GroupLayout, ReflowWrapsTheLinesAndIgnoresFlex)
{
    CGroupFixture f(100, 200, 0, 5, kLayoutRow);
    // Ten children make lines of three, three, three and one. Every child has a flex, yet the
    // widths stay 30, because wrapping works with the natural sizes.
    f.group.SetReflow(true);
    for (int i = 0; i < 10; ++i)
        f.Add(30, 10, Flex(1));
    f.Layout();
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(f.children[i]->GetSize(), C2DSize(30, 10)) << i;
        // Three per line: 30 + 5 + 30 + 5 + 30 = 100 fits, a fourth does not.
        EXPECT_EQ(f.children[i]->GetOrigin().x, (i % 3) * 35) << i;
    }
    // Lines are compared by order and not by exact heights: children 0 and 2 share a line, while 3
    // and 6 start new ones further down.
    EXPECT_EQ(f.children[0]->GetOrigin().y, f.children[2]->GetOrigin().y);
    EXPECT_LT(f.children[2]->GetOrigin().y, f.children[3]->GetOrigin().y);
    EXPECT_LT(f.children[5]->GetOrigin().y, f.children[6]->GetOrigin().y);
    EXPECT_EQ(f.children[9]->GetOrigin().x, 0);
}

TEST(GroupLayout, AHiddenChildTakesNoRoomInARowButIsAlignedInALayerStack)
{
    CGroupFixture row(100, 20, 0, 0, kLayoutRow);
    // Alignment 0 packs the children at the left edge, so that the origins can be read off
    // directly.
    row.group.SetInternalHAlign(0);
    row.Add(10, 20);
    CGroupLayoutCell* hidden = row.Add(10, 20);
    CGroupLayoutCell* third = row.Add(10, 20);
    hidden->SetDisplay(false);
    row.Layout();
    EXPECT_EQ(hidden->GetOrigin(), C2DPoint(0, 0));
    EXPECT_EQ(hidden->GetPosition(), C2DPoint(0, 0));
    // The third child follows the first directly, at 10; a hidden child that kept its room would
    // push it to 20.
    EXPECT_EQ(third->GetOrigin().x, 10);
    EXPECT_FALSE(hidden->IsDisplayed());

    CGroupFixture layers(100, 40, 0, 0, kLayoutLayerStack);
    CGroupLayoutCell* layer = layers.Add(10, 20);
    layer->SetDisplay(false);
    layers.Layout();
    // In a stack the hidden layer is still centred: (100 - 10) / 2 = 45 and (40 - 20) / 2 = 10.
    EXPECT_EQ(layer->GetOrigin(), C2DPoint(45, 10));
}

TEST(GroupLayout, ChildrenArePlacedByAlignmentAndExplicitPositions)
{
    // The inner height is 40 - 2 * 5 = 30, which leaves 20 beside the child. Alignment 0, 1 and 2
    // put none, half or all of that above it, after the margin of 5: 5, 15 and 25. An explicit
    // position overrides the alignment and is measured from the outer edge of the group, so 3 lies
    // inside the margin and gives a relative position of -2.
    struct
    {
        int vAlign;
        bool explicitPosition;
        int expectedY;
    } cases[] = {{0, false, 5}, {1, false, 15}, {2, false, 25}, {1, true, 3}};
    for (const auto& c : cases)
    {
        CGroupFixture f(100, 40, 5, 0, kLayoutRow);
        CLayoutOptions options;
        options.SetVAlign(c.vAlign);
        if (c.explicitPosition)
            options.SetVPosition(3);
        CGroupLayoutCell* child = f.Add(10, 10, options);
        f.group.SetOffset(Core::C2DVector(0, 0));
        f.Layout();
        EXPECT_EQ(child->GetOrigin().y, c.expectedY) << c.vAlign;
        // The position is relative to the inner area.
        EXPECT_EQ(child->GetPosition().y, c.expectedY - 5) << c.vAlign;
    }
}

TEST(GroupLayout, InsertionPointAndClear)
{
    CGroupLayoutCell group(0, 0, 0, 0, 0, kLayoutRow);
    CGroupLayoutCell* a = Leaf(1, 1);
    CGroupLayoutCell* b = Leaf(2, 1);
    CGroupLayoutCell* c = Leaf(3, 1);
    group.AddChild(a, CLayoutOptions(), true);
    group.AddChild(b, CLayoutOptions(), true);
    group.AddChild(c, CLayoutOptions(), true);
    group.SetInsertionPoint(b);
    CGroupLayoutCell* d = Leaf(4, 1);
    CGroupLayoutCell* e = Leaf(5, 1);
    // A new child goes after the insertion point and becomes the insertion point itself. That is
    // why d and e keep their order behind b instead of ending up reversed.
    group.AddChild(d, CLayoutOptions(), true);
    group.AddChild(e, CLayoutOptions(), true);
    std::vector<ILayoutCell*> order;
    for (const CLayoutEntry& entry : group.GetEntries())
        order.push_back(entry.cell);
    EXPECT_EQ(order, (std::vector<ILayoutCell*>{a, b, d, e, c}));
    EXPECT_EQ(group.GetInsertionPoint(), e);

    // Clearing has to forget the insertion point too, since it named a child that is no longer
    // there. The next two children must simply line up from the front.
    group.Clear();
    EXPECT_TRUE(group.GetEntries().empty());
    CGroupLayoutCell* f = Leaf(1, 1);
    group.AddChild(f, CLayoutOptions(), true);
    group.AddChild(Leaf(1, 1), CLayoutOptions(), true);
    EXPECT_EQ(group.GetEntries().front().cell, f);
    // A null cell is turned down and null comes back, without a new entry.
    EXPECT_EQ(group.AddChild(nullptr, CLayoutOptions(), true), nullptr);
}

// A child added twice is found by its first entry: removing it takes that
// entry out, and the insertion point goes after it.
TEST(GroupLayout, AChildAddedTwiceIsFoundByItsFirstEntry)
{
    CGroupLayoutCell group(0, 0, 0, 0, 0, kLayoutRow);
    // Owned by the test and added with false: two entries that each owned the same cell would
    // delete it twice.
    std::unique_ptr<CGroupLayoutCell> twice(Leaf(1, 1));
    CGroupLayoutCell* a = Leaf(1, 1);
    CGroupLayoutCell* b = Leaf(2, 1);
    group.AddChild(twice.get(), CLayoutOptions(), false);
    group.AddChild(a, CLayoutOptions(), true);
    group.AddChild(twice.get(), CLayoutOptions(), false);
    group.AddChild(b, CLayoutOptions(), true);
    const auto order = [&group] {
        std::vector<ILayoutCell*> cells;
        for (const CLayoutEntry& entry : group.GetEntries())
            cells.push_back(entry.cell);
        return cells;
    };
    group.SetInsertionPoint(twice.get());
    EXPECT_EQ(group.GetInsertionPoint(), twice.get());
    CGroupLayoutCell* c = Leaf(3, 1);
    // Goes behind the first of the two entries, not behind the later one.
    group.AddChild(c, CLayoutOptions(), true);
    EXPECT_EQ(order(), (std::vector<ILayoutCell*>{twice.get(), c, a, twice.get(), b}));

    group.RemoveChild(twice.get(), false);
    EXPECT_EQ(order(), (std::vector<ILayoutCell*>{c, a, twice.get(), b}));
    // With the first entry gone, the same cell is now found at its remaining place, so d lands
    // between it and b.
    group.SetInsertionPoint(twice.get());
    CGroupLayoutCell* d = Leaf(4, 1);
    group.AddChild(d, CLayoutOptions(), true);
    EXPECT_EQ(order(), (std::vector<ILayoutCell*>{c, a, twice.get(), d, b}));
    // The first call takes out the remaining entry and the second finds nothing and changes
    // nothing. No entry may be left at the end, because twice is declared after the group and is
    // destroyed before it.
    group.RemoveChild(twice.get(), false);
    group.RemoveChild(twice.get(), false);
    EXPECT_EQ(order(), (std::vector<ILayoutCell*>{c, a, d, b}));
    group.RemoveChild(a, true);
    EXPECT_EQ(order(), (std::vector<ILayoutCell*>{c, d, b}));
}

// A skin may set a margin or a spacing to any int: the sums stop at the
// ends of int instead of overflowing (the sanitizer build catches an
// overflow; the wrapped results differ from these).
TEST(GroupLayout, ExtremeMarginsAndSpacingsStopAtTheEndsOfInt)
{
    // The second child is the one to check, as its place depends on the margin, the first child's
    // size and the spacing together. With column spacing at its maximum, 0 + 10 + INT_MAX would
    // overflow and stops at INT_MAX; at the minimum, 10 + INT_MIN still fits and is expected
    // exactly. Across the direction of the group, equal margins cancel out in the centring: (40 -
    // 10) / 2 = 15.
    struct SCase
    {
        const char* name;
        int type;
        bool reflow;
        bool fit; // else 100 x 40
        int margin;
        int spacing;
        CLayoutOptions options; // of both 10 x 10 children
        C2DSize groupSize;
        C2DPoint secondOrigin;
        C2DSize secondSize;
    };
    CLayoutOptions whole;
    whole.SetRelativeWidth(1.0f);
    const int kMax = INT_MAX;
    const int kMin = INT_MIN;
    const SCase cases[] = {
        {"row, margin max", kLayoutRow, false, false, kMax, 0, {}, {100, 40}, {kMax, 15}, {10, 10}},
        {"row, margin min, fitting", kLayoutRow, false, true, kMin, 0, {}, {kMin, 0}, {kMin + 10, -5}, {10, 10}},
        {"column, spacing max", kLayoutColumn, false, false, 0, kMax, {}, {100, 40}, {45, kMax}, {10, 10}},
        {"column, spacing min", kLayoutColumn, false, false, 0, kMin, {}, {100, 40}, {45, kMin + 10}, {10, 10}},
        // The inner area is empty: flex shrinks the children to nothing.
        {"stack, margin max, fitting, flex", kLayoutLayerStack, false, true, kMax, 0, Flex(1), {kMax, kMax},
         {kMax / 2, kMax / 2}, {0, 0}},
        // The inner area is as large as an int goes.
        {"stack, margin min, relative", kLayoutLayerStack, false, false, kMin, 0, whole, {100, 40},
         {(100 - kMax) / 2, 15}, {kMax, 10}},
        // Nothing fits after a child and the spacing: one child a line.
        {"reflow row, spacing max", kLayoutRow, true, false, 0, kMax, {}, {100, 40}, {0, 10}, {10, 10}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGroupFixture f(100, 40, c.margin, c.spacing, c.type);
        // Overrides the fixture, which switches fitting off; in a fitting case the 100 x 40 given
        // above is replaced by the size of the content.
        f.group.SetFit(c.fit, c.fit);
        f.group.SetReflow(c.reflow);
        f.Add(10, 10, c.options);
        CGroupLayoutCell* second = f.Add(10, 10, c.options);
        f.Layout();
        EXPECT_EQ(f.group.GetSize(), c.groupSize);
        EXPECT_EQ(second->GetOrigin(), c.secondOrigin);
        EXPECT_EQ(second->GetSize(), c.secondSize);
    }
}

TEST(GroupLayout, AnOffsetMovesTheCellAndItsChildrenAtOnceWithoutResizing)
{
    CGroupFixture f(100, 40, 0, 0, kLayoutRow);
    f.group.SetInternalHAlign(0);
    CGroupLayoutCell* child = f.Add(10, 10);
    f.Layout();
    const C2DPoint before = child->GetOrigin();
    // Connected after the layout, so the first placement is not counted.
    CCount moves(child->GetPositionChangedEventProvider());
    // Setting the offset it already has must cause no event.
    f.group.SetOffset(Core::C2DVector(0, 0));
    EXPECT_EQ(moves.count, 0);
    f.group.SetOffset(Core::C2DVector(7, 3));
    EXPECT_EQ(child->GetOrigin(), C2DPoint(before.x + 7, before.y + 3));
    EXPECT_EQ(f.group.GetSize(), C2DSize(100, 40));
    // Relative to the parent's inner area, which moved with it.
    EXPECT_EQ(moves.count, 0);
}

TEST(GroupLayout, DisplayOffHidesTheSubtreeAndTheParentLaysOutAgain)
{
    CGroupLayoutCell root(0, 0, 0, 0, 0, kLayoutRow);
    CGroupLayoutCell* middle = new CGroupLayoutCell(0, 0, 0, 0, 0, kLayoutRow);
    CGroupLayoutCell* leaf = Leaf(30, 10);
    middle->AddChild(leaf, CLayoutOptions(), true);
    root.AddChild(middle, CLayoutOptions(), true);
    root.AddChild(Leaf(20, 10), CLayoutOptions(), true);
    root.EnableLayout(true);
    // 30 from the leaf inside the middle group plus 20; the fitting groups pass the size up.
    EXPECT_EQ(root.GetSize(), C2DSize(50, 10));
    // No explicit update follows: switching the display off has to make the root lay out again by
    // itself.
    middle->SetDisplay(false);
    EXPECT_FALSE(leaf->IsDisplayed());
    // GetDisplay is the leaf's own switch and stays on, while IsDisplayed also takes the parents
    // into account.
    EXPECT_TRUE(leaf->GetDisplay());
    EXPECT_EQ(root.GetSize(), C2DSize(20, 10));
}

TEST(GroupLayout, ADisabledLayoutNeverPlacesAndEnablingPlacesOnce)
{
    CGroupFixture f(100, 40, 0, 0, kLayoutRow);
    CGroupLayoutCell* child = f.Add(10, 10);
    CCount moves(child->GetPositionChangedEventProvider());
    // None of these setters may place the child while the layout is still disabled, although each
    // changes where it will go.
    f.group.SetSpacing(4);
    f.group.SetHMargin(3);
    f.group.SetInternalHAlign(2);
    EXPECT_EQ(moves.count, 0);
    EXPECT_EQ(child->GetOrigin(), C2DPoint(0, 0));
    f.group.EnableLayout(true);
    EXPECT_EQ(moves.count, 1);
    // Alignment 2 is the right edge: 100 - 3 - 10 = 87. The height is centred, (40 - 10) / 2 = 15,
    // and a spacing has no effect on a single child.
    EXPECT_EQ(child->GetOrigin(), C2DPoint(87, 15));
}

TEST(GroupLayout, APassNotifiesEachChildAtMostOncePerEvent)
{
    CGroupFixture f(100, 40, 0, 0, kLayoutRow);
    CGroupLayoutCell* first = f.Add(10, 10, Flex(1));
    CCount sizes(first->GetSizeChangedEventProvider());
    f.Layout();
    EXPECT_EQ(first->GetSize().width, 100);
    // The child must go from 10 to 100 in one step; setting the natural size again before the
    // flexed one would raise extra events.
    EXPECT_EQ(sizes.count, 1);
}

// --- Tables -------------------------------------------------------------------------

namespace {

// The table starts at 0 x 0 with fitting on, so its size follows from its content, the margins and
// the spacings.
struct CTableFixture
{
    explicit CTableFixture(int margin = 0, int spacing = 0) : table(0, 0, margin, margin, spacing, spacing) {}

    // The cell joins the row added last, so AddRow has to be called before the first cell. The
    // table owns it, as with the group fixture.
    CGroupLayoutCell* Cell(int width, int height, const CLayoutOptions& options = CLayoutOptions())
    {
        CGroupLayoutCell* cell = Leaf(width, height);
        table.AddCell(cell, options, true);
        return cell;
    }

    void Layout()
    {
        // Enabling permits the layout, and LayoutAt then puts the table at the origin, so that the
        // cells' origins can be read as offsets in the table.
        table.EnableLayout(true);
        table.LayoutAt(C2DPoint(0, 0));
    }

    CTableLayoutCell table;
};

CTableRowOptions RowHeight(int height)
{
    CTableRowOptions options;
    options.height = height;
    return options;
}

CTableRowOptions RowRelative(float relative)
{
    CTableRowOptions options;
    options.relativeHeight = relative;
    return options;
}

} // namespace

TEST(TableLayout, ColumnsAreAsWideAsTheirWidestCell)
{
    CTableFixture f(0, 5);
    f.table.AddRow(CTableRowOptions());
    f.Cell(40, 10);
    f.Cell(60, 10);
    f.table.AddRow(CTableRowOptions());
    CGroupLayoutCell* below = f.Cell(50, 10);
    f.Layout();
    // Column 0 takes the larger of 40 and 50. With 60 for the other column and one spacing the
    // content is 50 + 5 + 60 = 115 wide, and two rows of 10 with a spacing are 25 high.
    EXPECT_EQ(f.table.GetColumnWidth(0), 50);
    EXPECT_EQ(f.table.GetColumnWidth(1), 60);
    EXPECT_EQ(f.table.GetContentSize().width, 115);
    EXPECT_EQ(f.table.GetSize(), C2DSize(115, 25));
    // Centred in its box of the first column, the second row.
    EXPECT_EQ(below->GetOrigin(), C2DPoint(0, 15));
    EXPECT_EQ(below->GetPosition(), C2DPoint(0, 0));
}

TEST(TableLayout, AHiddenCellTakesNoColumn)
{
    CTableFixture f;
    f.table.AddRow(CTableRowOptions());
    f.Cell(10, 10);
    CGroupLayoutCell* hidden = f.Cell(50, 10);
    CGroupLayoutCell* last = f.Cell(20, 10);
    hidden->SetDisplay(false);
    f.Layout();
    // The hidden 50 does not count and the cell after it moves up into the second column: 10 + 20
    // = 30.
    EXPECT_EQ(f.table.GetContentSize().width, 30);
    EXPECT_EQ(last->GetOrigin().x, 10);
    EXPECT_EQ(hidden->GetOrigin(), C2DPoint(0, 0));
    // Again in a later pass.
    f.table.SetHSpacing(2);
    // Changing the spacing triggers another pass. One gap is added and not two, so the hidden cell
    // has not come back as an empty column.
    EXPECT_EQ(last->GetOrigin().x, 12);
}

TEST(TableLayout, FixedAndRelativeRowHeights)
{
    CTableFixture fixed;
    fixed.table.AddRow(RowHeight(30));
    fixed.Cell(10, 80);
    fixed.table.AddRow(CTableRowOptions());
    fixed.Cell(10, 5);
    fixed.Layout();
    // A fixed height wins over the content, even when the cell is 80 high. The second row takes
    // the height of its cell, which makes 30 + 5 = 35.
    EXPECT_EQ(fixed.table.GetRowHeight(0), 30);
    EXPECT_EQ(fixed.table.GetContentSize().height, 35);

    CTableLayoutCell table(0, 200, 0, 10, 0, 0);
    // A relative row needs a table height that does not depend on the rows. Here the inner height
    // is 200 - 2 * 10 = 180, and half of it is 90.
    table.SetFitHeight(false);
    table.AddRow(RowRelative(0.5f));
    table.AddCell(Leaf(10, 5), CLayoutOptions(), true);
    table.EnableLayout(true);
    table.LayoutAt(C2DPoint(0, 0));
    EXPECT_EQ(table.GetRowHeight(0), 90);
}

TEST(TableLayout, RemovingCellsAndRowsLowersTheCounts)
{
    CTableFixture f(0, 5);
    f.table.AddRow(CTableRowOptions());
    f.Cell(10, 10);
    // The returned row is kept to remove it later through its own Remove.
    ITableLayoutRow* wide = f.table.AddRow(CTableRowOptions());
    f.Cell(10, 20);
    CGroupLayoutCell* extra = f.Cell(10, 20);
    f.Layout();
    EXPECT_EQ(f.table.GetColumnCount(), 2);
    // Two columns with a spacing, 10 + 5 + 10 = 25, and the two rows, 10 + 5 + 20 = 35.
    EXPECT_EQ(f.table.GetContentSize(), C2DSize(25, 35));
    f.table.RemoveCell(extra, true);
    // The count falls back to that of the longest row left, now a single cell in each row.
    EXPECT_EQ(f.table.GetColumnCount(), 1);
    wide->Remove();
    EXPECT_EQ(f.table.GetRowCount(), 1);
    // The spacing goes with the removed row, leaving just the first cell's size.
    EXPECT_EQ(f.table.GetContentSize(), C2DSize(10, 10));
}

TEST(TableLayout, RowsWithoutCellsKeepThePreviousContentSize)
{
    CTableFixture f;
    f.table.AddRow(CTableRowOptions());
    CGroupLayoutCell* only = f.Cell(40, 30);
    f.Layout();
    EXPECT_EQ(f.table.GetContentSize(), C2DSize(40, 30));
    f.table.RemoveCell(only, true);
    f.table.AddRow(CTableRowOptions());
    // Two rows remain, but neither has a cell. With no columns there is nothing to measure, and
    // the last content size of 40 x 30 stays in place instead of dropping to zero.
    EXPECT_EQ(f.table.GetColumnCount(), 0);
    EXPECT_EQ(f.table.GetContentSize(), C2DSize(40, 30));
    EXPECT_EQ(f.table.AddCell(nullptr, CLayoutOptions(), true), nullptr);
}

TEST(TableLayout, CellFlexSharesTheLeftoverWidth)
{
    CTableLayoutCell table(100, 0, 0, 0, 0, 0);
    // With fitting on, the table would shrink to its content and leave nothing to share. At a
    // width of 100 the leftover is 100 - 40 = 60, and all of it goes to the one column with a
    // flex: 20 + 60 = 80.
    table.SetFitWidth(false);
    table.AddRow(CTableRowOptions());
    CGroupLayoutCell* plain = Leaf(20, 10);
    CGroupLayoutCell* flexed = Leaf(20, 10);
    table.AddCell(plain, CLayoutOptions(), true);
    table.AddCell(flexed, Flex(1), true);
    table.EnableLayout(true);
    table.LayoutAt(C2DPoint(0, 0));
    EXPECT_EQ(plain->GetSize().width, 20);
    EXPECT_EQ(flexed->GetSize().width, 80);
}

// A negative flex (from a skin) left its column's flex at 0, and the share
// was divided by it.
TEST(TableLayout, ANegativeFlexCountsAsNoFlex)
{
    CTableLayoutCell table(100, 0, 0, 0, 0, 0);
    table.SetFitWidth(false);
    table.AddRow(CTableRowOptions());
    CGroupLayoutCell* negative = Leaf(20, 10);
    CGroupLayoutCell* other = Leaf(20, 10);
    // Added up as they stand, -1 and 1 would give a total of 0. Counted as none, this column keeps
    // its 20 and the other one takes the whole 60.
    table.AddCell(negative, Flex(-1), true);
    table.AddCell(other, Flex(1), true);
    table.EnableLayout(true);
    table.LayoutAt(C2DPoint(0, 0));
    EXPECT_EQ(negative->GetSize().width, 20);
    EXPECT_EQ(other->GetSize().width, 80);
}

// A skin may set a table's margins and spacings to any int: the sums stop at
// the ends of int instead of overflowing (the sanitizer build catches an
// overflow; the wrapped results differ from these). Two rows of two 10 x 10
// cells; the last cell is the second of the second row.
TEST(TableLayout, ExtremeMarginsAndSpacingsStopAtTheEndsOfInt)
{
    // The margins are added up first and stop at an end of int before the content joins them: with
    // the minimum, the sum stays at INT_MIN and the 20 of two columns gives INT_MIN + 20. In the
    // centred case the content is cut to INT_MAX, so the first column starts at (100 - INT_MAX) /
    // 2 and the second follows after 10 and the spacing.
    struct SCase
    {
        const char* name;
        int margin;
        int spacing;
        bool fit; // else 100 x 40
        int internalAlign;
        CTableRowOptions row;   // of both rows
        CLayoutOptions options; // of every cell
        C2DSize tableSize;
        C2DPoint lastOrigin;
        C2DSize lastSize;
    };
    const int kMax = INT_MAX;
    const int kMin = INT_MIN;
    CLayoutOptions whole;
    whole.SetRelativeWidth(1.0f);
    // Keeps a cell at the corner of its box. In the row flex case the rows are about a billion
    // high, and centring would hide where the second one starts.
    CLayoutOptions topLeft;
    topLeft.SetHAlign(0);
    topLeft.SetVAlign(0);
    // A quarter of the height of 40 gives each row 10. Half of the leftover INT_MAX, rounded to 1
    // << 30, comes on top, so the second row starts at 10 + (1 << 30) plus the spacing.
    CTableRowOptions flexRow = RowRelative(0.25f);
    flexRow.flex = 1.0f;
    const SCase cases[] = {
        {"margins max, fitting", kMax, 0, true, 0, {}, {}, {kMax, kMax}, {kMax, kMax}, {10, 10}},
        {"margins min, fitting", kMin, 0, true, 0, {}, {}, {kMin + 20, kMin + 20}, {kMin + 10, kMin + 10}, {10, 10}},
        // The content overhangs the table by nearly an int: centring moves
        // it back by half of that.
        {"spacings max, centred", 0, kMax, false, 1, {}, {},
         {100, 40}, {10 + (100 - kMax) / 2 + kMax, 10 + (40 - kMax) / 2 + kMax}, {10, 10}},
        {"spacings min", 0, kMin, false, 0, {}, {}, {100, 40}, {kMin + 10, kMin + 10}, {10, 10}},
        {"rows of max height", 0, 0, true, 0, RowHeight(kMax), {}, {20, kMax}, {10, kMax}, {10, 10}},
        // The inner width is as large as an int goes, and so is each column:
        // the second starts where the first (at the margin) ends.
        {"margins min, relative width", kMin, 0, false, 0, {}, whole, {100, 40}, {kMin + kMax, kMin + 10},
         {kMax, 10}},
        // The leftover height, as large as an int goes, shared by the
        // (relative) rows, which keep their shares.
        {"spacings min, row flex", 0, kMin, false, 0, flexRow, topLeft, {100, 40},
         {kMin + 10, 10 + (1 << 30) + kMin}, {10, 10}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTableLayoutCell table(100, 40, c.margin, c.margin, c.spacing, c.spacing);
        table.SetFit(c.fit, c.fit);
        table.SetInternalAlign(C2DPoint(c.internalAlign, c.internalAlign));
        // Overwritten by each new cell, so after the loops it points to the second cell of the
        // second row, whose origin adds up the most terms. The table owns it.
        CGroupLayoutCell* last = nullptr;
        for (int r = 0; r < 2; ++r)
        {
            table.AddRow(c.row);
            for (int column = 0; column < 2; ++column)
            {
                last = Leaf(10, 10);
                table.AddCell(last, c.options, true);
            }
        }
        // Enabled after all the rows are in, so no half-built table is laid out.
        table.EnableLayout(true);
        table.LayoutAt(C2DPoint(0, 0));
        EXPECT_EQ(table.GetSize(), c.tableSize);
        EXPECT_EQ(last->GetOrigin(), c.lastOrigin);
        EXPECT_EQ(last->GetSize(), c.lastSize);
    }
}

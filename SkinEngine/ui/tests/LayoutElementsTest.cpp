// The layout elements: the sizes of group cells, tables and their rows,
// the nine pieces of the framed box and the font files a skin loads.

#include "SkinEngine/reader/tests/support/ReaderTestSupport.h"
#include "SkinEngine/ui/tests/support/ElementsRig.h"
#include "gui/TableLayoutCell.h"
#include "gui/widgets/ImageGroupBox.h"

#include <string>

using namespace Tavrel;
using namespace Tavrel::AppEngine;
using namespace Tavrel::AppEngine::Testing;

namespace {

class LayoutElementsTest : public CElementsTest
{
protected:
    template <class Cell>
    Cell* TopCell()
    {
        const auto& cells = Handler().GetTopLevelCells();
        EXPECT_FALSE(cells.empty());
        return cells.empty() ? nullptr : dynamic_cast<Cell*>(cells.back());
    }
    static Core::C2DSize SizeOf(const Core::C2DRectangle& area) { return Core::C2DSize(area.width, area.height); }
    int Errors(const std::string& text) const { return CountMessages(Core::IMessageLog::kError, text); }
};

TEST_F(LayoutElementsTest, AGivenSideOfAGroupCellIsFixedAndTheOtherFollowsTheContent)
{
    struct SCase
    {
        const char* element;
        bool fitWidth;
        bool fitHeight;
        Core::C2DSize explicitSize;
        float relativeWidth;
    };
    const SCase cases[] = {
        {"<ROW width=\"200\"/>", false, true, Core::C2DSize(200, -1), -1.0f},
        {"<ROW width=\"-1\"/>", true, true, Core::C2DSize(-1, -1), -1.0f},
        {"<COLUMN height=\"30\"/>", true, false, Core::C2DSize(-1, 30), -1.0f},
        {"<LAYER_STACK width=\"10\" height=\"20\"/>", false, false, Core::C2DSize(10, 20), -1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(builder->Parse(c.element));
        auto* cell = TopCell<Layout::CGroupLayoutCell>();
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(c.fitWidth, cell->GetFitWidth());
        EXPECT_EQ(c.fitHeight, cell->GetFitHeight());
        EXPECT_EQ(c.explicitSize, cell->GetExplicitSize());
    }

    // A percentage is a share of the parent and its number a fixed width.
    ASSERT_TRUE(builder->Parse("<ROW><COLUMN width=\"50%\"/></ROW>"));
    auto* row = TopCell<Layout::CGroupLayoutCell>();
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(1u, row->GetEntries().size());
    const Layout::CLayoutEntry& entry = row->GetEntries().front();
    EXPECT_FLOAT_EQ(0.5f, entry.options.GetRelativeWidth());
    auto* column = dynamic_cast<Layout::CGroupLayoutCell*>(entry.cell);
    ASSERT_NE(nullptr, column);
    EXPECT_EQ(50, column->GetExplicitSize().width);
    EXPECT_FALSE(column->GetFitWidth());
}

TEST_F(LayoutElementsTest, TableRowsTakeAShareOrAFixedHeightOfTheirTable)
{
    ASSERT_TRUE(builder->Parse("<TABLE height=\"200\" v_spacing=\"0\">"
                               "<TABLE_ROW height=\"25%\"><PROBE/></TABLE_ROW>"
                               "<TABLE_ROW height=\"30\"><PROBE/></TABLE_ROW>"
                               "<TABLE_ROW flex=\"1\"><PROBE/></TABLE_ROW></TABLE>"));
    auto* table = TopCell<Layout::CTableLayoutCell>();
    ASSERT_NE(nullptr, table);
    table->EnableLayout(true);
    table->LayoutAt(Core::C2DPoint(0, 0));
    ASSERT_EQ(3, table->GetRowCount());
    EXPECT_EQ(50, table->GetRowHeight(0)) << "a quarter of 200";
    EXPECT_EQ(30, table->GetRowHeight(1));
    EXPECT_EQ(3u, builder->factory.probes.size());
    for (const SProbe& probe : builder->factory.probes)
        EXPECT_EQ(table, probe.parent);
}

TEST_F(LayoutElementsTest, ATablesSpacingsSeparateItsCellsAndItsRows)
{
    struct SCase
    {
        const char* attributes;
        Core::C2DSize size;
    };
    // Two rows of two 10 x 10 boxes.
    const SCase cases[] = {
        {"", Core::C2DSize(20, 20)},
        {"spacing=\"4\"", Core::C2DSize(24, 24)},
        {"spacing=\"4\" v_spacing=\"10\"", Core::C2DSize(24, 30)},
        {"spacing=\"6\" h_spacing=\"2\" v_spacing=\"-1\"", Core::C2DSize(22, 26)},
        {"margin=\"3\" v_margin=\"1\" spacing=\"4\"", Core::C2DSize(30, 26)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        const std::string box = "<WIDGET width=\"10\" height=\"10\"/>";
        const std::string text = std::string("<TABLE ") + c.attributes +
                                 "><TABLE_ROW>" + box + box + "</TABLE_ROW><TABLE_ROW>" + box + box + "</TABLE_ROW></TABLE>";
        ASSERT_TRUE(builder->Parse(text.c_str()));
        auto* table = TopCell<Layout::CTableLayoutCell>();
        ASSERT_NE(nullptr, table);
        table->EnableLayout(true);
        table->LayoutAt(Core::C2DPoint(0, 0));
        EXPECT_EQ(c.size, table->GetSize());
    }
}

TEST_F(LayoutElementsTest, ARowOutsideATableFailsAndKeepsTheNestingBalanced)
{
    EXPECT_FALSE(builder->Parse("<COLUMN text_color=\"#00FF00\"><TABLE_ROW><PROBE/></TABLE_ROW><PROBE/></COLUMN>"));
    EXPECT_EQ(1, Errors("Cannot TABLE_ROW element outside a TABLE element."));
    ASSERT_EQ(2u, builder->factory.probes.size());
    EXPECT_EQ(builder->factory.probes[0].parent, builder->factory.probes[1].parent);
    EXPECT_EQ(Graphics::CColor(0, 0, 0), Handler().GetCurrentColor());

    // Nested tables: the inner one's rows are its own, and the outer one is
    // current again after it.
    log.Clear();
    ASSERT_TRUE(builder->Parse("<TABLE><TABLE_ROW><TABLE><TABLE_ROW><PROBE id=\"inner\"/></TABLE_ROW></TABLE>"
                               "</TABLE_ROW><TABLE_ROW><PROBE id=\"outer\"/></TABLE_ROW></TABLE>"));
    EXPECT_EQ(0, log.GetCount(Core::IMessageLog::kError));
    const auto& probes = builder->factory.probes;
    ASSERT_EQ(4u, probes.size());
    auto* outer = TopCell<Layout::CTableLayoutCell>();
    ASSERT_NE(nullptr, outer);
    EXPECT_NE(outer, probes[2].parent);
    EXPECT_EQ(outer, probes[3].parent);
}

TEST_F(LayoutElementsTest, AFramedBoxFindsItsNinePiecesBesideItsImage)
{
    CScratchFolder folder;
    const char* const pieces[] = {"_top_left", "_top",         "_top_right", "_left",       "_center",
                                  "_right",    "_bottom_left", "_bottom",    "_bottom_right"};
    for (const char* piece : pieces)
        WritePicture(folder.GetPath() + "/box" + piece + ".png", 6, 6, false);
    // The bottom right corner is given by an attribute of its own.
    WritePicture(folder.GetPath() + "/corner.png", 9, 9, true);
    const std::string text = "<IMAGE_GROUP_BOX image=\"" + folder.GetPath() + "/box.png\" image_bottom_right=\"" +
                             folder.GetPath() + "/corner.png\" width=\"40\" height=\"30\"/>";
    ASSERT_TRUE(builder->Parse(text.c_str()));
    auto* box = dynamic_cast<DataModel::GUIWidgets::CGUIImageGroupBox*>(Handler().GetLastClosedHost().lightWidget);
    ASSERT_NE(nullptr, box);
    DataModel::GUIWidgets::CImageGroupBoxGraphics& drawer = box->GetDrawer();
    EXPECT_EQ(Core::C2DSize(6, 6), SizeOf(drawer.GetPieceRectangle(0))) << "top left";
    EXPECT_EQ(Core::C2DSize(6, 6), SizeOf(drawer.GetPieceRectangle(2))) << "top right";
    EXPECT_EQ(Core::C2DSize(6, 6), SizeOf(drawer.GetPieceRectangle(6))) << "bottom left";
    EXPECT_EQ(Core::C2DSize(9, 9), SizeOf(drawer.GetPieceRectangle(8))) << "the attribute's own corner";
    for (int piece : {1, 3, 4, 5, 7})
    {
        const Core::C2DRectangle area = drawer.GetPieceRectangle(piece);
        EXPECT_GT(area.width, 0) << piece;
        EXPECT_GT(area.height, 0) << piece;
    }
}

TEST_F(LayoutElementsTest, AFontFileLoadsAndLoadsAgain)
{
    struct SCase
    {
        const char* element;
        bool success;
        const char* error;
    };
    const SCase cases[] = {
        {"<LOAD_FONT file=\"/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf\"/>", true, nullptr},
        {"<LOAD_FONT file=\"/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf\"/>", true, nullptr},
        {"<LOAD_FONT/>", false, "Cannot load font. \"file\" attribute missing."},
        {"<LOAD_FONT file=\"/no/such/font.ttf\"/>", false, "Could not load font /no/such/font.ttf"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        log.Clear();
        EXPECT_EQ(c.success, builder->Parse(c.element));
        EXPECT_EQ(c.error != nullptr ? 1 : 0, log.GetCount(Core::IMessageLog::kError));
        if (c.error != nullptr)
        {
            EXPECT_EQ(1, Errors(c.error));
        }
    }
}

} // namespace

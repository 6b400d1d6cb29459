/*
 * Turns the table, row, image box and font elements of a skin into layout cells, a light widget
 * and registered font files. A table's start handler puts its cell on a stack and into the layout;
 * rows go to the top of that stack or, when it is empty, to the table the handler's roots supply.
 * Starts push a text style or element context that the matching ends pop, so the two must stay
 * paired. Attributes, pictures and placing go through the shared handler, and a handler that
 * returns false reports its element as failed.
 */
#include "SkinEngine/ui/LayoutElements.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

#include "SkinEngine/ui/ElementAttributes.h"
#include "graphics/Font.h"
#include "gui/TableLayoutCell.h"
#include "gui/widgets/ImageGroupBox.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;

namespace {

// The suffixes of the nine pieces of a framed box, in the drawer's order.
const char* const kGroupBoxPieces[] = {"_top_left", "_top",         "_top_right", "_left",       "_center",
                                       "_right",    "_bottom_left", "_bottom",    "_bottom_right"};

struct SFreeDeleter
{
    // Uses delete[], not std::free, because the path it releases is a char array from the parser.
    void operator()(char* text) const { delete[] text; }
};

// A given width or height fixes that side; the other follows the content.
void ApplyFixedSize(Layout::IGroupLayoutCell& cell, const Containers::IConstNamedAttributes& attributes)
{
    // -1 stands for "not given", so writing -1 in the skin has the same effect as leaving the
    // attribute out. A width of 200 alone gives a fixed width, a fitted height and the explicit
    // size (200, -1).
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    cell.SetFitWidth(width == -1);
    cell.SetFitHeight(height == -1);
    cell.SetExplicitSize(Core::C2DSize(width, height));
}

} // namespace

// TABLE and TABLE_ROW need both halves, as their ends undo what their starts pushed. LOAD_FONT
// leaves nothing open and has only a start.
void CLayoutElements::RegisterElementHandlers()
{
    AddStart("LOAD_FONT", &CLayoutElements::OnLoadFont);
    AddStart("TABLE", &CLayoutElements::OnTableBegin);
    AddEnd("TABLE", &CLayoutElements::OnTableEnd);
    AddStart("TABLE_ROW", &CLayoutElements::OnTableRowBegin);
    AddEnd("TABLE_ROW", &CLayoutElements::OnTableRowEnd);
    static const TWidgetElement<CLayoutElements> kElements[] = {
        {"IMAGE_GROUP_BOX", &CLayoutElements::OnImageGroupBoxBegin},
    };
    AddWidgetElements(kElements);
}

Layout::CTableLayoutCell* CLayoutElements::GetCurrentTable() const
{
    if (!m_tables.empty())
        return m_tables.back();
    // The cast gives null both when there is no root table and when the cell is of another kind,
    // so callers must check the result.
    return dynamic_cast<Layout::CTableLayoutCell*>(m_handler.GetRoots().rootTable);
}

bool CLayoutElements::OnTableBegin(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    const int margin = CNamedAttributesUtilities::GetInt(attributes, "margin", 0);
    const int hMargin = CNamedAttributesUtilities::GetInt(attributes, "h_margin", margin);
    const int vMargin = CNamedAttributesUtilities::GetInt(attributes, "v_margin", margin);
    const int spacing = CNamedAttributesUtilities::GetInt(attributes, "spacing", 0);
    // Here -1 means "use the general spacing", while 0 is kept as a real value: spacing 6 with
    // v_spacing 0 gives 6 between columns and 0 between rows.
    int hSpacing = CNamedAttributesUtilities::GetInt(attributes, "h_spacing", -1);
    int vSpacing = CNamedAttributesUtilities::GetInt(attributes, "v_spacing", -1);
    if (hSpacing == -1)
        hSpacing = spacing;
    if (vSpacing == -1)
        vSpacing = spacing;
    Layout::CTableLayoutCell* table = new Layout::CTableLayoutCell(0, 0, hMargin, vMargin, hSpacing, vSpacing);
    // Rows that follow find their table here. It is pushed before the cell is placed, so the entry
    // for OnTableEnd to pop exists even if placing fails. The stack only points at the cells and
    // deletes none.
    m_tables.push_back(table);
    // A table's own publications do not decide the element.
    m_handler.ReadCellAttributes(*table, attributes);
    // Comes after the general cell attributes, so that width and height have the last word on
    // fitting and size.
    ApplyFixedSize(*table, attributes);
    return m_handler.PushLayoutCell(table, attributes);
}

bool CLayoutElements::OnTableEnd()
{
    // pop_back on an empty deque is undefined, and ClearElementContext may have emptied it. The
    // element context is popped in either case.
    if (!m_tables.empty())
        m_tables.pop_back();
    m_handler.PopElementContext();
    return true;
}

bool CLayoutElements::OnTableRowBegin(const Attributes& attributes)
{
    // Pushed before the table is looked up, so a refused row has pushed a style too, matching the
    // unconditional pop in OnTableRowEnd.
    m_handler.PushTextStyle(attributes, false);
    Layout::CTableLayoutCell* table = GetCurrentTable();
    if (table == nullptr)
    {
        m_handler.Log(Core::IMessageLog::kError, "Cannot TABLE_ROW element outside a TABLE element.");
        return false;
    }
    Layout::CTableRowOptions options;
    const char* height = attributes.GetValue("height");
    if (IsGiven(height))
    {
        char* end = nullptr;
        // The last character picks the unit: "25%" sets relativeHeight to 0.25, "40" sets height
        // to 40. The text must not be empty here, or the index would fall before its start.
        if (height[std::strlen(height) - 1] == '%')
        {
            const double number = std::strtod(height, &end);
            // `end` still at the start means that no number was read; the option then keeps its
            // default instead of becoming 0.
            if (end != height)
                options.relativeHeight = static_cast<float>(number * 0.01);
        }
        else
        {
            // Base 10 is fixed so that "010" means 10, not octal 8. Text after the digits is
            // ignored: "40px" gives 40.
            const long number = std::strtol(height, &end, 10);
            if (end != height)
                options.height = static_cast<int>(number);
        }
    }
    options.flex = CNamedAttributesUtilities::GetFloat(attributes, "flex", 0.0f);
    Layout::ITableLayoutRow* row = table->AddRow(options);
    // A collection item adding rows to a table of the enclosing skin: the
    // row goes with the item.
    if (table == m_handler.GetRoots().rootTable && row != nullptr)
        m_handler.GetSkin().AddTableRow(row);
    return true;
}

bool CLayoutElements::OnTableRowEnd()
{
    // A row pushes only a text style and no layout cell, so popping the whole element context here
    // would take away the table's.
    m_handler.PopTextStyle();
    return true;
}

bool CLayoutElements::OnImageGroupBoxBegin(const Attributes& attributes)
{
    m_handler.PushTextStyle(attributes, false);
    auto* box = new DataModel::GUIWidgets::CGUIImageGroupBox;
    DataModel::GUIWidgets::CImageGroupBoxGraphics& drawer = box->GetDrawer();
    // The index also walks kGroupBoxPieces, so kPiecesCount must not exceed the nine names there,
    // and their order decides which piece a picture becomes.
    for (int piece = 0; piece < DataModel::GUIWidgets::GroupBox::kPiecesCount; ++piece)
    {
        Graphics::ISharedBitmap* image = nullptr;
        Graphics::ISharedBitmap* mouseMask = nullptr;
        const bool alpha = m_handler.LoadMaskedImage(attributes, {"image", kGroupBoxPieces[piece]}, &image, &mouseMask);
        if (image != nullptr)
        {
            if (alpha)
                drawer.SetPieceAlphaImage(piece, *image, mouseMask, 255);
            else
                drawer.SetPieceImage(piece, *image, mouseMask);
        }
        // LoadMaskedImage gave both bitmaps to this loop. They are deleted outside the test
        // because a mask may arrive without its picture.
        delete image;
        delete mouseMask;
    }
    if (Is(attributes, "stretch", "true"))
        drawer.SetDrawMode(2);
    const int width = CNamedAttributesUtilities::GetInt(attributes, "width", -1);
    const int height = CNamedAttributesUtilities::GetInt(attributes, "height", -1);
    // Negative sides become 0, but only exactly -1 asks for fitting: a width of -5 gives a fixed
    // width of 0.
    const Core::C2DSize size(width < 0 ? 0 : width, height < 0 ? 0 : height);
    const bool placed = m_handler.PlaceLightWidget(box, attributes, false, size, width == -1, height == -1, true, 1);
    // The drawer gets a size up front only when both sides are fixed; with one side fitted, the
    // final size is not known yet.
    if (width != -1 && height != -1)
        drawer.SetSize(size);
    return placed;
}

bool CLayoutElements::OnLoadFont(const Attributes& attributes)
{
    const std::unique_ptr<char, SFreeDeleter> path(
        m_handler.GetParser().GetPathAttribute(attributes, "file", "", nullptr));
    if (path == nullptr)
    {
        m_handler.Log(Core::IMessageLog::kError, "Cannot load font. \"file\" attribute missing.");
        return false;
    }
    // A registration left from an earlier load of the same path is dropped first, so the file is
    // read afresh. Having nothing to drop is normal, so the result is not looked at.
    Graphics::UnregisterFontFile(path.get());
    const bool registered = Graphics::RegisterFontFile(path.get());
    // The skin forgets the file when it is taken apart, registered or not.
    m_handler.GetSkin().AddFontFile(path.get());
    if (!registered)
        m_handler.Log(Core::IMessageLog::kError, (std::string("Could not load font ") + path.get()).c_str());
    return registered;
}

} // namespace AppEngine
} // namespace Tavrel

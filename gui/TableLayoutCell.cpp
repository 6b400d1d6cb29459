/*
 * Arranges child cells in a table: a list of heap-allocated rows, each holding its cell entries,
 * and two insertion points that say where the next row or cell goes. Edits keep the counts and
 * insertion points in step and then call Update. ComputeContentSize measures the cells into the
 * column widths and row heights; Place uses those arrays to apply relative sizes, hand out
 * leftover space by flex, and position the cells. Both passes number columns by displayed cells,
 * so their loops over the rows must skip the same cells.
 */
#include "gui/TableLayoutCell.h"

#include <algorithm>
#include <vector>

#include "foundation/core/NumberConversion.h"
#include "foundation/core/SaturatedInt.h"

namespace Tavrel {
namespace Layout {

// Margins, spacings and row heights may hold any int (a skin sets them), so
// the table sums them saturating: extremes stop at the ends of int instead
// of overflowing; ordinary values give the ordinary results.
using Core::CSaturatedInt;

// ---------------------------------------------------------------------------
// CRow

CTableLayoutCell::CRow::CRow(CTableLayoutCell& table_, const CTableRowOptions& options)
    : relativeHeight(options.relativeHeight), height(options.height), flex(options.flex), table(&table_)
{
}

// Reaches the update command through the table pointer, so a row has to be deleted while its table
// still exists.
CTableLayoutCell::CRow::~CRow()
{
    for (CLayoutEntry& entry : cells)
    {
        // Disconnected before the entry goes, so that the options no longer refer to the table's
        // command.
        entry.options.GetChangedEventProvider().DisconnectAll(&table->m_updateCommand);
        if (entry.owned)
            delete entry.cell;
    }
    cells.clear();
}

// Deletes this row by way of the table, so the caller must not touch the row afterwards.
void CTableLayoutCell::CRow::Remove() { table->RemoveRow(this); }

// ---------------------------------------------------------------------------
// Rows and cells

CTableLayoutCell::CTableLayoutCell(int width, int height, int hMargin, int vMargin, int hSpacing, int vSpacing)
    : CBaseGroupLayoutCell(Core::C2DSize(width, height), Core::C2DSize(hMargin, vMargin)),
      m_hSpacing(hSpacing),
      m_vSpacing(vSpacing),
      m_rowInsertionPoint(m_rows.end())
{
    CLayoutCell::SetSize(Core::C2DSize(width, height));
    m_dirty.SetDirty();
}

// Calls into every cell still in a row, owned or not. A cell the table does not own must therefore
// outlive the table or be removed from it first.
CTableLayoutCell::~CTableLayoutCell()
{
    CLayoutCell::EnableLayout(false);
    for (CRow* row : m_rows)
    {
        for (CLayoutEntry& entry : row->cells)
            entry.cell->EnableLayout(false);
    }
    Clear();
}

// The insertion point is the position after the current row. At the beginning of the list no row
// precedes it, so there is no current row even though the table may have rows.
CTableLayoutCell::CRow* CTableLayoutCell::CurrentRow() const
{
    if (m_rows.empty() || m_rowInsertionPoint == m_rows.begin())
        return nullptr;
    return *std::prev(CRows::const_iterator(m_rowInsertionPoint));
}

// Needed after a removal, when the widest row may have gone; additions only raise the maximum and
// do it in place. Cells that are not displayed count too, so the column arrays always have room
// for each displayed cell's index.
void CTableLayoutCell::RecountColumns()
{
    m_columnCount = 0;
    for (CRow* row : m_rows)
        m_columnCount = std::max(m_columnCount, row->cellCount);
}

ITableLayoutRow* CTableLayoutCell::AddRow(const CTableRowOptions& options)
{
    CRow* row = new CRow(*this, options);
    // Inserting leaves the insertion point behind the new row, which makes that row current. With
    // rows A and B and the point after A, adding C gives A, C, B, and the next row goes between C
    // and B.
    m_rows.insert(m_rowInsertionPoint, row);
    m_cellInsertionPoint = row->cells.end();
    ++m_rowCount;
    Update();
    return row;
}

ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* cell, const ILayoutOptions& options, bool owned)
{
    CRow* row = CurrentRow();
    if (cell == nullptr || row == nullptr)
        return nullptr;
    // The cell's parent link and the returned pointer both refer to the options inside this entry,
    // so they are good only as long as the entry is.
    auto entry = row->cells.emplace(m_cellInsertionPoint, cell, options, owned);
    cell->SetParent(this, &entry->options);
    ++row->cellCount;
    m_columnCount = std::max(m_columnCount, row->cellCount);
    Update();
    entry->options.GetChangedEventProvider().Connect(m_updateCommand);
    // Steps past the new cell, so that successive additions keep their order.
    m_cellInsertionPoint = std::next(entry);
    return &entry->options;
}

void CTableLayoutCell::RemoveRow(ITableLayoutRow* row)
{
    // The argument is only compared with the table's own rows, so null or a row of another table
    // changes nothing.
    auto it = std::find(m_rows.begin(), m_rows.end(), row);
    if (it == m_rows.end())
        return;
    CRow* removed = *it;
    m_rows.erase(it);
    --m_rowCount;
    RecountColumns();
    delete removed;
    Update();
    // The insertion point may have referred to the erased row. It goes to the end whichever row
    // was removed, so the last remaining row becomes current.
    m_rowInsertionPoint = m_rows.end();
    // Without any row left the cell insertion point is not usable; the methods that read it first
    // check that there is a current row.
    if (CRow* last = CurrentRow())
        m_cellInsertionPoint = last->cells.end();
}

// Removes the first entry that holds the cell. An owned cell removed with deleteOwned false is not
// deleted, and its ownership passes to the caller.
void CTableLayoutCell::RemoveCell(ILayoutCell* cell, bool deleteOwned)
{
    for (CRow* row : m_rows)
    {
        auto it = std::find_if(row->cells.begin(), row->cells.end(),
                               [cell](const CLayoutEntry& entry) { return entry.cell == cell; });
        if (it == row->cells.end())
            continue;
        it->options.GetChangedEventProvider().DisconnectAll(&m_updateCommand);
        if (it->owned && deleteOwned)
            delete it->cell;
        const bool current = row == CurrentRow();
        if (current && m_cellInsertionPoint == it)
            m_cellInsertionPoint = row->cells.end();
        row->cells.erase(it);
        --row->cellCount;
        RecountColumns();
        // A removal from the current row sends further additions to that row's end, even if the
        // insertion point stood elsewhere. A removal from another row leaves the point alone.
        if (current)
            m_cellInsertionPoint = row->cells.end();
        Update();
        return;
    }
}

// Null puts the point before the first row, so no row is current and AddCell returns null until
// that changes. A row not in the table puts it at the end, making the last row current.
void CTableLayoutCell::SetRowInsertionPoint(ITableLayoutRow* row)
{
    // Choosing the row that is already current returns early and so keeps the cell insertion point
    // where it is.
    if (GetRowInsertionPoint() == row && row != nullptr)
        return;
    if (row == nullptr)
        m_rowInsertionPoint = m_rows.begin();
    else
    {
        auto it = std::find(m_rows.begin(), m_rows.end(), row);
        m_rowInsertionPoint = it == m_rows.end() ? it : std::next(it);
    }
    if (CRow* current = CurrentRow())
        m_cellInsertionPoint = current->cells.end();
}

ITableLayoutRow* CTableLayoutCell::GetRowInsertionPoint() const { return CurrentRow(); }

// Additions go after the given cell, whose row also becomes the current one. Null means the start
// of the current row; a cell that is not in the table changes nothing.
void CTableLayoutCell::SetCellInsertionPoint(ILayoutCell* cell)
{
    if (GetCellInsertionPoint() == cell && cell != nullptr)
        return;
    if (cell == nullptr)
    {
        if (CRow* current = CurrentRow())
            m_cellInsertionPoint = current->cells.begin();
        return;
    }
    for (auto rowIt = m_rows.begin(); rowIt != m_rows.end(); ++rowIt)
    {
        CRow* row = *rowIt;
        auto it = std::find_if(row->cells.begin(), row->cells.end(),
                               [cell](const CLayoutEntry& entry) { return entry.cell == cell; });
        if (it == row->cells.end())
            continue;
        m_rowInsertionPoint = std::next(rowIt);
        m_cellInsertionPoint = std::next(it);
        return;
    }
}

ILayoutCell* CTableLayoutCell::GetCellInsertionPoint() const
{
    CRow* row = CurrentRow();
    if (row == nullptr || row->cells.empty() || m_cellInsertionPoint == row->cells.begin())
        return nullptr;
    return std::prev(CLayoutEntries::const_iterator(m_cellInsertionPoint))->cell;
}

void CTableLayoutCell::Clear()
{
    CRows rows;
    // The table's list is already empty while the rows are being deleted, so nothing can reach a
    // half-deleted row through it.
    rows.swap(m_rows);
    for (CRow* row : rows)
        delete row;
    m_rowCount = 0;
    m_columnCount = 0;
    m_columnWidths.SetSize(0, true);
    m_rowHeights.SetSize(0, true);
    // After the swap the old iterator may belong to the local list, so it is renewed before
    // Update.
    m_rowInsertionPoint = m_rows.end();
    Update();
}

void CTableLayoutCell::EnableLayout(bool enable)
{
    CLayoutCell::EnableLayout(enable);
    for (CRow* row : m_rows)
    {
        for (CLayoutEntry& entry : row->cells)
            entry.cell->EnableLayout(enable);
    }
}

// Returns only the table's own former state. The cells' states are not reported, which is why
// Place records them one by one before switching them off.
bool CTableLayoutCell::EnableNotifications(bool enable)
{
    const bool previous = CLayoutCell::EnableNotifications(enable);
    for (CRow* row : m_rows)
    {
        for (CLayoutEntry& entry : row->cells)
            entry.cell->EnableNotifications(enable);
    }
    return previous;
}

void CTableLayoutCell::SetHSpacing(int spacing)
{
    if (spacing == m_hSpacing)
        return;
    m_hSpacing = spacing;
    Update();
}

void CTableLayoutCell::SetVSpacing(int spacing)
{
    if (spacing == m_vSpacing)
        return;
    m_vSpacing = spacing;
    Update();
}

// ---------------------------------------------------------------------------
// Content size and placement

namespace {

// A fixed height wins over a relative one; a row with neither takes the height of its tallest
// displayed cell.
bool HasFixedHeight(const CTableLayoutCell::CRow& row) { return row.height >= 0; }
bool HasRelativeHeight(const CTableLayoutCell::CRow& row) { return row.height < 0 && row.relativeHeight >= 0.0f; }

} // namespace

// With validate, relative rows are measured as 0 and left out of the height, because their share
// of the table is not known yet. Without it, the heights Place has given them are kept and
// counted.
void CTableLayoutCell::ComputeContentSize(bool validate)
{
    // The arrays keep their old sizes here too, so a table with only empty rows has a row count
    // that differs from the size of its height array; Place checks for this.
    if (m_columnCount == 0)
        return;
    m_columnWidths.SetSize(m_columnCount, true);
    for (int c = 0; c < m_columnCount; ++c)
        m_columnWidths[c] = 0;
    m_rowHeights.SetSize(m_rowCount, true);
    int r = 0;
    for (CRow* row : m_rows)
    {
        const bool natural = row->height < 0 && row->relativeHeight < 0.0f;
        if (natural)
            m_rowHeights[r] = 0;
        int column = 0;
        for (const CLayoutEntry& entry : row->cells)
        {
            if (!entry.cell->GetDisplay())
                continue;
            const Core::C2DSize s = GetChildContribution(entry, validate);
            m_columnWidths[column] = std::max(m_columnWidths[column], s.width);
            if (natural)
                m_rowHeights[r] = std::max(m_rowHeights[r], s.height);
            ++column;
        }
        // A fixed height overrides what the cells need, while their widths still count towards the
        // columns.
        if (HasFixedHeight(*row))
            m_rowHeights[r] = row->height;
        else if (HasRelativeHeight(*row) && validate)
            m_rowHeights[r] = 0;
        ++r;
    }
    // Margins count on both sides and spacing between columns. With margin 5, spacing 4 and
    // columns of 10, 20 and 30, the width is 10 + 8 + 60 = 78.
    CSaturatedInt width = 2 * CSaturatedInt(m_margins.width) + (m_columnCount - 1) * CSaturatedInt(m_hSpacing);
    for (int c = 0; c < m_columnCount; ++c)
        width += m_columnWidths[c];
    CSaturatedInt height = 2 * CSaturatedInt(m_margins.height) + (m_rowCount - 1) * CSaturatedInt(m_vSpacing);
    r = 0;
    for (CRow* row : m_rows)
    {
        if (HasFixedHeight(*row))
            height += row->height;
        else if (validate ? row->relativeHeight < 0.0f : row->relativeHeight != 0.0f)
            height += m_rowHeights[r];
        ++r;
    }
    m_contentSize = Core::C2DSize(width, height);
}

// Works in a fixed order: relative sizes, row flex, cell flex, then positions. Each stage reads
// the row heights and content size left by the ones before it.
void CTableLayoutCell::Place(const Core::C2DPoint& origin, const Core::C2DPoint& position)
{
    SetOrigin(origin);
    SetPositionAndNotify(position);
    const CSaturatedInt mh = m_margins.width;
    const CSaturatedInt mv = m_margins.height;
    const CSaturatedInt hSpacing = m_hSpacing;
    const CSaturatedInt vSpacing = m_vSpacing;
    const Core::C2DPoint base(CSaturatedInt(origin.x) + GetOffset().dx, CSaturatedInt(origin.y) + GetOffset().dy);
    const Core::C2DVector inverse(-CSaturatedInt(base.x) - mh, -CSaturatedInt(base.y) - mv);
    const Core::C2DSize size = GetSize();
    // The inner area.
    const CSaturatedInt innerWidth = size.width - 2 * mh;
    const CSaturatedInt innerHeight = size.height - 2 * mv;

    // The former states are kept in row and cell order, and restore walks the same order to give
    // each cell its own state back. Both ways out of the method after this point must call
    // restore.
    std::vector<bool> notifying;
    for (CRow* row : m_rows)
    {
        for (CLayoutEntry& entry : row->cells)
            notifying.push_back(entry.cell->EnableNotifications(false));
    }
    auto restore = [this, &notifying]() {
        auto state = notifying.begin();
        for (CRow* row : m_rows)
        {
            for (CLayoutEntry& entry : row->cells)
            {
                if (state == notifying.end())
                    return;
                entry.cell->EnableNotifications(*state);
                ++state;
            }
        }
    };

    // Rows or cells may have been added or removed since the last measurement. If measuring does
    // not bring the arrays to the current counts, as with one empty row, the indexes below would
    // be out of range, so placement stops.
    if (m_columnCount != m_columnWidths.GetSize() || m_rowCount != m_rowHeights.GetSize())
    {
        ComputeContentSize(true);
        if (m_columnCount != m_columnWidths.GetSize() || m_rowCount != m_rowHeights.GetSize())
        {
            restore();
            return;
        }
    }

    // Relative pass.
    std::vector<float> columnFlex(static_cast<size_t>(m_columnCount), 0.0f);
    float totalRowFlex = 0.0f;
    bool changed = false;
    int r = 0;
    for (CRow* row : m_rows)
    {
        // Done before the row's cells, whose relative heights are fractions of this row height. An
        // inner height of 200 and a relative height of 0.25 give 50. The content size has to be
        // computed again even if no cell changes.
        if (HasRelativeHeight(*row))
        {
            m_rowHeights[r] = Core::TruncateToIntSaturated(static_cast<float>(innerHeight) * row->relativeHeight);
            changed = true;
        }
        totalRowFlex += EffectiveFlex(row->flex);
        int column = 0;
        for (CLayoutEntry& entry : row->cells)
        {
            if (!entry.cell->GetDisplay())
                continue;
            const Core::C2DSize current = entry.cell->GetSize();
            Core::C2DSize wanted = current;
            if (entry.options.GetRelativeWidth() >= 0.0f)
                wanted.width = Core::TruncateToIntSaturated(
                    static_cast<float>(innerWidth) * entry.options.GetRelativeWidth());
            if (entry.options.GetRelativeHeight() >= 0.0f)
                wanted.height = Core::TruncateToIntSaturated(
                    static_cast<float>(m_rowHeights[r]) * entry.options.GetRelativeHeight());
            if (wanted != current)
            {
                entry.cell->SetSize(wanted);
                changed = true;
            }
            // A column's flex is the largest among its displayed cells, so cells in different rows
            // do not add up.
            columnFlex[column] = std::max(columnFlex[column], EffectiveFlex(entry.options.GetFlex()));
            ++column;
        }
        ++r;
    }
    // Passing false keeps the relative row heights just set; true would reset them to 0.
    if (changed)
        ComputeContentSize(false);

    // Row flex.
    bool flexed = false;
    if (size.height != m_contentSize.height)
    {
        // Negative when the content is higher than the table; the flexible rows are then given
        // negative shares.
        const int leftover = CSaturatedInt(size.height) - m_contentSize.height;
        const float per = totalRowFlex != 0.0f ? static_cast<float>(leftover) / totalRowFlex : 0.0f;
        float carried = 0.0f;
        r = 0;
        for (CRow* row : m_rows)
        {
            const float flex = EffectiveFlex(row->flex);
            if (flex != 0.0f)
            {
                // The rounding remainder moves on to the next row, so whole pixels add up to the
                // leftover. With 10 left and three rows of flex 1, the shares are 3, 4 and 3;
                // rounding each 3.33 alone would lose one.
                carried = flex * per + carried;
                const int share = RoundHalfAway(static_cast<double>(carried));
                m_rowHeights[r] = CSaturatedInt(m_rowHeights[r]) + share;
                carried -= static_cast<float>(share);
                flexed = flexed || share != 0;
            }
            ++r;
        }
    }

    // Cell flex.
    float totalColumnFlex = 0.0f;
    for (float flex : columnFlex)
        totalColumnFlex += flex;
    const int leftoverWidth = CSaturatedInt(size.width) - m_contentSize.width;
    const float per = totalColumnFlex != 0.0f ? static_cast<float>(leftoverWidth) / totalColumnFlex : 0.0f;
    r = 0;
    for (CRow* row : m_rows)
    {
        // Starts afresh for each row, since every row spreads the same leftover width over its own
        // cells.
        float carried = 0.0f;
        int column = 0;
        for (CLayoutEntry& entry : row->cells)
        {
            if (!entry.cell->GetDisplay())
                continue;
            const float flex = EffectiveFlex(entry.options.GetFlex());
            if (flex != 0.0f)
            {
                carried = flex * per + carried;
                const int share = RoundHalfAway(static_cast<double>(carried));
                carried -= static_cast<float>(share);
                const Core::C2DSize current = entry.cell->GetSize();
                Core::C2DSize wanted = current;
                // The cell gets its part of the measured column plus its share of the leftover.
                // With columns of 80 and 60, flex 1 and 2, no margins or spacing and a table width
                // of 200, the leftover is 60, the shares are 20 and 40, and both cells become 100
                // wide.
                wanted.width =
                    RoundHalfAway(static_cast<double>(m_columnWidths[column] * flex / columnFlex[column]))
                    + CSaturatedInt(share);
                // Worked out again because row flex may have changed the row height since the
                // relative pass.
                if (entry.options.GetRelativeHeight() >= 0.0f)
                    wanted.height = Core::TruncateToIntSaturated(
                        static_cast<float>(m_rowHeights[r]) * entry.options.GetRelativeHeight());
                if (wanted != current)
                {
                    entry.cell->SetSize(wanted);
                    flexed = true;
                }
            }
            ++column;
        }
        ++r;
    }
    // The cells' new widths have to reach the column widths and the content size before anything
    // is positioned.
    if (flexed)
        ComputeContentSize(false);

    // Placement.
    CSaturatedInt y = base.y + mv;
    // Whatever flex did not use moves the whole table content: 2 shifts by all of it, 1 by half,
    // other values not at all. A table of 300 with content of 260 shifts by 40 or 20.
    const CSaturatedInt extraHeight = CSaturatedInt(size.height) - m_contentSize.height;
    if (extraHeight != 0)
    {
        if (m_internalVAlign == 2)
            y += extraHeight;
        else if (m_internalVAlign == 1)
            y += extraHeight / 2;
    }
    CSaturatedInt x0 = base.x + mh;
    const CSaturatedInt extraWidth = CSaturatedInt(size.width) - m_contentSize.width;
    if (extraWidth != 0)
    {
        if (m_internalHAlign == 2)
            x0 += extraWidth;
        else if (m_internalHAlign == 1)
            x0 += extraWidth / 2;
    }
    // The cursors take a box and then its spacing: summed first, the two
    // could stop at the end of int where the cursor still had room.
    r = 0;
    for (CRow* row : m_rows)
    {
        CSaturatedInt x = x0;
        int column = 0;
        const CSaturatedInt boxHeight = m_rowHeights[r];
        for (CLayoutEntry& entry : row->cells)
        {
            if (!entry.cell->GetDisplay())
            {
                // Placed at the origin without advancing the column or the cursor, so the next
                // displayed cell takes its place.
                entry.cell->Place(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
                continue;
            }
            const CSaturatedInt boxWidth = m_columnWidths[column];
            const Core::C2DSize cell = entry.cell->GetSize();
            const ILayoutOptions& o = entry.options;
            Core::C2DPoint at(x, y);
            // Aligns the cell in its column box: 2 at the far edge, 0 at the near edge, other
            // values centred. A cell of 40 in a box of 100 moves by 60, 0 or 30.
            if (o.GetHAlign() == 2)
                at.x = x + boxWidth - cell.width;
            else if (o.GetHAlign() != 0)
                at.x = x + (boxWidth - cell.width) / 2;
            if (o.GetVAlign() == 2)
                at.y = y + boxHeight - cell.height;
            else if (o.GetVAlign() != 0)
                at.y = y + (boxHeight - cell.height) / 2;
            entry.cell->Place(at, Core::C2DPoint(CSaturatedInt(at.x) + inverse.dx, CSaturatedInt(at.y) - y));
            x = x + boxWidth + hSpacing;
            ++column;
        }
        y = y + boxHeight + vSpacing;
        ++r;
    }
    // Comes after the last Place call, so the cells' notifications stay off during all of the
    // resizing and positioning above.
    restore();
}

} // namespace Layout
} // namespace Tavrel

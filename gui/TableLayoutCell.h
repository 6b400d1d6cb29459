#pragma once

// The table layout cell: child cells in rows, the n-th displayed cell of
// every row in column n. A column is as wide as its widest cell, a row as
// high as its tallest cell unless it has a fixed or relative height; rows
// share leftover height by row flex, cells leftover width by cell flex.
// Cells that are not displayed take no column. Explicit positions in the
// options are not used.

#include <list>

#include "foundation/core/DynamicVector.h"
#include "gui/GroupLayoutCell.h"

namespace Tavrel {
namespace Layout {

class ITableLayoutRow
{
public:
    // The owning table removes and deletes the row.
    virtual void Remove() = 0;
    virtual ~ITableLayoutRow() = default;
};

// How a row is sized: a fraction of the table's inner height when the
// relative height is >= 0 and there is no fixed height; a fixed height when
// >= 0; a share of leftover height by flex.
struct CTableRowOptions
{
    float relativeHeight = -1.0f;
    int height = -1;
    float flex = 0.0f;
};

class CTableLayoutCell : public CBaseGroupLayoutCell
{
public:
    class CRow : public virtual ITableLayoutRow
    {
    public:
        CRow(CTableLayoutCell& table, const CTableRowOptions& options);
        // Disconnects the table from every cell's options and deletes the
        // owned cells.
        ~CRow() override;
        CRow(const CRow&) = delete;
        CRow& operator=(const CRow&) = delete;

        void Remove() override;

        CLayoutEntries cells;
        float relativeHeight;
        int height;
        float flex;
        int cellCount = 0;
        CTableLayoutCell* table;
    };

    CTableLayoutCell(int width, int height, int hMargin, int vMargin, int hSpacing, int vSpacing);
    ~CTableLayoutCell() override;

    virtual void RemoveRow(ITableLayoutRow* row);
    virtual void SetRowInsertionPoint(ITableLayoutRow* row);
    virtual ITableLayoutRow* GetRowInsertionPoint() const;
    // Into the current row (the one before the row insertion point); null,
    // changing nothing, for a null cell or without a current row.
    virtual ILayoutOptions* AddCell(ILayoutCell* cell, const ILayoutOptions& options, bool owned);
    virtual void RemoveCell(ILayoutCell* cell, bool deleteOwned);
    virtual void SetCellInsertionPoint(ILayoutCell* cell);
    virtual ILayoutCell* GetCellInsertionPoint() const;

    // IGroupLayoutCell: the cell operations.
    ILayoutOptions* AddChild(ILayoutCell* child, const ILayoutOptions& options, bool owned) override
    {
        return AddCell(child, options, owned);
    }
    void RemoveChild(ILayoutCell* child, bool deleteOwned) override { RemoveCell(child, deleteOwned); }
    void SetInsertionPoint(ILayoutCell* child) override { SetCellInsertionPoint(child); }
    ILayoutCell* GetInsertionPoint() const override { return GetCellInsertionPoint(); }

    void Clear() override;
    void Place(const Core::C2DPoint& origin, const Core::C2DPoint& position) override;
    void EnableLayout(bool enable) override;
    bool EnableNotifications(bool enable) override;
    // Nothing is computed without columns: the content size stays.
    void ComputeContentSize(bool validate) override;

    // The new row becomes the current row, with additions at its end.
    ITableLayoutRow* AddRow(const CTableRowOptions& options);
    void SetHSpacing(int spacing);
    void SetVSpacing(int spacing);

    int GetColumnCount() const { return m_columnCount; }
    int GetRowCount() const { return m_rowCount; }
    // As the last content computation left them.
    int GetColumnWidth(int column) const { return m_columnWidths[column]; }
    int GetRowHeight(int row) const { return m_rowHeights[row]; }

private:
    typedef std::list<CRow*> CRows;
    typedef Core::TDynamicVector<int, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> CIntVector;

    CRow* CurrentRow() const;
    void RecountColumns();

    int m_hSpacing;
    int m_vSpacing;
    int m_columnCount = 0;
    int m_rowCount = 0;
    CIntVector m_columnWidths;
    CIntVector m_rowHeights;
    CRows m_rows;
    CRows::iterator m_rowInsertionPoint;
    CLayoutEntries::iterator m_cellInsertionPoint;
};

} // namespace Layout
} // namespace Tavrel

#pragma once

// Group layout cells: children in a row (left to right), a column (top to
// bottom) or a layer stack (all in the same area). A group sizes itself to
// its content (margins included) or to an explicit size, gives relative
// children their fraction of its inner area, shares what is left over by
// flex weight (the rounding error carried on, so the shares add up
// exactly), aligns the children and can wrap a row or column onto further
// lines ("reflow", where flex is not used). A hidden child takes no room
// and sits at (0, 0) in rows and columns.

#include <list>
#include <unordered_map>

#include "foundation/core/Command.h"
#include "gui/LayoutCell.h"

namespace Tavrel {
namespace Layout {

enum ELayoutType : int
{
    kLayoutRow = 0,
    kLayoutColumn = 1,
    kLayoutLayerStack = 2
};

class IGroupLayoutCell : public virtual ILayoutCell
{
public:
    // The stored copy of the options, through which the caller changes
    // them later; null for a null child.
    virtual ILayoutOptions* AddChild(ILayoutCell* child, const ILayoutOptions& options, bool owned) = 0;
    virtual void RemoveChild(ILayoutCell* child, bool deleteOwned) = 0;
    // Additions go just after that child (to the front for null).
    virtual void SetInsertionPoint(ILayoutCell* child) = 0;
    virtual ILayoutCell* GetInsertionPoint() const = 0;
    virtual void SetFitWidth(bool fit) = 0;
    virtual void SetFitHeight(bool fit) = 0;
    virtual void SetExplicitSize(const Core::C2DSize& size) = 0;
    // (horizontal, vertical)
    virtual void SetInternalAlign(const Core::C2DPoint& align) = 0;
    virtual void SetInternalHAlign(int align) = 0;
    virtual int GetInternalHAlign() const = 0;
    virtual void SetInternalVAlign(int align) = 0;
    virtual int GetInternalVAlign() const = 0;
    virtual void SetHMargin(int margin) = 0;
    virtual int GetHMargin() const = 0;
    virtual void SetVMargin(int margin) = 0;
    virtual int GetVMargin() const = 0;
};

// A child of a group or a table row.
struct CLayoutEntry
{
    CLayoutEntry(ILayoutCell* cell_, const ILayoutOptions& options_, bool owned_)
        : cell(cell_), options(options_), owned(owned_)
    {
    }

    ILayoutCell* cell;
    CLayoutOptions options;
    bool owned;
};
typedef std::list<CLayoutEntry> CLayoutEntries;

// What groups and tables share: margins, internal alignment, explicit size
// and fitting, content size.
class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell
{
public:
    CBaseGroupLayoutCell(const Core::C2DSize& explicitSize, const Core::C2DSize& margins);

    void SetInternalAlign(const Core::C2DPoint& align) override;
    void SetInternalHAlign(int align) override;
    int GetInternalHAlign() const override { return m_internalHAlign; }
    void SetInternalVAlign(int align) override;
    int GetInternalVAlign() const override { return m_internalVAlign; }
    void SetFitWidth(bool fit) override;
    // Both flags at once.
    virtual void SetFit(bool fitWidth, bool fitHeight);
    void SetFitHeight(bool fit) override;
    void SetExplicitSize(const Core::C2DSize& size) override;
    void SetHMargin(int margin) override;
    int GetHMargin() const override { return m_margins.width; }
    void SetVMargin(int margin) override;
    int GetVMargin() const override { return m_margins.height; }
    // The natural size from the children, margins included.
    virtual void ComputeContentSize(bool validate) = 0;
    // The child's size; when validating, validated first, and a relative
    // dimension counts with the child's minimum (0 without one).
    virtual Core::C2DSize GetChildContribution(const CLayoutEntry& entry, bool validate);

    void ValidateSize() override;

    bool GetFitWidth() const { return m_fitWidth; }
    bool GetFitHeight() const { return m_fitHeight; }
    Core::C2DSize GetExplicitSize() const { return m_explicitSize; }
    Core::C2DSize GetContentSize() const { return m_contentSize; }

protected:
    Core::TCommand<CBaseGroupLayoutCell> m_updateCommand;
    Core::C2DSize m_margins;
    Core::C2DSize m_explicitSize;
    int m_internalHAlign = 0;
    int m_internalVAlign = 0;
    bool m_fitWidth = true;
    bool m_fitHeight = true;
    Core::C2DSize m_contentSize;

private:
    void RunUpdate() { Update(); }
};

class CGroupLayoutCell : public CBaseGroupLayoutCell
{
public:
    // The size is the explicit size; fitting stays on, so the group sizes
    // to its content until told otherwise.
    CGroupLayoutCell(int width, int height, int hMargin, int vMargin, int spacing, int layoutType);
    // Deletes the owned children; the others keep a stale parent pointer,
    // so their owner detaches or destroys them first.
    ~CGroupLayoutCell() override;

    ILayoutOptions* AddChild(ILayoutCell* child, const ILayoutOptions& options, bool owned) override;
    void RemoveChild(ILayoutCell* child, bool deleteOwned) override;
    void SetInsertionPoint(ILayoutCell* child) override;
    ILayoutCell* GetInsertionPoint() const override;
    void Clear() override;
    void Place(const Core::C2DPoint& origin, const Core::C2DPoint& position) override;
    void EnableLayout(bool enable) override;
    bool EnableNotifications(bool enable) override;
    void ComputeContentSize(bool validate) override;

    void SetSpacing(int spacing);
    int GetSpacing() const { return m_spacing; }
    void SetLayoutType(int type);
    int GetLayoutType() const { return m_layoutType; }
    void SetReflow(bool reflow);
    bool GetReflow() const { return m_reflow; }

    const CLayoutEntries& GetEntries() const { return m_children; }

private:
    void ComputeLinesContentSize(bool validate);
    void PlaceLines(const Core::C2DPoint& base, const Core::C2DVector& inverse);
    void PlaceRowOrColumn(const Core::C2DPoint& base, const Core::C2DVector& inverse);
    void PlaceLayers(const Core::C2DPoint& base, const Core::C2DVector& inverse);

    // The first entry of a child, found without walking the list (a group
    // may hold very many children: a collection's items). A child added
    // more than once is counted; its first entry is then searched for.
    struct SIndexEntry
    {
        CLayoutEntries::iterator first;
        int count;
    };
    CLayoutEntries::iterator FindFirst(const ILayoutCell* child);
    void Forget(const ILayoutCell* child, CLayoutEntries::iterator removed);

    CLayoutEntries m_children;
    std::unordered_map<const ILayoutCell*, SIndexEntry> m_index;
    CLayoutEntries::iterator m_insertionPoint;
    int m_spacing;
    int m_layoutType;
    bool m_reflow = false;
};

} // namespace Layout
} // namespace Tavrel

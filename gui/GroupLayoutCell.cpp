/*
 * Measures and places the children of a row, column or layer stack in two passes. ValidateSize
 * works upward: ComputeContentSize measures the children and leaves the natural size in
 * m_contentSize, and the fit flags decide whether that or the explicit size counts. Place works
 * downward: it resolves relative sizes and flex against the group's final size, then hands over to
 * PlaceRowOrColumn, PlaceLayers or PlaceLines, which call Place on the children. Place reads
 * m_contentSize, so validation has to come first. The child list, its index and the insertion
 * point must change together.
 */
#include "gui/GroupLayoutCell.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/core/SaturatedInt.h"

namespace Tavrel {
namespace Layout {

// Margins, spacings and positions may hold any int (a skin sets them), so
// the layout sums them saturating: extremes stop at the ends of int instead
// of overflowing; ordinary values give the ordinary results.
using Core::CSaturatedInt;

// ---------------------------------------------------------------------------
// CBaseGroupLayoutCell

CBaseGroupLayoutCell::CBaseGroupLayoutCell(const Core::C2DSize& explicitSize, const Core::C2DSize& margins)
    : m_updateCommand(this, &CBaseGroupLayoutCell::RunUpdate), m_margins(margins), m_explicitSize(explicitSize)
{
}

// Sets both axes with a single Update, where the two separate setters could cause two. As in the
// setters below, an unchanged value returns before Update.
void CBaseGroupLayoutCell::SetInternalAlign(const Core::C2DPoint& align)
{
    if (align.x == m_internalHAlign && align.y == m_internalVAlign)
        return;
    m_internalHAlign = align.x;
    m_internalVAlign = align.y;
    Update();
}

void CBaseGroupLayoutCell::SetInternalHAlign(int align)
{
    if (align == m_internalHAlign)
        return;
    m_internalHAlign = align;
    Update();
}

void CBaseGroupLayoutCell::SetInternalVAlign(int align)
{
    if (align == m_internalVAlign)
        return;
    m_internalVAlign = align;
    Update();
}

void CBaseGroupLayoutCell::SetFitWidth(bool fit)
{
    if (fit == m_fitWidth)
        return;
    m_fitWidth = fit;
    Update();
}

// PlaceLines relies on this to fix one dimension of a line and fit the other in one step.
void CBaseGroupLayoutCell::SetFit(bool fitWidth, bool fitHeight)
{
    if (fitWidth == m_fitWidth && fitHeight == m_fitHeight)
        return;
    m_fitWidth = fitWidth;
    m_fitHeight = fitHeight;
    Update();
}

void CBaseGroupLayoutCell::SetFitHeight(bool fit)
{
    if (fit == m_fitHeight)
        return;
    m_fitHeight = fit;
    Update();
}

// The value counts only in a dimension whose fit flag is off; otherwise it is kept until fitting
// is switched off there.
void CBaseGroupLayoutCell::SetExplicitSize(const Core::C2DSize& size)
{
    if (size == m_explicitSize)
        return;
    m_explicitSize = size;
    Update();
}

// The margin applies on both the left and the right, so a change of 5 alters the natural width of
// a group with unpositioned children by 10.
void CBaseGroupLayoutCell::SetHMargin(int margin)
{
    if (margin == m_margins.width)
        return;
    m_margins.width = margin;
    Update();
}

void CBaseGroupLayoutCell::SetVMargin(int margin)
{
    if (margin == m_margins.height)
        return;
    m_margins.height = margin;
    Update();
}

Core::C2DSize CBaseGroupLayoutCell::GetChildContribution(const CLayoutEntry& entry, bool validate)
{
    // The child has to be measured before GetSize is read, or a stale size would enter the
    // parent's sum.
    if (validate)
        entry.cell->ValidateSize();
    Core::C2DSize size = entry.cell->GetSize();
    // A relative dimension depends on the parent's size, which is still being worked out here, so
    // counting the child's current size would feed an old result back in. With a relative width of
    // 0.5, a current width of 90 and a minimum of 20, the child counts as 20 when validating and
    // as 90 otherwise. A negative minimum counts as 0.
    if (validate)
    {
        const Core::C2DSize minimum = entry.cell->GetMinSize();
        if (entry.options.GetRelativeWidth() >= 0.0f)
            size.width = std::max(minimum.width, 0);
        if (entry.options.GetRelativeHeight() >= 0.0f)
            size.height = std::max(minimum.height, 0);
    }
    return size;
}

void CBaseGroupLayoutCell::ValidateSize()
{
    if (!m_dirty.IsDirty())
        return;
    // Validates the displayed children on the way, so the whole visible subtree is measured before
    // this cell takes its size.
    ComputeContentSize(true);
    Core::C2DSize size = m_contentSize;
    // Each dimension is decided on its own: a group can have an explicit width and still take its
    // height from the content.
    if (!m_fitWidth)
        size.width = m_explicitSize.width;
    if (!m_fitHeight)
        size.height = m_explicitSize.height;
    SetSize(size);
    // Cleared last, so a mark set on this cell during the measuring goes with it.
    m_dirty.ClearDirty();
}

// ---------------------------------------------------------------------------
// CGroupLayoutCell: the child list

CGroupLayoutCell::CGroupLayoutCell(int width, int height, int hMargin, int vMargin, int spacing, int layoutType)
    : CBaseGroupLayoutCell(Core::C2DSize(width, height), Core::C2DSize(hMargin, vMargin)),
      m_insertionPoint(m_children.end()),
      m_spacing(spacing),
      m_layoutType(layoutType)
{
    // The explicit size is the size until the first validation.
    CLayoutCell::SetSize(Core::C2DSize(width, height));
    // ValidateSize returns at once on a clean cell, so without this mark the constructor's size
    // could stay in place unmeasured.
    m_dirty.SetDirty();
}

// Unlike Clear, this neither calls Clear on the children nor runs Update; cells that are not owned
// are left untouched.
CGroupLayoutCell::~CGroupLayoutCell()
{
    for (CLayoutEntry& entry : m_children)
    {
        entry.options.GetChangedEventProvider().DisconnectAll(&m_updateCommand);
        if (entry.owned)
            delete entry.cell;
    }
    m_children.clear();
    m_index.clear();
    m_insertionPoint = m_children.end();
}

CLayoutEntries::iterator CGroupLayoutCell::FindFirst(const ILayoutCell* child)
{
    const auto found = m_index.find(child);
    if (found == m_index.end())
        return m_children.end();
    // With one entry the indexed iterator is exact. With more, a duplicate may have been inserted
    // ahead of the indexed entry, so only a walk in list order finds the first.
    if (found->second.count == 1)
        return found->second.first;
    return std::find_if(m_children.begin(), m_children.end(),
                        [child](const CLayoutEntry& entry) { return entry.cell == child; });
}

// Takes one entry of the child out of the index. It must run before the entry is erased from
// m_children, because it reads through the iterator.
void CGroupLayoutCell::Forget(const ILayoutCell* child, CLayoutEntries::iterator removed)
{
    const auto found = m_index.find(child);
    if (found == m_index.end())
        return;
    if (--found->second.count == 0)
    {
        m_index.erase(found);
        return;
    }
    // The first entry left, when the one removed was the first.
    if (found->second.first == removed)
    {
        // Duplicates share the same cell pointer, so the entry on its way out can only be told
        // apart by its own address. It is still in the list and would otherwise be found again.
        const CLayoutEntry* gone = &*removed;
        found->second.first =
            std::find_if(m_children.begin(), m_children.end(),
                         [child, gone](const CLayoutEntry& entry) { return entry.cell == child && &entry != gone; });
    }
}

// The returned pointer refers to the options inside the list node, which stays at the same address
// while other children come and go. It is valid until this entry is removed.
ILayoutOptions* CGroupLayoutCell::AddChild(ILayoutCell* child, const ILayoutOptions& options, bool owned)
{
    if (child == nullptr)
        return nullptr;
    auto entry = m_children.emplace(m_insertionPoint, child, options, owned);
    // For a child already in the group, emplace keeps the existing index entry and only the count
    // goes up. A new child starts at 0 and becomes 1 on the next line.
    const auto indexed = m_index.emplace(child, SIndexEntry{entry, 0}).first;
    ++indexed->second.count;
    child->SetParent(this, &entry->options);
    Update();
    // From here on, a change made through the returned options reaches Update by way of the
    // command.
    entry->options.GetChangedEventProvider().Connect(m_updateCommand);
    // Moving past the new entry keeps consecutive additions in call order: adding A, B and C after
    // X gives X, A, B, C.
    m_insertionPoint = std::next(entry);
    return &entry->options;
}

// Removes the first entry of the child only; further entries of the same cell stay. When
// deleteOwned is false, an owned cell is left alive and becomes the caller's to delete.
void CGroupLayoutCell::RemoveChild(ILayoutCell* child, bool deleteOwned)
{
    auto it = FindFirst(child);
    if (it != m_children.end())
    {
        it->options.GetChangedEventProvider().DisconnectAll(&m_updateCommand);
        Forget(child, it);
        if (it->owned && deleteOwned)
            delete it->cell;
        m_children.erase(it);
        // The insertion point may have referred to the erased node, so it is reset before Update.
        // It also goes back to the end when the child was not found.
        m_insertionPoint = m_children.end();
        Update();
    }
    m_insertionPoint = m_children.end();
}

void CGroupLayoutCell::SetInsertionPoint(ILayoutCell* child)
{
    // A null result from GetInsertionPoint means the front, so asking for null while already there
    // changes nothing.
    if (GetInsertionPoint() == child && !(child == nullptr && m_insertionPoint != m_children.begin()))
        return;
    if (child == nullptr)
    {
        m_insertionPoint = m_children.begin();
        return;
    }
    auto it = FindFirst(child);
    // An unknown child puts the insertion point at the end; std::next must not be applied to the
    // end iterator.
    m_insertionPoint = it == m_children.end() ? it : std::next(it);
}

ILayoutCell* CGroupLayoutCell::GetInsertionPoint() const
{
    if (m_children.empty() || m_insertionPoint == m_children.begin())
        return nullptr;
    return std::prev(CLayoutEntries::const_iterator(m_insertionPoint))->cell;
}

// Empties the whole subtree: the children's own Clear runs even for cells that are not owned, and
// the owned ones are deleted afterwards.
void CGroupLayoutCell::Clear()
{
    for (CLayoutEntry& entry : m_children)
    {
        entry.options.GetChangedEventProvider().DisconnectAll(&m_updateCommand);
        entry.cell->Clear();
        if (entry.owned)
            delete entry.cell;
    }
    m_children.clear();
    m_index.clear();
    m_insertionPoint = m_children.end();
    Update();
}

void CGroupLayoutCell::EnableLayout(bool enable)
{
    for (CLayoutEntry& entry : m_children)
        entry.cell->EnableLayout(enable);
    CLayoutCell::EnableLayout(enable);
}

// What the children return is dropped; the caller gets this cell's own result, which Place keeps
// for the later restore when this group is itself a child.
bool CGroupLayoutCell::EnableNotifications(bool enable)
{
    for (CLayoutEntry& entry : m_children)
        entry.cell->EnableNotifications(enable);
    return CLayoutCell::EnableNotifications(enable);
}

// The spacing lies between neighbours in a row or column. A layer stack ignores it, and wrapped
// lines are kept apart by the margin across them instead.
void CGroupLayoutCell::SetSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    Update();
}

// The layout code tests for a row and for a layer stack; another value is laid out as a column.
void CGroupLayoutCell::SetLayoutType(int type)
{
    if (type == m_layoutType)
        return;
    m_layoutType = type;
    Update();
}

// A layer stack is never wrapped, because ComputeContentSize and Place test for the stack before
// they look at this flag.
void CGroupLayoutCell::SetReflow(bool reflow)
{
    if (reflow == m_reflow)
        return;
    m_reflow = reflow;
    Update();
}

// ---------------------------------------------------------------------------
// Content size

namespace {

// The two axes of a row (along x) or a column (along y), so that one routine
// serves both.
struct CAxes
{
    // True makes width the length along the group. Size(80, 20) is then 80 wide and 20 high for a
    // row, and 20 wide and 80 high for a column.
    bool row;

    int Along(const Core::C2DSize& s) const { return row ? s.width : s.height; }
    int Across(const Core::C2DSize& s) const { return row ? s.height : s.width; }
    Core::C2DSize Size(int along, int across) const
    {
        return row ? Core::C2DSize(along, across) : Core::C2DSize(across, along);
    }
    bool AlongSet(const ILayoutOptions& o) const { return row ? o.IsHPositionSet() : o.IsVPositionSet(); }
    int AlongPosition(const ILayoutOptions& o) const { return row ? o.GetHPosition() : o.GetVPosition(); }
    bool AcrossSet(const ILayoutOptions& o) const { return row ? o.IsVPositionSet() : o.IsHPositionSet(); }
    int AcrossPosition(const ILayoutOptions& o) const { return row ? o.GetVPosition() : o.GetHPosition(); }
};

} // namespace

void CGroupLayoutCell::ComputeContentSize(bool validate)
{
    const CSaturatedInt mh = m_margins.width;
    const CSaturatedInt mv = m_margins.height;
    const CSaturatedInt spacing = m_spacing;
    if (m_layoutType == kLayoutLayerStack)
    {
        CSaturatedInt width = 0;
        CSaturatedInt height = 0;
        for (const CLayoutEntry& entry : m_children)
        {
            // Hidden children are not validated either, since GetChildContribution is never
            // reached for them.
            if (!entry.cell->GetDisplay())
                continue;
            const Core::C2DSize s = GetChildContribution(entry, validate);
            const CSaturatedInt w = s.width;
            const CSaturatedInt h = s.height;
            // A set position is measured from the group's edge and replaces the near margin. With
            // margin 10 and width 30, an unpositioned child needs 50, and one at position 25 needs
            // 65. A stack without displayed children measures 0 by 0, margins not counted.
            width = std::max(width, entry.options.IsHPositionSet() ? w + entry.options.GetHPosition() + mh
                                                                   : w + 2 * mh);
            height = std::max(height, entry.options.IsVPositionSet() ? h + entry.options.GetVPosition() + mv
                                                                     : h + 2 * mv);
        }
        m_contentSize = Core::C2DSize(width, height);
        return;
    }
    if (m_reflow)
    {
        ComputeLinesContentSize(validate);
        return;
    }
    const CAxes axes{m_layoutType == kLayoutRow};
    const CSaturatedInt marginAlong = axes.Along(m_margins);
    const CSaturatedInt marginAcross = axes.Across(m_margins);
    CSaturatedInt along = marginAlong;
    CSaturatedInt across = 0;
    int count = 0;
    // With margin 10, spacing 5 and lengths 30 and 40, the sum runs 10, 45, 90; dropping the last
    // spacing gives 85, and the far margin makes it 95.
    for (const CLayoutEntry& entry : m_children)
    {
        if (!entry.cell->GetDisplay())
            continue;
        const Core::C2DSize s = GetChildContribution(entry, validate);
        const CSaturatedInt length = axes.Along(s);
        const CSaturatedInt thickness = axes.Across(s);
        // A set position replaces the running sum instead of adding to it, just as it moves the
        // cursor in PlaceRowOrColumn. Later children continue from there.
        if (axes.AlongSet(entry.options))
            along = length + axes.AlongPosition(entry.options) + spacing;
        else
            along += length + spacing;
        across = std::max(across, axes.AcrossSet(entry.options)
                                      ? thickness + axes.AcrossPosition(entry.options) + marginAcross
                                      : thickness + 2 * marginAcross);
        ++count;
    }
    // Each displayed child added a spacing after itself, one too many in total. Without the test,
    // an empty group would come out shorter than its two margins.
    if (count > 0)
        along -= spacing;
    along += marginAlong;
    m_contentSize = axes.Size(along, across);
}

void CGroupLayoutCell::ComputeLinesContentSize(bool validate)
{
    const CAxes axes{m_layoutType == kLayoutRow};
    const CSaturatedInt marginAlong = axes.Along(m_margins);
    const CSaturatedInt marginAcross = axes.Across(m_margins);
    const CSaturatedInt spacing = m_spacing;
    const bool fitAlong = axes.row ? m_fitWidth : m_fitHeight;
    const bool fixedAlong = axes.row ? IsWidthFixed() : IsHeightFixed();
    // The length at which lines wrap. It is the explicit size when that alone decides; otherwise
    // it is the current size, or the maximum size where one is set (0 or more).
    int limit;
    if (!fitAlong && !fixedAlong)
        limit = axes.Along(m_explicitSize);
    else
    {
        limit = axes.Along(GetSize());
        if (axes.Along(GetMaxSize()) >= 0)
            limit = axes.Along(GetMaxSize());
    }
    CSaturatedInt longest = 0;
    CSaturatedInt thicknesses = 0;
    int lines = 0;
    CSaturatedInt running = 0;
    CSaturatedInt thickness = 0;
    for (const CLayoutEntry& entry : m_children)
    {
        if (!entry.cell->GetDisplay())
            continue;
        const Core::C2DSize s = GetChildContribution(entry, validate);
        const CSaturatedInt length = axes.Along(s);
        const CSaturatedInt across = axes.Across(s);
        // The first displayed child opens a line even if it is too long, so no empty line arises.
        // With limit 100, margin 10 and spacing 5, three children of length 30 have 80 to fill:
        // two bring the sum to 70, and the third would reach 100 and wraps.
        if (lines == 0 || running + length > limit - 2 * marginAlong)
        {
            if (lines > 0)
            {
                // A finished line counts with the spacing after its last child.
                longest = std::max(longest, running);
                // Lines are separated by the margin across them, which PlaceLines uses as the
                // spacing of its outer group; the two must agree.
                thicknesses += thickness + marginAcross;
            }
            ++lines;
            running = 0;
            thickness = 0;
        }
        // This comes after the wrapping test, so a positioned child can still open a new line
        // because of what stood before it.
        if (axes.AlongSet(entry.options))
            running = length + axes.AlongPosition(entry.options) + spacing;
        else
            running += length + spacing;
        thickness = std::max(thickness, axes.AcrossSet(entry.options)
                                            ? across + axes.AcrossPosition(entry.options) + marginAcross
                                            : across);
    }
    if (lines > 0)
    {
        // Only the last line gives up its trailing spacing here.
        longest = std::max(longest, running - spacing);
        thicknesses += thickness;
    }
    m_contentSize = axes.Size(2 * marginAlong + longest, thicknesses + 2 * marginAcross);
}

// ---------------------------------------------------------------------------
// Placement

void CGroupLayoutCell::Place(const Core::C2DPoint& origin, const Core::C2DPoint& position)
{
    SetOrigin(origin);
    SetPositionAndNotify(position);
    const CSaturatedInt mh = m_margins.width;
    const CSaturatedInt mv = m_margins.height;
    const Core::C2DPoint base(CSaturatedInt(origin.x) + GetOffset().dx, CSaturatedInt(origin.y) + GetOffset().dy);
    // Added to an absolute point, this gives the point relative to the corner of the inner area.
    // With base (100, 50) and margins 10 and 5 it is (-110, -55), so a child at (110, 55) gets
    // position (0, 0).
    const Core::C2DVector inverse(-CSaturatedInt(base.x) - mh, -CSaturatedInt(base.y) - mv);
    const Core::C2DSize size = GetSize();
    // The inner area.
    const CSaturatedInt innerWidth = size.width - 2 * mh;
    const CSaturatedInt innerHeight = size.height - 2 * mv;

    // Notifications are off while sizes are set and children placed. The former state is kept per
    // child, since some may have been off already.
    std::vector<bool> notifying;
    notifying.reserve(m_children.size());
    for (CLayoutEntry& entry : m_children)
        notifying.push_back(entry.cell->EnableNotifications(false));

    // Relative sizes and the total flex.
    float totalFlex = 0.0f;
    bool changed = false;
    for (CLayoutEntry& entry : m_children)
    {
        if (!entry.cell->GetDisplay())
            continue;
        const float flex = EffectiveFlex(entry.options.GetFlex());
        // Layers share the same area, so their weights are measured against the largest one; in a
        // row or column they divide one leftover and are summed.
        totalFlex = m_layoutType == kLayoutLayerStack ? std::max(totalFlex, flex) : totalFlex + flex;
        const Core::C2DSize current = entry.cell->GetSize();
        Core::C2DSize wanted = current;
        // A negative fraction means that none is set. A width of 200 with margin 10 leaves 180
        // inside, so 0.5 gives 90; the fractional part is cut off.
        if (entry.options.GetRelativeWidth() >= 0.0f)
            wanted.width = Core::TruncateToIntSaturated(
                static_cast<float>(innerWidth) * entry.options.GetRelativeWidth());
        if (entry.options.GetRelativeHeight() >= 0.0f)
            wanted.height = Core::TruncateToIntSaturated(
                static_cast<float>(innerHeight) * entry.options.GetRelativeHeight());
        if (wanted != current)
        {
            entry.cell->SetSize(wanted);
            changed = true;
        }
    }
    if (changed)
        ComputeContentSize(false);

    // Flex.
    if (totalFlex != 0.0f && !m_reflow)
    {
        changed = false;
        if (m_layoutType == kLayoutLayerStack)
        {
            for (CLayoutEntry& entry : m_children)
            {
                const float flex = EffectiveFlex(entry.options.GetFlex());
                if (!entry.cell->GetDisplay() || flex == 0.0f)
                    continue;
                const Core::C2DSize current = entry.cell->GetSize();
                // A layer closes this part of the gap to the inner area on both axes. With inner
                // width 100, current width 40 and weight 1 against a largest weight of 2, it grows
                // by 30 to 70; the layer with the largest weight fills the area.
                const float share = flex / totalFlex;
                const Core::C2DSize wanted(
                    CSaturatedInt(current.width)
                        + RoundHalfAway(static_cast<double>(static_cast<int>(innerWidth - current.width) * share)),
                    CSaturatedInt(current.height)
                        + RoundHalfAway(static_cast<double>(static_cast<int>(innerHeight - current.height) * share)));
                if (wanted != current)
                {
                    entry.cell->SetSize(wanted);
                    changed = true;
                }
            }
        }
        else
        {
            const CAxes axes{m_layoutType == kLayoutRow};
            // Margins and spacings are already part of m_contentSize. A negative result shrinks
            // the flexible children by the same weights.
            const int leftover = CSaturatedInt(axes.Along(size)) - axes.Along(m_contentSize);
            if (leftover != 0)
            {
                const float per = static_cast<float>(leftover) / totalFlex;
                float carried = 0.0f;
                for (CLayoutEntry& entry : m_children)
                {
                    const float flex = EffectiveFlex(entry.options.GetFlex());
                    if (!entry.cell->GetDisplay() || flex == 0.0f)
                        continue;
                    // Carries the rounding error to the next child. A leftover of 10 over three
                    // equal weights gives 3.33, 3.67 and 3.0, rounded to 3, 4 and 3, which adds up
                    // to 10.
                    carried = flex * per + carried;
                    const int share = RoundHalfAway(static_cast<double>(carried));
                    const Core::C2DSize current = entry.cell->GetSize();
                    const Core::C2DSize wanted = axes.Size(CSaturatedInt(axes.Along(current)) + share, axes.Across(current));
                    carried = carried - static_cast<float>(share);
                    if (wanted != current)
                    {
                        entry.cell->SetSize(wanted);
                        changed = true;
                    }
                }
            }
        }
        // PlaceRowOrColumn works out its alignment shift from m_contentSize; with the old value it
        // would shift children that have already grown into the room.
        if (changed)
            ComputeContentSize(false);
    }

    if (m_layoutType == kLayoutLayerStack)
        PlaceLayers(base, inverse);
    else if (m_reflow)
        PlaceLines(base, inverse);
    else
        PlaceRowOrColumn(base, inverse);

    auto state = notifying.begin();
    for (CLayoutEntry& entry : m_children)
    {
        // States and children are paired by order, so the walk stops if the list is longer than
        // the saved states.
        if (state == notifying.end())
            break;
        entry.cell->EnableNotifications(*state);
        ++state;
    }
}

namespace {

// Where a child of `length` goes across a block of `extent` starting at
// `start`, by its alignment (0 start, 2 end, 1 centre).
CSaturatedInt Aligned(int align, CSaturatedInt start, int extent, int length, int margin)
{
    if (align == 0)
        return start + margin;
    // With extent 100, length 30 and margin 5 the child starts at 65 and ends 5 before the far
    // edge.
    if (align == 2)
        return start + extent - length - margin;
    // The margin plays no part, being equal on both sides. A length of 40 in an extent of 20
    // starts 10 before the block and overhangs both ends equally.
    return start + (CSaturatedInt(extent) - length) / 2;
}

Core::C2DPoint Moved(const Core::C2DPoint& point, const Core::C2DVector& vector)
{
    return Core::C2DPoint(CSaturatedInt(point.x) + vector.dx, CSaturatedInt(point.y) + vector.dy);
}

} // namespace

void CGroupLayoutCell::PlaceRowOrColumn(const Core::C2DPoint& base, const Core::C2DVector& inverse)
{
    const bool row = m_layoutType == kLayoutRow;
    const int mh = m_margins.width;
    const int mv = m_margins.height;
    const CSaturatedInt spacing = m_spacing;
    const Core::C2DSize size = GetSize();
    CSaturatedInt cursor = row ? CSaturatedInt(base.x) + mh : CSaturatedInt(base.y) + mv;
    const CSaturatedInt leftover = row ? CSaturatedInt(size.width) - m_contentSize.width
                                       : CSaturatedInt(size.height) - m_contentSize.height;
    const int blockAlign = row ? m_internalHAlign : m_internalVAlign;
    // The children move as one block: with 30 left over, centring shifts them by 15 and end
    // alignment by 30. If the content is larger than the group, the shift goes the other way.
    if (leftover != 0)
    {
        if (blockAlign == 2)
            cursor += leftover;
        else if (blockAlign == 1)
            cursor += leftover / 2;
    }
    for (CLayoutEntry& entry : m_children)
    {
        if (!entry.cell->GetDisplay())
        {
            entry.cell->Place(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
            continue;
        }
        const Core::C2DSize child = entry.cell->GetSize();
        const ILayoutOptions& o = entry.options;
        Core::C2DPoint at;
        if (row)
        {
            // A set position counts from the group's edge, without margin or block shift, and the
            // following children carry on after it.
            if (o.IsHPositionSet())
                cursor = CSaturatedInt(base.x) + o.GetHPosition();
            at.x = cursor;
            at.y = o.IsVPositionSet() ? CSaturatedInt(base.y) + o.GetVPosition()
                                      : Aligned(o.GetVAlign(), base.y, size.height, child.height, mv);
            cursor += child.width + spacing;
        }
        else
        {
            if (o.IsVPositionSet())
                cursor = CSaturatedInt(base.y) + o.GetVPosition();
            at.y = cursor;
            at.x = o.IsHPositionSet() ? CSaturatedInt(base.x) + o.GetHPosition()
                                      : Aligned(o.GetHAlign(), base.x, size.width, child.width, mh);
            cursor += child.height + spacing;
        }
        // The first point is absolute, the second is relative to the inner area.
        entry.cell->Place(at, Moved(at, inverse));
    }
}

void CGroupLayoutCell::PlaceLayers(const Core::C2DPoint& base, const Core::C2DVector& inverse)
{
    const int mh = m_margins.width;
    const int mv = m_margins.height;
    const Core::C2DSize size = GetSize();
    // Display is not tested here, so a hidden layer is placed by its options like the others.
    for (CLayoutEntry& entry : m_children)
    {
        const Core::C2DSize child = entry.cell->GetSize();
        const ILayoutOptions& o = entry.options;
        const Core::C2DPoint at(o.IsHPositionSet() ? CSaturatedInt(base.x) + o.GetHPosition()
                                                   : Aligned(o.GetHAlign(), base.x, size.width, child.width, mh),
                                o.IsVPositionSet() ? CSaturatedInt(base.y) + o.GetVPosition()
                                                   : Aligned(o.GetVAlign(), base.y, size.height, child.height, mv));
        entry.cell->Place(at, Moved(at, inverse));
    }
}

// Wraps by building a temporary tree: an outer group across the lines, one group per line, and an
// empty holder of the child's size for each displayed child. The real children are not added to
// it, because AddChild would set their parent to a group that is gone on return. The outer group
// owns the lines and the lines own the holders, so the tree is freed with outer.
void CGroupLayoutCell::PlaceLines(const Core::C2DPoint& base, const Core::C2DVector& inverse)
{
    const bool row = m_layoutType == kLayoutRow;
    const CAxes axes{row};
    const int mh = m_margins.width;
    const int mv = m_margins.height;
    const Core::C2DSize size = GetSize();
    CGroupLayoutCell outer(size.width, size.height, mh, mv, row ? mv : mh, row ? kLayoutColumn : kLayoutRow);
    outer.SetFit(false, false);
    outer.SetInternalHAlign(m_internalHAlign);
    outer.SetInternalVAlign(m_internalVAlign);
    const int available = CSaturatedInt(axes.Along(size)) - 2 * CSaturatedInt(axes.Along(m_margins));
    const CLayoutOptions lineOptions;

    struct SPlaced
    {
        ILayoutCell* child;
        CGroupLayoutCell* holder;
        CGroupLayoutCell* line;
    };
    // The pointers into the temporary tree are good only while outer lives, that is, until this
    // method returns.
    std::vector<SPlaced> placed;
    CGroupLayoutCell* line = nullptr;
    CSaturatedInt running = 0;
    for (CLayoutEntry& entry : m_children)
    {
        if (!entry.cell->GetDisplay())
        {
            entry.cell->Place(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
            continue;
        }
        const Core::C2DSize child = entry.cell->GetSize();
        const int length = axes.Along(child);
        auto* holder = new CGroupLayoutCell(child.width, child.height, 0, 0, 0, kLayoutColumn);
        holder->SetFit(false, false);
        if (line == nullptr || running + length > available)
        {
            line = new CGroupLayoutCell(row ? available : 0, row ? 0 : available, 0, 0, m_spacing, m_layoutType);
            // A line keeps the full available length, which leaves room for the internal
            // alignment, and takes its thickness from its holders.
            line->SetFit(!row, row);
            line->SetInternalHAlign(m_internalHAlign);
            line->SetInternalVAlign(m_internalVAlign);
            outer.AddChild(line, lineOptions, true);
            running = 0;
        }
        if (axes.AlongSet(entry.options))
            running = axes.AlongPosition(entry.options);
        // Flex is not used in reflow mode, not even by the lines.
        CLayoutOptions options(entry.options);
        options.SetFlex(0.0f);
        line->AddChild(holder, options, true);
        running += length + CSaturatedInt(m_spacing);
        placed.push_back(SPlaced{entry.cell, holder, line});
    }
    outer.LayoutAt(Core::C2DPoint(0, 0));
    for (const SPlaced& item : placed)
    {
        // The holder carries the child's options, so the line may have resized it for a relative
        // dimension; the child takes over the result.
        item.child->SetSize(item.holder->GetSize());
        const Core::C2DPoint holderAt = item.holder->GetPosition();
        const Core::C2DPoint lineAt = item.line->GetPosition();
        // The holder's position is relative to its line and the line's to the outer inner area,
        // hence the sum plus base and margin. Holder (35, 0), line (0, 30), base (100, 50) and
        // margins 10 and 5 give (145, 85).
        const Core::C2DPoint at(CSaturatedInt(holderAt.x) + lineAt.x + base.x + mh,
                                CSaturatedInt(holderAt.y) + lineAt.y + base.y + mv);
        item.child->Place(at, Moved(at, inverse));
    }
}

} // namespace Layout
} // namespace Tavrel

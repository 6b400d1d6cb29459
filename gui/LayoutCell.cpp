/*
 * Holds a cell's size, limits and flags, and decides after a change whether the cell is placed
 * again where it stands or its parent lays out afresh. Limit and display setters go through
 * Update, which recomputes the size; fixed sizes are stored directly and go through OnSizeChanged.
 * While layout is disabled, neither path places anything. ValidateSize and Place are left to
 * derived classes, and Update also consults the CLayoutOptions values its parent supplied.
 */
#include "gui/LayoutCell.h"

#include "gui/GroupLayoutCell.h"

namespace Tavrel {
namespace Layout {

// ---------------------------------------------------------------------------
// CLayoutOptions

CLayoutOptions::CLayoutOptions(const ILayoutOptions& other)
    : m_hAlign(other.GetHAlign()),
      m_vAlign(other.GetVAlign()),
      m_hPosition(other.GetHPosition()),
      m_vPosition(other.GetVPosition()),
      m_hPositionSet(other.IsHPositionSet()),
      m_vPositionSet(other.IsVPositionSet()),
      m_relativeWidth(other.GetRelativeWidth()),
      m_relativeHeight(other.GetRelativeHeight()),
      m_flex(other.GetFlex())
{
}

namespace {

template <class T>
void Change(T& field, T value, Core::CEventProvider& changed)
{
    if (field == value)
        return;
    field = value;
    changed.Notify();
}

// The flag counts as part of the value: on fresh options SetHPosition(0) finds the field already
// 0, yet it must notify, because the child moves from alignment to an explicit coordinate.
void ChangePosition(int& field, bool& set, int value, Core::CEventProvider& changed)
{
    if (field == value && set)
        return;
    field = value;
    set = true;
    changed.Notify();
}

} // namespace

void CLayoutOptions::SetVAlign(int align) { Change(m_vAlign, align, m_changed); }
void CLayoutOptions::SetHAlign(int align) { Change(m_hAlign, align, m_changed); }
void CLayoutOptions::SetHPosition(int position) { ChangePosition(m_hPosition, m_hPositionSet, position, m_changed); }
void CLayoutOptions::SetVPosition(int position) { ChangePosition(m_vPosition, m_vPositionSet, position, m_changed); }
void CLayoutOptions::SetRelativeWidth(float relative) { Change(m_relativeWidth, relative, m_changed); }
void CLayoutOptions::SetRelativeHeight(float relative) { Change(m_relativeHeight, relative, m_changed); }
void CLayoutOptions::SetFlex(float flex) { Change(m_flex, flex, m_changed); }

// ---------------------------------------------------------------------------
// CLayoutCell

CLayoutCell::CLayoutCell() { m_dirty.SetDirty(); }

void CLayoutCell::SetSize(const Core::C2DSize& requested)
{
    // Starting from the current size lets fixed components keep their value. The limits apply to
    // them too, and the minimum comes last: a requested 150 with maximum 100 and minimum 120
    // becomes 100, then 120.
    Core::C2DSize size = m_size;
    if (!m_heightFixed)
        size.height = requested.height;
    if (!m_widthFixed)
        size.width = requested.width;
    if (m_maxSize.width >= 0 && size.width > m_maxSize.width)
        size.width = m_maxSize.width;
    if (m_maxSize.height >= 0 && size.height > m_maxSize.height)
        size.height = m_maxSize.height;
    if (m_minSize.width >= 0 && size.width < m_minSize.width)
        size.width = m_minSize.width;
    if (m_minSize.height >= 0 && size.height < m_minSize.height)
        size.height = m_minSize.height;
    if (size == m_size)
        return;
    m_size = size;
    m_dirty.SetDirty();
    m_sizeChangedEvent.Notify();
}

void CLayoutCell::LayoutAt(const Core::C2DPoint& origin)
{
    ValidateSize();
    Place(origin, Core::C2DPoint(0, 0));
}

void CLayoutCell::Layout() { LayoutAt(m_origin); }

void CLayoutCell::SetParent(IGroupLayoutCell* parent, ILayoutOptions* options)
{
    m_parent = parent;
    m_options = options;
}

void CLayoutCell::DetachFromParent()
{
    if (m_parent == nullptr)
        return;
    // The options belong to the parent, so the pointer is dropped before the removal that may
    // destroy them.
    m_options = nullptr;
    m_parent->RemoveChild(this, false);
    m_parent = nullptr;
}

void CLayoutCell::SetDisplay(bool display)
{
    if (display == m_display)
        return;
    m_display = display;
    // Sends Update to the parent even if the size stays the same; the flag waits while layout is
    // disabled.
    m_displayChanged = true;
    Update();
}

bool CLayoutCell::IsDisplayed() const
{
    if (!m_display)
        return false;
    return m_parent == nullptr || m_parent->IsDisplayed();
}

void CLayoutCell::EnableLayout(bool enable)
{
    m_layoutEnabled = enable;
    if (enable && m_dirty.IsDirty())
        Update();
}

void CLayoutCell::Update()
{
    m_dirty.SetDirty();
    if (!m_layoutEnabled)
        return;
    // Silenced so that the intermediate sizes below are not published. If an outer caller had
    // already silenced the cell, this is false and the cell stays silent on return.
    const bool notifying = EnableNotifications(false);
    const Core::C2DSize old = m_size;
    ValidateSize();
    if (m_options != nullptr && EffectiveFlex(m_options->GetFlex()) == 0.0f)
    {
        // A relative dimension belongs to the parent, which assigns it on
        // its next placement.
        Core::C2DSize size = m_size;
        // With relative width 0.5, an old width of 200 and 80 from ValidateSize, the width goes
        // back to 200, within the limits.
        if (m_options->GetRelativeWidth() >= 0.0f)
            size.width = old.width;
        if (m_options->GetRelativeHeight() >= 0.0f)
            size.height = old.height;
        SetSize(size);
    }
    // A display change goes to the parent if there is one. Otherwise the parent is needed only
    // when a displayed cell changed size; a hidden or unchanged one is placed again at its present
    // origin.
    if (m_displayChanged)
    {
        if (m_parent != nullptr)
            m_parent->Update();
        else
            Place(m_origin, m_position);
    }
    else if (m_size == old || m_parent == nullptr || !m_display)
        Place(m_origin, m_position);
    else
        m_parent->Update();
    m_displayChanged = false;
    if (notifying)
        EnableNotifications(true);
}

bool CLayoutCell::EnableNotifications(bool enable)
{
    const bool previous = m_notificationsEnabled;
    if (enable == previous)
        return previous;
    m_notificationsEnabled = enable;
    // Switched before the comparisons below, so that events raised on re-enabling get through. The
    // net change decides: a width that went from 100 to 80 and back equals its snapshot and raises
    // nothing here.
    m_sizeChangedEvent.EnableNotifications(enable);
    m_positionChangedEvent.EnableNotifications(enable);
    if (!enable)
    {
        m_positionSnapshot = m_position;
        m_sizeSnapshot = m_size;
    }
    else
    {
        if (m_size != m_sizeSnapshot)
            m_sizeChangedEvent.Notify();
        if (m_position != m_positionSnapshot)
            m_positionChangedEvent.Notify();
    }
    return previous;
}

void CLayoutCell::SetFixedSize(const Core::C2DSize& size)
{
    // Set even when the size is unchanged, which pins the present size. The new size is written
    // directly, since SetSize would keep the old value of components just marked fixed.
    m_widthFixed = true;
    m_heightFixed = true;
    if (size == m_size)
        return;
    m_size = size;
    OnSizeChanged();
}

void CLayoutCell::SetFixedHeight(const Core::C2DSize& size)
{
    m_heightFixed = true;
    if (size.height == m_size.height)
        return;
    m_size.height = size.height;
    OnSizeChanged();
}

void CLayoutCell::SetFixedWidth(const Core::C2DSize& size)
{
    m_widthFixed = true;
    if (size.width == m_size.width)
        return;
    m_size.width = size.width;
    OnSizeChanged();
}

void CLayoutCell::SetMaxSize(const Core::C2DSize& size)
{
    if (size == m_maxSize)
        return;
    m_maxSize = size;
    Update();
}

void CLayoutCell::SetMinSize(const Core::C2DSize& size)
{
    if (size == m_minSize)
        return;
    m_minSize = size;
    Update();
}

void CLayoutCell::SetOffset(const Core::C2DVector& offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    Place(m_origin, m_position);
}

// Unlike Update, this does not call ValidateSize first, because the size has just been given from
// outside. The size event goes out even while layout is disabled.
void CLayoutCell::OnSizeChanged()
{
    m_dirty.SetDirty();
    m_sizeChangedEvent.Notify();
    if (!m_layoutEnabled)
        return;
    if (m_parent != nullptr)
        m_parent->Update();
    else
        Place(m_origin, m_position);
}

void CLayoutCell::SetPositionAndNotify(const Core::C2DPoint& position)
{
    if (position == m_position)
        return;
    m_position = position;
    m_positionChangedEvent.Notify();
}

} // namespace Layout
} // namespace Tavrel

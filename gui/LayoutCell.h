#pragma once

// Layout cells: rectangles that compute where the parts of an editor go.
// Cells form a tree; a cell with children (a group or a table) sizes itself
// from its children, then places them; a widget cell moves and resizes its
// widget whenever it is placed.
//
// Every cell has an origin (the absolute point, in the coordinates of
// whatever hosts the tree, at which its parent put it) and a position (the
// same point relative to the parent's inner area: the parent's origin plus
// its offset plus its margins). The arithmetic uses origins; a cell
// publishes its position and size through their changed events, at most
// once each per layout pass and only for a real change.
//
// A new cell has layout disabled: setters only mark it dirty until layout
// is enabled on the root. Sizes are clamped: fixed components keep their
// value, then the maximum applies, then the minimum (which wins when they
// conflict); a negative limit component means no limit.
//
// GUI thread only; nothing is locked.

#include "foundation/core/Dirty.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"
#include "foundation/core/GraphicsObject.h"
#include "foundation/core/NumberConversion.h"

namespace Tavrel {
namespace Layout {

class IGroupLayoutCell;

// How one child sits in its parent. The parent keeps its own copy.
class ILayoutOptions
{
public:
    virtual void SetVAlign(int align) = 0;
    virtual void SetHAlign(int align) = 0;
    // An explicit coordinate inside the parent's area; replaces alignment
    // (and, in rows and columns, the running cursor). Once set, stays set.
    virtual void SetHPosition(int position) = 0;
    virtual void SetVPosition(int position) = 0;
    // A fraction of the parent's inner width (height) when >= 0.
    virtual void SetRelativeWidth(float relative) = 0;
    virtual void SetRelativeHeight(float relative) = 0;
    // The child's share of the space left over.
    virtual void SetFlex(float flex) = 0;
    virtual int GetVAlign() const = 0;
    virtual int GetHAlign() const = 0;
    virtual int GetHPosition() const = 0;
    virtual int GetVPosition() const = 0;
    virtual float GetRelativeWidth() const = 0;
    virtual float GetRelativeHeight() const = 0;
    virtual float GetFlex() const = 0;
    // Fired by every setter that changes something.
    virtual Core::IEventProvider& GetChangedEventProvider() = 0;
    virtual ~ILayoutOptions() = default;
    // Whether SetHPosition (SetVPosition) was ever called.
    virtual bool IsHPositionSet() const = 0;
    virtual bool IsVPositionSet() const = 0;
};

class CLayoutOptions : public virtual ILayoutOptions
{
public:
    // Centred, no explicit position, not relative, flex 0.
    CLayoutOptions() = default;
    // Every field of the other (its "set" flags too); a changed event of its
    // own.
    explicit CLayoutOptions(const ILayoutOptions& other);
    CLayoutOptions(const CLayoutOptions& other) : CLayoutOptions(static_cast<const ILayoutOptions&>(other)) {}
    CLayoutOptions& operator=(const CLayoutOptions&) = delete;

    void SetVAlign(int align) override;
    void SetHAlign(int align) override;
    void SetHPosition(int position) override;
    void SetVPosition(int position) override;
    void SetRelativeWidth(float relative) override;
    void SetRelativeHeight(float relative) override;
    void SetFlex(float flex) override;
    int GetVAlign() const override { return m_vAlign; }
    int GetHAlign() const override { return m_hAlign; }
    int GetHPosition() const override { return m_hPosition; }
    int GetVPosition() const override { return m_vPosition; }
    float GetRelativeWidth() const override { return m_relativeWidth; }
    float GetRelativeHeight() const override { return m_relativeHeight; }
    float GetFlex() const override { return m_flex; }
    Core::IEventProvider& GetChangedEventProvider() override { return m_changed; }
    bool IsHPositionSet() const override { return m_hPositionSet; }
    bool IsVPositionSet() const override { return m_vPositionSet; }

private:
    int m_hAlign = 1;
    int m_vAlign = 1;
    int m_hPosition = 0;
    int m_vPosition = 0;
    bool m_hPositionSet = false;
    bool m_vPositionSet = false;
    float m_relativeWidth = -1.0f;
    float m_relativeHeight = -1.0f;
    float m_flex = 0.0f;
    Core::CEventProvider m_changed;
};

// The weight a flex value carries: a negative (or not-a-number) flex
// counts as 0, so that no share is ever divided by a weight of 0.
inline float EffectiveFlex(float flex) { return flex > 0.0f ? flex : 0.0f; }

// Half away from zero, in double precision; beyond the range of int it
// gives INT_MIN or INT_MAX (NaN gives 0).
inline int RoundHalfAway(double value)
{
    return Core::TruncateToIntSaturated(value < 0.0 ? value - 0.5 : value + 0.5);
}

class ILayoutCell : public virtual Graphics::I2DSize
{
public:
    // Removes every child (deleting the owned ones), recursively.
    virtual void Clear() = 0;
    // ValidateSize, then Place at the origin with position (0, 0).
    virtual void LayoutAt(const Core::C2DPoint& origin) = 0;
    // LayoutAt the current origin.
    virtual void Layout() = 0;
    // Brings the size up to date with the children when dirty.
    virtual void ValidateSize() = 0;
    // Stores both and lays the children out.
    virtual void Place(const Core::C2DPoint& origin, const Core::C2DPoint& position) = 0;
    virtual bool HasParent() const = 0;
    // Called by the parent that adopts the cell.
    virtual void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) = 0;
    // The parent removes the cell without deleting it.
    virtual void DetachFromParent() = 0;
    virtual void SetDisplay(bool display) = 0;
    virtual bool GetDisplay() const = 0;
    // The own flag and every ancestor's.
    virtual bool IsDisplayed() const = 0;
    virtual void EnableLayout(bool enable) = 0;
    virtual bool IsLayoutEnabled() const = 0;
    // Re-layout after a change.
    virtual void Update() = 0;
    // Answers the previous state.
    virtual bool EnableNotifications(bool enable) = 0;
    virtual Core::C2DPoint GetPosition() const = 0;
    virtual Core::IEventProvider& GetPositionChangedEventProvider() = 0;
    virtual void SetFixedSize(const Core::C2DSize& size) = 0;
    virtual void SetFixedHeight(const Core::C2DSize& size) = 0;
    virtual void SetFixedWidth(const Core::C2DSize& size) = 0;
    virtual void SetMaxSize(const Core::C2DSize& size) = 0;
    virtual Core::C2DSize GetMaxSize() const = 0;
    virtual void SetMinSize(const Core::C2DSize& size) = 0;
    virtual Core::C2DSize GetMinSize() const = 0;
    virtual Core::C2DVector GetOffset() const = 0;
    // Moves the cell and its children at once.
    virtual void SetOffset(const Core::C2DVector& offset) = 0;
};

class CLayoutCell : public virtual ILayoutCell
{
public:
    CLayoutCell();
    CLayoutCell(const CLayoutCell&) = delete;
    CLayoutCell& operator=(const CLayoutCell&) = delete;
    ~CLayoutCell() override = default;

    // I2DSize
    Core::C2DSize GetSize() const override { return m_size; }
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChangedEvent; }
    // Clamped; stored, marked dirty and notified on a change; nothing else.
    void SetSize(const Core::C2DSize& size) override;

    void LayoutAt(const Core::C2DPoint& origin) override;
    void Layout() override;
    bool HasParent() const override { return m_parent != nullptr; }
    void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) override;
    void DetachFromParent() override;
    void SetDisplay(bool display) override;
    bool GetDisplay() const override { return m_display; }
    bool IsDisplayed() const override;
    void EnableLayout(bool enable) override;
    bool IsLayoutEnabled() const override { return m_layoutEnabled; }
    void Update() override;
    bool EnableNotifications(bool enable) override;
    Core::C2DPoint GetPosition() const override { return m_position; }
    Core::IEventProvider& GetPositionChangedEventProvider() override { return m_positionChangedEvent; }
    void SetFixedSize(const Core::C2DSize& size) override;
    void SetFixedHeight(const Core::C2DSize& size) override;
    void SetFixedWidth(const Core::C2DSize& size) override;
    void SetMaxSize(const Core::C2DSize& size) override;
    Core::C2DSize GetMaxSize() const override { return m_maxSize; }
    void SetMinSize(const Core::C2DSize& size) override;
    Core::C2DSize GetMinSize() const override { return m_minSize; }
    Core::C2DVector GetOffset() const override { return m_offset; }
    void SetOffset(const Core::C2DVector& offset) override;

    // The cell's own size was set from outside: dirty, notified, and laid
    // out again when layout is enabled.
    virtual void OnSizeChanged();

    Core::C2DPoint GetOrigin() const { return m_origin; }
    IGroupLayoutCell* GetParent() const { return m_parent; }
    ILayoutOptions* GetOptions() const { return m_options; }
    bool IsDirty() const { return m_dirty.IsDirty(); }

protected:
    // Every Place starts with it: stores the position, notifies a change.
    void SetPositionAndNotify(const Core::C2DPoint& position);
    void SetOrigin(const Core::C2DPoint& origin) { m_origin = origin; }

    Core::CDirty m_dirty;

private:
    Core::C2DVector m_offset;
    Core::C2DPoint m_origin;
    Core::C2DPoint m_position;
    Core::C2DSize m_size;
    Core::C2DPoint m_positionSnapshot;
    Core::C2DSize m_sizeSnapshot;
    IGroupLayoutCell* m_parent = nullptr;
    ILayoutOptions* m_options = nullptr;
    mutable Core::CEventProvider m_sizeChangedEvent;
    Core::CEventProvider m_positionChangedEvent;
    bool m_notificationsEnabled = true;
    bool m_layoutEnabled = false;
    bool m_display = true;
    bool m_displayChanged = false;
    bool m_widthFixed = false;
    bool m_heightFixed = false;
    Core::C2DSize m_maxSize{-1, -1};
    Core::C2DSize m_minSize{-1, -1};

protected:
    bool IsWidthFixed() const { return m_widthFixed; }
    bool IsHeightFixed() const { return m_heightFixed; }
};

} // namespace Layout
} // namespace Tavrel

#pragma once

// A walk over the child widgets of a full widget: the subviews of its view,
// whoever made them, each answered as the widget bound to it or as the
// adapter of a foreign view (adopted on the way). The iterator keeps no copy
// of the subviews: every step reads them again, so the walk follows the
// view's current order (back to front). GUI thread only.

#include "foundation/containers/Iterators.h"
#include "gui/Widget.h"

namespace Tavrel {
namespace GUI {

class CWidgetIterator : public virtual Containers::IIterator<IWidget>
{
public:
    explicit CWidgetIterator(IWidget* widget) : m_widget(widget) {}

    bool IsEnd() const override { return m_current == nullptr; }
    void Reset() override { m_current = nullptr; }
    void GoFirst() override;
    void GoNext() override;
    IWidget* GetValue() const override { return m_current; }
    IWidget* GetValue() override { return m_current; }
    void GoLast() override;
    void GoPrevious() override;

    // The child at the index (none outside the subviews), without moving.
    IWidget* GetChildAt(int index) const;

private:
    int GetCount() const;
    void Select();

    IWidget* m_widget;
    IWidget* m_current = nullptr;
    int m_index = -1;
};

} // namespace GUI
} // namespace Tavrel

#pragma once

// Two native container widgets.
//
// - CScrollablePane shows one content widget inside a scroll view whose clip
//   view is flipped, so the content is laid out from the top edge. Scroller
//   settings go to the scroll view; the line scrolls (1 pixel at
//   construction) are kept and applied when the view is made. The pane's
//   mouse and keyboard target bases forward to the widget's own native
//   targets, so classes that derive from it can override only what they
//   handle.
// - CTabWidget shows child widgets as the pages of a tab view. The first
//   page added is selected; a page the user picks is recorded, and
//   GetSelectedTab answers it.

#include "foundation/core/Command.h"
#include "foundation/core/Ownership.h"
#include "gui/Events.h"
#include "gui/macos/NativeWidget.h"

namespace Tavrel {
namespace GUI {
namespace Widgets {

class CScrollablePane : public CWidget, public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CScrollablePane();
    // Deletes the content when owned.
    ~CScrollablePane() override;

    bool CreateInWidget(IWidget& parent) override;

    // The previous content is deleted when it was owned and is not the new
    // widget. With a scroll view, the widget's view becomes its document
    // view at once (none without a widget or a view of the widget's).
    void SetContent(IWidget* widget, bool owned);
    IWidget* GetContent() const { return m_content.Get(); }
    void SetVerticalScroller(bool has);
    void SetHorizontalScroller(bool has);
    bool HasVerticalScroller() const;
    bool HasHorizontalScroller() const;
    void SetVerticalLineScroll(int pixels);
    void SetHorizontalLineScroll(int pixels);

private:
    Core::TOwnership<IWidget> m_content;
    int m_verticalLineScroll;
    int m_horizontalLineScroll;
};

class CTabWidget : public CWidget
{
public:
    // 200 x 200, no page selected.
    CTabWidget();
    ~CTabWidget() override;

    bool CreateInWidget(IWidget& parent) override;

    // The child becomes a page with the label (its view is made inside this
    // widget when it has none); the first page is selected.
    void AddTab(IWidget& child, const char* label);
    // Recorded; selects the page when it exists.
    void SelectTab(int index);
    // The tab view's selected page (recorded too); the recorded index when
    // none is selected.
    int GetSelectedTab();
    // Removes every page without reporting selections; the recorded index
    // stays.
    void RemoveAllTabs();

private:
    void OnTabSelected(int index);

    int m_selectedIndex;
    Core::TArgCommand<CTabWidget, int> m_selectCommand;
    id m_delegate; // owned
};

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel

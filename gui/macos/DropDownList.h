#pragma once

// The toolkit's drop-down list: a full widget over an NSPopUpButton of a
// run-time subclass, showing text items of which one is selected. Items
// live only in the pop-up's menu (so they can be added only while the view
// exists) and are addressed by index. A user's choice shows the chosen item
// and calls the events handler's OnSelectionBegin, OnItemSelected (index)
// and OnSelectionEnd; SelectItem and RemoveAllItems from code call nothing.
// Without a view the operations do nothing and answer 0 where they answer.
// GUI thread only.

#include "foundation/core/Command.h"
#include "graphics/Font.h"
#include "gui/macos/NativeWidget.h"

class IDropDownListEventsHandler
{
public:
    virtual void OnSelectionBegin() = 0;
    virtual void OnItemSelected(int index) = 0;
    virtual void OnSelectionEnd() = 0;
    virtual ~IDropDownListEventsHandler() = default;
};

namespace Tavrel {
namespace GUI {
namespace Widgets {

class CDropDownListWidgetBase : public CWidget
{
public:
    CDropDownListWidgetBase();
    ~CDropDownListWidgetBase() override;

    // Never null.
    virtual IDropDownListEventsHandler* GetEventsHandler() = 0;

    bool CreateInWidget(IWidget& parent) override;

    // Answers the count; nothing else on this platform.
    int ReserveItems(int count, int textLengthHint);
    // The new item's index; -1 when the count did not grow (0 without a
    // view).
    int AddItem(const char* text);
    int GetItemCount() const;
    void RemoveAllItems();
    void SelectItem(int index);
    // -1 when nothing is selected.
    int GetSelectedItem() const;
    void SetFont(const Graphics::IFont& font);

private:
    void OnItemChosen(int index);

    Core::TArgCommand<CDropDownListWidgetBase, int> m_selectionCommand;
    id m_itemTarget; // owned
    Graphics::IFont* m_font = nullptr;
};

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel

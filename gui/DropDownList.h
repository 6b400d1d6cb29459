#pragma once

// The plain drop-down list: every user choice (also of the item already
// selected) fires the selection event once; listeners read GetSelectedItem,
// which already answers the chosen index. SelectItem from code fires
// nothing. 80 x 25, can take the keyboard focus.

#include "foundation/core/EventProvider.h"
#include "gui/macos/DropDownList.h"

namespace Tavrel {
namespace GUI {
namespace Widgets {

class CDropDownList : public CDropDownListWidgetBase
{
public:
    CDropDownList() = default;
    ~CDropDownList() override = default;

    IDropDownListEventsHandler* GetEventsHandler() override { return &m_handler; }
    Core::IEventProvider& GetSelectionEventProvider() { return m_handler.selectionEvent; }

private:
    class CDropDownListEventsHandler : public IDropDownListEventsHandler
    {
    public:
        void OnSelectionBegin() override {}
        void OnItemSelected(int) override { selectionEvent.Notify(); }
        void OnSelectionEnd() override {}

        Core::CEventProvider selectionEvent;
    };

    CDropDownListEventsHandler m_handler;
};

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel

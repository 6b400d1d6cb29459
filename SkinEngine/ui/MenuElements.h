#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

class CPopupMenuWidget;

// The menu elements: POPUP_MENU (a context menu shown by its ".Popup"
// action), MENU_ITEM (an action entry, a text entry, or a sub-menu when it
// holds other entries), MENU_SEPARATOR and FILE_SELECT_MENU (the files of
// folders, standalone or as a sub-menu of an enclosing menu).
//
// Menus take no room in the layout: the native menu is created in the
// current host when the skin opens, and the entries fill their menus in the
// link pass, in document order, once every action and parameter exists.
class CMenuElements : public CSkinUIElementFamily
{
public:
    explicit CMenuElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;
    void ClearElementContext() override
    {
        m_currentPopupMenu = nullptr;
        m_menuItems.clear();
    }

private:
    typedef CSkinUIElementsHandler::CMenuItemConnect CMenuItemConnect;

    bool OnPopupMenuStart(const Attributes& attributes);
    bool OnPopupMenuEnd();
    bool OnMenuItemStart(const Attributes& attributes);
    bool OnMenuItemEnd();
    bool OnMenuSeparatorStart(const Attributes& attributes);
    bool OnMenuSeparatorEnd() { return true; }
    bool OnFileSelectMenuStart(const Attributes& attributes);
    bool OnFileSelectMenuEnd() { return true; }
    // A new item of the current menu or item, queued for the link pass;
    // null, with the error logged, outside any menu.
    CMenuItemConnect* AddMenuItem(const char* name, const char* checkedParamId);
    // A pop-up menu of the skin shown by "<id>.Popup"; with
    // `publishSelected` also "<id>.item_selected".
    CPopupMenuWidget* CreatePopupMenu(const Attributes& attributes, bool publishSelected);

    CPopupMenuWidget* m_currentPopupMenu = nullptr;
    std::vector<CMenuItemConnect*> m_menuItems;
};

} // namespace AppEngine
} // namespace Tavrel

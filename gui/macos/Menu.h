#pragma once

// Menus over NSMenu: action items, plain text items, separators and
// sub-menus.
//
// - Every native item runs `menuItemSelected:` of the menu's item target
//   (a run-time object holding a command and the NSMenu), which hands the
//   item's index to the menu: the menu's OnItemSelected runs, then its
//   item-selected event fires. A sub-menu's event also fires its parent's,
//   so a listener of the top menu hears choices at any depth (the top menu's
//   OnItemSelected is not called for them).
// - An action item is titled with the action's name, enabled while the
//   action is (it follows the action's enabled-changed event until
//   DisconnectItems), and CMenu and CPopupMenu run the action when it is
//   chosen. Text items and separators have no action.
// - Every Add operation answers the new item's position.
// - CPopupMenu::PopupInView shows the menu as a context menu at a screen
//   point (top-left origin) and returns when it is closed: the chosen index,
//   or -1 when it was dismissed.
//
// Owned actions and sub-menus are deleted with their items. GUI thread
// only.

#include <vector>

#include "datamodel/controls/Action.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/core/Geometry.h"
#include "foundation/core/Ownership.h"
#include "gui/Widget.h"
#include "platform/objc/Runtime.h"

class NSMenu;

namespace Tavrel {
namespace GUI {

namespace OSX {

// A new item target (the caller releases it) whose menuItemSelected: runs
// the command with the index of the chosen item in the menu; the command is
// not owned. Without a menu it does nothing.
id CreateMenuItemTarget(Core::TIArgCommand<int>* command, NSMenu* menu);
void SetMenuItemTargetMenu(id target, NSMenu* menu);

} // namespace OSX

class IMenu
{
public:
    // UTF-8, valid until the current autorelease pool is drained.
    virtual const char* GetTitle() const = 0;
    virtual int AddActionItem(DataModel::Objects::IConstAction* action, bool owned, const char* keyEquivalent) = 0;
    virtual int AddTextItem(const char* title, const char* keyEquivalent) = 0;
    virtual int AddSeparator() = 0;
    virtual int AddSubMenu(IMenu* menu, bool owned) = 0;
    virtual void Clear(bool recursive) = 0;
    virtual void DisconnectItems(bool recursive) = 0;
    virtual void SetItemChecked(int index, bool checked) = 0;
    virtual void SetItemEnabled(int index, bool enabled) = 0;
    virtual Core::IEventProvider& GetItemSelectedEvent() = 0;
    virtual NSMenu* GetNativeMenu() const = 0;
    virtual ~IMenu() = default;
};

class CMenuBase : public virtual IMenu
{
public:
    explicit CMenuBase(const char* title);
    // Releases the items (Clear, not recursive), then the target and the
    // NSMenu.
    ~CMenuBase() override;
    CMenuBase(const CMenuBase&) = delete;
    CMenuBase& operator=(const CMenuBase&) = delete;

    const char* GetTitle() const override;
    int AddActionItem(DataModel::Objects::IConstAction* action, bool owned, const char* keyEquivalent) override;
    int AddTextItem(const char* title, const char* keyEquivalent) override;
    int AddSeparator() override;
    int AddSubMenu(IMenu* menu, bool owned) override;
    void Clear(bool recursive) override;
    void DisconnectItems(bool recursive) override;
    void SetItemChecked(int index, bool checked) override;
    void SetItemEnabled(int index, bool enabled) override;
    Core::IEventProvider& GetItemSelectedEvent() override { return m_itemSelectedEvent; }
    NSMenu* GetNativeMenu() const override { return m_menu; }

    virtual void OnItemSelected(int index) = 0;

protected:
    // The action of the item at the index; null for other items.
    DataModel::Objects::IConstAction* GetItemAction(int index) const;

private:
    class CItemData
    {
    public:
        CItemData(CMenuBase& menu, int index, DataModel::Objects::IConstAction* action, bool actionOwned,
                  IMenu* subMenu, bool subMenuOwned);
        ~CItemData();
        CItemData(const CItemData&) = delete;
        CItemData& operator=(const CItemData&) = delete;

        void Disconnect();

        Core::TOwnership<DataModel::Objects::IConstAction> action;
        Core::TOwnership<IMenu> subMenu;
        Core::TCommand<CItemData> enabledCommand;
        int index;
        CMenuBase* menu;
        bool connected = false;

    private:
        void UpdateEnabled();
    };

    void HandleChoice(int index);
    void RelaySubMenuChoice() { m_itemSelectedEvent.Notify(); }
    int AddNativeItem(const char* title, const char* keyEquivalent, bool withAction);

    Core::CEventProvider m_itemSelectedEvent;
    NSMenu* m_menu; // owned
    Core::TArgCommand<CMenuBase, int> m_chosenCommand;
    id m_itemTarget; // owned
    std::vector<CItemData*> m_items;
    Core::TCommand<CMenuBase> m_relayCommand;
};

// Runs the chosen item's action.
class CMenu : public CMenuBase
{
public:
    explicit CMenu(const char* title = nullptr) : CMenuBase(title) {}
    ~CMenu() override = default;

    void OnItemSelected(int index) override;
};

class CPopupMenu : public CMenuBase
{
public:
    CPopupMenu() : CMenuBase(nullptr) {}
    ~CPopupMenu() override = default;

    // Runs the chosen item's action and records the index.
    void OnItemSelected(int index) override;
    // PopupInView with the widget's view.
    virtual int Popup(IWidget& widget, const Core::C2DPoint& point);
    virtual int PopupInView(void* view, const Core::C2DPoint& screenPoint);

private:
    int m_chosen = -1;
};

} // namespace GUI
} // namespace Tavrel

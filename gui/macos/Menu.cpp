#include "gui/macos/Menu.h"

#include "gui/macos/RuntimeClasses.h"
#include "gui/macos/Utilities.h"
#include "gui/macos/ViewHelpers.h"
#include "platform/appkit/Controls.h"

using namespace Tavrel::Platform;

namespace Tavrel {
namespace GUI {

namespace OSX {

namespace {

const char* const kCallbackMember = "m_callbackMember";
const char* const kMenuMember = "m_hMenuMember";

void MenuItemSelected(id self, SEL, id item)
{
    void* command = nullptr;
    void* menu = nullptr;
    object_getInstanceVariable(self, kCallbackMember, &command);
    object_getInstanceVariable(self, kMenuMember, &menu);
    if (menu == nullptr || command == nullptr)
        return;
    const NSInteger index = Send<NSInteger>(static_cast<NSMenu*>(menu), "indexOfItem:", static_cast<NSMenuItem*>(item));
    static_cast<Core::TIArgCommand<int>*>(command)->Execute(static_cast<int>(index));
}

Class BuildItemTargetClass(Class superclass, const char* fullName)
{
    Class cls = AllocateRuntimeClass(fullName, GetClassName(superclass));
    if (cls == nullptr)
        return nullptr;
    class_addIvar(cls, kCallbackMember, sizeof(void*), 2, "^{TIArgCommand<int>=^^?}");
    class_addIvar(cls, kMenuMember, sizeof(void*), 2, "@");
    AddMethod(cls, "menuItemSelected:", &MenuItemSelected);
    RegisterRuntimeClass(cls);
    return cls;
}

Class GetItemTargetClass()
{
    static Class cls = GetOrBuildRuntimeClass("CPopupMenu_CMenuItemTarget", nullptr, &BuildItemTargetClass);
    return cls;
}

} // namespace

id CreateMenuItemTarget(Core::TIArgCommand<int>* command, NSMenu* menu)
{
    Class cls = GetItemTargetClass();
    id target = cls != nullptr ? class_createInstance(cls, 0) : nullptr;
    if (target == nullptr)
        return nullptr;
    object_setInstanceVariable(target, kCallbackMember, command);
    object_setInstanceVariable(target, kMenuMember, menu);
    return target;
}

void SetMenuItemTargetMenu(id target, NSMenu* menu)
{
    if (target != nullptr)
        object_setInstanceVariable(target, kMenuMember, menu);
}

} // namespace OSX

namespace {

NSMenuItem* ItemAt(NSMenu* menu, int index) { return Send<NSMenuItem*>(menu, "itemAtIndex:", NSInteger(index)); }

} // namespace

// ---------------------------------------------------------------------------
// CMenuBase::CItemData

CMenuBase::CItemData::CItemData(CMenuBase& menu_, int index_, DataModel::Objects::IConstAction* action_,
                                bool actionOwned, IMenu* subMenu_, bool subMenuOwned)
    : action(action_, actionOwned), subMenu(subMenu_, subMenuOwned), enabledCommand(this, &CItemData::UpdateEnabled),
      index(index_), menu(&menu_)
{
    if (action.Get() != nullptr)
        action.Get()->GetEnabledChangedEvent().Connect(&enabledCommand);
    if (subMenu.Get() != nullptr)
        subMenu.Get()->GetItemSelectedEvent().Connect(&menu->m_relayCommand);
    connected = true;
}

CMenuBase::CItemData::~CItemData() { Disconnect(); }

void CMenuBase::CItemData::Disconnect()
{
    if (!connected)
        return;
    connected = false;
    if (action.Get() != nullptr)
        action.Get()->GetEnabledChangedEvent().DisconnectAll(&enabledCommand);
    if (subMenu.Get() != nullptr)
        subMenu.Get()->GetItemSelectedEvent().DisconnectAll(&menu->m_relayCommand);
}

void CMenuBase::CItemData::UpdateEnabled()
{
    if (action.Get() != nullptr)
        menu->SetItemEnabled(index, action.Get()->IsEnabled());
}

// ---------------------------------------------------------------------------
// CMenuBase

CMenuBase::CMenuBase(const char* title)
    : m_menu(nullptr), m_chosenCommand(this, &CMenuBase::HandleChoice), m_itemTarget(nullptr),
      m_relayCommand(this, &CMenuBase::RelaySubMenuChoice)
{
    CAutoreleasePoolScope pool;
    NSString* text = OSX::ToNSString(title);
    m_menu = Send<NSMenu*>(Send<id>(NSMenu::GetNativeClass(), "alloc"), "initWithTitle:", text);
    Send<void>(text, "release");
    Send<void>(m_menu, "setAutoenablesItems:", NO);
    m_itemTarget = OSX::CreateMenuItemTarget(&m_chosenCommand, m_menu);
}

CMenuBase::~CMenuBase()
{
    Clear(false);
    if (m_itemTarget != nullptr)
    {
        OSX::SetMenuItemTargetMenu(m_itemTarget, nullptr);
        Send<void>(m_itemTarget, "release");
    }
    if (m_menu != nullptr)
        Send<void>(m_menu, "release");
}

const char* CMenuBase::GetTitle() const
{
    NSString* title = Send<NSString*>(m_menu, "title");
    return title != nullptr ? Send<const char*>(title, "UTF8String") : "";
}

int CMenuBase::AddNativeItem(const char* title, const char* keyEquivalent, bool withAction)
{
    CAutoreleasePoolScope pool;
    NSString* text = OSX::ToNSString(title);
    NSString* key = OSX::ToNSString(keyEquivalent);
    NSMenuItem* item = Send<NSMenuItem*>(m_menu, "addItemWithTitle:action:keyEquivalent:", text,
                                         withAction ? sel_registerName("menuItemSelected:") : static_cast<SEL>(nullptr),
                                         key);
    Send<void>(text, "release");
    Send<void>(key, "release");
    if (item != nullptr && withAction)
        Send<void>(item, "setTarget:", m_itemTarget);
    return static_cast<int>(Send<NSInteger>(m_menu, "numberOfItems")) - 1;
}

int CMenuBase::AddActionItem(DataModel::Objects::IConstAction* action, bool owned, const char* keyEquivalent)
{
    const char* name = action != nullptr ? action->GetInfo().GetName() : "";
    const int index = AddNativeItem(name, keyEquivalent, true);
    m_items.push_back(new CItemData(*this, index, action, owned, nullptr, false));
    if (action != nullptr)
        SetItemEnabled(index, action->IsEnabled());
    return index;
}

int CMenuBase::AddTextItem(const char* title, const char* keyEquivalent)
{
    const int index = AddNativeItem(title, keyEquivalent, true);
    m_items.push_back(nullptr);
    return index;
}

int CMenuBase::AddSeparator()
{
    Send<void>(m_menu, "addItem:", Send<NSMenuItem*>(NSMenuItem::GetNativeClass(), "separatorItem"));
    m_items.push_back(nullptr);
    return static_cast<int>(Send<NSInteger>(m_menu, "numberOfItems")) - 1;
}

int CMenuBase::AddSubMenu(IMenu* menu, bool owned)
{
    const int index = AddNativeItem(menu != nullptr ? menu->GetTitle() : "", "", false);
    if (menu != nullptr)
        Send<void>(m_menu, "setSubmenu:forItem:", menu->GetNativeMenu(), ItemAt(m_menu, index));
    m_items.push_back(new CItemData(*this, index, nullptr, false, menu, owned));
    return index;
}

void CMenuBase::Clear(bool recursive)
{
    std::vector<CItemData*> items;
    items.swap(m_items);
    for (CItemData* item : items)
    {
        if (item == nullptr)
            continue;
        if (recursive && item->subMenu.Get() != nullptr)
            item->subMenu.Get()->Clear(true);
        delete item;
    }
    while (Send<NSInteger>(m_menu, "numberOfItems") > 0)
        Send<void>(m_menu, "removeItemAtIndex:", NSInteger(0));
}

void CMenuBase::DisconnectItems(bool recursive)
{
    for (CItemData* item : m_items)
    {
        if (item == nullptr)
            continue;
        if (recursive && item->subMenu.Get() != nullptr)
            item->subMenu.Get()->DisconnectItems(true);
        item->Disconnect();
    }
}

void CMenuBase::SetItemChecked(int index, bool checked)
{
    if (NSMenuItem* item = ItemAt(m_menu, index))
        Send<void>(item, "setState:", NSInteger(checked ? 1 : 0));
}

void CMenuBase::SetItemEnabled(int index, bool enabled)
{
    if (NSMenuItem* item = ItemAt(m_menu, index))
        Send<void>(item, "setEnabled:", enabled);
}

DataModel::Objects::IConstAction* CMenuBase::GetItemAction(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size() || m_items[static_cast<std::size_t>(index)] == nullptr)
        return nullptr;
    return m_items[static_cast<std::size_t>(index)]->action.Get();
}

void CMenuBase::HandleChoice(int index)
{
    OnItemSelected(index);
    m_itemSelectedEvent.Notify();
}

// ---------------------------------------------------------------------------
// CMenu and CPopupMenu

void CMenu::OnItemSelected(int index)
{
    if (DataModel::Objects::IConstAction* action = GetItemAction(index))
        action->Execute();
}

void CPopupMenu::OnItemSelected(int index)
{
    if (DataModel::Objects::IConstAction* action = GetItemAction(index))
        action->Execute();
    m_chosen = index;
}

int CPopupMenu::Popup(IWidget& widget, const Core::C2DPoint& point)
{
    return PopupInView(widget.GetNativeHandle(), point);
}

int CPopupMenu::PopupInView(void* view, const Core::C2DPoint& screenPoint)
{
    m_chosen = -1;
    CAutoreleasePoolScope pool;
    Core::C2DPoint point = screenPoint;
    OSX::ScreenToView(view, point);
    const NSRect frame = OSX::WidgetRectToView(view, Core::C2DRectangle(point, Core::C2DSize(10, 10)));
    NSString* empty = OSX::ToNSString("");
    NSPopUpButtonCell* cell = Send<NSPopUpButtonCell*>(Send<id>(NSPopUpButtonCell::GetNativeClass(), "alloc"),
                                                       "initTextCell:pullsDown:", empty, NO);
    Send<void>(empty, "release");
    if (cell == nullptr)
        return -1;
    Send<void>(cell, "setAltersStateOfSelectedItem:", NO);
    Send<void>(cell, "setAutoenablesItems:", NO);
    Send<void>(cell, "setMenu:", GetNativeMenu());
    Send<void>(cell, "selectItemAtIndex:", NSInteger(0));
    Send<void>(cell, "performClickWithFrame:inView:", frame, OSX::AsView(view));
    Send<void>(cell, "release");
    return m_chosen;
}

} // namespace GUI
} // namespace Tavrel

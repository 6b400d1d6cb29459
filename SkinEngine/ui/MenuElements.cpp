// The menu elements: POPUP_MENU (a context menu shown by its ".Popup"
// action), MENU_ITEM (an action entry, a text entry, or a sub-menu when it
// holds other entries), MENU_SEPARATOR and FILE_SELECT_MENU (the files of
// folders, standalone or as a sub-menu of an enclosing menu).
//
// Menus take no room in the layout: the native menu is created in the
// current host when the skin opens, and the entries fill their menus in the
// link pass, in document order, once every action and parameter exists.

#include "SkinEngine/ui/SkinUIElementsHandler.h"

#include "SkinEngine/bindings/Publishing.h"
#include "SkinEngine/model/ConnectCommands.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/SkinMenus.h"
#include "datamodel/capture/CapturedParam.h"
#include "foundation/core/CharString.h"
#include "foundation/core/CharStringTokenizer.h"

#include <cstring>
#include <memory>
#include <string>

namespace Tavrel {
namespace AppEngine {

using namespace ElementAttributes;

namespace {

// Keeps the tick of one entry equal to "the parameter is not 0".
class CMenuItemCheckListener : public virtual Core::ICommand, public virtual Core::IDisconnect
{
public:
    // The event reports changes only, so Execute is called once by hand to show the present value.
    // The index is the entry's position in the menu and must stay right for as long as the
    // listener is connected.
    CMenuItemCheckListener(DataModel::IConstCaptureParam& param, GUI::IMenu& menu, int index)
        : m_param(&param), m_menu(&menu), m_index(index)
    {
        m_param->GetValueChangedEvent().Connect(*this);
        Execute();
    }
    // A copy would hold the same pointers without being connected to the event, so copying is
    // ruled out.
    CMenuItemCheckListener(const CMenuItemCheckListener&) = delete;
    CMenuItemCheckListener& operator=(const CMenuItemCheckListener&) = delete;
    // Takes the listener off the event before it is gone; otherwise the next change of the
    // parameter would call a destroyed object.
    ~CMenuItemCheckListener() override { Disconnect(); }

    // Any value other than exactly 0 sets the tick, so 0.5 and -1 do too. After Disconnect both
    // pointers are null and a late call does nothing.
    void Execute() override
    {
        if (m_param != nullptr && m_menu != nullptr)
            m_menu->SetItemChecked(m_index, m_param->GetValue() != 0.0);
    }
    // May be called more than once: the first call clears the pointers, and the one from the
    // destructor then finds nothing left to do.
    void Disconnect() override
    {
        if (m_param != nullptr)
            m_param->GetValueChangedEvent().DisconnectAll(this);
        m_param = nullptr;
        m_menu = nullptr;
    }

private:
    DataModel::IConstCaptureParam* m_param;
    GUI::IMenu* m_menu;
    int m_index;
};

// The non-empty pieces of a ";"-separated list.
std::vector<std::string> SplitAtSemicolons(const char* text)
{
    std::vector<std::string> pieces;
    // A missing attribute arrives as null and is read as empty text, so callers get an empty list
    // and need no check of their own.
    const Core::CCharString source(text != nullptr ? text : "");
    Core::CCharStringTokenizer tokens(source, ';');
    for (tokens.GoFirst(); !tokens.IsAtEnd(); tokens.GoNext())
    {
        // Doubled or trailing separators add nothing: "a;;b;" gives "a" and "b".
        if (tokens.GetLength() > 0)
            pieces.push_back(tokens.GetString());
    }
    return pieces;
}

// An action named `name` running the command, published as "<id>.<suffix>"
// when the skin requires it; true unless the registration failed.
bool PublishCommandAction(ISkinModel& model, ISkinModelExposure* required, const char* id, const char* suffix,
                          const char* name, Core::ICommand* command)
{
    const Core::CCharString actionId = Bindings::MakeObjectId(id, suffix);
    if (!Bindings::IsRequired(required, actionId.GetString()))
    {
        // This function takes over the command in every case, so callers can pass a new one
        // without asking first whether the skin wants it. An action nobody requires is no failure,
        // hence true.
        delete command;
        return true;
    }
    auto* action = new DataModel::Objects::CAction(command, true);
    action->GetInfo().SetName(name != nullptr ? name : "");
    return model.AddDisconnectableAction(actionId.GetString(), action, required, true);
}

} // namespace

// One entry of a menu, added in the link pass.
class CSkinUIElementsHandler::CMenuItemConnect : public virtual IBuildCommand
{
public:
    // Ids are looked up in `objects`; what the entry makes goes with `model`.
    CMenuItemConnect(GUI::IMenu* menu, CMenuItemConnect* parent, ISkinModel& model,
                     const IConstSkinDynamicObjectsDictionary& objects)
        : m_menu(menu), m_parent(parent), m_model(model), m_objects(objects)
    {
    }
    // The destructor may delete the sub-menu, so a copy would lead to deleting it twice.
    CMenuItemConnect(const CMenuItemConnect&) = delete;
    CMenuItemConnect& operator=(const CMenuItemConnect&) = delete;
    // A sub-menu no menu took (its parent made none) goes with the entry.
    ~CMenuItemConnect() override
    {
        if (!m_subMenuGiven)
            delete m_subMenu;
    }

    // Adds the entry to its menu and then, if asked for, ties its tick to a parameter. False
    // reports an id that could not be resolved; the entry itself has been added by then.
    bool Execute() override
    {
        // A child asks for its parent's sub-menu only now, because the parent makes it in its own
        // Execute. That works because AddMenuItem queues the parent before its children; in the
        // other order the children would find null and be left out.
        GUI::IMenu* menu = m_parent != nullptr ? m_parent->m_subMenu : m_menu;
        if (menu == nullptr)
            return true;
        bool success = true;
        int index = -1;
        // The order of these tests is a ranking: having children beats an action id, an action id
        // beats a separator, and plain text is what remains. An item with both an action id and
        // children therefore becomes a sub-menu and its action is not used.
        if (m_hasChildren)
        {
            // A menu given by SetSubMenu is used as it is, with whatever it already holds; only
            // items with child entries get a new one here.
            if (m_subMenu == nullptr)
                m_subMenu = new GUI::CMenu(label.c_str());
            // The enclosing menu owns it from here on.
            index = menu->AddSubMenu(m_subMenu, true);
            // Keeps the destructor from deleting a menu that the enclosing one now owns.
            m_subMenuGiven = true;
        }
        else if (!actionId.empty())
        {
            auto* action = GetDictionaryObject<DataModel::Objects::IConstAction>(m_objects,
                                                                                 actionId.c_str(), true);
            if (action != nullptr)
                index = menu->AddActionItem(action, false, nullptr);
            else
            {
                // The visible text keeps the entry's place in the menu, while the false result
                // still reports the missing action.
                index = menu->AddTextItem("Action Not Found", nullptr);
                success = false;
            }
        }
        else if (separator)
            index = menu->AddSeparator();
        else
            index = menu->AddTextItem(label.c_str(), nullptr);

        if (!checkedParamId.empty())
        {
            auto* param = GetDictionaryObject<DataModel::IConstCaptureParam>(m_objects,
                                                                             checkedParamId.c_str(), true);
            // Without a parameter or a valid position there is nothing to tick. The entry stays in
            // the menu without a tick that follows anything.
            if (param == nullptr || index < 0)
                return false;
            // The listener goes to the model rather than staying with this command, as the tick
            // has to follow the parameter long after the link pass.
            m_model.AddDisconnectable(new CMenuItemCheckListener(*param, *menu, index), true);
        }
        return success;
    }

    // A child entry turns this one into a sub-menu: a menu it may already
    // hold is given up for one made in the link pass.
    void SetHasChildren()
    {
        // Called for each child while the skin is read; from the second child on there is nothing
        // to delete. It must not run after Execute, when the sub-menu belongs to the enclosing
        // menu.
        m_hasChildren = true;
        delete m_subMenu;
        m_subMenu = nullptr;
    }
    // The sub-menu to fill from the start, taken over by the enclosing menu
    // in the link pass.
    void SetSubMenu(GUI::IMenu* menu)
    {
        // Set although no child entry exists, so that Execute takes the sub-menu branch. Meant for
        // a fresh item: a menu set earlier would be replaced without being deleted.
        m_hasChildren = true;
        m_subMenu = menu;
    }

    // The text of a plain entry or the title of a sub-menu made in Execute. This and the next
    // three fields may be filled in after the item is queued, since they are read only when the
    // link pass runs.
    std::string label;
    std::string actionId;
    // Empty means that the entry has no tick to follow.
    std::string checkedParamId;
    bool separator = false;

private:
    // Set only for entries directly in a pop-up menu. For a nested entry it is null and the menu
    // comes from m_parent.
    GUI::IMenu* m_menu;
    // Not owned. The parent item must still exist when the child executes, because its sub-menu is
    // read then.
    CMenuItemConnect* m_parent;
    ISkinModel& m_model;
    const IConstSkinDynamicObjectsDictionary& m_objects;
    GUI::IMenu* m_subMenu = nullptr;
    bool m_hasChildren = false;
    // Tells who deletes m_subMenu: this entry while false, the enclosing menu once true.
    bool m_subMenuGiven = false;
};

void CSkinUIElementsHandler::RegisterMenuElementHandlers()
{
    AddStart("POPUP_MENU", &CSkinUIElementsHandler::OnPopupMenuStart);
    AddEnd("POPUP_MENU", &CSkinUIElementsHandler::OnPopupMenuEnd);
    AddStart("MENU_ITEM", &CSkinUIElementsHandler::OnMenuItemStart);
    AddEnd("MENU_ITEM", &CSkinUIElementsHandler::OnMenuItemEnd);
    AddStart("MENU_SEPARATOR", &CSkinUIElementsHandler::OnMenuSeparatorStart);
    AddEnd("MENU_SEPARATOR", &CSkinUIElementsHandler::OnMenuSeparatorEnd);
    AddStart("FILE_SELECT_MENU", &CSkinUIElementsHandler::OnFileSelectMenuStart);
    AddEnd("FILE_SELECT_MENU", &CSkinUIElementsHandler::OnFileSelectMenuEnd);
}

// Shared by POPUP_MENU and a FILE_SELECT_MENU that stands alone. The returned widget belongs to
// the skin's model, so callers only use it and do not delete it.
CPopupMenuWidget* CSkinUIElementsHandler::CreatePopupMenu(const Attributes& attributes, bool publishSelected)
{
    auto* popup = new CPopupMenuWidget;
    // Handed over before the id is looked at, so that a menu without an id is kept and opened as
    // well.
    Model().AddDisconnectable(popup, true);
    QueueOpenCommand(*popup);
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
    {
        PublishCommandAction(Model(), RequiredIds(), id, "Popup", attributes.GetValue("name"),
                             new Core::TCommand<CPopupMenuWidget>(popup, &CPopupMenuWidget::OnPopup));
        const Core::CCharString eventId = Bindings::MakeObjectId(id, "item_selected");
        // FILE_SELECT_MENU passes false because it publishes "item_selected" itself, also for
        // sub-menus; doing it here too would register the same id twice.
        if (publishSelected && Bindings::IsRequired(RequiredIds(), eventId.GetString()))
            Model().AddEventProvider(eventId.GetString(), &popup->GetMenu().GetItemSelectedEvent(), RequiredIds(),
                                     false);
    }
    return popup;
}

bool CSkinUIElementsHandler::OnPopupMenuStart(const Attributes& attributes)
{
    // The pointer doubles as the "inside a menu" flag. A nested menu is refused before anything is
    // made, so the outer one stays current.
    if (m_currentPopupMenu != nullptr)
    {
        Log(Core::IMessageLog::kError, "Cannot instantiate a popup menu within another");
        return false;
    }
    m_currentPopupMenu = CreatePopupMenu(attributes, true);
    return true;
}

bool CSkinUIElementsHandler::OnPopupMenuEnd()
{
    // Only ends the reading context; the widget lives on in the model.
    m_currentPopupMenu = nullptr;
    return true;
}

CSkinUIElementsHandler::CMenuItemConnect* CSkinUIElementsHandler::AddMenuItem(const char* name,
                                                                              const char* checkedParamId)
{
    // The innermost open MENU_ITEM is the parent. With none open, the entry goes straight into the
    // current pop-up menu, and with neither there is nowhere to put it.
    CMenuItemConnect* parent = m_menuItems.empty() ? nullptr : m_menuItems.back();
    if (parent == nullptr && m_currentPopupMenu == nullptr)
    {
        Log(Core::IMessageLog::kError, "Cannot instantiate a menu item outside of a menu");
        return nullptr;
    }
    if (parent != nullptr)
        parent->SetHasChildren();
    // A nested entry gets no menu here, since its parent's sub-menu is not made until the link
    // pass.
    GUI::IMenu* target = parent == nullptr ? &m_currentPopupMenu->GetMenu() : nullptr;
    auto* item = new CMenuItemConnect(target, parent, Model(), m_modelFactory.GetObjects());
    item->label = name != nullptr ? name : "";
    item->checkedParamId = checkedParamId != nullptr ? checkedParamId : "";
    // Queued as soon as the start tag is read, which puts each parent ahead of its children;
    // CMenuItemConnect::Execute depends on that order. The pointer returned serves to fill in the
    // remaining fields before the link pass.
    m_modelFactory.QueueLinkCommand(item);
    return item;
}

bool CSkinUIElementsHandler::OnMenuItemStart(const Attributes& attributes)
{
    CMenuItemConnect* item = AddMenuItem(attributes.GetValue("name"), attributes.GetValue("checked_param_id"));
    if (item == nullptr)
        return false;
    const char* actionId = attributes.GetValue("action_id");
    item->actionId = actionId != nullptr ? actionId : "";
    // From here until OnMenuItemEnd, new entries become children of this item.
    m_menuItems.push_back(item);
    return true;
}

bool CSkinUIElementsHandler::OnMenuItemEnd()
{
    // An end without an open item must not reach pop_back, which is undefined on an empty vector.
    if (!m_menuItems.empty())
        m_menuItems.pop_back();
    return true;
}

bool CSkinUIElementsHandler::OnMenuSeparatorStart(const Attributes&)
{
    // A separator counts as a child, so one inside a MENU_ITEM turns that item into a sub-menu. It
    // is not put on m_menuItems itself and so cannot become a parent.
    CMenuItemConnect* item = AddMenuItem(nullptr, nullptr);
    if (item == nullptr)
        return false;
    item->separator = true;
    return true;
}

bool CSkinUIElementsHandler::OnFileSelectMenuStart(const Attributes& attributes)
{
    GUI::IMenu* menu = nullptr;
    // The same condition under which AddMenuItem succeeds, so the item it returns below is used
    // without a null check.
    if (m_currentPopupMenu != nullptr || !m_menuItems.empty())
    {
        // A file sub-menu of the enclosing menu.
        CMenuItemConnect* item = AddMenuItem(attributes.GetValue("name"), attributes.GetValue("checked_param_id"));
        menu = new GUI::CMenu(attributes.GetValue("name"));
        // The item holds the menu until the link pass puts it into the enclosing one. The builder
        // below can fill it before that, as both point at the same menu.
        item->SetSubMenu(menu);
    }
    else
        menu = &CreatePopupMenu(attributes, false)->GetMenu();

    auto* builder = new CDirectoryMenuBuilder(*menu);
    builder->SetMessageLog(m_log);
    for (const std::string& folder : SplitAtSemicolons(attributes.GetValue("directories")))
        builder->AddFolder(folder.c_str());
    for (std::string type : SplitAtSemicolons(attributes.GetValue("file_types")))
    {
        // File types are turned into plain endings: "*.wav" becomes ".wav", and "*.*" becomes
        // ".*", the form tested below. A type without "*." is passed on unchanged.
        const std::string::size_type star = type.find("*.");
        if (star != std::string::npos)
            type.replace(star, 2, ".");
        if (type == ".*")
        {
            // Nothing listed after the catch-all can add to it, so the rest is skipped.
            builder->AcceptAllFiles();
            break;
        }
        builder->AddFileType(type.c_str());
    }
    for (const std::string& root : SplitAtSemicolons(attributes.GetValue("root_path")))
        builder->AddRootPath(root.c_str());
    Model().AddDisconnectable(builder, true);

    const auto& dictionary = m_modelFactory.GetObjects();
    typedef TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureString> CConnectString;
    typedef TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureParam> CConnectParam;
    // The id may belong to an object that comes later in the skin, so it is resolved in the link
    // pass. Without the attribute nothing is queued and the builder goes without that string.
    if (const char* id = attributes.GetValue("file_path_string_id"))
        m_modelFactory.QueueLinkCommand(
            new CConnectString(dictionary, builder, &CDirectoryMenuBuilder::SetFilePathString, id));
    if (const char* id = attributes.GetValue("file_name_string_id"))
        m_modelFactory.QueueLinkCommand(
            new CConnectString(dictionary, builder, &CDirectoryMenuBuilder::SetFileNameString, id));
    if (const char* id = attributes.GetValue("root_path_index_param_id"))
        m_modelFactory.QueueLinkCommand(
            new CConnectParam(dictionary, builder, &CDirectoryMenuBuilder::SetRootIndexParam, id));

    bool success = true;
    const char* id = attributes.GetValue("id");
    if (IsGiven(id))
    {
        auto* scan = new Core::TCommand<CDirectoryMenuBuilder>(builder, &CDirectoryMenuBuilder::Scan);
        // Publishes "<id>.Refresh", which runs Scan again on demand. If the skin does not require
        // it, PublishCommandAction deletes `scan` and returns true.
        success = PublishCommandAction(Model(), RequiredIds(), id, "Refresh", "Refresh", scan) && success;
        const Core::CCharString indexId = Bindings::MakeObjectId(id, "selected_file_index");
        if (Bindings::IsRequired(RequiredIds(), indexId.GetString()))
        {
            auto* selection = new DataModel::Objects::CCaptureParam;
            DataModel::Objects::CParamInfo& info = selection->GetInfo();
            info.SetName("Selection");
            info.SetType(DataModel::Objects::kParamTypeInteger);
            // The lower and upper bounds are both -1, so "nothing selected" is the only value in
            // range at this point.
            info.SetMin(-1.0);
            info.SetMax(-1.0);
            info.SetDefault(-1.0);
            selection->SetValue(-1.0);
            // Given to the builder before the scan at the end, so the first scan already has the
            // selection to work with.
            builder->SetSelectedIndexParam(selection);
            success = Model().AddParam(indexId.GetString(), selection, RequiredIds(), true) && success;
        }
        const Core::CCharString eventId = Bindings::MakeObjectId(id, "item_selected");
        if (Bindings::IsRequired(RequiredIds(), eventId.GetString()))
            Model().AddEventProvider(eventId.GetString(), &menu->GetItemSelectedEvent(), RequiredIds(), false);
    }
    // Comes last because folders, file types, root paths and the selection parameter must be set
    // before files are looked for. With "false" the menu is not filled here, and the Refresh
    // action can do it later.
    if (!Is(attributes, "scan_on_load", "false"))
        builder->Scan();
    return success;
}

} // namespace AppEngine
} // namespace Tavrel

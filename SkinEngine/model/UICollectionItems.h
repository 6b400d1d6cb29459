#pragma once

// The items of a collection in a skin's UI pass: each item is a sub-skin
// with a model and widgets of its own, built by playing the collection's
// recorded content into a fresh reader with a UI elements handler of its
// own. Items are laid out where the collection stands, each continuing the
// layout where the item before it ended, so they are built in ascending
// order only; the cell that holds them is laid out once per change.
//
// The UI builder's pieces are used through the small interfaces below; the
// UI builder implements them.
//
// GUI thread only; nothing is locked.

#include "SkinEngine/model/CollectionItemBudget.h"
#include "SkinEngine/model/SkinCollections.h"
#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/reader/SkinParser.h"
#include "SkinEngine/reader/TemplateParser.h"
#include "foundation/core/Capture.h"
#include "foundation/core/Command.h"
#include "foundation/core/Disconnect.h"
#include "foundation/utilities/MemMessageLog.h"
#include "gui/LayoutCell.h"
#include "serialization/MemoryDataObject.h"

#include <memory>
#include <vector>

namespace Tavrel {
namespace GUI {
class IObject;
class IWidget;
class ILightWidget;
} // namespace GUI

namespace Layout {
class ITableLayoutRow;
} // namespace Layout

namespace AppEngine {

// A list of commands that create the native parts of a skin once their
// parents exist: the skin's root list and each window controller's.
class ISkinWidgetOpenList
{
public:
    // Queues the command under the key; the list owns it.
    virtual void AddOpenCommand(const void* key, Core::ICommand* command) = 0;
    // Removes and destroys the queued command of that key; nothing when no
    // entry has it.
    virtual void RemoveOpenCommand(const void* key) = 0;
    // True for the skin's root list, false for a window's.
    virtual bool IsRootOpenList() const = 0;
    virtual ~ISkinWidgetOpenList() = default;
};

// One loaded skin: its model and everything built for it, released
// together. The skin as a whole is one edit gesture, from the first gesture
// of its capture sources to the end of the last one; BeginCapture and
// EndCapture count the same way, and EndCapture without a gesture under way
// does nothing.
class ISkinUI : public virtual Core::ICapture, public virtual Core::IDisconnect
{
public:
    // Font files the skin loaded (a copy of the path is kept).
    virtual void AddFontFile(const char* path) = 0;
    // Objects without an owner in the widget tree (windows, tooltips) and
    // native widgets without a parent widget, released with the skin.
    virtual void AddOwnedObject(GUI::IObject* object) = 0;
    virtual void AddOwnedWidget(GUI::IWidget* widget) = 0;
    // Light widgets, layout cells and table rows the skin created.
    virtual void AddLightWidget(GUI::ILightWidget* widget) = 0;
    virtual void AddLayoutCell(Layout::ILayoutCell* cell) = 0;
    virtual void AddTableRow(Layout::ITableLayoutRow* row) = 0;
    // Owned; run once and deleted by the first Disconnect.
    virtual void AddCloseCommand(Core::ICommand* command) = 0;
    // The skin follows the object's edit gestures (until removed).
    virtual void AddCaptureSource(Core::IConstCapture* source) = 0;
    // Forgets every entry of the source.
    virtual void RemoveCaptureSource(Core::IConstCapture* source) = 0;
    // 0 none, 1 normal, 2 high; only stored here.
    virtual int GetRefreshPriority() const = 0;
    virtual void SetRefreshPriority(int priority) = 0;
    virtual const ISkinModel& GetSkinModel() const = 0;
    virtual ISkinModel& GetSkinModel() = 0;
};

// The skin of one item (a CGUISkinData in the UI builder).
class ISkinUIItemSkin : public virtual ISkinUI
{
public:
    // Removes from the list every open command its widgets queued.
    virtual void RemoveOpenCommands(ISkinWidgetOpenList& list) = 0;
};

// Where the UI elements handler stands: the current layout cell first, and
// the rest of the nesting state (current widget, window, font, position),
// which only the handler reads.
struct CHandlerState
{
    Layout::ILayoutCell* cell = nullptr;
    std::shared_ptr<const void> rest;
};

// The UI elements handler of one item (a CSkinUIElementsHandler).
class ISkinUIItemHandler
{
public:
    virtual void PushOpenList(ISkinWidgetOpenList* list) = 0;
    virtual void PopOpenList() = 0;
    virtual void SetState(const CHandlerState& state) = 0;
    virtual CHandlerState GetState() const = 0;
    // The flag that OnSkinEnd hands to the custom-widget link callbacks.
    virtual void SetCustomWidgetLinkFlag(bool flag) = 0;
    virtual bool OnSkinStart(const Containers::IConstNamedAttributes& attributes, bool preCompile) = 0;
    virtual bool OnSkinEnd() = 0;
    virtual ~ISkinUIItemHandler() = default;
};

// Makes the pieces of one item.
class ISkinUIItemKit
{
public:
    // The item's skin: its model has the enclosing skin's model's timer
    // provider and thread invoker and no log.
    virtual ISkinUIItemSkin* CreateItemSkin(ISkinUI& enclosing) = 0;
    // A handler building into `item` with `enclosing` as parent skin.
    virtual ISkinUIItemHandler* CreateHandler(Core::IMessageLog* log, CSkinParser& parser, ISkinUIItemSkin& item,
                                              void* uiHost, ISkinUI& enclosing) = 0;
    // The skin-loading report of a failed build.
    virtual void ShowReport(CoreUtilities::CMemMessageLog& log) = 0;
    virtual ~ISkinUIItemKit() = default;
};

class CSkinUICollectionItem : public virtual ISkinCollectionItem
{
public:
    // Takes the item skin over; the enclosing skin follows its gestures.
    CSkinUICollectionItem(ISkinUI& enclosing, ISkinUIItemSkin* skin);
    // Disconnects, then destroys the item skin.
    ~CSkinUICollectionItem() override;

    void Disconnect() override;
    ISkinUIItemSkin& GetSkin() { return *m_skin; }

private:
    ISkinUI& m_enclosing;
    std::unique_ptr<ISkinUIItemSkin> m_skin;
    bool m_following = true;
};

class CSkinUICollectionItemFactory : public virtual ISkinCollectionItemFactory
{
public:
    // Takes the content over; the state is copied into handler state 0 and
    // the parser state (its file paths) into the snapshot.
    CSkinUICollectionItemFactory(ISkinUIItemKit& kit, ISkinUI& skin, IParsedTemplate* content, void* uiHost,
                                 const CHandlerState& state, const CSkinParser::CPublicState& parserState);
    ~CSkinUICollectionItemFactory() override;

    void SetWidgetOpenList(ISkinWidgetOpenList* list) { m_openList = list; }
    ISkinWidgetOpenList* GetWidgetOpenList() const { return m_openList; }

    int GetCount() const override { return static_cast<int>(m_items.size()); }
    void BeginResize(int delta) override;
    bool CreateItem(int index, const Attributes& attributes) override;
    bool CreatePreCompileItem(int index, const Attributes& attributes) override;
    void DestroyItem(int index) override;
    ISkinCollectionItem* GetItem(int index) const override;
    void EndResize(int delta) override;
    // Within the budget of the skin's collection items; a refusal goes to
    // the enclosing skin model's log.
    bool AdmitItems(const char* collection, int current, int count) override;
    // Shared with the other collections of the skin (one of its own until
    // then).
    void SetItemBudget(const std::shared_ptr<CCollectionItemBudget>& budget) { m_charges.SetBudget(budget); }

    const CHandlerState& GetHandlerState(int index) const { return m_states.at(static_cast<std::size_t>(index)); }

private:
    bool BuildItem(int index, const Attributes& attributes, bool preCompile);

    ISkinUIItemKit& m_kit;
    ISkinUI& m_skin;
    std::unique_ptr<IParsedTemplate> m_content;
    void* m_uiHost;
    Serialization::CMemDataObject m_parserState;
    bool m_savedLayout = true;
    ISkinWidgetOpenList* m_openList = nullptr;
    std::vector<CHandlerState> m_states;
    std::vector<CSkinUICollectionItem*> m_items;
    long m_contentElements = 0;
    CCollectionItemCharges m_charges;
};

} // namespace AppEngine
} // namespace Tavrel

/*
 * Builds, replaces and destroys the sub-skins of a collection's items. Two vectors are kept in
 * step: one owns the built items, the other holds the handler state in which an item starts and
 * has one entry more, the first being given at construction. BuildItem plays the recorded content
 * into a new parser from the state of its index and stores the handler's end state for the next
 * index, so a rebuild must go on upwards from the first changed item. BeginResize grows the
 * vectors and switches the enclosing cell's layout off; EndResize restores the layout and shrinks
 * them.
 */
#include "SkinEngine/model/UICollectionItems.h"

#include "SkinEngine/model/ModelPublishing.h"
#include "foundation/utilities/MemMessageLog.h"

namespace Tavrel {
namespace AppEngine {

// ---------------------------------------------------------------------------
// CSkinUICollectionItem

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& enclosing, ISkinUIItemSkin* skin)
    : m_enclosing(enclosing), m_skin(skin)
{
    m_enclosing.AddCaptureSource(m_skin.get());
}

CSkinUICollectionItem::~CSkinUICollectionItem() { Disconnect(); }

void CSkinUICollectionItem::Disconnect()
{
    // Disconnect can run twice, by a direct call and again from the destructor. The flag, true
    // from construction on to match AddCaptureSource, keeps the source from being removed a second
    // time.
    if (m_following)
    {
        m_enclosing.RemoveCaptureSource(m_skin.get());
        m_following = false;
    }
    UnpublishModelObjects(m_enclosing.GetSkinModel(), m_skin->GetSkinModel());
    m_skin->Disconnect();
}

// ---------------------------------------------------------------------------
// CSkinUICollectionItemFactory

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(ISkinUIItemKit& kit, ISkinUI& skin,
                                                           IParsedTemplate* content, void* uiHost,
                                                           const CHandlerState& state,
                                                           const CSkinParser::CPublicState& parserState)
    : m_kit(kit), m_skin(skin), m_content(content), m_uiHost(uiHost), m_states(1, state),
      m_contentElements(content != nullptr ? content->CountElements() : 0)
{
    // BuildItem reads this snapshot again for each item, so parserState need not outlive the
    // constructor.
    parserState.Serialize(m_parserState);
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
    // An item's destructor still calls into the enclosing skin, which therefore has to outlive the
    // factory. Slots that were not built are null, and deleting null does nothing.
    for (CSkinUICollectionItem* item : m_items)
        delete item;
}

void CSkinUICollectionItemFactory::BeginResize(int delta)
{
    // The cell is laid out once, when the change is over.
    if (Layout::ILayoutCell* cell = m_states.front().cell)
    {
        // The cell's layout may have been off already, so EndResize restores this value and does
        // not simply switch it on.
        m_savedLayout = cell->IsLayoutEnabled();
        cell->EnableLayout(false);
    }
    if (delta > 0)
    {
        // Both grow by the same number to keep the extra state: 3 items and 4 states become 5 and
        // 6 for a delta of 2. The new item slots stay null until they are built.
        m_states.resize(m_states.size() + static_cast<std::size_t>(delta));
        m_items.resize(m_items.size() + static_cast<std::size_t>(delta), nullptr);
    }
}

void CSkinUICollectionItemFactory::EndResize(int delta)
{
    if (Layout::ILayoutCell* cell = m_states.front().cell)
        cell->EnableLayout(m_savedLayout);
    // Items are taken off the end: with 5 items and a delta of -2, indices 4 and 3 go. For a
    // positive delta the bound is negative and the loop does not run.
    for (int i = 0; i < -delta && !m_items.empty(); ++i)
    {
        delete m_items.back();
        m_items.pop_back();
        m_states.pop_back();
        // After pop_back the size equals the index just removed, which is the index BuildItem
        // charged.
        m_charges.Release(static_cast<int>(m_items.size()));
    }
}

bool CSkinUICollectionItemFactory::AdmitItems(const char* collection, int current, int count)
{
    return m_charges.GetBudget()->Admits(collection, current, count, m_contentElements,
                                         m_skin.GetSkinModel().GetObjectsDictionary().GetMessageLog());
}

bool CSkinUICollectionItemFactory::CreateItem(int index, const Attributes& attributes)
{
    return BuildItem(index, attributes, false);
}

bool CSkinUICollectionItemFactory::CreatePreCompileItem(int index, const Attributes& attributes)
{
    return BuildItem(index, attributes, true);
}

// Puts a new item at the index, in place of the one that stood there. The item is installed even
// when errors were logged, so false does not mean that the slot is empty; an index out of range
// returns false and changes nothing.
bool CSkinUICollectionItemFactory::BuildItem(int index, const Attributes& attributes, bool preCompile)
{
    if (index < 0 || index >= GetCount())
        return false;
    CSkinUICollectionItem* item = new CSkinUICollectionItem(m_skin, m_kit.CreateItemSkin(m_skin));
    CoreUtilities::CMemMessageLog log;
    {
        CSkinParser parser(&log);
        CSkinParser::CPublicState(parser, CSkinParser::kStatePaths).DeSerialize(m_parserState);
        std::unique_ptr<ISkinUIItemHandler> handler(
            m_kit.CreateHandler(&log, parser, item->GetSkin(), m_uiHost, m_skin));
        if (!preCompile)
            handler->PushOpenList(m_openList);
        handler->SetState(m_states[static_cast<std::size_t>(index)]);
        handler->SetCustomWidgetLinkFlag(false);
        handler->OnSkinStart(Containers::CNamedAttributes(), preCompile);
        // The limit has to be on the parser before the content plays; the elements that really
        // started are charged afterwards.
        m_charges.GetBudget()->LimitBuild(parser);
        if (m_content != nullptr)
        {
            std::unique_ptr<IParsedTemplateInstance> instance(m_content->CreateInstance(attributes, parser));
            instance->Play();
        }
        handler->OnSkinEnd();
        m_charges.Charge(index, parser.GetElementStarts());
        // True for the last index too, thanks to the extra state: with 3 items, building index 2
        // fills state 3, where an item appended later starts.
        if (static_cast<std::size_t>(index) + 1 < m_states.size())
            m_states[static_cast<std::size_t>(index) + 1] = handler->GetState();
        // A pre-compile build reports warnings as well, but the return value depends on errors
        // alone.
        if (log.GetCount(Core::IMessageLog::kError) > 0 ||
            (preCompile && log.GetCount(Core::IMessageLog::kWarning) > 0))
            m_kit.ShowReport(log);
        // The old item goes after the new one is complete, so both exist during the build.
        delete m_items[static_cast<std::size_t>(index)];
        m_items[static_cast<std::size_t>(index)] = item;
        if (!preCompile)
            handler->PopOpenList();
    }
    return log.GetCount(Core::IMessageLog::kError) == 0;
}

void CSkinUICollectionItemFactory::DestroyItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    CSkinUICollectionItem*& item = m_items[static_cast<std::size_t>(index)];
    // The queued open commands belong to the item's widgets and must leave the list before those
    // are destroyed.
    if (item != nullptr && m_openList != nullptr)
        item->GetSkin().RemoveOpenCommands(*m_openList);
    delete item;
    // The reference clears the slot itself, which stays in place so that the other indices do not
    // shift.
    item = nullptr;
    m_charges.Release(index);
}

ISkinCollectionItem* CSkinUICollectionItemFactory::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace AppEngine
} // namespace Tavrel

/*
 * Builds each item of a collection by replaying recorded content into a sub-model, and keeps the
 * items in slots addressed by index. Growing starts with BeginResize, which adds empty slots for
 * CreateItem or CreatePreCompileItem to fill; shrinking ends with EndResize, which drops slots
 * from the back. What a build used is charged to its index and released when the item is destroyed
 * or its slot dropped. Errors are counted and copied to the parent model's log, and items point to
 * the parent model, which must outlive them.
 */
#include "SkinEngine/model/ModelCollectionItems.h"

#include "SkinEngine/model/ModelPublishing.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "foundation/utilities/MemMessageLog.h"

namespace Tavrel {
namespace AppEngine {

// ---------------------------------------------------------------------------
// CSkinModelCollectionItem

CSkinModelCollectionItem::CSkinModelCollectionItem(ISkinModel* parentModel)
    : m_parentModel(parentModel), m_model(parentModel->GetTimerProvider(), parentModel->GetThreadInvoker(), nullptr)
{
}

// The body runs before m_model is destroyed, so the parent gives up the item's objects while they
// still exist.
CSkinModelCollectionItem::~CSkinModelCollectionItem() { Disconnect(); }

void CSkinModelCollectionItem::Disconnect()
{
    // The withdrawal compares the parent's entries with the item model's dictionary, so it has to
    // come before the item model is disconnected.
    UnpublishModelObjects(*m_parentModel, m_model);
    m_model.DisconnectAll();
}

// ---------------------------------------------------------------------------
// CSkinModelCollectionItemFactory

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(ISkinModel* parentModel, IParsedTemplate* content,
                                                                 const CSkinParser::CPublicState& parserState)
    : m_parentModel(parentModel),
      m_content(content),
      m_contentElements(content != nullptr ? content->CountElements() : 0)
{
    // Kept in serialized form because each item is built later with a parser of its own, which
    // reads the state back.
    parserState.Serialize(m_parserState);
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory()
{
    for (ISkinCollectionItem* item : m_items)
        delete item;
}

// New slots hold null until an item is created: with 3 items and a delta of 2, indices 3 and 4
// become valid but empty. A negative delta is left to EndResize.
void CSkinModelCollectionItemFactory::BeginResize(int delta)
{
    if (delta > 0)
        m_items.resize(m_items.size() + static_cast<std::size_t>(delta), nullptr);
}

// A positive delta makes the loop bound negative, so nothing happens. A delta of -2 on 5 slots
// removes index 4, then 3, deleting any item still there.
void CSkinModelCollectionItemFactory::EndResize(int delta)
{
    for (int i = 0; i < -delta && !m_items.empty(); ++i)
    {
        delete m_items.back();
        m_items.pop_back();
        // After pop_back the size equals the index just removed.
        m_charges.Release(static_cast<int>(m_items.size()));
    }
}

bool CSkinModelCollectionItemFactory::AdmitItems(const char* collection, int current, int count)
{
    if (m_charges.GetBudget()->Admits(collection, current, count, m_contentElements,
                                      m_parentModel->GetObjectsDictionary().GetMessageLog()))
        return true;
    ++m_failedBuilds;
    return false;
}

bool CSkinModelCollectionItemFactory::CreateItem(int index, const Attributes& attributes)
{
    return BuildItem(index, attributes, false);
}

bool CSkinModelCollectionItemFactory::CreatePreCompileItem(int index, const Attributes& attributes)
{
    return BuildItem(index, attributes, true);
}

// False means either an index without a slot, where nothing is built, or a build that logged
// errors. In the second case the new item still occupies the slot.
bool CSkinModelCollectionItemFactory::BuildItem(int index, const Attributes& attributes, bool preCompile)
{
    if (index < 0 || index >= GetCount())
        return false;
    CSkinModelCollectionItem* item = new CSkinModelCollectionItem(m_parentModel);
    CoreUtilities::CMemMessageLog log;
    {
        CSkinParser parser(&log);
        CSkinParser::CPublicState(parser, CSkinParser::kStatePaths).DeSerialize(m_parserState);
        CSkinModelFactory factory(&log, &parser, &item->GetModel(), m_parentModel);
        factory.SetItemBudget(m_charges.GetBudget());
        factory.ApplyModelAttributes(Containers::CNamedAttributes(), preCompile);
        // The limit must be set before the content is played, as the elements start during Play;
        // the number actually started is charged afterwards.
        m_charges.GetBudget()->LimitBuild(parser);
        if (m_content != nullptr)
        {
            std::unique_ptr<IParsedTemplateInstance> instance(m_content->CreateInstance(attributes, parser));
            instance->Play();
        }
        factory.OnModelEnd();
        m_charges.Charge(index, parser.GetElementStarts());
    }
    // A previous item goes only now, after its successor is built. Its destructor withdraws just
    // those ids under which the parent still holds its own objects.
    delete m_items[static_cast<std::size_t>(index)];
    m_items[static_cast<std::size_t>(index)] = item;

    // Warnings are passed on below but do not fail the build.
    const bool built = log.GetCount(Core::IMessageLog::kError) == 0;
    if (!built)
        ++m_failedBuilds;
    // The item's own log goes with the build: what went wrong is kept in
    // the enclosing model's log, under the item's name.
    if (Core::IMessageLog* target = m_parentModel->GetObjectsDictionary().GetMessageLog())
    {
        const char* id = attributes.GetValue(m_itemIdName.GetString());
        for (const auto& message : log.GetMessages())
        {
            // Other message types end with the local log. An error "bad range" in item "3" arrives
            // as "3: bad range"; without an id it starts with the colon.
            if (message.type != Core::IMessageLog::kError && message.type != Core::IMessageLog::kWarning)
                continue;
            Core::CCharString text(id != nullptr ? id : "");
            text.Append(": ");
            text.Append(message.text);
            target->Log(message.type, text.GetString(), message.level);
        }
    }
    return built;
}

// The slot stays, emptied, so the indices of the other items do not shift; only EndResize shortens
// the list.
void CSkinModelCollectionItemFactory::DestroyItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    delete m_items[static_cast<std::size_t>(index)];
    m_items[static_cast<std::size_t>(index)] = nullptr;
    m_charges.Release(index);
}

ISkinCollectionItem* CSkinModelCollectionItemFactory::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace AppEngine
} // namespace Tavrel

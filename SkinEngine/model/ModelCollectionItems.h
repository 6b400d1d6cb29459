#pragma once

// The items of a collection read by the model elements alone: each item is
// a sub-model built by playing the collection's recorded content into a
// fresh reader with a model factory of its own, whose objects are published
// into the enclosing model. Disconnecting an item takes its objects out of
// the enclosing model again.
//
// What an item's build logs goes into the enclosing model's message log,
// each message prefixed with the item id, so that failures inside items are
// seen and make the enclosing build fail.

#include "SkinEngine/model/CollectionItemBudget.h"
#include "SkinEngine/model/SkinCollections.h"
#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/reader/SkinParser.h"
#include "SkinEngine/reader/TemplateParser.h"
#include "serialization/MemoryDataObject.h"

#include <memory>
#include <vector>

namespace Tavrel {
namespace AppEngine {

class CSkinModelCollectionItem : public virtual ISkinCollectionItem
{
public:
    explicit CSkinModelCollectionItem(ISkinModel* parentModel);
    // Disconnects, then destroys the item model.
    ~CSkinModelCollectionItem() override;

    // Removes the item model's objects from the parent model, then
    // disconnects the item model.
    void Disconnect() override;
    CSkinModel& GetModel() { return m_model; }

private:
    ISkinModel* m_parentModel;
    CSkinModel m_model;
};

class CSkinModelCollectionItemFactory : public virtual ISkinCollectionItemFactory
{
public:
    // Takes the content over; the parser state (its file paths) is copied.
    // The items' errors and warnings go to the log of the parent model's
    // dictionary, prefixed with the value of the item id attribute.
    CSkinModelCollectionItemFactory(ISkinModel* parentModel, IParsedTemplate* content,
                                    const CSkinParser::CPublicState& parserState);
    ~CSkinModelCollectionItemFactory() override;

    int GetCount() const override { return static_cast<int>(m_items.size()); }
    void BeginResize(int delta) override;
    bool CreateItem(int index, const Attributes& attributes) override;
    bool CreatePreCompileItem(int index, const Attributes& attributes) override;
    void DestroyItem(int index) override;
    ISkinCollectionItem* GetItem(int index) const override;
    void EndResize(int delta) override;
    // Within the budget of the skin's collection items (refusals count as
    // failed builds).
    bool AdmitItems(const char* collection, int current, int count) override;

    // The budget the items are built within, shared with the factories of
    // the enclosing model and of nested collections (one of its own until
    // then).
    void SetItemBudget(const std::shared_ptr<CCollectionItemBudget>& budget) { m_charges.SetBudget(budget); }

    // The attribute whose value names an item in the copied messages.
    void SetItemIdAttributeName(const char* name) { m_itemIdName = name != nullptr ? name : ""; }
    // Builds that logged an error, since the factory was made.
    int GetFailedBuildCount() const { return m_failedBuilds; }

private:
    bool BuildItem(int index, const Attributes& attributes, bool preCompile);

    std::vector<ISkinCollectionItem*> m_items;
    ISkinModel* m_parentModel;
    std::unique_ptr<IParsedTemplate> m_content;
    Serialization::CMemDataObject m_parserState;
    Core::CCharString m_itemIdName{"item_id"};
    int m_failedBuilds = 0;
    long m_contentElements = 0;
    CCollectionItemCharges m_charges;
};

} // namespace AppEngine
} // namespace Tavrel

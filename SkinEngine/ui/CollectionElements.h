#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The ends of the COLLECTION and FOREACH elements: the content the model
// recorded becomes the item factory of the collection, built later into the
// place where the element stands with the style it inherits. The factories
// that queue on this handler set are told to forget it when the skin ends.
class CCollectionElements : public CSkinUIElementFamily
{
public:
    explicit CCollectionElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;
    // Only a skin that ended told its collections to forget this handler
    // set; the collections of any other may be gone already.
    void ClearElementContext() override { m_rootListItemFactories.clear(); }
    void OnSkinEnd() override { ForgetRootOpenListOfCollections(); }

private:
    // The end of a COLLECTION or FOREACH: the recorded content, where the
    // element stands and the reader's paths become the item factory, which
    // the pending collection of that kind takes.
    bool OnCollectionEnd();
    bool OnForEachEnd();
    // None when nothing was recorded. Its open list is the current one.
    CSkinUICollectionItemFactory* CreateCollectionItemFactory();
    // Remembers a taken factory whose open list is this handler set.
    void KeepCollectionItemFactory(CSkinUICollectionItemFactory* factory);
    // At the end of the skin: the factories tied to this handler set forget
    // it, since it does not outlive the load.
    void ForgetRootOpenListOfCollections();

    std::vector<CSkinUICollectionItemFactory*> m_rootListItemFactories;
};

} // namespace AppEngine
} // namespace Tavrel

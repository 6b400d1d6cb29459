#include "SkinEngine/ui/CollectionElements.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "SkinEngine/ui/SkinUIItemKit.h"

#include <algorithm>
#include <memory>

namespace Tavrel {
namespace AppEngine {

namespace {

// The kit an item factory builds its items with lives as long as the
// factory: the items are built and removed long after the handler set that
// declared the collection is gone.
struct CKitHolder
{
    explicit CKitHolder(GUI::CResourcesManager* resources) : kit(resources) {}
    CSkinUIItemKit kit;
};

class COwnKitItemFactory : private CKitHolder, public CSkinUICollectionItemFactory
{
public:
    COwnKitItemFactory(GUI::CResourcesManager* resources, ISkinUI& skin, IParsedTemplate* content,
                       const AppEngine::CHandlerState& state, const CSkinParser::CPublicState& parserState)
        : CKitHolder(resources), CSkinUICollectionItemFactory(kit, skin, content, nullptr, state, parserState)
    {
    }
    CSkinUIItemKit& GetKit() { return kit; }
};

} // namespace

void CCollectionElements::RegisterElementHandlers()
{
    // The start handlers are the model's: they make the collection object
    // and record the content, so that nothing inside runs now.
    AddEnd("COLLECTION", &CCollectionElements::OnCollectionEnd);
    AddEnd("FOREACH", &CCollectionElements::OnForEachEnd);
}

CSkinUICollectionItemFactory* CCollectionElements::CreateCollectionItemFactory()
{
    std::unique_ptr<IParsedTemplate> content(m_handler.GetParser().StopContentRecording(nullptr));
    if (content == nullptr)
        return nullptr;
    // Each item starts where the collection stands, with its style.
    AppEngine::CHandlerState state;
    state.cell = m_handler.GetCurrentLayoutCell();
    state.rest = std::make_shared<const CSkinUIElementsHandler::CHandlerState>(m_handler.CaptureCurrentContext());
    std::unique_ptr<CSkinParser::CPublicState> parserState(
        m_handler.GetParser().CreatePublicState(CSkinParser::kStatePaths));
    ISkinUI& skin = m_handler.GetParentSkin() != nullptr ? *m_handler.GetParentSkin() : m_handler.GetSkin();
    auto* factory = new COwnKitItemFactory(m_handler.GetResources(), skin, content.release(), state, *parserState);
    // The items know the custom widget elements this handler set knows.
    m_handler.ShareCustomWidgets(factory->GetKit());
    factory->SetWidgetOpenList(&m_handler.GetCurrentOpenList());
    return factory;
}

bool CCollectionElements::OnCollectionEnd()
{
    CSkinUICollectionItemFactory* factory = CreateCollectionItemFactory();
    if (factory != nullptr && m_handler.GetModelFactory().SetPendingCollectionItemFactory(factory))
        KeepCollectionItemFactory(factory);
    return true;
}

bool CCollectionElements::OnForEachEnd()
{
    CSkinUICollectionItemFactory* factory = CreateCollectionItemFactory();
    if (factory != nullptr && m_handler.GetModelFactory().SetPendingForEachItemFactory(factory))
        KeepCollectionItemFactory(factory);
    return true;
}

void CCollectionElements::KeepCollectionItemFactory(CSkinUICollectionItemFactory* factory)
{
    // Only a factory tied to this handler set must forget it when the skin
    // ends; the others queue on their window's controller, which the skin
    // keeps.
    if (factory->GetWidgetOpenList() == &m_handler)
        m_rootListItemFactories.push_back(factory);
}

void CCollectionElements::ForgetRootOpenListOfCollections()
{
    // Items built from now on queue on their own handler set.
    for (CSkinUICollectionItemFactory* factory : m_rootListItemFactories)
        factory->SetWidgetOpenList(nullptr);
    m_rootListItemFactories.clear();
}

} // namespace AppEngine
} // namespace Tavrel

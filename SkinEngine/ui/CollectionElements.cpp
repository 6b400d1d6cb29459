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

void CSkinUIElementsHandler::RegisterCollectionElementHandlers()
{
    // The start handlers are the model's: they make the collection object
    // and record the content, so that nothing inside runs now.
    AddEnd("COLLECTION", &CSkinUIElementsHandler::OnCollectionEnd);
    AddEnd("FOREACH", &CSkinUIElementsHandler::OnForEachEnd);
    RegisterSystemControlElementHandlers();
}

CSkinUICollectionItemFactory* CSkinUIElementsHandler::CreateCollectionItemFactory()
{
    std::unique_ptr<IParsedTemplate> content(m_parser->StopContentRecording(nullptr));
    if (content == nullptr)
        return nullptr;
    // Each item starts where the collection stands, with its style.
    AppEngine::CHandlerState state;
    state.cell = GetCurrentLayoutCell();
    state.rest = std::make_shared<const CHandlerState>(CaptureCurrentContext());
    std::unique_ptr<CSkinParser::CPublicState> parserState(m_parser->CreatePublicState(CSkinParser::kStatePaths));
    ISkinUI& skin = m_parentSkin != nullptr ? *m_parentSkin : *m_skin;
    auto* factory = new COwnKitItemFactory(m_resources, skin, content.release(), state, *parserState);
    // The items know the custom widget elements this handler set knows.
    ShareCustomWidgets(factory->GetKit());
    factory->SetWidgetOpenList(&GetCurrentOpenList());
    return factory;
}

bool CSkinUIElementsHandler::OnCollectionEnd()
{
    CSkinUICollectionItemFactory* factory = CreateCollectionItemFactory();
    if (factory != nullptr && m_modelFactory.SetPendingCollectionItemFactory(factory))
        KeepCollectionItemFactory(factory);
    return true;
}

bool CSkinUIElementsHandler::OnForEachEnd()
{
    CSkinUICollectionItemFactory* factory = CreateCollectionItemFactory();
    if (factory != nullptr && m_modelFactory.SetPendingForEachItemFactory(factory))
        KeepCollectionItemFactory(factory);
    return true;
}

void CSkinUIElementsHandler::KeepCollectionItemFactory(CSkinUICollectionItemFactory* factory)
{
    // Only a factory tied to this handler set must forget it when the skin
    // ends; the others queue on their window's controller, which the skin
    // keeps.
    if (factory->GetWidgetOpenList() == this)
        m_rootListItemFactories.push_back(factory);
}

void CSkinUIElementsHandler::ForgetRootOpenListOfCollections()
{
    // Items built from now on queue on their own handler set.
    for (CSkinUICollectionItemFactory* factory : m_rootListItemFactories)
        factory->SetWidgetOpenList(nullptr);
    m_rootListItemFactories.clear();
}

} // namespace AppEngine
} // namespace Tavrel

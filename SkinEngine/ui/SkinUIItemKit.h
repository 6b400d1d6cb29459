#pragma once

// The pieces of one item of a skin collection: a skin of its own on the
// enclosing skin's timer provider and thread invoker, and a UI element
// handler set building into it with the enclosing skin as parent skin,
// knowing the host's custom widget elements.
//
// GUI thread only; nothing is locked.

#include "SkinEngine/model/UICollectionItems.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tavrel {
namespace GUI {
class CResourcesManager;
} // namespace GUI

namespace AppEngine {

class ICustomWidgetFactory;

class CSkinUIItemKit : public virtual ISkinUIItemKit
{
public:
    // Null: the process's resources manager.
    explicit CSkinUIItemKit(GUI::CResourcesManager* resources = nullptr) : m_resources(resources) {}

    // Known to every handler set made from now on; the factory is not owned
    // and must outlive them.
    void AddCustomWidget(const char* name, ICustomWidgetFactory* factory);
    // Known to every handler set made from now on, the kit sharing the
    // factory.
    void AddCustomWidget(const char* name, std::shared_ptr<ICustomWidgetFactory> factory);

    ISkinUIItemSkin* CreateItemSkin(ISkinUI& enclosing) override;
    ISkinUIItemHandler* CreateHandler(Core::IMessageLog* log, CSkinParser& parser, ISkinUIItemSkin& item,
                                      void* uiHost, ISkinUI& enclosing) override;
    // The skin-loading report, warnings included.
    void ShowReport(CoreUtilities::CMemMessageLog& log) override;

private:
    GUI::CResourcesManager* m_resources;
    std::vector<std::pair<std::string, std::shared_ptr<ICustomWidgetFactory>>> m_customWidgets;
};

} // namespace AppEngine
} // namespace Tavrel

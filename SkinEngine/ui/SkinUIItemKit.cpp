/*
 * Builds, for one item of a skin collection, the skin and the handler set that fills it. The kit
 * keeps a list of named custom widget factories and registers it with each handler set as that set
 * is made, so a factory added later does not reach sets that already exist.
 */
#include "SkinEngine/ui/SkinUIItemKit.h"

#include "SkinEngine/reader/SkinLoadingReport.h"
#include "SkinEngine/ui/SkinData.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

void CSkinUIItemKit::AddCustomWidget(const char* name, ICustomWidgetFactory* factory)
{
    // The empty deleter lets a factory the kit does not own sit in the same list as shared ones.
    AddCustomWidget(name, std::shared_ptr<ICustomWidgetFactory>(factory, [](ICustomWidgetFactory*) {}));
}

void CSkinUIItemKit::AddCustomWidget(const char* name, std::shared_ptr<ICustomWidgetFactory> factory)
{
    // A null name is stored as an empty string, since std::string must not be built from null.
    m_customWidgets.emplace_back(name != nullptr ? name : "", std::move(factory));
}

ISkinUIItemSkin* CSkinUIItemKit::CreateItemSkin(ISkinUI& enclosing)
{
    const ISkinModel& model = enclosing.GetSkinModel();
    return new CGUISkinData(model.GetTimerProvider(), model.GetThreadInvoker(), nullptr);
}

ISkinUIItemHandler* CSkinUIItemKit::CreateHandler(Core::IMessageLog* log, CSkinParser& parser, ISkinUIItemSkin& item,
                                                  void*, ISkinUI& enclosing)
{
    CSkinUIElementsHandler* handler = new CSkinUIElementsHandler(log, &parser, &item, m_resources, &enclosing);
    for (const auto& element : m_customWidgets)
        handler->RegisterCustomWidget(element.first.c_str(), element.second);
    handler->RegisterElementHandlers();
    return handler;
}

void CSkinUIItemKit::ShowReport(CoreUtilities::CMemMessageLog& log)
{
    ShowSkinLoadingReport(log, nullptr, true, false, nullptr);
}

} // namespace AppEngine
} // namespace Tavrel

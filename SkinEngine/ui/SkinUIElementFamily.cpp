#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

CSkinParser& CSkinUIElementFamily::Parser() { return m_handler.GetParser(); }

void CSkinUIElementFamily::AddWidgetEnd(const char* name)
{
    Parser().AddElementEndHandler(name, new Core::TReturnCommand<CSkinUIElementsHandler, bool>(
                                            &m_handler, &CSkinUIElementsHandler::OnWidgetEnd));
}

} // namespace AppEngine
} // namespace Tavrel

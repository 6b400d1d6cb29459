#include "foundation/core/EventProviderMux.h"

namespace Tavrel {
namespace CoreUtilities {

CEventProviderMux::CEventProviderMux(Core::IEventProvider& source1, Core::IEventProvider& source2)
    : m_notifyCommand(static_cast<Core::INotify*>(this), &Core::INotify::Notify),
      m_source1Connection(source1, m_notifyCommand),
      m_source2Connection(source2, m_notifyCommand)
{
}

CEventProviderMux::~CEventProviderMux() = default;

} // namespace CoreUtilities
} // namespace Tavrel

/*
 * Ties a command's connection to an object's lifetime: construction connects, destruction
 * disconnects.
 */
#include "foundation/core/CallbackHelper.h"

namespace Tavrel {
namespace CoreUtilities {

CCallbackHelper::CCallbackHelper(Core::IEventProvider* provider, Core::ICommand* command)
    : m_provider(provider), m_command(command)
{
    if (m_provider != nullptr && m_command != nullptr)
        m_provider->Connect(m_command);
}

CCallbackHelper::CCallbackHelper(Core::IEventProvider& provider, Core::ICommand& command)
    : CCallbackHelper(&provider, &command)
{
}

CCallbackHelper::~CCallbackHelper()
{
    // The same null test as at construction, so a helper given a null on either side does nothing
    // at both ends.
    if (m_provider != nullptr && m_command != nullptr)
        m_provider->DisconnectAll(m_command);
}

} // namespace CoreUtilities
} // namespace Tavrel

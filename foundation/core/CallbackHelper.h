#pragma once

// A scoped connection: connects a command to a provider for the lifetime of
// the helper. The provider must outlive the helper; neither is owned.

#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace CoreUtilities {

class CCallbackHelper
{
public:
    CCallbackHelper(Core::IEventProvider* provider, Core::ICommand* command);
    CCallbackHelper(Core::IEventProvider& provider, Core::ICommand& command);
    CCallbackHelper(const CCallbackHelper&) = delete;
    CCallbackHelper& operator=(const CCallbackHelper&) = delete;
    // Removes every connection of the command from the provider.
    virtual ~CCallbackHelper();

private:
    Core::IEventProvider* m_provider;
    Core::ICommand* m_command;
};

} // namespace CoreUtilities
} // namespace Tavrel

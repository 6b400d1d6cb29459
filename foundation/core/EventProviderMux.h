#pragma once

// Providers that merge two sources: whenever either source notifies, the mux
// notifies its own listeners (with the argument passed on unchanged for the
// one-argument variant). Both sources must outlive the mux.

#include "foundation/core/CallbackHelper.h"
#include "foundation/core/EventProvider.h"

namespace Tavrel {
namespace CoreUtilities {

class CEventProviderMux : public Core::CEventProvider
{
public:
    CEventProviderMux(Core::IEventProvider& source1, Core::IEventProvider& source2);
    CEventProviderMux(const CEventProviderMux&) = delete;
    CEventProviderMux& operator=(const CEventProviderMux&) = delete;
    // Disconnects from both sources, then tears the provider down.
    ~CEventProviderMux() override;

private:
    Core::TConstCommand<Core::INotify> m_notifyCommand;
    CCallbackHelper m_source1Connection;
    CCallbackHelper m_source2Connection;
};

template <class A>
class TArgEventProviderMux : public Core::TArgEventProvider<A>
{
public:
    TArgEventProviderMux(Core::TIArgEventProvider<A>& source1, Core::TIArgEventProvider<A>& source2)
        : m_notifyCommand(static_cast<Core::TIArgNotify<A>*>(this), &Core::TIArgNotify<A>::Notify),
          m_source1(&source1),
          m_source2(&source2)
    {
        m_source1->Connect(&m_notifyCommand);
        m_source2->Connect(&m_notifyCommand);
    }

    TArgEventProviderMux(const TArgEventProviderMux&) = delete;
    TArgEventProviderMux& operator=(const TArgEventProviderMux&) = delete;

    ~TArgEventProviderMux() override
    {
        m_source2->DisconnectAll(&m_notifyCommand);
        m_source1->DisconnectAll(&m_notifyCommand);
    }

private:
    Core::TConstArgCommand<Core::TIArgNotify<A>, A> m_notifyCommand;
    Core::TIArgEventProvider<A>* m_source1;
    Core::TIArgEventProvider<A>* m_source2;
};

} // namespace CoreUtilities
} // namespace Tavrel

#pragma once

#include <boost/unordered_map.hpp>

#include "foundation/system/CriticalSection.h"

namespace Tavrel {
namespace GUI {
namespace OSX {

// The adapters made for foreign native objects (views, windows), by native
// handle. Adapters are made and dropped on the GUI thread but looked up from
// anywhere, hence the lock.
template <class TAdapter>
class TAdapterMap
{
public:
    void Record(void* native, TAdapter* adapter)
    {
        Core::CAutoLock guard(m_lock);
        m_adapters[native] = adapter;
    }

    // Forgets the entry only while it is still this adapter's.
    void Forget(void* native, TAdapter* adapter)
    {
        Core::CAutoLock guard(m_lock);
        auto found = m_adapters.find(native);
        if (found != m_adapters.end() && found->second == adapter)
            m_adapters.erase(found);
    }

    TAdapter* Find(void* native)
    {
        Core::CAutoLock guard(m_lock);
        auto found = m_adapters.find(native);
        return found != m_adapters.end() ? found->second : nullptr;
    }

    int GetCount()
    {
        Core::CAutoLock guard(m_lock);
        return static_cast<int>(m_adapters.size());
    }

private:
    System::CCriticalSection m_lock;
    boost::unordered_map<void*, TAdapter*> m_adapters;
};

} // namespace OSX
} // namespace GUI
} // namespace Tavrel

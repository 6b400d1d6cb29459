#pragma once

// Collections of the data model: a counted set of items that a user interface repeats
// (its items are built from recorded content). The read-only side tells the
// count and announces its changes; the writable side sets it.

#include "foundation/containers/Containers.h"
#include "foundation/core/Disconnect.h"
#include "foundation/core/EventProvider.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace DataModel {

class IConstCollection : public virtual Containers::IConstCount, public virtual Core::IDisconnect
{
public:
    // Notified with the new count before the items change.
    virtual Core::TIArgEventProvider<int>& GetCountChangingEvent() const = 0;
    // Notified after the items changed.
    virtual Core::IEventProvider& GetCountChangedEvent() const = 0;
    // Builds the item that scripts are compiled against before any real item
    // exists; false when building it failed.
    virtual bool PreCompile() = 0;
};

class ICollection : public virtual IConstCollection, public virtual Containers::ICount
{
};

} // namespace DataModel
} // namespace Tavrel

#pragma once

// Proxies: objects that mirror a capture object living on another thread.
// The proxy answers with a cached copy of the source's value and capture
// state and takes the source's changes over when it is told to (on its timer
// or by its owner), firing its own events on that thread.

#include "datamodel/capture/CaptureObject.h"
#include "foundation/core/RefreshTime.h"

namespace Tavrel {
namespace DataModel {

class IProxyValueUpdate
{
public:
    // Takes the source's value over (when there is something to take).
    virtual void UpdateValue() = 0;
    // Switches the taking over of values on and off.
    virtual void EnableUpdate(bool enable) = 0;
    virtual ~IProxyValueUpdate() = default;
};

// A read-only mirror of an Object.
template <class Object>
class TIConstCaptureObjectProxy : public virtual Object, public virtual IProxyValueUpdate
{
};

// A read-only mirror refreshed on a timer.
template <class Object>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<Object>,
                                       public virtual Core::IRefreshTime
{
};

// A writable mirror: writes and gestures go to the source.
template <class ConstObject, class Object>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<ConstObject>, public virtual Object
{
};

// A writable mirror refreshed on a timer.
template <class ConstObject, class Object>
class TICaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<ConstObject>,
                                  public virtual TICaptureObjectProxy<ConstObject, Object>
{
};

} // namespace DataModel
} // namespace Tavrel

#pragma once

// Capture objects that adapt or derive from other model objects, and can be
// told to let go of them: the capture interfaces plus IDisconnect. The model
// keeps such objects through these interfaces, so that it can detach them
// from their sources before either side goes away.

#include "datamodel/capture/CaptureObject.h"
#include "foundation/core/Disconnect.h"

namespace Tavrel {
namespace DataModel {

// A read-only capture object that follows other objects. No state and no
// operations of its own: Disconnect is the implementer's.
template <class T, class Info>
class TIConstCaptureObjectWrapper : public virtual Core::IDisconnect, public virtual TIConstCaptureObject<T, Info>
{
public:
    ~TIConstCaptureObjectWrapper() override = default;
};

// The writable form.
template <class T, class Info>
class TICaptureObjectWrapper : public virtual TIConstCaptureObjectWrapper<T, Info>,
                               public virtual TICaptureObject<T, Info>
{
public:
    ~TICaptureObjectWrapper() override = default;
};

} // namespace DataModel
} // namespace Tavrel

#pragma once

// Capture-object wrappers: capture objects that adapt another object (a
// description, a property, a script value) and can be told to let go of it.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/links/Disconnect.h"

namespace Tavrel {
namespace DataModel {

// A read-only capture object that adapts another object; Disconnect detaches
// it from what it adapts.
template <class T, class Info>
class TIConstCaptureObjectWrapper : public virtual Core::IDisconnect, public virtual TIConstCaptureObject<T, Info>
{
};

// The writable form.
template <class T, class Info>
class TICaptureObjectWrapper : public virtual TIConstCaptureObjectWrapper<T, Info>,
                               public virtual TICaptureObject<T, Info>
{
};

} // namespace DataModel
} // namespace Tavrel

#pragma once

// Capture objects: an observable value together with its description and its
// edit gesture. Everything that edits or watches a model value (controls,
// links, viewers, scripts) reaches it through these interfaces.
//
// Rules every implementation keeps:
//  - BeginCapture on a captured object and EndCapture on a released one do
//    nothing: gestures are neither counted nor nested.
//  - Gestures never change the value, and the value can be set whether or not
//    the object is captured.
//  - The new value or state is stored before its event fires, so listeners
//    read the new state; listeners run synchronously in the caller's thread.
//  - GetValue of an object-valued kind (curve, surface, custom property) or of
//    a string returns the capture object's own object or buffer; it stays
//    valid until the next SetValue or until the capture object is released.
//  - Both GetInfo accessors return the same, embedded description.
//
// The kinds and their run-time type names (writable / read-only):
//   parameter        double                        IConstParamInfo
//                    "ICaptureParam" / "IConstCaptureParam"
//   string           char const*                   IConstStringInfo
//                    "ICaptureString" / "IConstCaptureString"
//   curve            Math::IFunction const&        IConstCurveInfo
//                    "ICaptureCurve" / "IConstCaptureCurve"
//   surface          Math::IBinaryFunction const&  IConstSurfaceInfo
//                    "ICaptureSurface" / "IConstCaptureSurface"
//   custom property  IDynamicPropertyValue const&  IConstCustomPropertyInfo
//                    "ICaptureCustomProperty" / "IConstCaptureCustomProperty"
// Their descriptors (and their interface identifiers) are the shared ones of
// foundation/runtime/SharedTypeInfo.h. A text without description
// (TICaptureValue<char const*>) has no type name of its own.

#include "foundation/core/Capture.h"
#include "foundation/core/Value.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace DataModel {

// A read-only value with an edit gesture.
template <class T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture
{
};

// A writable value with an edit gesture.
template <class T>
class TICaptureValue : public virtual Core::TIValue<T>,
                       public virtual TIConstCaptureValue<T>,
                       public virtual Core::ICapture
{
};

// A read-only capture object: a value, its gesture and its description.
template <class T, class Info>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T>
{
public:
    typedef Info InfoType;

    // Both accessors return the same description object; a proxy forwards
    // both to its source.
    virtual const Info& GetInfo() const = 0;
    virtual const Info& GetInfo() = 0;
};

// A writable capture object.
template <class T, class Info>
class TICaptureObject : public virtual TIConstCaptureObject<T, Info>, public virtual TICaptureValue<T>
{
};

// The kinds, under the names the rest of the system uses for them.
typedef Runtime::SharedTypes::ICaptureParam ICaptureParam;
typedef Runtime::SharedTypes::IConstCaptureParam IConstCaptureParam;
typedef Runtime::SharedTypes::ICaptureString ICaptureString;
typedef Runtime::SharedTypes::IConstCaptureString IConstCaptureString;
typedef Runtime::SharedTypes::ICaptureCurve ICaptureCurve;
typedef Runtime::SharedTypes::IConstCaptureCurve IConstCaptureCurve;
typedef Runtime::SharedTypes::ICaptureSurface ICaptureSurface;
typedef Runtime::SharedTypes::IConstCaptureSurface IConstCaptureSurface;
typedef Runtime::SharedTypes::ICaptureCustomProperty ICaptureCustomProperty;
typedef Runtime::SharedTypes::IConstCaptureCustomProperty IConstCaptureCustomProperty;
// A text value without description.
typedef TICaptureValue<char const*> ICaptureText;
typedef TIConstCaptureValue<char const*> IConstCaptureText;

namespace Detail {

// The edit gesture as every capture object keeps it: the flag is stored
// before the event fires, and a second begin or an unmatched end is ignored.
inline void BeginGesture(bool& captured, Core::INotify& beginEvent)
{
    if (captured)
        return;
    captured = true;
    beginEvent.Notify();
}

inline void EndGesture(bool& captured, Core::INotify& endEvent)
{
    if (!captured)
        return;
    captured = false;
    endEvent.Notify();
}

} // namespace Detail

} // namespace DataModel
} // namespace Tavrel

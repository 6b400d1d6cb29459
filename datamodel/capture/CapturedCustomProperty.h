#pragma once

// Custom-property objects: a capture object whose value is a dynamic property
// value. One made without a value holds a new, owned empty value.

#include "datamodel/capture/CapturedObjectValue.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/DynamicPropertyValue.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace Detail {
// A new empty property value.
IDynamicPropertyValue* CreateDefaultCustomPropertyValue();
} // namespace Detail

// The read-only custom-property object.
class CConstCaptureCustomProperty
    : public Detail::TConstCaptureObjectValue<IDynamicPropertyValue, IConstCustomPropertyInfo, CCustomPropertyInfo,
                                              &Detail::CreateDefaultCustomPropertyValue>
{
public:
    // A null value gives a new empty value, owned; a value given with `owned`
    // clear stays the caller's.
    explicit CConstCaptureCustomProperty(const IDynamicPropertyValue* value = nullptr, bool owned = true);
    ~CConstCaptureCustomProperty() override;
};

// The writable custom-property object; starts with an empty value.
class CCaptureCustomProperty
    : public Detail::TCaptureObjectValue<CConstCaptureCustomProperty, IDynamicPropertyValue,
                                         IConstCustomPropertyInfo>
{
public:
    CCaptureCustomProperty();
    ~CCaptureCustomProperty() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

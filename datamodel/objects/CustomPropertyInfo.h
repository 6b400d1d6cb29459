#pragma once

// The description of a custom property: a name, a comment, the default value
// that a new custom property takes (as a clone) and an optional callback run
// on every value created for the property.

#include "datamodel/objects/DynamicPropertyValue.h"
#include "datamodel/objects/ObjectInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/Connect.h"
#include "foundation/runtime/SharedTypeInfo.h"

// A callback that is connected to a description and then run on every value
// created for it, so that the value can be prepared before it is used.
template <class TValue, class TInfo>
class IPostCreateCallBack : public virtual Tavrel::Core::TIArgCommand<TValue>,
                            public virtual Tavrel::Core::TIConnect<TInfo const>
{
public:
    // A new copy owned by the caller; a description that is copied keeps its
    // own copy of the callback.
    virtual IPostCreateCallBack* Duplicate() const = 0;
};

namespace Tavrel {
namespace DataModel {
namespace Objects {

class IConstCustomPropertyInfo;

typedef ::IPostCreateCallBack<IDynamicPropertyValue*, IConstCustomPropertyInfo> CCustomPropertyPostCreateCallBack;

// Read side of a custom-property description.
class IConstCustomPropertyInfo : public virtual IConstObjectInfo
{
public:
    // The default value; never null.
    virtual const IDynamicPropertyValue& GetDefaultValue() const = 0;
    // The post-create callback, or null.
    virtual CCustomPropertyPostCreateCallBack* GetPostCreateCallback() const = 0;
};

class CCustomPropertyInfo : public CObjectInfo, public virtual IConstCustomPropertyInfo
{
public:
    // Name and comment from the arguments (null gives the empty text); the
    // default value a new empty value; the callback, when given, duplicated
    // and the duplicate owned.
    explicit CCustomPropertyInfo(const char* name = nullptr, const char* comment = nullptr,
                                 const CCustomPropertyPostCreateCallBack* callback = nullptr);
    // Name and comment of the other; a clone of its default value; a
    // duplicate of its callback, or null. Listeners are not copied and nothing
    // fires.
    CCustomPropertyInfo(const CCustomPropertyInfo& other);
    explicit CCustomPropertyInfo(const IConstCustomPropertyInfo& other);
    // Releases the default value and the callback.
    ~CCustomPropertyInfo() override;

    // The object-info copy (name and comment only) stays reachable.
    using CObjectInfo::operator=;
    // Both are CopyFrom.
    CCustomPropertyInfo& operator=(const CCustomPropertyInfo& other);
    CCustomPropertyInfo& operator=(const IConstCustomPropertyInfo& other);

    const IDynamicPropertyValue& GetDefaultValue() const override;
    CCustomPropertyPostCreateCallBack* GetPostCreateCallback() const override;

    using CObjectInfo::CopyFrom;
    // Copies name and comment without firing, then clones of the other's
    // default value and callback, then fires the change event once. Copying
    // a description onto itself leaves it unchanged.
    void CopyFrom(const IConstCustomPropertyInfo& other);
    void CopyFrom(const CCustomPropertyInfo& other);

    // Stores a clone of `value` in place of the old default value and fires
    // the change event.
    void SetDefaultValue(const IDynamicPropertyValue& value);
    // Stores a duplicate of `callback` (null when none) in place of the old
    // callback and fires the change event.
    void SetPostCreateCallback(const CCustomPropertyPostCreateCallBack* callback);

private:
    // Never null.
    IDynamicPropertyValue* m_defaultValue;
    CCustomPropertyPostCreateCallBack* m_postCreateCallback;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

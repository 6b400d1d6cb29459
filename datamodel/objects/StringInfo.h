#pragma once

// The description of a string object: a name, a comment and the text a new
// string takes when nothing else is known (the default text).

#include "datamodel/objects/ObjectInfo.h"
#include "foundation/core/CharString.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

// Read side of a string description.
class IConstStringInfo : public virtual IConstObjectInfo
{
public:
    // The default text; never null (the empty text when there is none).
    virtual const char* GetDefaultValue() const = 0;
};

// A string description. Filters keep their input and output strings in
// vectors of these; a growing vector copies elements by assignment, which
// copies the default text too.
class CStringInfo : public CObjectInfo, public virtual IConstStringInfo
{
public:
    // Empty name, comment and default text; no listeners.
    CStringInfo();
    // Takes only the name and comment of `other`, without firing; the default
    // text starts empty even when `other` is a string description (CopyFrom
    // takes it).
    explicit CStringInfo(const IConstObjectInfo& other);
    CStringInfo(const CStringInfo& other);
    ~CStringInfo() override;

    // The object-info copy (name and comment only) stays reachable.
    using CObjectInfo::operator=;
    // Copies name, comment and default text; fires the change event once.
    CStringInfo& operator=(const CStringInfo& other);
    CStringInfo& operator=(const IConstStringInfo& other);

    const char* GetDefaultValue() const override;

    // Replaces the default text (null empties it), then fires the change
    // event, also when the text is unchanged.
    void SetDefaultValue(const char* text);

    // The object-info copy (name and comment, one event) stays reachable.
    using CObjectInfo::CopyFrom;
    // Copies name and comment without firing, then the default text, then
    // fires the change event once. Copying a description onto itself leaves
    // it unchanged (and still fires once).
    void CopyFrom(const IConstStringInfo& other);
    void CopyFrom(const CStringInfo& other);

private:
    Core::CCharString m_defaultValue;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

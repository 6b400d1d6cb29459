#pragma once

// The description of a surface object: a name, a comment, a parameter
// description for each axis (x and y for the two inputs, z for the value) and
// an optional default function that a new surface takes as its value.
//
// The description is observable: its change event fires on every change of
// its texts and on every change inside one of its axis descriptions.

#include "datamodel/objects/FunctionInfo.h"
#include "datamodel/objects/ObjectInfo.h"
#include "datamodel/objects/ParamInfo.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "math/Constants.h"
#include "math/Function.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

// Read side of a surface description.
class IConstSurfaceInfo : public virtual IConstObjectInfo
{
public:
    // Each axis description; both accessors of an axis return the same object.
    virtual const IConstParamInfo& GetXInfo() const = 0;
    virtual const IConstParamInfo& GetXInfo() = 0;
    virtual const IConstParamInfo& GetYInfo() const = 0;
    virtual const IConstParamInfo& GetYInfo() = 0;
    virtual const IConstParamInfo& GetZInfo() const = 0;
    virtual const IConstParamInfo& GetZInfo() = 0;
    // The default function; always present. When the description has none of
    // its own this is a constant function at the z-axis default, built on
    // demand and rebuilt after every axis change.
    virtual const Math::IBinaryFunction& GetDefaultFunction() const = 0;
};

class CSurfaceInfo : public TFunctionInfo<IConstSurfaceInfo, Math::IBinaryFunction, Math::CConstantBinaryFunction, 3>
{
    typedef TFunctionInfo<IConstSurfaceInfo, Math::IBinaryFunction, Math::CConstantBinaryFunction, 3> Base;

public:
    // Real axes over [0, 0] with default 0 and empty texts; no default
    // function. Null texts are kept as null.
    explicit CSurfaceInfo(const char* name = nullptr, const char* comment = nullptr);
    // Axes copied from the given descriptions; no default function.
    CSurfaceInfo(const char* name, const char* comment, const IConstParamInfo& xInfo, const IConstParamInfo& yInfo,
                 const IConstParamInfo& zInfo);
    // Copies axes and texts, and a clone of the other's own default function
    // when it has one. Listeners are not copied and nothing fires.
    CSurfaceInfo(const CSurfaceInfo& other);
    // Copies axes and texts through the interface and stores a clone of the
    // other's GetDefaultFunction result (its constant function when it has no
    // default function of its own). Nothing fires.
    explicit CSurfaceInfo(const IConstSurfaceInfo& other);
    ~CSurfaceInfo() override;

    // Both are CopyFrom.
    CSurfaceInfo& operator=(const CSurfaceInfo& other);
    CSurfaceInfo& operator=(const IConstSurfaceInfo& other);

    // IConstObjectInfo (GetName, GetComment, GetInfoChangedEvent), the
    // default function and SetName / SetComment: see TFunctionInfo.

    // IConstSurfaceInfo. The non-const accessors hand out the axis
    // descriptions themselves: changing them through their own setters fires
    // this description's change event.
    const IConstParamInfo& GetXInfo() const override;
    CParamInfo& GetXInfo() override;
    const IConstParamInfo& GetYInfo() const override;
    CParamInfo& GetYInfo() override;
    const IConstParamInfo& GetZInfo() const override;
    CParamInfo& GetZInfo() override;

    // Copy `info` into the axis; the change event follows from the axis
    // description's own event (once).
    void SetXInfo(const IConstParamInfo& info);
    void SetYInfo(const IConstParamInfo& info);
    void SetZInfo(const IConstParamInfo& info);
    // Releases the constant function and the old default function and stores
    // a clone of `function`. Fires no event.
    void SetDefaultFunction(const Math::IBinaryFunction& function);
    // Copies the axes and the texts, keeps this description's own default
    // function (or the lack of one), then fires the change event once.
    void CopyFrom(const IConstSurfaceInfo& other);
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

#pragma once

// The description of a curve object: a name, a comment, a parameter
// description for each axis (x, and y for the value) and an optional default
// function that a new curve takes as its value.
//
// The description is observable: its change event fires on every change of
// its own fields and on every change inside one of its axis descriptions.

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

// Read side of a curve description.
class IConstCurveInfo : public virtual IConstObjectInfo
{
public:
    // The x-axis description; both accessors return the same object.
    virtual const IConstParamInfo& GetXInfo() const = 0;
    virtual const IConstParamInfo& GetXInfo() = 0;
    // The y-axis (value) description; both accessors return the same object.
    virtual const IConstParamInfo& GetYInfo() const = 0;
    virtual const IConstParamInfo& GetYInfo() = 0;
    // The default function; always present. When the description has none of
    // its own this is a constant function at the y-axis default, built on
    // demand and rebuilt after every axis change.
    virtual const Math::IFunction& GetDefaultFunction() const = 0;
};

class CCurveInfo : public TFunctionInfo<IConstCurveInfo, Math::IFunction, Math::CConstantFunction, 2>
{
    typedef TFunctionInfo<IConstCurveInfo, Math::IFunction, Math::CConstantFunction, 2> Base;

public:
    // Real axes over [0, 0] with default 0 and empty texts; no default
    // function. Null texts are kept as null.
    explicit CCurveInfo(const char* name = nullptr, const char* comment = nullptr);
    // Axes copied from `xInfo` and `yInfo`; the default function, when given,
    // is stored as a clone.
    CCurveInfo(const char* name, const char* comment, const IConstParamInfo& xInfo, const IConstParamInfo& yInfo,
               const Math::IFunction* defaultFunction = nullptr);
    // Copies axes and texts, and a clone of the other's own default function
    // when it has one (a copy of a description without one has none either).
    // Listeners are not copied and nothing fires.
    CCurveInfo(const CCurveInfo& other);
    // Copies axes and texts through the interface and stores a clone of the
    // other's GetDefaultFunction result (its constant function when it has no
    // default function of its own). Nothing fires.
    explicit CCurveInfo(const IConstCurveInfo& other);
    ~CCurveInfo() override;

    // Both are CopyFrom.
    CCurveInfo& operator=(const CCurveInfo& other);
    CCurveInfo& operator=(const IConstCurveInfo& other);

    // IConstObjectInfo (GetName, GetComment, GetInfoChangedEvent), the
    // default function and SetName / SetComment: see TFunctionInfo.

    // IConstCurveInfo. The non-const accessors hand out the axis descriptions
    // themselves: changing them through their own setters fires this
    // description's change event.
    const IConstParamInfo& GetXInfo() const override;
    CParamInfo& GetXInfo() override;
    const IConstParamInfo& GetYInfo() const override;
    CParamInfo& GetYInfo() override;

    // Copy `info` into the axis; the change event follows from the axis
    // description's own event (once).
    void SetXInfo(const IConstParamInfo& info);
    void SetYInfo(const IConstParamInfo& info);
    // Releases the constant function and the old default function, stores a
    // clone of `function` and fires the change event.
    void SetDefaultFunction(const Math::IFunction& function);
    // Copies axes, texts and a clone of the other's GetDefaultFunction result,
    // then fires the change event once. Copying onto itself is harmless.
    void CopyFrom(const IConstCurveInfo& other);
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

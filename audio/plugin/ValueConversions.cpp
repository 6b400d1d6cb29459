/*
 * Converts both ways between control values and parameter values. Each call first derives a
 * mapping from the description and the setting, then works in mapper positions, where the curve or
 * its inverse is applied. No state is kept between calls.
 */
#include "audio/plugin/ValueConversions.h"

#include "datamodel/objects/ResponseCurves.h"
#include "math/Function.h"

#include <cmath>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

struct CMapping
{
    const Math::IFunction* curve = nullptr;
    const Math::IFunction* inverse = nullptr;
    const DataModel::Objects::IParamPositionMapper* mapper = nullptr;
    double low = 0.0;
    double high = 0.0;
};

CMapping MappingOf(const DataModel::Objects::IConstParamInfo& description, const IMIDICCSetting& setting)
{
    CMapping mapping;
    DataModel::Objects::GetResponseCurveFunctions(static_cast<DataModel::Objects::EParamValueCurve>(setting.GetCurve()),
                                                  mapping.curve, mapping.inverse);
    mapping.mapper = &description.GetPositionMapper();
    mapping.low = mapping.mapper->ValueToPosition(setting.GetMin());
    mapping.high = mapping.mapper->ValueToPosition(setting.GetMax());
    return mapping;
}

} // namespace

double ControlToParamValue(const DataModel::Objects::IConstParamInfo& description, const IMIDICCSetting& setting,
                           double control)
{
    const CMapping mapping = MappingOf(description, setting);
    return mapping.mapper->PositionToValue(mapping.low + (mapping.high - mapping.low) * mapping.curve->Evaluate(control));
}

double ParamValueToControl(const DataModel::Objects::IConstParamInfo& description, const IMIDICCSetting& setting,
                           double value)
{
    const CMapping mapping = MappingOf(description, setting);
    double position = mapping.mapper->ValueToPosition(value) - mapping.low;
    const double range = mapping.high - mapping.low;
    // When low lies above high the range is negative and the division still holds: with low 0.8
    // and high 0.2, a value at position 0.65 gives -0.15 / -0.6 = 0.25.
    if (range < 0.0 || range > 0.0)
        position /= range;
    // The inverse curve receives only 0 to 1, so a position beyond the travel lands on the nearer
    // end: 1.4 becomes 1 and -0.3 becomes 0.
    position = std::isnan(position) ? 1.0 : (position < 1.0 ? position : 1.0);
    position = position > 0.0 ? position : 0.0;
    return mapping.inverse->Evaluate(position);
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

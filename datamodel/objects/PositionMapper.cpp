#include "datamodel/objects/PositionMapper.h"

#include <cmath>

namespace Tavrel {
namespace DataModel {
namespace Objects {

namespace {

// 1 / (maximum - minimum), or 1 for an empty or undefined range.
double LinearFactor(double minimum, double maximum)
{
    const double span = maximum - minimum;
    return span != 0 && !std::isnan(span) ? 1.0 / span : 1.0;
}

double EvaluateOrIdentity(const Math::IFunction* function, double x)
{
    return function != nullptr ? function->Evaluate(x) : x;
}

} // namespace

// ---------------------------------------------------------------------------
// CLinearPositionMapper

CLinearPositionMapper::CLinearPositionMapper(EParamType type, double minimum, double maximum)
    : CPositionMapperRange(type, minimum, maximum)
{
    UpdateFactor();
}

double CLinearPositionMapper::ValueToPosition(double value) const { return (Snap(value) - m_minimum) * m_factor; }

double CLinearPositionMapper::PositionToValue(double position) const
{
    return Snap(m_minimum + (m_maximum - m_minimum) * position);
}

IParamPositionMapper* CLinearPositionMapper::Clone() const { return new CLinearPositionMapper(*this); }

void CLinearPositionMapper::SetMin(double minimum)
{
    m_minimum = minimum;
    UpdateFactor();
}

void CLinearPositionMapper::SetMax(double maximum)
{
    m_maximum = maximum;
    UpdateFactor();
}

void CLinearPositionMapper::UpdateFactor() { m_factor = LinearFactor(m_minimum, m_maximum); }

// ---------------------------------------------------------------------------
// CLogPositionMapper

CLogPositionMapper::CLogPositionMapper(EParamType type, double minimum, double maximum)
    : CPositionMapperRange(type, minimum, maximum)
{
    UpdateFactor();
}

double CLogPositionMapper::ValueToPosition(double value) const
{
    if (m_minimum == 0 || std::isnan(m_minimum))
        return value == m_maximum ? 1.0 : 0.0;
    return m_factor * std::log(Snap(value) / m_minimum);
}

double CLogPositionMapper::PositionToValue(double position) const
{
    return Snap(std::pow(m_minimum, 1.0 - position) * std::pow(m_maximum, position));
}

IParamPositionMapper* CLogPositionMapper::Clone() const { return new CLogPositionMapper(*this); }

void CLogPositionMapper::SetMin(double minimum)
{
    m_minimum = minimum;
    UpdateFactor();
}

void CLogPositionMapper::SetMax(double maximum)
{
    m_maximum = maximum;
    UpdateFactor();
}

void CLogPositionMapper::UpdateFactor()
{
    if (m_minimum == 0 || std::isnan(m_minimum) || m_minimum == m_maximum)
        m_factor = 1.0;
    else
        m_factor = 1.0 / std::log(m_maximum / m_minimum);
}

// ---------------------------------------------------------------------------
// CFunctionPositionMapper

CFunctionPositionMapper::CFunctionPositionMapper(EParamType type, double minimum, double maximum,
                                                 const Math::IFunction* positionFunction,
                                                 const Math::IFunction* valueFunction)
    : CPositionMapperRange(type, minimum, maximum), m_positionFunction(positionFunction, true),
      m_valueFunction(valueFunction, true)
{
    UpdateFactor();
}

double CFunctionPositionMapper::ValueToPosition(double value) const
{
    return EvaluateOrIdentity(m_valueFunction.Get(), (Snap(value) - m_minimum) * m_factor);
}

double CFunctionPositionMapper::PositionToValue(double position) const
{
    return Snap(m_minimum + (m_maximum - m_minimum) * EvaluateOrIdentity(m_positionFunction.Get(), position));
}

IParamPositionMapper* CFunctionPositionMapper::Clone() const { return new CFunctionPositionMapper(*this); }

void CFunctionPositionMapper::SetMin(double minimum)
{
    m_minimum = minimum;
    UpdateFactor();
}

void CFunctionPositionMapper::SetMax(double maximum)
{
    m_maximum = maximum;
    UpdateFactor();
}

void CFunctionPositionMapper::UpdateFactor() { m_factor = LinearFactor(m_minimum, m_maximum); }

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

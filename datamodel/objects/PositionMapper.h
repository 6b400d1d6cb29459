#pragma once

// Position mappers: the strategy that maps a parameter value to a normalised
// position (0 at the minimum, 1 at the maximum) and back. Widgets, host
// automation and MIDI control work in positions; the mapper decides how a
// control's travel spreads over the range. Every value a mapper produces is
// snapped to the parameter type; nothing is clamped.

#include "datamodel/objects/ParamType.h"
#include "math/Function.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

class IParamPositionMapper
{
public:
    // Normalised position of the value; not clamped.
    virtual double ValueToPosition(double value) const = 0;
    // Value at the position, snapped to the type; not clamped to the range.
    virtual double PositionToValue(double position) const = 0;
    // A new, independent copy that the caller owns.
    virtual IParamPositionMapper* Clone() const = 0;
    virtual ~IParamPositionMapper() = default;
};

// Type and range shared by the mappers below. The factor is recomputed by
// each mapper whenever minimum or maximum changes.
class CPositionMapperRange
{
public:
    EParamType GetType() const { return m_type; }
    double GetMin() const { return m_minimum; }
    double GetMax() const { return m_maximum; }

protected:
    CPositionMapperRange(EParamType type, double minimum, double maximum)
        : m_type(type), m_minimum(minimum), m_maximum(maximum)
    {
    }

    double Snap(double value) const { return SnapValueToType(value, m_minimum, m_maximum, m_type); }

    EParamType m_type;
    double m_minimum;
    double m_maximum;
    double m_factor = 1.0;
};

// Spreads the range evenly; the built-in mapper of every parameter
// description.
class CLinearPositionMapper : public virtual IParamPositionMapper, public CPositionMapperRange
{
public:
    CLinearPositionMapper(EParamType type, double minimum, double maximum);
    CLinearPositionMapper(const CLinearPositionMapper& other) = default;
    CLinearPositionMapper& operator=(const CLinearPositionMapper& other) = default;
    ~CLinearPositionMapper() override = default;

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override;

    void SetType(EParamType type) { m_type = type; }
    void SetMin(double minimum);
    void SetMax(double maximum);

private:
    void UpdateFactor();
};

// Equal position steps give equal value ratios (frequencies, times). The
// bounds should have the same sign and a non-zero minimum; a minimum of 0
// maps only the maximum to 1 and everything else to 0.
class CLogPositionMapper : public virtual IParamPositionMapper, public CPositionMapperRange
{
public:
    CLogPositionMapper(EParamType type, double minimum, double maximum);
    CLogPositionMapper(const CLogPositionMapper& other) = default;
    CLogPositionMapper& operator=(const CLogPositionMapper& other) = default;
    ~CLogPositionMapper() override = default;

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override;

    void SetType(EParamType type) { m_type = type; }
    void SetMin(double minimum);
    void SetMax(double maximum);

private:
    void UpdateFactor();
};

// Maps along a pair of functions over the normalised range: the value
// function takes a normalised value (0..1 over the range) to a position, the
// position function takes a position to a normalised value. For the two
// directions to agree, each must be the inverse of the other. A missing
// function maps as the identity.
class CFunctionPositionMapper : public virtual IParamPositionMapper, public CPositionMapperRange
{
public:
    // Takes ownership of both functions.
    CFunctionPositionMapper(EParamType type, double minimum, double maximum, const Math::IFunction* positionFunction,
                            const Math::IFunction* valueFunction);
    // The copy owns clones of both functions.
    CFunctionPositionMapper(const CFunctionPositionMapper& other) = default;
    CFunctionPositionMapper& operator=(const CFunctionPositionMapper& other) = default;
    ~CFunctionPositionMapper() override = default;

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override;

    void SetType(EParamType type) { m_type = type; }
    void SetMin(double minimum);
    void SetMax(double maximum);

    const Math::IFunction* GetPositionFunction() const { return m_positionFunction.Get(); }
    const Math::IFunction* GetValueFunction() const { return m_valueFunction.Get(); }

private:
    void UpdateFactor();

    Math::CFunctionOwnership m_positionFunction;
    Math::CFunctionOwnership m_valueFunction;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel

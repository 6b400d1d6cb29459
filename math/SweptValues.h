#pragma once

// Swept functions: how something changed over time, answered for any moment
// of the recent past.
//
//   CSweptValues           an IFunction of time over a ring of (time, value)
//                          points.
//   CSweptCurvesFunction   an IBinaryFunction over a ring of (time, curve)
//                          points: Evaluate(x, y) is the curve of time x at y.
//
// The time argument is relative to the newest point: 0 (or more) is now, -2
// two time units before the newest point (seconds in this system). Between
// two recorded points the value is interpolated linearly; before the oldest
// point, or with nothing recorded, the default answers.
//
// The ring must be sized before points are added:
//
//   CSweptValues level;
//   level.SetDuration(2.0);
//   level.SetPointsCount(2 * 30);          // duration x refresh rate: 64 slots
//   level.AddValue(now, value);            // on every refresh tick
//   double before = level.Evaluate(-0.5);  // half a second before the newest
//
// Points come in strictly increasing time; a point that does not follow the
// newest one is refused. Once the ring is full each new point overwrites the
// oldest. Times are the caller's: the class reads no clock.
//
// No locking: the owner adds points and its display evaluates on one thread.

#include <cstdint>

#include "foundation/core/DynamicVector.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/Function.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Math {

class CSweptValues : public virtual IFunction
{
public:
    typedef Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier> CDoubleVector;

    CSweptValues();
    CSweptValues(const CSweptValues& other);
    CSweptValues& operator=(const CSweptValues& other);
    ~CSweptValues() override;

    // "version", "values", "times", "currentIndex", "mask", "pointsCount",
    // "duration", "pointsPerSecond", "defaultValue".
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override;
    // The value at time offset x from the newest point.
    double Evaluate(double x) const override;
    IFunction* Clone() const override;
    // A stored ring whose slot counts disagree (values, times, mask + 1, a
    // power of two of at least 2), or whose newest slot or point count lie
    // outside the ring, is not half-loaded: the object becomes an empty ring
    // (it must be sized again) and the read fails.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // Empties and sizes the ring: RoundRingSize(count) slots, values 0,
    // nothing recorded.
    void SetPointsCount(int count);
    // Empties both vectors; the ring must be sized again before use.
    void Clear();
    void SetDuration(double duration) { m_duration = duration; }
    double GetDuration() const { return m_duration; }
    // Moves every stored time so that the newest point's time becomes t.
    void ShiftTimes(double t);

    void SetDefaultValue(double value) { m_defaultValue = value; }
    double GetDefaultValue() const { return m_defaultValue; }
    // Records (time, value); false, with nothing changed, when time does not
    // follow the newest point or the ring has no slots.
    bool AddValue(double time, double value);

    int GetSlotsCount() const { return m_values.GetSize(); }
    int GetMask() const { return m_mask; }
    int GetCurrentIndex() const { return m_currentIndex; }
    int GetPointsCount() const { return m_pointsCount; }
    double GetPointsPerSecond() const { return m_pointsPerSecond; }
    const CDoubleVector& GetValues() const { return m_values; }
    const CDoubleVector& GetTimes() const { return m_times; }

    // count when it is a power of two of at least 2, otherwise 2 raised to
    // the bit length of count (0 gives 1, 1 gives 2, 5 gives 8); a negative
    // count counts as 0, and sizes stop at 2^30.
    static int RoundRingSize(int count);

private:
    void MakeEmptyRing();

    double m_defaultValue;
    CDoubleVector m_values;
    CDoubleVector m_times;
    std::int32_t m_currentIndex;
    std::int32_t m_mask;
    std::int32_t m_pointsCount;
    double m_duration;
    double m_pointsPerSecond;
};

class CSweptCurvesFunction : public virtual IBinaryFunction
{
public:
    typedef Core::TDynamicVector<IFunction*, Core::CStepGrowthStrategy, Core::TMemoryCopier> CCurveVector;
    typedef CSweptValues::CDoubleVector CDoubleVector;

    // Default: a constant 0; an unsized ring.
    CSweptCurvesFunction();
    // Clones the default function and every curve.
    CSweptCurvesFunction(const CSweptCurvesFunction& other);
    CSweptCurvesFunction& operator=(const CSweptCurvesFunction&) = delete;
    // Deletes every curve and the default function.
    ~CSweptCurvesFunction() override;

    // As CSweptValues, the curves and the default function as typed objects.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override;
    // The curve of time offset x at y; a slot without a curve (a stored null
    // entry) reads as the default function.
    double Evaluate(double x, double y) const override;
    IBinaryFunction* Clone() const override;
    // As CSweptValues. A default function stored as null is unreadable: the
    // constant 0 is installed and a full read fails.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    void SetPointsCount(int count);
    void Clear();
    void SetDuration(double duration) { m_duration = duration; }
    double GetDuration() const { return m_duration; }
    void ShiftTimes(double t);

    // Keeps a clone of the function (the current default itself may be
    // passed) and deletes the previous default.
    void SetDefaultFunction(const IFunction& function);
    const IFunction& GetDefaultFunction() const { return *m_default; }
    // Records (time, clone of curve); false, with nothing changed, when time
    // does not follow the newest point or the ring has no slots.
    bool AddCurve(double time, const IFunction& curve);

    int GetSlotsCount() const { return m_curves.GetSize(); }
    int GetMask() const { return m_mask; }
    int GetCurrentIndex() const { return m_currentIndex; }
    int GetPointsCount() const { return m_pointsCount; }
    double GetPointsPerSecond() const { return m_pointsPerSecond; }
    // The curve in a slot (null when none), slot taken AND mask.
    const IFunction* GetCurve(int slot) const;
    const CDoubleVector& GetTimes() const { return m_times; }

private:
    void DeleteCurves();
    void MakeEmptyRing();
    void ResetDefault();
    double EvaluateCurve(int slot, double y) const;

    IFunction* m_default; // owned, never null
    CCurveVector m_curves; // owned; null in slots never written
    CDoubleVector m_times;
    std::int32_t m_currentIndex;
    std::int32_t m_mask;
    std::int32_t m_pointsCount;
    double m_duration;
    double m_pointsPerSecond;
};

} // namespace Math
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Math::CSweptCurvesFunction, "CSweptCurvesFunction", "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}")
TAVREL_TYPE_INFO(Tavrel::Math::CSweptValues, "CSweptValues", "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}")

TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CSweptCurvesFunction, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CSweptValues, Tavrel::Math::IFunction)

#pragma once

// Test doubles shared by the tests of the function composites.

#include "math/Function.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Math {
namespace Testing {

// A curve slope * x + 1 that counts its live instances, so tests see exactly
// which objects a composite deletes. Not registered with the factory.
class CTrackedFunction : public virtual Math::IFunction
{
public:
    CTrackedFunction(int& live, double slope) : m_live(live), m_slope(slope) { ++m_live; }
    ~CTrackedFunction() override { --m_live; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteDouble("slope", m_slope); }
    const char* GetTypeId() const override { return "{5E1A7C2B-9D40-4f3e-8A61-0C2B7D9E4F10}"; }
    double Evaluate(double x) const override { return m_slope * x + 1.0; }
    Math::IFunction* Clone() const override { return new CTrackedFunction(m_live, m_slope); }
    bool DeSerialize(const Serialization::IReadDataStream& stream) override { return stream.ReadDouble("slope", m_slope); }

private:
    int& m_live;
    double m_slope;
};

// Writes a typed object whose class no factory knows.
class CUnknownTypeWriter : public virtual Serialization::ISerialize
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteBool("isNull", false) && stream.WriteString("type", "{00000000-1111-2222-3333-444444444444}");
    }
};

} // namespace Testing
} // namespace Math
} // namespace Tavrel

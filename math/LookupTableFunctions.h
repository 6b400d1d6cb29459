#pragma once

// Lookup tables as functions of the framework.
//
//   TLUTFunction<Table>            an IFunction that reads its table.
//   TCircularLUTFunction<Table>    a table filled as a ring, one value at a
//                                  time, read as a time history that starts
//                                  with the oldest value.
//   TDeprecatedCircularLUTFunction<Table>
//                                  the older circular form (float spline
//                                  table only) that shifts x by a stored
//                                  offset; kept so that old presets load.
//
// Eleven instances are registered with the objects factory under IFunction
// (see the typedefs at the end); they are stored as typed objects and
// re-created by their class GUID.
//
// Writing the ring is the owner's job, on the table's samples, without a
// call into the class:
//
//   table.GetSamples()[ring.GetCurrentIndex()] = value;
//   ring.SetCurrentIndex(ring.GetCurrentIndex() + 1 == ring.GetCount() ? 0 : ring.GetCurrentIndex() + 1);
//
// and, before a display reads it, SetOffset and SetLimit to the current index:
// x = min then reads the oldest value, and positions written after that
// moment read the sample at the write position until the next update.
//
// No class locks; the owner hands copies to other threads.

#include <cstdint>

#include "foundation/containers/Containers.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/Function.h"
#include "math/LookupTable.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Math {

template <class Table>
class TLUTFunction : public virtual IFunction
{
public:
    typedef Table TableType;
    typedef typename Table::SampleType SampleType;

    TLUTFunction() {}
    TLUTFunction(const TLUTFunction& other) : IFunction(), m_table(other.m_table) {}
    TLUTFunction& operator=(const TLUTFunction& other)
    {
        m_table = other.m_table;
        return *this;
    }
    ~TLUTFunction() override {}

    // "table": the table's min, max, valuesCount and values.
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteObject("table", Serialization::TLookupTableSerializer<Table>(m_table));
    }

    const char* GetTypeId() const override { return Runtime::TTypeInfo<TLUTFunction>::TypeId(); }

    double Evaluate(double x) const override { return static_cast<double>(m_table.Lookup(x)); }

    IFunction* Clone() const override { return new TLUTFunction(*this); }

    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        Serialization::TLookupTableDeSerializer<Table> reader(m_table);
        return stream.ReadObject("table", reader);
    }

    Table& GetTable() { return m_table; }
    const Table& GetTable() const { return m_table; }

protected:
    Table m_table;
};

template <class Table>
class TCircularLUTFunction : public virtual IFunction, public virtual Containers::ICount
{
public:
    typedef Table TableType;
    typedef typename Table::SampleType SampleType;
    typedef TLUTFunction<Table> FunctionType;

    TCircularLUTFunction() : m_offset(0), m_currentIndex(0), m_count(0), m_limit(0) {}
    TCircularLUTFunction(const TCircularLUTFunction& other)
        : IFunction(), Containers::IConstCount(), Containers::ICount(), m_function(other.m_function),
          m_offset(other.m_offset), m_currentIndex(other.m_currentIndex), m_count(other.m_count),
          m_limit(other.m_limit)
    {
    }
    TCircularLUTFunction& operator=(const TCircularLUTFunction& other)
    {
        m_function = other.m_function;
        m_offset = other.m_offset;
        m_currentIndex = other.m_currentIndex;
        m_count = other.m_count;
        m_limit = other.m_limit;
        return *this;
    }
    ~TCircularLUTFunction() override {}

    // "function" (an object holding "table"), then "offset", "currentIndex",
    // "count", "limit".
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool result = stream.WriteObject("function", m_function);
        result = stream.WriteInt32("offset", m_offset) && result;
        result = stream.WriteInt32("currentIndex", m_currentIndex) && result;
        result = stream.WriteInt32("count", m_count) && result;
        result = stream.WriteInt32("limit", m_limit) && result;
        return result;
    }

    const char* GetTypeId() const override { return Runtime::TTypeInfo<TCircularLUTFunction>::TypeId(); }

    double Evaluate(double x) const override;

    IFunction* Clone() const override { return new TCircularLUTFunction(*this); }

    // Reads "function" and the four positions (an absent position keeps its
    // value, in a full stream too). True when all five were read, otherwise
    // IsIncremental(). The positions are indices into the ring: a stored ring
    // whose count differs from its table's sample count, or whose positions
    // fall outside [0, count), is refused (false, whatever the kind of stream)
    // and the object keeps what it held before.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    int GetCount() const override { return m_count; }
    // count = n and the table's SetCount(n); positions and samples stay, but a
    // position that a smaller ring no longer holds goes back to 0.
    void SetCount(int count) override;

    FunctionType& GetFunction() { return m_function; }
    const FunctionType& GetFunction() const { return m_function; }
    Table& GetTable() { return m_function.GetTable(); }
    const Table& GetTable() const { return m_function.GetTable(); }

    int GetOffset() const { return m_offset; }
    void SetOffset(int offset) { m_offset = offset; }
    int GetCurrentIndex() const { return m_currentIndex; }
    void SetCurrentIndex(int index) { m_currentIndex = index; }
    int GetLimit() const { return m_limit; }
    void SetLimit(int limit) { m_limit = limit; }

private:
    FunctionType m_function;
    std::int32_t m_offset;
    std::int32_t m_currentIndex;
    std::int32_t m_count;
    std::int32_t m_limit;
};

// The older circular form: x shifted by offsetValue and wrapped once.
template <class Table>
class TDeprecatedCircularLUTFunction : public TLUTFunction<Table>
{
public:
    TDeprecatedCircularLUTFunction() : m_offsetValue(0.0f) {}
    TDeprecatedCircularLUTFunction(const TDeprecatedCircularLUTFunction& other)
        : IFunction(), TLUTFunction<Table>(other), m_offsetValue(other.m_offsetValue)
    {
    }
    TDeprecatedCircularLUTFunction& operator=(const TDeprecatedCircularLUTFunction& other)
    {
        TLUTFunction<Table>::operator=(other);
        m_offsetValue = other.m_offsetValue;
        return *this;
    }
    ~TDeprecatedCircularLUTFunction() override {}

    // "table" and "offsetValue".
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool result = stream.WriteObject("table", Serialization::TLookupTableSerializer<Table>(this->m_table));
        result = stream.WriteFloat("offsetValue", m_offsetValue) && result;
        return result;
    }

    const char* GetTypeId() const override { return Runtime::TTypeInfo<TDeprecatedCircularLUTFunction>::TypeId(); }

    double Evaluate(double x) const override
    {
        const float min = static_cast<float>(this->m_table.GetMin());
        const float max = static_cast<float>(this->m_table.GetMax());
        float c = static_cast<float>(x) + m_offsetValue;
        if (c > max)
            c = c - max + min;
        return static_cast<double>(this->m_table.Lookup(static_cast<double>(c)));
    }

    IFunction* Clone() const override { return new TDeprecatedCircularLUTFunction(*this); }

    // "table" and "offsetValue"; the AND of the two (no incremental fallback).
    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        Serialization::TLookupTableDeSerializer<Table> reader(this->m_table);
        const bool table = stream.ReadObject("table", reader);
        const bool offset = stream.ReadFloat("offsetValue", m_offsetValue);
        return table && offset;
    }

    float GetOffsetValue() const { return m_offsetValue; }
    void SetOffsetValue(float offsetValue) { m_offsetValue = offsetValue; }

private:
    float m_offsetValue;
};

// ---------------------------------------------------------------------------

template <class Table>
double TCircularLUTFunction<Table>::Evaluate(double x) const
{
    typedef typename Table::SampleType T;
    typedef typename Table::InterpolatorType Interpolator;
    const Table& table = m_function.GetTable();
    const int samples = table.GetCount();
    if (samples <= 0)
        return 0.0;

    const T min = table.GetMin();
    const T clamped = Core::LookupDetail::ClampArgument(static_cast<T>(x), min, table.GetMax());
    T d = static_cast<T>(m_offset) + (clamped - min) * table.GetScale();
    // x = min and x = max read the same position: the period is count - 1.
    const T period = static_cast<T>(m_count - 1);
    if (d >= period)
        d = d - period;

    const int c = m_currentIndex >= 0 && m_currentIndex < samples ? m_currentIndex : 0;
    const int l = m_limit;
    bool readable;
    if (c == l)
        readable = true;
    else if (c < l)
        readable = d >= static_cast<T>(c) && d < static_cast<T>(l);
    else
        readable = d >= static_cast<T>(c) || d < static_cast<T>(l);

    if (!readable)
        return static_cast<double>(table.GetSamples()[c]);
    return static_cast<double>(Interpolator::InterpolateIndex(table.GetValues(), samples, d));
}

template <class Table>
bool TCircularLUTFunction<Table>::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // Read into copies so that a refused ring leaves this object untouched.
    FunctionType function(m_function);
    const bool hasFunction = stream.ReadObject("function", function);
    std::int32_t offset = m_offset;
    std::int32_t currentIndex = m_currentIndex;
    std::int32_t count = m_count;
    std::int32_t limit = m_limit;
    const bool hasOffset = stream.ReadInt32("offset", offset);
    const bool hasCurrentIndex = stream.ReadInt32("currentIndex", currentIndex);
    const bool hasCount = stream.ReadInt32("count", count);
    const bool hasLimit = stream.ReadInt32("limit", limit);

    const auto inRing = [count](std::int32_t position) { return position >= 0 && position < count; };
    const bool consistent =
        count == function.GetTable().GetCount() &&
        (count == 0 ? (offset == 0 && currentIndex == 0 && limit == 0)
                    : (inRing(offset) && inRing(currentIndex) && inRing(limit)));
    if (!consistent)
        return false;

    m_function = function;
    m_offset = offset;
    m_currentIndex = currentIndex;
    m_count = count;
    m_limit = limit;
    return (hasFunction && hasOffset && hasCurrentIndex && hasCount && hasLimit) || stream.IsIncremental();
}

template <class Table>
void TCircularLUTFunction<Table>::SetCount(int count)
{
    if (count < 0)
        count = 0;
    m_count = count;
    m_function.GetTable().SetCount(count);
    if (m_offset >= count)
        m_offset = 0;
    if (m_currentIndex >= count)
        m_currentIndex = 0;
    if (m_limit >= count)
        m_limit = 0;
}

// ---------------------------------------------------------------------------
// The registered instances.

typedef TLUTFunction<Core::CNearestFloat32Table> CNearestFloat32LutFunction;
typedef TLUTFunction<Core::CLinearFloat32Table> CLinearFloat32LutFunction;
typedef TLUTFunction<Core::CConstrainedSplineFloat32Table> CConstrainedSplineFloat32LutFunction;
typedef TCircularLUTFunction<Core::CNearestFloat32Table> CNearestFloat32CircularLutFunction;
typedef TCircularLUTFunction<Core::CLinearFloat32Table> CLinearFloat32CircularLutFunction;
typedef TCircularLUTFunction<Core::CConstrainedSplineFloat32Table> CConstrainedSplineFloat32CircularLutFunction;
typedef TDeprecatedCircularLUTFunction<Core::CConstrainedSplineFloat32Table>
    CDeprecatedConstrainedSplineFloat32CircularLutFunction;
typedef TLUTFunction<Core::CNearestFloat64Table> CNearestFloat64LutFunction;
typedef TLUTFunction<Core::CLinearFloat64Table> CLinearFloat64LutFunction;
typedef TLUTFunction<Core::CConstrainedSplineFloat64Table> CConstrainedSplineFloat64LutFunction;
typedef TCircularLUTFunction<Core::CConstrainedSplineFloat64Table> CConstrainedSplineFloat64CircularLutFunction;

} // namespace Math
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Math::CNearestFloat32LutFunction, "NearestFloat32LutTable",
                 "{231C870E-FE12-41c6-8C0D-922CA68AD4F4}")
TAVREL_TYPE_INFO(Tavrel::Math::CLinearFloat32LutFunction, "LinearFloat32LutTable",
                 "{1AB22102-22F5-45b9-BDAF-54B85C61968F}")
TAVREL_TYPE_INFO(Tavrel::Math::CConstrainedSplineFloat32LutFunction, "ConstrainedSplineFloat32LutTable",
                 "{CBE364D9-829B-4dd4-91B0-69DE39D28923}")
TAVREL_TYPE_INFO(Tavrel::Math::CNearestFloat32CircularLutFunction, "NearestFloat32CircularLutTable",
                 "{C33C6CF6-09E7-47A3-BDEA-D6859969022E}")
TAVREL_TYPE_INFO(Tavrel::Math::CLinearFloat32CircularLutFunction, "LinearFloat32CircularLutTable",
                 "{1591F27D-516A-4D26-806D-BCAF5444EE31}")
TAVREL_TYPE_INFO(Tavrel::Math::CConstrainedSplineFloat32CircularLutFunction, "ConstrainedSplineFloat32CircularLutTable",
                 "{AAC13163-0B6E-4a60-A1BE-257878A0B336}")
TAVREL_TYPE_INFO(Tavrel::Math::CDeprecatedConstrainedSplineFloat32CircularLutFunction,
                 "DeprecatedConstrainedSplineFloat32CircularLutTable", "{C2D27847-1FD3-461e-9E92-922EAE3D07E2}")
TAVREL_TYPE_INFO(Tavrel::Math::CNearestFloat64LutFunction, "NearestFloat64LutTable",
                 "{D568469B-FBD0-41d4-AAF7-B66CA0F5B62A}")
TAVREL_TYPE_INFO(Tavrel::Math::CLinearFloat64LutFunction, "LinearFloat64LutTable",
                 "{0DC93898-2AE9-4dea-B435-A1E7D2862B8E}")
TAVREL_TYPE_INFO(Tavrel::Math::CConstrainedSplineFloat64LutFunction, "ConstrainedSplineFloat64LutTable",
                 "{629B2D7F-DC01-4b8f-807A-404F3C396155}")
TAVREL_TYPE_INFO(Tavrel::Math::CConstrainedSplineFloat64CircularLutFunction, "ConstrainedSplineFloat64CircularLutTable",
                 "{F659F5AF-E3E2-455d-82B7-F07A47473B31}")

TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CNearestFloat32LutFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CLinearFloat32LutFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CConstrainedSplineFloat32LutFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CNearestFloat32CircularLutFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CLinearFloat32CircularLutFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CConstrainedSplineFloat32CircularLutFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CDeprecatedConstrainedSplineFloat32CircularLutFunction,
                              Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CNearestFloat64LutFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CLinearFloat64LutFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CConstrainedSplineFloat64LutFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::CConstrainedSplineFloat64CircularLutFunction, Tavrel::Math::IFunction)

#pragma once

// Lookup tables: a function of one variable held as samples taken at equal
// steps over [min, max], answered for any x by one of the interpolation rules
// of math/Interpolators.h.
//
// Sample i stands for x = min + i / scale, scale = (count - 1) / (max - min),
// so sample 0 is the value at min and sample count - 1 the value at max. The
// storage holds the samples plus the rule's guard elements (copies of the end
// samples); GetValues() is the start of the storage, GetSamples() sample 0.
// Code that fills the samples directly keeps the guards itself, or calls
// UpdateGuards() once the samples are written:
//
//   TLookupTable<float, TLinearInterpolator<float, float> > table;
//   table.SetCount(n); table.SetMin(-1); table.SetMax(1);
//   for (int i = 0; i < n; ++i) table.GetSamples()[i] = f(i);
//   table.UpdateGuards();
//
// Lookups never allocate and never fail. No locking: one writer at a time;
// another thread reads a copy (assignment).
//
// TLookupTableSerializer / TLookupTableDeSerializer store a table as "min",
// "max" (float or double by the sample type), "valuesCount" (int32) and
// "values" (the count samples as raw values, guards never written).

#include <cstdint>
#include <cstring>

#include "foundation/containers/Containers.h"
#include "foundation/core/DynamicVector.h"
#include "math/Interpolators.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Core {

template <class T, class Interpolator>
class TLookupTable : public virtual Containers::ICount
{
public:
    typedef T SampleType;
    typedef Interpolator InterpolatorType;
    typedef TDynamicVector<T, CStepGrowthStrategy, TMemoryCopier> StorageType;

    static constexpr int kGuardCount = Interpolator::kGuardCount;
    static constexpr int kLeadingGuardCount = Interpolator::kLeadingGuardCount;

    TLookupTable() : m_count(0), m_storage(kGuardCount), m_values(nullptr), m_min(0), m_max(0), m_scale(0)
    {
        RefreshValues();
        for (int i = 0; i < kGuardCount; ++i)
            m_values[i] = T(0);
    }

    TLookupTable(const TLookupTable& other)
        : Containers::IConstCount(), Containers::ICount(), m_count(other.m_count), m_storage(other.m_storage),
          m_values(nullptr), m_min(other.m_min), m_max(other.m_max), m_scale(other.m_scale)
    {
        RefreshValues();
    }

    TLookupTable& operator=(const TLookupTable& other)
    {
        if (this != &other)
        {
            m_count = other.m_count;
            m_storage = other.m_storage;
            RefreshValues();
            m_min = other.m_min;
            m_max = other.m_max;
            m_scale = other.m_scale;
        }
        return *this;
    }

    ~TLookupTable() override {}

    int GetCount() const override { return m_count; }

    // Resizes the storage to count + guards (the first samples survive,
    // the rest are undefined until written) and recomputes the scale when
    // the range is not empty. Samples are not cleared, guards not rewritten.
    // A negative count counts as 0.
    void SetCount(int count) override
    {
        if (count < 0)
            count = 0;
        m_count = count;
        m_storage.SetSize(count + kGuardCount, true);
        RefreshValues();
        UpdateScale();
    }

    // Store a bound; the scale follows when min and max are numbers and
    // differ, and otherwise keeps its previous value.
    void SetMin(T min)
    {
        m_min = min;
        UpdateScale();
    }
    void SetMax(T max)
    {
        m_max = max;
        UpdateScale();
    }

    T GetMin() const { return m_min; }
    T GetMax() const { return m_max; }
    T GetScale() const { return m_scale; }

    // The start of the storage (guards included).
    T* GetValues() { return m_values; }
    const T* GetValues() const { return m_values; }
    // Sample 0.
    T* GetSamples() { return m_values + kLeadingGuardCount; }
    const T* GetSamples() const { return m_values + kLeadingGuardCount; }

    // Rewrites the guard elements from the end samples (nothing for an empty
    // table).
    void UpdateGuards()
    {
        if (m_count <= 0)
            return;
        T* samples = GetSamples();
        if (kLeadingGuardCount > 0)
            m_values[0] = samples[0];
        for (int i = m_count; i < m_count + kGuardCount - kLeadingGuardCount; ++i)
            samples[i] = samples[m_count - 1];
    }

    // The interpolated value at x (0 for a table without samples).
    T Lookup(double x) const { return Interpolator::Interpolate(*this, x); }

private:
    void RefreshValues() { m_values = m_storage.GetData(); }

    void UpdateScale()
    {
        if (m_min < m_max || m_min > m_max)
            m_scale = static_cast<T>(m_count - 1) / (m_max - m_min);
    }

    std::int32_t m_count;
    StorageType m_storage;
    T* m_values;
    T m_min;
    T m_max;
    T m_scale;
};

} // namespace Core

namespace Serialization {

namespace LookupTableDetail {
inline bool WriteBound(IWriteDataStream& stream, const char* name, const float& value)
{
    return stream.WriteFloat(name, value);
}
inline bool WriteBound(IWriteDataStream& stream, const char* name, const double& value)
{
    return stream.WriteDouble(name, value);
}
inline bool ReadBound(const IReadDataStream& stream, const char* name, float& value)
{
    return stream.ReadFloat(name, value);
}
inline bool ReadBound(const IReadDataStream& stream, const char* name, double& value)
{
    return stream.ReadDouble(name, value);
}
} // namespace LookupTableDetail

// Writes a table it does not own.
template <class Table>
class TLookupTableSerializer : public virtual ISerialize
{
public:
    explicit TLookupTableSerializer(const Table& table) : m_table(&table) {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        typedef typename Table::SampleType T;
        const std::int32_t count = m_table->GetCount();
        bool result = LookupTableDetail::WriteBound(stream, "min", m_table->GetMin());
        result = LookupTableDetail::WriteBound(stream, "max", m_table->GetMax()) && result;
        result = stream.WriteInt32("valuesCount", count) && result;
        const unsigned int bytes = static_cast<unsigned int>(static_cast<unsigned int>(count > 0 ? count : 0) * sizeof(T));
        result = stream.WriteData("values", m_table->GetSamples(), bytes) && result;
        return result;
    }

private:
    const Table* m_table;
};

// Reads a table it does not own.
//
// The stored count and the stored samples must agree: a "values" block whose
// size is not "valuesCount" samples (or a negative count) fails the read,
// whatever the kind of stream, and leaves the whole table as it was. Without
// "values" the samples and the count stay as they are (there is nothing to
// fill a new count with); "min" and "max" follow the reading rule (0 when
// missing from a full stream). The result is true when "values", "min" and
// "max" were read, otherwise IsIncremental().
template <class Table>
class TLookupTableDeSerializer : public virtual IDeSerialize
{
public:
    explicit TLookupTableDeSerializer(Table& table) : m_table(&table) {}

    bool DeSerialize(const IReadDataStream& stream) override
    {
        typedef typename Table::SampleType T;
        const bool incremental = stream.IsIncremental();

        T min = m_table->GetMin();
        const bool hasMin = LookupTableDetail::ReadBound(stream, "min", min);
        if (!hasMin && !incremental)
            min = T(0);
        T max = m_table->GetMax();
        const bool hasMax = LookupTableDetail::ReadBound(stream, "max", max);
        if (!hasMax && !incremental)
            max = T(0);
        std::int32_t count = m_table->GetCount();
        if (!stream.ReadInt32("valuesCount", count) && !incremental)
            count = 0;

        void* data = nullptr;
        unsigned long bytes = 0;
        const bool hasValues = stream.ReadNewData("values", data, bytes);
        if (hasValues)
        {
            const bool consistent = count >= 0 && static_cast<std::uint64_t>(bytes) ==
                                                      static_cast<std::uint64_t>(count) * sizeof(T);
            if (!consistent)
            {
                delete[] static_cast<unsigned char*>(data);
                return false;
            }
        }

        m_table->SetMin(min);
        m_table->SetMax(max);
        if (hasValues)
        {
            m_table->SetCount(count);
            if (count > 0)
            {
                std::memcpy(m_table->GetSamples(), data, static_cast<std::size_t>(bytes));
                m_table->UpdateGuards();
            }
            delete[] static_cast<unsigned char*>(data);
        }
        return (hasValues && hasMin && hasMax) || incremental;
    }

private:
    Table* m_table;
};

} // namespace Serialization
} // namespace Tavrel

namespace Tavrel {
namespace Core {

// The tables the system uses.
typedef TLookupTable<float, TNearestInterpolator<float, float> > CNearestFloat32Table;
typedef TLookupTable<float, TLinearInterpolator<float, float> > CLinearFloat32Table;
typedef TLookupTable<float, TConstrainedSplineInterpolator<float, float> > CConstrainedSplineFloat32Table;
typedef TLookupTable<double, TNearestInterpolator<double, double> > CNearestFloat64Table;
typedef TLookupTable<double, TLinearInterpolator<double, double> > CLinearFloat64Table;
typedef TLookupTable<double, TConstrainedSplineInterpolator<double, double> > CConstrainedSplineFloat64Table;

extern template class TLookupTable<float, TNearestInterpolator<float, float> >;
extern template class TLookupTable<float, TLinearInterpolator<float, float> >;
extern template class TLookupTable<float, TConstrainedSplineInterpolator<float, float> >;
extern template class TLookupTable<double, TNearestInterpolator<double, double> >;
extern template class TLookupTable<double, TLinearInterpolator<double, double> >;
extern template class TLookupTable<double, TConstrainedSplineInterpolator<double, double> >;

} // namespace Core
} // namespace Tavrel

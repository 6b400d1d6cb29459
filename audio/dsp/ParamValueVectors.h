#pragma once

// Vectors of parameter values: doubles indexed like the parameter
// descriptions of a processor.
//
//   CParamsValues          fixed size; out-of-range reads give 0.0 and
//                          out-of-range writes are ignored
//   CDynamicParamsValues   resizable; the holder of a filter's input values
//                          and of every variation point of a block, so that
//                          emptying and refilling lists never frees storage
//
// Every class here implements both the read-only and the writable value
// vector, so one object can be handed to readers (UpdateParams) and writers.
// No lock: the owner reads and writes on its own thread.

#include "foundation/containers/Containers.h"
#include "foundation/core/Array.h"
#include "foundation/core/DynamicVector.h"

#include <typeinfo>

namespace Tavrel {
namespace Audio {
namespace DSP {

class CParamsValues : public virtual Containers::IValueVector<double>,
                      public virtual Containers::IConstValueVector<double>
{
public:
    // `count` values copied from `values`, or all 0.0 when it is null; no
    // storage for a count of 0 (or below).
    explicit CParamsValues(int count = 0, const double* values = nullptr);
    // The other's count and values, read through GetCount and GetValue.
    explicit CParamsValues(const Containers::IConstValueVector<double>& other);
    CParamsValues(const CParamsValues& other);
    // Takes the other's count and values (storage of its own).
    CParamsValues& operator=(const CParamsValues& other);
    ~CParamsValues() override;

    int GetCount() const override { return m_values.GetSize(); }
    double GetValue(int index) const override
    {
        return index >= 0 && index < m_values.GetSize() ? m_values[index] : 0.0;
    }
    void SetValue(int index, double value) override
    {
        if (index >= 0 && index < m_values.GetSize())
            m_values[index] = value;
    }

    // Same count and no value less or greater than this one's (so NaN equals
    // anything); two empty vectors are equal.
    bool IsEqual(const Containers::IConstValueVector<double>& other) const;
    // This vector holds end values; it becomes the per-sample increments from
    // the other's start values: (end - start) x (1 / samplesCount), 0 for a
    // count of 0. Nothing happens when the counts differ.
    void ComputeIncrements(const Containers::IConstValueVector<double>& start, int samplesCount);
    // Copies every value when the counts are equal; otherwise nothing.
    void CopyFrom(const Containers::IConstValueVector<double>& other);

    const double* GetData() const { return m_values.GetData(); }

private:
    Core::Array<double> m_values;
};

// The shared empty vector of a filter without output parameters.
const CParamsValues& GetEmptyParamsValues();

class CDynamicParamsValues : public virtual Containers::IValueVector<double>,
                             public virtual Containers::IConstValueVector<double>
{
public:
    typedef Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier> CStorage;

    // `count` values copied from `values`; without it the values are not
    // written (the caller writes them before use).
    explicit CDynamicParamsValues(int count = 0, const double* values = nullptr);
    explicit CDynamicParamsValues(const Containers::IConstValueVector<double>& other);
    CDynamicParamsValues(const CDynamicParamsValues& other);
    // The buffer is replaced only when the growth rule asks for another
    // capacity; then every value is copied.
    CDynamicParamsValues& operator=(const CDynamicParamsValues& other);
    ~CDynamicParamsValues() override;

    // The caller keeps the index below the count.
    int GetCount() const override { return m_values.GetSize(); }
    double GetValue(int index) const override { return m_values[index]; }
    void SetValue(int index, double value) override { m_values[index] = value; }

    // Resizes keeping the values that stay, then reads every value.
    void Assign(const Containers::IConstValueVector<double>& other);
    // Resizes keeping the values that stay; new values are not written. The
    // storage is never given back, so a later count up to the largest one
    // seen allocates nothing.
    void SetCount(int count) { m_values.SetSize(count, false); }
    // Writes `value` over every value.
    void Fill(double value);

    double* GetData() { return m_values.GetData(); }
    const double* GetData() const { return m_values.GetData(); }
    // GetCount without a virtual call, for holders of the concrete vector.
    int GetSize() const { return m_values.GetSize(); }
    int GetCapacity() const { return m_values.GetCapacity(); }

private:
    CStorage m_values;
};

// A reader of a parameter vector for the filters' parameter reads: the
// values in place when the vector is exactly a CDynamicParamsValues (the
// value sets and variation points that blocks hand to filters), through the
// interface otherwise. One test when it is made instead of a virtual call
// for every value; it reads what the vector's GetCount and GetValue answer.
// It refers to the vector, which must outlive it and keep its size.
class CParamsView
{
public:
    explicit CParamsView(const Containers::IConstValueVector<double>& values) : m_source(values)
    {
        if (typeid(values) == typeid(CDynamicParamsValues))
        {
            // The exact type: the object's own start is the vector.
            const CDynamicParamsValues& plain =
                *static_cast<const CDynamicParamsValues*>(dynamic_cast<const void*>(&values));
            m_data = plain.GetData();
            m_count = plain.GetSize();
        }
        else
        {
            m_data = nullptr;
            m_count = values.GetCount();
        }
    }

    int GetCount() const { return m_count; }
    // The caller keeps the index below the count.
    double GetValue(int index) const { return m_data != nullptr ? m_data[index] : m_source.GetValue(index); }

private:
    const Containers::IConstValueVector<double>& m_source;
    const double* m_data;
    int m_count;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel

/*
 * Builds, copies, compares and converts the two vectors of parameter values. Sources known only
 * through the read-only interface are read value by value with GetCount and GetValue, while raw
 * arrays are copied as one block of memory. In the fixed vector, ComputeIncrements turns end
 * values into steps in place, so the end values must be stored first and are gone afterwards.
 * CopyFrom needs equal counts, while Assign resizes the dynamic vector to its source.
 */
#include "audio/dsp/ParamValueVectors.h"

#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {

// ---------------------------------------------------------------------------
// CParamsValues

CParamsValues::CParamsValues(int count, const double* values) : m_values(count > 0 ? count : 0, true)
{
    // The initialiser has already turned a count below 0 into an empty vector, so the source array
    // is not read in that case.
    if (values != nullptr && m_values.GetSize() > 0)
        std::memcpy(m_values.GetData(), values, sizeof(double) * static_cast<size_t>(m_values.GetSize()));
}

CParamsValues::CParamsValues(const Containers::IConstValueVector<double>& other)
    : m_values(other.GetCount() > 0 ? other.GetCount() : 0, true)
{
    const int count = m_values.GetSize();
    for (int i = 0; i < count; ++i)
        m_values[i] = other.GetValue(i);
}

CParamsValues::CParamsValues(const CParamsValues& other)
    : Containers::IConstCount(), Containers::IValueVector<double>(), Containers::IConstValueVector<double>(),
      m_values(other.m_values)
{
}

CParamsValues& CParamsValues::operator=(const CParamsValues& other)
{
    if (this != &other)
        m_values = other.m_values;
    return *this;
}

CParamsValues::~CParamsValues() {}

bool CParamsValues::IsEqual(const Containers::IConstValueVector<double>& other) const
{
    const int count = m_values.GetSize();
    if (other.GetCount() != count)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const double value = other.GetValue(i);
        if (value < m_values[i] || value > m_values[i])
            return false;
    }
    return true;
}

void CParamsValues::ComputeIncrements(const Containers::IConstValueVector<double>& start, int samplesCount)
{
    const int count = m_values.GetSize();
    if (start.GetCount() != count)
        return;
    // Taking the reciprocal once leaves one multiplication per value. With end 1.0, start 0.5 and
    // 64 samples the value becomes 0.5 x 0.015625 = 0.0078125. A sample count of 0 gives the
    // factor 0 instead of a division by zero.
    const double factor = samplesCount != 0 ? 1.0 / static_cast<double>(samplesCount) : 0.0;
    for (int i = 0; i < count; ++i)
        m_values[i] = (m_values[i] - start.GetValue(i)) * factor;
}

void CParamsValues::CopyFrom(const Containers::IConstValueVector<double>& other)
{
    const int count = m_values.GetSize();
    if (other.GetCount() != count || &other == static_cast<const Containers::IConstValueVector<double>*>(this))
        return;
    for (int i = 0; i < count; ++i)
        m_values[i] = other.GetValue(i);
}

const CParamsValues& GetEmptyParamsValues()
{
    // Built on the first call and shared by later ones, so the reference stays valid until static
    // objects are destroyed at exit.
    static const CParamsValues empty;
    return empty;
}

// ---------------------------------------------------------------------------
// CDynamicParamsValues

CDynamicParamsValues::CDynamicParamsValues(int count, const double* values) : m_values(count > 0 ? count : 0)
{
    if (values != nullptr && m_values.GetSize() > 0)
        std::memcpy(m_values.GetData(), values, sizeof(double) * static_cast<size_t>(m_values.GetSize()));
}

CDynamicParamsValues::CDynamicParamsValues(const Containers::IConstValueVector<double>& other)
    : m_values(other.GetCount() > 0 ? other.GetCount() : 0)
{
    const int count = m_values.GetSize();
    for (int i = 0; i < count; ++i)
        m_values[i] = other.GetValue(i);
}

CDynamicParamsValues::CDynamicParamsValues(const CDynamicParamsValues& other)
    : Containers::IConstCount(), Containers::IValueVector<double>(), Containers::IConstValueVector<double>(),
      m_values(other.m_values)
{
}

CDynamicParamsValues& CDynamicParamsValues::operator=(const CDynamicParamsValues& other)
{
    if (this != &other)
    {
        // The old values need not survive this resize, because the copy below overwrites the whole
        // vector.
        m_values.SetSize(other.m_values.GetSize(), true);
        const int count = m_values.GetSize();
        if (count > 0)
            std::memcpy(m_values.GetData(), other.m_values.GetData(), sizeof(double) * static_cast<size_t>(count));
    }
    return *this;
}

CDynamicParamsValues::~CDynamicParamsValues() {}

void CDynamicParamsValues::Assign(const Containers::IConstValueVector<double>& other)
{
    // Both sides are compared as the same interface base, since the bases of one object can have
    // different addresses.
    if (&other == static_cast<const Containers::IConstValueVector<double>*>(this))
        return;
    m_values.SetSize(other.GetCount(), false);
    const int count = m_values.GetSize();
    for (int i = 0; i < count; ++i)
        m_values[i] = other.GetValue(i);
}

void CDynamicParamsValues::Fill(double value)
{
    const int count = m_values.GetSize();
    for (int i = 0; i < count; ++i)
        m_values[i] = value;
}

} // namespace DSP
} // namespace Audio
} // namespace Tavrel

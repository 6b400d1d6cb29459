#include "audio/dsp/FilterCascade.h"

#include "audio/dsp/SineCosine.h"

#include <type_traits>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

const double kPi = 3.141592653589793;

int NonNegativeCount(int count)
{
    return count > 0 ? count : 0;
}

} // namespace

template <class T>
BiquadFiltersCascadeProc<T>::BiquadFiltersCascadeProc(int sectionsCount, int channelsCount, int channelOrder)
    : m_sections(NonNegativeCount(sectionsCount), false), m_channels(NonNegativeCount(channelsCount), false)
{
    const int sections = NonNegativeCount(sectionsCount);
    for (int c = 0; c < m_channels.GetSize(); ++c)
    {
        CChannelState& channel = m_channels[c];
        // Built zeroed with its flag clear, like the cascade's own arrays.
        channel.sections = Core::Array<CSectionState>(sections, false);
        channel.firstOrder = CFirstOrderMemory();
        channel.order = channelOrder;
    }
}

template <class T>
BiquadFiltersCascadeProc<T>::BiquadFiltersCascadeProc(const BiquadFiltersCascadeProc& other)
    : m_sections(0, false), m_channels(0, false)
{
    CopyKeepingCapacity(m_sections, other.m_sections);
    CopyKeepingCapacity(m_channels, other.m_channels);
}

template <class T>
BiquadFiltersCascadeProc<T>& BiquadFiltersCascadeProc<T>::operator=(const BiquadFiltersCascadeProc& other)
{
    if (this != &other)
    {
        CopyKeepingCapacity(m_sections, other.m_sections);
        CopyKeepingCapacity(m_channels, other.m_channels);
    }
    return *this;
}

template <class T>
void BiquadFiltersCascadeProc<T>::SetOrder(int order)
{
    const int count = NonNegativeCount(order) / 2;
    m_sections.SetSize(count);
    if (m_sections.GetCapacity() > count)
    {
        // A plain copy holds exactly the live records.
        const Core::Array<CSectionCoefficients> trimmed(m_sections);
        m_sections = trimmed;
    }
}

template <class T>
void BiquadFiltersCascadeProc<T>::SetChannelsCount(int channelsCount)
{
    const int count = NonNegativeCount(channelsCount);
    m_channels.SetSize(count);
    if (m_channels.GetCapacity() != count)
    {
        // Exactly the live channels; the dropped ones are released with the
        // old buffer.
        Core::Array<CChannelState> trimmed(count, m_channels.GetClearOnGrow());
        for (int c = 0; c < count; ++c)
            trimmed[c] = m_channels[c];
        m_channels = trimmed;
    }
}

template <class T>
void BiquadFiltersCascadeProc<T>::ClearStates()
{
    const int count = m_channels.GetSize();
    for (int c = 0; c < count; ++c)
        m_channels[c].Clear();
}

template <class T>
void BiquadFiltersCascadeProc<T>::CChannelState::SetOrder(int newOrder)
{
    const int count = NonNegativeCount(newOrder) / 2;
    if (sections.GetCapacity() != count)
        sections = Core::Array<CSectionState>(count, sections.GetClearOnGrow());
    else
        sections.SetSize(count);
    order = newOrder;
    Clear();
}

template <class T>
void BiquadFiltersCascadeProc<T>::CChannelState::Clear()
{
    CSectionState* memories = sections.GetData();
    const int count = sections.GetSize();
    for (int k = 0; k < count; ++k)
        memories[k] = CSectionState();
    firstOrder = CFirstOrderMemory();
}

template <class T>
ButterworthFilterProc<T>::ButterworthFilterProc(int channelsCount, int order)
    : BiquadFiltersCascadeProc<T>(NonNegative(order) / 2, channelsCount, NonNegative(order)),
      m_firstOrder(),
      m_odd(NonNegative(order) % 2 != 0),
      m_sectionWeight(T(0)),
      m_stageWeight(T(0)),
      // An order of 0 has no pole pairs; its step stays 0 instead of an
      // infinite angle.
      m_poleStep(order > 0 ? T(kPi / static_cast<double>(order)) : T(0))
{
}

template <class T>
T ButterworthFilterProc<T>::HoldAngularFrequency(T w)
{
    const T lowest = T(2.0 * kPi * kMinNormalisedFrequency);
    const T highest = T(2.0 * kPi * kMaxNormalisedFrequency);
    if (!(w >= lowest))
        return lowest;
    if (w > highest)
        return highest;
    return w;
}

template <class T>
void ButterworthFilterProc<T>::PoleSines(int count, bool exact)
{
    if (count > kKeptPoleSines)
        count = kKeptPoleSines;
    if (count <= 0)
        return;
    const T step = m_poleStep;
    if (step == m_poleSinesStep && count <= m_poleSinesCount && (m_poleSinesExact || !exact))
        return;
    if (exact)
    {
        for (int k = 0; k < count; ++k)
            m_poleSines[k] = std::sin((T(k) + T(0.5)) * step);
    }
    else
    {
        T half;
        if constexpr (std::is_same<T, double>::value)
        {
            double unused;
            SineCosine(0.5 * step, half, unused);
        }
        else
            half = std::sin(T(0.5) * step);
        const T twiceCos = T(2) * (T(1) - T(2) * half * half);
        m_poleSines[0] = half;
        if (count > 1)
            m_poleSines[1] = twiceCos * half + half;
        if constexpr (std::is_same<T, double>::value)
        {
            // The even and the odd angles as two recurrences side by side,
            // each a step of 2a: s(k + 2) = 2 cos (2a) s(k) - s(k - 2).
            namespace L = Lanes;
            const L::CPair twiceCos2 = L::Both(twiceCos * twiceCos - 2.0);
            L::CPair previous = L::Make(-m_poleSines[1], -half);
            L::CPair current = L::Make(half, m_poleSines[1]);
            int k = 2;
            for (; k + 1 < count; k += 2)
            {
                const L::CPair next = L::Sub(L::Mul(twiceCos2, current), previous);
                previous = current;
                current = next;
                _mm_storeu_pd(&m_poleSines[k], next);
            }
            if (k < count)
                m_poleSines[k] = L::Low(L::Sub(L::Mul(twiceCos2, current), previous));
        }
        else
        {
            T previous = half;
            T current = m_poleSines[1];
            for (int k = 2; k < count; ++k)
            {
                const T next = twiceCos * current - previous;
                previous = current;
                current = next;
                m_poleSines[k] = next;
            }
        }
    }
    m_poleSinesStep = step;
    m_poleSinesCount = count;
    m_poleSinesExact = exact;
}

template <class T>
void ButterworthFilterProc<T>::Design(EResponse response, T w, T order, bool exactPoles)
{
    if (!(order > T(0)))
        order = T(0);
    if (order > T(kMaxDesignOrder))
        order = T(kMaxDesignOrder);

    // Structure: n / 2 sections, and the first-order stage for an odd n.
    const int n = static_cast<int>(std::ceil(order));
    const int sectionsCount = n / 2;
    this->m_sections.SetSize(sectionsCount);
    m_odd = (n % 2) != 0;

    // Crossfade weights between the integer orders n - 1 and n.
    const T d = T(n) - order;
    m_sectionWeight = T(0);
    m_stageWeight = T(0);
    if (!m_odd)
    {
        m_sectionWeight = T(1) - d;
        m_stageWeight = d;
    }
    else
        m_stageWeight = T(1) - d;

    m_poleStep = order > T(0) ? T(kPi) / order : T(0);

    // Channel memories follow the size: sections that come (back) into use
    // start from silence.
    const int channelsCount = this->m_channels.GetSize();
    for (int c = 0; c < channelsCount; ++c)
    {
        CChannelState& channel = this->m_channels[c];
        // Already at this structure: nothing to size or clear.
        if (channel.order == n && channel.sections.GetSize() == sectionsCount)
            continue;
        const int oldCount = channel.sections.GetSize();
        channel.sections.SetSize(sectionsCount);
        for (int k = oldCount; k < sectionsCount; ++k)
            channel.sections[k] = CSectionState();
        if (m_odd && channel.order < n)
            channel.firstOrder = typename BiquadFiltersCascadeProc<T>::CFirstOrderMemory();
        channel.order = n;
    }

    const T heldW = HoldAngularFrequency(w);
    T s;
    T c;
    if (exactPoles || !std::is_same<T, double>::value)
    {
        s = std::sin(heldW);
        c = std::cos(heldW);
    }
    else
    {
        double sd;
        double cd;
        SineCosine(static_cast<double>(heldW), sd, cd);
        s = static_cast<T>(sd);
        c = static_cast<T>(cd);
    }
    PoleSines(sectionsCount, exactPoles);
    CSectionCoefficients* coefficients = this->m_sections.GetData();
    int k = 0;
    if constexpr (std::is_same<T, double>::value)
    {
        // Two sections at a time, one per register lane, with the scalar
        // loop's operations below.
        namespace L = Lanes;
        const L::CPair sine = L::Both(s);
        const L::CPair one = L::Both(1.0);
        const L::CPair c1Factor = L::Both(response == kHighPass ? -(T(1) + c) : (T(1) - c));
        const L::CPair c0Factor = L::Both(response == kHighPass ? T(-0.5) : T(0.5));
        const L::CPair c3Factor = L::Both(T(2) * c);
        for (; k + 1 < sectionsCount && k + 1 < kKeptPoleSines; k += 2)
        {
            const L::CPair alpha = L::Mul(sine, _mm_loadu_pd(&m_poleSines[k]));
            const L::CPair g = _mm_div_pd(one, L::Add(one, alpha));
            const L::CPair c1 = L::Mul(c1Factor, g);
            const L::CPair c0 = L::Mul(c0Factor, c1);
            CSectionCoefficients& a = coefficients[k];
            CSectionCoefficients& b = coefficients[k + 1];
            L::Store(c1, a.c1, b.c1);
            L::Store(c0, a.c0, b.c0);
            L::Store(c0, a.c2, b.c2);
            L::Store(L::Mul(c3Factor, g), a.c3, b.c3);
            L::Store(L::Mul(L::Sub(alpha, one), g), a.c4, b.c4);
        }
    }
    for (; k < sectionsCount; ++k)
    {
        const T alpha = s * GetPoleSine(k);
        const T g = T(1) / (T(1) + alpha);
        CSectionCoefficients& section = coefficients[k];
        if (response == kHighPass)
        {
            section.c1 = -(T(1) + c) * g;
            section.c0 = T(-0.5) * section.c1;
        }
        else
        {
            section.c1 = (T(1) - c) * g;
            section.c0 = T(0.5) * section.c1;
        }
        section.c2 = section.c0;
        section.c3 = T(2) * c * g;
        section.c4 = (alpha - T(1)) * g;
    }

    if (m_stageWeight != T(0))
    {
        const T l = T(1) / (T(1) + c + s);
        if (response == kHighPass)
        {
            m_firstOrder.d0 = (T(1) + c) * l;
            m_firstOrder.d1 = -(T(1) + c) * l;
        }
        else
        {
            m_firstOrder.d0 = s * l;
            m_firstOrder.d1 = s * l;
        }
        m_firstOrder.d2 = (T(1) + c - s) * l;
    }
}

template class BiquadFiltersCascadeProc<double>;
template class ButterworthFilterProc<double>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

#include "audio/dsp/FilterCascade.h"

#include "audio/dsp/SineCosine.h"
#include "audio/dsp/SineCosineWideLanes.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

const double kPi = 3.141592653589793;

// A section pair's coefficient, one lane per section, stored in each
// section with its twin.
inline void StoreTwins(__m128d value, double& first, double& second)
{
    _mm_store_pd(&first, _mm_unpacklo_pd(value, value));
    _mm_store_pd(&second, _mm_unpackhi_pd(value, value));
}

int NonNegativeCount(int count)
{
    return count > 0 ? count : 0;
}

} // namespace

template <class T>
BiquadFiltersCascadeProc<T>::BiquadFiltersCascadeProc(int sectionsCount, int channelsCount, int channelOrder)
    : m_sections(NonNegativeCount(sectionsCount), false),
      m_pairs((NonNegativeCount(channelsCount) + 1) / 2, false),
      m_channels(NonNegativeCount(channelsCount), false)
{
    const int sections = NonNegativeCount(sectionsCount);
    for (int p = 0; p < m_pairs.GetSize(); ++p)
    {
        CChannelPair& pair = m_pairs[p];
        // Built zeroed with its flag clear, like the cascade's own arrays.
        pair.sections = Core::Array<CSectionPairState>(sections, false);
        pair.firstOrder = CFirstOrderPairMemory();
        pair.order = channelOrder;
    }
    LinkChannels();
}

template <class T>
BiquadFiltersCascadeProc<T>::BiquadFiltersCascadeProc(const BiquadFiltersCascadeProc& other)
    : m_sections(0, false), m_pairs(0, false), m_channels(other.m_channels)
{
    CopyKeepingCapacity(m_sections, other.m_sections);
    CopyKeepingCapacity(m_pairs, other.m_pairs);
    LinkChannels();
}

template <class T>
BiquadFiltersCascadeProc<T>& BiquadFiltersCascadeProc<T>::operator=(const BiquadFiltersCascadeProc& other)
{
    if (this != &other)
    {
        CopyKeepingCapacity(m_sections, other.m_sections);
        CopyKeepingCapacity(m_pairs, other.m_pairs);
        m_channels = other.m_channels;
        LinkChannels();
    }
    return *this;
}

template <class T>
void BiquadFiltersCascadeProc<T>::LinkChannels()
{
    CChannelState* channels = m_channels.GetData();
    for (int c = 0; c < m_channels.GetSize(); ++c)
    {
        channels[c].pair = &m_pairs[c / 2];
        channels[c].lane = c % 2;
    }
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
    const int pairsCount = (count + 1) / 2;
    const int oldCount = m_channels.GetSize();
    m_pairs.SetSize(pairsCount);
    if (m_pairs.GetCapacity() != pairsCount)
    {
        // Exactly the live pairs; the dropped ones are released with the
        // old buffer.
        Core::Array<CChannelPair> trimmed(pairsCount, m_pairs.GetClearOnGrow());
        for (int p = 0; p < pairsCount; ++p)
            trimmed[p] = m_pairs[p];
        m_pairs = trimmed;
    }
    // The high lane of an odd count's last pair is unused and 0 (it was
    // unused before, or its channel was dropped).
    if (count % 2 != 0 && count != oldCount)
        m_pairs[pairsCount - 1].ClearLane(1);
    m_channels = Core::Array<CChannelState>(count, m_channels.GetClearOnGrow());
    LinkChannels();
}

template <class T>
void BiquadFiltersCascadeProc<T>::SetChannelsOrder(int order)
{
    for (int p = 0; p < m_pairs.GetSize(); ++p)
        m_pairs[p].SetOrder(order);
}

template <class T>
void BiquadFiltersCascadeProc<T>::ClearStates()
{
    const int count = m_pairs.GetSize();
    for (int p = 0; p < count; ++p)
        m_pairs[p].Clear();
}

template <class T>
void BiquadFiltersCascadeProc<T>::ResizeForOrder(CChannelPair& pair, int order)
{
    const int sectionsCount = order / 2;
    const int oldCount = pair.sections.GetSize();
    pair.sections.SetSize(sectionsCount);
    for (int k = oldCount; k < sectionsCount; ++k)
        pair.sections[k] = CSectionPairState();
    if ((order % 2) != 0 && pair.order < order)
        pair.firstOrder = CFirstOrderPairMemory();
    pair.order = order;
}

template <class T>
void BiquadFiltersCascadeProc<T>::CChannelPair::SetOrder(int newOrder)
{
    const int count = NonNegativeCount(newOrder) / 2;
    if (sections.GetCapacity() != count)
        sections = Core::Array<CSectionPairState>(count, sections.GetClearOnGrow());
    else
        sections.SetSize(count);
    order = newOrder;
    Clear();
}

template <class T>
void BiquadFiltersCascadeProc<T>::CChannelPair::Clear()
{
    CSectionPairState* memories = sections.GetData();
    const int count = sections.GetSize();
    for (int k = 0; k < count; ++k)
        memories[k] = CSectionPairState();
    firstOrder = CFirstOrderPairMemory();
}

template <class T>
void BiquadFiltersCascadeProc<T>::CChannelPair::ClearLane(int lane)
{
    CSectionPairState* memories = sections.GetData();
    const int count = sections.GetSize();
    for (int k = 0; k < count; ++k)
    {
        memories[k].x1[lane] = T(0);
        memories[k].x2[lane] = T(0);
        memories[k].y1[lane] = T(0);
        memories[k].y2[lane] = T(0);
    }
    firstOrder.x1[lane] = T(0);
    firstOrder.y1[lane] = T(0);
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
    MakePoleSines(count, exact);
}

template <class T>
inline void ButterworthFilterProc<T>::MakePoleSines(int count, bool exact)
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
        // The next ramp's first design anchors its rotation afresh.
        m_halfRotations = kHalfRotations;
    }
    else
    {
        T half;
        if constexpr (std::is_same<T, double>::value)
        {
            // While the order ramps the half step moves by little from one
            // design to the next: its sine and cosine follow by a rotation
            // through the small difference d, whose own sine and cosine come
            // from three terms of their series (for |d| <= 2^-10 the first
            // term left out is below 2e-24). A full SineCosine anchors the
            // rotation at least every kHalfRotations designs, so the
            // rounding of the rotations (a few units in the last place
            // each) never adds up to more than about 1e-14.
            const double u = 0.5 * step;
            const double d = u - m_halfAngle;
            if (m_halfRotations < kHalfRotations && std::fabs(d) <= 0x1p-10)
            {
                const double d2 = d * d;
                const double sineD = d - d * d2 * (1.0 / 6.0 - d2 * (1.0 / 120.0));
                const double cosineDLessOne = -d2 * (0.5 - d2 * (1.0 / 24.0));
                // The last ramp design's sine of the half step, kept as the
                // first pole sine.
                const double s = m_poleSines[0];
                const double c = m_halfCosine;
                half = s + (s * cosineDLessOne + c * sineD);
                m_halfCosine = c + (c * cosineDLessOne - s * sineD);
                ++m_halfRotations;
            }
            else
            {
                SineCosine(u, half, m_halfCosine);
                m_halfRotations = 0;
            }
            m_halfAngle = u;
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
inline int ButterworthFilterProc<T>::Structure(T order, T w, bool exactPoles, T& sine, T& cosine)
{
    if (!(order > T(0)))
        order = T(0);
    if (order > T(kMaxDesignOrder))
        order = T(kMaxDesignOrder);

    // Structure: n / 2 sections, and the first-order stage for an odd n.
    // ceil (order), exactly, for the non-negative orders held above.
    int n = static_cast<int>(order);
    if (static_cast<T>(n) < order)
        ++n;
    const int sectionsCount = n / 2;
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
    this->FollowOrder(n);

    AngleSineCosine(HoldAngularFrequency(w), exactPoles, sine, cosine);
    MakePoleSines(sectionsCount, exactPoles);
    return sectionsCount;
}

template <class T>
void ButterworthFilterProc<T>::Design(EResponse response, T w, T order, bool exactPoles)
{
    T s;
    T c;
    const int sectionsCount = Structure(order, w, exactPoles, s, c);
    this->m_sections.SetSize(sectionsCount);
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
        const auto store = StoreTwins;
        const int pairedCount = sectionsCount < kKeptPoleSines ? sectionsCount : kKeptPoleSines;
        for (; k + 1 < pairedCount; k += 2)
        {
            const L::CPair alpha = L::Mul(sine, _mm_loadu_pd(&m_poleSines[k]));
            const L::CPair g = _mm_div_pd(one, L::Add(one, alpha));
            const L::CPair c1 = L::Mul(c1Factor, g);
            const L::CPair c0 = L::Mul(c0Factor, c1);
            CSectionCoefficients& a = coefficients[k];
            CSectionCoefficients& b = coefficients[k + 1];
            store(c1, a.c1, b.c1);
            store(c0, a.c0, b.c0);
            store(c0, a.c2, b.c2);
            store(L::Mul(c3Factor, g), a.c3, b.c3);
            store(L::Mul(L::Sub(alpha, one), g), a.c4, b.c4);
        }
    }
    for (; k < sectionsCount; ++k)
    {
        const T alpha = s * GetPoleSine(k);
        const T g = T(1) / (T(1) + alpha);
        T c0;
        T c1;
        if (response == kHighPass)
        {
            c1 = -(T(1) + c) * g;
            c0 = T(-0.5) * c1;
        }
        else
        {
            c1 = (T(1) - c) * g;
            c0 = T(0.5) * c1;
        }
        coefficients[k].Set(c0, c1, c0, T(2) * c * g, (alpha - T(1)) * g);
    }

    if (m_stageWeight != T(0))
    {
        const T l = T(1) / (T(1) + c + s);
        if (response == kHighPass)
            m_firstOrder.Set((T(1) + c) * l, -(T(1) + c) * l, (T(1) + c - s) * l);
        else
            m_firstOrder.Set(s * l, s * l, (T(1) + c - s) * l);
    }
}

template <class T>
void ButterworthFilterProc<T>::SetAllPassOrder(int order)
{
    Core::Array<CAllPassCoefficients>& records = m_allPass.records;
    const int count = NonNegativeCount(order) / 2;
    records.SetSize(count);
    if (records.GetCapacity() > count)
    {
        const Core::Array<CAllPassCoefficients> trimmed(records);
        records = trimmed;
    }
}

template <class T>
void ButterworthFilterProc<T>::DesignAllPass(T w, T order, bool exactPoles)
{
    T sinW;
    T cosW;
    const int sectionsCount = Structure(order, w, exactPoles, sinW, cosW);
    m_allPass.records.SetSize(sectionsCount);
    CAllPassCoefficients* coefficients = m_allPass.records.GetData();
    const T twoCos = T(2) * cosW;
    int i = 0;
    if constexpr (std::is_same<T, double>::value)
    {
        // Two sections at a time, one per register lane, with the scalar
        // loop's operations below.
        namespace L = Lanes;
        const L::CPair sine = L::Both(sinW);
        const L::CPair one = L::Both(1.0);
        const L::CPair twoCosines = L::Both(twoCos);
        const auto store = StoreTwins;
        const int pairedCount = sectionsCount < kKeptPoleSines ? sectionsCount : kKeptPoleSines;
        for (; i + 1 < pairedCount; i += 2)
        {
            const L::CPair m = L::Mul(_mm_loadu_pd(&m_poleSines[i]), sine);
            const L::CPair inverse = _mm_div_pd(one, L::Add(one, m));
            CAllPassCoefficients& a = coefficients[i];
            CAllPassCoefficients& b = coefficients[i + 1];
            store(L::Mul(L::Sub(one, m), inverse), a.a, b.a);
            store(L::Mul(twoCosines, inverse), a.b, b.b);
        }
    }
    for (; i < sectionsCount; ++i)
    {
        const T m = GetPoleSine(i) * sinW;
        const T inverse = T(1) / (T(1) + m);
        coefficients[i].Set((T(1) - m) * inverse, twoCos * inverse);
    }

    // The first-order all-pass, designed only for an odd ceiling: while an
    // even order fades it out, it keeps the last odd design's coefficients.
    if (m_odd)
    {
        const T h = (sinW - T(1) - cosW) / (sinW + T(1) + cosW);
        m_firstOrder.Set(h, T(1), -h);
    }
}

template <class T>
void ButterworthFilterProc<T>::TakeAllPassFrame(const CAllPassFrame& frame, CAllPassColumn sections)
{
    TakeAllPassStructure(frame);
    m_allPass.records.SetSize(frame.sectionsCount);
    CAllPassCoefficients* records = m_allPass.records.GetData();
    for (int k = 0; k < frame.sectionsCount; ++k)
        records[k].Set(sections[k].a, sections[k].b);
}

template class BiquadFiltersCascadeProc<double>;
template class ButterworthFilterProc<double>;

TAVREL_BEGIN_WIDE_LANES

void DesignAllPassFrames(const double* orders, const double* w, int count,
                         ButterworthFilterProc<double>::CAllPassFrame* frames, double* a, double* b, int stride)
{
    typedef ButterworthFilterProc<double> CProc;
    // The structure in the lanes, with Structure's operations (lanes past
    // `count` repeat the last frame): orders held to 0..kMaxDesignOrder
    // (not-a-number as 0), n = ceil (order), the weights from n - order,
    // the pole step pi / order (0 for order 0), w held inside the design
    // range.
    const int g1 = count > 1 ? 1 : count - 1;
    const int g2 = count > 2 ? 2 : count - 1;
    const int g3 = count > 3 ? 3 : count - 1;
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d order =
        _mm256_min_pd(_mm256_max_pd(_mm256_set_pd(orders[g3], orders[g2], orders[g1], orders[0]), zero),
                      _mm256_set1_pd(CProc::kMaxDesignOrder));
    const __m256d n = _mm256_ceil_pd(order);
    const __m256d d = _mm256_sub_pd(n, order);
    const __m256d halfN = _mm256_floor_pd(_mm256_mul_pd(n, _mm256_set1_pd(0.5)));
    const __m256d oddMask = _mm256_cmp_pd(_mm256_sub_pd(n, _mm256_add_pd(halfN, halfN)), zero, _CMP_NEQ_OQ);
    const __m256d oneLessD = _mm256_sub_pd(one, d);
    alignas(32) double ceilings[4];
    alignas(32) double halves[4];
    alignas(32) double sectionWeights[4];
    alignas(32) double stageWeights[4];
    alignas(32) double steps[4];
    _mm256_store_pd(ceilings, n);
    _mm256_store_pd(halves, halfN);
    _mm256_store_pd(sectionWeights, _mm256_andnot_pd(oddMask, oneLessD));
    _mm256_store_pd(stageWeights, _mm256_blendv_pd(d, oneLessD, oddMask));
    _mm256_store_pd(steps, _mm256_and_pd(_mm256_cmp_pd(order, zero, _CMP_GT_OQ),
                                         _mm256_div_pd(_mm256_set1_pd(kPi), order)));
    const __m256d angles = _mm256_min_pd(
        _mm256_max_pd(_mm256_set_pd(w[g3], w[g2], w[g1], w[0]), _mm256_set1_pd(2.0 * kPi * CProc::kMinNormalisedFrequency)),
        _mm256_set1_pd(2.0 * kPi * CProc::kMaxNormalisedFrequency));
    int mostSections = 0;
    for (int f = 0; f < count; ++f)
    {
        CProc::CAllPassFrame& frame = frames[f];
        frame.ceiling = static_cast<int>(ceilings[f]);
        frame.sectionsCount = static_cast<int>(halves[f]);
        frame.sectionWeight = sectionWeights[f];
        frame.stageWeight = stageWeights[f];
        frame.poleStep = steps[f];
        if (frame.sectionsCount > mostSections)
            mostSections = frame.sectionsCount;
    }

    __m256d sinW;
    __m256d cosW;
    SineCosineWideLanes(angles, sinW, cosW);
    const __m256d twoCos = _mm256_add_pd(cosW, cosW);

    // The first-order all-pass of every lane.
    alignas(32) double h[4];
    _mm256_store_pd(h, _mm256_div_pd(_mm256_sub_pd(_mm256_sub_pd(sinW, one), cosW),
                                     _mm256_add_pd(_mm256_add_pd(sinW, one), cosW)));
    for (int f = 0; f < count; ++f)
        if (frames[f].ceiling % 2 != 0)
            frames[f].firstOrder.Set(h[f], 1.0, -h[f]);
    if (mostSections == 0)
        return;

    // sin (a / 2) for the pole step a; orders below 1 have no section, and
    // their half steps (above pi / 2) are held there, inside the series'
    // range.
    const __m256d half =
        SineWideLanes(_mm256_min_pd(_mm256_mul_pd(_mm256_set1_pd(0.5), _mm256_load_pd(steps)), _mm256_set1_pd(kPi / 2)));
    const __m256d twiceCos = _mm256_mul_pd(_mm256_set1_pd(2.0),
                                           _mm256_sub_pd(one, _mm256_mul_pd(_mm256_set1_pd(2.0), _mm256_mul_pd(half, half))));
    const __m256d twiceCos2 = _mm256_sub_pd(_mm256_mul_pd(twiceCos, twiceCos), _mm256_set1_pd(2.0));
    const __m256d threeHalves = _mm256_add_pd(_mm256_mul_pd(twiceCos, half), half);
    const __m256d negative = _mm256_set1_pd(-0.0);
    // The even angles' recurrence in `even`, the odd ones' in `odd`, each
    // with its value two steps back.
    __m256d even = half;
    __m256d evenBefore = _mm256_xor_pd(threeHalves, negative);
    __m256d odd = threeHalves;
    __m256d oddBefore = _mm256_xor_pd(half, negative);

    // Lane f's coefficients in frame f's column.
    const auto section = [&](__m256d poleSine, int k) {
        const __m256d m = _mm256_mul_pd(poleSine, sinW);
        const __m256d inverse = _mm256_div_pd(one, _mm256_add_pd(one, m));
        _mm256_storeu_pd(a + k * stride, _mm256_mul_pd(_mm256_sub_pd(one, m), inverse));
        _mm256_storeu_pd(b + k * stride, _mm256_mul_pd(twoCos, inverse));
    };
    for (int k = 0; k < mostSections; k += 2)
    {
        section(even, k);
        if (k + 1 < mostSections)
            section(odd, k + 1);
        const __m256d evenNext = _mm256_sub_pd(_mm256_mul_pd(twiceCos2, even), evenBefore);
        const __m256d oddNext = _mm256_sub_pd(_mm256_mul_pd(twiceCos2, odd), oddBefore);
        evenBefore = even;
        even = evenNext;
        oddBefore = odd;
        odd = oddNext;
    }
}

TAVREL_END_WIDE_LANES

TAVREL_BEGIN_FUSED_LANES

namespace {

// One all-pass section over `frames` frames of a channel pair, its memories
// in registers, frame r through the coefficients at ak[r * step] and
// bk[r * step]; `Crossfaded`: frame r's input weighted weights[r * step]
// into the section, its output y + (1 - w) x.
template <bool Crossfaded>
__attribute__((always_inline)) inline void RunSectionFrames(BiquadFiltersCascadeProc<double>::CSectionPairState& m,
                                                            const double* ak, const double* bk, int step,
                                                            const double* weights, double* values, int frames)
{
    __m128d x1 = _mm_load_pd(m.x1);
    __m128d x2 = _mm_load_pd(m.x2);
    __m128d y1 = _mm_load_pd(m.y1);
    __m128d y2 = _mm_load_pd(m.y2);
    // The last output enters last, in one fused step: along the frames
    // each output waits for one multiply-add of the one before. Two frames
    // a turn, the memories changing places instead of moving.
    const auto run = [&](int r, __m128d& inOld, __m128d& in, __m128d& outOld, __m128d& out)
        __attribute__((always_inline)) {
        const __m128d ca = _mm_loaddup_pd(ak + r * step);
        const __m128d cb = _mm_loaddup_pd(bk + r * step);
        const __m128d x = _mm_load_pd(values + 2 * r);
        __m128d w = x;
        __m128d v = x;
        if constexpr (Crossfaded)
        {
            w = _mm_loaddup_pd(weights + r * step);
            v = _mm_mul_pd(w, x);
        }
        const __m128d rest = _mm_fnmadd_pd(ca, outOld, _mm_fmadd_pd(ca, v, _mm_fnmadd_pd(cb, in, inOld)));
        const __m128d y = _mm_fmadd_pd(cb, out, rest);
        if constexpr (Crossfaded)
            _mm_store_pd(values + 2 * r, _mm_fmadd_pd(_mm_sub_pd(_mm_set1_pd(1.0), w), x, y));
        else
            _mm_store_pd(values + 2 * r, y);
        inOld = v;
        outOld = y;
    };
    int r = 0;
    for (; r + 1 < frames; r += 2)
    {
        // Frame r leaves its input and output in x2 and y2, which frame
        // r + 1 takes as its last ones and replaces by its own in x1 and y1.
        run(r, x2, x1, y2, y1);
        run(r + 1, x1, x2, y1, y2);
    }
    if (r < frames)
    {
        run(r, x2, x1, y2, y1);
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    _mm_store_pd(m.x1, Lanes::FlushTinyRarely(x1));
    _mm_store_pd(m.x2, Lanes::FlushTinyRarely(x2));
    _mm_store_pd(m.y1, Lanes::FlushTinyRarely(y1));
    _mm_store_pd(m.y2, Lanes::FlushTinyRarely(y2));
}

} // namespace

void RunAllPassSections(BiquadFiltersCascadeProc<double>::CSectionPairState* memories, int count, const double* a,
                        const double* b, int stride, int step, double* values, int frames)
{
    if (frames <= 0)
        return;
    for (int k = 0; k < count; ++k)
        RunSectionFrames<false>(memories[k], a + k * stride, b + k * stride, step, nullptr, values, frames);
}

void RunAllPassStretch(ButterworthFilterProc<double>::CChannelPair& pair, const CAllPassStretch& stretch,
                       double* values, int frames)
{
    if (frames <= 0)
        return;
    const int step = stretch.step;
    const int first = stretch.first;
    RunAllPassSections(pair.sections.GetData() + first, stretch.plain - first, stretch.a + first * stretch.stride,
                       stretch.b + first * stretch.stride, stretch.stride, step, values, frames);
    if (stretch.sectionWeights != nullptr)
        RunSectionFrames<true>(pair.sections[stretch.plain], stretch.a + stretch.plain * stretch.stride,
                               stretch.b + stretch.plain * stretch.stride, step, stretch.sectionWeights, values,
                               frames);
    const __m128d one = _mm_set1_pd(1.0);
    if (stretch.stageWeights != nullptr)
    {
        // v = w x through d0 v + d1 x1 + d2 y1, y + (1 - w) x on.
        BiquadFiltersCascadeProc<double>::CFirstOrderPairMemory& m = pair.firstOrder;
        __m128d x1 = _mm_load_pd(m.x1);
        __m128d y1 = _mm_load_pd(m.y1);
        const int coefficientStep = stretch.stageStep;
        for (int r = 0; r < frames; ++r)
        {
            const __m128d w = _mm_loaddup_pd(stretch.stageWeights + r * step);
            const __m128d x = _mm_load_pd(values + 2 * r);
            const __m128d v = _mm_mul_pd(w, x);
            const __m128d sum = _mm_fmadd_pd(_mm_loaddup_pd(stretch.d0 + r * coefficientStep), v,
                                             _mm_mul_pd(_mm_loaddup_pd(stretch.d1 + r * coefficientStep), x1));
            const __m128d y = _mm_fmadd_pd(_mm_loaddup_pd(stretch.d2 + r * coefficientStep), y1, sum);
            _mm_store_pd(values + 2 * r, _mm_fmadd_pd(_mm_sub_pd(one, w), x, y));
            x1 = v;
            y1 = y;
        }
        _mm_store_pd(m.x1, Lanes::FlushTinyRarely(x1));
        _mm_store_pd(m.y1, Lanes::FlushTinyRarely(y1));
    }
}

TAVREL_END_FUSED_LANES

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

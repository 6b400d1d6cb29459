#include "effect/PhaseShifter.h"

#include "audio/dsp/SineCosine.h"
#include "audio/dsp/TwoLanes.h"

#include <immintrin.h>

#include <cmath>

namespace PluginsFilters {
namespace PhaseShifter {

namespace {

const double kPi = 3.141592653589793;

// The sections from `first` on, four at a time while four remain, one per
// lane, with the operations of Design's two-lane loop (so the values are
// its values); returns the index after the last section designed. Each
// coefficient is stored with its twin: the lanes' values are spread in
// pairs and each section's five pairs written in three stores.
__attribute__((target("avx2"))) int DesignFourAtATime(const CCascade& shifter, double sinW, double cosW,
                                                       CCascade::CSectionCoefficients* coefficients, int first,
                                                       int count)
{
    const __m256d sine = _mm256_set1_pd(sinW);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d minusTwoCos = _mm256_set1_pd(-2.0 * cosW);
    const __m256d twoCos = _mm256_set1_pd(2.0 * cosW);
    int i = first;
    for (; i + 3 < count; i += 4)
    {
        const __m256d poles = _mm256_set_pd(shifter.GetPoleSine(i + 3), shifter.GetPoleSine(i + 2),
                                            shifter.GetPoleSine(i + 1), shifter.GetPoleSine(i));
        const __m256d m = _mm256_mul_pd(poles, sine);
        const __m256d inverse = _mm256_div_pd(one, _mm256_add_pd(one, m));
        const __m256d oneMinus = _mm256_sub_pd(one, m);
        const __m256d c0 = _mm256_mul_pd(oneMinus, inverse);
        const __m256d c1 = _mm256_mul_pd(minusTwoCos, inverse);
        const __m256d c3 = _mm256_mul_pd(twoCos, inverse);
        // -(1 - m) x inverse: the negation is exact, so it is taken last.
        const __m256d c4 = _mm256_xor_pd(c0, _mm256_set1_pd(-0.0));
        // Lanes 0 and 2 (sections i and i + 2) and lanes 1 and 3 apart:
        // (c0, c1, c0', c1') and (1, c3, 1, c3'), and c4 with its twin.
        const __m256d c01[2] = {_mm256_unpacklo_pd(c0, c1), _mm256_unpackhi_pd(c0, c1)};
        const __m256d c23[2] = {_mm256_unpacklo_pd(one, c3), _mm256_unpackhi_pd(one, c3)};
        const __m256d c44[2] = {_mm256_unpacklo_pd(c4, c4), _mm256_unpackhi_pd(c4, c4)};
        for (int k = 0; k < 2; ++k)
        {
            CCascade::CSectionCoefficients& low = coefficients[i + k];
            CCascade::CSectionCoefficients& high = coefficients[i + k + 2];
            // (a, b, ...) -> (a, a, b, b) and (..., c, d) -> (c, c, d, d).
            _mm256_storeu_pd(&low.c0, _mm256_permute4x64_pd(c01[k], 0x50));
            _mm256_storeu_pd(&high.c0, _mm256_permute4x64_pd(c01[k], 0xFA));
            _mm256_storeu_pd(&low.c2, _mm256_permute4x64_pd(c23[k], 0x50));
            _mm256_storeu_pd(&high.c2, _mm256_permute4x64_pd(c23[k], 0xFA));
            _mm_store_pd(&low.c4, _mm256_castpd256_pd128(c44[k]));
            _mm_store_pd(&high.c4, _mm256_extractf128_pd(c44[k], 1));
        }
    }
    return i;
}

} // namespace

void Size(CCascade& shifter, int channels, int maxOrder)
{
    shifter.SetChannelsCount(channels);
    shifter.SetOrder(maxOrder);
    shifter.SetChannelsOrder(maxOrder);
}

double HoldAngle(double w)
{
    return CCascade::HoldAngularFrequency(w);
}

void Design(CCascade& shifter, double order, double w, bool exactPoles, bool wideLanes)
{
    if (!(order > 0.0))
        order = 0.0;
    if (order > kMaxOrder)
        order = kMaxOrder;

    // Structure: E / 2 second-order sections, a first-order stage for odd E.
    // ceil (order), exactly, for the orders held above.
    int e = static_cast<int>(order);
    if (static_cast<double>(e) < order)
        ++e;
    const int sectionsCount = e / 2;
    const bool odd = (e % 2) != 0;
    Tavrel::Core::Array<CCascade::CSectionCoefficients>& sections = shifter.GetSections();
    sections.SetSize(sectionsCount);
    shifter.SetOdd(odd);
    shifter.SetPoleStep(order > 0.0 ? kPi / order : 0.0);

    // Weights: between E - 1 and E the last stage fades in.
    const double fraction = static_cast<double>(e) - order;
    if (!odd)
    {
        shifter.SetSectionWeight(1.0 - fraction);
        shifter.SetStageWeight(fraction);
    }
    else
    {
        shifter.SetSectionWeight(0.0);
        shifter.SetStageWeight(1.0 - fraction);
    }

    // Channel memories follow the size; sections coming into use start from
    // silence, and so does the first-order stage when the order grows to an
    // odd value.
    shifter.FollowOrder(e);

    const double heldW = HoldAngle(w);
    double sinW;
    double cosW;
    shifter.AngleSineCosine(heldW, exactPoles, sinW, cosW);
    shifter.PoleSines(sectionsCount, exactPoles);
    CCascade::CSectionCoefficients* coefficients = sections.GetData();
    int i = 0;
    if (wideLanes)
        i = DesignFourAtATime(shifter, sinW, cosW, coefficients, 0, sectionsCount);
    {
        // Two sections at a time, one per register lane, with the scalar
        // loop's operations below.
        namespace L = Tavrel::Audio::DSP::Lanes;
        const L::CPair sine = L::Both(sinW);
        const L::CPair one = L::Both(1.0);
        const L::CPair minusTwoCos = L::Both(-2.0 * cosW);
        const L::CPair twoCos = L::Both(2.0 * cosW);
        for (; i + 1 < sectionsCount; i += 2)
        {
            const L::CPair m = L::Mul(L::Make(shifter.GetPoleSine(i), shifter.GetPoleSine(i + 1)), sine);
            const L::CPair inverse = _mm_div_pd(one, L::Add(one, m));
            const L::CPair oneMinus = L::Sub(one, m);
            CCascade::CSectionCoefficients& a = coefficients[i];
            CCascade::CSectionCoefficients& b = coefficients[i + 1];
            // Each lane's coefficient goes to its section with its twin.
            const auto store = [](L::CPair value, double& first, double& second) {
                _mm_store_pd(&first, _mm_unpacklo_pd(value, value));
                _mm_store_pd(&second, _mm_unpackhi_pd(value, value));
            };
            store(L::Mul(oneMinus, inverse), a.c0, b.c0);
            store(L::Mul(minusTwoCos, inverse), a.c1, b.c1);
            _mm_store_pd(&a.c2, one);
            _mm_store_pd(&b.c2, one);
            store(L::Mul(twoCos, inverse), a.c3, b.c3);
            // -(1 - m) x inverse: the negation is exact, so it is taken last.
            store(_mm_xor_pd(L::Mul(oneMinus, inverse), _mm_set1_pd(-0.0)), a.c4, b.c4);
        }
    }
    for (; i < sectionsCount; ++i)
    {
        const double m = shifter.GetPoleSine(i) * sinW;
        const double inverse = 1.0 / (1.0 + m);
        coefficients[i].Set((1.0 - m) * inverse, -2.0 * cosW * inverse, 1.0, 2.0 * cosW * inverse,
                            -(1.0 - m) * inverse);
    }

    // The first-order all-pass, designed only for an odd ceiling: while an
    // even order fades it out, it keeps the last odd design's coefficients.
    if (odd)
    {
        const double h = (sinW - 1.0 - cosW) / (sinW + 1.0 + cosW);
        shifter.GetFirstOrderCoefficients().Set(h, 1.0, -h);
    }
}

} // namespace PhaseShifter
} // namespace PluginsFilters

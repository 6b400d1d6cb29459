#include "effect/PhaseShifter.h"

#include "audio/dsp/SineCosine.h"
#include "audio/dsp/TwoLanes.h"

#include <cmath>

namespace PluginsFilters {
namespace PhaseShifter {

namespace {

const double kPi = 3.141592653589793;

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

void Design(CCascade& shifter, double order, double w, bool exactPoles)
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

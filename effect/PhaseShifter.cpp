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
    Tavrel::Core::Array<CCascade::CChannelState>& states = shifter.GetChannels();
    for (int c = 0; c < states.GetSize(); ++c)
        states[c].SetOrder(maxOrder);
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
    const int e = static_cast<int>(std::ceil(order));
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
    Tavrel::Core::Array<CCascade::CChannelState>& states = shifter.GetChannels();
    for (int c = 0; c < states.GetSize(); ++c)
    {
        CCascade::CChannelState& state = states[c];
        // Already at this structure: nothing to size or clear.
        if (state.order == e && state.sections.GetSize() == sectionsCount)
            continue;
        const int oldCount = state.sections.GetSize();
        state.sections.SetSize(sectionsCount);
        for (int k = oldCount; k < sectionsCount; ++k)
            state.sections[k] = CCascade::CSectionState();
        if (odd && state.order < e)
            state.firstOrder = CCascade::CChannelState().firstOrder;
        state.order = e;
    }

    const double heldW = HoldAngle(w);
    double sinW;
    double cosW;
    if (exactPoles)
    {
        sinW = std::sin(heldW);
        cosW = std::cos(heldW);
    }
    else
        Tavrel::Audio::DSP::SineCosine(heldW, sinW, cosW);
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
            L::Store(L::Mul(oneMinus, inverse), a.c0, b.c0);
            L::Store(L::Mul(minusTwoCos, inverse), a.c1, b.c1);
            a.c2 = 1.0;
            b.c2 = 1.0;
            L::Store(L::Mul(twoCos, inverse), a.c3, b.c3);
            // -(1 - m) x inverse: the negation is exact, so it is taken last.
            L::Store(_mm_xor_pd(L::Mul(oneMinus, inverse), _mm_set1_pd(-0.0)), a.c4, b.c4);
        }
    }
    for (; i < sectionsCount; ++i)
    {
        const double m = shifter.GetPoleSine(i) * sinW;
        const double inverse = 1.0 / (1.0 + m);
        CCascade::CSectionCoefficients& section = coefficients[i];
        section.c0 = (1.0 - m) * inverse;
        section.c1 = -2.0 * cosW * inverse;
        section.c2 = 1.0;
        section.c3 = 2.0 * cosW * inverse;
        section.c4 = -(1.0 - m) * inverse;
    }

    // The first-order all-pass, designed only for an odd ceiling: while an
    // even order fades it out, it keeps the last odd design's coefficients.
    if (odd)
    {
        const double h = (sinW - 1.0 - cosW) / (sinW + 1.0 + cosW);
        CCascade::CFirstOrderCoefficients& stage = shifter.GetFirstOrderCoefficients();
        stage.d0 = h;
        stage.d1 = 1.0;
        stage.d2 = -h;
    }
}

} // namespace PhaseShifter
} // namespace PluginsFilters

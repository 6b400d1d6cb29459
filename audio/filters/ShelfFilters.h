#pragma once

// Low and high shelving equalisers (shelf slope 1): below (low shelf) or
// above (high shelf) "Frequency" the signal is raised or lowered by "Gain"
// dB, with the transition's width fixed by the slope. At the Frequency the
// magnitude is half the shelf gain in dB.
//
// Both run the second-order section, curves and channel handling of
// CBiquadFilter; they differ only in the coefficient formula.

#include "audio/filters/BiquadFilter.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

// What the two shelves share: their parameters and ramps.
class CShelfFilter : public CBiquadFilter
{
public:
    // One parameter set: the current values in set 0, the per-sample
    // increments of first and second order in sets 1 and 2.
    struct CParams
    {
        // Frequency in radians per sample (an additive step in sets 1 and 2).
        double w0;
        // 10^(Gain / 80), the square root of the design's A (a per-sample
        // factor in sets 1 and 2).
        double s;

        static void Move(CParams& params, const CParams& step)
        {
            params.w0 += step.w0;
            params.s *= step.s;
        }
    };
    typedef TFilterParameterSets<CParams> CParameterSets;

    enum EParam
    {
        kParamFrequency = 0,
        kParamGain = 1,
        kParamsCount = 2
    };

    ~CShelfFilter() override;

    // Hooks of the frame loop shared by both shelves (UpdateCoefficients is
    // each shelf's own).

    // Set `set` from the two values (or their per-sample differences); a
    // vector of fewer values or a set outside the three changes nothing.
    void ReadParams(const Containers::IConstValueVector<double>& values, int set);
    // Set `set` moves by set `set` + 1 (ignored for the last set). Inline,
    // like the designs, so that the frame loop runs them without a call.
    void AdvanceRamp(int set) { m_parameterSets.Advance(set); }

    const CParameterSets& GetParameterSets() const { return m_parameterSets; }

protected:
    explicit CShelfFilter(int channelsCount);

    // The sets moved as the frame loop moves them after each of a run's
    // `count` frames (`orders` the ramp's; the highest order first), and
    // the design in force the run's last (each shelf's FinishRampRun then
    // makes the design of the frame after the run).
    __attribute__((always_inline)) void MoveOverRampRun(int count, int orders)
    {
        if (orders <= 1)
        {
            // A first-order ramp's sets after the run are the values its
            // designs were made from (the frame after the run's).
            const int j = m_rampNext - 1 + count;
            m_parameterSets[0] = CParams{m_rampValues.w0[j], m_rampValues.s[j]};
            SkipRampRunDesigns(count);
            return;
        }
        m_parameterSets.AdvanceFrames(orders, count);
        SkipRampRunDesigns(count);
    }
    CShelfFilter(const CShelfFilter& other);
    CShelfFilter& operator=(const CShelfFilter&) = delete;

    // The common terms of both designs from set 0: A = s^2, cos w0 and the
    // slope-1 term K T = 2 sqrt(A) alpha; `exact` false (a ramp's sample)
    // takes sin and cos w0 from CRampSineCosine.
    // `seriesAngle` (with `exact`): sin and cos w0 from SineCosine's series.
    void ComputeTerms(double& A, double& c, double& kt, bool exact, bool seriesAngle)
    {
        // sqrt (1/2): with T = 2 s sin w0, K T = 2 sqrt(A) alpha for slope 1.
        const double slopeOne = 0.7071067811865476;
        const CParams& params = m_parameterSets[0];
        const double w0 = ClampAngularFrequency(params.w0);
        const double s = params.s;
        A = s * s;
        double sine;
        if (seriesAngle)
        {
            m_angleSineCosine.Reset();
            SineCosine(w0, sine, c);
            m_seriesAngle = CSeriesAngle{w0, sine, c};
        }
        else
            m_angleSineCosine.Design(w0, exact, sine, c);
        kt = slopeOne * (2.0 * s * sine);
    }

    // The section's five terms over a0: divided for a design of settled
    // values; for a ramp's design, times one reciprocal (within a unit in
    // the last place of the quotients, and four divisions fewer every
    // sample).
    void SetOverA0(double b0, double b1, double b2, double a1, double a2, double a0, bool exact)
    {
        if (exact)
        {
            SetCoefficients(b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0);
            return;
        }
        const double r = 1.0 / a0;
        SetCoefficients(b0 * r, b1 * r, b2 * r, a1 * r, a2 * r);
    }

    // For a design of settled values (`exact`): forgets the designs made
    // ahead, false. For a ramp's design: the next design made ahead, or the
    // designs of this sample and the next ones (LongRampBatch) made in the
    // wide lanes (the shelf formula of UpdateCoefficients, operation for
    // operation, with sin and cos w0 from WideRampSinesCosines), true;
    // false where the wide lanes are not allowed.
    __attribute__((always_inline)) bool RampDesignsInForce(bool exact, bool highShelf)
    {
        if (exact)
        {
            ForgetRampDesigns();
            return false;
        }
        return NextRampDesign() || RampDesigns(highShelf);
    }
    // `lead` 1: the batch leads with the design in force
    // (StartRampDesigns).
    bool RampDesigns(bool highShelf, int lead = 0);
    // RampDesigns' kCount designs (the batch size).
    template <int kCount, int kLead>
    void MakeRampDesigns(bool highShelf);
    // The frame loop's run query (CBiquadFilter::RampRunLength), the
    // block's first batch made before its first frame (TakeRampLead).
    __attribute__((always_inline)) int LeadingRampRunLength(int frameSize, int framesLeft, bool highShelf)
    {
        if (TakeRampLead(frameSize))
            RampDesigns(highShelf, 1);
        return CBiquadFilter::RampRunLength(frameSize, framesLeft);
    }

    CParameterSets m_parameterSets;
    // The values the designs made ahead come from, and the next group's.
    struct CRampValues
    {
        alignas(32) double w0[kRampAhead + 8];
        alignas(32) double s[kRampAhead + 8];
    };
    CRampValues m_rampValues = {};
    // sin and cos w0 along a ramp.
    CRampSineCosine m_angleSineCosine;
};

class CLowShelfFilter : public CShelfFilter
{
public:
    explicit CLowShelfFilter(int channelsCount);
    CLowShelfFilter(const CLowShelfFilter& other);
    CLowShelfFilter& operator=(const CLowShelfFilter&) = delete;
    ~CLowShelfFilter() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;

    // The frame loop's moves and designs after each of a run's `count`
    // frames, at once.
    __attribute__((always_inline)) void FinishRampRun(int count, int orders)
    {
        MoveOverRampRun(count, orders);
        UpdateCoefficients();
    }
    // The section from set 0: exactly for a parameter update; for a ramp's
    // sample (the frame loop's call) the next design made ahead in the wide
    // lanes, or, where they are not allowed, through CRampSineCosine;
    // `seriesAngle` (with `exact`): sin and cos w0 from SineCosine's series.
    __attribute__((always_inline)) int RampRunLength(int frameSize, int framesLeft)
    {
        return LeadingRampRunLength(frameSize, framesLeft, false);
    }
    __attribute__((always_inline)) void UpdateCoefficients(bool exact = false, bool seriesAngle = false)
    {
        if (RampDesignsInForce(exact, false))
            return;
        double A, c, kt;
        ComputeTerms(A, c, kt, exact, seriesAngle);
        const double a0 = (A + 1.0) + (A - 1.0) * c + kt;
        SetOverA0(A * ((A + 1.0) - (A - 1.0) * c + kt), 2.0 * A * ((A - 1.0) - (A + 1.0) * c),
                  A * ((A + 1.0) - (A - 1.0) * c - kt), 2.0 * ((A + 1.0) * c + (A - 1.0)),
                  -((A + 1.0) + (A - 1.0) * c - kt), a0, exact);
    }

protected:
    // Ignored before Init (sample rate 0).
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void DoProcess(const CProcessingBlock& block) override;
};

class CHighShelfFilter : public CShelfFilter
{
public:
    explicit CHighShelfFilter(int channelsCount);
    CHighShelfFilter(const CHighShelfFilter& other);
    CHighShelfFilter& operator=(const CHighShelfFilter&) = delete;
    ~CHighShelfFilter() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;

    // The frame loop's moves and designs after each of a run's `count`
    // frames, at once.
    __attribute__((always_inline)) void FinishRampRun(int count, int orders)
    {
        MoveOverRampRun(count, orders);
        UpdateCoefficients();
    }
    // The section from set 0: exactly for a parameter update; for a ramp's
    // sample (the frame loop's call) the next design made ahead in the wide
    // lanes, or, where they are not allowed, through CRampSineCosine;
    // `seriesAngle` (with `exact`): sin and cos w0 from SineCosine's series.
    __attribute__((always_inline)) int RampRunLength(int frameSize, int framesLeft)
    {
        return LeadingRampRunLength(frameSize, framesLeft, true);
    }
    __attribute__((always_inline)) void UpdateCoefficients(bool exact = false, bool seriesAngle = false)
    {
        if (RampDesignsInForce(exact, true))
            return;
        double A, c, kt;
        ComputeTerms(A, c, kt, exact, seriesAngle);
        const double a0 = (A + 1.0) - (A - 1.0) * c + kt;
        SetOverA0(A * ((A + 1.0) + (A - 1.0) * c + kt), -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                  A * ((A + 1.0) + (A - 1.0) * c - kt), 2.0 * ((A + 1.0) * c - (A - 1.0)),
                  -((A + 1.0) - (A - 1.0) * c - kt), a0, exact);
    }

protected:
    // Ignored before Init (sample rate 0).
    void UpdateParams(const Containers::IConstValueVector<double>& values) override;
    void DoProcess(const CProcessingBlock& block) override;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

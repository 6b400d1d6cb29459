#pragma once

// The data of the second-order-section cascades from which the Butterworth
// filters (and the Butterworth stages inside the distortion core) are made.
//
// Only the data and its construction live here; the coefficient design and
// the per-sample step belong to the filters that run the cascade. Every array
// of the cascade keeps the values of dropped records (its clear-on-grow flag
// is off), so an order that shrinks and grows again within the capacity finds
// its sections where it left them.

#include "foundation/core/Array.h"

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Algorithm {

template <class T>
class BiquadFiltersCascadeProc
{
public:
    // One second-order section: y = c0 x + c1 x1 + c2 x2 + c3 y1 + c4 y2, the
    // feedback coefficients stored with their sign folded in.
    struct CSectionCoefficients
    {
        T c0, c1, c2, c3, c4;
    };

    // The memory of one section: the previous two inputs and outputs.
    struct CSectionState
    {
        T x1, x2, y1, y2;
    };

    // The memory of the first-order stage: previous input and output.
    struct CFirstOrderMemory
    {
        T x1, y1;
    };

    // One channel of the cascade.
    struct CChannelState
    {
        CChannelState() : sections(0, false), firstOrder(), order(0) {}

        Core::Array<CSectionState> sections;
        CFirstOrderMemory firstOrder;
        // The order the channel's memories were last sized for.
        int order;
    };

    // `sectionsCount` zeroed sections and `channelsCount` zeroed channel
    // memories of `sectionsCount` section memories each, recorded order
    // `channelOrder`. Negative counts are taken as 0.
    explicit BiquadFiltersCascadeProc(int sectionsCount = 0, int channelsCount = 0, int channelOrder = 0);
    BiquadFiltersCascadeProc(const BiquadFiltersCascadeProc&) = default;
    BiquadFiltersCascadeProc& operator=(const BiquadFiltersCascadeProc&) = default;
    virtual ~BiquadFiltersCascadeProc() = default;

    Core::Array<CSectionCoefficients>& GetSections() { return m_sections; }
    const Core::Array<CSectionCoefficients>& GetSections() const { return m_sections; }
    Core::Array<CChannelState>& GetChannels() { return m_channels; }
    const Core::Array<CChannelState>& GetChannels() const { return m_channels; }

protected:
    Core::Array<CSectionCoefficients> m_sections;
    Core::Array<CChannelState> m_channels;
};

// A Butterworth filter of a given order for a given number of channels: the
// cascade's order / 2 sections plus a first-order stage used for odd orders,
// with the crossfade weights that let a fractional order blend two integer
// structures.
template <class T>
class ButterworthFilterProc : public BiquadFiltersCascadeProc<T>
{
public:
    // The first-order stage: y = d0 x + d1 x1 + d2 y1.
    struct CFirstOrderCoefficients
    {
        T d0, d1, d2;
    };

    // order / 2 zeroed sections, zeroed first-order coefficients, the odd
    // flag for an odd order, both weights 0, pole step pi / order, and one
    // zeroed channel memory per channel recording the order. Orders below 0
    // are taken as 0; order 0 has no sections, no stage and a pole step of 0.
    ButterworthFilterProc(int channelsCount, int order);
    ButterworthFilterProc(const ButterworthFilterProc&) = default;
    ButterworthFilterProc& operator=(const ButterworthFilterProc&) = default;
    ~ButterworthFilterProc() override = default;

    CFirstOrderCoefficients& GetFirstOrderCoefficients() { return m_firstOrder; }
    const CFirstOrderCoefficients& GetFirstOrderCoefficients() const { return m_firstOrder; }

    // Set when the current (ceiling) order is odd: the first-order stage is
    // part of the structure.
    bool IsOdd() const { return m_odd; }
    void SetOdd(bool odd) { m_odd = odd; }

    // Crossfade weight of the last second-order section (0: it runs plainly).
    T GetSectionWeight() const { return m_sectionWeight; }
    void SetSectionWeight(T weight) { m_sectionWeight = weight; }

    // Crossfade weight of the first-order stage (0: the stage is skipped).
    T GetStageWeight() const { return m_stageWeight; }
    void SetStageWeight(T weight) { m_stageWeight = weight; }

    // The angle between neighbouring pole pairs, pi / order.
    T GetPoleStep() const { return m_poleStep; }
    void SetPoleStep(T step) { m_poleStep = step; }

private:
    static int NonNegative(int count) { return count > 0 ? count : 0; }

    CFirstOrderCoefficients m_firstOrder;
    bool m_odd;
    T m_sectionWeight;
    T m_stageWeight;
    T m_poleStep;
};

extern template class BiquadFiltersCascadeProc<double>;
extern template class ButterworthFilterProc<double>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

#pragma once

// The data of the second-order-section cascades from which the Butterworth
// filters (and the Butterworth stages inside the distortion core) are made.
//
// The data, its sizing for an order, the Butterworth design and the
// per-sample step (ProcessSample) live here, so the Butterworth filters and
// the distortion core run one and the same cascade. Every array of the
// cascade keeps the values of dropped records (its clear-on-grow flag is
// off), so an order that shrinks and grows again within the capacity finds
// its sections where it left them.
//
// Copies keep the capacities of the source (and the records held there), so
// a copied cascade sized for its maximum order can move between orders
// without allocating, exactly as the source could.

#include "audio/dsp/TwoLanes.h"
#include "foundation/core/Array.h"

#include <cmath>
#include <type_traits>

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
        // The section memories are copied up to their capacity.
        CChannelState(const CChannelState& other)
            : sections(0, false), firstOrder(other.firstOrder), order(other.order)
        {
            CopyKeepingCapacity(sections, other.sections);
        }
        CChannelState& operator=(const CChannelState& other)
        {
            if (this != &other)
            {
                CopyKeepingCapacity(sections, other.sections);
                firstOrder = other.firstOrder;
                order = other.order;
            }
            return *this;
        }

        // order / 2 section memories with exactly that capacity, the order
        // recorded, every memory zeroed. Negative orders count as 0.
        void SetOrder(int newOrder);
        // Every section memory and the first-order memory back to 0; sizes
        // and the recorded order stay.
        void Clear();

        Core::Array<CSectionState> sections;
        CFirstOrderMemory firstOrder;
        // The order the channel's memories were last sized for.
        int order;
    };

    // `sectionsCount` zeroed sections and `channelsCount` zeroed channel
    // memories of `sectionsCount` section memories each, recorded order
    // `channelOrder`. Negative counts are taken as 0.
    explicit BiquadFiltersCascadeProc(int sectionsCount = 0, int channelsCount = 0, int channelOrder = 0);
    BiquadFiltersCascadeProc(const BiquadFiltersCascadeProc& other);
    BiquadFiltersCascadeProc& operator=(const BiquadFiltersCascadeProc& other);
    virtual ~BiquadFiltersCascadeProc() = default;

    // order / 2 coefficient records (negative orders count as 0); a capacity
    // above that is given back, so the array holds exactly its size. Not for
    // the audio thread.
    void SetOrder(int order);
    // Exactly `channelsCount` channel memories (negative counts as 0), with no
    // spare capacity; kept channels keep their memories, new ones are empty
    // with order 0. Not for the audio thread.
    void SetChannelsCount(int channelsCount);
    // Clears the memories of every channel.
    void ClearStates();

    Core::Array<CSectionCoefficients>& GetSections() { return m_sections; }
    const Core::Array<CSectionCoefficients>& GetSections() const { return m_sections; }
    Core::Array<CChannelState>& GetChannels() { return m_channels; }
    const Core::Array<CChannelState>& GetChannels() const { return m_channels; }

    // `target` becomes a copy of `source` with the same size, capacity and
    // flag, the records beyond the size included.
    template <class E>
    static void CopyKeepingCapacity(Core::Array<E>& target, const Core::Array<E>& source)
    {
        const int size = source.GetSize();
        const int capacity = source.GetCapacity();
        const bool clearOnGrow = source.GetClearOnGrow();
        target = source;
        if (capacity > size)
        {
            target.SetClearOnGrow(false);
            target.SetSize(capacity);
            const E* data = source.GetData();
            for (int i = size; i < capacity; ++i)
                target[i] = data[i];
            target.SetSize(size);
            target.SetClearOnGrow(clearOnGrow);
        }
    }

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
    typedef typename BiquadFiltersCascadeProc<T>::CSectionCoefficients CSectionCoefficients;
    typedef typename BiquadFiltersCascadeProc<T>::CSectionState CSectionState;
    typedef typename BiquadFiltersCascadeProc<T>::CChannelState CChannelState;

    // The first-order stage: y = d0 x + d1 x1 + d2 y1.
    struct CFirstOrderCoefficients
    {
        T d0, d1, d2;
    };

    enum EResponse
    {
        kLowPass = 0,
        kHighPass = 1
    };

    // The design range of the cut-off, in cycles per sample. The top is the
    // ratio of the highest cut-off the filters offer (22000 Hz) to the lowest
    // standard rate (44100 Hz): every cut-off up to 22000 Hz at 44.1 kHz and
    // above is designed as given, anything higher (or any setting at a lower
    // rate) is held there, clear of half the sample rate, where the poles
    // would reach the unit circle and beyond.
    static constexpr double kMaxNormalisedFrequency = 22000.0 / 44100.0;
    static constexpr double kMinNormalisedFrequency = 1.0e-7;
    // Orders above this are designed as this one (keeps the ceiling an int).
    static constexpr int kMaxDesignOrder = 1 << 16;

    // w (radians per sample) held inside the design range; not-a-number
    // gives the bottom of the range.
    static T HoldAngularFrequency(T w);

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

    // The structure and coefficients of a Butterworth low-pass or high-pass
    // of the given (possibly fractional) order with its cut-off at w radians
    // per sample:
    //   n = ceil (order) gives n / 2 sections and the odd flag; between two
    //   integer orders the last section (even n) or the first-order stage
    //   (odd n) is crossfaded in with the weights; every channel's memories
    //   follow the new size (new sections start from 0, the first-order
    //   memory too when the order grows to an odd value); section k gets the
    //   pole pair at (k + 0.5) pi / order; the first-order stage is designed
    //   whenever its weight is not 0.
    // w is held inside the design range first; a negative or not-a-number
    // order counts as 0 (no section, no stage: the signal passes). Moving
    // within the arrays' capacities allocates nothing.
    //
    // `exactPoles` false (a design made while a parameter ramps, once per
    // sample) takes the pole sines from a recurrence, which stays within
    // 1e-13 of the sines (see PoleSines), whenever the order changed since
    // the last design, and sin and cos w from SineCosine; true computes
    // every sine with the library.
    void Design(EResponse response, T w, T order, bool exactPoles = true);

    // sin ((k + 0.5) x the pole step) for k below `count`, the angles of the
    // pole pairs, as GetPoleSine (k) then reads them. The values are kept
    // for the pole step they were made for and made again only when the
    // step changed (or exact sines are asked for where the kept ones came
    // from the recurrence). Exact: std::sin of each angle. Otherwise:
    // sin (a / 2) once (SineCosine), cos (a) taken as 1 - 2 sin^2 (a / 2),
    // and the recurrence s(k + 2) = 2 cos (2a) s(k) - s(k - 2) for the even
    // and the odd angles side by side, whose rounding grows by less than
    // 1e-13 over the 50 pairs of order 100. Allocates nothing.
    void PoleSines(int count, bool exact);
    T GetPoleSine(int k) const
    {
        return k < kKeptPoleSines ? m_poleSines[k] : std::sin((T(k) + T(0.5)) * m_poleStep);
    }

    // One sample of one channel through the cascade, in place. Sections run
    // in order (the last one crossfaded when the section weight is not 0),
    // then the first-order stage when its weight is not 0. Every section and
    // stage output below 2^-1021 in magnitude is stored and passed on as 0.
    void ProcessSample(CChannelState& state, T& x) const
    {
        const CSectionCoefficients* coefficients = this->m_sections.GetData();
        const int sectionsCount = this->m_sections.GetSize();
        CSectionState* memories = state.sections.GetData();
        const T sectionWeight = m_sectionWeight;
        const int plainCount = sectionWeight != T(0) && sectionsCount > 0 ? sectionsCount - 1 : sectionsCount;

        T value = x;
        for (int j = 0; j < plainCount; ++j)
            value = RunSection(coefficients[j], memories[j], value);

        if (plainCount < sectionsCount)
        {
            const T v = sectionWeight * value;
            const T y = RunSection(coefficients[plainCount], memories[plainCount], v);
            value = y + (T(1) - sectionWeight) * value;
        }

        const T stageWeight = m_stageWeight;
        if (stageWeight != T(0))
        {
            const T v = stageWeight * value;
            typename BiquadFiltersCascadeProc<T>::CFirstOrderMemory& memory = state.firstOrder;
            const T y = FlushTiny(m_firstOrder.d0 * v + m_firstOrder.d1 * memory.x1 + m_firstOrder.d2 * memory.y1);
            memory.x1 = v;
            memory.y1 = y;
            value = y + (T(1) - stageWeight) * value;
        }
        x = value;
    }

    // ProcessSample on two channels at once, `x0` through `first` and `x1`
    // through `second`: the values of two ProcessSample calls, bit for bit,
    // with both channels in the two lanes of one register (double cascades;
    // other types make the two calls).
    void ProcessSamplePair(CChannelState& first, CChannelState& second, T& x0, T& x1) const
    {
        if constexpr (!std::is_same<T, double>::value)
        {
            ProcessSample(first, x0);
            ProcessSample(second, x1);
        }
        else
        {
            namespace L = Lanes;
            const CSectionCoefficients* coefficients = this->m_sections.GetData();
            const int sectionsCount = this->m_sections.GetSize();
            CSectionState* a = first.sections.GetData();
            CSectionState* b = second.sections.GetData();
            const T sectionWeight = m_sectionWeight;
            const int plainCount = sectionWeight != T(0) && sectionsCount > 0 ? sectionsCount - 1 : sectionsCount;

            L::CPair value = L::Make(x0, x1);
            for (int j = 0; j < plainCount; ++j)
                value = RunSectionPair(coefficients[j], a[j], b[j], value);

            if (plainCount < sectionsCount)
            {
                const L::CPair v = L::Mul(L::Both(sectionWeight), value);
                const L::CPair y = RunSectionPair(coefficients[plainCount], a[plainCount], b[plainCount], v);
                value = L::Add(y, L::Mul(L::Both(T(1) - sectionWeight), value));
            }

            const T stageWeight = m_stageWeight;
            if (stageWeight != T(0))
            {
                const L::CPair v = L::Mul(L::Both(stageWeight), value);
                typename BiquadFiltersCascadeProc<T>::CFirstOrderMemory& ma = first.firstOrder;
                typename BiquadFiltersCascadeProc<T>::CFirstOrderMemory& mb = second.firstOrder;
                const L::CPair sum = L::Add(L::Mul(L::Both(m_firstOrder.d0), v),
                                            L::Mul(L::Both(m_firstOrder.d1), L::Load(ma.x1, mb.x1)));
                const L::CPair y =
                    L::FlushTinyRarely(L::Add(sum, L::Mul(L::Both(m_firstOrder.d2), L::Load(ma.y1, mb.y1))));
                L::Store(v, ma.x1, mb.x1);
                L::Store(y, ma.y1, mb.y1);
                value = L::Add(y, L::Mul(L::Both(T(1) - stageWeight), value));
            }
            x0 = L::Low(value);
            x1 = L::High(value);
        }
    }

private:
    // Values below 2^-1021 in magnitude (zeros and subnormals of either
    // sign) become +0.
    static T FlushTiny(T value) { return std::fabs(value) < T(0x1p-1021) ? T(0) : value; }

    // RunSection on two channels' memories, one per lane, in the same
    // order of operations.
    static Lanes::CPair RunSectionPair(const CSectionCoefficients& c, CSectionState& a, CSectionState& b,
                                       Lanes::CPair x)
    {
        namespace L = Lanes;
        const L::CPair x1 = L::Load(a.x1, b.x1);
        const L::CPair x2 = L::Load(a.x2, b.x2);
        const L::CPair y1 = L::Load(a.y1, b.y1);
        const L::CPair y2 = L::Load(a.y2, b.y2);
        const L::CPair rest =
            L::Add(L::Add(L::Add(L::Mul(L::Both(c.c1), x1), L::Mul(L::Both(c.c2), x2)), L::Mul(L::Both(c.c4), y2)),
                   L::Mul(L::Both(c.c3), y1));
        const L::CPair y = L::FlushTinyRarely(L::Add(L::Mul(L::Both(c.c0), x), rest));
        L::Store(x1, a.x2, b.x2);
        L::Store(x, a.x1, b.x1);
        L::Store(y1, a.y2, b.y2);
        L::Store(y, a.y1, b.y1);
        return y;
    }

    // y = c0 x + c1 x1 + c2 x2 + c3 y1 + c4 y2, summed so that the new
    // input and the last output enter last: the sample's way through a
    // cascade of sections, and each section's recursion, pass one product
    // and one or two sums per section instead of four sums. (Summed left to
    // right the result differs only in rounding, by a few units in the
    // last place.)
    static T RunSection(const CSectionCoefficients& c, CSectionState& m, T x)
    {
        const T y = FlushTiny(c.c0 * x + (((c.c1 * m.x1 + c.c2 * m.x2) + c.c4 * m.y2) + c.c3 * m.y1));
        m.x2 = m.x1;
        m.x1 = x;
        m.y2 = m.y1;
        m.y1 = y;
        return y;
    }

    static int NonNegative(int count) { return count > 0 ? count : 0; }

    CFirstOrderCoefficients m_firstOrder;
    bool m_odd;
    T m_sectionWeight;
    T m_stageWeight;
    T m_poleStep;

    // The pole sines of the last design (PoleSines): the step they were
    // made for, how many are valid, and whether each is std::sin's.
    static constexpr int kKeptPoleSines = 64;
    T m_poleSines[kKeptPoleSines] = {};
    T m_poleSinesStep = T(-1);
    int m_poleSinesCount = 0;
    bool m_poleSinesExact = false;
};

extern template class BiquadFiltersCascadeProc<double>;
extern template class ButterworthFilterProc<double>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

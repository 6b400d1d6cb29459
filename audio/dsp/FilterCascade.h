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
//
// The channel memories are kept by channel pairs, the two channels' values
// side by side, and every coefficient is kept with a twin beside it: the
// two-channel step (ProcessPair) loads and stores each memory for both
// channels, and each coefficient for both lanes, in one aligned instruction.
// The per-channel entries (GetChannels) name a pair and a lane there.

#include "audio/dsp/SineCosine.h"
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
    // feedback coefficients stored with their sign folded in. Each
    // coefficient is followed by its twin, the same value again, so that
    // one aligned load gives it in both lanes of the two-channel step (SSE2
    // has no load-and-broadcast). Write them through Set, or write the twins
    // too.
    struct alignas(16) CSectionCoefficients
    {
        T c0, c0Twin, c1, c1Twin, c2, c2Twin, c3, c3Twin, c4, c4Twin;

        void Set(T n0, T n1, T n2, T n3, T n4)
        {
            c0 = c0Twin = n0;
            c1 = c1Twin = n1;
            c2 = c2Twin = n2;
            c3 = c3Twin = n3;
            c4 = c4Twin = n4;
        }
    };

    // The memory of one section for one channel: the previous two inputs
    // and outputs.
    struct CSectionState
    {
        T x1, x2, y1, y2;
    };

    // The memory of the first-order stage for one channel: previous input
    // and output.
    struct CFirstOrderMemory
    {
        T x1, y1;
    };

    // The memories of one section for the two channels of a pair, side by
    // side (the pair's first channel in the low lane), so that the
    // two-channel step loads and stores each in one instruction.
    struct alignas(16) CSectionPairState
    {
        T x1[2], x2[2], y1[2], y2[2];
    };

    // The first-order stage's memories for the two channels of a pair.
    struct alignas(16) CFirstOrderPairMemory
    {
        T x1[2], y1[2];
    };

    // Two neighbouring channels of the cascade, 2p and 2p + 1, with one
    // structure. For an odd channel count the last pair's high lane is
    // unused and kept at 0, so that a channel added there starts from
    // silence.
    struct CChannelPair
    {
        CChannelPair() : sections(0, false), firstOrder(), order(0) {}
        // The section memories are copied up to their capacity.
        CChannelPair(const CChannelPair& other)
            : sections(0, false), firstOrder(other.firstOrder), order(other.order)
        {
            CopyKeepingCapacity(sections, other.sections);
        }
        CChannelPair& operator=(const CChannelPair& other)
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
        // Lane `lane`'s memories (those within the size) back to 0.
        void ClearLane(int lane);

        Core::Array<CSectionPairState> sections;
        CFirstOrderPairMemory firstOrder;
        // The order the pair's memories were last sized for.
        int order;
    };

    // One channel of the cascade: the pair that holds its memories and its
    // lane there. The cascade keeps these pointing into its own pairs (a
    // copied cascade's into the copy's); the accessors read and write that
    // channel's values.
    struct CChannelState
    {
        int GetSectionsCount() const { return pair->sections.GetSize(); }
        // The order the channel's memories were last sized for.
        int GetOrder() const { return pair->order; }
        CSectionState GetSection(int k) const
        {
            const CSectionPairState& m = pair->sections[k];
            return CSectionState{m.x1[lane], m.x2[lane], m.y1[lane], m.y2[lane]};
        }
        void SetSection(int k, const CSectionState& value)
        {
            CSectionPairState& m = pair->sections[k];
            m.x1[lane] = value.x1;
            m.x2[lane] = value.x2;
            m.y1[lane] = value.y1;
            m.y2[lane] = value.y2;
        }
        CFirstOrderMemory GetFirstOrder() const
        {
            return CFirstOrderMemory{pair->firstOrder.x1[lane], pair->firstOrder.y1[lane]};
        }
        void SetFirstOrder(const CFirstOrderMemory& value)
        {
            pair->firstOrder.x1[lane] = value.x1;
            pair->firstOrder.y1[lane] = value.y1;
        }

        CChannelPair* pair = nullptr;
        int lane = 0;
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
    // Exactly `channelsCount` channels (negative counts as 0) in exactly
    // (channelsCount + 1) / 2 pairs, with no spare capacity; kept channels
    // keep their memories, new ones are empty: a new pair has no sections
    // and order 0, a channel added beside a kept one (an odd count grown)
    // starts from 0 in its pair's structure. Not for the audio thread.
    void SetChannelsCount(int channelsCount);
    // Every channel's memories sized for `order` (CChannelPair::SetOrder).
    // Not for the audio thread.
    void SetChannelsOrder(int order);
    // Clears the memories of every channel.
    void ClearStates();
    // Every channel's memories follow the integer structure `order`
    // (order / 2 sections, the first-order stage for an odd order): section
    // memories that come (back) into use start from 0, and so does the
    // first-order memory when the order grows to an odd value above the
    // recorded one. Within the capacities this allocates nothing. Inline:
    // the designs of a ramp call it every sample, and a pair already at the
    // structure needs only the comparison.
    void FollowOrder(int order)
    {
        const int sectionsCount = order / 2;
        CChannelPair* pairs = m_pairs.GetData();
        const int pairsCount = m_pairs.GetSize();
        for (int p = 0; p < pairsCount; ++p)
            if (pairs[p].order != order || pairs[p].sections.GetSize() != sectionsCount)
                ResizeForOrder(pairs[p], order);
    }

    Core::Array<CSectionCoefficients>& GetSections() { return m_sections; }
    const Core::Array<CSectionCoefficients>& GetSections() const { return m_sections; }
    // One entry per channel. The array itself is the cascade's: resize the
    // channels with SetChannelsCount.
    Core::Array<CChannelState>& GetChannels() { return m_channels; }
    const Core::Array<CChannelState>& GetChannels() const { return m_channels; }
    Core::Array<CChannelPair>& GetChannelPairs() { return m_pairs; }
    const Core::Array<CChannelPair>& GetChannelPairs() const { return m_pairs; }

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
    Core::Array<CChannelPair> m_pairs;
    Core::Array<CChannelState> m_channels;

private:
    // Points every channel entry at its pair and lane.
    void LinkChannels();
    // FollowOrder for a pair that is not at the structure `order`.
    static void ResizeForOrder(CChannelPair& pair, int order);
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
    typedef typename BiquadFiltersCascadeProc<T>::CChannelPair CChannelPair;
    typedef typename BiquadFiltersCascadeProc<T>::CSectionPairState CSectionPairState;

    // The first-order stage: y = d0 x + d1 x1 + d2 y1, each coefficient
    // followed by its twin as in CSectionCoefficients (write them through
    // Set, or write the twins too).
    struct alignas(16) CFirstOrderCoefficients
    {
        T d0, d0Twin, d1, d1Twin, d2, d2Twin;

        void Set(T n0, T n1, T n2)
        {
            d0 = d0Twin = n0;
            d1 = d1Twin = n1;
            d2 = d2Twin = n2;
        }
    };

    // One all-pass section, y = a (x - y2) + b (y1 - x1) + x2: the section
    // (a - b z^-1 + z^-2) / (1 - b z^-1 + a z^-2), whose numerator is its
    // denominator reversed, so that |H| = 1 at every frequency. Two
    // coefficients in place of five: each followed by its twin as in
    // CSectionCoefficients (write them through Set, or write the twins too).
    struct alignas(16) CAllPassCoefficients
    {
        T a, aTwin, b, bTwin;

        void Set(T na, T nb)
        {
            a = aTwin = na;
            b = bTwin = nb;
        }
    };

    // One all-pass section's two coefficients, without twins.
    struct CAllPassValues
    {
        T a, b;
    };

    // The all-pass sections of one design kept in lane order, for designs
    // made side by side (DesignAllPassFrames): section k's coefficients at
    // a[k * stride] and b[k * stride].
    struct CAllPassColumn
    {
        const T* a;
        const T* b;
        int stride;

        CAllPassValues operator[](int k) const { return CAllPassValues{a[k * stride], b[k * stride]}; }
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
    // the last design, and sin and cos w from AngleSineCosine; true
    // computes every sine with the library.
    void Design(EResponse response, T w, T order, bool exactPoles = true);

    // The same structure, weights and pole angles with all-pass sections
    // (GetAllPassSections) in place of the low-pass / high-pass ones, which
    // stay as they are: section k turns the phase by 180 degrees at w, its
    // width following the pole angle, with
    // m = sin ((k + 0.5) x the pole step) sin w and
    //   a = (1 - m) / (1 + m),  b = 2 cos w / (1 + m);
    // for an odd ceiling the first-order all-pass
    // h = (sin w - 1 - cos w) / (sin w + 1 + cos w), (h, 1, -h), turning it by
    // 90 degrees at w. While an even order fades the stage out it keeps the
    // last odd design's coefficients. `exactPoles` as for Design. Within the
    // all-pass sections' capacity (SetAllPassOrder) this allocates nothing.
    void DesignAllPass(T w, T order, bool exactPoles = true);

    // One frame's all-pass design from DesignAllPassFrames: the ceiling of
    // its order, its sections' count, weights and pole step, and its
    // first-order coefficients (set for an odd ceiling only).
    struct CAllPassFrame
    {
        int ceiling;
        int sectionsCount;
        T sectionWeight;
        T stageWeight;
        T poleStep;
        CFirstOrderCoefficients firstOrder;
    };

    // Takes a frame's design as the cascade's own, as DesignAllPass leaves
    // it: the structure and weights, every channel's memories following the
    // ceiling, the first-order coefficients for an odd ceiling, and the
    // frame's `frame.sectionsCount` all-pass sections from `sections`. The
    // kept pole sines and rotations stay as they were (their own values).
    // Within the all-pass sections' capacity this allocates nothing.
    void TakeAllPassFrame(const CAllPassFrame& frame, CAllPassColumn sections);
    // TakeAllPassFrame without the sections (the cascade keeps its own),
    // for frames run through sections held elsewhere
    // (ProcessAllPassSamplePairWith). Inline: a ramp takes one per frame.
    // `follow` false leaves the channel memories as they are: for a frame
    // whose ceiling is that of the last frame taken, where they follow it
    // already.
    void TakeAllPassStructure(const CAllPassFrame& frame, bool follow = true)
    {
        m_odd = frame.ceiling % 2 != 0;
        m_sectionWeight = frame.sectionWeight;
        m_stageWeight = frame.stageWeight;
        m_poleStep = frame.poleStep;
        if (follow)
            this->FollowOrder(frame.ceiling);
        if (m_odd)
            m_firstOrder = frame.firstOrder;
    }

    // The all-pass sections of the last DesignAllPass, which the all-pass
    // steps (ProcessAllPassSample, ProcessAllPassSamplePair) run in place of
    // the low-pass / high-pass ones.
    const Core::Array<CAllPassCoefficients>& GetAllPassSections() const { return m_allPass.records; }
    // order / 2 all-pass records, exactly that capacity, kept by copies. Not
    // for the audio thread.
    void SetAllPassOrder(int order);

    // sin w and cos w of a design: the library's for a design of settled
    // values (`exact`), which also forgets the ramp; along a ramp (double
    // cascades), the cascade's CRampSineCosine, which rotates the last
    // values while w moves by a constant step.
    void AngleSineCosine(T w, bool exact, T& sine, T& cosine)
    {
        if constexpr (std::is_same<T, double>::value)
            m_angleSineCosine.Design(w, exact, sine, cosine);
        else
        {
            sine = std::sin(w);
            cosine = std::cos(w);
        }
    }

    // sin ((k + 0.5) x the pole step) for k below `count`, the angles of the
    // pole pairs, as GetPoleSine (k) then reads them. The values are kept
    // for the pole step they were made for and made again only when the
    // step changed (or exact sines are asked for where the kept ones came
    // from the recurrence). Exact: std::sin of each angle. Otherwise:
    // sin (a / 2) once (SineCosine, or a small rotation of the last ramp
    // design's when the half step moved by at most 2^-10, with a full
    // SineCosine at least every 32 designs), cos (a) taken as
    // 1 - 2 sin^2 (a / 2),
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
    void ProcessSample(CChannelState& state, T& x) const { ProcessLane(*state.pair, state.lane, x); }

    // ProcessSample on two channels at once, `x0` through `first` and `x1`
    // through `second`: the values of two ProcessSample calls, bit for bit.
    // The two channels of one pair (in lane order) run together in the two
    // lanes of one register (ProcessPair); any other two run one after the
    // other.
    void ProcessSamplePair(CChannelState& first, CChannelState& second, T& x0, T& x1) const
    {
        if (first.pair == second.pair && first.lane == 0 && second.lane == 1)
            ProcessPair(*first.pair, x0, x1);
        else
        {
            ProcessSample(first, x0);
            ProcessSample(second, x1);
        }
    }

    // ProcessSample and ProcessSamplePair with the all-pass sections of
    // DesignAllPass in place of the low-pass / high-pass ones: the same
    // weights, first-order stage and flushing.
    void ProcessAllPassSample(CChannelState& state, T& x) const
    {
        ProcessLaneOf(m_allPass.records.GetData(), m_allPass.records.GetSize(), *state.pair, state.lane, x);
    }
    void ProcessAllPassSamplePair(CChannelState& first, CChannelState& second, T& x0, T& x1) const
    {
        ProcessAllPassSamplePairWith(m_allPass.records.GetData(), m_allPass.records.GetSize(), first, second, x0, x1);
    }

    // The all-pass steps through `count` sections held elsewhere, with the
    // cascade's weights and first-order stage.
    void ProcessAllPassSampleWith(const CAllPassCoefficients* coefficients, int count, CChannelState& state,
                                  T& x) const
    {
        ProcessLaneOf(coefficients, count, *state.pair, state.lane, x);
    }
    void ProcessAllPassSamplePairWith(const CAllPassCoefficients* coefficients, int count, CChannelState& first,
                                      CChannelState& second, T& x0, T& x1) const
    {
        if (first.pair == second.pair && first.lane == 0 && second.lane == 1)
            ProcessPairOf(coefficients, count, *first.pair, x0, x1);
        else
        {
            ProcessLaneOf(coefficients, count, *first.pair, first.lane, x0);
            ProcessLaneOf(coefficients, count, *second.pair, second.lane, x1);
        }
    }

    // ProcessSample for the channel in lane `lane` of `pair`.
    __attribute__((always_inline)) void ProcessLane(CChannelPair& pair, int lane, T& x) const
    {
        ProcessLaneOf(this->m_sections.GetData(), this->m_sections.GetSize(), pair, lane, x);
    }

    // Both channels of `pair`, `x0` in the low lane and `x1` in the high
    // one: the values of ProcessLane on each, bit for bit, with both lanes
    // in one register (double cascades; other types make the two calls).
    __attribute__((always_inline)) void ProcessPair(CChannelPair& pair, T& x0, T& x1) const
    {
        ProcessPairOf(this->m_sections.GetData(), this->m_sections.GetSize(), pair, x0, x1);
    }

private:
    // ProcessLane through `sectionsCount` sections of either kind.
    template <class C>
    __attribute__((always_inline)) void ProcessLaneOf(const C* coefficients, int sectionsCount, CChannelPair& pair,
                                                      int lane, T& x) const
    {
        CSectionPairState* memories = pair.sections.GetData();
        const T sectionWeight = m_sectionWeight;
        const int plainCount = sectionWeight != T(0) && sectionsCount > 0 ? sectionsCount - 1 : sectionsCount;

        T value = x;
        for (int j = 0; j < plainCount; ++j)
            value = RunSection(coefficients[j], memories[j], lane, value);

        if (plainCount < sectionsCount)
        {
            const T v = sectionWeight * value;
            const T y = RunSection(coefficients[plainCount], memories[plainCount], lane, v);
            value = y + (T(1) - sectionWeight) * value;
        }

        const T stageWeight = m_stageWeight;
        if (stageWeight != T(0))
        {
            const T v = stageWeight * value;
            typename BiquadFiltersCascadeProc<T>::CFirstOrderPairMemory& memory = pair.firstOrder;
            const T y =
                FlushTiny(m_firstOrder.d0 * v + m_firstOrder.d1 * memory.x1[lane] + m_firstOrder.d2 * memory.y1[lane]);
            memory.x1[lane] = v;
            memory.y1[lane] = y;
            value = y + (T(1) - stageWeight) * value;
        }
        x = value;
    }

    // ProcessPair through `sectionsCount` sections of either kind.
    template <class C>
    __attribute__((always_inline)) void ProcessPairOf(const C* coefficients, int sectionsCount, CChannelPair& pair,
                                                      T& x0, T& x1) const
    {
        if constexpr (!std::is_same<T, double>::value)
        {
            ProcessLaneOf(coefficients, sectionsCount, pair, 0, x0);
            ProcessLaneOf(coefficients, sectionsCount, pair, 1, x1);
        }
        else
        {
            namespace L = Lanes;
            CSectionPairState* memories = pair.sections.GetData();
            const T sectionWeight = m_sectionWeight;
            const int plainCount = sectionWeight != T(0) && sectionsCount > 0 ? sectionsCount - 1 : sectionsCount;

            L::CPair value = L::Make(x0, x1);
            for (int j = 0; j < plainCount; ++j)
                value = RunSectionPair(coefficients[j], memories[j], value);

            if (plainCount < sectionsCount)
            {
                const L::CPair v = L::Mul(L::Both(sectionWeight), value);
                const L::CPair y = RunSectionPair(coefficients[plainCount], memories[plainCount], v);
                value = L::Add(y, L::Mul(L::Both(T(1) - sectionWeight), value));
            }

            const T stageWeight = m_stageWeight;
            if (stageWeight != T(0))
            {
                const L::CPair v = L::Mul(L::Both(stageWeight), value);
                typename BiquadFiltersCascadeProc<T>::CFirstOrderPairMemory& memory = pair.firstOrder;
                const L::CPair sum = L::Add(L::Mul(_mm_load_pd(&m_firstOrder.d0), v),
                                            L::Mul(_mm_load_pd(&m_firstOrder.d1), _mm_load_pd(memory.x1)));
                const L::CPair y =
                    L::FlushTinyRarely(L::Add(sum, L::Mul(_mm_load_pd(&m_firstOrder.d2), _mm_load_pd(memory.y1))));
                _mm_store_pd(memory.x1, v);
                _mm_store_pd(memory.y1, y);
                value = L::Add(y, L::Mul(L::Both(T(1) - stageWeight), value));
            }
            x0 = L::Low(value);
            x1 = L::High(value);
        }
    }

    // Values below 2^-1021 in magnitude (zeros and subnormals of either
    // sign) become +0.
    static T FlushTiny(T value) { return std::fabs(value) < T(0x1p-1021) ? T(0) : value; }

    // RunSection on both lanes of a pair's memories at once, in the same
    // order of operations; each coefficient and its twin come in one load.
    static Lanes::CPair RunSectionPair(const CSectionCoefficients& c, CSectionPairState& m, Lanes::CPair x)
    {
        namespace L = Lanes;
        const L::CPair x1 = _mm_load_pd(m.x1);
        const L::CPair x2 = _mm_load_pd(m.x2);
        const L::CPair y1 = _mm_load_pd(m.y1);
        const L::CPair y2 = _mm_load_pd(m.y2);
        const L::CPair rest = L::Add(L::Add(L::Add(L::Mul(_mm_load_pd(&c.c1), x1), L::Mul(_mm_load_pd(&c.c2), x2)),
                                            L::Mul(_mm_load_pd(&c.c4), y2)),
                                     L::Mul(_mm_load_pd(&c.c3), y1));
        const L::CPair y = L::FlushTinyRarely(L::Add(L::Mul(_mm_load_pd(&c.c0), x), rest));
        _mm_store_pd(m.x2, x1);
        _mm_store_pd(m.x1, x);
        _mm_store_pd(m.y2, y1);
        _mm_store_pd(m.y1, y);
        return y;
    }

    // The all-pass section on both lanes: a (x - y2) + (b (y1 - x1) + x2).
    static Lanes::CPair RunSectionPair(const CAllPassCoefficients& c, CSectionPairState& m, Lanes::CPair x)
    {
        namespace L = Lanes;
        const L::CPair x1 = _mm_load_pd(m.x1);
        const L::CPair x2 = _mm_load_pd(m.x2);
        const L::CPair y1 = _mm_load_pd(m.y1);
        const L::CPair y2 = _mm_load_pd(m.y2);
        const L::CPair rest = L::Add(L::Mul(_mm_load_pd(&c.b), L::Sub(y1, x1)), x2);
        const L::CPair y = L::FlushTinyRarely(L::Add(L::Mul(_mm_load_pd(&c.a), L::Sub(x, y2)), rest));
        _mm_store_pd(m.x2, x1);
        _mm_store_pd(m.x1, x);
        _mm_store_pd(m.y2, y1);
        _mm_store_pd(m.y1, y);
        return y;
    }

    // The all-pass section for lane `lane`: RunSectionPair's operations.
    static T RunSection(const CAllPassCoefficients& c, CSectionPairState& m, int lane, T x)
    {
        const T y = FlushTiny(c.a * (x - m.y2[lane]) + (c.b * (m.y1[lane] - m.x1[lane]) + m.x2[lane]));
        m.x2[lane] = m.x1[lane];
        m.x1[lane] = x;
        m.y2[lane] = m.y1[lane];
        m.y1[lane] = y;
        return y;
    }

    // y = c0 x + c1 x1 + c2 x2 + c3 y1 + c4 y2 for lane `lane` of the
    // memories, summed so that the new input and the last output enter
    // last: the sample's way through a cascade of sections, and each
    // section's recursion, pass one product and one or two sums per section
    // instead of four sums. (Summed left to right the result differs only in
    // rounding, by a few units in the last place.)
    static T RunSection(const CSectionCoefficients& c, CSectionPairState& m, int lane, T x)
    {
        const T y = FlushTiny(c.c0 * x + (((c.c1 * m.x1[lane] + c.c2 * m.x2[lane]) + c.c4 * m.y2[lane]) + c.c3 * m.y1[lane]));
        m.x2[lane] = m.x1[lane];
        m.x1[lane] = x;
        m.y2[lane] = m.y1[lane];
        m.y1[lane] = y;
        return y;
    }

    // PoleSines' work, for PoleSines and Design (inline there: while the
    // order ramps, Design runs it every sample).
    __attribute__((always_inline)) inline void MakePoleSines(int count, bool exact);
    // The part of Design and DesignAllPass that their responses share (each
    // sizes its own sections): for
    // `order` (held to 0..kMaxDesignOrder) the sections' count, the odd
    // flag, the weights, the pole step and the channel memories; sin and
    // cos of w (held) and the pole sines. Returns the sections' count.
    __attribute__((always_inline)) inline int Structure(T order, T w, bool exactPoles, T& sine, T& cosine);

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

    // An array whose copies keep its capacity (and the records held there),
    // so that a copied cascade designs within it as the source did.
    template <class E>
    struct CKeptArray
    {
        CKeptArray() = default;
        CKeptArray(const CKeptArray& other) { BiquadFiltersCascadeProc<T>::CopyKeepingCapacity(records, other.records); }
        CKeptArray& operator=(const CKeptArray& other)
        {
            if (this != &other)
                BiquadFiltersCascadeProc<T>::CopyKeepingCapacity(records, other.records);
            return *this;
        }
        Core::Array<E> records{0, false};
    };
    CKeptArray<CAllPassCoefficients> m_allPass;

    // sin and cos of the cut-off angle along a ramp (AngleSineCosine).
    CRampSineCosine m_angleSineCosine;
    // The half step of the last ramp design and its cosine (its sine is the
    // first pole sine), and the rotations made since they were last
    // computed in full.
    static constexpr int kHalfRotations = 32;
    double m_halfAngle = 0.0;
    double m_halfCosine = 1.0;
    int m_halfRotations = kHalfRotations;
};

extern template class BiquadFiltersCascadeProc<double>;
extern template class ButterworthFilterProc<double>;

// DesignAllPass for `count` frames (1 to 4) at once, frame f for orders[f]
// and w[f] radians per sample, side by side in the four-double lanes (call
// only where Lanes::WideLanes() allows): frame f's structure and weights go
// to frames[f], its sections in lane order, section k's coefficients to
// a[k * stride + f] and b[k * stride + f] (a column per frame: four columns
// are written whatever the count, stride at least 4, as many rows as half
// the largest order). The same structure and formulas as DesignAllPass,
// with sin and cos w and the sine of half the pole step from the lanes'
// series (SineCosineWideLanes), and the other pole sines from the
// recurrences s(k + 2) = 2 cos (2a) s(k) - s(k - 2) for the even and the odd
// angles, within 1e-13 of exact designs (as the ramp designs of
// DesignAllPass). Allocates nothing.
void DesignAllPassFrames(const double* orders, const double* w, int count,
                         ButterworthFilterProc<double>::CAllPassFrame* frames, double* a, double* b, int stride);

// `frames` frames of one channel pair through its first `count` all-pass
// sections, one section after the other over all the frames (call only
// where Lanes::WideLanes() allows): values[2 r] and values[2 r + 1], frame
// r's two channels in the pair's lane order, are replaced by the sections'
// output. Frame r runs through the column a + r * step, b + r * step of
// designs kept in lane order (section k at k * stride there; step 1: a
// design per frame, 0: one design for all). Each section is
// y = b y1 - a y2 + a x - b x1 + x2 with fused multiply-adds, the value
// ProcessAllPassSample gives within rounding; its memories stay in
// registers over the frames and are flushed as that step flushes its
// outputs when the section's frames are done. Allocates nothing.
void RunAllPassSections(BiquadFiltersCascadeProc<double>::CSectionPairState* memories, int count, const double* a,
                        const double* b, int stride, int step, double* values, int frames);

// A stretch of frames whose designs share one structure, run by
// RunAllPassStretch from section `first` on (the sections before it have
// run already): the columns and steps of RunAllPassSections, sections
// `first` to `plain` - 1 run plainly, and where set the crossfaded section
// after them (section `plain`, frame r weighted sectionWeights[r * step])
// and the first-order stage (weighted stageWeights[r * step], coefficients
// d0, d1 and d2 at r * stageStep).
struct CAllPassStretch
{
    const double* a;
    const double* b;
    int stride;
    int step;
    int first;
    int plain;
    const double* sectionWeights;
    const double* stageWeights;
    const double* d0;
    const double* d1;
    const double* d2;
    int stageStep;
};

// ProcessAllPassSample's steps for `frames` frames of one channel pair
// through a stretch (call only where Lanes::WideLanes() allows): values as
// for RunAllPassSections, each section and the stage over all the frames
// with fused multiply-adds, within rounding of the frame-by-frame values,
// memories flushed when their frames are done. Allocates nothing.
void RunAllPassStretch(ButterworthFilterProc<double>::CChannelPair& pair, const CAllPassStretch& stretch,
                       double* values, int frames);

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

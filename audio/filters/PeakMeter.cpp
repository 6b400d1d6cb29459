#include "audio/filters/PeakMeter.h"

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/RoutingTable.h"
#include "audio/dsp/TwoLanes.h"
#include "audio/dsp/WideLanesTarget.h"
#include "datamodel/objects/DescriptionCollections.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamValueToText.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

// What the meter reads of one input channel: from the routing table's entry
// when the inputs are a table the block carries, else from the stream.
struct CChannelView
{
    const float* data;
    std::ptrdiff_t stride;
    bool silent;
};

inline CChannelView ViewChannel(const CRoutingTable& resolved, int c)
{
    const CResolvedStream& entry = resolved.GetResolved(c);
    return CChannelView{entry.data, entry.stride, entry.IsSilent()};
}

inline CChannelView ViewChannel(const IAudioStreams& inputs, int c)
{
    const IAudioStream& stream = inputs.GetItem(c);
    return CChannelView{stream.GetData(), stream.GetStride(), stream.IsSilent()};
}

inline CChannelView ViewChannel(const IAudioStreams& inputs, const CRoutingTable* resolved, int c)
{
    return resolved != nullptr ? ViewChannel(*resolved, c) : ViewChannel(inputs, c);
}

// n contiguous floats: blocks are short, so copied in place, without a
// call, eight samples a step.
inline void CopyContiguous(const float* data, float* kept, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m128 low = _mm_loadu_ps(data + i);
        const __m128 high = _mm_loadu_ps(data + i + 4);
        _mm_storeu_ps(kept + i, low);
        _mm_storeu_ps(kept + i + 4, high);
    }
    if (i + 4 <= n)
    {
        _mm_storeu_ps(kept + i, _mm_loadu_ps(data + i));
        i += 4;
    }
    for (; i < n; ++i)
        kept[i] = data[i];
}

// n contiguous floats of each of two channels, the second copy `apart`
// after the first.
inline void CopyPair(const float* first, const float* second, float* kept, std::ptrdiff_t apart, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m128 a = _mm_loadu_ps(first + i);
        const __m128 b = _mm_loadu_ps(first + i + 4);
        const __m128 c = _mm_loadu_ps(second + i);
        const __m128 d = _mm_loadu_ps(second + i + 4);
        _mm_storeu_ps(kept + i, a);
        _mm_storeu_ps(kept + i + 4, b);
        _mm_storeu_ps(kept + apart + i, c);
        _mm_storeu_ps(kept + apart + i + 4, d);
    }
    for (; i < n; ++i)
    {
        kept[i] = first[i];
        kept[apart + i] = second[i];
    }
}

} // namespace

namespace {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamInfoCollection;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeReal;
using DataModel::Objects::kParamTypeTrigger;

// ln 0.1: the follower's time-to-coefficient constant.
constexpr double kLogTenth = Algorithm::PeakEnvelopeProc<double>::kLogTenth;

inline double Coefficient(double samples) { return Algorithm::PeakEnvelopeProc<double>::TimeToCoefficient(samples); }

// The integer part of a sample count; negative counts (and NaN) give 0 and
// counts no int holds are capped.
inline int Truncate(double samples)
{
    if (!(samples > 0.0))
        return 0;
    return samples < static_cast<double>(INT_MAX) ? static_cast<int>(samples) : INT_MAX;
}

CParamInfo TimeParam(const char* name, const char* unit, double maximum, double defaultValue)
{
    return CParamInfo(kParamTypeReal, 0.0, maximum, defaultValue, name, unit, "",
                      new CParamValueToText("%.0f", false, "{value}"));
}

// The seven input descriptions, shared by every meter and kept until exit.
struct CMeterParamInfos
{
    CMeterParamInfos() : list(CPeakMeter::kParamsCount)
    {
        list.GetStorage()[CPeakMeter::kAttack] = TimeParam("Attack", "ms", 1000.0, 0.0);
        list.GetStorage()[CPeakMeter::kHold] = TimeParam("Hold", "ms", 500.0, 0.0);
        list.GetStorage()[CPeakMeter::kRelease] = TimeParam("Release", "ms", 3000.0, 400.0);
        list.GetStorage()[CPeakMeter::kMeterHold] = TimeParam("Meter Hold", "ms", 3000.0, 1500.0);
        list.GetStorage()[CPeakMeter::kHoldResetSpeed] = TimeParam("Hold Reset Speed", "dB/s", 60.0, 15.0);
        list.GetStorage()[CPeakMeter::kClipReset] =
            CParamInfo(kParamTypeTrigger, 0.0, 1.0, 0.0, "Clip Reset", "", "Resets the Clip Memory when value changes");
        list.GetStorage()[CPeakMeter::kMaxPeakReset] = CParamInfo(kParamTypeTrigger, 0.0, 1.0, 0.0, "Max Peak Reset",
                                                                  "", "Resets the Max Value Memory when value changes");
    }

    CParamInfoCollection list;
};

const CParamInfoCollection& GetMeterParamInfos()
{
    static const CMeterParamInfos infos;
    return infos.list;
}

CParamInfo LevelTemplate(const char* name, double minimum, double maximum)
{
    return CParamInfo(kParamTypeReal, minimum, maximum, minimum, name, "dB", "",
                      new CParamValueToText("%+.1f", false, "{value}"));
}

int Smallest(int a, int b) { return a < b ? a : b; }


// One metered channel as the lane kernels see it: its two records, its
// samples, and its meter's coefficients.
struct CMeterLane
{
    CPeakMeter::CPeakChannel* peak;
    CPeakMeter::CHoldFollower::CChannelData* hold;
    const float* data;
    long long stride;
    double attack;
    double release;
    double holdLength;
    double followerAttack;
    double followerRelease;
    double followerHoldLength;
};

// True when no envelope of the instant steps (attack and hold 0) of `lanes`
// over n samples can come below the flush threshold 2^-1021 but to 0, so
// that flushing them changes nothing. A released level is at least
// release x level (1 - 2^-51) (the steps' rounding, down to subnormal
// products), a rising one a float's magnitude (2^-149 at least) and a
// held one what it was; a hold follower released towards an envelope of 0
// falls the same way. So each level stays at least m x rho^n, with m the
// smallest level above 0 at the start (2^-149 at most) and rho the smaller
// release coefficient less a margin; the bound is tested with room to
// spare for the rounding of rho^n.
inline bool StaysAboveFlushing(const CMeterLane* lanes, int count, int n)
{
    double lastRho = -1.0;
    double lastPower = 0.0;
    for (int k = 0; k < count; ++k)
    {
        const CMeterLane& lane = lanes[k];
        const double e = lane.peak->envelope;
        const double f = lane.hold->envelope;
        if (!(e >= 0.0 && f >= 0.0 && lane.release > 0.0 && lane.release <= 1.0 && lane.followerRelease > 0.0 &&
              lane.followerRelease <= 1.0))
            return false;
        double m = 0x1p-149;
        if (e > 0.0 && e < m)
            m = e;
        if (f > 0.0 && f < m)
            m = f;
        const double rho = (lane.release < lane.followerRelease ? lane.release : lane.followerRelease) * (1.0 - 0x1p-40);
        if (rho != lastRho)
        {
            // rho^n by squaring.
            double power = 1.0;
            double base = rho;
            for (int e2 = n; e2 > 0; e2 >>= 1)
            {
                if ((e2 & 1) != 0)
                    power *= base;
                base *= base;
            }
            lastRho = rho;
            lastPower = power;
        }
        if (!(m * lastPower > 0x1p-1000))
            return false;
    }
    return true;
}

namespace PortableLanes {

// A lane's samples from a start on, held apart from the records (which the
// stores of the magnitudes might otherwise be taken to change).
class CLaneSamples
{
public:
    CLaneSamples(const CMeterLane& lane, int start) : m_data(lane.data + start * lane.stride), m_stride(lane.stride) {}
    bool IsUnit() const { return m_stride == 1; }
    float One(int i) const { return m_data[i * m_stride]; }
    // Samples i .. i + 3 (kUnit: the stride is 1).
    template <class TUnit>
    __m128 Four(int i, TUnit) const
    {
        if (TUnit::value)
            return _mm_loadu_ps(m_data + i);
        if (m_stride == 0)
            return _mm_set1_ps(m_data[0]);
        const long long at = i * m_stride;
        return _mm_set_ps(m_data[at + 3 * m_stride], m_data[at + 2 * m_stride], m_data[at + m_stride], m_data[at]);
    }

private:
    const float* m_data;
    long long m_stride;
};

typedef __m128d V;
constexpr int kLanes = 2;

inline V Both(double value) { return _mm_set1_pd(value); }
inline V Add(V a, V b) { return _mm_add_pd(a, b); }
inline V Sub(V a, V b) { return _mm_sub_pd(a, b); }
inline V Mul(V a, V b) { return _mm_mul_pd(a, b); }
inline V And(V a, V b) { return _mm_and_pd(a, b); }
inline V AndNot(V a, V b) { return _mm_andnot_pd(a, b); }
inline V Or(V a, V b) { return _mm_or_pd(a, b); }
inline V Greater(V a, V b) { return _mm_cmpgt_pd(a, b); }
inline V Less(V a, V b) { return _mm_cmplt_pd(a, b); }
inline V Equal(V a, V b) { return _mm_cmpeq_pd(a, b); }
inline V Max(V a, V b) { return _mm_max_pd(a, b); }
inline V Select(V mask, V ifSet, V otherwise) { return Lanes::Select(mask, ifSet, otherwise); }
inline V FlushTinyRarely(V value) { return Lanes::FlushTinyRarely(value); }
inline V MagnitudeMask() { return _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)); }
// Magnitudes of samples start .. start + count - 1, four at a time where
// there are four: |x| of each float, widened exactly.
inline void LoadMagnitudes(const CMeterLane* lanes, int start, int count, V* out)
{
    const CLaneSamples first(lanes[0], start);
    const CLaneSamples second(lanes[1], start);
    const __m128 sign = _mm_set1_ps(-0.0f);
    int i = 0;
    const auto four = [&](auto unit) {
        for (; i + 4 <= count; i += 4)
        {
            const __m128 x = _mm_andnot_ps(sign, first.Four(i, unit));
            const __m128 y = _mm_andnot_ps(sign, second.Four(i, unit));
            const __m128 low = _mm_unpacklo_ps(x, y);
            const __m128 high = _mm_unpackhi_ps(x, y);
            out[i] = _mm_cvtps_pd(low);
            out[i + 1] = _mm_cvtps_pd(_mm_movehl_ps(low, low));
            out[i + 2] = _mm_cvtps_pd(high);
            out[i + 3] = _mm_cvtps_pd(_mm_movehl_ps(high, high));
        }
    };
    if (first.IsUnit() && second.IsUnit())
        four(std::true_type());
    else
        four(std::false_type());
    for (; i < count; ++i)
        out[i] = _mm_set_pd(std::fabs(second.One(i)), std::fabs(first.One(i)));
}
constexpr int kStep = 4;
inline void LoadStep(const float* const* data, int at, V* out)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 x = _mm_andnot_ps(sign, _mm_loadu_ps(data[0] + at));
    const __m128 y = _mm_andnot_ps(sign, _mm_loadu_ps(data[1] + at));
    const __m128 low = _mm_unpacklo_ps(x, y);
    const __m128 high = _mm_unpackhi_ps(x, y);
    out[0] = _mm_cvtps_pd(low);
    out[1] = _mm_cvtps_pd(_mm_movehl_ps(low, low));
    out[2] = _mm_cvtps_pd(high);
    out[3] = _mm_cvtps_pd(_mm_movehl_ps(high, high));
}
inline V LoadOne(const float* const* data, int at) { return _mm_set_pd(std::fabs(data[1][at]), std::fabs(data[0][at])); }
template <class TField>
inline V LoadLanes(const CMeterLane* lanes, TField field)
{
    return _mm_set_pd(field(lanes[1]), field(lanes[0]));
}
inline void StoreLanes(double* values, V value) { _mm_storeu_pd(values, value); }
inline V LoadDoubles(const double* values) { return _mm_loadu_pd(values); }
inline V Unordered(V a, V b) { return _mm_cmpunord_pd(a, b); }
inline int Mask(V mask) { return _mm_movemask_pd(mask); }
constexpr int kAllLanes = 3;

#include "audio/filters/PeakMeterSteps.inc"

} // namespace PortableLanes

TAVREL_BEGIN_WIDE_LANES

namespace WideLanes {

typedef __m256d V;
constexpr int kLanes = 4;

inline V Both(double value) { return _mm256_set1_pd(value); }
inline V Add(V a, V b) { return _mm256_add_pd(a, b); }
inline V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
inline V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
inline V And(V a, V b) { return _mm256_and_pd(a, b); }
inline V AndNot(V a, V b) { return _mm256_andnot_pd(a, b); }
inline V Or(V a, V b) { return _mm256_or_pd(a, b); }
// The predicates of the two-double comparisons (ordered, signalling): the
// same answers, also for a not-a-number.
inline V Greater(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OS); }
inline V Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OS); }
inline V Equal(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
inline V Max(V a, V b) { return _mm256_max_pd(a, b); }
// The masks are all ones or all zeros per lane: the blend picks as the
// and, and-not and or of the two-double form.
inline V Select(V mask, V ifSet, V otherwise) { return _mm256_blendv_pd(otherwise, ifSet, mask); }
inline V MagnitudeMask() { return _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)); }
inline V FlushTinyRarely(V value)
{
    const V magnitude = _mm256_and_pd(value, MagnitudeMask());
    const V tiny = _mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-1021), _CMP_LT_OS);
    if (_mm256_movemask_pd(tiny) == 0)
        return value;
    return _mm256_andnot_pd(tiny, value);
}
inline void LoadMagnitudes(const CMeterLane* lanes, int start, int count, V* out)
{
    const PortableLanes::CLaneSamples l0(lanes[0], start);
    const PortableLanes::CLaneSamples l1(lanes[1], start);
    const PortableLanes::CLaneSamples l2(lanes[2], start);
    const PortableLanes::CLaneSamples l3(lanes[3], start);
    const __m128 sign = _mm_set1_ps(-0.0f);
    int i = 0;
    const auto four = [&](auto unit) {
        for (; i + 4 <= count; i += 4)
        {
            // Four samples of each lane, turned to four lanes of each
            // sample.
            __m128 r0 = l0.Four(i, unit);
            __m128 r1 = l1.Four(i, unit);
            __m128 r2 = l2.Four(i, unit);
            __m128 r3 = l3.Four(i, unit);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            out[i] = _mm256_cvtps_pd(_mm_andnot_ps(sign, r0));
            out[i + 1] = _mm256_cvtps_pd(_mm_andnot_ps(sign, r1));
            out[i + 2] = _mm256_cvtps_pd(_mm_andnot_ps(sign, r2));
            out[i + 3] = _mm256_cvtps_pd(_mm_andnot_ps(sign, r3));
        }
    };
    if (l0.IsUnit() && l1.IsUnit() && l2.IsUnit() && l3.IsUnit())
        four(std::true_type());
    else
        four(std::false_type());
    for (; i < count; ++i)
        out[i] = _mm256_cvtps_pd(
            _mm_andnot_ps(sign, _mm_set_ps(l3.One(i), l2.One(i), l1.One(i), l0.One(i))));
}
// Eight samples of each of the four lanes, turned to four lanes of each of
// the eight samples (two samples a register of floats).
constexpr int kStep = 8;
inline void LoadStep(const float* const* data, int at, V* out)
{
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 r0 = _mm256_andnot_ps(sign, _mm256_loadu_ps(data[0] + at));
    const __m256 r1 = _mm256_andnot_ps(sign, _mm256_loadu_ps(data[1] + at));
    const __m256 r2 = _mm256_andnot_ps(sign, _mm256_loadu_ps(data[2] + at));
    const __m256 r3 = _mm256_andnot_ps(sign, _mm256_loadu_ps(data[3] + at));
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
    const __m256 t1 = _mm256_unpackhi_ps(r0, r1);
    const __m256 t2 = _mm256_unpacklo_ps(r2, r3);
    const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    out[0] = _mm256_cvtps_pd(_mm256_castps256_ps128(s0));
    out[1] = _mm256_cvtps_pd(_mm256_castps256_ps128(s1));
    out[2] = _mm256_cvtps_pd(_mm256_castps256_ps128(s2));
    out[3] = _mm256_cvtps_pd(_mm256_castps256_ps128(s3));
    out[4] = _mm256_cvtps_pd(_mm256_extractf128_ps(s0, 1));
    out[5] = _mm256_cvtps_pd(_mm256_extractf128_ps(s1, 1));
    out[6] = _mm256_cvtps_pd(_mm256_extractf128_ps(s2, 1));
    out[7] = _mm256_cvtps_pd(_mm256_extractf128_ps(s3, 1));
}
inline V LoadOne(const float* const* data, int at)
{
    return _mm256_cvtps_pd(
        _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_set_ps(data[3][at], data[2][at], data[1][at], data[0][at])));
}
template <class TField>
inline V LoadLanes(const CMeterLane* lanes, TField field)
{
    return _mm256_set_pd(field(lanes[3]), field(lanes[2]), field(lanes[1]), field(lanes[0]));
}
inline void StoreLanes(double* values, V value) { _mm256_storeu_pd(values, value); }
inline V LoadDoubles(const double* values) { return _mm256_loadu_pd(values); }
inline V Unordered(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_UNORD_Q); }
inline int Mask(V mask) { return _mm256_movemask_pd(mask); }
constexpr int kAllLanes = 15;

#include "audio/filters/PeakMeterSteps.inc"

} // namespace WideLanes

__attribute__((target("avx2"))) void RunWideLanes(CMeterLane* lanes, int count, int n)
{
    WideLanes::RunLanes(lanes, count, n);
}

TAVREL_END_WIDE_LANES

// The lanes of a block (up to kMaxLanes) padded to whole groups with a
// silent lane of its own records, run in the widest lanes the processor
// has.
constexpr int kMaxLanes = 16;

struct CLaneSet
{
    CMeterLane lanes[kMaxLanes];
    int count = 0;
    // The spare lane reads the first lane's samples; its hold follower
    // stands at infinity with a hold no run reaches, and its clip flag is
    // set, so that it never needs a step of its own.
    CPeakMeter::CPeakChannel sparePeak = {0, 0.0, true, 0.0};
    CPeakMeter::CHoldFollower::CChannelData spareHold = {0, HUGE_VAL};

    void Add(const CMeterLane& lane, int n)
    {
        if (count == kMaxLanes)
            Run(n);
        lanes[count++] = lane;
    }

    void Run(int n)
    {
        if (count == 0 || n <= 0)
        {
            count = 0;
            return;
        }
        const bool wide = Lanes::WideLanes();
        const int width = wide ? WideLanes::kLanes : PortableLanes::kLanes;
        while (count % width != 0)
            // Release coefficients of 1 keep its levels clear of the flush
            // bound.
            lanes[count++] =
                CMeterLane{&sparePeak, &spareHold, lanes[0].data, lanes[0].stride, 0.0, 1.0, 0.0, 0.0, 1.0, 0x1p62};
        if (wide)
            RunWideLanes(lanes, count, n);
        else
            PortableLanes::RunLanes(lanes, count, n);
        count = 0;
    }
};
} // namespace

CPeakMeter::CPeakMeter(const CSettings& settings)
    : CBaseCoreDSPFilter(),
      m_processInfo(settings.channels > 0 ? settings.channels : 0, 0, nullptr, nullptr),
      m_peakReleaseCoefficient(0.0),
      m_peakAttackCoefficient(0.0),
      m_peakHoldLength(0),
      m_peakReleaseLength(0),
      m_peakChannels(settings.channels > 0 ? settings.channels : 0),
      m_holdFollower(settings.channels),
      m_clipResetState(false),
      m_maxResetState(false),
      m_minimum(settings.minimum),
      m_maximum(settings.maximum),
      m_maximumPeak(settings.maximumPeak),
      m_outputValues(kOutputsPerChannel * (settings.channels > 0 ? settings.channels : 0)),
      m_publishedLevels(kLevelsPerChannel * (settings.channels > 0 ? settings.channels : 0)),
      m_deferred(false),
      m_keptSamples(0),
      m_keptCapacity(0),
      m_keptBlockLimit(0),
      m_keptRuns(0),
      m_keptFirstRun(0),
      m_keptOpenPair(false),
      m_keptRunStarts{},
      m_keptRunLengths{}
{
    // Every coefficient, length and record starts at 0 (the follower's own
    // construction state), so a block before the first parameter update
    // tracks its input at once instead of reading undefined values.
    const int channels = m_peakChannels.GetSize();
    for (int i = 0; i < m_publishedLevels.GetSize(); ++i)
        m_publishedLevels[i].level = Clamp(TodB(0.0), m_maximumPeak); // the minimum, under any ceiling

    SetInputParamInfos(GetMeterParamInfos());

    CParamInfos templates(kOutputsPerChannel);
    templates.GetStorage()[kPeak] = LevelTemplate("Peak", m_minimum, m_maximum);
    templates.GetStorage()[kPeakHold] = LevelTemplate("Peak Hold", m_minimum, m_maximum);
    templates.GetStorage()[kPeakMax] = LevelTemplate("Peak Max", m_minimum, m_maximumPeak);
    templates.GetStorage()[kClipped] =
        CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Clipped", "", "", new CEnumToText("No Clip;Clip", 0));
    BuildOutputInfos(templates, settings.privateOutputs ? m_privateOutputParamInfos : m_outputParamInfos, channels);
}

namespace {

// The source's kept block is metered first: the copy starts where metering
// it leaves the source.
const CPeakMeter& Settled(const CPeakMeter& meter)
{
    meter.GetPeakChannels();
    return meter;
}

} // namespace

CPeakMeter::CPeakMeter(const CPeakMeter& other)
    : IFilter(),
      CBaseCoreDSPFilter(Settled(other)),
      m_processInfo(other.m_processInfo),
      m_peakReleaseCoefficient(other.m_peakReleaseCoefficient),
      m_peakAttackCoefficient(other.m_peakAttackCoefficient),
      m_peakHoldLength(other.m_peakHoldLength),
      m_peakReleaseLength(other.m_peakReleaseLength),
      m_peakChannels(other.m_peakChannels),
      m_holdFollower(other.m_holdFollower),
      m_clipResetState(other.m_clipResetState),
      m_maxResetState(other.m_maxResetState),
      m_minimum(other.m_minimum),
      m_maximum(other.m_maximum),
      m_maximumPeak(other.m_maximumPeak),
      m_outputValues(other.m_outputValues),
      m_publishedLevels(other.m_publishedLevels),
      m_deferred(other.m_deferred),
      m_keptSamples(0),
      m_keptCapacity(other.m_keptCapacity),
      m_keptBlockLimit(other.m_keptBlockLimit),
      m_keptRuns(0),
      m_keptFirstRun(0),
      m_keptOpenPair(false),
      m_keptRunStarts{},
      m_keptRunLengths{},
      m_keptData(other.m_keptData),
      m_keptFlags(other.m_keptFlags)
{
}

CPeakMeter::~CPeakMeter() {}

void CPeakMeter::BuildOutputInfos(const CParamInfos& templates, CParamInfos& list, int channels)
{
    const int perChannel = templates.GetCount();
    const int count = channels > 0 ? channels * perChannel : 0;
    list.GetStorage().SetSize(count, true);
    for (int c = 0; c < channels; ++c)
    {
        for (int t = 0; t < perChannel; ++t)
        {
            CParamInfo& info = list.GetStorage()[c * perChannel + t];
            info = templates.GetStorage()[t];
            if (channels > 1)
            {
                const char* name = templates.GetStorage()[t].GetName();
                char text[256];
                std::snprintf(text, sizeof(text), "%s(%d)", name != nullptr ? name : "", c + 1);
                info.SetName(text);
            }
        }
    }
}

IFilter* CPeakMeter::Clone() const { return new CPeakMeter(*this); }

const IConstFilterProductInfo& CPeakMeter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Peak Meter", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "Peak Level Meter",
                                         kFilterCategoryUnclassified, "");
    return info;
}

const Containers::IConstValueVector<double>& CPeakMeter::GetOutputParamValues() const
{
    if (m_outputParamInfos.GetCount() > 0)
        return m_outputValues;
    return CBaseCoreDSPFilter::GetOutputParamValues();
}

const Containers::IConstValueVector<double>& CPeakMeter::GetPrivateOutputParamValues() const
{
    if (m_privateOutputParamInfos.GetCount() > 0)
        return m_outputValues;
    return CBaseCoreDSPFilter::GetPrivateOutputParamValues();
}

int CPeakMeter::GetTailSize() const
{
    const double envelopeFall =
        m_peakReleaseLength == 0
            ? 0.0
            : static_cast<double>(Truncate(m_peakReleaseLength * 0.05 * std::fabs(m_maximum + 10.0 - m_minimum)));
    const int holdFallLength = m_holdFollower.GetReleaseLength();
    const double holdFall =
        holdFallLength == 0 ? 0.0
                            : static_cast<double>(Truncate(holdFallLength * 0.05 * std::fabs(m_maximum - m_minimum)));
    const double a = envelopeFall + m_peakHoldLength;
    const double b = holdFall + m_holdFollower.GetHoldLength();
    const double longest = a > b ? a : b;
    const double limit = static_cast<double>(Truncate(10.0 * GetSampleRate()));
    return Truncate(longest < limit ? longest : limit);
}

void CPeakMeter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    // A kept block is metered with the values it came with.
    Settle();
    const double sr = GetSampleRate();
    if (sr == 0.0 || values.GetCount() < kParamsCount)
        return;

    const double attackSamples = values.GetValue(kAttack) * 0.001 * sr;
    m_peakHoldLength = Truncate(values.GetValue(kHold) * 0.001 * sr + 0.5);
    const double releaseSamples = 0.001 * values.GetValue(kRelease) * sr;
    m_peakReleaseLength = Truncate(releaseSamples);
    m_peakReleaseCoefficient = Coefficient(releaseSamples);
    m_peakAttackCoefficient = Coefficient(attackSamples);

    m_holdFollower.SetHoldLength(Truncate(values.GetValue(kMeterHold) * 0.001 * sr));
    // dB per second over 20 dB: the fraction of a 20 dB fall made per
    // sample. A negative speed, which the range does not give, would make
    // the value grow; it counts as 0.
    const double speed = values.GetValue(kHoldResetSpeed);
    const double r = speed > 0.0 ? speed / (sr * 20.0) : 0.0;
    m_holdFollower.SetReleaseLength(r != 0.0 ? Truncate(1.0 / r) : 0);
    m_holdFollower.SetReleaseCoefficient(r != 0.0 ? std::exp(r * kLogTenth) : 1.0);
    m_holdFollower.SetAttackCoefficient(0.0);

    const int channels = m_peakChannels.GetSize();
    const bool clipReset = values.GetValue(kClipReset) > 0.5;
    if (clipReset != m_clipResetState)
    {
        m_clipResetState = clipReset;
        for (int c = 0; c < channels; ++c)
            m_peakChannels[c].clipped = false;
    }
    const bool maxReset = values.GetValue(kMaxPeakReset) > 0.5;
    if (maxReset != m_maxResetState)
    {
        m_maxResetState = maxReset;
        for (int c = 0; c < channels; ++c)
            m_peakChannels[c].maximum = 0.0;
    }
}

void CPeakMeter::OnReset()
{
    Settle();
    for (int c = 0; c < m_peakChannels.GetSize(); ++c)
    {
        m_peakChannels[c].holdCounter = 0;
        m_peakChannels[c].envelope = 0.0;
    }
    m_holdFollower.Reset();
}

double CPeakMeter::GetSilenceLevel() const
{
    // The upper half of the double 10^(minimum / 20), from a straight line
    // through the exponent field; the lower half is 0.
    const double upper = m_minimum * 174164.70370123055 + 1072632447.0;
    if (!(upper > 0.0))
        return 0.0;
    const std::uint64_t high = upper < 2146435071.0 ? static_cast<std::uint64_t>(upper) : 2146435071u;
    const std::uint64_t bits = high << 32;
    double level;
    std::memcpy(&level, &bits, sizeof(level));
    return level;
}

namespace {

// What a kept channel's stream said.
const unsigned char kKeptSilent = 1;
const unsigned char kKeptData = 2;

} // namespace

void CPeakMeter::SetDeferred(bool deferred)
{
    if (!deferred)
        Settle();
    m_deferred = deferred;
}

void CPeakMeter::OnInit(const CAudioInitSettings& settings)
{
    Settle();
    // Room for the largest block, and for several of small ones, only while
    // deferred: an undeferred meter keeps nothing.
    const int largest = settings.maxBlockSize > 0 ? settings.maxBlockSize : 256;
    m_keptBlockLimit = m_deferred ? largest : 0;
    const int capacity = m_deferred ? (largest > kKeptSamples ? largest : kKeptSamples) : 0;
    const int channels = m_peakChannels.GetSize();
    if (capacity != m_keptCapacity || m_keptFlags.GetSize() != kMaxKeptRuns * channels)
    {
        m_keptCapacity = capacity;
        m_keptData.SetSize(capacity * channels);
        m_keptFlags.SetSize(kMaxKeptRuns * channels);
    }
}

const Core::Array<CPeakMeter::CPeakChannel>& CPeakMeter::GetPeakChannels() const
{
    // Metering the kept block changes what the meter shows, not what it is:
    // a meter is never a constant object.
    const_cast<CPeakMeter*>(this)->Settle();
    return m_peakChannels;
}

const CPeakMeter::CHoldFollower& CPeakMeter::GetHoldFollower() const
{
    const_cast<CPeakMeter*>(this)->Settle();
    return m_holdFollower;
}

bool CPeakMeter::KeepBlock(const IAudioStreams& inputs, const CRoutingTable* resolved, int samplesCount)
{
    if (resolved != nullptr)
        return KeepChannels([resolved](int c) { return ViewChannel(*resolved, c); }, samplesCount);
    return KeepChannels([&inputs](int c) { return ViewChannel(inputs, c); }, samplesCount);
}

template <class TView>
bool CPeakMeter::KeepChannels(TView view, int samplesCount)
{
    const int channels = Smallest(GetInputsCount(), Smallest(m_peakChannels.GetSize(), m_holdFollower.GetChannelsCount()));
    // The next run's flags are the block's, until it joins the last run.
    if (samplesCount > m_keptCapacity - m_keptSamples || m_keptRuns >= kMaxKeptRuns ||
        kMaxKeptRuns * channels > m_keptFlags.GetSize())
        return false;
    unsigned char* flags = m_keptFlags.GetData() + static_cast<std::ptrdiff_t>(m_keptRuns) * channels;
    // A run of samples whose channels all take every step: the block
    // continues the last run when it is one too and their channels say the
    // same. (A silent channel's steps depend on its level when its block
    // begins.)
    bool continues = m_keptRuns > m_keptFirstRun;
    const unsigned char* last = flags - channels;
    float* kept = m_keptData.GetData() + m_keptSamples;
    int c = 0;
    if (channels == 2)
    {
        // A stereo block of plain memory, the commonest, in one pass.
        const CChannelView first = view(0);
        const CChannelView second = view(1);
        if (first.data != nullptr && second.data != nullptr && first.stride == 1 && second.stride == 1)
        {
            const unsigned char firstFlag = first.silent ? kKeptSilent | kKeptData : kKeptData;
            const unsigned char secondFlag = second.silent ? kKeptSilent | kKeptData : kKeptData;
            flags[0] = firstFlag;
            flags[1] = secondFlag;
            continues = continues && firstFlag == kKeptData && secondFlag == kKeptData && last[0] == kKeptData &&
                        last[1] == kKeptData;
            CopyPair(first.data, second.data, kept, m_keptCapacity, samplesCount);
            c = channels;
        }
    }
    for (; c < channels; ++c, kept += m_keptCapacity)
    {
        // The samples themselves, whatever the flag says: a stream flagged
        // silent over memory that is not is metered as it reads.
        const CChannelView channel = view(c);
        const float* data = channel.data;
        const unsigned char flag =
            static_cast<unsigned char>((channel.silent ? kKeptSilent : 0) | (data ? kKeptData : 0));
        flags[c] = flag;
        continues = continues && flag == last[c] && flag != (kKeptSilent | kKeptData);
        if (data == nullptr)
            continue;
        if (channel.stride == 1)
            CopyContiguous(data, kept, samplesCount);
        else
            for (int i = 0; i < samplesCount; ++i)
                kept[i] = data[i * channel.stride];
    }
    if (continues)
    {
        m_keptRunLengths[m_keptRuns - 1] += samplesCount;
    }
    else
    {
        m_keptRunStarts[m_keptRuns] = m_keptSamples;
        m_keptRunLengths[m_keptRuns] = samplesCount;
        ++m_keptRuns;
    }
    m_keptSamples += samplesCount;
    m_keptOpenPair = channels == 2 && flags[0] == kKeptData && flags[1] == kKeptData;
    return true;
}

[[gnu::always_inline]] inline bool CPeakMeter::KeepPlainPair(const CRoutingTable& resolved, int samplesCount)
{
    const CResolvedStream& first = resolved.GetResolved(0);
    const CResolvedStream& second = resolved.GetResolved(1);
    if (first.stride != 1 || second.stride != 1 || first.data == nullptr || second.data == nullptr ||
        samplesCount > m_keptCapacity - m_keptSamples || first.IsSilent() || second.IsSilent())
        return false;
    if (!m_keptOpenPair)
    {
        if (m_keptRuns >= kMaxKeptRuns || 2 * kMaxKeptRuns > m_keptFlags.GetSize())
            return false;
        unsigned char* flags = m_keptFlags.GetData() + static_cast<std::ptrdiff_t>(m_keptRuns) * 2;
        flags[0] = kKeptData;
        flags[1] = kKeptData;
        m_keptRunStarts[m_keptRuns] = m_keptSamples;
        m_keptRunLengths[m_keptRuns] = 0;
        ++m_keptRuns;
        m_keptOpenPair = true;
    }
    CopyPair(first.data, second.data, m_keptData.GetData() + m_keptSamples, m_keptCapacity, samplesCount);
    m_keptRunLengths[m_keptRuns - 1] += samplesCount;
    m_keptSamples += samplesCount;
    return true;
}

template <class TLaneSet>
void CPeakMeter::CollectKeptLanes(TLaneSet& set)
{
    const double silenceLevel = GetSilenceLevel();
    const int channels = Smallest(GetInputsCount(), Smallest(m_peakChannels.GetSize(), m_holdFollower.GetChannelsCount()));
    CHoldFollower::CChannelData* holdChannels = m_holdFollower.GetChannels().GetData();
    const int run = m_keptFirstRun;
    const unsigned char* runFlags = m_keptFlags.GetData() + static_cast<std::ptrdiff_t>(run) * channels;
    const float* runData = m_keptData.GetData() + m_keptRunStarts[run];
    for (int c = 0; c < channels; ++c)
    {
        CPeakChannel& peak = m_peakChannels[c];
        CHoldFollower::CChannelData& hold = holdChannels[c];
        const unsigned char flags = runFlags[c];
        if ((flags & kKeptSilent) != 0 && peak.envelope <= silenceLevel && hold.envelope <= silenceLevel)
            continue;
        if ((flags & kKeptData) == 0)
            continue;
        set.Add(CMeterLane{&peak, &hold, runData + static_cast<std::ptrdiff_t>(c) * m_keptCapacity, 1,
                           m_peakAttackCoefficient, m_peakReleaseCoefficient, static_cast<double>(m_peakHoldLength),
                           m_holdFollower.GetAttackCoefficient(), m_holdFollower.GetReleaseCoefficient(),
                           static_cast<double>(m_holdFollower.GetHoldLength())},
                m_keptRunLengths[run]);
    }
}

void CPeakMeter::DropFirstRun()
{
    if (++m_keptFirstRun < m_keptRuns)
        return;
    m_keptFirstRun = 0;
    m_keptRuns = 0;
    m_keptSamples = 0;
    m_keptOpenPair = false;
}

void CPeakMeter::Settle()
{
    while (m_keptSamples != 0)
    {
        CLaneSet set;
        CollectKeptLanes(set);
        set.Run(m_keptRunLengths[m_keptFirstRun]);
        DropFirstRun();
    }
}

void CPeakMeter::SettleAll(CPeakMeter* const* meters, int count)
{
    // The channels of every meter's first kept run of one length run side
    // by side; a run of another length waits for its own turn. Each meter's
    // runs go in their order.
    CLaneSet set;
    for (;;)
    {
        int samples = 0;
        for (int m = 0; m < count; ++m)
        {
            CPeakMeter* meter = meters[m];
            if (meter == nullptr || meter->m_keptSamples == 0)
                continue;
            const int length = meter->m_keptRunLengths[meter->m_keptFirstRun];
            if (samples == 0)
                samples = length;
            if (length != samples)
                continue;
            meter->CollectKeptLanes(set);
            meter->DropFirstRun();
        }
        if (samples == 0)
            break;
        set.Run(samples);
    }
}

void CPeakMeter::DoProcess(const CProcessingBlock& block)
{
    // The commonest block of a deferred meter in a chain, one whose inputs
    // are a routing table the block carries, is kept after what is kept,
    // as the general steps keep it; any other block, and one that finds no
    // room, takes them.
    const int n = block.samplesCount;
    if (m_deferred && n > 0 && block.routing != nullptr && block.outputs != nullptr)
    {
        const CRoutingTable* resolved = block.routing->Find(block.inputs);
        if (resolved != nullptr && resolved->GetResolvedCount() >= GetInputsCount())
        {
            const IConstFilterPropertiesVariations* variations = block.propertiesVariations;
            if (variations != nullptr)
                SetProperties(variations->GetStartProperties());
            // Two channels of samples, the commonest, are copied after
            // what is kept without the general steps. With nothing kept
            // before it, a block whose channels are all flagged silent while
            // their levels lie below the silence level would have every
            // channel skipped when metered: it is not kept.
            const int channels =
                Smallest(GetInputsCount(), Smallest(m_peakChannels.GetSize(), m_holdFollower.GetChannelsCount()));
            if (!(channels == 2 && KeepPlainPair(*resolved, n)) &&
                !(m_keptSamples == 0 && channels > 0 && resolved->GetResolved(0).IsSilent() &&
                  SkipsEveryChannel(*resolved)) &&
                !KeepChannels([resolved](int c) { return ViewChannel(*resolved, c); }, n))
            {
                ProcessBlock(block, true);
                return;
            }
            if (variations != nullptr)
                SetProperties(variations->GetEndProperties());
            return;
        }
    }
    ProcessBlock(block, false);
}

bool CPeakMeter::SkipsEveryChannel(const CRoutingTable& resolved) const
{
    const double silenceLevel = GetSilenceLevel();
    const int channels = Smallest(GetInputsCount(), Smallest(m_peakChannels.GetSize(), m_holdFollower.GetChannelsCount()));
    const CHoldFollower::CChannelData* holdChannels = m_holdFollower.GetChannels().GetData();
    for (int c = 0; c < channels; ++c)
    {
        const CResolvedStream& entry = resolved.GetResolved(c);
        if (entry.data != nullptr && !(entry.IsSilent() && m_peakChannels[c].envelope <= silenceLevel &&
                                       holdChannels[c].envelope <= silenceLevel))
            return false;
    }
    return true;
}

void CPeakMeter::ProcessBlock(const CProcessingBlock& block, bool started)
{
    if (block.inputs == nullptr || block.outputs == nullptr)
        return;
    const IAudioStreams& inputs = *block.inputs;
    const int inputsCount = GetInputsCount();
    if (inputs.GetCount() < inputsCount)
        return;

    const int n = block.samplesCount;
    const CRoutingTable* resolved = block.routing != nullptr ? block.routing->Find(block.inputs) : nullptr;
    // The block is metered with its start values: a change of values meters
    // what is kept first (UpdateParams settles), so a kept block is metered
    // with the values it came with, and variations that change none of the
    // meter's values (an owner's automation of other members) leave its
    // blocks to be kept as plain ones.
    const IConstFilterPropertiesVariations* variations = block.propertiesVariations;
    if (variations != nullptr && !started)
        SetProperties(variations->GetStartProperties());
    if (m_deferred && n > 0)
    {
        // After what is kept, or else alone.
        bool kept = KeepBlock(inputs, resolved, n);
        if (!kept)
        {
            Settle();
            kept = KeepBlock(inputs, resolved, n);
        }
        if (kept)
        {
            if (variations != nullptr)
                SetProperties(variations->GetEndProperties());
            return;
        }
    }
    Settle();

    // Every channel that runs in this block, side by side; a silent channel
    // whose envelopes have fallen is skipped.
    const double silenceLevel = GetSilenceLevel();
    const int channels = Smallest(inputsCount, Smallest(m_peakChannels.GetSize(), m_holdFollower.GetChannelsCount()));
    CHoldFollower::CChannelData* holdChannels = m_holdFollower.GetChannels().GetData();
    CLaneSet set;
    for (int c = 0; c < channels; ++c)
    {
        const CChannelView channel = ViewChannel(inputs, resolved, c);
        CPeakChannel& peak = m_peakChannels[c];
        CHoldFollower::CChannelData& hold = holdChannels[c];
        if (channel.silent && peak.envelope <= silenceLevel && hold.envelope <= silenceLevel)
            continue;
        const float* data = channel.data;
        if (data == nullptr)
            continue;
        set.Add(CMeterLane{&peak, &hold, data, channel.stride, m_peakAttackCoefficient, m_peakReleaseCoefficient,
                           static_cast<double>(m_peakHoldLength), m_holdFollower.GetAttackCoefficient(),
                           m_holdFollower.GetReleaseCoefficient(), static_cast<double>(m_holdFollower.GetHoldLength())},
                n);
    }
    set.Run(n);

    if (variations != nullptr)
        SetProperties(variations->GetEndProperties());
}

double CPeakMeter::TodB(double magnitude) const
{
    // A magnitude of 0 (or one that is not a number) reads as the floor.
    if (!(magnitude > 0.0))
        return m_minimum;
    const double dB = 20.0 * std::log10(magnitude);
    return dB > m_minimum ? dB : m_minimum;
}

double CPeakMeter::Clamp(double dB, double ceiling) const
{
    const double value = dB < ceiling ? dB : ceiling;
    return value > m_minimum ? value : m_minimum;
}

void CPeakMeter::UpdateOutputParams()
{
    Settle();
    const int channels = Smallest(m_processInfo.GetInputs().GetCount(), m_peakChannels.GetSize());
    const CHoldFollower::CChannelData* holdChannels = m_holdFollower.GetChannels().GetData();
    for (int c = 0; c < channels; ++c)
    {
        const CPeakChannel& peak = m_peakChannels[c];
        CPublishedLevel* levels = &m_publishedLevels[kLevelsPerChannel * c];
        const int base = kOutputsPerChannel * c;
        m_outputValues.SetValue(base + kPeak, PublishedLevel(levels[kLevelPeak], peak.envelope, m_maximum));
        m_outputValues.SetValue(base + kPeakHold,
                                PublishedLevel(levels[kLevelHold], holdChannels[c].envelope, m_maximum));
        m_outputValues.SetValue(base + kPeakMax, PublishedLevel(levels[kLevelMax], peak.maximum, m_maximumPeak));
        m_outputValues.SetValue(base + kClipped, peak.clipped ? 1.0 : 0.0);
    }
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

#include "audio/filters/ButterworthFilters.h"

#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/SineCosine.h"
#include "audio/dsp/SineCosineLanes.h"
#include "audio/dsp/SineCosineWideLanes.h"
#include "audio/dsp/WideLanesTarget.h"
#include "audio/filters/FilterDescriptions.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "foundation/core/CharString.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <type_traits>
#include <utility>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CCurveInfoCollection;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamInfoCollection;
using DataModel::Objects::kParamTypeInteger;
using Math::FunctionsLibrary;

const double kTwoPi = 6.283185307179586;
const char* const kCopyright = "Copyright (c) Orvane Audio. All rights reserved.";

// The two response curve descriptions every Butterworth filter publishes,
// built on the first construction of any of them.
const CCurveInfoCollection& GetButterworthCurveInfos()
{
    static const CResponseCurveTable infos({GainResponseRow(), GaindBResponseRow()});
    return infos.list;
}

// "0;6;12;...;6 maxOrder"; empty for a negative maximum.
Core::CCharString SlopeList(int maxOrder)
{
    Core::CCharString list;
    for (int k = 0; k <= maxOrder; ++k)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", 6 * k);
        if (k > 0)
            list.Append(";");
        list.Append(text);
    }
    return list;
}

int NonNegative(int value) { return value > 0 ? value : 0; }

// The order held within 0 and `maxOrder` (a NaN gives 0), as Design holds
// it, and its ceiling: the integer structure.
inline double HoldOrder(double order, double maxOrder, int& ceiling)
{
    double o = order;
    if (!(o > 0.0))
        o = 0.0;
    if (o > maxOrder)
        o = maxOrder;
    ceiling = static_cast<int>(o);
    if (static_cast<double>(ceiling) < o)
        ++ceiling;
    return o;
}

// Room for `sectionsCount` biquads in a published response, its size (which
// tells the next update what changed) kept.
void ReserveResponse(Functions::CFilterCascadeGainResponse& response, int sectionsCount)
{
    Functions::CFilterCascadeGainResponse::CBiquadsVector& biquads = response.GetBiquads();
    const int size = biquads.GetSize();
    if (biquads.GetCapacity() >= sectionsCount)
        return;
    biquads.SetSize(sectionsCount, false);
    biquads.SetSize(size, false);
}

} // namespace

// ---------------------------------------------------------------------------
// CButterworthFilter

CButterworthFilter::CButterworthFilter(const CSettings& settings, CCascade::EResponse responseKind)
    : CBaseCoreDSPFilter(),
      m_responseKind(responseKind),
      m_state(settings.channelsCount, settings.channelsCount, 0),
      m_processInfo(settings.channelsCount, settings.channelsCount, nullptr, nullptr),
      m_cascade(settings.channelsCount, settings.maxOrder),
      m_angularFactor(0.0),
      m_maxOrder(settings.maxOrder),
      m_gainFloor(FunctionsLibrary::FromdB(kGainFloordB)),
      m_flooredGain(Math::TFunction<&FunctionsLibrary::Identity>::GetInstance(), &m_gainFloor,
                    Math::TBinaryFunction<&FunctionsLibrary::Max>::GetInstance(), 0),
      m_gaindBResponse(3, 0),
      m_curvesChanged(false),
      m_outputCurvesDirty(kCurvesCount),
      m_rampGains((NonNegative(settings.maxOrder) / 2 > 0 ? NonNegative(settings.maxOrder) / 2 : 1) * kRampAhead, true)
{
    CParamInfoCollection inputs(kParamsCount);
    inputs.GetStorage()[kParamFrequency] =
        MakeParamInfo({"Frequency", "Hz", 20.0, 22000.0, 20.0, kValueScaleFrequency, nullptr});
    const Core::CCharString slopes = SlopeList(settings.maxOrder);
    inputs.GetStorage()[kParamSlope] = CParamInfo(kParamTypeInteger, 0.0, static_cast<double>(settings.maxOrder), 0.0,
                                                  "Slope", "dB/oct", "", new CEnumToText(slopes.GetString(), 0));
    SetInputParamInfos(inputs);
    SetOutputCurveInfos(GetButterworthCurveInfos());
    LinkOutputCurves();
}

CButterworthFilter::CButterworthFilter(const CButterworthFilter& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_responseKind(other.m_responseKind),
      m_state(other.m_state),
      m_processInfo(other.m_processInfo),
      m_cascade(other.m_cascade),
      m_angularFactor(other.m_angularFactor),
      // Copied too: a ramp that continues in the copy advances set 0 from
      // where the source stood (the block's start values only reach the
      // filter when they changed), not from the values of a new filter.
      m_parameterSets(other.m_parameterSets),
      m_maxOrder(other.m_maxOrder),
      m_response(other.m_response),
      m_gainFloor(other.m_gainFloor),
      m_flooredGain(Math::TFunction<&FunctionsLibrary::Identity>::GetInstance(), &m_gainFloor,
                    Math::TBinaryFunction<&FunctionsLibrary::Max>::GetInstance(), 0),
      m_gaindBResponse(3, 0),
      m_curvesChanged(false),
      m_outputCurvesDirty(kCurvesCount),
      m_rampGains(other.m_rampGains),
      m_ramp(other.m_ramp),
      m_rampCount(other.m_rampCount),
      m_rampNext(other.m_rampNext),
      m_rampCurrent(other.m_rampCurrent),
      m_rampOrders(other.m_rampOrders),
      m_rampSplit(other.m_rampSplit),
      m_rampSplitStructure(other.m_rampSplitStructure),
      m_rampFramesLeft(other.m_rampFramesLeft),
      m_rampEndW(other.m_rampEndW),
      m_rampEndOrder(other.m_rampEndOrder),
      m_rampEndKnown(other.m_rampEndKnown),
      m_rampEndDesign(other.m_rampEndDesign),
      m_rampEndStructure(other.m_rampEndStructure),
      m_rampLead(other.m_rampLead),
      m_rampPending(other.m_rampPending),
      m_rampForm(other.m_rampForm),
      m_rampWritten(other.m_rampWritten),
      m_rampWide(other.m_rampWide)
{
    m_rampMiddle[0] = other.m_rampMiddle[0];
    m_rampMiddle[1] = other.m_rampMiddle[1];
    // A copy holds only the sections the source published: the room of the
    // cascade's maximum structure again, as Init gives it.
    ReserveResponse(m_response, m_cascade.GetSections().GetCapacity());
    LinkOutputCurves();
}

CButterworthFilter::~CButterworthFilter() {}

void CButterworthFilter::LinkOutputCurves()
{
    m_outputCurves.SetPointer(kCurveGain, &m_response);
    m_outputCurves.SetPointer(kCurveGaindB, &m_gaindBResponse);
    m_gaindBResponse.SetFunction(0, &m_response);
    m_gaindBResponse.SetFunction(1, &m_flooredGain);
    m_gaindBResponse.SetFunction(2, Math::TFunction<&FunctionsLibrary::TodB>::GetInstance());
    for (int i = 0; i < kCurvesCount; ++i)
        m_outputCurvesDirty.GetItem(i).SetDirty();
}

void CButterworthFilter::ReadParams(const Containers::IConstValueVector<double>& source, int set)
{
    const CParamsView values(source);
    if (set < 0 || set >= CParameterSets::kCount || values.GetCount() < kParamsCount)
        return;
    CParams& params = m_parameterSets[set];
    params.w = values.GetValue(kParamFrequency) * m_angularFactor;
    params.order = values.GetValue(kParamSlope);
    if (set > 0)
    {
        // Set 1 is read first for every ramp: its orders are counted anew.
        m_rampOrders = set;
        ForgetRampDesigns();
    }
}

void CButterworthFilter::AdvanceRamp(int set) { m_parameterSets.Advance(set); }

void CButterworthFilter::Design(CCascade::EResponse response, bool exactPoles)
{
    const CParams& params = m_parameterSets[0];
    // Values outside the slope range (an owner that does not clamp, the
    // rounding of a ramp's last step) are held inside it, so the design
    // never outgrows the arrays sized at Init.
    double order = params.order;
    if (!(order > 0.0))
        order = 0.0;
    const double maxOrder = static_cast<double>(NonNegative(m_maxOrder));
    if (order > maxOrder)
        order = maxOrder;
    m_cascade.Design(response, params.w, order, exactPoles);
    m_rampPending = false;
    m_rampForm = false;
    m_rampWritten = false;
    ForgetRampDesigns();
    m_curvesChanged = true;
}

namespace {

// CCascade::HoldAngularFrequency in both lanes (a NaN gives the bottom of
// the range there too).
__m128d HoldAngularFrequency(__m128d w)
{
    const double twoPi = 6.283185307179586;
    const __m128d lowest = _mm_set1_pd(twoPi * CButterworthFilter::CCascade::kMinNormalisedFrequency);
    const __m128d highest = _mm_set1_pd(twoPi * CButterworthFilter::CCascade::kMaxNormalisedFrequency);
    // max (w, lowest) gives lowest for a NaN in w.
    return _mm_min_pd(_mm_max_pd(w, lowest), highest);
}

// Where RampDesigns writes a ramp's designs: per design the crossfade
// weights, the pole step, F, 2 cos w and the first-order stage, and g of
// section k of design j at gains[k stride + j].
struct CRampDesignOutputs
{
    double* sectionWeight;
    double* stageWeight;
    double* poleStep;
    double* input;
    double* feedback;
    double* d0;
    double* d1;
    double* d2;
    double* gains;
    int stride;
};

TAVREL_BEGIN_WIDE_LANES

// HoldOrder on `count` (a multiple of 4) orders, four at a time: the same
// values and ceilings, the ceilings also as doubles, with all bits set in
// `odds` for an odd one.
void WideHoldOrders(const double* orders, int count, double maxOrder, double* held, int* ceilings,
                    double* ceilingValues, double* odds)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d top = _mm256_set1_pd(maxOrder);
    const __m256d half = _mm256_set1_pd(0.5);
    for (int j = 0; j < count; j += 4)
    {
        // max (x, 0) gives +0 for a NaN, a negative value and -0 alike.
        const __m256d o = _mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(&orders[j]), zero), top);
        _mm256_storeu_pd(&held[j], o);
        const __m256d c = _mm256_round_pd(o, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
        _mm256_storeu_pd(&ceilingValues[j], c);
        const __m256d halves = _mm256_mul_pd(c, half);
        _mm256_storeu_pd(&odds[j],
                         _mm256_cmp_pd(_mm256_round_pd(halves, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC), halves,
                                       _CMP_NEQ_OQ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&ceilings[j]), _mm256_cvttpd_epi32(c));
    }
}

// RampDesigns' designs four at a time, one per lane of the four-double
// lanes, with the operations of its two-lane loop in the same order, so each
// design's values are the same bit for bit; but for `rotation` (the sine and
// cosine of 4 times a first-order ramp's step, whose angles the clamp does
// not hold) sin and cos w after the first four come from rotating the four
// before, within a few units in the last place of the series' values.
// `count` is a multiple of 4. Designs from `seriesFrom` on (the end
// values' design) take the series even where the others rotate.
void WideRampDesigns(const double* w, const double* order, const double* ceilings, const double* odds, int count,
                     int sectionsCount, bool highPass, const double* rotation, int seriesFrom,
                     const CRampDesignOutputs& out)
{
    const double twoPi = 6.283185307179586;
    const __m256d lowest = _mm256_set1_pd(twoPi * CButterworthFilter::CCascade::kMinNormalisedFrequency);
    const __m256d highest = _mm256_set1_pd(twoPi * CButterworthFilter::CCascade::kMaxNormalisedFrequency);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d two = _mm256_set1_pd(2.0);
    const __m256d minusZero = _mm256_set1_pd(-0.0);
    __m256d s = _mm256_setzero_pd();
    __m256d c = _mm256_setzero_pd();
    for (int j = 0; j < count; j += 4)
    {
        if (rotation != nullptr && j > 0)
        {
            // sin (x + d) = s cos d + c sin d, cos (x + d) = c cos d - s sin d.
            const __m256d rs = _mm256_set1_pd(rotation[0]);
            const __m256d rc = _mm256_set1_pd(rotation[1]);
            const __m256d next = _mm256_add_pd(_mm256_mul_pd(s, rc), _mm256_mul_pd(c, rs));
            c = _mm256_sub_pd(_mm256_mul_pd(c, rc), _mm256_mul_pd(s, rs));
            s = next;
            if (j + 4 > seriesFrom)
            {
                __m256d seriesSine;
                __m256d seriesCosine;
                SineCosineWideLanes(_mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(&w[j]), lowest), highest), seriesSine,
                                    seriesCosine);
                const __m256d take = _mm256_cmp_pd(_mm256_set_pd(3.0, 2.0, 1.0, 0.0),
                                                   _mm256_set1_pd(static_cast<double>(seriesFrom - j)), _CMP_GE_OQ);
                s = _mm256_blendv_pd(s, seriesSine, take);
                c = _mm256_blendv_pd(c, seriesCosine, take);
            }
        }
        else
        {
            // max (w, lowest) gives lowest for a NaN in w, as in two lanes.
            SineCosineWideLanes(_mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(&w[j]), lowest), highest), s, c);
        }
        const __m256d o = _mm256_loadu_pd(&order[j]);

        const __m256d d = _mm256_sub_pd(_mm256_loadu_pd(&ceilings[j]), o);
        const __m256d complement = _mm256_sub_pd(one, d);
        const __m256d odd = _mm256_loadu_pd(&odds[j]);
        _mm256_storeu_pd(&out.sectionWeight[j], _mm256_andnot_pd(odd, complement));
        _mm256_storeu_pd(&out.stageWeight[j], _mm256_or_pd(_mm256_and_pd(odd, complement), _mm256_andnot_pd(odd, d)));
        const __m256d positive = _mm256_cmp_pd(o, zero, _CMP_GT_OQ);
        _mm256_storeu_pd(&out.poleStep[j],
                         _mm256_and_pd(positive, _mm256_div_pd(_mm256_set1_pd(3.141592653589793),
                                                               _mm256_or_pd(o, _mm256_andnot_pd(positive, one)))));

        const __m256d cosinePlus = highPass ? _mm256_add_pd(one, c) : _mm256_sub_pd(one, c);
        _mm256_storeu_pd(&out.input[j], _mm256_mul_pd(half, cosinePlus));
        _mm256_storeu_pd(&out.feedback[j], _mm256_mul_pd(two, c));

        const __m256d l = _mm256_div_pd(one, _mm256_add_pd(_mm256_add_pd(one, c), s));
        const __m256d last = _mm256_mul_pd(_mm256_sub_pd(_mm256_add_pd(one, c), s), l);
        const __m256d first = _mm256_mul_pd(highPass ? _mm256_add_pd(one, c) : s, l);
        _mm256_storeu_pd(&out.d0[j], first);
        _mm256_storeu_pd(&out.d1[j], highPass ? _mm256_xor_pd(first, minusZero) : first);
        _mm256_storeu_pd(&out.d2[j], last);

        if (sectionsCount == 0)
            continue;
        const __m256d halfSine = SineWideLanes(_mm256_div_pd(_mm256_set1_pd(0.5 * 3.141592653589793), o));
        const __m256d twiceCos =
            _mm256_mul_pd(two, _mm256_sub_pd(one, _mm256_mul_pd(two, _mm256_mul_pd(halfSine, halfSine))));
        __m256d previous = _mm256_xor_pd(halfSine, minusZero);
        __m256d current = halfSine;
        // The pole sines two at a time, each pair's newer one taking the
        // older one's register, so the recurrence moves no values; the
        // gains' address in a local (the stores could reach `out`).
        double* gains = out.gains + j;
        const std::ptrdiff_t stride = out.stride;
        int k = 0;
        for (; k + 1 < sectionsCount; k += 2)
        {
            _mm256_storeu_pd(gains, _mm256_div_pd(one, _mm256_add_pd(one, _mm256_mul_pd(s, current))));
            previous = _mm256_sub_pd(_mm256_mul_pd(twiceCos, current), previous);
            _mm256_storeu_pd(gains + stride, _mm256_div_pd(one, _mm256_add_pd(one, _mm256_mul_pd(s, previous))));
            current = _mm256_sub_pd(_mm256_mul_pd(twiceCos, previous), current);
            gains += 2 * stride;
        }
        if (k < sectionsCount)
            _mm256_storeu_pd(gains, _mm256_div_pd(one, _mm256_add_pd(one, _mm256_mul_pd(s, current))));
    }
}

} // namespace

TAVREL_END_WIDE_LANES

// The ramp's frames in the wide lanes take the fused multiply-add: each
// section's sums rounded fewer times than in the two-double form, within
// its rounding.
TAVREL_BEGIN_FUSED_LANES

namespace {

// One section's memories for the two channels, in registers over a run.
struct CSectionLanes
{
    __m128d x1, x2, y1, y2;
};

__attribute__((always_inline)) inline CSectionLanes LoadSection(const CButterworthFilter::CCascade::CSectionPairState& m)
{
    return {_mm_load_pd(m.x1), _mm_load_pd(m.x2), _mm_load_pd(m.y1), _mm_load_pd(m.y2)};
}

// A run's memories below 2^-1021 in magnitude (zeros and subnormals of
// either sign) become +0 when the run stores them, so tiny values never
// circulate beyond a run.
__attribute__((always_inline)) inline __m128d TinyLanes(__m128d value)
{
    const __m128d magnitude = _mm_and_pd(value, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
    return _mm_cmplt_pd(magnitude, _mm_set1_pd(0x1p-1021));
}

__attribute__((always_inline)) inline void StoreSection(const CSectionLanes& lanes, CButterworthFilter::CCascade::CSectionPairState& m)
{
    const __m128d x1 = TinyLanes(lanes.x1);
    const __m128d x2 = TinyLanes(lanes.x2);
    const __m128d y1 = TinyLanes(lanes.y1);
    const __m128d y2 = TinyLanes(lanes.y2);
    if (_mm_movemask_pd(_mm_or_pd(_mm_or_pd(x1, x2), _mm_or_pd(y1, y2))) == 0)
    {
        _mm_store_pd(m.x1, lanes.x1);
        _mm_store_pd(m.x2, lanes.x2);
        _mm_store_pd(m.y1, lanes.y1);
        _mm_store_pd(m.y2, lanes.y2);
        return;
    }
    _mm_store_pd(m.x1, _mm_andnot_pd(x1, lanes.x1));
    _mm_store_pd(m.x2, _mm_andnot_pd(x2, lanes.x2));
    _mm_store_pd(m.y1, _mm_andnot_pd(y1, lanes.y1));
    _mm_store_pd(m.y2, _mm_andnot_pd(y2, lanes.y2));
}

// A section of the ramp's factored form on one sample of both channels:
//   y = y2 + g (F (x + x2 + 2 sigma x1) + (2 cos w y1 - 2 y2))
// with the products fused into their sums (tiny values are flushed when
// the run stores the memories).
__attribute__((always_inline)) inline __m128d SectionStep(CSectionLanes& m, __m128d x, __m128d middle, __m128d input,
                                                          __m128d feedback, __m128d gain)
{
    // The memories' part first, so the input waits on one addition alone.
    const __m128d u = _mm_add_pd(x, _mm_fmadd_pd(middle, m.x1, m.x2));
    const __m128d t = _mm_fmadd_pd(input, u, _mm_fmsub_pd(feedback, m.y1, _mm_add_pd(m.y2, m.y2)));
    const __m128d y = _mm_fmadd_pd(gain, t, m.y2);
    m.x2 = m.x1;
    m.x1 = x;
    m.y2 = m.y1;
    m.y1 = y;
    return y;
}

__attribute__((always_inline)) inline __m256d Join(__m128d low, __m128d high)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}

// The memories below 2^-1021 in magnitude as +0 (StoreSection's values,
// kept in registers).
__attribute__((always_inline)) inline __m128d FlushTiny(__m128d value)
{
    return _mm_andnot_pd(TinyLanes(value), value);
}

__attribute__((always_inline)) inline void FlushSection(CSectionLanes& m)
{
    m = {FlushTiny(m.x1), FlushTiny(m.x2), FlushTiny(m.y1), FlushTiny(m.y2)};
}

// FlushTiny on the lanes of `value` that `keep` (a blend mask) leaves out.
template <int keep>
__attribute__((always_inline)) inline __m256d FlushTinyHalf(__m256d value)
{
    const __m256d magnitude = _mm256_and_pd(value, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
    const __m256d flushed = _mm256_andnot_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-1021), _CMP_LT_OQ), value);
    return _mm256_blend_pd(flushed, value, keep);
}

// TinyLanes in the four-double lanes.
__attribute__((always_inline)) inline __m256d TinyWideLanes(__m256d value)
{
    const __m256d magnitude = _mm256_and_pd(value, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
    return _mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-1021), _CMP_LT_OQ);
}

// StoreSection for two sections held side by side (the first in the low
// halves), with one test for tiny values.
__attribute__((always_inline)) inline void StoreSectionPair(__m256d x1, __m256d x2, __m256d y1, __m256d y2,
                                                            CButterworthFilter::CCascade::CSectionPairState& low,
                                                            CButterworthFilter::CCascade::CSectionPairState& high)
{
    const __m256d tx1 = TinyWideLanes(x1);
    const __m256d tx2 = TinyWideLanes(x2);
    const __m256d ty1 = TinyWideLanes(y1);
    const __m256d ty2 = TinyWideLanes(y2);
    if (_mm256_movemask_pd(_mm256_or_pd(_mm256_or_pd(tx1, tx2), _mm256_or_pd(ty1, ty2))) != 0)
    {
        x1 = _mm256_andnot_pd(tx1, x1);
        x2 = _mm256_andnot_pd(tx2, x2);
        y1 = _mm256_andnot_pd(ty1, y1);
        y2 = _mm256_andnot_pd(ty2, y2);
    }
    _mm_store_pd(low.x1, _mm256_castpd256_pd128(x1));
    _mm_store_pd(low.x2, _mm256_castpd256_pd128(x2));
    _mm_store_pd(low.y1, _mm256_castpd256_pd128(y1));
    _mm_store_pd(low.y2, _mm256_castpd256_pd128(y2));
    _mm_store_pd(high.x1, _mm256_extractf128_pd(x1, 1));
    _mm_store_pd(high.x2, _mm256_extractf128_pd(x2, 1));
    _mm_store_pd(high.y1, _mm256_extractf128_pd(y1, 1));
    _mm_store_pd(high.y2, _mm256_extractf128_pd(y2, 1));
}

// What a section does in one structure of a run.
enum ESectionRole
{
    kSectionAbsent,
    kSectionPlain,
    kSectionCrossfaded
};

__attribute__((always_inline)) inline ESectionRole SectionRole(int k, int plainCount, int sectionsCount)
{
    return k < plainCount ? kSectionPlain : (k < sectionsCount ? kSectionCrossfaded : kSectionAbsent);
}

// Channels interleaved by section in the four-double lanes: for sections a
// and b, (a ch 0, b ch 0, a ch 1, b ch 1), so that a section's output
// reaches the next section's lanes with one shuffle inside each half.
__attribute__((always_inline)) inline __m256d Interleave(__m128d a, __m128d b)
{
    return Join(_mm_unpacklo_pd(a, b), _mm_unpackhi_pd(a, b));
}

// The memories below 2^-1021 in magnitude as +0 in every lane.
__attribute__((always_inline)) inline __m256d FlushTinyWide(__m256d value)
{
    return _mm256_andnot_pd(TinyWideLanes(value), value);
}

// The shortest run whose plain sections take wavefronts of more than two.
constexpr int kWideWavefrontRun = 24;

// Sections k to k + 2 R - 1 - odd (all plain over the run) as one
// wavefront: section i on frame r - i at step r, two sections to a
// register of four doubles (Interleave), R registers side by side, so a
// frame's chain of dependent operations is one section's whatever the
// number of sections. With `odd` the last register's second section is
// absent: its lanes run on valid values and are never stored. Each lane
// takes SectionStep's operations on its section's values and design, in
// its section's order of frames, so every value is the one the sections
// give one after the other. `inputs` and `feedbacks` hold frame r's F and
// 2 cos w in the first section's lanes and frame r - 1's in the second's.
// Memories of section i are flushed (tiny values to +0) before its frame
// `split` when `split` < `count`, and when stored. The run has at least
// 2 R - 1 frames. With `crossfaded` the last section is the crossfaded
// one of a run without a switch (`weights` its weights): its input the
// weighted value, its output mixed with the unweighted one, with the
// operations of the section left to itself.
template <int R, bool odd, bool crossfaded = false>
__attribute__((noinline)) void RunWavefront(double* frames, int count, int split, const double* input,
                                            const double* feedback, const double* gains, const __m256d* inputs,
                                            const __m256d* feedbacks, __m256d middle,
                                            CButterworthFilter::CCascade::CSectionPairState* memories,
                                            std::ptrdiff_t stride, const double* weights = nullptr)
{
    constexpr int S = 2 * R - (odd ? 1 : 0);
    // The last section's lanes in its register.
    constexpr int lastLanes = odd ? 0x5 : 0xA;
    const __m256d ones = _mm256_set1_pd(1.0);
    // The last register's input weighted in the crossfaded section's lanes
    // at its frame r (times 1 elsewhere, which changes no value).
    const auto weighted = [&](__m256d x, int r) __attribute__((always_inline)) {
        if (!crossfaded)
            return x;
        return _mm256_mul_pd(x, _mm256_blend_pd(ones, _mm256_broadcast_sd(&weights[r]), lastLanes));
    };
    __m256d x1[R], x2[R], y1[R], y2[R];
#pragma GCC unroll 4
    for (int g = 0; g < R; ++g)
    {
        const auto& a = memories[2 * g];
        if (odd && g == R - 1)
        {
            const __m128d zero = _mm_setzero_pd();
            x1[g] = Interleave(_mm_load_pd(a.x1), zero);
            x2[g] = Interleave(_mm_load_pd(a.x2), zero);
            y1[g] = Interleave(_mm_load_pd(a.y1), zero);
            y2[g] = Interleave(_mm_load_pd(a.y2), zero);
        }
        else
        {
            const auto& b = memories[2 * g + 1];
            x1[g] = Interleave(_mm_load_pd(a.x1), _mm_load_pd(b.x1));
            x2[g] = Interleave(_mm_load_pd(a.x2), _mm_load_pd(b.x2));
            y1[g] = Interleave(_mm_load_pd(a.y1), _mm_load_pd(b.y1));
            y2[g] = Interleave(_mm_load_pd(a.y2), _mm_load_pd(b.y2));
        }
    }
    // The last section's two channels from its register's lanes.
    const auto lanesOf = [](__m256d y) __attribute__((always_inline)) {
        const __m128d low = _mm256_castpd256_pd128(y);
        const __m128d high = _mm256_extractf128_pd(y, 1);
        return odd ? _mm_unpacklo_pd(low, high) : _mm_unpackhi_pd(low, high);
    };
    // The run's output at frame r from the last register's input x
    // (unweighted) and output y: the crossfaded section's output mixed
    // with its unweighted input.
    const auto output = [&](__m256d x, __m256d y, int r) __attribute__((always_inline)) {
        if (!crossfaded)
            return lanesOf(y);
        return _mm_fmadd_pd(_mm_set1_pd(1.0 - weights[r]), lanesOf(x), lanesOf(y));
    };
    // At the switch (step s = split + i), section i's memories flushed,
    // after the outputs that feed the next sections were taken.
    const auto flushAt = [&](int s, __m256d* p1, __m256d* p2, __m256d* q1, __m256d* q2) __attribute__((always_inline)) {
        const int section = s - split;
        if (section < 0 || section >= S)
            return;
        const __m256d lanes = _mm256_set_pd(1.0, 0.0, 1.0, 0.0);
        const __m256d target = _mm256_set1_pd(static_cast<double>(section));
#pragma GCC unroll 4
        for (int g = 0; g < R; ++g)
        {
            const __m256d flush = _mm256_cmp_pd(_mm256_add_pd(lanes, _mm256_set1_pd(2.0 * g)), target, _CMP_EQ_OQ);
            p1[g] = _mm256_blendv_pd(p1[g], FlushTinyWide(p1[g]), flush);
            p2[g] = _mm256_blendv_pd(p2[g], FlushTinyWide(p2[g]), flush);
            q1[g] = _mm256_blendv_pd(q1[g], FlushTinyWide(q1[g]), flush);
            q2[g] = _mm256_blendv_pd(q2[g], FlushTinyWide(q2[g]), flush);
        }
    };
    // A step of the wavefront's filling (`draining` false, step j) or
    // draining (step count + j): registers with no section on a frame of
    // the run wait, and a register's section off the run keeps its
    // memories.
    const auto edgeStep = [&](auto step, auto draining) __attribute__((always_inline)) {
        constexpr int j = decltype(step)::value;
        constexpr bool drain = decltype(draining)::value;
        const int s = drain ? count + j : j;
        __m256d x[R];
        // Draining, the first section is off the run: its lanes take
        // anything.
        x[0] = _mm256_shuffle_pd(drain ? y1[0] : _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(frames + 2 * j)),
                                 y1[0], 0x4);
#pragma GCC unroll 4
        for (int g = 1; g < R; ++g)
            x[g] = _mm256_shuffle_pd(y1[g - 1], y1[g], 0x5);
        flushAt(s, x1, x2, y1, y2);
        // Filling, the last section is off the run.
        const __m256d last = x[R - 1];
        if (drain)
            x[R - 1] = weighted(x[R - 1], s - (S - 1));
        __m256d y = _mm256_setzero_pd();
#pragma GCC unroll 4
        for (int g = 0; g < R; ++g)
        {
            const bool present = !(odd && g == R - 1);
            const bool activeA = drain ? 2 * g >= j + 1 : 2 * g <= j;
            const bool activeB = present && (drain ? 2 * g + 1 >= j + 1 : 2 * g + 1 <= j);
            if (!activeA && !activeB)
                continue;
            const int ra = s - 2 * g;
            const int rb = ra - 1;
            const double* ga = gains + 2 * g * stride;
            const double* gb = ga + stride;
            const auto pick = [&](const double* a, const double* b) __attribute__((always_inline)) {
                if (activeA && activeB)
                    return _mm256_blend_pd(_mm256_broadcast_sd(&a[ra]), _mm256_broadcast_sd(&b[rb]), 0xA);
                return activeA ? _mm256_broadcast_sd(&a[ra]) : _mm256_broadcast_sd(&b[rb]);
            };
            const __m256d u = _mm256_add_pd(x[g], _mm256_fmadd_pd(middle, x1[g], x2[g]));
            const __m256d t = _mm256_fmadd_pd(pick(input, input), u,
                                              _mm256_fmsub_pd(pick(feedback, feedback), y1[g], _mm256_add_pd(y2[g], y2[g])));
            y = _mm256_fmadd_pd(pick(ga, gb), t, y2[g]);
            if (activeA && activeB)
            {
                x2[g] = x1[g];
                x1[g] = x[g];
                y2[g] = y1[g];
                y1[g] = y;
            }
            else
            {
                if (activeA)
                {
                    x2[g] = _mm256_blend_pd(x2[g], x1[g], 0x5);
                    x1[g] = _mm256_blend_pd(x1[g], x[g], 0x5);
                    y2[g] = _mm256_blend_pd(y2[g], y1[g], 0x5);
                    y1[g] = _mm256_blend_pd(y1[g], y, 0x5);
                }
                else
                {
                    x2[g] = _mm256_blend_pd(x2[g], x1[g], 0xA);
                    x1[g] = _mm256_blend_pd(x1[g], x[g], 0xA);
                    y2[g] = _mm256_blend_pd(y2[g], y1[g], 0xA);
                    y1[g] = _mm256_blend_pd(y1[g], y, 0xA);
                }
            }
        }
        // The last section is on a frame of the run while draining.
        if (drain)
            _mm_storeu_pd(frames + 2 * (s - (S - 1)), output(last, y, s - (S - 1)));
    };
    // A step with every lane on a frame of the run, memories in the roles
    // (p1, p2, q1, q2) = (x1, x2, y1, y2): the new x1 and y1 land in p2 and
    // q2, so the next step takes the four with their roles swapped and no
    // memory moves. `switching`: the step may be one of the switch's.
    const auto step = [&](int s, __m256d* p1, __m256d* p2, __m256d* q1, __m256d* q2, bool switching)
        __attribute__((always_inline)) {
            // The inputs from the outputs before the step (the step writes
            // no q1), each formed where it is used but at the switch, whose
            // flush changes q1.
            const auto inputOf = [&](int g) __attribute__((always_inline)) {
                return g == 0 ? _mm256_shuffle_pd(
                                    _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(frames + 2 * s)), q1[0], 0x4)
                              : _mm256_shuffle_pd(q1[g - 1], q1[g], 0x5);
            };
            __m256d x[R];
            if (switching)
            {
#pragma GCC unroll 4
                for (int g = 0; g < R; ++g)
                    x[g] = inputOf(g);
                flushAt(s, p1, p2, q1, q2);
            }
            __m256d last = _mm256_setzero_pd();
            __m256d y[R];
#pragma GCC unroll 4
            for (int g = 0; g < R; ++g)
            {
                if (!switching)
                    x[g] = inputOf(g);
                if (g == R - 1)
                {
                    last = x[g];
                    x[g] = weighted(x[g], s - (S - 1));
                }
                const int r = s - 2 * g;
                const double* ga = gains + 2 * g * stride;
                const __m256d gain = odd && g == R - 1
                                         ? _mm256_broadcast_sd(&ga[r])
                                         : _mm256_blend_pd(_mm256_broadcast_sd(&ga[r]),
                                                           _mm256_broadcast_sd(&ga[stride + r - 1]), 0xA);
                const __m256d u = _mm256_add_pd(x[g], _mm256_fmadd_pd(middle, p1[g], p2[g]));
                const __m256d t = _mm256_fmadd_pd(inputs[r], u,
                                                  _mm256_fmsub_pd(feedbacks[r], q1[g], _mm256_add_pd(q2[g], q2[g])));
                y[g] = _mm256_fmadd_pd(gain, t, q2[g]);
                p2[g] = x[g];
                q2[g] = y[g];
            }
            _mm_storeu_pd(frames + 2 * (s - (S - 1)), output(last, y[R - 1], s - (S - 1)));
        };
    const auto steps = [&](int from, int to, bool switching) __attribute__((always_inline)) {
        int s = from;
        for (; s + 1 < to; s += 2)
        {
            step(s, x1, x2, y1, y2, switching);
            step(s + 1, x2, x1, y2, y1, switching);
        }
        if (s < to)
        {
            step(s, x1, x2, y1, y2, switching);
#pragma GCC unroll 4
            for (int g = 0; g < R; ++g)
            {
                std::swap(x1[g], x2[g]);
                std::swap(y1[g], y2[g]);
            }
        }
    };
    using std::integral_constant;
    const auto fill = [&](auto... j) __attribute__((always_inline)) {
        (edgeStep(j, integral_constant<bool, false>()), ...);
    };
    const auto drain = [&](auto... j) __attribute__((always_inline)) {
        (edgeStep(j, integral_constant<bool, true>()), ...);
    };
    const auto edges = [&](auto run) __attribute__((always_inline)) {
        if constexpr (S == 2)
            run(integral_constant<int, 0>());
        else if constexpr (S == 3)
            run(integral_constant<int, 0>(), integral_constant<int, 1>());
        else if constexpr (S == 4)
            run(integral_constant<int, 0>(), integral_constant<int, 1>(), integral_constant<int, 2>());
        else if constexpr (S == 5)
            run(integral_constant<int, 0>(), integral_constant<int, 1>(), integral_constant<int, 2>(),
                integral_constant<int, 3>());
        else
            run(integral_constant<int, 0>(), integral_constant<int, 1>(), integral_constant<int, 2>(),
                integral_constant<int, 3>(), integral_constant<int, 4>());
    };
    edges(fill);
    if (split < count)
    {
        // The switch's steps from `split` to split + S - 1, those of them
        // that lie between the filling and the draining.
        const int from = split > S - 1 ? split : S - 1;
        const int to = split + S < count ? split + S : count;
        steps(S - 1, from, false);
        steps(from, to, true);
        steps(to > from ? to : from, count, false);
    }
    else
        steps(S - 1, count, false);
    edges(drain);
#pragma GCC unroll 4
    for (int g = 0; g < R; ++g)
    {
        const __m256d v[4] = {FlushTinyWide(x1[g]), FlushTinyWide(x2[g]), FlushTinyWide(y1[g]),
                              FlushTinyWide(y2[g])};
        __m128d a[4];
        __m128d b[4];
        for (int m = 0; m < 4; ++m)
        {
            const __m128d low = _mm256_castpd256_pd128(v[m]);
            const __m128d high = _mm256_extractf128_pd(v[m], 1);
            a[m] = _mm_unpacklo_pd(low, high);
            b[m] = _mm_unpackhi_pd(low, high);
        }
        auto& ma = memories[2 * g];
        _mm_store_pd(ma.x1, a[0]);
        _mm_store_pd(ma.x2, a[1]);
        _mm_store_pd(ma.y1, a[2]);
        _mm_store_pd(ma.y2, a[3]);
        if (!(odd && g == R - 1))
        {
            auto& mb = memories[2 * g + 1];
            _mm_store_pd(mb.x1, b[0]);
            _mm_store_pd(mb.x2, b[1]);
            _mm_store_pd(mb.y1, b[2]);
            _mm_store_pd(mb.y2, b[3]);
        }
    }
}

} // namespace

void CButterworthFilter::ProcessRampRun(double* frames, int count)
{
    const int first = m_rampCurrent;
    CCascade::CChannelPair& pair = m_cascade.GetChannelPairs().GetData()[0];
    const int sectionsBefore = m_cascade.GetSections().GetSize();
    // A run that crosses the batch's change of structure takes the second
    // structure from frame `split` on, as the frame loop's designs would
    // bring it in force there: sections it adds and, where it grows to an
    // odd order, the first-order stage start from 0 at the switch, and the
    // memories are flushed there as the end of a run flushes them. Added
    // sections have no use before the switch, so the structure is set
    // now; the first-order memory is cleared at the switch.
    int split = m_rampSplit - first;
    bool clearStage = false;
    if (split > 0 && split < count)
    {
        const int structure = m_rampSplitStructure;
        clearStage = (structure % 2) != 0 && pair.order < structure;
        const CCascade::CFirstOrderPairMemory stage = pair.firstOrder;
        SetStructure(structure);
        pair.firstOrder = stage;
    }
    else
        split = count;
    const int sectionsAfter = m_cascade.GetSections().GetSize();
    // The designs of one structure crossfade the last section in all of
    // them or in none: an even structure's weight 1 - (n - order) is above
    // 0 for every order that rounds up to n, an odd structure's is 0.
    const int plainBefore =
        m_ramp.sectionWeight[first] != 0.0 && sectionsBefore > 0 ? sectionsBefore - 1 : sectionsBefore;
    const int plainAfter = split == count ? plainBefore
                           : m_ramp.sectionWeight[first + split] != 0.0 && sectionsAfter > 0 ? sectionsAfter - 1
                                                                                              : sectionsAfter;
    // Plain in both structures: the wavefront's sections.
    const int plainCount = plainBefore < plainAfter ? plainBefore : plainAfter;
    const int sectionsCount = sectionsBefore > sectionsAfter ? sectionsBefore : sectionsAfter;

    const double* input = m_ramp.input + first;
    const double* feedback = m_ramp.feedback + first;
    const double* gains = m_rampGains.GetData() + first;
    CCascade::CSectionPairState* memories = pair.sections.GetData();
    const __m128d middle = _mm_load_pd(m_rampMiddle);
    const __m256d middleWide = Join(middle, middle);

    // On runs of kWideWavefrontRun frames or more, the plain sections in
    // wavefronts of up to six (RunWavefront), as few as their count allows
    // and of even sizes: each wavefront's frame waits on one section's
    // chain. Shorter runs spend much of a wide wavefront's steps filling
    // and draining it, where the processor overlaps the pairs below anyway.
    int k = 0;
    if (k + 1 < plainCount && count >= kWideWavefrontRun)
    {
        __m256d inputs[kRampAhead];
        __m256d feedbacks[kRampAhead];
        // Frame r's value in the first section's lanes, frame r - 1's in
        // the second's, from the two neighbours in one load.
        inputs[0] = _mm256_set1_pd(input[0]);
        feedbacks[0] = _mm256_set1_pd(feedback[0]);
        for (int r = 1; r < count; ++r)
        {
            inputs[r] = _mm256_permute_pd(_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&input[r - 1])), 0x5);
            feedbacks[r] =
                _mm256_permute_pd(_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&feedback[r - 1])), 0x5);
        }
        // Without a switch, the crossfaded section after the plain ones
        // joins the last wavefront.
        const double* weights = m_ramp.sectionWeight + first;
        const bool joinCrossfaded = split == count && plainCount < sectionsCount;
        const int fronted = plainCount + (joinCrossfaded ? 1 : 0);
        for (; k + 1 < fronted;)
        {
            const int left = fronted - k;
            const int fronts = (left + 5) / 6;
            const int size = (left + fronts - 1) / fronts;
            const double* g = gains + k * kRampAhead;
            CCascade::CSectionPairState* m = memories + k;
            const auto front = [&](auto crossfade) __attribute__((always_inline)) {
                constexpr bool c = decltype(crossfade)::value;
                switch (size)
                {
                case 2:
                    RunWavefront<1, false, c>(frames, count, split, input, feedback, g, inputs, feedbacks, middleWide,
                                              m, kRampAhead, weights);
                    break;
                case 3:
                    RunWavefront<2, true, c>(frames, count, split, input, feedback, g, inputs, feedbacks, middleWide,
                                             m, kRampAhead, weights);
                    break;
                case 4:
                    RunWavefront<2, false, c>(frames, count, split, input, feedback, g, inputs, feedbacks, middleWide,
                                              m, kRampAhead, weights);
                    break;
                case 5:
                    RunWavefront<3, true, c>(frames, count, split, input, feedback, g, inputs, feedbacks, middleWide,
                                             m, kRampAhead, weights);
                    break;
                default:
                    RunWavefront<3, false, c>(frames, count, split, input, feedback, g, inputs, feedbacks, middleWide,
                                              m, kRampAhead, weights);
                    break;
                }
            };
            if (joinCrossfaded && k + size == fronted)
                front(std::true_type());
            else
                front(std::false_type());
            k += size;
        }
    }
    // Else two plain sections at a time: the first on frame r in the low
    // half, the second on frame r - 1 in the high half; the first alone on
    // frame 0 and the second alone on the last frame. Each lane takes
    // SectionStep's operations.
    else if (k + 1 < plainCount)
    {
        __m256d inputs[kRampAhead];
        __m256d feedbacks[kRampAhead];
        // Frame r's value twice in the low half, frame r - 1's twice in
        // the high half, from the two neighbours in one load.
        for (int r = 1; r < count; ++r)
        {
            inputs[r] = _mm256_permute_pd(_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&input[r - 1])), 0x3);
            feedbacks[r] =
                _mm256_permute_pd(_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&feedback[r - 1])), 0x3);
        }
        for (; k + 1 < plainCount; k += 2)
        {
            const double* ga = gains + k * kRampAhead;
            const double* gb = ga + kRampAhead;
            CSectionLanes a = LoadSection(memories[k]);
            CSectionLanes b = LoadSection(memories[k + 1]);
            __m128d ya = SectionStep(a, _mm_loadu_pd(frames), middle, _mm_set1_pd(input[0]), _mm_set1_pd(feedback[0]),
                                     _mm_set1_pd(ga[0]));
            __m256d x1 = Join(a.x1, b.x1);
            __m256d x2 = Join(a.x2, b.x2);
            __m256d y1 = Join(a.y1, b.y1);
            __m256d y2 = Join(a.y2, b.y2);
            // One frame of both sections with the memories (p1, p2, q1, q2)
            // = (x1, x2, y1, y2); the new x1 and y1 land in p2 and q2, so
            // the next frame takes the four with their roles swapped and
            // no memory moves.
            const auto stepInto = [&](int r, __m256d& p1, __m256d& p2, __m256d& q1, __m256d& q2)
                __attribute__((always_inline)) {
                    const __m256d x = Join(_mm_loadu_pd(frames + 2 * r), ya);
                    const __m256d gain =
                        _mm256_blend_pd(_mm256_broadcast_sd(&ga[r]), _mm256_broadcast_sd(&gb[r - 1]), 0xC);
                    const __m256d u = _mm256_add_pd(x, _mm256_fmadd_pd(middleWide, p1, p2));
                    const __m256d t =
                        _mm256_fmadd_pd(inputs[r], u, _mm256_fmsub_pd(feedbacks[r], q1, _mm256_add_pd(q2, q2)));
                    const __m256d y = _mm256_fmadd_pd(gain, t, q2);
                    p2 = x;
                    q2 = y;
                    _mm_storeu_pd(frames + 2 * (r - 1), _mm256_extractf128_pd(y, 1));
                    ya = _mm256_castpd256_pd128(y);
                };
            // Frames `from` to `to`, two at a time; x1 to y2 hold the
            // memories in their roles again at the end.
            const auto steps = [&](int from, int to) __attribute__((always_inline)) {
                int r = from;
                for (; r + 1 < to; r += 2)
                {
                    stepInto(r, x1, x2, y1, y2);
                    stepInto(r + 1, x2, x1, y2, y1);
                }
                if (r < to)
                {
                    stepInto(r, x1, x2, y1, y2);
                    std::swap(x1, x2);
                    std::swap(y1, y2);
                }
            };
            int r = 1;
            steps(r, split);
            r = split > r ? split : r;
            if (r < count)
            {
                // The switch: the first section's memories flushed before
                // its frame `split`, the second's before its own (the next
                // step or the last frame below).
                x1 = FlushTinyHalf<0xC>(x1);
                x2 = FlushTinyHalf<0xC>(x2);
                y1 = FlushTinyHalf<0xC>(y1);
                y2 = FlushTinyHalf<0xC>(y2);
                steps(r, r + 1);
                x1 = FlushTinyHalf<0x3>(x1);
                x2 = FlushTinyHalf<0x3>(x2);
                y1 = FlushTinyHalf<0x3>(y1);
                y2 = FlushTinyHalf<0x3>(y2);
                steps(r + 1, count);
            }
            // The second section's last frame in the high half, with
            // SectionStep's operations; the first section's memories in the
            // low half stay as they are.
            const int last = count - 1;
            const __m256d x = Join(ya, ya);
            const __m256d u = _mm256_add_pd(x, _mm256_fmadd_pd(middleWide, x1, x2));
            const __m256d t = _mm256_fmadd_pd(_mm256_broadcast_sd(&input[last]), u,
                                              _mm256_fmsub_pd(_mm256_broadcast_sd(&feedback[last]), y1,
                                                              _mm256_add_pd(y2, y2)));
            const __m256d y = _mm256_fmadd_pd(_mm256_broadcast_sd(&gb[last]), t, y2);
            x2 = _mm256_blend_pd(x2, x1, 0xC);
            x1 = _mm256_blend_pd(x1, x, 0xC);
            y2 = _mm256_blend_pd(y2, y1, 0xC);
            y1 = _mm256_blend_pd(y1, y, 0xC);
            _mm_storeu_pd(frames + 2 * last, _mm256_extractf128_pd(y, 1));
            StoreSectionPair(x1, x2, y1, y2, memories[k], memories[k + 1]);
        }
    }
    // The sections left, one at a time: a plain one, the crossfaded one,
    // and across a switch those whose part changes there.
    const double* weights = m_ramp.sectionWeight + first;
    const auto run = [&](CSectionLanes& m, const double* g, int from, int to, ESectionRole role)
        __attribute__((always_inline)) {
            if (role == kSectionPlain)
                for (int r = from; r < to; ++r)
                    _mm_storeu_pd(frames + 2 * r,
                                  SectionStep(m, _mm_loadu_pd(frames + 2 * r), middle, _mm_set1_pd(input[r]),
                                              _mm_set1_pd(feedback[r]), _mm_set1_pd(g[r])));
            else if (role == kSectionCrossfaded)
                for (int r = from; r < to; ++r)
                {
                    const __m128d v = _mm_loadu_pd(frames + 2 * r);
                    const __m128d y = SectionStep(m, _mm_mul_pd(_mm_set1_pd(weights[r]), v), middle,
                                                  _mm_set1_pd(input[r]), _mm_set1_pd(feedback[r]), _mm_set1_pd(g[r]));
                    _mm_storeu_pd(frames + 2 * r, _mm_fmadd_pd(_mm_set1_pd(1.0 - weights[r]), v, y));
                }
        };
    for (; k < sectionsCount; ++k)
    {
        const double* g = gains + k * kRampAhead;
        CSectionLanes m = LoadSection(memories[k]);
        run(m, g, 0, split, SectionRole(k, plainBefore, sectionsBefore));
        if (split < count)
        {
            FlushSection(m);
            run(m, g, split, count, SectionRole(k, plainAfter, sectionsAfter));
        }
        StoreSection(m, memories[k]);
    }
    // The first-order stage, where its weight is not 0.
    auto& memory = pair.firstOrder;
    __m128d stageX1 = _mm_load_pd(memory.x1);
    __m128d stageY1 = _mm_load_pd(memory.y1);
    const auto stage = [&](int from, int to) __attribute__((always_inline)) {
        for (int r = from; r < to; ++r)
        {
            const int j = first + r;
            const double stageWeight = m_ramp.stageWeight[j];
            if (stageWeight == 0.0)
                continue;
            const __m128d v = _mm_loadu_pd(frames + 2 * r);
            const __m128d w = _mm_mul_pd(_mm_set1_pd(stageWeight), v);
            const __m128d sum =
                _mm_fmadd_pd(_mm_set1_pd(m_ramp.d1[j]), stageX1, _mm_mul_pd(_mm_set1_pd(m_ramp.d0[j]), w));
            const __m128d y = _mm_fmadd_pd(_mm_set1_pd(m_ramp.d2[j]), stageY1, sum);
            stageX1 = w;
            stageY1 = y;
            _mm_storeu_pd(frames + 2 * r, _mm_fmadd_pd(_mm_set1_pd(1.0 - stageWeight), v, y));
        }
    };
    stage(0, split);
    if (split < count)
    {
        stageX1 = clearStage ? _mm_setzero_pd() : FlushTiny(stageX1);
        stageY1 = clearStage ? _mm_setzero_pd() : FlushTiny(stageY1);
        stage(split, count);
    }
    _mm_store_pd(memory.x1, FlushTiny(stageX1));
    _mm_store_pd(memory.y1, FlushTiny(stageY1));
}

TAVREL_END_FUSED_LANES

void CButterworthFilter::RampDesigns(CCascade::EResponse response)
{
    // Designs for the frames the block has left, one at least (a design
    // stays in force after the block's last frame).
    if (m_rampFramesLeft >= kRampAhead)
        MakeRampDesigns(response, kRampAhead);
    else
        MakeRampDesigns(response, m_rampFramesLeft > 1 ? m_rampFramesLeft : 1, m_rampFramesLeft >= 1);
    m_rampFramesLeft -= m_rampCount;
}

void CButterworthFilter::RampDesign(CCascade::EResponse response)
{
    const int end = m_rampEndDesign;
    if (end >= 0)
    {
        // Set 0 holds the end values the last batch designed: that design.
        const CParams& params = m_parameterSets[0];
        if (std::memcmp(&params.w, &m_rampEndW, sizeof(double)) == 0 &&
            std::memcmp(&params.order, &m_rampEndOrder, sizeof(double)) == 0 && m_rampWide == Lanes::WideLanes())
        {
            m_rampEndDesign = -1;
            m_rampCount = end + 1;
            m_rampNext = end + 1;
            m_rampCurrent = end;
            if (m_rampEndStructure != 2 * m_cascade.GetSections().GetSize() + (m_cascade.IsOdd() ? 1 : 0))
                SetStructure(m_rampEndStructure);
            ApplyRampDesign();
            m_rampPending = false;
            m_rampForm = true;
            m_curvesChanged = true;
            return;
        }
    }
    MakeRampDesigns(response, 1);
}

void CButterworthFilter::NoteBlockEnd(const IConstFilterPropertiesVariations* variations)
{
    // A design left from an earlier block's end is another block's.
    m_rampEndDesign = -1;
    m_rampEndKnown = false;
    if (variations == nullptr)
        return;
    const Containers::IConstValueVector<double>& values = variations->GetEndProperties().GetParamValues();
    if (values.GetCount() < kParamsCount)
        return;
    m_rampEndW = values.GetValue(kParamFrequency) * m_angularFactor;
    m_rampEndOrder = values.GetValue(kParamSlope);
    m_rampEndKnown = true;
}

__attribute__((always_inline)) inline void CButterworthFilter::MakeRampDesigns(CCascade::EResponse response,
                                                                               int limit, bool withEnd, int lead)
{
    // The values of each design: set 0 now, then moved as the frame loop
    // moves the sets after every sample (the highest order first).
    double w[kRampAhead];
    double order[kRampAhead];
    // Room past the designs for the structure scan's last group of four.
    int n[kRampAhead + 4];
    double raw[kRampAhead];
    // The cut-off and the order side by side, each moved by its own sums.
    __m128d value = _mm_set_pd(m_parameterSets[0].order, m_parameterSets[0].w);
    __m128d step = _mm_set_pd(m_parameterSets[1].order, m_parameterSets[1].w);
    const __m128d step2 = _mm_set_pd(m_parameterSets[2].order, m_parameterSets[2].w);
    const double maxOrder = static_cast<double>(NonNegative(m_maxOrder));
    int j0 = 0;
    if (lead == 0)
    {
        _mm_storel_pd(&w[0], value);
        _mm_storeh_pd(&raw[0], value);
        j0 = 1;
    }
    if (m_rampOrders >= 2)
        for (int j = j0; j < limit; ++j)
        {
            step = _mm_add_pd(step, step2);
            value = _mm_add_pd(value, step);
            _mm_storel_pd(&w[j], value);
            _mm_storeh_pd(&raw[j], value);
        }
    else
        for (int j = j0; j < limit; ++j)
        {
            value = _mm_add_pd(value, step);
            _mm_storel_pd(&w[j], value);
            _mm_storeh_pd(&raw[j], value);
        }
    // The orders held within the slope range, as Design holds them, and
    // their ceilings: each design's structure, for its lane also as a
    // double and with all bits set for an odd one.
    double ceilings[kRampAhead];
    double odds[kRampAhead];
    const bool wide = Lanes::WideLanes();
    if (wide)
    {
        for (int j = limit; j % 4 != 0; ++j)
            raw[j] = raw[limit - 1];
        WideHoldOrders(raw, (limit + 3) / 4 * 4, maxOrder, order, n, ceilings, odds);
    }
    else
        for (int j = 0; j < limit; ++j)
        {
            order[j] = HoldOrder(raw[j], maxOrder, n[j]);
            ceilings[j] = static_cast<double>(n[j]);
            const std::uint64_t bits = (n[j] % 2) != 0 ? ~std::uint64_t(0) : 0;
            std::memcpy(&odds[j], &bits, sizeof(double));
        }
    // The designs of a batch take one structure, or two where the ramp's
    // order crosses an integer: the second from `split` on.
    // The scan's reads past the designs see zeros (their bits are masked).
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&n[limit]), _mm_setzero_si128());
    // A bit per design whose structure differs from the one before it,
    // four designs at a time: the first such design splits the batch, the
    // second ends it.
    std::uint64_t changes = 0;
    for (int j = 1; j < limit; j += 4)
    {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&n[j]));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&n[j - 1]));
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(here, before)));
        changes |= static_cast<std::uint64_t>(~same & 0xF) << j;
    }
    changes &= limit >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << limit) - 1;
    int split = -1;
    int count = limit;
    if (lead != 0 && n[0] != 2 * m_cascade.GetSections().GetSize() + (m_cascade.IsOdd() ? 1 : 0))
    {
        // The batch's first design changes the structure of the design in
        // force (the lead): the batch ends at its own first change.
        split = 0;
        if (changes != 0)
            count = __builtin_ctzll(changes);
    }
    else if (changes != 0)
    {
        split = __builtin_ctzll(changes);
        changes &= changes - 1;
        if (changes != 0)
            count = __builtin_ctzll(changes);
    }
    // A batch that reaches the block's last frame also designs the end
    // values after its own designs, in their own structure (which comes in
    // force with them).
    int total = count;
    m_rampEndDesign = -1;
    if (withEnd && count == limit && m_rampEndKnown)
    {
        int ceiling;
        const double o = HoldOrder(m_rampEndOrder, maxOrder, ceiling);
        w[count] = m_rampEndW;
        order[count] = o;
        n[count] = ceiling;
        ceilings[count] = static_cast<double>(ceiling);
        const std::uint64_t bits = (ceiling % 2) != 0 ? ~std::uint64_t(0) : 0;
        std::memcpy(&odds[count], &bits, sizeof(double));
        m_rampEndDesign = count;
        m_rampEndStructure = ceiling;
        total = count + 1;
    }
    const int seriesFrom = m_rampEndDesign >= 0 ? m_rampEndDesign : kRampAhead;
    // Whole groups of lanes: the last design is made again in the lanes
    // left over.
    const int width = wide ? 4 : 2;
    for (int j = total; j % width != 0; ++j)
    {
        w[j] = w[total - 1];
        order[j] = order[total - 1];
        n[j] = n[total - 1];
        ceilings[j] = ceilings[total - 1];
        odds[j] = odds[total - 1];
    }

    // The first structure, as the cascade's Design sets it; the second
    // when its first design comes in force. The pole pairs' gains are made
    // for the larger one.
    if (lead == 0)
        SetStructure(n[0]);
    m_rampSplit = (split >= 0 ? split : count) + lead;
    m_rampSplitStructure = split >= 0 ? n[split] : n[0];
    int largest = n[0] > n[count - 1] ? n[0] : n[count - 1];
    if (n[total - 1] > largest)
        largest = n[total - 1];
    const int sectionsCount = largest / 2;

    const bool highPass = response == CCascade::kHighPass;
    m_rampMiddle[0] = m_rampMiddle[1] = highPass ? -2.0 : 2.0;
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d two = _mm_set1_pd(2.0);
    double* gains = m_rampGains.GetData();
    // A first-order ramp whose angles stay clear of the clamp takes sin
    // and cos w of the designs after the first four by rotating those four
    // designs before by 4 steps, in either lane width.
    const double lowestAngle = kTwoPi * CCascade::kMinNormalisedFrequency;
    const double highestAngle = kTwoPi * CCascade::kMaxNormalisedFrequency;
    const double firstAngle = w[0];
    const double lastAngle = w[count - 1];
    double rotation[2] = {0.0, 1.0};
    const bool rotate = count > 4 && m_rampOrders <= 1 && firstAngle >= lowestAngle && firstAngle <= highestAngle &&
                        lastAngle >= lowestAngle && lastAngle <= highestAngle;
    if (rotate)
    {
        m_rampRotation.SineCosineOf(4.0 * m_parameterSets[1].w, rotation[0], rotation[1]);
    }
    if (wide)
    {
        const CRampDesignOutputs out = {m_ramp.sectionWeight + lead,
                                        m_ramp.stageWeight + lead,
                                        m_ramp.poleStep + lead,
                                        m_ramp.input + lead,
                                        m_ramp.feedback + lead,
                                        m_ramp.d0 + lead,
                                        m_ramp.d1 + lead,
                                        m_ramp.d2 + lead,
                                        gains + lead,
                                        kRampAhead};
        WideRampDesigns(w, order, ceilings, odds, (total + 3) / 4 * 4, sectionsCount, highPass,
                        rotate ? rotation : nullptr, seriesFrom, out);
    }
    alignas(16) double sines[kRampAhead];
    alignas(16) double cosines[kRampAhead];
    const __m128d rs = _mm_set1_pd(rotation[0]);
    const __m128d rc = _mm_set1_pd(rotation[1]);
    for (int j = 0; !wide && j < total; j += 2)
    {
        __m128d s;
        __m128d c;
        if (rotate && j >= 4)
        {
            // The wide lanes' rotation, lane for lane.
            const __m128d s4 = _mm_load_pd(&sines[j - 4]);
            const __m128d c4 = _mm_load_pd(&cosines[j - 4]);
            s = _mm_add_pd(_mm_mul_pd(s4, rc), _mm_mul_pd(c4, rs));
            c = _mm_sub_pd(_mm_mul_pd(c4, rc), _mm_mul_pd(s4, rs));
            if (j + 2 > seriesFrom)
            {
                // The end values' design takes the series, as in the wide
                // lanes.
                __m128d seriesSine;
                __m128d seriesCosine;
                SineCosineLanes(HoldAngularFrequency(_mm_loadu_pd(&w[j])), seriesSine, seriesCosine);
                const bool both = seriesFrom <= j;
                s = both ? seriesSine : _mm_shuffle_pd(s, seriesSine, 2);
                c = both ? seriesCosine : _mm_shuffle_pd(c, seriesCosine, 2);
            }
        }
        else
            SineCosineLanes(HoldAngularFrequency(_mm_loadu_pd(&w[j])), s, c);
        _mm_store_pd(&sines[j], s);
        _mm_store_pd(&cosines[j], c);
        const __m128d o = _mm_loadu_pd(&order[j]);

        // Crossfade weights between the integer orders n - 1 and n.
        const __m128d d = _mm_sub_pd(_mm_loadu_pd(&ceilings[j]), o);
        const __m128d complement = _mm_sub_pd(one, d);
        const __m128d odd = _mm_loadu_pd(&odds[j]);
        _mm_store_pd(&m_ramp.sectionWeight[j], _mm_andnot_pd(odd, complement));
        _mm_store_pd(&m_ramp.stageWeight[j], _mm_or_pd(_mm_and_pd(odd, complement), _mm_andnot_pd(odd, d)));
        // pi / order, 0 for order 0.
        const __m128d positive = _mm_cmpgt_pd(o, _mm_setzero_pd());
        _mm_store_pd(&m_ramp.poleStep[j],
                     _mm_and_pd(positive, _mm_div_pd(_mm_set1_pd(3.141592653589793), _mm_or_pd(o, _mm_andnot_pd(positive, one)))));

        const __m128d cosinePlus = highPass ? _mm_add_pd(one, c) : _mm_sub_pd(one, c);
        _mm_store_pd(&m_ramp.input[j], _mm_mul_pd(half, cosinePlus));
        _mm_store_pd(&m_ramp.feedback[j], _mm_mul_pd(two, c));

        // The first-order stage (its weight is 0 only at an even integer
        // order, where it is skipped).
        const __m128d l = _mm_div_pd(one, _mm_add_pd(_mm_add_pd(one, c), s));
        const __m128d last = _mm_mul_pd(_mm_sub_pd(_mm_add_pd(one, c), s), l);
        const __m128d first = _mm_mul_pd(highPass ? _mm_add_pd(one, c) : s, l);
        _mm_store_pd(&m_ramp.d0[j], first);
        _mm_store_pd(&m_ramp.d1[j], highPass ? _mm_xor_pd(first, _mm_set1_pd(-0.0)) : first);
        _mm_store_pd(&m_ramp.d2[j], last);

        if (sectionsCount == 0)
            continue;
        // sin ((k + 0.5) a) for a = pi / order (above 1 here, so a / 2 is
        // below pi / 2), by s(k + 1) = 2 cos (a) s(k) - s(k - 1) from
        // s(-1) = -sin (a / 2) and s(0) = sin (a / 2).
        const __m128d halfSine = SineLanes(_mm_div_pd(_mm_set1_pd(0.5 * 3.141592653589793), o));
        const __m128d twiceCos = _mm_mul_pd(two, _mm_sub_pd(one, _mm_mul_pd(two, _mm_mul_pd(halfSine, halfSine))));
        __m128d previous = _mm_xor_pd(halfSine, _mm_set1_pd(-0.0));
        __m128d current = halfSine;
        for (int k = 0; k < sectionsCount; ++k)
        {
            // g = 1 / (1 + sin w sin ((k + 0.5) a)).
            _mm_storeu_pd(&gains[k * kRampAhead + j], _mm_div_pd(one, _mm_add_pd(one, _mm_mul_pd(s, current))));
            const __m128d next = _mm_sub_pd(_mm_mul_pd(twiceCos, current), previous);
            previous = current;
            current = next;
        }
    }
    if (m_rampEndDesign >= 0)
        m_rampEndDesign += lead;
    m_rampCount = count + lead;
    m_rampNext = 1;
    m_rampCurrent = 0;
    ApplyRampDesign();
    m_rampPending = false;
    m_rampForm = true;
    m_rampWide = wide;
    m_curvesChanged = true;
}

void CButterworthFilter::LeadRampDesigns(CCascade::EResponse response)
{
    // A change of structure at the next frame comes in force with the
    // batch's first design (MakeRampDesigns).
    if (!Lanes::WideLanes())
        return;
    const int structure = 2 * m_cascade.GetSections().GetSize() + (m_cascade.IsOdd() ? 1 : 0);
    // The design in force first (the batch writes from index 1 on).
    const int current = m_rampCurrent;
    if (current != 0)
    {
        m_ramp.input[0] = m_ramp.input[current];
        m_ramp.feedback[0] = m_ramp.feedback[current];
        m_ramp.sectionWeight[0] = m_ramp.sectionWeight[current];
        m_ramp.stageWeight[0] = m_ramp.stageWeight[current];
        m_ramp.poleStep[0] = m_ramp.poleStep[current];
        m_ramp.d0[0] = m_ramp.d0[current];
        m_ramp.d1[0] = m_ramp.d1[current];
        m_ramp.d2[0] = m_ramp.d2[current];
        double* gains = m_rampGains.GetData();
        const int sectionsCount = structure / 2;
        for (int k = 0; k < sectionsCount; ++k)
            gains[k * kRampAhead] = gains[k * kRampAhead + current];
    }
    // Room for the lead, the end values' design and the lanes' padding.
    constexpr int kLeadAhead = kRampAhead - 5;
    if (m_rampFramesLeft >= kLeadAhead)
        MakeRampDesigns(response, kLeadAhead, false, 1);
    else
        MakeRampDesigns(response, m_rampFramesLeft, true, 1);
    m_rampFramesLeft -= m_rampCount - 1;
}

void CButterworthFilter::MakePendingDesign() { RampDesign(m_responseKind); }

void CButterworthFilter::SetStructure(int structure)
{
    m_cascade.GetSections().SetSize(structure / 2);
    m_cascade.SetOdd((structure % 2) != 0);
    m_cascade.FollowOrder(structure);
}

void CButterworthFilter::EndRamp()
{
    if (m_rampPending)
        MakePendingDesign();
    if (!m_rampForm)
        return;
    m_rampForm = false;
    m_rampWritten = true;
    // The cascade's own form of the design in force (its structure is
    // already the cascade's): c0 = c2 = +-F g, c1 = 2 sigma F g (F g times
    // -(1 + c) or 1 - c over F), c3 = 2 cos w g, c4 = 1 - 2 g.
    const int current = m_rampCurrent;
    const double input = m_ramp.input[current];
    const double feedback = m_ramp.feedback[current];
    const double sigma = 0.5 * m_rampMiddle[0];
    Core::Array<CCascade::CSectionCoefficients>& sections = m_cascade.GetSections();
    const int count = sections.GetSize();
    for (int k = 0; k < count; ++k)
    {
        const double g = m_rampGains[k * kRampAhead + current];
        const double c0 = input * g;
        sections[k].Set(c0, 2.0 * sigma * c0, c0, feedback * g, 1.0 - 2.0 * g);
    }
}

bool CButterworthFilter::UpdateResponse(Functions::CFilterCascadeGainResponse& response, const CCascade& cascade)
{
    const Core::Array<CCascade::CSectionCoefficients>& sections = cascade.GetSections();
    const int sectionsCount = sections.GetSize();
    Functions::CFilterCascadeGainResponse::CBiquadsVector& biquads = response.GetBiquads();

    bool changed = sectionsCount != biquads.GetSize();
    // Room for the largest structure first, so later orders reuse it.
    biquads.SetSize(sections.GetCapacity(), false);
    biquads.SetSize(sectionsCount, false);

    const double invSampleRate = response.GetInvSampleRate();
    for (int k = 0; k < sectionsCount; ++k)
    {
        Functions::CBiquadGain& biquad = biquads[k];
        if (biquad.invSampleRate != invSampleRate)
        {
            biquad.invSampleRate = invSampleRate;
            changed = true;
        }
        const CCascade::CSectionCoefficients& c = sections[k];
        if (c.c0 != biquad.inputCoeff0 || c.c1 != biquad.inputCoeff1 || c.c2 != biquad.inputCoeff2 ||
            c.c3 != biquad.outputCoeff1 || c.c4 != biquad.outputCoeff2)
        {
            biquad.inputCoeff0 = c.c0;
            biquad.inputCoeff1 = c.c1;
            biquad.inputCoeff2 = c.c2;
            biquad.outputCoeff1 = c.c3;
            biquad.outputCoeff2 = c.c4;
            changed = true;
        }
    }

    if (response.IsOddStageUsed() != cascade.IsOdd())
    {
        response.SetUseOddStage(cascade.IsOdd());
        changed = true;
    }
    if (cascade.IsOdd())
    {
        const CCascade::CFirstOrderCoefficients& d = cascade.GetFirstOrderCoefficients();
        Functions::CMonoQuadGain& stage = response.GetOddStage();
        if (d.d0 != stage.inputCoeff0 || d.d1 != stage.inputCoeff1 || d.d2 != stage.outputCoeff1)
        {
            stage.inputCoeff0 = d.d0;
            stage.inputCoeff1 = d.d1;
            stage.outputCoeff1 = d.d2;
            changed = true;
        }
    }
    return changed;
}

void CButterworthFilter::UpdateOutputData()
{
    // A ramp's design still in force (a block that ended without new
    // values, then only skipped silence) is published as the cascade's.
    EndRamp();
    if (!m_curvesChanged)
        return;
    m_curvesChanged = false;
    m_response.SetSampleRate(GetSampleRate());
    if (UpdateResponse(m_response, m_cascade))
    {
        m_outputCurvesDirty.GetItem(kCurveGain).SetDirty();
        m_outputCurvesDirty.GetItem(kCurveGaindB).SetDirty();
    }
}

void CButterworthFilter::SkipSilence(int samplesCount)
{
    if (samplesCount > 0 && !m_skippedClear)
    {
        m_cascade.ClearStates();
        m_skippedClear = true;
    }
    // Cleared: more silence changes nothing until the filter runs again.
    if (m_skippedClear)
        CBaseCoreDSPFilter::SkipSilence(samplesCount);
}

void CButterworthFilter::OnInit(const CAudioInitSettings&)
{
    const double sampleRate = GetSampleRate();
    if (sampleRate != 0.0)
        m_angularFactor = kTwoPi / sampleRate;
    const int inputs = GetInputsCount();
    const int outputs = GetOutputsCount();
    m_state.SetChannelsCount(inputs, outputs);
    m_cascade.SetChannelsCount(inputs < outputs ? inputs : outputs);

    // Every array at the size of the maximum order: later designs only move
    // sizes within these capacities.
    m_cascade.SetOrder(NonNegative(m_maxOrder));
    const int channelOrder = 2 * m_cascade.GetSections().GetCapacity() + (m_cascade.IsOdd() ? 1 : 0);
    m_cascade.SetChannelsOrder(channelOrder);
    // The published response gets room for every section of the maximum
    // order here, so that no output update (on the audio thread) grows its
    // biquad list; its size, which tells the update what changed, stays.
    ReserveResponse(m_response, m_cascade.GetSections().GetCapacity());

    // The working structure follows the current values again, so a filter
    // initialised without values runs what its parameter set says (slope 0
    // passes the signal) instead of the maximum number of sections with
    // coefficients that were never designed. Values applied after Init
    // redesign it as usual.
    Design(m_responseKind);
}

void CButterworthFilter::OnReset() { m_cascade.ClearStates(); }

// ---------------------------------------------------------------------------
// CButterworthHighPassFilter

CButterworthHighPassFilter::CButterworthHighPassFilter(const CSettings& settings)
    : CButterworthFilter(settings, CCascade::kHighPass)
{
}

CButterworthHighPassFilter::CButterworthHighPassFilter(const CButterworthHighPassFilter& other)
    : IFilter(),
      CButterworthFilter(other)
{
}

CButterworthHighPassFilter::~CButterworthHighPassFilter() {}

IFilter* CButterworthHighPassFilter::Clone() const { return new CButterworthHighPassFilter(*this); }

const IConstFilterProductInfo& CButterworthHighPassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Butterworth HP Filter", "1.1", kCopyright, "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

void CButterworthHighPassFilter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
    if (m_rampBlock)
        RampDesign(CCascade::kHighPass);
    else
        Design(CCascade::kHighPass, true);
}

void CButterworthHighPassFilter::DoProcess(const CProcessingBlock& block)
{
    MemoriesInUse();
    m_rampBlock = block.propertiesVariations != nullptr;
    StartBlock(block.samplesCount);
    NoteBlockEnd(block.propertiesVariations);
    m_state.ProcessBlock(*this, *this, block);
    m_rampBlock = false;
    EndRamp();
    EndBlock();
}

// ---------------------------------------------------------------------------
// CButterworthLowPassFilter

CButterworthLowPassFilter::CButterworthLowPassFilter(const CSettings& settings)
    : CButterworthFilter(settings, CCascade::kLowPass)
{
    m_inputParamInfos.GetStorage()[kParamFrequency].SetDefault(22000.0);
}

CButterworthLowPassFilter::CButterworthLowPassFilter(const CButterworthLowPassFilter& other)
    : IFilter(),
      CButterworthFilter(other)
{
}

CButterworthLowPassFilter::~CButterworthLowPassFilter() {}

IFilter* CButterworthLowPassFilter::Clone() const { return new CButterworthLowPassFilter(*this); }

const IConstFilterProductInfo& CButterworthLowPassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Butterworth LP Filter", "1.1", kCopyright, "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

void CButterworthLowPassFilter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
    if (m_rampBlock)
        RampDesign(CCascade::kLowPass);
    else
        Design(CCascade::kLowPass, true);
}

void CButterworthLowPassFilter::DoProcess(const CProcessingBlock& block)
{
    MemoriesInUse();
    m_rampBlock = block.propertiesVariations != nullptr;
    StartBlock(block.samplesCount);
    NoteBlockEnd(block.propertiesVariations);
    m_state.ProcessBlock(*this, *this, block);
    m_rampBlock = false;
    EndRamp();
    EndBlock();
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

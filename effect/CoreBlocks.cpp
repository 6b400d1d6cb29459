#include "effect/CoreBlocks.h"

#include "audio/dsp/TwoLanes.h"
#include "audio/filters/FrameLoop.h"
#include "effect/DistortionCoreDisplay.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace PluginsFilters {
namespace CoreBlocks {

namespace {

using DrevakCoreCurves::CTransferFunction;
using DrevakCoreCurves::CWaveShapingFunction;

CCurveFields FieldsOf(const CWaveShapingFunction& f)
{
    return {f.GetUpKnee(),      f.GetDownKnee(),          f.GetXUp(),         f.GetYUp(),
            f.GetUpRatio(),     f.GetMidRatio(),          f.GetXDown(),       f.GetYDown(),
            f.GetDownRatio(),   f.GetUpKneeCurvature(),   f.GetUpKneeSlope(), f.GetDownKneeCurvature(),
            f.GetDownKneeSlope()};
}


// The library's two powers of the blend, for the lanes outside the lanes'
// exponential and logarithm.
double LibraryBlend(double k, double a, double x, double p)
{
    return k * std::pow(std::fabs(a), p) * std::pow(std::fabs(x), 1.0 - p);
}


// ---------------------------------------------------------------------------
// Two-double lanes

namespace NarrowLanes {

#define TAVREL_LANES_TARGET

typedef __m128d V;
typedef __m128i VI;
constexpr int kLanes = 2;

inline V Load(const double* p) { return _mm_loadu_pd(p); }
inline void Store(double* p, V value) { _mm_storeu_pd(p, value); }
using Tavrel::Audio::DSP::Lanes::Add;
using Tavrel::Audio::DSP::Lanes::Both;
using Tavrel::Audio::DSP::Lanes::Mul;
using Tavrel::Audio::DSP::Lanes::Select;
using Tavrel::Audio::DSP::Lanes::Sub;
inline V Zero() { return _mm_setzero_pd(); }
inline V Div(V a, V b) { return _mm_div_pd(a, b); }
// a x b + c and c - a x b, each rounded twice.
inline V MulAdd(V a, V b, V c) { return Add(Mul(a, b), c); }
inline V NegMulAdd(V a, V b, V c) { return Sub(c, Mul(a, b)); }
inline V And(V a, V b) { return _mm_and_pd(a, b); }
inline V AndNot(V a, V b) { return _mm_andnot_pd(a, b); }
inline V Or(V a, V b) { return _mm_or_pd(a, b); }
inline V Xor(V a, V b) { return _mm_xor_pd(a, b); }
inline V GreaterEqual(V a, V b) { return _mm_cmpge_pd(a, b); }
inline V Greater(V a, V b) { return _mm_cmpgt_pd(a, b); }
inline V LessEqual(V a, V b) { return _mm_cmple_pd(a, b); }
inline V Less(V a, V b) { return _mm_cmplt_pd(a, b); }
inline V Equal(V a, V b) { return _mm_cmpeq_pd(a, b); }
// Not less: true for a not-a-number.
inline V NotLess(V a, V b) { return _mm_cmpnlt_pd(a, b); }
inline V Min(V a, V b) { return _mm_min_pd(a, b); }
inline V Max(V a, V b) { return _mm_max_pd(a, b); }
// The whole part of magnitudes below 2^52 (others: of no meaning), in any
// rounding mode: adding 2^52 leaves the floor or the ceiling, and 1 less
// where it came out above the magnitude gives the floor.
inline V WholePart(V magnitude)
{
    const V twoTo52 = Both(4503599627370496.0);
    const V nearWhole = Sub(Add(magnitude, twoTo52), twoTo52);
    return Sub(nearWhole, And(_mm_cmpgt_pd(nearWhole, magnitude), Both(1.0)));
}
inline int Mask(V value) { return _mm_movemask_pd(value); }
inline VI Bits(V value) { return _mm_castpd_si128(value); }
inline V FromBits(VI value) { return _mm_castsi128_pd(value); }
inline VI Both64(long long value) { return _mm_set1_epi64x(value); }
inline VI Add64(VI a, VI b) { return _mm_add_epi64(a, b); }
inline VI Sub64(VI a, VI b) { return _mm_sub_epi64(a, b); }
inline VI And64(VI a, VI b) { return _mm_and_si128(a, b); }
inline VI Or64(VI a, VI b) { return _mm_or_si128(a, b); }
template <int kShift>
inline VI ShiftRight64(VI value)
{
    return _mm_srli_epi64(value, kShift);
}
template <int kShift>
inline VI ShiftLeft64(VI value)
{
    return _mm_slli_epi64(value, kShift);
}
// The lanes as floats in the low lanes of a float register.
inline __m128 ToFloats(V value) { return _mm_cvtpd_ps(value); }
inline void StoreInts(int* p, __m128i value) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), value); }
// Per channel of a lane group (one here): lane A in both of its lanes, lane
// B in both, the lanes A of two registers side by side, the lanes B of a
// register beside zeros.
inline V DuplicateLow(V value) { return _mm_unpacklo_pd(value, value); }
inline V DuplicateHigh(V value) { return _mm_unpackhi_pd(value, value); }
inline V UnpackLow(V a, V b) { return _mm_unpacklo_pd(a, b); }
inline V UnpackHigh(V a, V b) { return _mm_unpackhi_pd(a, b); }
// The group's channels' samples (one here), each in both of its lanes.
inline V Spread(const double* const* in, int s) { return _mm_set1_pd(in[0][s]); }
// Each channel's lane A to its output.
inline void StoreKept(double* const* out, int s, V value) { out[0][s] = _mm_cvtsd_f64(value); }
// The lanes B into a memory row, the lanes A left as they are.
inline void StoreHighLanes(double* p, V value) { _mm_storeh_pd(p + 1, value); }
// The group's values at the top rate, one pair per value, to and from the
// channels' arrays (pair j at 2j).
inline void StoreTop(double* const* top, const V* values, int count)
{
    for (int j = 0; j < count; ++j)
        _mm_storeu_pd(top[0] + 2 * j, values[j]);
}
inline void LoadTop(const double* const* top, V* values, int count)
{
    for (int j = 0; j < count; ++j)
        values[j] = _mm_loadu_pd(top[0] + 2 * j);
}

#include "effect/CoreBlockSteps.inc"

#undef TAVREL_LANES_TARGET

} // namespace NarrowLanes

// ---------------------------------------------------------------------------
// Four-double lanes, for processors with AVX2: every function carries the
// target itself, so that no compiler needs the option for the whole unit.

namespace WideLanes {

#define TAVREL_LANES_TARGET __attribute__((target("avx2")))

typedef __m256d V;
typedef __m256i VI;
constexpr int kLanes = 4;

TAVREL_LANES_TARGET inline V Load(const double* p) { return _mm256_loadu_pd(p); }
TAVREL_LANES_TARGET inline void Store(double* p, V value) { _mm256_storeu_pd(p, value); }
TAVREL_LANES_TARGET inline V Both(double value) { return _mm256_set1_pd(value); }
TAVREL_LANES_TARGET inline V Zero() { return _mm256_setzero_pd(); }
TAVREL_LANES_TARGET inline V Add(V a, V b) { return _mm256_add_pd(a, b); }
TAVREL_LANES_TARGET inline V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
TAVREL_LANES_TARGET inline V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
TAVREL_LANES_TARGET inline V Div(V a, V b) { return _mm256_div_pd(a, b); }
TAVREL_LANES_TARGET inline V MulAdd(V a, V b, V c) { return Add(Mul(a, b), c); }
TAVREL_LANES_TARGET inline V NegMulAdd(V a, V b, V c) { return Sub(c, Mul(a, b)); }
TAVREL_LANES_TARGET inline V And(V a, V b) { return _mm256_and_pd(a, b); }
TAVREL_LANES_TARGET inline V AndNot(V a, V b) { return _mm256_andnot_pd(a, b); }
TAVREL_LANES_TARGET inline V Or(V a, V b) { return _mm256_or_pd(a, b); }
TAVREL_LANES_TARGET inline V Xor(V a, V b) { return _mm256_xor_pd(a, b); }
// The predicates of the two-double comparisons: the same answers, also for
// a not-a-number.
TAVREL_LANES_TARGET inline V GreaterEqual(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OS); }
TAVREL_LANES_TARGET inline V Greater(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OS); }
TAVREL_LANES_TARGET inline V LessEqual(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OS); }
TAVREL_LANES_TARGET inline V Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OS); }
TAVREL_LANES_TARGET inline V Equal(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
TAVREL_LANES_TARGET inline V NotLess(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NLT_US); }
TAVREL_LANES_TARGET inline V Min(V a, V b) { return _mm256_min_pd(a, b); }
TAVREL_LANES_TARGET inline V Max(V a, V b) { return _mm256_max_pd(a, b); }
// The whole part of magnitudes (the floor, in any rounding mode).
TAVREL_LANES_TARGET inline V WholePart(V magnitude)
{
    return _mm256_round_pd(magnitude, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}
TAVREL_LANES_TARGET inline int Mask(V value) { return _mm256_movemask_pd(value); }
// The masks are all ones or all zeros per lane: the blend picks as the
// and, and-not and or of the two-double form.
TAVREL_LANES_TARGET inline V Select(V mask, V ifSet, V otherwise) { return _mm256_blendv_pd(otherwise, ifSet, mask); }
TAVREL_LANES_TARGET inline VI Bits(V value) { return _mm256_castpd_si256(value); }
TAVREL_LANES_TARGET inline V FromBits(VI value) { return _mm256_castsi256_pd(value); }
TAVREL_LANES_TARGET inline VI Both64(long long value) { return _mm256_set1_epi64x(value); }
TAVREL_LANES_TARGET inline VI Add64(VI a, VI b) { return _mm256_add_epi64(a, b); }
TAVREL_LANES_TARGET inline VI Sub64(VI a, VI b) { return _mm256_sub_epi64(a, b); }
TAVREL_LANES_TARGET inline VI And64(VI a, VI b) { return _mm256_and_si256(a, b); }
TAVREL_LANES_TARGET inline VI Or64(VI a, VI b) { return _mm256_or_si256(a, b); }
template <int kShift>
TAVREL_LANES_TARGET inline VI ShiftRight64(VI value)
{
    return _mm256_srli_epi64(value, kShift);
}
template <int kShift>
TAVREL_LANES_TARGET inline VI ShiftLeft64(VI value)
{
    return _mm256_slli_epi64(value, kShift);
}
TAVREL_LANES_TARGET inline __m128 ToFloats(V value) { return _mm256_cvtpd_ps(value); }
TAVREL_LANES_TARGET inline void StoreInts(int* p, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value); }
// Per channel of a lane group (two here), as in the two-double lanes.
TAVREL_LANES_TARGET inline V DuplicateLow(V value) { return _mm256_movedup_pd(value); }
TAVREL_LANES_TARGET inline V DuplicateHigh(V value) { return _mm256_permute_pd(value, 0xF); }
TAVREL_LANES_TARGET inline V UnpackLow(V a, V b) { return _mm256_unpacklo_pd(a, b); }
TAVREL_LANES_TARGET inline V UnpackHigh(V a, V b) { return _mm256_unpackhi_pd(a, b); }
TAVREL_LANES_TARGET inline V Spread(const double* const* in, int s)
{
    const __m128d low = _mm_set1_pd(in[0][s]);
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), _mm_set1_pd(in[1][s]), 1);
}
TAVREL_LANES_TARGET inline void StoreKept(double* const* out, int s, V value)
{
    out[0][s] = _mm256_cvtsd_f64(value);
    out[1][s] = _mm_cvtsd_f64(_mm256_extractf128_pd(value, 1));
}
TAVREL_LANES_TARGET inline void StoreHighLanes(double* p, V value)
{
    _mm256_storeu_pd(p, _mm256_blend_pd(_mm256_loadu_pd(p), value, 0xA));
}
TAVREL_LANES_TARGET inline void StoreTop(double* const* top, const V* values, int count)
{
    for (int j = 0; j < count; ++j)
    {
        _mm_storeu_pd(top[0] + 2 * j, _mm256_castpd256_pd128(values[j]));
        _mm_storeu_pd(top[1] + 2 * j, _mm256_extractf128_pd(values[j], 1));
    }
}
TAVREL_LANES_TARGET inline void LoadTop(const double* const* top, V* values, int count)
{
    for (int j = 0; j < count; ++j)
        values[j] = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(top[0] + 2 * j)),
                                         _mm_loadu_pd(top[1] + 2 * j), 1);
}

#include "effect/CoreBlockSteps.inc"

#undef TAVREL_LANES_TARGET

// The same lanes with the transfer's products and sums fused (one rounding
// each), for the runs of ramping blocks: every operation of the width above,
// MulAdd and NegMulAdd fused (WideLanes says the processor has FMA too).
namespace Fused {

#define TAVREL_LANES_TARGET __attribute__((target("avx2,fma")))
#define TAVREL_LANES_FUSED

TAVREL_LANES_TARGET inline V MulAdd(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
TAVREL_LANES_TARGET inline V NegMulAdd(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }

#include "effect/CoreBlockSteps.inc"

#undef TAVREL_LANES_FUSED
#undef TAVREL_LANES_TARGET

} // namespace Fused

} // namespace WideLanes

} // namespace

// ---------------------------------------------------------------------------
// Entry points

void FieldsOf(const CTransferFunction& transfer, CTransferFields& fields)
{
    fields.positive = FieldsOf(transfer.GetResponseCurve().GetPositiveFunction());
    fields.negative = FieldsOf(transfer.GetResponseCurve().GetNegativeFunction());
    fields.rectify = transfer.GetRectify();
    fields.levels = transfer.GetMaxValue();
    fields.shapeAmount = transfer.GetShapeAmount();
    FlagsOf(fields);
}

bool Quantizes(double levels)
{
    return !(levels == CTransferFunction::kNoQuantization || levels != levels || levels == 0.0);
}

void FlagsOf(CTransferFields& fields)
{
    fields.sameHalves = std::memcmp(&fields.positive, &fields.negative, sizeof(CCurveFields)) == 0;
    // A knee of width 0 is never entered (b >= 0 takes the segment above
    // it); a width that is not a number never either (both tests fail).
    fields.knees = fields.positive.upKnee != 0.0 || fields.positive.downKnee != 0.0 ||
                   fields.negative.upKnee != 0.0 || fields.negative.downKnee != 0.0;
    fields.quantizes = Quantizes(fields.levels);
}

namespace {

// The halves' fields in the order CCurveFields holds them: four runs of
// four fields are written by one register each.
static_assert(sizeof(CCurveFields) == 13 * sizeof(double), "the curve fields are thirteen doubles in a row");

// Rows 0 and 2 of the fields a, b, c, d (lanes: frame 0's positive and
// negative half, frame 1's positive and negative half) to four consecutive
// fields of each half from `offset` on.
__attribute__((target("avx2"))) inline void StoreFieldRuns(__m256d a, __m256d b, __m256d c, __m256d d,
                                                           CTransferFields& first, CTransferFields& second,
                                                           int offset)
{
    const __m256d ab0 = _mm256_unpacklo_pd(a, b);
    const __m256d ab1 = _mm256_unpackhi_pd(a, b);
    const __m256d cd0 = _mm256_unpacklo_pd(c, d);
    const __m256d cd1 = _mm256_unpackhi_pd(c, d);
    _mm256_storeu_pd(&first.positive.upKnee + offset, _mm256_permute2f128_pd(ab0, cd0, 0x20));
    _mm256_storeu_pd(&first.negative.upKnee + offset, _mm256_permute2f128_pd(ab1, cd1, 0x20));
    _mm256_storeu_pd(&second.positive.upKnee + offset, _mm256_permute2f128_pd(ab0, cd0, 0x31));
    _mm256_storeu_pd(&second.negative.upKnee + offset, _mm256_permute2f128_pd(ab1, cd1, 0x31));
}

// Value k of frame p's points and value l, then the same of frame q, in
// the four lanes.
__attribute__((target("avx2"))) inline __m256d FrameLanes(const CCurvePoints& p, const CCurvePoints& q, int k,
                                                          int l)
{
    return _mm256_set_pd(q.values[l], q.values[k], p.values[l], p.values[k]);
}

// Where a field's bits differ between the two halves of its frame.
__attribute__((target("avx2"))) inline __m256d HalvesDiffer(__m256d field)
{
    return _mm256_xor_pd(field, _mm256_permute_pd(field, 0x5));
}

// The masks are all ones or all zeros per lane: as and, and-not and or.
__attribute__((target("avx2"))) inline __m256d Picked(__m256d mask, __m256d ifSet, __m256d otherwise)
{
    return _mm256_blendv_pd(otherwise, ifSet, mask);
}

// SetPointsPair's steps for two frames, each frame's two halves in two
// lanes: its comparisons (!= unordered, > ordered), its selects and its
// minima, lane by lane.
__attribute__((target("avx2"), always_inline)) inline void CurveFieldsOfTwo(const CCurvePoints& p,
                                                                             const CCurvePoints& q,
                                                                             CTransferFields& first,
                                                                             CTransferFields& second)
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d zero = _mm256_setzero_pd();
    constexpr int kPositive = CCurvePoints::kPositivePoints;
    constexpr int kNegative = CCurvePoints::kNegativePoints;
    const __m256d gain = FrameLanes(p, q, CCurvePoints::kDrivePoint, CCurvePoints::kDrivePoint);
    const __m256d smooth = FrameLanes(p, q, CCurvePoints::kSmoothPoint, CCurvePoints::kSmoothPoint);
    const __m256d yMax = FrameLanes(p, q, kPositive + 4, kNegative + 4);
    // The four points of each half (x down, y down, x up, y up) turned into
    // one register per point.
    const __m256d pointsP = _mm256_loadu_pd(p.values + kPositive);
    const __m256d pointsPn = _mm256_loadu_pd(p.values + kNegative);
    const __m256d pointsQ = _mm256_loadu_pd(q.values + kPositive);
    const __m256d pointsQn = _mm256_loadu_pd(q.values + kNegative);
    const __m256d evenP = _mm256_unpacklo_pd(pointsP, pointsPn);
    const __m256d oddP = _mm256_unpackhi_pd(pointsP, pointsPn);
    const __m256d evenQ = _mm256_unpacklo_pd(pointsQ, pointsQn);
    const __m256d oddQ = _mm256_unpackhi_pd(pointsQ, pointsQn);
    const __m256d xDownIn = _mm256_permute2f128_pd(evenP, evenQ, 0x20);
    const __m256d xUpIn = _mm256_permute2f128_pd(evenP, evenQ, 0x31);
    const __m256d yDownIn = _mm256_permute2f128_pd(oddP, oddQ, 0x20);
    const __m256d yUpIn = _mm256_permute2f128_pd(oddP, oddQ, 0x31);
    const __m256d xDownMoved =
        Picked(_mm256_cmp_pd(xDownIn, yDownIn, _CMP_NEQ_UQ), _mm256_mul_pd(xDownIn, gain), xDownIn);
    const __m256d xUpMoved = Picked(_mm256_cmp_pd(xUpIn, yUpIn, _CMP_NEQ_UQ), _mm256_mul_pd(xUpIn, gain), xUpIn);
    const __m256d swap = _mm256_cmp_pd(xDownMoved, xUpMoved, _CMP_GT_OS);
    const __m256d xD = Picked(swap, xUpMoved, xDownMoved);
    const __m256d yD = Picked(swap, yUpIn, yDownIn);
    const __m256d xU = Picked(swap, xDownMoved, xUpMoved);
    const __m256d yU = Picked(swap, yDownIn, yUpIn);
    const __m256d downRatio = Picked(_mm256_cmp_pd(xD, zero, _CMP_NEQ_UQ), _mm256_div_pd(yD, xD), one);
    const __m256d midRatio = Picked(_mm256_cmp_pd(xU, xD, _CMP_NEQ_UQ),
                                    _mm256_div_pd(_mm256_sub_pd(yU, yD), _mm256_sub_pd(xU, xD)), one);
    const __m256d oneMinusXU = _mm256_sub_pd(one, xU);
    const __m256d upRatio =
        Picked(_mm256_cmp_pd(xU, one, _CMP_NEQ_UQ), _mm256_div_pd(_mm256_sub_pd(yMax, yU), oneMinusXU), midRatio);
    const __m256d half = _mm256_mul_pd(_mm256_sub_pd(xU, xD), _mm256_set1_pd(0.5));
    const __m256d upKnee = _mm256_min_pd(_mm256_mul_pd(oneMinusXU, smooth), half);
    const __m256d downKnee = _mm256_min_pd(half, _mm256_mul_pd(xD, smooth));
    const __m256d upKneeCurvature = _mm256_mul_pd(_mm256_sub_pd(upRatio, midRatio), _mm256_set1_pd(0.25));
    const __m256d upKneeSlope = _mm256_mul_pd(_mm256_add_pd(upRatio, midRatio), _mm256_set1_pd(0.5));
    const __m256d downKneeCurvature = _mm256_mul_pd(_mm256_sub_pd(midRatio, downRatio), _mm256_set1_pd(0.25));
    const __m256d downKneeSlope = _mm256_mul_pd(_mm256_add_pd(midRatio, downRatio), _mm256_set1_pd(0.5));
    StoreFieldRuns(upKnee, downKnee, xU, yU, first, second, 0);
    StoreFieldRuns(upRatio, midRatio, xD, yD, first, second, 4);
    StoreFieldRuns(downRatio, upKneeCurvature, upKneeSlope, downKneeCurvature, first, second, 8);
    const __m128d low = _mm256_castpd256_pd128(downKneeSlope);
    const __m128d high = _mm256_extractf128_pd(downKneeSlope, 1);
    _mm_storel_pd(&first.positive.downKneeSlope, low);
    _mm_storeh_pd(&first.negative.downKneeSlope, low);
    _mm_storel_pd(&second.positive.downKneeSlope, high);
    _mm_storeh_pd(&second.negative.downKneeSlope, high);

    // FlagsOf's answers from the registers: the halves' bits differ where
    // some field's lane differs from its neighbour's; a knee has width
    // where a width is not 0 (!= unordered, as the scalar test). A frame's
    // halves share the smoothing and the gain, and every other field is
    // made lane by lane from the four ordered points and the top slope
    // alone: the halves hold the same thirteen fields exactly when they
    // hold the same five.
    __m256d differences = HalvesDiffer(xU);
    differences = _mm256_or_pd(differences, HalvesDiffer(yU));
    differences = _mm256_or_pd(differences, HalvesDiffer(xD));
    differences = _mm256_or_pd(differences, HalvesDiffer(yD));
    differences = _mm256_or_pd(differences, HalvesDiffer(upRatio));
    const int same = _mm256_movemask_pd(
        _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_castpd_si256(differences), _mm256_setzero_si256())));
    const int knees = _mm256_movemask_pd(
        _mm256_or_pd(_mm256_cmp_pd(upKnee, zero, _CMP_NEQ_UQ), _mm256_cmp_pd(downKnee, zero, _CMP_NEQ_UQ)));
    first.sameHalves = (same & 0x3) == 0x3;
    second.sameHalves = (same & 0xC) == 0xC;
    first.knees = (knees & 0x3) != 0;
    second.knees = (knees & 0xC) != 0;
}

// The frames' pairs in one pass of the lanes.
__attribute__((target("avx2"))) void CurveFieldsOfFrames(const CCurvePoints* points, CTransferFields* fields, int n)
{
    int s = 0;
    for (; s + 1 < n; s += 2)
        CurveFieldsOfTwo(points[s], points[s + 1], fields[s], fields[s + 1]);
    // A last frame alone: twice in one register, written once over the other.
    if (s < n)
        CurveFieldsOfTwo(points[s], points[s], fields[s], fields[s]);
}

} // namespace

void CurveFieldsOf(const CCurvePoints* points, CTransferFields* fields, int n)
{
    CurveFieldsOfFrames(points, fields, n);
}


void Evaluate(bool wide, const CTransferFunction& transfer, double* x, const double* p, int n)
{
    if (n <= 0)
        return;
    CTransferFields fields;
    FieldsOf(transfer, fields);
    if (wide)
        WideLanes::EvaluateValues(fields, x, p, n);
    else
        NarrowLanes::EvaluateValues(fields, x, p, n);
}

void EvaluateFused(const CTransferFunction& transfer, double* x, const double* p, int n)
{
    if (n <= 0)
        return;
    CTransferFields fields;
    FieldsOf(transfer, fields);
    WideLanes::Fused::EvaluateValues(fields, x, p, n);
}

void BinsOf(bool wide, const double* x, int* bins, int n)
{
    if (wide)
        WideLanes::Bins(x, bins, n);
    else
        NarrowLanes::Bins(x, bins, n);
}

namespace {

// The section count that every filter of the active stages shares, or -1.
int SharedSections(const COversampler& oversampler, int level)
{
    if (level < 1 || level > oversampler.GetStageCount())
        return -1;
    const int sections = oversampler.GetStage(0).GetInterpolator().GetSectionsCount();
    for (int k = 0; k < level; ++k)
    {
        const COversamplingStage& stage = oversampler.GetStage(k);
        if (stage.GetInterpolator().GetSectionsCount() != sections ||
            stage.GetDecimator().GetSectionsCount() != sections)
            return -1;
    }
    return sections;
}

// Each filter of the active stages in the arrangement of its form.
void ArrangeStages(COversampler& oversampler, int level)
{
    for (int k = 0; k < level; ++k)
    {
        COversamplingStage& stage = oversampler.GetStage(k);
        if (stage.GetInterpolator().GetArrangement() != CHalfBandFilter::kPaired)
            stage.GetInterpolator().Arrange(CHalfBandFilter::kPaired);
        if (stage.GetDecimator().GetArrangement() != CHalfBandFilter::kStaggered)
            stage.GetDecimator().Arrange(CHalfBandFilter::kStaggered);
    }
}

} // namespace

bool CanShape(const COversampler& oversampler, int level) { return SharedSections(oversampler, level) >= 0; }

bool ShapeRun(bool wide, const CShapingRun& run)
{
    const int sections = SharedSections(*run.oversampler, run.level);
    if (sections < 0 || run.frames <= 0 || run.frames > kRunFrames)
        return sections >= 0;
    ArrangeStages(*run.oversampler, run.level);
    // The transfer's own fields only where no frame brings its own.
    CTransferFields fields;
    const bool perFrame = run.transfer != nullptr && run.frameTransfers != nullptr;
    const CTransferFields* transfer = nullptr;
    if (perFrame)
        transfer = run.frameTransfers;
    else if (run.transfer != nullptr)
    {
        FieldsOf(*run.transfer, fields);
        transfer = &fields;
    }
    if (wide && run.both)
    {
        if (perFrame)
            WideLanes::Fused::ShapeGroups(run, transfer, perFrame, sections);
        else
            WideLanes::ShapeGroups(run, transfer, perFrame, sections);
    }
    else
        NarrowLanes::ShapeGroups(run, transfer, perFrame, sections);
    return true;
}

bool DecimateRun(bool wide, COversampler& oversampler, int channel, bool both, int level, int frames,
                 const double* const top[2], double* const out[2])
{
    const int sections = SharedSections(oversampler, level);
    if (sections < 0 || frames <= 0 || frames > kRunFrames)
        return sections >= 0;
    ArrangeStages(oversampler, level);
    if (wide && both)
        WideLanes::DecimateGroups(oversampler, channel, both, level, frames, top, out, sections);
    else
        NarrowLanes::DecimateGroups(oversampler, channel, both, level, frames, top, out, sections);
    return true;
}

bool InterpolateFirstStageRun(bool wide, COversampler& oversampler, int channel, bool both, int frames,
                              const double* const in[2], double* const top[2])
{
    const int sections = SharedSections(oversampler, 1);
    if (sections < 0 || frames <= 0 || frames > kRunFrames)
        return sections >= 0;
    ArrangeStages(oversampler, 1);
    if (wide && both)
        WideLanes::InterpolateGroups(oversampler, channel, both, frames, in, top, sections);
    else
        NarrowLanes::InterpolateGroups(oversampler, channel, both, frames, in, top, sections);
    return true;
}

void DecimatorPairFilters(COversampler& paired, bool antiAlias, int count, const double* const pairs[2],
                          double* const up[2], const void* wide)
{
    const bool wideLanes = *static_cast<const bool*>(wide);
    double kept[2][kRunFrames];
    double* const keptOut[2] = {kept[0], kept[1]};
    if (antiAlias)
        DecimateRun(wideLanes, paired, 0, true, 1, count, pairs, keptOut);
    else
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < count; ++j)
                kept[c][j] = pairs[c][2 * j + 1];
    const double* const in[2] = {kept[0], kept[1]};
    InterpolateFirstStageRun(wideLanes, paired, 0, true, count, in, up);
}

namespace {

// One mix for the whole run, or each frame's own.
struct CRunMix
{
    double value;
    __m128d Lanes(int) const { return _mm_set1_pd(value); }
    double At(int) const { return value; }
};

struct CFrameMixes
{
    const double* values;
    __m128d Lanes(int s) const { return _mm_loadu_pd(values + s); }
    double At(int s) const { return values[s]; }
};

template <class TMix>
void MixOutWith(const double* wet, const double* dry, TMix mix, float* out, std::ptrdiff_t stride, int n)
{
    const __m128d tiny = _mm_set1_pd(0x1p-1021);
    const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    namespace FL = Tavrel::Audio::DSP::FrameLoopDetail;
    int s = 0;
    for (; s + 2 <= n; s += 2)
    {
        const __m128d x = _mm_loadu_pd(wet + s);
        const __m128d shaped = _mm_and_pd(x, _mm_cmpnlt_pd(_mm_and_pd(x, magnitudeMask), tiny));
        const __m128d l = _mm_loadu_pd(dry + s);
        const __m128d value = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(shaped, l), mix.Lanes(s)), l);
        FL::StoreOutputLanes(FL::ToOutputLanes(value), out + s * stride, stride);
    }
    for (; s < n; ++s)
    {
        const double shaped = std::fabs(wet[s]) < 0x1p-1021 ? 0.0 : wet[s];
        out[s * stride] = FL::ToOutputSample((shaped - dry[s]) * mix.At(s) + dry[s]);
    }
}

} // namespace

void MixOut(const double* wet, const double* dry, double mix, float* out, std::ptrdiff_t stride, int n)
{
    MixOutWith(wet, dry, CRunMix{mix}, out, stride, n);
}

void MixOutFrames(const double* wet, const double* dry, const double* mix, float* out, std::ptrdiff_t stride, int n)
{
    MixOutWith(wet, dry, CFrameMixes{mix}, out, stride, n);
}

void MagnitudeSums(const float* const* in, const std::ptrdiff_t* strides, int count, double scale, double* out,
                   int n)
{
    namespace FL = Tavrel::Audio::DSP::FrameLoopDetail;
    bool contiguous = true;
    for (int k = 0; k < count; ++k)
        contiguous = contiguous && strides[k] == 1;
    int s = 0;
    if (contiguous)
    {
        const __m128i exponent = _mm_set1_epi32(0x7F800000);
        const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128d factor = _mm_set1_pd(scale);
        for (; s + 4 <= n; s += 4)
        {
            __m128d low = _mm_setzero_pd();
            __m128d high = _mm_setzero_pd();
            for (int k = 0; k < count; ++k)
            {
                const __m128 samples = _mm_loadu_ps(in[k] + s);
                const __m128i bits = _mm_and_si128(_mm_castps_si128(samples), exponent);
                // NaN and infinities read 0, as ToFrameRun reads them.
                const __m128 finite = _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(bits, exponent)), samples);
                const __m128 kept = _mm_and_ps(finite, magnitudeMask);
                low = _mm_add_pd(low, _mm_cvtps_pd(kept));
                high = _mm_add_pd(high, _mm_cvtps_pd(_mm_movehl_ps(kept, kept)));
            }
            _mm_storeu_pd(out + s, _mm_mul_pd(low, factor));
            _mm_storeu_pd(out + s + 2, _mm_mul_pd(high, factor));
        }
    }
    for (; s < n; ++s)
    {
        double sum = 0.0;
        for (int k = 0; k < count; ++k)
        {
            double value;
            FL::ToFrameSample(in[k][s * strides[k]], value);
            sum += std::fabs(value);
        }
        out[s] = sum * scale;
    }
}

void Sums(const double* const* values, int count, bool magnitudes, double scale, double* out, int n)
{
    const __m128d mask = magnitudes ? _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL))
                                    : _mm_castsi128_pd(_mm_set1_epi64x(-1));
    const __m128d factor = _mm_set1_pd(scale);
    int s = 0;
    for (; s + 2 <= n; s += 2)
    {
        __m128d sum = _mm_setzero_pd();
        for (int k = 0; k < count; ++k)
            sum = _mm_add_pd(sum, _mm_and_pd(_mm_loadu_pd(values[k] + s), mask));
        _mm_storeu_pd(out + s, _mm_mul_pd(sum, factor));
    }
    for (; s < n; ++s)
    {
        double sum = 0.0;
        for (int k = 0; k < count; ++k)
            sum += magnitudes ? std::fabs(values[k][s]) : values[k][s];
        out[s] = sum * scale;
    }
}

} // namespace CoreBlocks
} // namespace PluginsFilters

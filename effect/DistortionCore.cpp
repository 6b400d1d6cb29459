#include "effect/DistortionCore.h"

#include "effect/CoreBlocks.h"
#include "math/FunctionsLibrary.h"

#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace PluginsFilters {

namespace {

using namespace DrevakCoreParams;

int NonNegative(int count) { return count > 0 ? count : 0; }

constexpr int kParamsCountOfCore = DrevakCoreParams::kInputParamsCount;

// A choice parameter (a whole number in a small range) rounded to the
// nearest integer; values that are not numbers or lie far outside any range
// are held to 0 or a large bound, so the conversion is always defined.
int RoundChoice(double value)
{
    if (!(value >= 0.0))
        return 0;
    if (value > 1.0e6)
        return 1000000;
    return static_cast<int>(value + 0.5);
}

// Within [0, 100]; a value that is not a number reads 0.
double LimitPercent(double value)
{
    if (!(value >= 0.0))
        return 0.0;
    return value > 100.0 ? 100.0 : value;
}

double FlushTiny(double value) { return std::fabs(value) < 0x1p-1021 ? 0.0 : value; }

// target[k] += step[k] for k from kFirst to kEnd - 1: two fields per
// register, each lane with its field's one addition, written out in full
// (the ramp runs it after every sample).
template <int kFirst, std::size_t... kPair>
void AddFieldPairs(double* target, const double* step, std::index_sequence<kPair...>)
{
    ((_mm_storeu_pd(target + kFirst + 2 * kPair,
                    _mm_add_pd(_mm_loadu_pd(target + kFirst + 2 * kPair), _mm_loadu_pd(step + kFirst + 2 * kPair)))),
     ...);
}

template <int kFirst, int kEnd>
void AddFields(double* target, const double* step)
{
    constexpr int kPairs = (kEnd - kFirst) / 2;
    AddFieldPairs<kFirst>(target, step, std::make_index_sequence<kPairs>());
    if ((kEnd - kFirst) % 2 != 0)
        target[kEnd - 1] += step[kEnd - 1];
}

// AddFields<0, kEnd> in four-double lanes (each field still takes its one
// addition), for processors with AVX2.
template <std::size_t... kQuad>
__attribute__((target("avx2"))) inline void AddFieldQuads(double* target, const double* step,
                                                          std::index_sequence<kQuad...>)
{
    ((_mm256_storeu_pd(target + 4 * kQuad,
                       _mm256_add_pd(_mm256_loadu_pd(target + 4 * kQuad), _mm256_loadu_pd(step + 4 * kQuad)))),
     ...);
}

// A whole ramp step in four-double lanes: the fields before the drive by
// AddFieldQuads, the drive gain times its ratio and the fields after it in
// one register (each lane's product or sum selected), each field with its
// one operation.
__attribute__((target("avx2"))) void AdvanceFieldsWide(double* target, const double* step)
{
    static_assert(kParamsCountOfCore - kDrive == 4, "the drive and the fields after it fill one register");
    constexpr int kQuads = kDrive / 4;
    AddFieldQuads(target, step, std::make_index_sequence<kQuads>());
    for (int k = 4 * kQuads; k < kDrive; ++k)
        target[k] += step[k];
    const __m256d current = _mm256_loadu_pd(target + kDrive);
    const __m256d by = _mm256_loadu_pd(step + kDrive);
    _mm256_storeu_pd(target + kDrive, _mm256_blend_pd(_mm256_add_pd(current, by), _mm256_mul_pd(current, by), 0x1));
}

// AdvanceFieldsWide of set 1 by set 2 and then of set 0 by the moved set 1
// in one pass over the fields: each field takes the two steps' operations
// in their order (the same values), its set 1 value kept in a register
// between them.
__attribute__((target("avx2"))) void AdvanceTwoSetsWide(double* zero, double* one, const double* two)
{
    constexpr int kQuads = kDrive / 4;
    for (int q = 0; q < kQuads; ++q)
    {
        const __m256d moved = _mm256_add_pd(_mm256_loadu_pd(one + 4 * q), _mm256_loadu_pd(two + 4 * q));
        _mm256_storeu_pd(one + 4 * q, moved);
        _mm256_storeu_pd(zero + 4 * q, _mm256_add_pd(_mm256_loadu_pd(zero + 4 * q), moved));
    }
    for (int k = 4 * kQuads; k < kDrive; ++k)
    {
        one[k] += two[k];
        zero[k] += one[k];
    }
    const __m256d by = _mm256_loadu_pd(two + kDrive);
    const __m256d step = _mm256_loadu_pd(one + kDrive);
    const __m256d moved = _mm256_blend_pd(_mm256_add_pd(step, by), _mm256_mul_pd(step, by), 0x1);
    _mm256_storeu_pd(one + kDrive, moved);
    const __m256d current = _mm256_loadu_pd(zero + kDrive);
    _mm256_storeu_pd(zero + kDrive, _mm256_blend_pd(_mm256_add_pd(current, moved), _mm256_mul_pd(current, moved), 0x1));
}

// AdvanceFieldsWide of set 0 by set 1, in the form of AdvanceTwoSetsWide,
// so that a ramping run picks either once for all its steps.
__attribute__((target("avx2"))) void AdvanceOneSetWide(double* zero, double* one, const double*)
{
    AdvanceFieldsWide(zero, one);
}

// The dry path's "shaping": none, only the oversampling filters run.
struct CLinearPath
{
    double Evaluate(double x) const { return x; }
};

// An oversampled frame's shaped values through the transfer in four-double
// lanes (CoreBlocks::Evaluate: the transfer's values bit for bit), where
// the two-double pairs of its EvaluateFour and EvaluateEight would take
// twice the steps.
void EvaluateFrameInWideLanes(const void* transfer, double* values, int count)
{
    CoreBlocks::Evaluate(true, *static_cast<const DrevakCoreCurves::CTransferFunction*>(transfer), values, nullptr,
                         count);
}

// The same with the products and sums fused, as the runs of ramping blocks
// shape a pair (CoreBlocks::EvaluateFused).
void EvaluateRampFrameInWideLanes(const void* transfer, double* values, int count)
{
    CoreBlocks::EvaluateFused(*static_cast<const DrevakCoreCurves::CTransferFunction*>(transfer), values, nullptr,
                              count);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CDrevakCore::CDrevakCore(int channelsCount)
    : m_state(2 * NonNegative(channelsCount), NonNegative(channelsCount), 0),
      m_oversampler(NonNegative(channelsCount), 2),
      m_dryOversampler(NonNegative(channelsCount), 2),
      m_processInfo(MakeProcessInfo(NonNegative(channelsCount))),
      m_sets(),
      m_msToSamples(0.0),
      m_hzToRadians(0.0),
      m_sideChainScale(0.0),
      m_firstSideChainInput(0),
      m_displayRefresh(true),
      m_wideLanes(false),
      m_shapesKnown(false),
      m_shapesNothing(false),
      m_decimators(NonNegative(channelsCount)),
      m_decimatorsCount(NonNegative(channelsCount)),
      m_pairedDecimation(2, 1),
      m_phaseShifter(NonNegative(channelsCount), kMaxShiftOrder),
      m_channelsCount(NonNegative(channelsCount)),
      m_privateOutputs(kPrivateOutputsCount),
      m_dryShares(true),
      m_shiftedInFrames(false),
      m_rampRead(false),
      m_shiftPending(false),
      m_shiftFollowsRamp(false),
      m_curveAhead(false),
      m_curveStale(false),
      m_stagesSet(-1)
{
    SetInputParamInfos(DrevakCoreParams::GetInputParamInfos());
    SetOutputCurveInfos(DrevakCoreParams::GetOutputCurveInfos());
}

CDrevakCore::CDrevakCore(const CDrevakCore& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_state(other.m_state),
      m_oversampler(other.m_oversampler),
      m_dryOversampler(other.m_dryOversampler),
      m_processInfo(other.m_processInfo),
      m_sets(other.m_sets),
      m_msToSamples(other.m_msToSamples),
      m_hzToRadians(other.m_hzToRadians),
      m_sideChainScale(other.m_sideChainScale),
      m_firstSideChainInput(other.m_firstSideChainInput),
      m_displayRefresh(other.m_displayRefresh),
      m_wideLanes(other.m_wideLanes),
      m_envelope(other.m_envelope),
      m_transfer(other.m_transfer),
      m_shapesKnown(other.m_shapesKnown),
      m_shapesNothing(other.m_shapesNothing),
      m_envelopeState(other.m_envelopeState),
      m_decimators(other.m_decimators),
      m_decimatorsCount(other.m_decimatorsCount),
      m_pairedDecimation(other.m_pairedDecimation),
      m_phaseShifter(other.m_phaseShifter),
      m_channelsCount(other.m_channelsCount),
      m_privateOutputs(other.m_privateOutputs),
      m_displayCurve(other.m_displayCurve),
      m_display(other.m_display),
      m_built(other.m_built),
      m_dryShares(other.m_dryShares),
      m_shiftedInFrames(other.m_shiftedInFrames),
      m_rampRead(other.m_rampRead),
      m_shiftPending(other.m_shiftPending),
      m_shiftFollowsRamp(other.m_shiftFollowsRamp),
      m_curveAhead(other.m_curveAhead),
      m_curveStale(other.m_curveStale),
      m_stagesSet(other.m_stagesSet),
      m_runValues(other.m_runValues),
      m_runBins(other.m_runBins)
{
    // The copy's display data is sized like the source's, empty.
    m_display.Size(m_sampleRate, m_channelsCount);
}

CDrevakCore::~CDrevakCore() {}

Tavrel::Audio::DSP::IFilter* CDrevakCore::Clone() const { return new CDrevakCore(*this); }

const Tavrel::Audio::DSP::IConstFilterProductInfo& CDrevakCore::GetProductInfo() const
{
    return DrevakCoreParams::GetProductInfo();
}

int CDrevakCore::GetTailSize() const { return DrevakCoreParams::GetTailSize(m_sampleRate); }

const CDrevakCore::IConstParamInfos& CDrevakCore::GetPrivateOutputParamInfos() const
{
    return DrevakCoreParams::GetPrivateOutputParamInfos();
}

// ---------------------------------------------------------------------------
// Parameters

void CDrevakCore::ReadParams(const IConstValues& source, int set)
{
    const Tavrel::Audio::DSP::CParamsView values(source);
    if (values.GetCount() != kParamsCount || set < 0 || set >= CValueSets::kCount)
        return;
    if (set > 0)
        m_rampRead = true;
    CValueSet& s = m_sets[set];
    const auto v = [&values](int k) { return values.GetValue(k); };
    // The shape exponents are 1 + percentage / 100; their increments carry
    // no offset.
    const double exponentOffset = set == 0 ? 1.0 : 0.0;

    s[kDynRange] = v(kDynRange) / 100.0;
    s[kDynAttack] = v(kDynAttack) * m_msToSamples;
    s[kDynRelease] = v(kDynRelease) * m_msToSamples;
    s[kDynAttackShape] = v(kDynAttackShape) / 100.0 + exponentOffset;
    s[kDynReleaseShape] = v(kDynReleaseShape) / 100.0 + exponentOffset;
    s[kDynThreshold] = v(kDynThreshold) / 100.0;
    s[kDynCeiling] = v(kDynCeiling) / 100.0;
    s[kOversample] = v(kOversample);
    s[kShiftFreq] = v(kShiftFreq) * m_hzToRadians;
    s[kShiftAmount] = v(kShiftAmount);
    for (int k = kXPlusDown; k <= kYPlusMax; ++k)
        s[k] = v(k);
    // The negative half is described in positive coordinates.
    for (int k = kXMinusDown; k <= kYMinusMax; ++k)
        s[k] = -v(k);
    s[kSymmetric] = v(kSymmetric);
    s[kSmooth] = v(kSmooth) / 100.0;
    s[kRectify] = v(kRectify) * -0.02;
    s[kBitDepth] = v(kBitDepth);
    s[kShapeMix] = v(kShapeMix) / 100.0;
    // A gain in set 0, a per-sample gain ratio in the increment sets.
    s[kDrive] = Tavrel::Math::FunctionsLibrary::FromdB(-6.0 * v(kDrive));
    s[kDecimation] = v(kDecimation);
    s[kAntiAlias] = v(kAntiAlias);
    s[kMix] = v(kMix) / 100.0;
}

void CDrevakCore::AdvanceRamp(int set)
{
    if (set < 0 || set + 1 >= CValueSets::kCount)
        return;
    m_shiftFollowsRamp = false;
    double* target = m_sets[set].values;
    const double* step = m_sets[set + 1].values;
    // The drive gain moves geometrically (linearly in decibels).
    if (m_wideLanes)
        AdvanceFieldsWide(target, step);
    else
    {
        AddFields<0, kDrive>(target, step);
        target[kDrive] *= step[kDrive];
        AddFields<kDrive + 1, kParamsCount>(target, step);
    }
}

void CDrevakCore::AdvanceRamps(int orders, bool wide)
{
    if (orders == 2 && wide)
    {
        m_shiftFollowsRamp = false;
        AdvanceTwoSetsWide(m_sets[0].values, m_sets[1].values, m_sets[2].values);
        return;
    }
    if (orders == 1 && wide)
    {
        m_shiftFollowsRamp = false;
        AdvanceFieldsWide(m_sets[0].values, m_sets[1].values);
        return;
    }
    for (int k = orders - 1; k >= 0; --k)
        AdvanceRamp(k);
}

// The curve's values, from "X+ Down" to "Drive", as CoreBlocks::CCurvePoints
// holds them.
static_assert(kXMinusDown - kXPlusDown == CoreBlocks::CCurvePoints::kNegativePoints &&
                  kYPlusDown == kXPlusDown + 1 && kXPlusUp == kXPlusDown + 2 && kYPlusUp == kXPlusDown + 3 &&
                  kYPlusMax == kXPlusDown + 4 && kYMinusDown == kXMinusDown + 1 && kXMinusUp == kXMinusDown + 2 &&
                  kYMinusUp == kXMinusDown + 3 && kYMinusMax == kXMinusDown + 4 &&
                  kSmooth - kXPlusDown == CoreBlocks::CCurvePoints::kSmoothPoint &&
                  kDrive - kXPlusDown == CoreBlocks::CCurvePoints::kDrivePoint,
              "the value sets hold the curve's values in the order of its points");

inline __attribute__((always_inline)) void CDrevakCore::RecordCurvePoints(int frame, CRecordedLevels& levels)
{
    const CValueSet& v = m_sets[0];
    CoreBlocks::CCurvePoints& points = m_runPoints[frame];
    std::memcpy(points.values, v.values + kXPlusDown, sizeof(points.values));
    // A symmetric curve's negative half is its positive one: the same
    // points give the same fields.
    if (!(v[kSymmetric] <= 0.5))
        std::memcpy(points.values + CoreBlocks::CCurvePoints::kNegativePoints,
                    points.values + CoreBlocks::CCurvePoints::kPositivePoints, 5 * sizeof(double));
    // What the rebuild sets on the transfer.
    CoreBlocks::CTransferFields& fields = m_runTransfers[frame];
    fields.rectify = v[kRectify] + 1.0;
    const int bits = RoundChoice(v[kBitDepth]);
    if (bits != levels.depth)
    {
        levels.levels = CTransferFunction::MaxValueForBitDepth(bits);
        levels.quantizes = CoreBlocks::Quantizes(levels.levels);
        levels.depth = bits;
    }
    fields.levels = levels.levels;
    fields.quantizes = levels.quantizes;
}

bool CDrevakCore::CurveHolds(int rampOrders) const
{
    if (rampOrders < 1 || rampOrders >= CValueSets::kCount)
        return false;
    for (int k = kXPlusDown; k <= kSmooth; ++k)
    {
        // x + z is x for a zero z but for x = -0 and z = +0 (which gives
        // +0); the increments of set 1 stay zeros, -0 only while both are.
        bool negativeZeros = true;
        for (int set = 1; set <= rampOrders; ++set)
        {
            const double z = m_sets[set][k];
            if (!(z == 0.0))
                return false;
            negativeZeros = negativeZeros && std::signbit(z);
        }
        const double x = m_sets[0][k];
        if (!(x == x) || (x == 0.0 && std::signbit(x) && !negativeZeros))
            return false;
    }
    // The gain's ratios: x times 1 is x.
    for (int set = 1; set <= rampOrders; ++set)
        if (!(m_sets[set][kDrive] == 1.0))
            return false;
    return m_sets[0][kDrive] == m_sets[0][kDrive];
}

inline __attribute__((always_inline)) void CDrevakCore::RebuildAheadFrame(int frame, CRecordedLevels& levels)
{
    RecordCurvePoints(frame, levels);
    const CValueSet& s = m_sets[0];
    double* kept = m_built.values.values;
    // Rebuild's comparisons of the envelope's and the phase shifter's fields
    // (a field that is not a number is always taken as changed); their
    // values are kept whatever the answer, as Rebuild keeps them.
    const bool envelopeChanged = !(kept[kDynAttack] == s[kDynAttack] && kept[kDynAttackShape] == s[kDynAttackShape] &&
                                   kept[kDynRelease] == s[kDynRelease] &&
                                   kept[kDynReleaseShape] == s[kDynReleaseShape]);
    const bool shiftChanged = !(kept[kShiftAmount] == s[kShiftAmount] && kept[kShiftFreq] == s[kShiftFreq]);
    std::memcpy(kept + kDynAttack, s.values + kDynAttack, 4 * sizeof(double));
    std::memcpy(kept + kShiftFreq, s.values + kShiftFreq, 2 * sizeof(double));
    if (envelopeChanged)
    {
        m_envelopeRamp.Times(frame, s[kDynAttack], s[kDynRelease]);
        m_envelope.SetAttackExponent(s[kDynAttackShape]);
        m_envelope.SetReleaseExponent(s[kDynReleaseShape]);
    }
    m_envelope.SetShapeMix(s[kShapeMix]);
    m_envelope.SetRange(s[kDynRange]);
    m_envelope.SetThreshold(s[kDynThreshold]);
    m_envelope.SetCeiling(s[kDynCeiling]);
    m_envelopeRamp.Keep(frame, m_envelope);
    if (shiftChanged)
    {
        m_shiftRun.Record(frame, s[kShiftAmount], s[kShiftFreq]);
        m_built.shiftExact = false;
    }
    m_curveStale = true;
}

void CDrevakCore::UpdateParams(const IConstValues& values)
{
    if (m_sampleRate == 0.0)
        return;
    ReadParams(values, 0);
    const CValueSet& s = m_sets[0];

    // Nothing but this update designs the stages: while the choice stands
    // they hold the design it gave them.
    const int stages = RoundChoice(s[kOversample]);
    if (stages != m_stagesSet)
    {
        m_oversampler.SetStages(stages, kOversamplingSections, true);
        m_dryOversampler.SetStages(stages, kOversamplingSections, true);
        m_stagesSet = stages;
    }
    // Kept until audio or a display refresh follows: several updates may
    // come before the next publication.
    if (m_envelope.GetShapeMix() != s[kShapeMix])
        m_displayRefresh = true;
    BuildTransferFunction();

    const int levels = RoundChoice(s[kDecimation]);
    const int antiAlias = RoundChoice(s[kAntiAlias]);
    for (int i = 0; i < m_decimatorsCount; ++i)
    {
        m_decimators[i].SetLevels(levels);
        m_decimators[i].SetAntiAlias(antiAlias);
    }

    // The display curve: the same points, never the drive.
    CWaveShapingFunction& positive = m_displayCurve.GetPositiveFunction();
    if (s[kSymmetric] > 0.5)
    {
        positive.SetPoints(s[kXPlusDown], s[kYPlusDown], s[kXPlusUp], s[kYPlusUp], s[kSmooth], 1.0, s[kYPlusMax]);
        m_displayCurve.GetNegativeFunction() = positive;
    }
    else
        // Both halves in one pass, as the transfer's.
        CWaveShapingFunction::SetPointsPair(
            positive, {s[kXPlusDown], s[kYPlusDown], s[kXPlusUp], s[kYPlusUp], s[kSmooth], s[kYPlusMax]},
            m_displayCurve.GetNegativeFunction(),
            {s[kXMinusDown], s[kYMinusDown], s[kXMinusUp], s[kYMinusUp], s[kSmooth], s[kYMinusMax]}, 1.0);
    m_rampRead = false;
}

inline __attribute__((always_inline)) void CDrevakCore::BuildCurve(bool stale)
{
    const CValueSet& s = m_sets[0];
    CBuilt& built = m_built;
    const double* kept = built.values.values;
    const auto changed = [&s, kept](auto... fields) { return (... || !(kept[fields] == s[fields])); };
    m_transfer.SetMaxValue(CTransferFunction::MaxValueForBitDepth(RoundChoice(s[kBitDepth])));
    m_transfer.SetRectify(s[kRectify] + 1.0);

    CAsymWaveShapingFunction& curve = m_transfer.GetResponseCurve();
    CWaveShapingFunction& positive = curve.GetPositiveFunction();
    const bool positiveChanged =
        !built.valid || stale || changed(kXPlusDown, kYPlusDown, kXPlusUp, kYPlusUp, kSmooth, kDrive, kYPlusMax);
    // While the negative half is a copy, its own fields were not what it
    // was built from: it is made again when it stops being one.
    const bool negativeChanged =
        s[kSymmetric] <= 0.5 && (!built.valid || built.negativeIsCopy || stale ||
                                 changed(kXMinusDown, kYMinusDown, kXMinusUp, kYMinusUp, kSmooth, kDrive, kYMinusMax));
    if (positiveChanged && negativeChanged)
    {
        // Both halves at once (a ramp moves both after every sample).
        CWaveShapingFunction::SetPointsPair(
            positive, {s[kXPlusDown], s[kYPlusDown], s[kXPlusUp], s[kYPlusUp], s[kSmooth], s[kYPlusMax]},
            curve.GetNegativeFunction(),
            {s[kXMinusDown], s[kYMinusDown], s[kXMinusUp], s[kYMinusUp], s[kSmooth], s[kYMinusMax]}, s[kDrive]);
        built.negativeIsCopy = false;
    }
    else if (positiveChanged)
        positive.SetPoints(s[kXPlusDown], s[kYPlusDown], s[kXPlusUp], s[kYPlusUp], s[kSmooth], s[kDrive],
                           s[kYPlusMax]);
    if (s[kSymmetric] <= 0.5)
    {
        if (negativeChanged && !positiveChanged)
        {
            curve.GetNegativeFunction().SetPoints(s[kXMinusDown], s[kYMinusDown], s[kXMinusUp], s[kYMinusUp],
                                                  s[kSmooth], s[kDrive], s[kYMinusMax]);
            built.negativeIsCopy = false;
        }
    }
    else if (!built.valid || !built.negativeIsCopy || positiveChanged)
    {
        curve.GetNegativeFunction() = positive;
        built.negativeIsCopy = true;
    }
}

void CDrevakCore::SettleCurve()
{
    if (!m_curveStale)
        return;
    m_curveStale = false;
    m_shapesKnown = false;
    BuildCurve(true);
    m_built.values = m_sets[0];
    m_built.valid = true;
}

void CDrevakCore::BuildTransferFunction() { Rebuild(false); }

void CDrevakCore::Rebuild(bool ramping)
{
    const CValueSet& s = m_sets[0];
    // Each part is rebuilt only when the values it is made from changed
    // since it was last built: what a rebuild would produce from the same
    // values is what it holds already. (A value that is not a number never
    // compares equal, so its part is always rebuilt.)
    CBuilt& built = m_built;
    const double* kept = built.values.values;
    const auto changed = [&s, kept](auto... fields) { return (... || !(kept[fields] == s[fields])); };

    // A ramping run that records its frames leaves the envelope's
    // coefficients to be made after them (CShapedEnvelopeRamp).
    const bool envelopeAfter = ramping && m_shiftRecordFrame >= 0;
    if (!built.valid || changed(kDynAttack, kDynAttackShape, kDynRelease, kDynReleaseShape))
    {
        if (envelopeAfter)
        {
            m_envelopeRamp.Times(m_shiftRecordFrame, s[kDynAttack], s[kDynRelease]);
            m_envelope.SetAttackExponent(s[kDynAttackShape]);
            m_envelope.SetReleaseExponent(s[kDynReleaseShape]);
        }
        else
            m_envelope.Setup(s[kDynAttack], s[kDynAttackShape], s[kDynRelease], s[kDynReleaseShape]);
    }
    m_envelope.SetShapeMix(s[kShapeMix]);

    m_shapesKnown = false;
    // A ramping run that made its frames' curves ahead, or whose end values
    // follow, leaves the curve behind until a later rebuild, which makes both
    // halves again; the levels and the rectification too.
    const bool curveLeft = m_curveAhead;
    const bool curveStale = m_curveStale && !curveLeft;
    m_curveStale = curveLeft;
    if (!curveLeft)
        BuildCurve(curveStale);

    m_envelope.SetRange(s[kDynRange]);
    m_envelope.SetThreshold(s[kDynThreshold]);
    m_envelope.SetCeiling(s[kDynCeiling]);
    if (envelopeAfter)
        m_envelopeRamp.Keep(m_shiftRecordFrame, m_envelope);

    // A design whose pole sines came from the ramp's recurrence is made
    // again with exact ones when the values settle, but only before a frame
    // that does not ramp (SettleShift): a next ramp replaces the design after
    // its first frame anyway. The end values of a ramp differ from the
    // values its last step reached by the rounding of the steps only: while
    // the ramp's design after its last step stands, it stands for them too.
    // (New values that do not end a ramp are designed exactly at once.)
    const bool shiftChanged = !built.valid || changed(kShiftAmount, kShiftFreq);
    const bool rampDesign = ramping || m_rampRead;
    if (shiftChanged && !(m_rampRead && !ramping && m_shiftFollowsRamp))
    {
        if (m_shiftRecordFrame >= 0 && ramping)
            m_shiftRun.Record(m_shiftRecordFrame, s[kShiftAmount], s[kShiftFreq]);
        else
            PhaseShifter::Design(m_phaseShifter, s[kShiftAmount], s[kShiftFreq], !rampDesign);
        built.shiftExact = !rampDesign;
    }
    m_shiftFollowsRamp = ramping;
    m_shiftPending = !built.shiftExact;
    if (curveLeft)
    {
        // The fields a later rebuild compares but for the curve's, which the
        // run's last rebuild makes again whatever they hold.
        static_assert(kDynRelease == kDynAttack + 1 && kDynAttackShape == kDynAttack + 2 &&
                          kDynReleaseShape == kDynAttack + 3 && kShiftAmount == kShiftFreq + 1,
                      "the envelope's and the phase shifter's fields lie side by side");
        std::memcpy(built.values.values + kDynAttack, s.values + kDynAttack, 4 * sizeof(double));
        std::memcpy(built.values.values + kShiftFreq, s.values + kShiftFreq, 2 * sizeof(double));
    }
    else
        built.values = s;
    built.valid = true;
}

// ---------------------------------------------------------------------------
// Processing

void CDrevakCore::DoProcess(const Tavrel::Audio::DSP::CProcessingBlock& block)
{
    m_wideLanes = Tavrel::Audio::DSP::Lanes::WideLanes();
    if (!ProcessRuns(block))
    {
        // Frame by frame, the dry path runs its own interpolators: they take
        // the shaped path's memories if they shared them. While the phase
        // shifter passes every frame unchanged they see the shaped path's
        // input and may share again after the block.
        const bool sharing = m_dryShares && m_oversampler.GetActiveCount() > 0;
        if (sharing)
            SeparateDryPath();
        m_shiftedInFrames = false;
        m_state.ProcessBlock(*this, *this, block);
        if (sharing && !m_shiftedInFrames)
            m_dryShares = true;
    }

    // Frames were processed: the envelope has kept the shape amount up to
    // date. (Cleared after the block, so that a "Shape Mix" change at the
    // block's start does not leave a refresh behind that would overwrite
    // the envelope's value at the next publication.)
    const int inputsCount = m_state.GetInputsCount();
    if (block.inputs != nullptr && block.outputs != nullptr && inputsCount > 0 && block.samplesCount > 0 &&
        block.inputs->GetCount() >= inputsCount && block.outputs->GetCount() >= m_state.GetOutputsCount())
        m_displayRefresh = false;
}

bool CDrevakCore::ShiftsNothing() const
{
    return PhaseShifter::PassesAll(m_phaseShifter);
}

bool CDrevakCore::ShapesNothing() const
{
    const auto identity = [](const CWaveShapingFunction& f) {
        return f.GetUpRatio() == 1.0 && f.GetMidRatio() == 1.0 && f.GetDownRatio() == 1.0 && f.GetYUp() == f.GetXUp() &&
               f.GetYDown() == f.GetXDown() && f.GetUpKneeSlope() == 1.0 && f.GetDownKneeSlope() == 1.0 &&
               f.GetUpKneeCurvature() == 0.0 && f.GetDownKneeCurvature() == 0.0;
    };
    const double levels = m_transfer.GetMaxValue();
    const bool quantizes = !(levels == CTransferFunction::kNoQuantization || levels != levels || levels == 0.0);
    const CAsymWaveShapingFunction& curve = m_transfer.GetResponseCurve();
    return m_transfer.GetRectify() == 1.0 && !quantizes && identity(curve.GetPositiveFunction()) &&
           identity(curve.GetNegativeFunction());
}

void CDrevakCore::DesignExactShift()
{
    const CValueSet& s = m_built.values;
    PhaseShifter::Design(m_phaseShifter, s[kShiftAmount], s[kShiftFreq], true);
    m_built.shiftExact = true;
    m_shiftPending = false;
}

void CDrevakCore::SeparateDryPath()
{
    const int stages = m_oversampler.GetStageCount() < m_dryOversampler.GetStageCount()
                           ? m_oversampler.GetStageCount()
                           : m_dryOversampler.GetStageCount();
    for (int k = 0; k < stages; ++k)
        m_dryOversampler.GetStage(k).GetInterpolator().CopyMemories(m_oversampler.GetStage(k).GetInterpolator());
    m_dryShares = false;
}

bool CDrevakCore::ProcessRuns(const Tavrel::Audio::DSP::CProcessingBlock& block)
{
    const int inputsCount = m_state.GetInputsCount();
    const int outputsCount = m_state.GetOutputsCount();
    if (outputsCount != m_channelsCount || outputsCount == 0 || inputsCount > kMaxRunChannels ||
        m_runValues.GetSize() == 0 || m_runTransfers.GetSize() < CoreBlocks::kRunFrames ||
        m_decimatorsCount < m_channelsCount)
        return false;
    const auto runs = [this](int level, bool ramps) {
        // Ramps rebuild the transfer after every frame: the runs take it
        // frame by frame at 2x and 4x only.
        if (level > 2 || (ramps && level == 0))
            return false;
        return level == 0 ||
               (CoreBlocks::CanShape(m_oversampler, level) && CoreBlocks::CanShape(m_dryOversampler, level));
    };
    const auto* variations = block.propertiesVariations;
    if (!runs(m_oversampler.GetActiveCount(), variations != nullptr))
        return false;
    Tavrel::Audio::DSP::CRunCursors& cursors = m_runCursors.cursors;
    if (!cursors.MapKept(block, inputsCount, outputsCount))
        return false;

    // The block's start values and the increments, as the frame loop takes
    // them. Should the start values leave the runs' forms, the frame loop
    // takes the block: applying the same values again changes nothing.
    int rampOrders = 0;
    if (variations != nullptr)
    {
        SetProperties(variations->GetStartProperties());
        if (!runs(m_oversampler.GetActiveCount(), true))
            return false;
        const auto& points = variations->GetVariationPoints(0);
        rampOrders = points.GetCount() < CValueSets::kCount - 1 ? points.GetCount() : CValueSets::kCount - 1;
        for (int k = 0; k < rampOrders; ++k)
            ReadParams(points.GetItem(k), k + 1);
    }
    const int n = block.samplesCount;
    for (int offset = 0; offset < n; offset += CoreBlocks::kRunFrames)
        ProcessRun(cursors, offset, n - offset < CoreBlocks::kRunFrames ? n - offset : CoreBlocks::kRunFrames,
                   rampOrders, variations != nullptr && n - offset <= CoreBlocks::kRunFrames);
    // The exact end values, as after the frame loop. The curve the last
    // run's last rebuild left behind is made for them (or, should they not
    // come, for the values the ramp reached).
    if (variations != nullptr)
    {
        SetProperties(variations->GetEndProperties());
        SettleCurve();
    }
    return true;
}

CDrevakCore::CRunLayout& CDrevakCore::RunLayout(int inputsCount)
{
    CRunLayout& layout = m_runLayout;
    const int channels = m_channelsCount;
    double* base = m_runValues.GetData();
    int* bins = m_runBins.GetData();
    if (layout.values == base && layout.bins == bins && layout.inputsCount == inputsCount &&
        layout.channels == channels)
        return layout;
    // The scratch: the inputs, a run of zeros, the side-chain levels, the
    // shape amounts, the waveform points, then per channel the shifted,
    // shaped and dry values and the top-rate values. The arrays of values
    // per stream are set only for the run's inputs and channels, and only
    // those are read.
    constexpr int K = CoreBlocks::kRunFrames;
    layout.values = base;
    layout.bins = bins;
    layout.inputsCount = inputsCount;
    layout.channels = channels;
    for (int i = 0; i < inputsCount; ++i)
        layout.in[i] = base + i * K;
    layout.zero = base + inputsCount * K;
    layout.sideChain = base + (inputsCount + 1) * K;
    layout.amounts = layout.sideChain + K;
    layout.points = layout.amounts + K;
    double* perChannel = layout.points + K;
    for (int c = 0; c < channels; ++c)
    {
        layout.dry[c] = c < inputsCount ? layout.in[c] : layout.zero;
        layout.shiftedStore[c] = perChannel + (7 * c) * K;
        layout.wetStore[c] = layout.shiftedStore[c] + K;
        layout.linearStore[c] = layout.wetStore[c] + K;
        layout.top[c] = layout.linearStore[c] + K;
    }
    // The histograms look at a second channel's entry for every run: those
    // two are set, the others only for the run's channels.
    layout.inputBins[0] = layout.inputBins[1] = nullptr;
    layout.outputBins[0] = layout.outputBins[1] = nullptr;
    for (int c = 0; c < channels; ++c)
    {
        layout.inputBins[c] = bins + (2 * c) * K;
        layout.outputBins[c] = layout.inputBins[c] + K;
    }
    return layout;
}

void CDrevakCore::ProcessRun(const Tavrel::Audio::DSP::CRunCursors& cursors, int offset, int frames, int rampOrders,
                             bool endFollows)
{
    SettleShift();
    namespace FL = Tavrel::Audio::DSP::FrameLoopDetail;
    const int inputsCount = m_state.GetInputsCount();
    const int channels = m_channelsCount;
    const bool wide = m_wideLanes;

    // The scratch's arrays (see RunLayout): only the entries of the run's
    // inputs and channels are set, and only those are read.
    CRunLayout& layout = RunLayout(inputsCount);
    double* const(&in)[kMaxRunChannels] = layout.in;
    double* const sideChain = layout.sideChain;
    double* const amounts = layout.amounts;
    double* const points = layout.points;
    const double* const(&dry)[kMaxRunChannels] = layout.dry;
    double* const(&shiftedStore)[kMaxRunChannels] = layout.shiftedStore;
    double* const(&wetStore)[kMaxRunChannels] = layout.wetStore;
    double* const(&linearStore)[kMaxRunChannels] = layout.linearStore;
    double* const(&top)[kMaxRunChannels] = layout.top;

    // Frames in: a NaN or infinite sample reads 0. Only the inputs that are
    // channels' dry values are read into frames: the side chain's are only
    // summed.
    const int dryInputs = inputsCount < channels ? inputsCount : channels;
    for (int i = 0; i < dryInputs; ++i)
        FL::ToFrameRun(cursors.Input(i, offset), cursors.InputStride(i), in[i], frames);

    // The side chain's mean level and the envelope.
    const int first = m_firstSideChainInput < inputsCount ? m_firstSideChainInput : inputsCount;
    const float* sideChainInputs[kMaxRunChannels];
    std::ptrdiff_t sideChainStrides[kMaxRunChannels];
    for (int i = first; i < inputsCount; ++i)
    {
        sideChainInputs[i - first] = cursors.Input(i, offset);
        sideChainStrides[i - first] = cursors.InputStride(i);
    }
    CoreBlocks::MagnitudeSums(sideChainInputs, sideChainStrides, inputsCount - first, m_sideChainScale, sideChain,
                              frames);
    const bool ramps = rampOrders > 0;
    const double* p = amounts;
    const double* shifted[kMaxRunChannels];
    if (ramps)
    {
        // Frame by frame, as ProcessFrame and the ramp's steps take them:
        // the envelope and the phase shifter with the coefficients of the
        // frame, which shapes through the transfer as it stands then; then
        // the ramp's step and the rebuild for the next frame.
        CPhaseShifter::CChannelState* states = m_phaseShifter.GetChannels().GetData();
        CoreBlocks::CTransferFields* transfers = m_runTransfers.GetData();
        double* mixes = m_runMixes.GetData();
        const int updateMask = m_state.GetUpdateMask();
        // In four-double lanes, while every frame is rebuilt, the rebuilds
        // leave the curve behind and record its points instead: the frames'
        // curves are made after the loop, two at a time
        // (CoreBlocks::CurveFieldsOf), for frames 1 to aheadEnd - 1. The last
        // rebuild, which does not leave it, makes it again.
        bool ahead = wide && updateMask == 0 && m_runPoints.GetSize() >= frames && m_built.valid;
        // A curve that holds through the run is made ahead for its first
        // frame only, the others take its fields (their points are the
        // first one's).
        const bool curveHolds = ahead && CurveHolds(rampOrders);
        int aheadEnd = 1;
        CRecordedLevels levels;
        bool anyShift = false;
        // In four-double lanes the rebuilds record the phase shifter's
        // designs, which are made four frames at a time after the loop, where
        // the frames run through them (PhaseShifter::CRampRun).
        const bool shiftAfter = wide && frames < PhaseShifter::CRampRun::kMaxFrames;
        // AdvanceRamps' step in four-double lanes, picked for the run.
        void (*const advanceWide)(double*, double*, const double*) =
            !m_wideLanes ? nullptr
                         : (rampOrders == 2 ? &AdvanceTwoSetsWide : (rampOrders == 1 ? &AdvanceOneSetWide : nullptr));
        if (shiftAfter)
        {
            m_shiftRun.Start();
            m_envelopeRamp.Start(m_envelope);
        }
        int s = 0;
        if (ahead && shiftAfter && advanceWide != nullptr && frames > 1)
        {
            // Every frame but the last one is rebuilt ahead (updateMask is
            // 0): the loop below's steps for them, without its tests. The
            // first frame's transfer is the one the run starts with.
            CoreBlocks::FieldsOf(m_transfer, transfers[0]);
            for (; s + 1 < frames; ++s)
            {
                mixes[s] = m_sets[0][kMix];
                m_shiftFollowsRamp = false;
                advanceWide(m_sets[0].values, m_sets[1].values, m_sets[2].values);
                RebuildAheadFrame(s + 1, levels);
            }
            aheadEnd = frames;
        }
        for (; s < frames; ++s)
        {
            // The envelope runs after the frames too (its amounts only
            // reach the transfer's fields).
            if (!shiftAfter)
            {
                const double amount = m_envelope.Process(m_envelopeState, sideChain[s]);
                m_transfer.SetShapeAmount(amount);
                amounts[s] = amount;
            }
            if (!shiftAfter)
            {
                const bool shifts = !ShiftsNothing();
                anyShift = anyShift || shifts;
                const auto& sections = PhaseShifter::Sections(m_phaseShifter);
                PhaseShifter::ProcessFrameWith(m_phaseShifter, sections.GetData(), sections.GetSize(), states, dry,
                                               shiftedStore, channels, s, shifts);
            }
            // (The amounts of a run whose envelope runs after the frames
            // are written after them.)
            if (s > 0 && s < aheadEnd)
            {
                if (!shiftAfter)
                    transfers[s].shapeAmount = m_transfer.GetShapeAmount();
            }
            else
                CoreBlocks::FieldsOf(m_transfer, transfers[s]);
            mixes[s] = m_sets[0][kMix];
            if (advanceWide != nullptr)
            {
                m_shiftFollowsRamp = false;
                advanceWide(m_sets[0].values, m_sets[1].values, m_sets[2].values);
            }
            else
                AdvanceRamps(rampOrders, m_wideLanes);
            if (((offset + s) & updateMask) == 0)
            {
                ahead = ahead && s + 1 < frames;
                if (ahead && shiftAfter)
                {
                    RebuildAheadFrame(s + 1, levels);
                    aheadEnd = s + 2;
                    continue;
                }
                if (ahead)
                {
                    RecordCurvePoints(s + 1, levels);
                    aheadEnd = s + 2;
                }
                // No frame of the block shapes through the last rebuild's
                // curve when the end values follow: the rebuild they bring
                // makes it.
                m_curveAhead = ahead || (endFollows && s + 1 == frames);
                m_shiftRecordFrame = shiftAfter ? s + 1 : -1;
                UpdateCoefficients();
                m_shiftRecordFrame = -1;
            }
        }
        m_curveAhead = false;
        if (shiftAfter)
            anyShift = m_shiftRun.Run(m_phaseShifter, dry, shiftedStore, channels, frames);
        if (aheadEnd > 1 && curveHolds)
        {
            CoreBlocks::CurveFieldsOf(m_runPoints.GetData() + 1, transfers + 1, 1);
            const CoreBlocks::CTransferFields& held = transfers[1];
            for (int f = 2; f < aheadEnd; ++f)
            {
                transfers[f].positive = held.positive;
                transfers[f].negative = held.negative;
                transfers[f].sameHalves = held.sameHalves;
                transfers[f].knees = held.knees;
            }
        }
        else if (aheadEnd > 1)
            CoreBlocks::CurveFieldsOf(m_runPoints.GetData() + 1, transfers + 1, aheadEnd - 1);
        if (shiftAfter)
        {
            m_transfer.SetShapeAmount(m_envelopeRamp.Run(m_envelope, m_envelopeState, sideChain, amounts, frames));
            for (int s = 0; s < frames; ++s)
                transfers[s].shapeAmount = amounts[s];
        }
        for (int c = 0; c < channels; ++c)
            shifted[c] = anyShift ? shiftedStore[c] : dry[c];
    }
    else
    {
        bool constantAmount = false;
        m_transfer.SetShapeAmount(m_envelope.ProcessRun(m_envelopeState, sideChain, amounts, frames, constantAmount));
        if (constantAmount)
            p = nullptr;
    }

    // The phase shifter (a ramping run's has run frame by frame above).
    if (!ramps && ShiftsNothing())
    {
        for (int c = 0; c < channels; ++c)
            shifted[c] = dry[c];
    }
    else if (!ramps)
    {
        CPhaseShifter::CChannelState* states = m_phaseShifter.GetChannels().GetData();
        int c = 0;
        for (; c + 1 < channels; c += 2)
        {
            double* x0 = shiftedStore[c];
            double* x1 = shiftedStore[c + 1];
            for (int s = 0; s < frames; ++s)
            {
                x0[s] = dry[c][s];
                x1[s] = dry[c + 1][s];
                PhaseShifter::ProcessPair(m_phaseShifter, states[c], states[c + 1], x0[s], x1[s]);
            }
        }
        if (c < channels)
        {
            double* x = shiftedStore[c];
            for (int s = 0; s < frames; ++s)
            {
                x[s] = dry[c][s];
                PhaseShifter::Process(m_phaseShifter, states[c], x[s]);
            }
        }
        for (c = 0; c < channels; ++c)
            shifted[c] = shiftedStore[c];
    }

    // The histograms look at a second channel's entry for every run: those
    // two are set, the others only for the run's channels.
    int* const(&inputBins)[kMaxRunChannels] = layout.inputBins;
    int* const(&outputBins)[kMaxRunChannels] = layout.outputBins;
    for (int c = 0; c < channels; ++c)
        CoreBlocks::BinsOf(wide, shifted[c], inputBins[c], frames);
    m_display.AddInputBins(inputBins, channels, frames);

    // The shaping, and the dry values "Mix" blends in.
    const int level = m_oversampler.GetActiveCount();
    const bool shapesNothing = !ramps && ShapesNothingSinceRebuild();
    const bool decimates = m_decimators[0].GetLevels() > 0;
    const double* wet[kMaxRunChannels];
    const double* linear[kMaxRunChannels];
    if (level == 0)
    {
        for (int c = 0; c < channels; ++c)
        {
            linear[c] = dry[c];
            if (shapesNothing && !decimates)
            {
                wet[c] = shifted[c];
                continue;
            }
            for (int s = 0; s < frames; ++s)
                wetStore[c][s] = shifted[c][s];
            if (!shapesNothing)
                CoreBlocks::Evaluate(wide, m_transfer, wetStore[c], p, frames);
            wet[c] = wetStore[c];
        }
    }
    else
    {
        const bool share = m_dryShares && shifted[0] == dry[0];
        if (m_dryShares && !share)
            SeparateDryPath();
        for (int c = 0; c < channels; c += 2)
        {
            const bool both = c + 1 < channels;
            CoreBlocks::CShapingRun run;
            run.oversampler = &m_oversampler;
            run.transfer = shapesNothing ? nullptr : &m_transfer;
            run.channel = c;
            run.both = both;
            run.level = level;
            run.frames = frames;
            run.in[0] = shifted[c];
            run.in[1] = both ? shifted[c + 1] : nullptr;
            run.out[0] = wetStore[c];
            run.out[1] = both ? wetStore[c + 1] : nullptr;
            run.p = p;
            run.top[0] = share ? top[c] : nullptr;
            run.top[1] = share && both ? top[c + 1] : nullptr;
            run.frameTransfers = ramps ? m_runTransfers.GetData() : nullptr;
            CoreBlocks::ShapeRun(wide, run);
            double* const linearOut[2] = {linearStore[c], both ? linearStore[c + 1] : nullptr};
            if (share)
            {
                const double* const tops[2] = {top[c], both ? top[c + 1] : nullptr};
                CoreBlocks::DecimateRun(wide, m_dryOversampler, c, both, level, frames, tops, linearOut);
            }
            else
            {
                run.oversampler = &m_dryOversampler;
                run.transfer = nullptr;
                run.in[0] = dry[c];
                run.in[1] = both ? dry[c + 1] : nullptr;
                run.out[0] = linearOut[0];
                run.out[1] = linearOut[1];
                run.p = nullptr;
                run.frameTransfers = nullptr;
                CoreBlocks::ShapeRun(wide, run);
            }
        }
        for (int c = 0; c < channels; ++c)
        {
            wet[c] = wetStore[c];
            linear[c] = linearStore[c];
        }
    }

    // The output histogram: the same bins when nothing changed the values.
    bool sameValues = true;
    for (int c = 0; c < channels; ++c)
        sameValues = sameValues && wet[c] == shifted[c];
    if (sameValues)
        m_display.AddOutputBinsOfInput(inputBins, channels, frames);
    else
    {
        for (int c = 0; c < channels; ++c)
            CoreBlocks::BinsOf(wide, wet[c], outputBins[c], frames);
        m_display.AddOutputBins(outputBins, channels, frames);
    }

    // Decimation (on the channels' own values, never on a shared input),
    // the flush and the mix, and the frames out.
    if (decimates)
    {
        // A pair's decimators run side by side where the lanes hold both
        // channels (two-double lanes hold one channel's two paths already),
        // in runs long enough to repay moving their memories in and out
        // (shorter runs of a small block cost more that way than each
        // channel's own run).
        int c = 0;
        if (wide && frames >= CoreBlocks::kRunFrames / 2)
            for (; c + 1 < channels; c += 2)
                if (!m_decimators[c].ProcessPairRun(m_decimators[c + 1], m_pairedDecimation, wetStore[c],
                                                    wetStore[c + 1], frames, &CoreBlocks::DecimatorPairFilters,
                                                    &wide))
                {
                    m_decimators[c].ProcessRun(wetStore[c], frames);
                    m_decimators[c + 1].ProcessRun(wetStore[c + 1], frames);
                }
        for (; c < channels; ++c)
            m_decimators[c].ProcessRun(wetStore[c], frames);
    }
    const double mix = m_sets[0][kMix];
    for (int c = 0; c < channels; ++c)
    {
        if (ramps)
            CoreBlocks::MixOutFrames(wet[c], linear[c], m_runMixes.GetData(), cursors.Output(c, offset),
                                     cursors.OutputStride(c), frames);
        else
            CoreBlocks::MixOut(wet[c], linear[c], mix, cursors.Output(c, offset), cursors.OutputStride(c), frames);
    }

    // The waveform: the shifted inputs' sum, scaled as the side chain.
    CoreBlocks::Sums(shifted, channels, false, m_sideChainScale, points, frames);
    m_display.WriteWaveformRun(points, frames);
}

void CDrevakCore::ProcessFrame(double* frame)
{
    SettleShift();
    const int inputsCount = m_state.GetInputsCount();
    double sideChain = 0.0;
    for (int i = m_firstSideChainInput; i < inputsCount; ++i)
        sideChain += std::fabs(frame[i]);
    sideChain *= m_sideChainScale;

    m_transfer.SetShapeAmount(m_envelope.Process(m_envelopeState, sideChain));

    const int level = m_oversampler.GetActiveCount();
    const double mix = m_sets[0][kMix];
    if (!ShiftsNothing())
        m_shiftedInFrames = true;
    CPhaseShifter::CChannelState* shifterStates = m_phaseShifter.GetChannels().GetData();
    CDecimator* decimators = m_decimators.GetData();
    // A ramping block's pairs shape as its runs do.
    const auto evaluate =
        !m_wideLanes ? nullptr : (m_rampRead ? &EvaluateRampFrameInWideLanes : &EvaluateFrameInWideLanes);
    double sum = 0.0;
    // Channels in pairs run each step of the phase shifter, the shaping and
    // the dry path together.
    int i = 0;
    for (; i + 1 < m_channelsCount; i += 2)
    {
        const double dry0 = frame[i];
        const double dry1 = frame[i + 1];
        double x0 = dry0;
        double x1 = dry1;
        PhaseShifter::ProcessPair(m_phaseShifter, shifterStates[i], shifterStates[i + 1], x0, x1);
        const double shifted0 = x0;
        const double shifted1 = x1;
        m_display.AddInputValues(x0, x1);
        double linear0 = dry0;
        double linear1 = dry1;
        // The dry path runs through filters like the shaped one's, so that
        // it lines up with it; nothing is shaped on it.
        if (level > 0)
            PluginsFilters::ShapeOversampledPairWithLinear(
                m_oversampler, m_dryOversampler, m_transfer, x0, x1, linear0, linear1, i, i + 1, level, m_wideLanes,
                evaluate, &m_transfer);
        else
            PluginsFilters::ShapeOversampledPair(m_oversampler, m_transfer, x0, x1, i, i + 1, level);
        m_display.AddOutputValues(x0, x1);
        decimators[i].Process(x0);
        decimators[i + 1].Process(x1);
        x0 = FlushTiny(x0);
        x1 = FlushTiny(x1);
        frame[i] = (x0 - linear0) * mix + linear0;
        frame[i + 1] = (x1 - linear1) * mix + linear1;
        sum += shifted0;
        sum += shifted1;
    }
    if (i < m_channelsCount)
    {
        const double dry = frame[i];
        double x = dry;
        PhaseShifter::Process(m_phaseShifter, shifterStates[i], x);
        const double shifted = x;
        m_display.AddInputValue(x);
        PluginsFilters::ShapeOversampled(m_oversampler, m_transfer, x, i, level);
        m_display.AddOutputValue(x);
        decimators[i].Process(x);
        x = FlushTiny(x);
        double linear = dry;
        if (level > 0)
            PluginsFilters::ShapeOversampled(m_dryOversampler, CLinearPath(), linear, i, level);
        frame[i] = (x - linear) * mix + linear;
        sum += shifted;
    }
    m_display.WriteWaveform(sum * m_sideChainScale);
}

// ---------------------------------------------------------------------------
// Life cycle

void CDrevakCore::OnInit(const Tavrel::Audio::DSP::CAudioInitSettings&)
{
    const int inputsCount = m_inputsCount;
    const int outputsCount = m_outputsCount;
    m_state.SetChannelsCount(inputsCount, outputsCount);

    m_firstSideChainInput = GetIOConfiguration().GetInputs().GetCount() / 2;

    PhaseShifter::Size(m_phaseShifter, outputsCount, kMaxShiftOrder);
    // Sizing leaves no design behind: the next update builds everything.
    m_built.valid = false;

    m_decimators.SetSize(outputsCount);
    m_decimatorsCount = outputsCount;
    m_oversampler.SetSize(outputsCount, 2);
    m_dryOversampler.SetSize(outputsCount, 2);
    m_stagesSet = -1;
    m_channelsCount = outputsCount;

    m_msToSamples = 0.001 * m_sampleRate;
    if (m_sampleRate != 0.0)
        m_hzToRadians = 6.283185307179586 / m_sampleRate;

    m_display.Size(m_sampleRate, outputsCount);

    // The runs' scratch; the run of zeros after the inputs stays zero.
    constexpr int K = CoreBlocks::kRunFrames;
    m_runValues.SetSize((inputsCount + 4 + 7 * outputsCount) * K);
    for (int i = 0; i < m_runValues.GetSize(); ++i)
        m_runValues[i] = 0.0;
    m_runBins.SetSize(2 * outputsCount * K);
    m_runTransfers.SetSize(K);
    m_runPoints.SetSize(K);
    m_runMixes.SetSize(K);

    const int sideChainCount = inputsCount - m_firstSideChainInput;
    m_sideChainScale = sideChainCount > 0 ? 1.0 / static_cast<double>(sideChainCount) : 0.0;
}

void CDrevakCore::OnReset()
{
    for (int i = 0; i < m_decimatorsCount; ++i)
        m_decimators[i].Reset();
    m_envelopeState.Reset();
    m_oversampler.Reset();
    m_dryOversampler.Reset();
    // Both paths start from silence: the dry interpolators share again.
    m_dryShares = true;
    // The all-pass memories too: a reset core must not ring on with the
    // phase-shifted tail of the signal before it.
    m_phaseShifter.ClearStates();
    m_display.Clear();
}

// ---------------------------------------------------------------------------
// Outputs

void CDrevakCore::UpdateOutputParamValues()
{
    m_privateOutputs.SetValue(kDynLevel, LimitPercent(100.0 * m_envelopeState.level));
    m_privateOutputs.SetValue(kDistLevel, LimitPercent(100.0 * m_transfer.GetShapeAmount()));
}

void CDrevakCore::UpdateDisplayData()
{
    m_display.UpdateDisplayData();
    if (m_displayRefresh)
    {
        m_transfer.SetShapeAmount(m_envelope.GetShapeMix());
        m_displayRefresh = false;
    }
}

void CDrevakCore::UpdateOutputData() { m_display.UpdateOutputData(m_displayCurve, m_transfer); }

} // namespace PluginsFilters

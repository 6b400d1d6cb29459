/*
 * Doubles and halves sample rates with half-band filters made of two all-pass paths.
 * CHalfBandFilter holds coefficients and, two channels to a pair, memories; a stage joins an
 * interpolator and a decimator, and COversampler stacks stages that ShapeFrame runs in either lane
 * width. CDecimator goes down level by level and back up, so one sample leaves for each that
 * enters, and can borrow a COversampler's first stage to run two channels at once. A filter's
 * arrangement tells which rows hold path B's memories. CScaledLUTFunction is a gain times a table,
 * stored as a product.
 */
#include "effect/Oversampling.h"

#include "audio/dsp/WideLanesTarget.h"
#include "foundation/runtime/TypeInfo.h"

#include <immintrin.h>

#include <cstring>
#include <type_traits>

namespace PluginsFilters {

namespace {

// The half-band designs: all-pass coefficients of path A and path B, one per
// section. Values are exact doubles; stored presets and the core's sound
// depend on them, so they are never rounded or recomputed.
const double kSteep1A[] = {0.23647102099689224};
// Both families use this one-section design, so its address does not tell them apart; Design
// compares the steepness as well.
const double kSteep1B[] = {0.7145421497126001};

const double kGentle2A[] = {0.07986642623635751, 0.5453536510711322};
const double kGentle2B[] = {0.28382934487410993, 0.8344118914807379};
const double kGentle3A[] = {0.06029739095712437, 0.4125907203610563, 0.7727156537429234};
const double kGentle3B[] = {0.21597144456092948, 0.6043586264658363, 0.9238861386532906};
const double kGentle4A[] = {0.03583278843106211, 0.2720401433964576, 0.5720571972357003, 0.827124761997324};
const double kGentle4B[] = {0.1340901419430669, 0.4243248712718685, 0.7062921421386394, 0.9415030941737551};
const double kGentle5A[] = {0.02366831419883467, 0.18989476227180174, 0.43157318062118555, 0.6632020224193995,
                            0.860015542499582};
const double kGentle5B[] = {0.09056555904993387, 0.3078575723749043, 0.5516782402507934, 0.7652146863779808,
                            0.9524772837866754};
const double kGentle6A[] = {0.01677466677723562, 0.13902148819717805, 0.3325011117394731,
                            0.53766105314488,    0.7214184024215805,  0.8821858402078155};
const double kGentle6B[] = {0.06501319274445962, 0.23094129990840923, 0.4364942348420355,
                            0.6329609551399348,  0.8037808679411123,  0.9599687404800694};

const double kSteep2A[] = {0.12073211751675449, 0.6632020224193995};
const double kSteep2B[] = {0.3903621872345006, 0.890786832653497};
const double kSteep3A[] = {0.1271414136264853, 0.6528245886369117, 0.9176942834328115};
const double kSteep3B[] = {0.40056789819445626, 0.8204163891923343, 0.9763114515836773};
const double kSteep4A[] = {0.07711507983241622, 0.4820706250610472, 0.7968204713315797, 0.9412514277740471};
const double kSteep4B[] = {0.2659685265210946, 0.6651041532634957, 0.8841015085506159, 0.9820054141886075};
const double kSteep5A[] = {0.051457617441190984, 0.35978656070567017, 0.6725475931034693, 0.8590884928249939,
                           0.9540209867860787};
const double kSteep5B[] = {0.18621906251989334, 0.529951372847964, 0.7810257527489514, 0.9141815687605308,
                           0.985475023014907};
const double kSteep6A[] = {0.036681502163648017, 0.2746317593794541, 0.5610989697879195,
                           0.769741833862266,    0.8922608180038789, 0.962094548378084};
const double kSteep6B[] = {0.13654762463195771, 0.42313861743656667, 0.6775400499741616,
                           0.839889624849638,   0.9315419599631839,  0.9878163707328971};

// The arrays carry no length: an entry's index in its table is its section count, and both arrays
// must hold that many values. Design also keeps the pathA pointer as the mark of what a filter
// holds, so each design needs an array of its own.
struct CDesign
{
    const double* pathA;
    const double* pathB;
};

// Index: section count 0 to 6. The gentle family has no 0-section design
// (its entry is never used: 0 is substituted before the lookup).
const CDesign kGentleDesigns[] = {{nullptr, nullptr},   {kSteep1A, kSteep1B},   {kGentle2A, kGentle2B},
                                  {kGentle3A, kGentle3B}, {kGentle4A, kGentle4B}, {kGentle5A, kGentle5B},
                                  {kGentle6A, kGentle6B}};
const CDesign kSteepDesigns[] = {{nullptr, nullptr},   {kSteep1A, kSteep1B}, {kSteep2A, kSteep2B},
                                 {kSteep3A, kSteep3B}, {kSteep4A, kSteep4B}, {kSteep5A, kSteep5B},
                                 {kSteep6A, kSteep6B}};

// The design used for a requested count: the table's when it has one, else
// the family's 4-section design.
int DesignSections(int sections, bool steep)
{
    // A count off the table becomes 4 rather than the nearest entry: 7 gives 4, not 6, and a
    // gentle 0 gives 4 while a steep 0 stays 0. HoldSections, which bounds memories and plain
    // counts, clamps 7 to 6 instead.
    const int lowest = steep ? 0 : 1;
    if (sections < lowest || sections > CHalfBandFilter::kMaxSections)
        return 4;
    return sections;
}

} // namespace

// ---------------------------------------------------------------------------
// CHalfBandFilter

CHalfBandFilter::CHalfBandFilter(int channels, int sections)
    : m_coefficients(),
      m_gains{0.5, 0.5, 0.5, 0.5},
      m_pathA(),
      m_pathB(),
      m_heldDesign(nullptr),
      m_sectionsCount(HoldSections(sections)),
      m_gain(0.5),
      m_steep(false),
      m_channelsCount(0),
      m_arrangement(kPaired),
      m_pairs()
{
    // The channel count starts at 0, so this call clears every channel it adds; the memories can
    // be marked as in use only once the channels exist. The coefficients stay zero until Design is
    // called.
    SetChannelsCount(channels);
    SetStateSections(m_sectionsCount);
}

int CHalfBandFilter::HoldSections(int sections)
{
    if (sections < 0)
        return 0;
    return sections > kMaxSections ? kMaxSections : sections;
}

// Returns the count really used, which can differ from the one asked for. For a steep 0 both
// pointers come back null with a count of 0, so a caller must not read them without looking at the
// count.
int CHalfBandFilter::GetDesign(int sections, bool steep, const double*& pathA, const double*& pathB)
{
    const int count = DesignSections(sections, steep);
    const CDesign& design = steep ? kSteepDesigns[count] : kGentleDesigns[count];
    pathA = design.pathA;
    pathB = design.pathB;
    return count;
}

// Replaces the coefficients and leaves the memories alone, so a running filter can change its
// design without being reset.
void CHalfBandFilter::Design(int sections, bool steep)
{
    const double* pathA = nullptr;
    const double* pathB = nullptr;
    const int count = GetDesign(sections, steep, pathA, pathB);
    // A design the filter holds already, coefficient for coefficient,
    // changes nothing (every parameter update designs the active stages
    // and the decimators again): at once when the last design left it.
    if (pathA != nullptr && pathA == m_heldDesign && count == m_sectionsCount && steep == m_steep)
        return;
    // Reached when the pointer does not settle it, as after SetSectionsCount. The loop covers all
    // kMaxSections entries because a smaller count may have left coefficients behind it, and those
    // must be zero for the design to count as held.
    bool same = count == m_sectionsCount && steep == m_steep;
    for (int i = 0; same && i < kMaxSections; ++i)
        same = m_pathA[i] == (i < count ? pathA[i] : 0.0) && m_pathB[i] == (i < count ? pathB[i] : 0.0);
    if (same)
    {
        m_heldDesign = pathA;
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        m_pathA[i] = pathA[i];
        m_pathB[i] = pathB[i];
    }
    // Sections past the count are zeroed because the comparison above and PairCoefficients both go
    // through all kMaxSections entries.
    for (int i = count; i < kMaxSections; ++i)
    {
        m_pathA[i] = 0.0;
        m_pathB[i] = 0.0;
    }
    m_sectionsCount = count;
    m_steep = steep;
    m_heldDesign = pathA;
    PairCoefficients();
}

// Spreads each coefficient over the four lanes as A, B, A, B, so one load serves both channels of
// a pair. It has to run after each change to m_pathA or m_pathB, or the lanes would go on using
// the old values.
void CHalfBandFilter::PairCoefficients()
{
    for (int i = 0; i < kMaxSections; ++i)
        for (int lane = 0; lane < 4; lane += 2)
        {
            m_coefficients[i][lane] = m_pathA[i];
            m_coefficients[i][lane + 1] = m_pathB[i];
        }
}

namespace {

// Zeroes one channel's memories in its pair.
void ClearChannel(HalfBandLanes::CPairState& pair, int lane)
{
    for (HalfBandLanes::CSectionQuad& s : pair.sections)
        for (int k = 0; k < 3; ++k)
            for (int j = lane; j < lane + 2; ++j)
            {
                s.x[k][j] = 0.0;
                s.y[k][j] = 0.0;
            }
    pair.delayed[lane] = 0.0;
    pair.delayed[lane + 1] = 0.0;
}

} // namespace

// Two channels share a pair, so 3 channels take (3 + 1) / 2 = 2 pairs, and the fourth half is a
// spare that is cleared too. Going from 2 channels to 3 clears halves 2 and 3 and leaves 0 and 1
// as they were.
void CHalfBandFilter::SetChannelsCount(int channels)
{
    const int count = channels > 0 ? channels : 0;
    const int oldCount = m_channelsCount;
    m_pairs.SetSize((count + 1) / 2);
    // Every channel beyond the kept ones starts from zero, the spare half
    // of a last pair included.
    for (int c = oldCount; c < 2 * m_pairs.GetSize(); ++c)
    {
        ClearChannel(m_pairs[c >> 1], Lane(c));
        // Zero sections in use makes the next SetStateSections treat every section of this channel
        // as new.
        m_pairs[c >> 1].sectionsCount[c & 1] = 0;
    }
    m_channelsCount = count;
}

// Tracks, per channel, how many sections have memories in use, apart from the number the
// coefficients describe. Shrinking only lowers the mark; growing clears what lies above it. After
// 6, 2 and 6 again, sections 2 to 5 start from zero and sections 0 and 1 run on.
void CHalfBandFilter::SetStateSections(int sections)
{
    const int count = HoldSections(sections);
    for (int c = 0; c < m_channelsCount; ++c)
    {
        HalfBandLanes::CPairState& pair = m_pairs[c >> 1];
        int& used = pair.sectionsCount[c & 1];
        const int lane = Lane(c);
        for (int i = used; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                for (int j = lane; j < lane + 2; ++j)
                {
                    pair.sections[i].x[k][j] = 0.0;
                    pair.sections[i].y[k][j] = 0.0;
                }
        used = count;
    }
}

// Sections gained here get zero coefficients until Design fills them.
void CHalfBandFilter::SetSectionsCount(int sections)
{
    const int count = HoldSections(sections);
    for (int i = m_sectionsCount; i < count; ++i)
    {
        m_pathA[i] = 0.0;
        m_pathB[i] = 0.0;
    }
    m_sectionsCount = count;
    // The coefficients may no longer be those of the held table entry, so the pointer shortcut in
    // Design must not fire; its full comparison decides next time.
    m_heldDesign = nullptr;
    PairCoefficients();
}

// Clears the spare half of a last pair as well. The arrangement can stay, since rows of zeros are
// the same in either one.
void CHalfBandFilter::Reset()
{
    for (int c = 0; c < 2 * m_pairs.GetSize(); ++c)
        ClearChannel(m_pairs[c >> 1], Lane(c));
}

// Copies one channel out of its pair into two-lane form. The channel is not checked here, so it
// must lie within the pairs held.
CHalfBandFilter::CChannelState CHalfBandFilter::GetChannelState(int channel) const
{
    const HalfBandLanes::CPairState& pair = m_pairs[channel >> 1];
    const int lane = Lane(channel);
    CChannelState state;
    for (int i = 0; i < kMaxSections; ++i)
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 2; ++j)
            {
                state.lanes[i].x[k][j] = pair.sections[i].x[k][lane + j];
                state.lanes[i].y[k][j] = pair.sections[i].y[k][lane + j];
            }
    state.delayedB = pair.delayed[lane];
    state.sectionsCount = pair.sectionsCount[channel & 1];
    // Needed to read the copy: the same row of path B means a different sample age in each
    // arrangement.
    state.arrangement = m_arrangement;
    return state;
}

// The arrangement's value is the number of rows path B is turned by, so both directions share this
// code. From 0 to 1, rows 0, 1, 2 move to rows 1, 2, 0; from 1 to 0 they move back. No value is
// lost, which allows a change between any two blocks.
void CHalfBandFilter::Arrange(int arrangement)
{
    if (m_arrangement == arrangement)
        return;
    // Staggering moves path B's x_k from x[k] to x[(k + 1) % 3]; pairing
    // moves it back.
    const int from = m_arrangement;
    // The arrangement belongs to the whole filter, so each half has to turn with it, the spare one
    // included.
    for (int c = 0; c < 2 * m_pairs.GetSize(); ++c)
    {
        // Path A sits in the channel's first lane and keeps its rows in both arrangements; only
        // the second lane turns.
        const int lane = Lane(c) + 1;
        for (HalfBandLanes::CSectionQuad& s : m_pairs[c >> 1].sections)
        {
            // All three rows are taken out before any is written, since the turn happens in place
            // and would otherwise overwrite a row still to be read.
            double x[3];
            double y[3];
            for (int k = 0; k < 3; ++k)
            {
                x[k] = s.x[(k + from) % 3][lane];
                y[k] = s.y[(k + from) % 3][lane];
            }
            for (int k = 0; k < 3; ++k)
            {
                s.x[(k + arrangement) % 3][lane] = x[k];
                s.y[(k + arrangement) % 3][lane] = y[k];
            }
        }
    }
    m_arrangement = arrangement;
}

// Takes over memories only; coefficients, gain and counts stay this filter's own. With different
// sizes, the pairs both filters have are copied.
void CHalfBandFilter::CopyMemories(const CHalfBandFilter& other)
{
    const int count = m_pairs.GetSize() < other.m_pairs.GetSize() ? m_pairs.GetSize() : other.m_pairs.GetSize();
    for (int p = 0; p < count; ++p)
        m_pairs[p] = other.m_pairs[p];
    // The rows were copied as they lay, so the arrangement has to come with them, or path B would
    // be read from the wrong rows.
    m_arrangement = other.m_arrangement;
}

// ---------------------------------------------------------------------------
// The frame's filters in either lane width

namespace {

namespace PortableFrame {

using namespace HalfBandPortable;

#include "effect/OversamplingFrame.inc"

} // namespace PortableFrame

// Code from here to the end marker uses AVX2 instructions and may run only on a processor that has
// them.
TAVREL_BEGIN_WIDE_LANES

// The steps in four-double lanes: path A and path B of both channels of a
// pair. The same operations as the two-double lanes, lane by lane, and no
// fused multiply-add.
namespace WideFrame {

// The names from here on are the vocabulary the two included step files are written in. The
// portable lanes offer it too, so a change in meaning here would make the two widths give
// different results.
typedef __m256d V;
constexpr int kLanes = 4;

// Load and Store need addresses aligned to 32 bytes and fault on others; Spread and StoreLowLanes
// take any address.
inline V Load(const double* p) { return _mm256_load_pd(p); }
inline void Store(double* p, V value) { _mm256_store_pd(p, value); }
inline V Both(double value) { return _mm256_set1_pd(value); }
inline V Zero() { return _mm256_setzero_pd(); }
inline V Add(V a, V b) { return _mm256_add_pd(a, b); }
inline V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
inline V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
inline V Min(V a, V b) { return _mm256_min_pd(a, b); }
// Clears the sign bit of each lane, which leaves the absolute value.
inline V Magnitude(V value) { return _mm256_and_pd(value, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL))); }
// The predicate of the two-double comparison (ordered, signalling).
inline bool AnyTiny(V magnitude)
{
    // True when any lane lies below 2^-1021, twice the smallest normal double. A lane of exactly
    // zero counts as tiny too, while a NaN compares false and does not.
    return _mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-1021), _CMP_LT_OS)) != 0;
}
inline V FlushTiny(V value)
{
    // Keeps a lane unless its magnitude is below the limit and turns the others into +0. The
    // negated, unordered predicate holds for NaN, so a NaN passes through instead of being hidden
    // as a zero.
    const V keep = _mm256_cmp_pd(Magnitude(value), _mm256_set1_pd(0x1p-1021), _CMP_NLT_US);
    return _mm256_and_pd(value, keep);
}
// A blend and a whole store: masked stores are slow on some processors.
inline void StoreHighLanes(double* p, V value) { _mm256_store_pd(p, _mm256_blend_pd(_mm256_load_pd(p), value, 0xA)); }
// Mask 0xA above picks lanes 1 and 3, path B of both channels. Lanes 0 and 2 are written back with
// the values just loaded, so nothing else may change them in between.
inline V UnpackHigh(V a, V b) { return _mm256_unpackhi_pd(a, b); }
inline V UnpackLow(V a, V b) { return _mm256_unpacklo_pd(a, b); }
inline V DuplicateLow(V value) { return _mm256_movedup_pd(value); }
// Works within each half: lanes 0, 1, 2, 3 become 1, 1, 3, 3.
inline V DuplicateHigh(V value) { return _mm256_permute_pd(value, 0xF); }
// Turns x0, x1 into x0, x0, x1, x1, so each channel's sample feeds both its paths. Selector 0x50
// reads only the two low lanes; the upper half is undefined after the cast and is not picked.
inline V Spread(const double* x) { return _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(x)), 0x50); }
inline void StoreLowLanes(double* x, V value)
{
    // The counterpart of Spread: keeps lanes 0 and 2, one value for each channel, and drops lanes
    // 1 and 3.
    _mm_storeu_pd(x, _mm_unpacklo_pd(_mm256_castpd256_pd128(value), _mm256_extractf128_pd(value, 1)));
}

#include "effect/HalfBandSteps.inc"
#include "effect/OversamplingFrame.inc"

} // namespace WideFrame

// The target attribute lets this one function use AVX2 whatever the rest is built for. Nothing
// here asks the processor; ShapeFrame's caller decides that through `wide`.
__attribute__((target("avx2"))) void RunWideFrame(OversamplingDetail::CFrame& frame, int sections,
                                                  OversamplingDetail::CEvaluateFrame evaluate, const void* transfer)
{
    WideFrame::RunFrame(frame, sections, evaluate, transfer);
}

TAVREL_END_WIDE_LANES

} // namespace

// Fills in the frame's filter pointers and runs it. False means the frame does not fit and was not
// run, so the caller has to process it another way. By then some filters may have been rearranged,
// which keeps their values and does no harm to other users that look at the arrangement.
bool OversamplingDetail::ShapeFrame(bool wide, CFrame& frame, CEvaluateFrame evaluate, const void* transfer)
{
    const COversampler& shaped = *frame.oversamplers[0];
    const COversampler& linear = *frame.oversamplers[1];
    const int level = frame.level;
    // Both oversamplers go through the frame together, so they need the same stages, and at least
    // as many as the frame's level.
    if (shaped.GetStageCount() != linear.GetStageCount() || level > shaped.GetStageCount())
        return false;
    // One section count is passed on for the whole frame, so each filter used has to match it; the
    // first stage's interpolator sets the measure.
    const int sections = shaped.GetStage(0).GetInterpolator().GetSectionsCount();
    for (int k = 0; k < level; ++k)
        for (int p = 0; p < 2; ++p)
        {
            COversamplingStage& stage = frame.oversamplers[p]->GetStage(k);
            CHalfBandFilter& up = stage.GetInterpolator();
            CHalfBandFilter& down = stage.GetDecimator();
            if (up.GetSectionsCount() != sections || down.GetSectionsCount() != sections)
                return false;
            // Each filter serves in one form throughout the frame.
            if (__builtin_expect(up.GetArrangement() != CHalfBandFilter::kPaired, 0))
                up.Arrange(CHalfBandFilter::kPaired);
            if (__builtin_expect(down.GetArrangement() != CHalfBandFilter::kStaggered, 0))
                down.Arrange(CHalfBandFilter::kStaggered);
            frame.up[p][k] = &up;
            frame.down[p][k] = &down;
        }
    if (wide)
        RunWideFrame(frame, sections, evaluate, transfer);
    else
        PortableFrame::RunFrame(frame, sections, evaluate, transfer);
    return true;
}

// ---------------------------------------------------------------------------
// COversamplingStage

COversamplingStage::COversamplingStage(int channels, int sections)
    : m_interpolator(channels, sections), m_decimator(channels, sections), m_channels(channels > 0 ? channels : 0)
{
    // A new filter has a gain of 0.5. The decimator keeps it; the interpolator is raised to unity.
    m_interpolator.SetGain(1.0);
}

// Setting the section count first drops the held design, so Design compares real coefficients.
// Each filter keeps its own steepness. The memories come last, once the channels they belong to
// exist.
void COversamplingStage::Setup(int sections, int channels)
{
    CHalfBandFilter* filters[] = {&m_interpolator, &m_decimator};
    for (CHalfBandFilter* filter : filters)
    {
        filter->SetChannelsCount(channels);
        filter->SetSectionsCount(sections);
        filter->Design(sections, filter->IsSteep());
        filter->SetStateSections(sections);
    }
    m_channels = channels > 0 ? channels : 0;
}

void COversamplingStage::Reset()
{
    m_interpolator.Reset();
    m_decimator.Reset();
}

// ---------------------------------------------------------------------------
// COversampler

COversampler::COversampler(int channels, int stageCount) : m_stages(), m_active(0)
{
    SetSize(channels, stageCount);
}

// Sets up old and new stages alike with kMaxSections, so the memories cover any design SetStages
// may pick later. Old stages also leave with the largest design, so a smaller one chosen before
// has to be set again through SetStages.
void COversampler::SetSize(int channels, int stageCount)
{
    const int count = stageCount > 0 ? stageCount : 0;
    const int oldCount = m_stages.GetSize();
    m_stages.SetSize(count);
    for (int i = oldCount; i < count; ++i)
        m_stages[i] = COversamplingStage(1, CHalfBandFilter::kMaxSections);
    for (int i = 0; i < count; ++i)
        m_stages[i].Setup(CHalfBandFilter::kMaxSections, channels);
    // Keeps SetStages and Reset from reaching stages that are gone.
    if (m_active > count)
        m_active = count;
}

// Ready to be called on every parameter update: stages already active keep their memories, and
// designing them again with the same values costs little.
void COversampler::SetStages(int count, int sections, bool steep)
{
    if (count < 0)
        count = 0;
    if (count > m_stages.GetSize())
        count = m_stages.GetSize();
    // An inactive stage still holds what it had when it last ran. Going from 1 active stage to 3
    // clears stages 1 and 2, and stage 0 runs on without a break.
    for (int i = m_active; i < count; ++i)
        m_stages[i].Reset();
    m_active = count;
    for (int i = 0; i < m_active; ++i)
    {
        m_stages[i].GetInterpolator().Design(sections, steep);
        m_stages[i].GetDecimator().Design(sections, steep);
    }
}

// Inactive stages can be left out, since SetStages clears them when they come into use.
void COversampler::Reset()
{
    for (int i = 0; i < m_active; ++i)
        m_stages[i].Reset();
}

// ---------------------------------------------------------------------------
// CDecimator

CDecimator::CDecimator() : m_levels(0), m_antiAlias(false), m_designed(0), m_phase(), m_pending()
{
    // m_phase counts the samples of an unfinished pair at each level, and m_pending counts the
    // values in its up ring that still wait to go out.
    for (int k = 0; k < kMaxLevels; ++k)
    {
        m_down[k].SetCount(2);
        m_up[k].SetCount(UpSize(k));
        // Never read before written; filled so that a copy is fully defined.
        m_down[k].Fill(0.0);
        m_up[k].Fill(0.0);
        m_stages[k].Reset();
    }
}

// Levels switched off lose their half-finished pair and waiting values, so they begin a fresh pair
// when they return. Lower levels keep their counters: going from 2 levels to 1 can leave up to 3
// values waiting at level 0.
void CDecimator::SetLevels(int levels)
{
    if (levels < 0)
        levels = 0;
    if (levels > kMaxLevels)
        levels = kMaxLevels;
    for (int k = levels; k < m_levels; ++k)
    {
        m_phase[k] = 0;
        m_pending[k] = 0;
    }
    m_levels = levels;
}

// Level 0 turns the filtering off but leaves the design in place, so going 3, 0, 3 designs the
// filters once. Any other level is the section count of a gentle design, up to kMaxSections.
void CDecimator::SetAntiAlias(int level)
{
    const int n = level < 0 ? 0 : (level > CHalfBandFilter::kMaxSections ? CHalfBandFilter::kMaxSections : level);
    m_antiAlias = n > 0;
    // The filters hold that design already (every parameter update sets
    // the choice again).
    if (n == 0 || n == m_designed)
        return;
    m_designed = n;
    for (int k = 0; k < kMaxLevels; ++k)
    {
        // The stages are only reachable through this class: design in place.
        COversamplingStage& stage = m_stages[k];
        stage.GetInterpolator().Design(n, false);
        stage.GetDecimator().Design(n, false);
    }
}

// Clears all levels, active or not, and keeps the level count, the anti-alias choice and the
// design.
void CDecimator::Reset()
{
    for (int k = 0; k < kMaxLevels; ++k)
    {
        m_stages[k].Reset();
        m_down[k].SetCount(2);
        m_up[k].SetCount(UpSize(k));
        m_phase[k] = 0;
        m_pending[k] = 0;
    }
}

namespace {

// CHalfBandFilter::Decimate and Interpolate of channel 0 through the forms
// unrolled for the filter's section count (the same values: the flushing
// form runs only where a value is tiny); kSections above 0 is the count
// already known.
template <int kSections>
__attribute__((always_inline)) inline double DecimateUnrolled(CHalfBandFilter& filter, double first, double second)
{
    // This is a plain if, so the call must also compile for kSections 0, although it does not run
    // then. In that case the switch looks the count up at every call, and counts outside 1 to 6
    // take the general form.
    if (kSections > 0)
        return filter.DecimateSections<kSections>(0, first, second);
    switch (filter.GetSectionsCount())
    {
    case 1: return filter.DecimateSections<1>(0, first, second);
    case 2: return filter.DecimateSections<2>(0, first, second);
    case 3: return filter.DecimateSections<3>(0, first, second);
    case 4: return filter.DecimateSections<4>(0, first, second);
    case 5: return filter.DecimateSections<5>(0, first, second);
    case 6: return filter.DecimateSections<6>(0, first, second);
    default: return filter.Decimate(0, first, second);
    }
}

template <int kSections>
__attribute__((always_inline)) inline void InterpolateUnrolled(CHalfBandFilter& filter, double x, double& first,
                                                               double& second)
{
    if (kSections > 0)
    {
        filter.InterpolateSections<kSections>(0, x, first, second);
        return;
    }
    switch (filter.GetSectionsCount())
    {
    case 1: filter.InterpolateSections<1>(0, x, first, second); break;
    case 2: filter.InterpolateSections<2>(0, x, first, second); break;
    case 3: filter.InterpolateSections<3>(0, x, first, second); break;
    case 4: filter.InterpolateSections<4>(0, x, first, second); break;
    case 5: filter.InterpolateSections<5>(0, x, first, second); break;
    case 6: filter.InterpolateSections<6>(0, x, first, second); break;
    default: filter.Interpolate(0, x, first, second); break;
    }
}

} // namespace

void CDecimator::ProcessLevels(double& sample) { ProcessLevelsWith<0>(sample); }

// Handles one sample in place. With two levels, samples 1 to 3 complete nothing and pass through
// unchanged. Sample 4 completes both levels and goes up as 2 and then 4 values, which leave with
// samples 4 to 7; sample 8 brings the next four. With no levels the sample stays as it is.
template <int kSections>
__attribute__((always_inline)) inline void CDecimator::ProcessLevelsWith(double& sample)
{
    const int levels = m_levels;

    // Going down: each level passes on one sample of every pair.
    double x = sample;
    // Stays true only if a pair completes at every level; otherwise the top has nothing new and
    // the way up is skipped.
    bool complete = true;
    for (int k = 0; k < levels; ++k)
    {
        Tavrel::Core::TCircularBuffer<double>& down = m_down[k];
        Push(down, x);
        if (++m_phase[k] != 2)
        {
            complete = false;
            break;
        }
        m_phase[k] = 0;
        // The pair is the value just before the newest in the ring, and x itself. Without
        // anti-aliasing x stays as it is, so the second sample of each pair goes on and the first
        // is dropped.
        if (m_antiAlias)
            x = DecimateUnrolled<kSections>(m_stages[k].GetDecimator(), down[down.GetPosition() - 1], x);
    }

    // Going up: the top level's sample becomes a pair, every lower level
    // doubles what waits above it.
    if (complete)
    {
        for (int j = levels - 1; j >= 0; --j)
        {
            CHalfBandFilter& interpolator = m_stages[j].GetInterpolator();
            Tavrel::Core::TCircularBuffer<double>& up = m_up[j];
            // The top level interpolates whatever m_antiAlias says; the lower levels repeat each
            // value twice when it is off.
            if (j == levels - 1)
            {
                double s0;
                double s1;
                InterpolateUnrolled<kSections>(interpolator, x, s0, s1);
                Push(up, s0);
                Push(up, s1);
                m_pending[j] += 2;
                continue;
            }
            const Tavrel::Core::TCircularBuffer<double>& above = m_up[j + 1];
            // Takes values from above oldest first, which keeps them in time order. The upper
            // count falls by one as this level's rises by two, so all that waited above is used
            // up.
            while (m_pending[j + 1] > 0)
            {
                const double a = Oldest(above, m_pending[j + 1]);
                double s0 = a;
                double s1 = a;
                if (m_antiAlias)
                    InterpolateUnrolled<kSections>(interpolator, a, s0, s1);
                Push(up, s0);
                Push(up, s1);
                --m_pending[j + 1];
                m_pending[j] += 2;
            }
        }
    }

    // One value leaves per call. While nothing waits, as before the first pair completes, the
    // input passes through.
    if (m_pending[0] > 0)
    {
        sample = Oldest(m_up[0], m_pending[0]);
        --m_pending[0];
    }
}

// Any change to the steps of ProcessLevelsWith has to be made here and in ProcessPairRun too,
// since a stream may switch between them from one run to the next.
template <int kSections>
void CDecimator::ProcessFirstLevelRun(double* x, int n)
{
    // ProcessLevelsWith for one level, with the rings' positions and the
    // counters in locals for the run: the same steps on the same values.
    Tavrel::Core::TCircularBuffer<double>& downRing = m_down[0];
    Tavrel::Core::TCircularBuffer<double>& upRing = m_up[0];
    double* down = downRing.GetData();
    double* up = upRing.GetData();
    const int downMask = downRing.GetMask();
    const int upMask = upRing.GetMask();
    int downPosition = downRing.GetPosition();
    int upPosition = upRing.GetPosition();
    int phase = m_phase[0];
    int pending = m_pending[0];
    const bool antiAlias = m_antiAlias;
    CHalfBandFilter& decimator = m_stages[0].GetDecimator();
    CHalfBandFilter& interpolator = m_stages[0].GetInterpolator();
    for (int s = 0; s < n; ++s)
    {
        double value = x[s];
        const int previous = downPosition;
        downPosition = (downPosition + 1) & downMask;
        down[downPosition] = value;
        if (++phase == 2)
        {
            phase = 0;
            if (antiAlias)
                value = DecimateUnrolled<kSections>(decimator, down[previous & downMask], value);
            double s0;
            double s1;
            InterpolateUnrolled<kSections>(interpolator, value, s0, s1);
            upPosition = (upPosition + 1) & upMask;
            up[upPosition] = s0;
            upPosition = (upPosition + 1) & upMask;
            up[upPosition] = s1;
            pending += 2;
        }
        if (pending > 0)
        {
            // The position is that of the newest value, so with 2 waiting this reads one slot
            // back, s0, and with 1 waiting the newest, s1.
            x[s] = up[(upPosition + 1 - pending) & upMask];
            --pending;
        }
    }
    // The locals must go back before the method ends, or the next run would resume at old
    // positions.
    downRing.SetPosition(downPosition);
    upRing.SetPosition(upPosition);
    m_phase[0] = phase;
    m_pending[0] = pending;
}

// Picks the unrolled form once for the whole run instead of once per sample. With no levels, x is
// left unchanged.
void CDecimator::ProcessRun(double* x, int n)
{
    const int levels = m_levels;
    if (levels <= 0)
        return;
    // Every level's filters hold one design (SetAntiAlias designs them
    // all), but the run relies on it only after looking.
    const int sections = m_stages[0].GetDecimator().GetSectionsCount();
    bool uniform = true;
    for (int k = 0; k < levels; ++k)
        uniform = uniform && m_stages[k].GetDecimator().GetSectionsCount() == sections &&
                  m_stages[k].GetInterpolator().GetSectionsCount() == sections;
    // The argument is a null pointer whose type carries the section count; it is not dereferenced.
    // That makes the count a compile-time constant inside, with 0 meaning that each filter call
    // looks it up.
    const auto run = [this, x, n, levels](auto* with) {
        (void)with;
        constexpr int kSections = std::remove_pointer<decltype(with)>::type::value;
        if (levels == 1)
            ProcessFirstLevelRun<kSections>(x, n);
        else
            for (int s = 0; s < n; ++s)
                ProcessLevelsWith<kSections>(x[s]);
    };
    if (!uniform)
        run(static_cast<std::integral_constant<int, 0>*>(nullptr));
    else
        switch (sections)
        {
        case 1: run(static_cast<std::integral_constant<int, 1>*>(nullptr)); break;
        case 2: run(static_cast<std::integral_constant<int, 2>*>(nullptr)); break;
        case 3: run(static_cast<std::integral_constant<int, 3>*>(nullptr)); break;
        case 4: run(static_cast<std::integral_constant<int, 4>*>(nullptr)); break;
        case 5: run(static_cast<std::integral_constant<int, 5>*>(nullptr)); break;
        case 6: run(static_cast<std::integral_constant<int, 6>*>(nullptr)); break;
        default: run(static_cast<std::integral_constant<int, 0>*>(nullptr)); break;
        }
}

namespace {

// Compares values, not the family: the one-section gentle and steep designs count as the same. The
// gain is part of it, since it changes the output as well.
bool SameDesign(const CHalfBandFilter& a, const CHalfBandFilter& b)
{
    const int count = a.GetSectionsCount();
    if (b.GetSectionsCount() != count || a.GetGain() != b.GetGain())
        return false;
    for (int i = 0; i < count; ++i)
        if (a.GetPathA()[i] != b.GetPathA()[i] || a.GetPathB()[i] != b.GetPathB()[i])
            return false;
    return true;
}

// Channel 0's memories of `single` to or from lanes `lane` and lane + 1 of
// `paired`'s first pair (both in the same arrangement), rows `firstRow` to
// 1 of each section: the rows the runs' steps read and write (rows 0 and 1
// for a staggered decimator, row 1 for a paired interpolator); the other
// rows keep their values in `single`.
void MoveChannelMemories(CHalfBandFilter& single, CHalfBandFilter& paired, int lane, int firstRow, bool in)
{
    // `in` gives the direction: true loads `single` into the paired filter, false brings the
    // memories back. Only the sections of `single`'s design move, so both filters must hold the
    // same design by now.
    HalfBandLanes::CPairState& from = in ? single.Pair(0) : paired.Pair(0);
    HalfBandLanes::CPairState& to = in ? paired.Pair(0) : single.Pair(0);
    const int fromLane = in ? 0 : lane;
    const int toLane = in ? lane : 0;
    const int count = single.GetSectionsCount();
    for (int i = 0; i < count; ++i)
        for (int k = firstRow; k < 2; ++k)
        {
            // Two doubles at once: path A and path B sit side by side, in the order both filters
            // use.
            std::memcpy(&to.sections[i].x[k][toLane], &from.sections[i].x[k][fromLane], 2 * sizeof(double));
            std::memcpy(&to.sections[i].y[k][toLane], &from.sections[i].y[k][fromLane], 2 * sizeof(double));
        }
    std::memcpy(&to.delayed[toLane], &from.delayed[fromLane], 2 * sizeof(double));
}

} // namespace

// Runs two one-level decimators together through the first stage of `paired`, whose own memories
// for those channels are overwritten. False comes back before samples, rings or counters change,
// so the caller can run each decimator alone instead.
bool CDecimator::ProcessPairRun(CDecimator& other, COversampler& paired, double* x0, double* x1, int n,
                                CPairFilters filters, const void* context)
{
    // The code below reads phase, pending count and ring positions from this object for both
    // channels, so the two must stand at exactly the same point.
    if (m_levels != 1 || other.m_levels != 1 || m_antiAlias != other.m_antiAlias || m_phase[0] != other.m_phase[0] ||
        m_pending[0] != other.m_pending[0] || m_down[0].GetPosition() != other.m_down[0].GetPosition() ||
        m_up[0].GetPosition() != other.m_up[0].GetPosition() || paired.GetStageCount() < 1 ||
        paired.GetStage(0).GetChannelsCount() < 2)
        return false;
    if (n <= 0)
        return true;
    CHalfBandFilter* const decimators[2] = {&m_stages[0].GetDecimator(), &other.m_stages[0].GetDecimator()};
    CHalfBandFilter* const interpolators[2] = {&m_stages[0].GetInterpolator(),
                                               &other.m_stages[0].GetInterpolator()};
    CHalfBandFilter& pairedDecimator = paired.GetStage(0).GetDecimator();
    CHalfBandFilter& pairedInterpolator = paired.GetStage(0).GetInterpolator();
    const int sections = decimators[0]->GetSectionsCount();
    if (interpolators[0]->GetSectionsCount() != sections || !SameDesign(*decimators[0], *decimators[1]) ||
        !SameDesign(*interpolators[0], *interpolators[1]))
        return false;
    if (!SameDesign(*decimators[0], pairedDecimator))
        pairedDecimator.Design(sections, decimators[0]->IsSteep());
    if (!SameDesign(*interpolators[0], pairedInterpolator))
        pairedInterpolator.Design(sections, interpolators[0]->IsSteep());
    // The second look is needed because Design does not set the gain and can only give table
    // designs. A filter that still differs would change the sound, so the run is refused.
    if (!SameDesign(*decimators[0], pairedDecimator) || !SameDesign(*interpolators[0], pairedInterpolator))
        return false;

    // The memories move into the paired filters for the run, each filter in
    // the arrangement of its step.
    if (pairedDecimator.GetArrangement() != CHalfBandFilter::kStaggered)
        pairedDecimator.Arrange(CHalfBandFilter::kStaggered);
    if (pairedInterpolator.GetArrangement() != CHalfBandFilter::kPaired)
        pairedInterpolator.Arrange(CHalfBandFilter::kPaired);
    for (int c = 0; c < 2; ++c)
    {
        if (decimators[c]->GetArrangement() != CHalfBandFilter::kStaggered)
            decimators[c]->Arrange(CHalfBandFilter::kStaggered);
        if (interpolators[c]->GetArrangement() != CHalfBandFilter::kPaired)
            interpolators[c]->Arrange(CHalfBandFilter::kPaired);
        // Without anti-aliasing the decimators do not run and their memories stay where they are;
        // the interpolators run either way.
        if (m_antiAlias)
            MoveChannelMemories(*decimators[c], pairedDecimator, 2 * c, 0, true);
        MoveChannelMemories(*interpolators[c], pairedInterpolator, 2 * c, 1, true);
    }

    // In pieces whose pairs fit the buffers: the pairs completed in the
    // piece, their filter steps, then the outputs, as ProcessFirstLevelRun
    // takes them sample by sample (the rings advance the same in both).
    constexpr int kPiece = 64;
    // A piece completes at most 32 pairs, or 64 values: 63 samples starting with a half-finished
    // pair already reach that. The two extra places are spare.
    double pairs[2][kPiece + 2];
    double up[2][kPiece + 2];
    CDecimator* const decimator[2] = {this, &other};
    double* const x[2] = {x0, x1};
    const int downMask = m_down[0].GetMask();
    const int upMask = m_up[0].GetMask();
    // The completed pairs of both channels through the paired filters.
    const auto runFilters = [&](int completed) {
        if (completed <= 0)
            return;
        const double* const in[2] = {pairs[0], pairs[1]};
        double* const out[2] = {up[0], up[1]};
        // To match the single runs, the callback must write two outputs for each completed pair to
        // `out`, in order, and carry on in the memories loaded above.
        filters(paired, m_antiAlias, completed, in, out, context);
    };
    for (int first = 0; first < n; first += kPiece)
    {
        const int count = n - first < kPiece ? n - first : kPiece;
        const int downStart = m_down[0].GetPosition();
        const int phaseStart = m_phase[0];
        const int upStart = m_up[0].GetPosition();
        const int pendingStart = m_pending[0];
        // Holds for phase and pending of 0 and 0, 0 and 1, or 1 and 0. More waiting values, such
        // as the 3 left when the level count drops from 2 to 1, take the general way below.
        if (pendingStart <= 1 && phaseStart + pendingStart <= 1)
        {
            // The steady counters: every pair completes at every second
            // sample, `lead` samples into the piece, and its two outputs go
            // out at once, at that sample and the next; at most the second
            // one waits across the piece. The pairs are the piece's samples
            // in order (the first one the ring's newest when lead is 0), and
            // the outputs are the pairs' values in order.
            const int lead = 1 - phaseStart;
            // Five samples with lead 1 complete pairs at samples 1 and 3, and (5 - 1 + 1) / 2 = 2.
            // With lead 0 they complete at 0, 2 and 4, and (5 + 1) / 2 = 3.
            const int completed = (count - lead + 1) / 2;
            for (int c = 0; c < 2; ++c)
            {
                double* down = decimator[c]->m_down[0].GetData();
                const double* in = x[c] + first + lead - 1;
                int k = 0;
                // With lead 0 the first half of the pair came before this piece. Its place in x is
                // not part of the piece, so the value comes from the ring and the copy goes on
                // from k = 1.
                if (lead == 0 && completed > 0)
                    pairs[c][k++] = down[downStart & downMask];
                for (; k < 2 * completed; ++k)
                    pairs[c][k] = in[k];
                // Only the last samples that fit the ring are written, into the slots a push per
                // sample would have used. This has to be done before the outputs replace the
                // samples in x.
                const int tail = count < downMask + 1 ? count : downMask + 1;
                for (int t = count - tail; t < count; ++t)
                    down[(downStart + t + 1) & downMask] = x[c][first + t];
                decimator[c]->m_down[0].SetPosition((downStart + count) & downMask);
                decimator[c]->m_phase[0] = (phaseStart + count) & 1;
            }
            runFilters(completed);
            for (int c = 0; c < 2; ++c)
            {
                double* ring = decimator[c]->m_up[0].GetData();
                // The first sample takes the value left waiting, read before the new values can
                // overwrite its slot. If none waits, the input stays in place, as in the single
                // run.
                if (lead == 1 && pendingStart == 1)
                    x[c][first] = ring[upStart & upMask];
                for (int k = 0; k < 2 * completed; ++k)
                    ring[(upStart + k + 1) & upMask] = up[c][k];
                double* out = x[c] + first + lead;
                // The last pair's second output may fall past the piece. With 4 samples and lead
                // 1, two pairs give 4 values for 3 places, so one waits: 1 + 4 - 4 = 1. With 5
                // samples none is left over.
                const int outputs = count - lead < 2 * completed ? count - lead : 2 * completed;
                for (int k = 0; k < outputs; ++k)
                    out[k] = up[c][k];
                decimator[c]->m_up[0].SetPosition((upStart + 2 * completed) & upMask);
                decimator[c]->m_pending[0] = lead + 2 * completed - count;
            }
            continue;
        }
        // The general way has three passes: collect the pairs, filter them, then hand out the
        // outputs. The two channels share a phase, so both complete the same number of pairs.
        int completed = 0;
        for (int c = 0; c < 2; ++c)
        {
            double* down = decimator[c]->m_down[0].GetData();
            int position = downStart;
            int phase = phaseStart;
            int j = 0;
            for (int s = first; s < first + count; ++s)
            {
                const int previous = position;
                position = (position + 1) & downMask;
                down[position] = x[c][s];
                if (++phase == 2)
                {
                    phase = 0;
                    pairs[c][2 * j] = down[previous & downMask];
                    pairs[c][2 * j + 1] = x[c][s];
                    ++j;
                }
            }
            decimator[c]->m_down[0].SetPosition(position);
            decimator[c]->m_phase[0] = phase;
            completed = j;
        }
        runFilters(completed);
        for (int c = 0; c < 2; ++c)
        {
            double* ring = decimator[c]->m_up[0].GetData();
            int position = upStart;
            int pending = pendingStart;
            int phase = phaseStart;
            int j = 0;
            // Replays the phase from the start of the piece, so each pair enters the ring at the
            // sample that completed it. Filling the ring in one go could overwrite values still
            // waiting.
            for (int s = first; s < first + count; ++s)
            {
                if (++phase == 2)
                {
                    phase = 0;
                    position = (position + 1) & upMask;
                    ring[position] = up[c][2 * j];
                    position = (position + 1) & upMask;
                    ring[position] = up[c][2 * j + 1];
                    pending += 2;
                    ++j;
                }
                if (pending > 0)
                {
                    x[c][s] = ring[(position + 1 - pending) & upMask];
                    --pending;
                }
            }
            decimator[c]->m_up[0].SetPosition(position);
            decimator[c]->m_pending[0] = pending;
        }
    }

    // The rings and counters are up to date already; with the memories back, each decimator can go
    // on alone or in another pair run.
    for (int c = 0; c < 2; ++c)
    {
        if (m_antiAlias)
            MoveChannelMemories(*decimators[c], pairedDecimator, 2 * c, 0, false);
        MoveChannelMemories(*interpolators[c], pairedInterpolator, 2 * c, 1, false);
    }
    return true;
}

// ---------------------------------------------------------------------------
// CScaledLUTFunction

CScaledLUTFunction::CScaledLUTFunction() : m_table(), m_gain(1.0), m_scaled(2, 0)
{
    Link();
}

// Builds its own product rather than copying the other's, whose entries point at the other
// object's members and would dangle once it is gone.
CScaledLUTFunction::CScaledLUTFunction(const CScaledLUTFunction& other)
    : IFunction(), m_table(other.m_table), m_gain(other.m_gain), m_scaled(2, 0)
{
    Link();
}

// m_scaled is left alone: its entries point at this object's own members, which take the new
// values in place.
CScaledLUTFunction& CScaledLUTFunction::operator=(const CScaledLUTFunction& other)
{
    if (this != &other)
    {
        m_table = other.m_table;
        m_gain = other.m_gain;
    }
    return *this;
}

// The order is part of the stored form: DeSerialize expects the gain at entry 0 and the table at
// entry 1.
void CScaledLUTFunction::Link()
{
    m_scaled.SetFunction(0, &m_gain);
    m_scaled.SetFunction(1, &m_table);
}

bool CScaledLUTFunction::Serialize(Tavrel::Serialization::IWriteDataStream& stream) const
{
    return m_scaled.Serialize(stream);
}

// Gives the product's type id, in line with Serialize, which writes the product's form and not one
// of this class.
const char* CScaledLUTFunction::GetTypeId() const
{
    return m_scaled.GetTypeId();
}

bool CScaledLUTFunction::DeSerialize(const Tavrel::Serialization::IReadDataStream& stream)
{
    // Read into a product of our own (which owns what it reads), then adopt
    // its two entries when they are of the members' types: the links of the
    // display copy stay on the members.
    CProduct product(2, 1);
    // The product starts with copies of the current gain and table, which it owns, so reading into
    // it cannot touch the members.
    product.SetFunction(0, m_gain.Clone());
    product.SetFunction(1, m_table.Clone());
    const bool read = product.DeSerialize(stream);
    // A stream with another number of entries, or with entries of other types, returns false and
    // leaves the gain and table as they were.
    if (product.GetCount() != 2)
        return false;
    const Tavrel::Math::CConstantFunction* gain =
        dynamic_cast<const Tavrel::Math::CConstantFunction*>(product.GetFunction(0));
    const CTableFunction* table = dynamic_cast<const CTableFunction*>(product.GetFunction(1));
    if (gain == nullptr || table == nullptr)
        return false;
    // Assigning values keeps the members at their addresses, so m_scaled's entries remain valid.
    // The result is the read's own, and the members have been assigned by then even if it is
    // false.
    m_gain = *gain;
    m_table = *table;
    return read;
}

} // namespace PluginsFilters

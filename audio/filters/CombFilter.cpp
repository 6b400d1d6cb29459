#include "audio/filters/CombFilter.h"

#include "audio/filters/DirectChannels.h"

#include "audio/dsp/Filter.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/TwoLanes.h"
#include "audio/dsp/WideLanesTarget.h"
#include "audio/filters/FilterDescriptions.h"
#include "audio/filters/RampSteps.h"
#include "math/BinaryFunctions.h"
#include "math/FunctionsLibrary.h"
#include "math/UnaryFunctions.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CParamInfoCollection;
using Math::FunctionsLibrary;

// ln 10 as the single-precision constant the smoothing law was tuned with.
const double kLn10 = static_cast<double>(2.302585093f);

const CParamInfoCollection& GetCombParamInfos()
{
    static const CParamInfoTable infos({
        {"Freq", "Hz", 20.0, 22000.0, 20.0, kValueScaleFrequency, nullptr},
        {"Mix", "%", -100.0, 100.0, 0.0, kValueScaleLinear, "%+.0f"},
    });
    return infos.list;
}

// A value below 2^-1021 in magnitude (zeros and subnormals of either sign)
// becomes +0.
inline double FlushTiny(double value) { return std::fabs(value) < 0x1p-1021 ? 0.0 : value; }

} // namespace

CCombFilter::CCombFilter(const CSettings& settings)
    : CBaseCoreDSPFilter(),
      m_processInfo(settings.channelsCount, settings.channelsCount, nullptr, nullptr),
      m_dryGain(1.0),
      m_wetGain(0.0),
      m_fractionalDelay(0.0),
      m_integerDelay(0),
      m_delayLines(settings.channelsCount > 0 ? settings.channelsCount : 0, false),
      m_state(settings.channelsCount, settings.channelsCount, 0),
      m_smoothingCoefficient(0.0),
      m_currentDelay(0.0),
      m_targetDelay(0.0),
      m_maxDelay(0.0),
      m_started(false),
      m_gainFloor(FunctionsLibrary::FromdB(kGainFloordB)),
      m_flooredGain(Math::TFunction<&FunctionsLibrary::Identity>::GetInstance(), &m_gainFloor,
                    Math::TBinaryFunction<&FunctionsLibrary::Max>::GetInstance(), 0),
      m_gaindBResponse(3, 0),
      m_outputCurvesDirty(kCurvesCount)
{
    SetInputParamInfos(GetCombParamInfos());
    LinkOutputCurves();
}

CCombFilter::CCombFilter(const CCombFilter& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_processInfo(other.m_processInfo),
      m_dryGain(other.m_dryGain),
      m_wetGain(other.m_wetGain),
      m_fractionalDelay(other.m_fractionalDelay),
      m_integerDelay(other.m_integerDelay),
      m_delayLines(other.m_delayLines),
      m_state(other.m_state),
      // A copy that dropped these would stop gliding (a smoothing of 0 holds
      // the delay where it is) and jump to a delay of 0 until its next Init.
      m_parameterSets(other.m_parameterSets),
      m_smoothingCoefficient(other.m_smoothingCoefficient),
      m_currentDelay(other.m_currentDelay),
      m_targetDelay(other.m_targetDelay),
      m_maxDelay(other.m_maxDelay),
      m_started(other.m_started),
      m_gainFunction(other.m_gainFunction),
      m_gainFloor(other.m_gainFloor),
      m_flooredGain(Math::TFunction<&FunctionsLibrary::Identity>::GetInstance(), &m_gainFloor,
                    Math::TBinaryFunction<&FunctionsLibrary::Max>::GetInstance(), 0),
      m_gaindBResponse(3, 0),
      m_outputCurvesDirty(kCurvesCount)
{
    LinkOutputCurves();
}

CCombFilter::~CCombFilter() {}

void CCombFilter::LinkOutputCurves()
{
    m_outputCurves.SetPointer(kCurveGain, &m_gainFunction);
    m_outputCurves.SetPointer(kCurveGaindB, &m_gaindBResponse);
    m_gaindBResponse.SetFunction(0, &m_gainFunction);
    m_gaindBResponse.SetFunction(1, &m_flooredGain);
    m_gaindBResponse.SetFunction(2, Math::TFunction<&FunctionsLibrary::TodB>::GetInstance());
}

IFilter* CCombFilter::Clone() const { return new CCombFilter(*this); }

const IConstFilterProductInfo& CCombFilter::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Comb Filter", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "",
                                         kFilterCategoryUnclassified, "");
    return info;
}

int CCombFilter::GetTailSize() const
{
    return static_cast<int>(static_cast<double>(m_integerDelay) + m_fractionalDelay);
}

const IFilter::IConstCurveInfos& CCombFilter::GetOutputCurveInfos() const
{
    // The magnitude of a comb reaches 2 at its peaks (mix +100 %).
    static const CResponseCurveTable infos(
        {{"Frequency Response (Gain)", "Gain", "", 0.0, 2.0, FunctionsLibrary::FromdB(0.0)}, GaindBResponseRow()});
    return infos.list;
}

void CCombFilter::UpdateOutputData()
{
    Functions::CCombFilterGain& gain = m_gainFunction;
    if (gain.dry != m_dryGain || gain.wet != m_wetGain || gain.delay != m_targetDelay)
    {
        gain.dry = m_dryGain;
        gain.wet = m_wetGain;
        gain.delay = m_targetDelay;
        m_outputCurvesDirty.GetItem(kCurveGain).SetDirty();
        m_outputCurvesDirty.GetItem(kCurveGaindB).SetDirty();
    }
}

void CCombFilter::ReadParams(const Containers::IConstValueVector<double>& source, int set)
{
    const CParamsView values(source);
    if (set < 0 || set >= CParameterSets::kCount || values.GetCount() < kParamsCount)
        return;
    const double sampleRate = GetSampleRate();
    CParams& params = m_parameterSets[set];
    params.frequency = sampleRate != 0.0 ? values.GetValue(kParamFreq) / sampleRate : 0.0;
    params.mix = values.GetValue(kParamMix) * 0.01;
}

namespace {

// The target delay of a frequency (in cycles per sample), or `previous` for
// a frequency of 0.
inline double TargetDelayOf(double frequency, double maxDelay, double previous)
{
    if (frequency == 0.0)
        return previous;
    // Held where both interpolation taps lie inside the lines: a frequency
    // below the parameter's range (or a negative one) must not read samples
    // the lines no longer hold.
    double delay = 1.0 / frequency;
    if (delay > maxDelay)
        delay = maxDelay;
    if (!(delay >= 0.0))
        delay = 0.0;
    return delay;
}

// One glide step of a delay towards its target.
inline double Glided(double delay, double target, double coefficient)
{
    return FlushTiny(delay + (target - delay) * coefficient);
}

// One frame of one line at `position` (the last
// written): the frame written, the delayed value read between the taps at
// its integer delay, mixed with the frame; the position written returned.
inline int LineFrame(double* data, int mask, int position, double& value, int integerDelay, double fraction,
                     double wet, double dry)
{
    position = (position + 1) & mask;
    const double x = value;
    // Written before it is read: a delay of 0 returns x itself.
    data[position] = x;
    const double a = data[(position - integerDelay) & mask];
    const double b = data[(position - integerDelay - 1) & mask];
    const double delayed = a + (b - a) * fraction;
    value = delayed * wet + x * dry;
    return position;
}

} // namespace

void CCombFilter::UpdateCoefficients()
{
    const CParams& params = m_parameterSets[0];
    m_targetDelay = TargetDelayOf(params.frequency, m_maxDelay, m_targetDelay);
    m_wetGain = params.mix;
    m_dryGain = 1.0;
}

void CCombFilter::MoveSet(CParams& target, const CParams& step)
{
    target.frequency += step.frequency;
    target.mix += step.mix;
}

void CCombFilter::AdvanceRamp(int set)
{
    if (set < 0 || set + 1 >= CParameterSets::kCount)
        return;
    MoveSet(m_parameterSets[set], m_parameterSets[set + 1]);
}

void CCombFilter::SplitDelay()
{
    m_integerDelay = static_cast<int>(m_currentDelay);
    m_fractionalDelay = m_currentDelay - static_cast<double>(m_integerDelay);
}

void CCombFilter::GlideStep()
{
    m_started = true;
    m_currentDelay = Glided(m_currentDelay, m_targetDelay, m_smoothingCoefficient);
    SplitDelay();
}

void CCombFilter::ProcessFrame(double* frame)
{
    GlideStep();

    const int integerDelay = m_integerDelay;
    const double fraction = m_fractionalDelay;
    const double wet = m_wetGain;
    const double dry = m_dryGain;
    CDelayLine* lines = m_delayLines.GetData();
    const int count = m_delayLines.GetSize();
    for (int i = 0; i < count; ++i)
    {
        CDelayLine& line = lines[i];
        line.SetPosition(LineFrame(line.GetData(), line.GetMask(), line.GetPosition(), frame[i], integerDelay, fraction,
                                   wet, dry));
    }
}

namespace {


// Whether frames of one integer delay `integerDelay` may run side by side
// from `position` on for `frames` frames: the positions they write and read
// lie in one stretch of the line, without wrapping. Their writes then come
// before their reads, as frame by frame: every frame reads only positions
// at or before its own.
inline bool InOneStretch(int position, int mask, int integerDelay, int frames)
{
    return position + frames <= mask && static_cast<unsigned>(integerDelay) <= static_cast<unsigned>(position);
}

// One channel's line over the frames of a run (values in, mixed values
// out), LineFrame's values: two frames in the lanes of a register where
// their integer delays agree and they lie in one stretch of the line.
void LineRun(CCombFilter::CDelayLine& line, double* values, int n, const int* integerDelays, const double* fractions,
             const double* wets, double dry)
{
    double* data = line.GetData();
    const int mask = line.GetMask();
    int position = line.GetPosition();
    const __m128d dryLanes = _mm_set1_pd(dry);
    int s = 0;
    while (s < n)
    {
        const int delay = integerDelays[s];
        if (s + 2 <= n && integerDelays[s + 1] == delay && InOneStretch(position, mask, delay, 2))
        {
            const __m128d x = _mm_loadu_pd(values + s);
            _mm_storeu_pd(data + position + 1, x);
            const __m128d a = _mm_loadu_pd(data + position + 1 - delay);
            const __m128d b = _mm_loadu_pd(data + position - delay);
            const __m128d delayed = _mm_add_pd(a, _mm_mul_pd(_mm_sub_pd(b, a), _mm_loadu_pd(fractions + s)));
            _mm_storeu_pd(values + s,
                          _mm_add_pd(_mm_mul_pd(delayed, _mm_loadu_pd(wets + s)), _mm_mul_pd(x, dryLanes)));
            position += 2;
            s += 2;
            continue;
        }
        position = LineFrame(data, mask, position, values[s], delay, fractions[s], wets[s], dry);
        ++s;
    }
    line.SetPosition(position);
}

} // namespace

TAVREL_BEGIN_WIDE_LANES

namespace {

// LineRun four frames at a time in the wide lanes, with the same values:
// each frame's taps gathered at its own integer delay. kStreams: the
// frames come from `in` and go to `out` (both of step 1, `out` either
// `in` itself or apart from it) through the frame loop's conversions,
// four at a time, instead of through `values`. Only where WideLanes()
// allows.
template <bool kStreams>
void LineRunWide(CCombFilter::CDelayLine& line, const float* in, float* out, double* values, int n,
                 const int* integerDelays, const double* fractions, const double* wets, double dry)
{
    double* data = line.GetData();
    const int mask = line.GetMask();
    int position = line.GetPosition();
    const __m256d dryLanes = _mm256_set1_pd(dry);
    const __m128i frames = _mm_set_epi32(3, 2, 1, 0);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i lineMask = _mm_set1_epi32(mask);
    const __m128i longest = _mm_set1_epi32(mask - 4);
    const __m256d every = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m128i exponentBits = _mm_set1_epi32(0x7F800000);
    // One frame through LineFrame, from and to the streams or values.
    const auto frame = [&](int s) {
        if constexpr (kStreams)
        {
            double value;
            FrameLoopDetail::ToFrameSample(in[s], value);
            position = LineFrame(data, mask, position, value, integerDelays[s], fractions[s], wets[s], dry);
            out[s] = FrameLoopDetail::ToOutputSample(value);
        }
        else
            position = LineFrame(data, mask, position, values[s], integerDelays[s], fractions[s], wets[s], dry);
    };
    int s = 0;
    for (; s + 4 <= n; s += 4)
    {
        // The four written positions follow each other without wrapping,
        // and no tap of a frame (each delay within [0, mask - 4]) falls on
        // a position a later frame of the four writes: the frames may be
        // written before any of them reads.
        const __m128i delays = _mm_loadu_si128(reinterpret_cast<const __m128i*>(integerDelays + s));
        const __m128i outside =
            _mm_or_si128(_mm_cmpgt_epi32(delays, longest), _mm_cmplt_epi32(delays, _mm_setzero_si128()));
        if (position + 4 > mask || _mm_movemask_epi8(outside) != 0)
        {
            for (int k = 0; k < 4; ++k)
                frame(s + k);
            continue;
        }
        __m256d x;
        if constexpr (kStreams)
        {
            // ToFrameRun's steps: NaN and infinities read 0.
            const __m128 samples = _mm_loadu_ps(in + s);
            const __m128i bits = _mm_and_si128(_mm_castps_si128(samples), exponentBits);
            x = _mm256_cvtps_pd(_mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(bits, exponentBits)), samples));
        }
        else
            x = _mm256_loadu_pd(values + s);
        _mm256_storeu_pd(data + position + 1, x);
        const __m128i written = _mm_add_epi32(_mm_set1_epi32(position + 1), frames);
        const __m128i newer = _mm_and_si128(_mm_sub_epi32(written, delays), lineMask);
        const __m128i older = _mm_and_si128(_mm_sub_epi32(_mm_sub_epi32(written, delays), one), lineMask);
        const __m256d a = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), data, newer, every, 8);
        const __m256d b = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), data, older, every, 8);
        const __m256d delayed = _mm256_add_pd(a, _mm256_mul_pd(_mm256_sub_pd(b, a), _mm256_loadu_pd(fractions + s)));
        const __m256d mixed =
            _mm256_add_pd(_mm256_mul_pd(delayed, _mm256_loadu_pd(wets + s)), _mm256_mul_pd(x, dryLanes));
        if constexpr (kStreams)
        {
            // ToOutputLanes' steps: the nearest floats, zeros and
            // subnormals as +0.
            const __m128 samples = _mm256_cvtpd_ps(mixed);
            const __m128i exponent = _mm_and_si128(_mm_castps_si128(samples), exponentBits);
            _mm_storeu_ps(out + s,
                          _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(exponent, _mm_setzero_si128())), samples));
        }
        else
            _mm256_storeu_pd(values + s, mixed);
        position += 4;
    }
    for (; s < n; ++s)
        frame(s);
    line.SetPosition(position);
}

} // namespace

TAVREL_END_WIDE_LANES

bool CCombFilter::ProcessRuns(const CProcessingBlock& block)
{
    const int count = m_delayLines.GetSize();
    if (m_state.GetInputsCount() != count || m_state.GetOutputsCount() != count || count > CRunCursors::kMaxStreams)
        return false;
    // Channel after channel within a run: an output may share memory with
    // its own channel's input only. Direct channels where the block's
    // layout is theirs (the same pointers), else the run cursors.
    CDirectChannels direct;
    if (count <= CDirectChannels::kMaxChannels && direct.Map(block, count))
    {
        ProcessRunsOf(direct, block);
        return true;
    }
    CRunCursors cursors;
    if (!cursors.Map(block, count, count, true))
        return false;
    ProcessRunsOf(cursors, block);
    return true;
}

template <class TChannels>
void CCombFilter::ProcessRunsOf(const TChannels& cursors, const CProcessingBlock& block)
{
    constexpr int kRun = kRunFrames;
    const int count = m_delayLines.GetSize();
    // The frame loop's steps: block-start values and the increments, the
    // frames (each followed by the ramp's step and update), the exact end
    // values.
    TRampSteps<CCombFilter> steps(*this, block.propertiesVariations);
    const bool ramps = steps.GetOrders() > 0;

    alignas(16) double values[kRun];
    alignas(16) int integerDelays[kRun];
    alignas(16) double fractions[kRun];
    alignas(16) double wets[kRun];
    CDelayLine* lines = m_delayLines.GetData();
    const int samplesCount = block.samplesCount;
    const bool wide = Lanes::WideLanes();
    // GlideStep, UpdateCoefficients and the ramp's steps on copies that
    // stay in registers for the block, handed back before Finish.
    double currentDelay = m_currentDelay;
    double targetDelay = m_targetDelay;
    double wet = m_wetGain;
    // UpdateCoefficients keeps the dry gain at 1: it is every frame's.
    const double dry = m_dryGain;
    const double smoothing = m_smoothingCoefficient;
    const double maxDelay = m_maxDelay;
    CParams current = m_parameterSets[0];
    CParams first = m_parameterSets[1];
    const CParams second = m_parameterSets[2];
    for (int offset = 0; offset < samplesCount; offset += kRun)
    {
        const int n = samplesCount - offset < kRun ? samplesCount - offset : kRun;
        // Each frame glides towards the target in force and mixes by the
        // wet gain in force; the ramp's step after each frame but the
        // block's last gives the next frame its target and mix. Then each
        // channel's line over the run.
        const int moves = !ramps ? 0 : offset + n < samplesCount ? n : n - 1;
        const auto glide = [&](int s) {
            currentDelay = Glided(currentDelay, targetDelay, smoothing);
            const int whole = static_cast<int>(currentDelay);
            integerDelays[s] = whole;
            fractions[s] = currentDelay - static_cast<double>(whole);
            wets[s] = wet;
        };
        int s = 0;
        for (; s < moves; ++s)
        {
            glide(s);
            steps.Advance(current, first, second, MoveSet);
            targetDelay = TargetDelayOf(current.frequency, maxDelay, targetDelay);
            wet = current.mix;
        }
        for (; s < n; ++s)
            glide(s);
        for (int c = 0; c < count; ++c)
        {
            const float* in = cursors.Input(c, offset);
            float* out = cursors.Output(c, offset);
            const std::ptrdiff_t stride = cursors.OutputStride(c);
            // Contiguous streams, the output in place or apart from the
            // input, go straight through the wide lanes.
            const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(in);
            const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(out);
            const std::uintptr_t bytes = static_cast<std::uintptr_t>(n) * sizeof(float);
            const bool apart = from == to || from + bytes <= to || to + bytes <= from;
            if (wide && cursors.InputStride(c) == 1 && stride == 1 && apart)
            {
                LineRunWide<true>(lines[c], in, out, values, n, integerDelays, fractions, wets, dry);
                continue;
            }
            FrameLoopDetail::ToFrameRun(in, cursors.InputStride(c), values, n);
            if (wide)
                LineRunWide<false>(lines[c], nullptr, nullptr, values, n, integerDelays, fractions, wets, dry);
            else
                LineRun(lines[c], values, n, integerDelays, fractions, wets, dry);
            int s = 0;
            for (; s + 2 <= n; s += 2)
                FrameLoopDetail::StoreOutputLanes(FrameLoopDetail::ToOutputLanes(_mm_load_pd(values + s)),
                                                  out + s * stride, stride);
            for (; s < n; ++s)
                out[s * stride] = FrameLoopDetail::ToOutputSample(values[s]);
        }
    }
    if (samplesCount > 0)
    {
        m_started = true;
        m_currentDelay = currentDelay;
        SplitDelay();
        m_targetDelay = targetDelay;
        m_wetGain = wet;
        m_dryGain = dry;
        m_parameterSets[0] = current;
        m_parameterSets[1] = first;
    }

    steps.Finish();
}

void CCombFilter::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    ReadParams(values, 0);
    UpdateCoefficients();
    if (!m_started)
    {
        m_currentDelay = m_targetDelay;
        SplitDelay();
    }
}

void CCombFilter::OnInit(const CAudioInitSettings&)
{
    const double sampleRate = GetSampleRate();
    const int inputs = GetInputsCount();
    const int outputs = GetOutputsCount();
    m_state.SetChannelsCount(inputs, outputs);

    // Exactly one line per processed channel: kept lines keep their
    // contents, new ones are default lines, dropped ones are released.
    const int count = inputs < outputs ? inputs : outputs;
    if (count != m_delayLines.GetSize() || count != m_delayLines.GetCapacity())
    {
        Core::Array<CDelayLine> lines(count > 0 ? count : 0, m_delayLines.GetClearOnGrow());
        const int kept = count < m_delayLines.GetSize() ? count : m_delayLines.GetSize();
        for (int i = 0; i < kept; ++i)
            lines[i] = m_delayLines[i];
        m_delayLines = lines;
    }

    // 50 ms of samples, to the nearest integer; the line also holds the
    // interpolation's second tap one sample further back, so it has room
    // for n + 2 samples (a power of two, at least 2). Above the highest
    // supported rate the lines stay at that rate's size and the longest
    // delay is held to what they hold.
    const int n = static_cast<int>(BufferSizingRate(sampleRate) * kMaxDelaySeconds + 0.5);
    const int size = CDelayLine::RoundSize(n + 2);
    for (int i = 0; i < m_delayLines.GetSize(); ++i)
        m_delayLines[i].SetCount(size);
    m_maxDelay = static_cast<double>(size - 2);
    if (m_targetDelay > m_maxDelay)
        m_targetDelay = m_maxDelay;

    m_gainFunction.invSampleRate = sampleRate != 0.0 ? 1.0 / sampleRate : 0.0;
    // 90 % of a step in 50 ms; at a rate of 0 the delay follows at once.
    m_smoothingCoefficient = sampleRate != 0.0 ? 1.0 - std::exp(kLn10 / (sampleRate * -kMaxDelaySeconds)) : 1.0;
}

void CCombFilter::OnReset()
{
    for (int i = 0; i < m_delayLines.GetSize(); ++i)
        m_delayLines[i].Fill(0.0);
    m_currentDelay = m_targetDelay;
    SplitDelay();
    m_started = false;
}

void CCombFilter::DoProcess(const CProcessingBlock& block)
{
    if (!ProcessRuns(block))
        m_state.ProcessBlock(*this, *this, block);
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

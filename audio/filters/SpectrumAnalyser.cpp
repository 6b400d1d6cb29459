/*
 * Runs spectrum analysis on the input, with one engine per channel or a single engine fed with the
 * channels' average. UpdateParams turns the seven values into a transform size, a frame count and
 * rates per sample, and gives them to each engine. AnalyzeInput then feeds samples to the engines,
 * UpdateDisplayData has them refresh their curves and records which changed, and UpdateOutputData
 * copies the changed curves into the published functions and marks them dirty. The curve list
 * holds pointers to those functions, so it has to be linked again whenever the object is copied.
 */
#include "audio/filters/SpectrumAnalyser.h"

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/PropertiesVariations.h"
#include "datamodel/objects/DescriptionCollections.h"
#include "math/FunctionsLibrary.h"
#include "math/RandomGenerator.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamInfoCollection;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

// 1 / 44100: "Precision" is counted in transform sizes at 44.1 kHz.
const double kInverseReferenceRate = 0.000022675736961451248;

// The seven input descriptions, shared by every analyser and kept until exit.
struct CAnalyzerParamInfos
{
    // The list is filled by enumerator, so an entry's position is also the index at which
    // UpdateParams reads its value.
    CAnalyzerParamInfos() : list(CSpectrumAnalyzer::kParamsCount)
    {
        auto& s = list.GetStorage();
        s[CSpectrumAnalyzer::kPrecision] = CParamInfo(kParamTypeInteger, 1.0, 10.0, 7.0, "Precision", "",
                                                      "Precision of the audio to frequencies transform.");
        s[CSpectrumAnalyzer::kSpeed] = CParamInfo(kParamTypeReal, 0.0, 200.0, 100.0, "Speed", "%", "");
        s[CSpectrumAnalyzer::kAttack] = CParamInfo(kParamTypeReal, 0.0, 5000.0, 0.0, "Attack", "ms", "");
        s[CSpectrumAnalyzer::kRelease] = CParamInfo(kParamTypeReal, 0.0, 5000.0, 300.0, "Release", "ms", "");
        s[CSpectrumAnalyzer::kPeakReset] = CParamInfo(kParamTypeReal, 0.0, 60.0, 0.0, "Peak Reset", "dB/s", "");
        s[CSpectrumAnalyzer::kAbsThreshold] =
            CParamInfo(kParamTypeReal, -120.0, 0.0, -120.0, "Abs Threshold", "dB", "");
        s[CSpectrumAnalyzer::kRelThreshold] = CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Rel Threshold", "%", "");
    }

    CParamInfoCollection list;
};

// The list is built on the first call, and the reference stays valid because the static object is
// never replaced.
const CParamInfoCollection& GetAnalyzerParamInfos()
{
    static const CAnalyzerParamInfos infos;
    return infos.list;
}

// Gives a published curve the size and axis of its engine's curve where the
// engine's own tables change (Init, a parameter update), so that publication
// on the audio thread only copies samples into storage that is already there.
void MatchPublishedCurve(const CSpectrumAnalyzer::CCurveFunction& source,
                         CSpectrumAnalyzer::CCurveFunction& destination)
{
    const CSpectrumAnalyzer::CCurveFunction::TableType& from = source.GetTable();
    CSpectrumAnalyzer::CCurveFunction::TableType& to = destination.GetTable();
    // Only count and scale decide whether the table is assigned. A table that agrees in both may
    // still differ in minimum or maximum, which CopyCurve rewrites at each publication.
    if (to.GetCount() != from.GetCount() || to.GetScale() != from.GetScale())
        to = from;
}

CParamInfo GainAxis(double minGain)
{
    return CParamInfo(kParamTypeReal, minGain, 0.0, minGain, "Gain", "dB", "");
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CSpectrumAnalyzer::CSpectrumAnalyzer(const CSettings& settings)
    : CBaseCoreDSPFilter(),
      m_processInfo(settings.channels > 0 ? settings.channels : 0, 0, nullptr, nullptr),
      m_curves(kCurvesPerChannel * (settings.channels > 0 ? settings.channels : 0)),
      m_curvesDirty(kCurvesPerChannel * (settings.channels > 0 ? settings.channels : 0)),
      m_instantFunctions(settings.channels > 0 ? settings.channels : 0),
      m_maxFunctions(settings.channels > 0 ? settings.channels : 0),
      m_changed(settings.channels > 0 ? settings.channels : 0),
      m_minFrequency(settings.minFrequency),
      m_maxFrequency(settings.maxFrequency),
      m_minGain(settings.minGain),
      m_monoSum(settings.monoSum && settings.channels != 1),
      m_averagingFactor(0.0f),
      m_randomPhase(settings.phase < 0.0),
      m_phase(settings.phase < 1.0 ? settings.phase : 1.0)
{
    // The size of m_changed is the channel count from the settings, with negatives taken as 0. It
    // stays the limit for publication even if Init later creates more engines.
    const int channels = m_changed.GetSize();
    for (int c = 0; c < channels; ++c)
        m_changed[c] = false;

    // One engine serves all channels here. The read arrays get their size now so that AnalyzeInput
    // only fills them. The factor is 1 over the channel count, 0.5 for two channels, and stays 0
    // when there are none, which avoids a division by zero.
    if (m_monoSum)
    {
        m_engines.resize(1);
        m_readPositions.SetSize(channels);
        m_readData.SetSize(channels);
        m_readStrides.SetSize(channels);
        if (channels > 0)
            m_averagingFactor = 1.0f / static_cast<float>(channels);
    }
    else
        m_engines.resize(static_cast<size_t>(channels));
    for (CEnginePointer& engine : m_engines)
    {
        engine.reset(new CEngine());
        // A negative phase, which asks for a random one, is only provisional here: LinkAndPrepare
        // replaces it before the constructor ends.
        engine->SetPhase(m_phase);
    }

    SetInputParamInfos(GetAnalyzerParamInfos());
    BuildCurveInfos(channels);
    // This comes last because it takes addresses in the function arrays and configures the
    // engines, which must exist by then.
    LinkAndPrepare();
}

// Engines are copied by value into new objects, so both analysers run independently. The curve
// list is only given its size: its pointers must lead to this object's functions, not the other's,
// and LinkAndPrepare sets them. The copied read pointers are never used as they stand, since
// AnalyzeInput refills them before reading.
CSpectrumAnalyzer::CSpectrumAnalyzer(const CSpectrumAnalyzer& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      m_processInfo(other.m_processInfo),
      m_curves(other.m_curves.GetCount()),
      m_curvesDirty(other.m_curvesDirty.GetCount()),
      m_instantFunctions(other.m_instantFunctions),
      m_maxFunctions(other.m_maxFunctions),
      m_changed(other.m_changed),
      m_minFrequency(other.m_minFrequency),
      m_maxFrequency(other.m_maxFrequency),
      m_minGain(other.m_minGain),
      m_monoSum(other.m_monoSum),
      m_readPositions(other.m_readPositions),
      m_readData(other.m_readData),
      m_readStrides(other.m_readStrides),
      m_averagingFactor(other.m_averagingFactor),
      m_randomPhase(other.m_randomPhase),
      m_phase(other.m_phase)
{
    m_engines.reserve(other.m_engines.size());
    for (const CEnginePointer& engine : other.m_engines)
        m_engines.emplace_back(new CEngine(*engine));
    // Pending flags are carried over one by one, so a curve not yet collected from the source
    // still counts as new in the copy.
    for (int i = 0; i < m_curvesDirty.GetCount(); ++i)
    {
        if (other.m_curvesDirty.GetItem(i).IsDirty())
            m_curvesDirty.GetItem(i).SetDirty();
    }
    LinkAndPrepare();
}

CSpectrumAnalyzer::~CSpectrumAnalyzer() {}

// The descriptions are laid out like the curve list, at kCurvesPerChannel * channel + curve, so
// the templates must stand in the order of kInstantCurve and kMaxCurve.
void CSpectrumAnalyzer::BuildCurveInfos(int channels)
{
    const CParamInfo instantAxis(kParamTypeReal, m_minFrequency, m_maxFrequency, m_minFrequency, "Frequency", "Hz",
                                 "");
    // The max spectrum's axis is fixed, whatever the settings say.
    const CParamInfo maxAxis(kParamTypeReal, 10.0, 22000.0, 10.0, "Frequency", "Hz", "");
    const CParamInfo gainAxis = GainAxis(m_minGain);
    const CCurveInfo templates[kCurvesPerChannel] = {CCurveInfo("Instant Spectrum", "", instantAxis, gainAxis),
                                                     CCurveInfo("Max Spectrum", "", maxAxis, gainAxis)};

    CCurveInfos& list = m_outputCurveInfos;
    list.GetStorage().SetSize(kCurvesPerChannel * channels, true);
    for (int c = 0; c < channels; ++c)
    {
        for (int t = 0; t < kCurvesPerChannel; ++t)
        {
            CCurveInfo& info = list.GetStorage()[kCurvesPerChannel * c + t];
            info = templates[t];
            // Names are numbered from 1 only where there are several channels: two channels give
            // "Instant Spectrum(1)" and "Instant Spectrum(2)", a single one keeps the plain name.
            if (channels > 1)
            {
                const char* name = templates[t].GetName();
                char text[256];
                std::snprintf(text, sizeof(text), "%s(%d)", name != nullptr ? name : "", c + 1);
                info.SetName(text);
            }
        }
    }
}

void CSpectrumAnalyzer::PrepareEngine(CEngine& engine) const
{
    engine.SetReleaseMemory(false);
    engine.SetFloor(kEngineFloor);
}

void CSpectrumAnalyzer::LinkAndPrepare()
{
    const int channels = m_changed.GetSize();
    const int engines = GetEnginesCount();
    for (int c = 0; c < channels; ++c)
    {
        // With the mono sum there is one engine, so every channel's entries point at function 0
        // and one copy serves them all.
        const int source = c < engines ? c : 0;
        m_curves.Set(kCurvesPerChannel * c + kInstantCurve, &m_instantFunctions[source]);
        m_curves.Set(kCurvesPerChannel * c + kMaxCurve, &m_maxFunctions[source]);
    }

    // A single draw is shared by all engines, which keeps the channels' frames aligned with each
    // other. Since the copy constructor also comes through here, each clone of a random-phase
    // analyser draws its own offset. The result is kept in m_phase for engines that OnInit adds
    // later.
    if (m_randomPhase)
    {
        Math::CMersenneTwister generator;
        generator.Seed();
        float u = generator.UniformFloat(0.0f, 1.0f);
        // The draw may round up to the end of the range; the offset stays
        // inside one frame.
        if (!(u < 1.0f))
            u = 0.0f;
        m_phase = u;
        for (CEnginePointer& engine : m_engines)
            engine->SetPhase(m_phase);
    }
    for (CEnginePointer& engine : m_engines)
        PrepareEngine(*engine);
}

IFilter* CSpectrumAnalyzer::Clone() const { return new CSpectrumAnalyzer(*this); }

const IConstFilterProductInfo& CSpectrumAnalyzer::GetProductInfo() const
{
    static const CFilterProductInfo info("Orvane Audio", "Spectrum Analyzer", "1.0",
                                         "Copyright (c) Orvane Audio. All rights reserved.", "Spectrum Analyzer",
                                         kFilterCategoryUnclassified, "");
    return info;
}

int CSpectrumAnalyzer::GetTailSize() const
{
    // UpdateParams gives every engine the same parameters, so the first one answers for all.
    if (m_engines.empty())
        return 0;
    return m_engines[0]->GetTailSize();
}

// ---------------------------------------------------------------------------
// Parameters

int CSpectrumAnalyzer::ComputeFrameSize(double sampleRate, double precision)
{
    // The parameter's own range; a value outside it would overflow the size.
    if (!(precision >= 1.0))
        precision = 1.0;
    if (precision > 10.0)
        precision = 10.0;
    // The clamped precision gives exponents 5 to 14, that is 32 to 16384 samples at 44.1 kHz. A
    // fraction is dropped, so 7.9 counts as 7, and a value that is not a number has become 1
    // through the negated comparison above.
    const int exponent = static_cast<int>(precision) + 4;
    // Frames stay within what the highest supported rate needs.
    double scaled = BufferSizingRate(sampleRate) * kInverseReferenceRate * std::ldexp(1.0, exponent) + 0.5;
    // Held where the power of two above it still fits an int.
    if (!(scaled >= 0.0))
        scaled = 0.0;
    if (scaled > 1073741824.0)
        scaled = 1073741824.0;
    // The 0.5 added above makes this cast round to nearest. With a sizing rate of 48000 and
    // precision 7, 2048 * 48000 / 44100 is about 2229.1, so target is 2229.
    const int target = static_cast<int>(scaled);

    // c: target when it is a power of two of at least 2, else the next power
    // of two above it (1 for 0, 2 for 1).
    int c = 1;
    if (target >= 2 && (target & (target - 1)) == 0)
        c = target;
    else
        while (c <= target)
            c <<= 1;
    // Picks the nearer of c and c / 2 by comparing with the point halfway between them. For target
    // 2229, c is 4096 and the halfway point 3072, so the size is 2048; a target of 3500 would give
    // 4096. A target exactly halfway goes down.
    int n = target > (c + c / 2) / 2 ? c : c / 2;
    // The real transform needs at least two samples (rates below about
    // 2 kHz at the lowest precision).
    if (n < 2)
        n = 2;
    return n;
}

int CSpectrumAnalyzer::ComputeFramesCount(double sampleRate, int frameSize, double speed)
{
    if (!(sampleRate > 0.0))
        return 1;
    // The number of frame starts that fall within one frame length at 1 + 0.095 * speed starts a
    // second, which is 1 a second at speed 0 and 20 at speed 200. For 16384 samples at 44.1 kHz
    // and speed 100 this is about 3.9, rounded to 4 below; for 2048 samples it is about 0.49, and
    // the result is 1.
    const double t = frameSize * (1.0 + 0.095 * speed) / sampleRate;
    if (!(t >= 1.0))
        return 1;
    // More frames than samples would start several frames at the same
    // sample.
    const double frames = t + 0.5 < static_cast<double>(frameSize) ? t + 0.5 : static_cast<double>(frameSize);
    return static_cast<int>(frames);
}

void CSpectrumAnalyzer::UpdateParams(const Containers::IConstValueVector<double>& values)
{
    const double sr = GetSampleRate();
    // Without a sample rate the times cannot be converted to samples, and a short vector would be
    // read past its end. In both cases the engines keep their present settings.
    if (sr == 0.0 || values.GetCount() < kParamsCount)
        return;

    const int n = ComputeFrameSize(sr, values.GetValue(kPrecision));
    // Milliseconds become samples: a release of 300 ms at 44.1 kHz is 13230.
    const double attack = values.GetValue(kAttack) * 0.001 * sr;
    const double release = values.GetValue(kRelease) * 0.001 * sr;
    // Decibels per second become decibels per sample; 0 leaves the peaks without decay.
    const double decay = values.GetValue(kPeakReset) / sr;
    // The frame count depends on the transform size, so n has to be computed first.
    const int frames = ComputeFramesCount(sr, n, values.GetValue(kSpeed));
    // Doubling the decibels squares the ratio, so the engine gets the threshold on a
    // squared-magnitude scale: -60 dB is converted as -120.
    const double absThreshold = Math::FunctionsLibrary::FromdB(2.0 * values.GetValue(kAbsThreshold));
    const double relThreshold = values.GetValue(kRelThreshold) * 0.01;

    for (CEnginePointer& engine : m_engines)
    {
        engine->SetParameters(sr, n, attack, release, frames, kEngineMaxFrequency);
        engine->SetAbsThreshold(absThreshold);
        engine->SetRelThreshold(relThreshold);
        engine->SetPeakDecay(decay);
    }
    // This must follow SetParameters, which may have changed the size or axis of the engines'
    // curves.
    const int published = PublishedChannels();
    for (int i = 0; i < published; ++i)
    {
        const CEngine& engine = *m_engines[static_cast<size_t>(i)];
        MatchPublishedCurve(engine.GetInstantSpectrum(), m_instantFunctions[i]);
        MatchPublishedCurve(engine.GetMaxSpectrum(), m_maxFunctions[i]);
    }
}

// ---------------------------------------------------------------------------
// Life cycle

void CSpectrumAnalyzer::OnInit(const CAudioInitSettings&)
{
    // The mono sum keeps its one engine whatever the input count; only per-channel analysis
    // follows the configuration.
    if (!m_monoSum)
    {
        const int inputs = GetInputsCount() > 0 ? GetInputsCount() : 0;
        const size_t count = static_cast<size_t>(inputs);
        const size_t old = m_engines.size();
        // Shrinking destroys the surplus engines. Growing adds null pointers, which the loop below
        // has to fill before anything goes through the list.
        m_engines.resize(count);
        // Engines added here start like the ones made at construction, so
        // every channel shows the same floor and frame offset.
        for (size_t i = old; i < count; ++i)
        {
            m_engines[i].reset(new CEngine());
            m_engines[i]->SetPhase(m_phase);
            PrepareEngine(*m_engines[i]);
        }
    }
    const int published = PublishedChannels();
    for (int i = 0; i < published; ++i)
    {
        const CEngine& engine = *m_engines[static_cast<size_t>(i)];
        MatchPublishedCurve(engine.GetInstantSpectrum(), m_instantFunctions[i]);
        MatchPublishedCurve(engine.GetMaxSpectrum(), m_maxFunctions[i]);
    }
}

// Only the engines are cleared. The published curves, their dirty flags and m_changed stay as they
// are.
void CSpectrumAnalyzer::OnReset()
{
    for (CEnginePointer& engine : m_engines)
        engine->Reset();
}

// All engines move by the same count, so the channels stay in step over the silence.
void CSpectrumAnalyzer::SkipSilence(int samplesCount)
{
    for (CEnginePointer& engine : m_engines)
        engine->SkipSamples(samplesCount);
}

// ---------------------------------------------------------------------------
// Bypass

bool CSpectrumAnalyzer::ProcessSilentInput(const CProcessingBlock& block)
{
    if (!IsBypassed())
        return CBaseCoreDSPFilter::ProcessSilentInput(block);
    // While bypassed the engines are left alone, but the block's property changes are still
    // applied in order, so that the settings are those of the block's end when the next one
    // starts.
    if (block.propertiesVariations != nullptr)
    {
        SetProperties(block.propertiesVariations->GetStartProperties());
        SetProperties(block.propertiesVariations->GetEndProperties());
    }
    if (block.outputs != nullptr)
        ZeroStreams(*block.outputs);
    return false;
}

bool CSpectrumAnalyzer::SkipDiscardedSilence(int samplesCount)
{
    // Under bypass the silence is dropped without advancing the engines; SetBypass makes up for
    // that by resetting them when bypass ends.
    if (!IsBypassed())
        return CBaseCoreDSPFilter::SkipDiscardedSilence(samplesCount);
    return true;
}

void CSpectrumAnalyzer::SetBypass(bool bypass)
{
    // The engines have missed samples during bypass, and their old content would otherwise be
    // joined to audio that does not follow it. The test must come before the base call, which
    // changes what IsBypassed returns. Setting the same state again resets nothing.
    if (IsBypassed() && !bypass)
        OnReset();
    CBaseCoreDSPFilter::SetBypass(bypass);
}

// ---------------------------------------------------------------------------
// Analysis

void CSpectrumAnalyzer::AnalyzeInput(const IAudioStreams& inputs, IAudioStreams&, int samplesCount,
                                     const IConstFilterPropertiesVariations* variations)
{
    const int engines = GetEnginesCount();
    // Engine c reads input c, so a shorter list would be read past its end. The mono sum needs no
    // such test because it takes as many channels as there are.
    if (!m_monoSum && inputs.GetCount() < engines)
        return;

    // The whole block is analysed under the start settings; the end settings are applied after the
    // last sample and hold from the next block on.
    if (variations != nullptr)
        SetProperties(variations->GetStartProperties());

    if (m_monoSum)
    {
        if (engines > 0)
        {
            // If the block brings fewer channels than the settings, the factor does not change, so
            // the absent ones count as silence: two inputs of four are summed and multiplied by
            // 0.25.
            const int channels =
                m_readPositions.GetSize() < inputs.GetCount() ? m_readPositions.GetSize() : inputs.GetCount();
            // The streams are looked up once per block, not per sample.
            const float** data = m_readData.GetData();
            int* strides = m_readStrides.GetData();
            for (int c = 0; c < channels; ++c)
            {
                const IAudioStream& stream = inputs.GetItem(c);
                data[c] = stream.GetData();
                strides[c] = stream.GetStride();
            }
            CEngine& engine = *m_engines[0];
            // The sums go to the engine a chunk at a time, so that it takes
            // runs of samples instead of one call per sample. Each chunk's
            // sums take the channels one after the other, in channel order
            // from 0 as a sample's own sum would, four samples at a time
            // where a stream is contiguous.
            const int kChunk = 256;
            // The aligned loads and stores on this buffer need the 16-byte alignment. The streams
            // promise none, so they are read with unaligned loads.
            alignas(16) float sums[kChunk];
            // Every channel with contiguous data: each chunk's sums in one
            // pass, the same additions from 0 in channel order.
            bool contiguous = channels > 0;
            // One silent or strided channel sends the whole block down the general path below. So
            // does an empty channel list, which feeds zeros and still moves the engine on by the
            // block's length.
            for (int c = 0; c < channels; ++c)
                contiguous = contiguous && data[c] != nullptr && strides[c] == 1;
            for (int start = 0; start < samplesCount; start += kChunk)
            {
                // The last chunk may be shorter: 600 samples are taken as 256, 256 and 88.
                const int length = samplesCount - start < kChunk ? samplesCount - start : kChunk;
                if (contiguous)
                {
                    const __m128 factor = _mm_set1_ps(m_averagingFactor);
                    int i = 0;
                    if (channels == 2)
                        for (; i + 4 <= length; i += 4)
                        {
                            // Starting from zero looks redundant but keeps the additions identical
                            // to the general loop's: 0 + (-0) is +0, where taking the first
                            // channel directly would keep the negative zero.
                            const __m128 first = _mm_add_ps(_mm_setzero_ps(), _mm_loadu_ps(data[0] + start + i));
                            const __m128 sum = _mm_add_ps(first, _mm_loadu_ps(data[1] + start + i));
                            _mm_store_ps(sums + i, _mm_mul_ps(sum, factor));
                        }
                    // Continues at the i the stereo loop has reached, so with two channels fewer
                    // than four samples remain and this loop does nothing.
                    for (; i + 4 <= length; i += 4)
                    {
                        __m128 sum = _mm_setzero_ps();
                        for (int c = 0; c < channels; ++c)
                            sum = _mm_add_ps(sum, _mm_loadu_ps(data[c] + start + i));
                        _mm_store_ps(sums + i, _mm_mul_ps(sum, factor));
                    }
                    // The up to three samples left over are summed in the same channel order and
                    // scaled in the same way as the lanes.
                    for (; i < length; ++i)
                    {
                        float sum = 0.0f;
                        for (int c = 0; c < channels; ++c)
                            sum += data[c][start + i];
                        sums[i] = sum * m_averagingFactor;
                    }
                    engine.AddSamples(sums, 1, length);
                    continue;
                }
                // The buffer is reused for every chunk and the channels are added into it, so it
                // has to be cleared each time.
                for (int i = 0; i < length; ++i)
                    sums[i] = 0.0f;
                for (int c = 0; c < channels; ++c)
                {
                    // A null pointer stands for a silent stream. It adds nothing, but is still
                    // counted in the average through the factor.
                    if (data[c] == nullptr)
                        continue;
                    // The offset is widened before the multiplication so that a large start times
                    // the stride cannot overflow an int. With stride 2 the second chunk begins at
                    // offset 512.
                    const float* samples = data[c] + static_cast<std::ptrdiff_t>(start) * strides[c];
                    const int stride = strides[c];
                    int i = 0;
                    if (stride == 1)
                        for (; i + 4 <= length; i += 4)
                            _mm_store_ps(sums + i, _mm_add_ps(_mm_load_ps(sums + i), _mm_loadu_ps(samples + i)));
                    for (; i < length; ++i)
                        sums[i] += samples[static_cast<std::ptrdiff_t>(i) * stride];
                }
                // Scaling waits until all channels are in, so each sample is multiplied once, as
                // in the contiguous path.
                const __m128 factor = _mm_set1_ps(m_averagingFactor);
                int i = 0;
                for (; i + 4 <= length; i += 4)
                    _mm_store_ps(sums + i, _mm_mul_ps(_mm_load_ps(sums + i), factor));
                for (; i < length; ++i)
                    sums[i] *= m_averagingFactor;
                engine.AddSamples(sums, 1, length);
            }
        }
    }
    else
    {
        for (int c = 0; c < engines; ++c)
        {
            const IAudioStream& stream = inputs.GetItem(c);
            const float* data = stream.GetData();
            CEngine& engine = *m_engines[static_cast<size_t>(c)];
            // A silent channel's engine must still take its samples, or its frames would fall
            // behind those of the other channels.
            if (data == nullptr)
            {
                // Silence: one zero cell read samplesCount times.
                static const float zero = 0.0f;
                engine.AddSamples(&zero, 0, samplesCount);
                continue;
            }
            engine.AddSamples(data, stream.GetStride(), samplesCount);
        }
    }

    if (variations != nullptr)
        SetProperties(variations->GetEndProperties());
}

// ---------------------------------------------------------------------------
// Publication

int CSpectrumAnalyzer::PublishedChannels() const
{
    // The smaller of the engines and the channels of the settings, so an index below it is valid
    // in both. Six channels with the mono sum give 1; settings for two channels with an Init of
    // six inputs give 2.
    const int engines = GetEnginesCount();
    return engines < m_changed.GetSize() ? engines : m_changed.GetSize();
}

void CSpectrumAnalyzer::UpdateDisplayData()
{
    // Engines beyond the published channels (an Init wider than the
    // settings) have nowhere to publish and are left alone.
    const int count = PublishedChannels();
    // UpdateCurves has to stand first in the "or": the other way round, a change still waiting to
    // be published would keep it from being called. The old flag is kept, so a change is not lost
    // if several updates come before one publication.
    for (int i = 0; i < count; ++i)
        m_changed[i] = m_engines[static_cast<size_t>(i)]->UpdateCurves() || m_changed[i];
}

void CSpectrumAnalyzer::CopyCurve(const CCurveFunction& source, CCurveFunction& destination)
{
    typedef CCurveFunction::TableType CTable;
    const CTable& from = source.GetTable();
    CTable& to = destination.GetTable();
    const int count = from.GetCount();
    // MatchPublishedCurve has normally set the count already, so the storage is resized only if
    // the two have come to differ.
    if (to.GetCount() != count)
        to.SetCount(count);
    // The table stores kGuardCount further entries after its counted values, and these must be
    // copied too, or they would still belong to the previous curve.
    const int stored = count + CTable::kGuardCount;
    std::memcpy(to.GetValues(), from.GetValues(), sizeof(double) * static_cast<size_t>(stored));
    to.SetMin(from.GetMin());
    to.SetMax(from.GetMax());
    // The scale follows min and max except over an empty range, where the
    // table keeps its old one: only then is a full copy needed.
    if (to.GetScale() != from.GetScale())
        to = from;
}

void CSpectrumAnalyzer::UpdateOutputData()
{
    const int count = PublishedChannels();
    for (int i = 0; i < count; ++i)
    {
        // An unchanged channel is neither copied nor marked, so its readers do not redraw the same
        // curve.
        if (!m_changed[i])
            continue;
        m_changed[i] = false;
        const CEngine& engine = *m_engines[static_cast<size_t>(i)];
        CopyCurve(engine.GetInstantSpectrum(), m_instantFunctions[i]);
        CopyCurve(engine.GetMaxSpectrum(), m_maxFunctions[i]);
        // The flags go up only after both curves have been copied in full.
        m_curvesDirty.GetItem(kCurvesPerChannel * i + kInstantCurve).SetDirty();
        m_curvesDirty.GetItem(kCurvesPerChannel * i + kMaxCurve).SetDirty();
    }

    // The loop above has marked channel 0 alone, while the other channels' entries point at the
    // same functions and have flags of their own. The size test keeps an analyser without channels
    // from reading flags that do not exist.
    if (m_monoSum && m_curvesDirty.GetCount() >= kCurvesPerChannel)
    {
        // Every channel shows the one engine's curves.
        const bool instant = m_curvesDirty.GetItem(kInstantCurve).IsDirty();
        const bool peak = m_curvesDirty.GetItem(kMaxCurve).IsDirty();
        const int channels = m_changed.GetSize();
        // Starts at 1 because channel 0 is the source of the flags. A flag of channel 0 still
        // standing from an earlier call is passed on as well.
        for (int c = 1; c < channels; ++c)
        {
            if (instant)
                m_curvesDirty.GetItem(kCurvesPerChannel * c + kInstantCurve).SetDirty();
            if (peak)
                m_curvesDirty.GetItem(kCurvesPerChannel * c + kMaxCurve).SetDirty();
        }
    }
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Tavrel

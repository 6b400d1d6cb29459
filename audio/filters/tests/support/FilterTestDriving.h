#pragma once

// Driving a filter the way the plug-in core does, for the filter tests:
// plain float buffers as streams, parameter values, and block-by-block ramps.

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/Filter.h"
#include "audio/dsp/LaneWidth.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/ParamValueVectors.h"
#include "audio/dsp/PropertiesVariations.h"
#include "audio/dsp/RoutingTable.h"

namespace FilterTesting {

using Tavrel::Audio::DSP::CAudioInitSettings;
using Tavrel::Audio::DSP::CAudioStreams;
using Tavrel::Audio::DSP::CFilterProperties;
using Tavrel::Audio::DSP::CFilterPropertiesVariations;
using Tavrel::Audio::DSP::CProcessingBlock;
using Tavrel::Audio::DSP::IConstFilterPropertiesVariations;
using Tavrel::Audio::DSP::IFilter;

// Input and output streams of `channels` x `samples` floats.
struct CBuffers
{
    CBuffers(int channels, int samples)
        : in(channels, std::vector<float>(samples, 0.0f)), out(channels, std::vector<float>(samples, 0.0f)),
          inputs(channels), outputs(channels)
    {
        for (int c = 0; c < channels; ++c)
        {
            inputs.GetStream(c).SetBuffer(in[c].data(), samples, 1);
            outputs.GetStream(c).SetBuffer(out[c].data(), samples, 1);
        }
    }

    CProcessingBlock Block(int samples, const IConstFilterPropertiesVariations* variations = nullptr)
    {
        CProcessingBlock block;
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.samplesCount = samples;
        block.propertiesVariations = variations;
        return block;
    }

    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    CAudioStreams inputs;
    CAudioStreams outputs;
};

// A block's lists as a chain hands them to its members: routing tables of
// the same streams, resolved when Route fills them and carried by the block
// (one table for both when the block works in place).
class CRoutedBlock
{
public:
    CProcessingBlock Route(const CProcessingBlock& block)
    {
        Fill(m_inputs, block.inputs);
        const bool inPlace = block.inputs == block.outputs;
        if (!inPlace)
            Fill(m_outputs, block.outputs);
        m_routing.first = &m_inputs;
        m_routing.second = inPlace ? nullptr : &m_outputs;
        CProcessingBlock routed = block;
        routed.inputs = &m_inputs;
        routed.outputs = inPlace ? &m_inputs : &m_outputs;
        routed.routing = &m_routing;
        return routed;
    }

private:
    static void Fill(Tavrel::Audio::DSP::CRoutingTable& table,
                     Tavrel::Containers::IVector<Tavrel::Audio::DSP::IAudioStream>* list)
    {
        const int count = list != nullptr ? list->GetCount() : 0;
        table.SetSize(count, false);
        for (int c = 0; c < count; ++c)
            table.SetItem(c, list, c);
    }

    Tavrel::Audio::DSP::CRoutingTable m_inputs;
    Tavrel::Audio::DSP::CRoutingTable m_outputs;
    Tavrel::Audio::DSP::CResolvedRouting m_routing;
};

// Sets the values directly, as a host's parameter change outside a block.
inline void SetParams(IFilter& filter, const std::vector<double>& values)
{
    CFilterProperties properties;
    properties.Init(filter);
    for (size_t i = 0; i < values.size(); ++i)
        properties.GetParams().SetValue(static_cast<int>(i), values[i]);
    filter.SetProperties(properties);
}

inline CAudioInitSettings InitSettings(bool applyDefaults = true)
{
    CAudioInitSettings settings;
    settings.applyDefaults = applyDefaults;
    return settings;
}

inline void InitFilter(IFilter& filter, double sampleRate)
{
    CAudioInitSettings settings;
    filter.Init(sampleRate, settings);
}

// A ramp of one biquad design through the frame loop's hooks, on two
// filters set up alike: both read the per-sample `step` as set 1 and
// advance set 0 `samples` times; `ramped` designs as a ramp does
// (UpdateCoefficients ()), `exact` as for settled values
// (UpdateCoefficients (true)). The largest difference between their
// section coefficients over the ramp.
template <class TFilter>
double LargestRampDesignDistance(TFilter& ramped, TFilter& exact, const std::vector<double>& step, int samples)
{
    Tavrel::Audio::DSP::CParamsValues steps(static_cast<int>(step.size()));
    for (size_t i = 0; i < step.size(); ++i)
        steps.SetValue(static_cast<int>(i), step[i]);
    ramped.ReadParams(steps, 1);
    exact.ReadParams(steps, 1);
    double worst = 0.0;
    for (int n = 0; n < samples; ++n)
    {
        ramped.AdvanceRamp(0);
        exact.AdvanceRamp(0);
        ramped.UpdateCoefficients();
        exact.UpdateCoefficients(true);
        const auto& a = ramped.GetSection();
        const auto& e = exact.GetSection();
        for (double d : {a.b0 - e.b0, a.b1 - e.b1, a.b2 - e.b2, a.a1 - e.a1, a.a2 - e.a2})
            worst = std::max(worst, std::fabs(d));
    }
    return worst;
}

// A ramp of first and second order (`step` as set 1, `step2` as set 2),
// moved as the frame loop moves them (set 1 by set 2, then set 0 by set 1)
// on two filters set up alike, `ramped` designing as a ramp does and
// `exact` as for settled values; `wideLanes` allows the four-double lanes or
// not for the ramp (both allowed again afterwards). The largest difference between their section
// coefficients over the ramp, relative to the larger of 1 and the settled
// coefficient.
template <class TFilter>
double LargestRelativeRampDesignDistance(TFilter& ramped, TFilter& exact, const std::vector<double>& step,
                                         const std::vector<double>& step2, int samples, bool wideLanes)
{
    const auto values = [](const std::vector<double>& v) {
        Tavrel::Audio::DSP::CParamsValues result(static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i)
            result.SetValue(static_cast<int>(i), v[i]);
        return result;
    };
    for (TFilter* filter : {&ramped, &exact})
    {
        filter->ReadParams(values(step), 1);
        filter->ReadParams(values(step2), 2);
    }
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(wideLanes);
    double worst = 0.0;
    for (int n = 0; n < samples; ++n)
    {
        for (TFilter* filter : {&ramped, &exact})
        {
            filter->AdvanceRamp(1);
            filter->AdvanceRamp(0);
        }
        ramped.UpdateCoefficients();
        exact.UpdateCoefficients(true);
        const auto& a = ramped.GetSection();
        const auto& e = exact.GetSection();
        const double pairs[5][2] = {{a.b0, e.b0}, {a.b1, e.b1}, {a.b2, e.b2}, {a.a1, e.a1}, {a.a2, e.a2}};
        for (const auto& pair : pairs)
            worst = std::max(worst, std::fabs(pair[0] - pair[1]) / std::max(1.0, std::fabs(pair[1])));
    }
    // The lanes the processor offers again.
    Tavrel::Audio::DSP::Lanes::AllowWideLanes(true);
    return worst;
}

// Block-by-block parameter ramps as the plug-in core drives them.
class CRamps
{
public:
    CRamps(IFilter& filter, const std::vector<double>& start) : m_current(start)
    {
        m_variations.Init(filter, 1);
        for (size_t i = 0; i < start.size(); ++i)
        {
            m_variations.GetStartProperties().GetParams().SetValue(static_cast<int>(i), start[i]);
            m_variations.GetEndProperties().GetParams().SetValue(static_cast<int>(i), start[i]);
        }
    }

    // The variations of a block that ends on `end`.
    const IConstFilterPropertiesVariations* Next(const std::vector<double>& end, int samples)
    {
        if (m_committed)
            m_variations.CommitChanges();
        m_committed = true;
        for (size_t i = 0; i < end.size(); ++i)
        {
            if (end[i] == m_current[i])
                continue;
            m_variations.GetEndProperties().GetParams().SetValue(static_cast<int>(i), end[i]);
            m_variations.GetEndProperties().GetDirtyFlags(0).GetItem(static_cast<int>(i)).SetDirty();
        }
        m_current = end;
        m_variations.ComputeVariations(samples);
        return &m_variations;
    }

private:
    CFilterPropertiesVariations m_variations;
    std::vector<double> m_current;
    bool m_committed = false;
};

// `channels` plain streams of `samples` floats.
struct CStreams
{
    CStreams(int channels, int samples) : buffers(channels, std::vector<float>(samples, 0.0f)), list(channels)
    {
        for (int c = 0; c < channels; ++c)
            list.GetStream(c).SetBuffer(buffers[c].data(), samples, 1);
    }

    std::vector<std::vector<float>> buffers;
    CAudioStreams list;
};

// Drives blocks the way the plug-in core does: values written into the end
// set with their flags, variations computed, the block processed, the
// changes committed.
class CBlockDriver
{
public:
    CBlockDriver(IFilter& filter, int channels, int samples)
        : inputs(channels, samples), outputs(channels, samples), m_filter(filter), m_samples(samples)
    {
        m_variations.Init(filter, 1);
    }

    void SetValue(int index, double value)
    {
        m_variations.GetEndProperties().GetParams().SetValue(index, value);
        m_variations.GetEndProperties().GetDirtyFlags(0).GetItem(index).SetDirty();
        m_changed = true;
    }

    // Processes one block through `filter` (the driver's own by default)
    // without committing.
    void Process(IFilter* filter = nullptr)
    {
        CProcessingBlock block;
        block.inputs = &inputs.list;
        block.outputs = &outputs.list;
        block.samplesCount = m_samples;
        if (m_changed)
        {
            m_variations.ComputeVariations(m_samples);
            block.propertiesVariations = &m_variations;
        }
        (filter != nullptr ? *filter : m_filter).Process(block);
    }

    void Commit()
    {
        if (m_changed)
            m_variations.CommitChanges();
        m_changed = false;
    }

    void ProcessAndCommit()
    {
        Process();
        Commit();
    }

    CStreams inputs;
    CStreams outputs;

private:
    IFilter& m_filter;
    CFilterPropertiesVariations m_variations;
    int m_samples;
    bool m_changed = false;
};

} // namespace FilterTesting

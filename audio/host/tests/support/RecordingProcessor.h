#pragma once

// A hosted plug-in's audio processor as the hosting tests need one: its
// channels (main configuration and current one), no parameters, and a record
// of every Init it received. Header only: the window tests use it too.

#include "audio/dsp/AudioProcessor.h"
#include "audio/dsp/Filter.h"

#include <cstdlib>
#include <vector>

namespace Tavrel {
namespace Testing {

class CRecordingProcessor : public Audio::Plugin::IAudioProcessor
{
public:
    struct CInit
    {
        double rate;
        Audio::DSP::CAudioInitSettings settings;
    };

    // The main configuration's channels, and the current one's.
    CRecordingProcessor(int inputs, int outputs, int currentInputs, int currentOutputs)
        : m_info(inputs, outputs), m_current(currentInputs, currentOutputs)
    {
    }
    CRecordingProcessor(int inputs, int outputs) : CRecordingProcessor(inputs, outputs, inputs, outputs) {}

    const Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_info; }
    const Audio::DSP::IIOConfiguration& GetIOConfiguration() const override { return m_current; }
    int GetTailSize() const override { return 0; }
    int GetLatency() const override { return 0; }
    void Init(double sampleRate, const Audio::DSP::CAudioInitSettings& settings) override
    {
        inits.push_back(CInit{sampleRate, settings});
    }
    void Reinit() override {}
    void Process(const Audio::DSP::CProcessingBlock&) override {}
    void Activate() override {}
    void Deactivate() override {}
    void SetBypass(bool) override {}
    bool IsBypassed() const override { return false; }
    IParams& GetParams() override { return m_params; }
    const IParams& GetParams() const override { return m_params; }
    void SetParamValue(int, double) override {}

    std::vector<CInit> inits;

private:
    class CNoParams : public IParams
    {
    public:
        int GetCount() const override { return 0; }
        // There is no parameter to hand out.
        const DataModel::ICaptureParam& GetItem(int) const override { std::abort(); }
        DataModel::ICaptureParam& GetItem(int) override { std::abort(); }
    };

    Audio::DSP::CProcessInfo m_info;
    Audio::DSP::CIOConfiguration m_current;
    CNoParams m_params;
};

} // namespace Testing
} // namespace Tavrel

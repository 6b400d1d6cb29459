#pragma once

// The processing side of a hosted Audio Unit: the framework's Init and
// processing blocks turned into the unit's properties, initialisation and
// render calls.
//
// - Configurations are found once, at construction, from the channel
//   pairs the unit supports (at most 128 of them are read) or, without
//   them, from its elements' present stream formats; nothing is tried on
//   the unit. Init gives the unit float, non-interleaved stream formats for
//   the chosen configuration; a unit that refuses one is not initialised,
//   and Process then does nothing.
// - Streams: block stream c is the unit's channel c, counted across its
//   buses in order (audio/host/HostedStreams.h). The unit pulls its input
//   through a render callback, which hands over at most what both buffers
//   hold and zeroes the rest; a bus the configuration lacks reads silence.
// - Without an announced maximum block size (the unit was told 1,024) a
//   longer block is rendered in slices of 1,024 samples; each slice gets
//   its own MIDI, at offsets within the slice.
// - MIDI from the unit goes to the block's MIDI output, or is kept (at most
//   2,048 events) for the next block's while no block runs.
// - Bypass: a unit with a bypass property bypasses itself; any other is not
//   rendered while bypassed, and the outputs carry the inputs delayed by the
//   unit's latency (the delay is fed with every block).
//
// Threads: Process and the unit's callbacks on the audio thread, Init on
// the thread that (re)initialises the hosted plug-in; they must not run at
// the same time. The MIDI lock guards the output target and the kept MIDI,
// never around a render call. After Init a block of at most the announced
// size allocates nothing.

#include "audio/dsp/AudioProcessor.h"
#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/dsp/MultiChannelDelay.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/host/HostedAudioProcessor.h"
#include "audio/host/au/AUParams.h"
#include "foundation/system/CriticalSection.h"

#include <memory>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace AUHost {

class CAUAudioProcessor : public PluginHost::THostedAudioProcessor<CAUHostParamsAdapter>
{
public:
    // Channel pairs read from the unit.
    static constexpr int kMaxChannelPairs = 128;

    // Owns the unit (closed with the processor), finds its configurations
    // and installs the render, MIDI and host callbacks.
    explicit CAUAudioProcessor(AudioUnit unit);
    CAUAudioProcessor(const CAUAudioProcessor&) = delete;
    CAUAudioProcessor& operator=(const CAUAudioProcessor&) = delete;
    ~CAUAudioProcessor() override;

    const DSP::IIOConfiguration& GetIOConfiguration() const override;
    int GetTailSize() const override;
    int GetLatency() const override;
    void Init(double sampleRate, const DSP::CAudioInitSettings& settings) override;
    // Initialises and resets the unit when it is not initialised.
    void Reinit() override;
    void Process(const DSP::CProcessingBlock& block) override;
    void Deactivate() override;
    void SetBypass(bool bypass) override;
    bool IsBypassed() const override;
    void SetParamValue(int index, double value) override;

    AudioUnit GetUnit() const { return m_unit; }
    bool IsInitialised() const { return m_initialised; }
    bool SupportsBypass() const { return m_supportsBypass; }
    int GetInputElements() const { return m_inputElements; }
    int GetOutputElements() const { return m_outputElements; }
    Float64 GetRenderSampleTime() const { return m_renderTime.mSampleTime; }

    // The unit's callbacks, with the processor as their user data.
    static OSStatus RenderInput(void* userData, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time,
                                UInt32 bus, UInt32 frames, AudioBufferList* data);
    static OSStatus SendPluginEvents(void* userData, const AudioTimeStamp* time, UInt32 output,
                                     const MIDIPacketList* packets);
    static OSStatus GetBeatAndTempo(void* userData, Float64* beat, Float64* tempo);
    static OSStatus GetMusicalTimeLocation(void* userData, UInt32* samplesToNextBeat, Float32* numerator,
                                           UInt32* denominator, Float64* downBeat);
    static OSStatus GetTransportState(void* userData, Boolean* playing, Boolean* changed, Float64* sample,
                                      Boolean* cycling, Float64* cycleStart, Float64* cycleEnd);

private:
    struct CFreeList
    {
        void operator()(AudioBufferList* list) const { delete[] reinterpret_cast<unsigned char*>(list); }
    };
    typedef std::unique_ptr<AudioBufferList, CFreeList> CBufferList;

    // The configurations (Init's choice reads them by index).
    void DiscoverConfigurations();
    static void FillConfiguration(DSP::CIOConfiguration& configuration, int inputChannels, int inputBuses,
                                  int outputChannels, int outputBuses);
    CBufferList NewBufferList(int buffers) const;
    void PrepareBuffers();
    void UpdateTransport(DSP::ITransportInfo* transport);
    void SetMIDIOutputTarget(MIDI::IMIDITarget* target);
    // The block's events with a time in [start, start + length), at offsets
    // from start; all of them when length is negative.
    void SendMIDI(const DSP::CProcessingBlock& block, int start, int length);
    void SetBufferSizes(int frames);
    void RenderOutputs(int frames);

    AudioUnit m_unit;
    double m_sampleRate;
    DSP::CMultiChannelDelay m_bypassDelay;
    CBufferList m_inputBuffers;
    std::vector<CBufferList> m_outputBuffers;
    AudioTimeStamp m_renderTime;
    DSP::CDynamicAudioStreams m_scratch;
    // Whether each output channel rendered into scratch this block.
    std::vector<bool> m_scratchOutputs;
    int m_maxFrames;
    bool m_unitInitialised;
    bool m_bypassed;
    // The transport the host callbacks answer.
    double m_tempo;
    double m_beat;
    int m_numerator;
    int m_denominator;
    double m_barStart;
    bool m_playing;
    bool m_previousPlaying;
    double m_samplePosition;
    bool m_cycling;
    double m_cycleStart;
    double m_cycleEnd;
    System::CCriticalSection m_midiLock;
    MIDI::IMIDITarget* m_midiTarget;
    MIDI::CBufferMIDITarget m_midiBuffer;
    bool m_supportsBypass;
    int m_inputElements;
    int m_outputElements;
    bool m_initialised;
    const DSP::IIOConfiguration* m_currentConfiguration;
};

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel

#pragma once

// The processing side of a hosted VST plug-in: the framework's processing
// block turned into processReplacing calls.
//
// - Streams: a block stream with memory and a stride of 1 is handed to the
//   plug-in as it is; any other goes through a scratch stream. A plug-in fed
//   one input stream reads it on every input, one fed none reads zeros;
//   outputs without a block stream are written into scratch and dropped.
// - Without an announced maximum block size (the plug-in was told 1,024), a
//   longer block is processed in slices of at most 1,024 samples, and every
//   slice receives the block's MIDI events that fall into it, at their
//   offsets from the slice's start.
// - MIDI the plug-in sends (audioMasterProcessEvents) reaches the block's
//   MIDI output target while a block is processed, at its time in the
//   block; outside processing it is kept (up to 2,048 events) for the next
//   block's target.
// - The time information the plug-in reads (audioMasterGetTime) is kept up
//   to date before every block once the plug-in said it can receive it or
//   asked for it.
// - Bypass: a plug-in that answers canDo "bypass" with 1 bypasses itself
//   (effSetBypass) and keeps processing; any other is not called while
//   bypassed, and the block's outputs carry its inputs delayed by the
//   plug-in's latency (fed with every block, so switching stays aligned).
//
// Threads: Process on the audio thread; Init, Reinit, Deactivate and
// SetBypass on the thread that configures processing, never during Process.
// The MIDI lock (recursive) is the one lock: Process holds it while it
// installs and clears the block's MIDI output target, SendPluginEvents while
// it hands the plug-in's events over. After Init, a block of at most the
// announced size allocates nothing.

#include "audio/dsp/AudioProcessor.h"
#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/MIDIEvent.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/dsp/MultiChannelDelay.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/TransportInfo.h"
#include "audio/host/vst/VSTParams.h"
#include "foundation/system/CriticalSection.h"
#include "platform/vst/VSTInterface.h"

#include <atomic>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

class CVSTAudioProcessor : public virtual Plugin::IAudioProcessor
{
public:
    // The most MIDI events a block hands the plug-in, and the most the
    // plug-in's own events kept between blocks.
    static constexpr int kMaxMIDIEvents = 2048;
    // The block size announced when the caller announces none, and the
    // longest slice of such a caller's blocks.
    static constexpr int kDefaultBlockSize = 1024;

    // Asks the plug-in for its parameters' names and units, its pins'
    // labels and whether it bypasses itself and reads time information.
    CVSTAudioProcessor(AEffect* effect, audioMasterCallback host);
    CVSTAudioProcessor(const CVSTAudioProcessor&) = delete;
    CVSTAudioProcessor& operator=(const CVSTAudioProcessor&) = delete;
    // Makes no call into the plug-in.
    ~CVSTAudioProcessor() override;

    const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const DSP::IIOConfiguration& GetIOConfiguration() const override { return m_configuration; }
    // effGetTailSize: 0 (not told) is -1, 1 (no tail) is 0.
    int GetTailSize() const override;
    // The effect's initialDelay, read at each call.
    int GetLatency() const override;
    // Mains off; the sample rate, the block size (the maximum asked for, or
    // 1,024) and the speaker arrangements of the channels asked for; mains
    // on.
    void Init(double sampleRate, const DSP::CAudioInitSettings& settings) override;
    // Mains on and effStartProcess (when off).
    void Reinit() override;
    void Process(const DSP::CProcessingBlock& block) override;
    void Activate() override {}
    // effStopProcess and mains off (when on).
    void Deactivate() override;
    void SetBypass(bool bypass) override;
    bool IsBypassed() const override { return m_bypassed.load(); }
    IParams& GetParams() override { return m_params; }
    const IParams& GetParams() const override { return m_params; }
    // The plug-in's setParameter alone: no event, no automation.
    void SetParamValue(int index, double value) override;

    // For the host callback.
    // The time information record; from now on it is kept up to date.
    VstTimeInfo* GetTimeInfo();
    // The plug-in's MIDI events: 1 when every one was taken, else 0.
    VstIntPtr SendPluginEvents(const VstEvents* events);
    // The maximum block size announced, or 1,024 when none was.
    int GetHostBlockSize() const;
    double GetSampleRate() const { return m_sampleRate.load(); }
    // Whether a block is being processed (the process level the plug-in
    // asks for).
    bool IsProcessing() const { return m_processing.load(); }

    CVSTHostParamsAdapter& GetParamsAdapter() { return m_params; }
    bool CanBypass() const { return m_canBypass; }
    bool WantsTimeInfo() const { return m_timeInfoWanted.load(); }
    bool IsMainsOn() const { return m_mainsOn; }
    // -1 before Init, then the maximum asked for or 0 when none was.
    int GetMaxBlockSize() const { return m_maxBlockSize; }

    // The speaker-arrangement type announced for a channel count.
    static VstInt32 GetSpeakerArrangementType(int channels);
    // The SMPTE frame rate for a transport's frame-rate code, false (with
    // 0) for no rate or an unknown code.
    static bool MapSMPTEFrameRate(int code, VstInt32& rate);

private:
    void UpdateBuffers();
    void ResetTimeInfo();
    void UpdateTimeInfo(DSP::ITransportInfo* transport);
    void CompleteTimeInfo();
    // Hands the plug-in the block's events that fall into [start, start +
    // length), or all from `start` on for the last slice.
    void SendSliceEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events, int count, int start,
                         int length, bool last);
    void PrepareInputs(const DSP::CProcessingBlock& block, int n);
    void PrepareOutputs(const DSP::CProcessingBlock& block, int n);
    void SetMIDITarget(MIDI::IMIDITarget* target);
    // processReplacing, or the deprecated accumulating process over cleared
    // outputs for a plug-in that has only that.
    void CallProcess(float** inputs, float** outputs, int length);

    AEffect* m_effect;
    CVSTHostParamsAdapter m_params;
    DSP::CProcessInfo m_processInfo;
    DSP::CIOConfiguration m_configuration;
    std::atomic<double> m_sampleRate;
    int m_maxBlockSize;
    bool m_mainsOn;
    std::atomic<bool> m_bypassed;
    bool m_canBypass;
    std::atomic<bool> m_timeInfoWanted;
    std::atomic<bool> m_processing{false};
    VstTimeInfo m_timeInfo;

    std::vector<float*> m_inputPointers;
    std::vector<float*> m_outputPointers;
    DSP::CDynamicAudioStreams m_scratch;
    DSP::CMultiChannelDelay m_bypassDelay;

    // The events handed to the plug-in: the list and its records, made once.
    std::vector<unsigned char> m_eventsBlock;
    VstEvents* m_events;
    std::vector<VstMidiEvent> m_midiEvents;

    System::CCriticalSection m_midiLock;
    MIDI::IMIDITarget* m_midiTarget;
    MIDI::CBufferMIDITarget m_midiBuffer;
    // The start of the slice being processed, added to the times of the
    // events the plug-in sends meanwhile.
    std::atomic<int> m_sliceStart;
    MIDI::CMIDIEvent m_outgoing;
};

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel

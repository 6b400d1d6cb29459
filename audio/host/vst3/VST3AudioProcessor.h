#pragma once

// The processing side of a hosted VST3 plug-in: the framework's Init and
// processing blocks turned into the plug-in's set-up, bus arrangements,
// activation and process calls.
//
// - Buses and configurations are found once, at construction: the
//   plug-in's own layout is configuration 0 (buses that are not active by
//   default left out), and every layout it accepts when it is tried with
//   one to eight channels per bus group adds the configurations it holds.
//   Init applies the chosen configuration's arrangement set again.
// - Streams: block stream c is the plug-in's channel c, counted across its
//   buses in order. Streams with memory and a stride of 1 are handed over
//   as they are, others through scratch streams; one input stream feeds
//   every plug-in input, plug-in inputs without a stream read silence, and a
//   mono plug-in output feeds every block output.
// - Without an announced maximum block size (the plug-in was told 1,024) a
//   longer block goes in slices of 1,024 samples; each slice gets its own
//   MIDI at slice offsets, and the parameter changes queued before the
//   block go with the first slice only.
// - Parameter values that changed since they were last sent go to the
//   plug-in at offset 0 of the next call. While no audio comes (1.5 s after
//   the last Init or block) a 150 ms idle timer sends them itself, in calls
//   of 0 samples.
// - Bypass: a plug-in with a bypass parameter bypasses itself; any other is
//   not run while bypassed, and the outputs carry the inputs delayed by the
//   plug-in's latency (the delay is fed with every block, so switching
//   stays aligned).
//
// Threads: Process on the audio thread, Init on the thread that
// (re)initialises the hosted plug-in, the idle timer on the process-wide
// message-loop thread (or the timer provider given), the rest on the
// caller's thread. The process lock serialises Init, Process and the timer's
// flush; the timer only ever tries it. The flags the timer reads beside the
// lock, the parameter values and the bypass are atomics. Release stops the
// timer and waits for a tick that is running; it must not overlap Init or
// Process. After Init a block of at most the announced size allocates
// nothing.

#include "audio/dsp/AudioProcessor.h"
#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/MIDIEvent.h"
#include "audio/dsp/MultiChannelDelay.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/dsp/TransportInfo.h"
#include "audio/host/vst3/VST3Params.h"
#include "foundation/core/Command.h"
#include "foundation/system/CriticalSection.h"
#include "foundation/system/MessageLoop.h"
#include "foundation/system/TimerProvider.h"
#include "platform/vst3/VST3HostClasses.h"

#include <atomic>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace VST3Host {

class CVST3AudioProcessor : public virtual Plugin::IAudioProcessor
{
public:
    static constexpr int kMaxMIDIEvents = 2048;
    // The block size announced when none is given, and the longest slice
    // of such a caller's blocks.
    static constexpr int kDefaultBlockSize = 1024;
    // The idle timer's period and the time without audio after which it
    // sends parameter changes itself, in milliseconds.
    static constexpr int kIdlePeriod = 150;
    static constexpr int kIdleTimeout = 1500;
    // Buses beyond these counts are not used: probing costs grow with the
    // square of the counts.
    static constexpr int kMaxBuses = 32;

    // One audio bus in one configuration.
    struct BusArrangement
    {
        bool active = false;
        Steinberg::Vst::SpeakerArrangement arrangement = 0;
    };
    // One entry per audio bus: the input buses, then the output buses.
    typedef std::vector<BusArrangement> CArrangementSet;

    // Takes references on the three interfaces (the controller may be
    // null), finds the buses, configurations, bypass and program parameters
    // and starts the idle timer on `idleTimers`, or on the process-wide
    // message loop when none is given.
    CVST3AudioProcessor(Steinberg::Vst::IAudioProcessor* processor, Steinberg::Vst::IComponent* component,
                        Steinberg::Vst::IEditController* controller, System::ITimerProvider* idleTimers = nullptr);
    CVST3AudioProcessor(const CVST3AudioProcessor&) = delete;
    CVST3AudioProcessor& operator=(const CVST3AudioProcessor&) = delete;
    ~CVST3AudioProcessor() override;

    const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // The configuration Init chose by index, else the main one.
    const DSP::IIOConfiguration& GetIOConfiguration() const override;
    // getTailSamples; an endless tail is -1; 0 without a processor.
    int GetTailSize() const override;
    // getLatencySamples; 0 without a processor.
    int GetLatency() const override;
    void Init(double sampleRate, const DSP::CAudioInitSettings& settings) override;
    // Processing on (when off).
    void Reinit() override;
    void Process(const DSP::CProcessingBlock& block) override;
    void Activate() override {}
    // Processing off (when on).
    void Deactivate() override;
    // Through the bypass parameter when there is one (its maximum or
    // minimum), else the own latency-compensated bypass.
    void SetBypass(bool bypass) override;
    // The bypass parameter's present value above 0.5 when there is one,
    // else the last SetBypass.
    bool IsBypassed() const override;
    IParams& GetParams() override { return m_params; }
    const IParams& GetParams() const override { return m_params; }
    // The plain value of an adapted parameter, for the controller and the
    // next call; no announcement.
    void SetParamValue(int index, double value) override;

    // Takes the plug-in out of processing and activity (setProcessing and
    // setActive with false, each when in force), as a plug-in expects
    // before it is terminated. Init starts both again.
    void Stop();
    // Stops the plug-in, stops the idle timer (waiting for a tick that
    // runs) and gives back every plug-in interface; afterwards Init and
    // Process do nothing.
    void Release();
    // The idle timer's work.
    void OnIdleTimer();

    CVST3HostParamsAdapter& GetParamsAdapter() { return m_params; }
    const std::vector<CArrangementSet>& GetArrangementSets() const { return m_arrangementSets; }
    int GetBypassParamIndex() const { return m_bypassParam; }
    int GetProgramParamIndex() const { return m_programParam; }
    // -1 before the first Init, then the maximum asked for or 0.
    int GetMaxBlockSize() const { return m_maxBlockSize; }
    bool IsProcessing() const { return m_processing; }
    bool IsInitialised() const { return m_initialised.load(); }
    // Whether audio came lately (Init or a block within the last 1.5 s).
    bool IsAudioActive() const { return m_audioActive.load(); }
    int GetTotalInputChannels() const { return m_totalInputs; }
    int GetTotalOutputChannels() const { return m_totalOutputs; }
    int GetEventInputBuses() const { return m_eventInputs; }

    // The arrangement for a bus of `channels` channels whose plug-in names
    // none; no usable one (kEmpty) for 64 channels or more, or a negative
    // count.
    static Steinberg::Vst::SpeakerArrangement DefaultSpeakerArrangement(int channels);

private:
    // Bus discovery and configurations.
    void DiscoverBuses();
    void FillConfiguration(DSP::CIOConfiguration& configuration, int inputBuses, int outputBuses);
    void AddConfigurations(const std::vector<Steinberg::Vst::SpeakerArrangement>& inputs, int a,
                           const std::vector<Steinberg::Vst::SpeakerArrangement>& outputs, int b);
    static bool SameBus(const DSP::IBusInfo& x, const DSP::IBusInfo& y);
    static bool SameIOConfiguration(const DSP::IIOConfiguration& x, const DSP::IIOConfiguration& y);
    void FindSpecialParams();

    // Init's bus set-up for one direction: activation, channel counts and
    // pointer arrays; the channel total.
    int SetUpBuses(Steinberg::Vst::BusDirection direction, const CArrangementSet& set, int first, int count,
                   int requested, std::vector<Steinberg::Vst::AudioBusBuffers>& buffers,
                   std::vector<Steinberg::Vst::AudioBusBuffers>& flush,
                   std::vector<std::vector<float*>>& pointers, std::vector<std::vector<float*>>& flushPointers);

    // Processing.
    bool QueueChangedValues();
    void PrepareChannels(const DSP::CProcessingBlock& block, int n);
    float* InputPointer(const DSP::CProcessingBlock& block, int channel, int n);
    float* OutputPointer(const DSP::CProcessingBlock& block, int channel, int n);
    void CopyBack(const DSP::CProcessingBlock& block, int n);
    bool AddSliceMIDI(const DSP::CProcessingBlock& block, int start, int length);
    bool AddControllerPoint(int channel, Steinberg::Vst::CtrlNumber number, double value, int offset);
    void SendOutputEvents(MIDI::IMIDITarget& target, int start);
    void FillProcessContext(DSP::ITransportInfo* transport);
    void AdvanceContext(int samples);
    void FlushParameterChanges(Steinberg::Vst::IParameterChanges* changes, Steinberg::Vst::ProcessContext& context);
    void StopIdleTimer();

    CVST3HostParamsAdapter m_params;
    DSP::CProcessInfo m_processInfo;
    const DSP::IIOConfiguration* m_currentConfiguration;
    Steinberg::Vst::IAudioProcessor* m_processor;
    Steinberg::Vst::IEditController* m_controller;
    Steinberg::Vst::IComponent* m_component;
    Steinberg::Vst::IMidiMapping* m_midiMapping;
    Steinberg::Vst::EventList* m_inputEvents;
    Steinberg::Vst::EventList* m_outputEvents;
    Steinberg::Vst::ParameterChanges* m_inputChanges;
    Steinberg::Vst::ParameterChanges* m_outputChanges;

    std::vector<Steinberg::Vst::AudioBusBuffers> m_processInputs;
    std::vector<Steinberg::Vst::AudioBusBuffers> m_processOutputs;
    std::vector<Steinberg::Vst::AudioBusBuffers> m_flushInputs;
    std::vector<Steinberg::Vst::AudioBusBuffers> m_flushOutputs;
    std::vector<std::vector<float*>> m_inputPointers;
    std::vector<std::vector<float*>> m_outputPointers;
    std::vector<std::vector<float*>> m_flushInputPointers;
    std::vector<std::vector<float*>> m_flushOutputPointers;
    int m_inputBuses;
    int m_outputBuses;
    int m_totalInputs;
    int m_totalOutputs;
    int m_eventInputs;
    int m_eventOutputs;
    std::vector<CArrangementSet> m_arrangementSets;
    int m_bypassParam;
    int m_programParam;

    double m_sampleRate;
    DSP::CMultiChannelDelay m_bypassDelay;
    DSP::CDynamicAudioStreams m_scratch;
    int m_maxBlockSize;
    bool m_processing;
    // setActive (true) is in force.
    bool m_active;
    mutable std::atomic<bool> m_bypassed;
    std::vector<double> m_sentValues;
    Steinberg::Vst::ProcessContext m_context;
    Steinberg::Vst::ProcessContext m_flushContext;
    MIDI::CMIDIEvent m_outgoing;

    System::CMessageLoopThread::Instance m_messageLoop;
    System::ITimerProvider* m_timers;
    Core::ICommand* m_idleCommand;
    // Held for a whole idle tick; Release takes it to wait for one that
    // runs.
    System::CCriticalSection m_idleLock;
    bool m_released;
    int m_idleTicks;

    std::atomic<bool> m_activity;
    System::CCriticalSection m_processLock;
    std::atomic<bool> m_audioActive;
    std::atomic<bool> m_initialised;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Tavrel

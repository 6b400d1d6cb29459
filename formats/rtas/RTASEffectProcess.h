#pragma once

// One plug-in instance inside the host: the library's effect process around
// a plug-in core. It builds the core when the library creates the instance,
// initialises processing for the channel layout the host chose, renders
// every block through the core's bypass manager (MIDI, silence, parameter
// ramps) and publishes the filter's outputs to the host controls.
//
// Threads: Render, ReceiveMIDI and PublishOutputs on the host's audio
// thread; everything else on its main thread. After Initialize a block
// allocates nothing while it holds at most kMaxBlockEvents events, and
// takes no lock but the core's processing lock and the events' own.

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/MIDIEvent.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/plugin/MIDICCMessage.h"
#include "audio/plugin/PluginInternals.h"
#include "formats/rtas/RTASParamAdapter.h"
#include "foundation/containers/VectorAdapters.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/system/CriticalSection.h"
#include "platform/rtas/EffectProcess.h"
#include "platform/rtas/MIDINodes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TavrelExt {
namespace RTASPlugin {

// The sizes of an instance's stream arrays: the most input and output
// channels of any configuration, the main one included.
void GetStreamArraySizes(const Tavrel::Audio::DSP::IProcessInfo& info, int& inputs, int& outputs);

class IRTASViewHelper;

class CRTASEffectProcess : public CEffectProcessMIDI, public CEffectProcessRTAS
{
public:
    // Events of one block that reach the filter; further ones reach only
    // MIDI control.
    static constexpr int kMaxBlockEvents = 2048;
    // Records the input node hands over per fetch.
    static constexpr int kMIDIBufferRecords = 1024;
    // Events the MIDI nodes keep for the host and the instance.
    static constexpr int kMIDINodeCapacity = 8192;
    // 'PcTL': the control page table type.
    static constexpr uint32_t kPageTableType = 0x5063544Cu;

    CRTASEffectProcess();
    ~CRTASEffectProcess() override;

    int32_t Initialize() override;
    void DefineControls() override;
    void Render(float** inputs, float** outputs, int32_t samples) override;
    int32_t SetSampleRate(int32_t sampleRate) override;
    int32_t GetLatency(int32_t* samples) override;
    const int16_t* GetControlPageTable(uint32_t type, int32_t* count) override;
    void UpdateControlValue(int32_t control, int32_t value) override;
    // Texts of kind 5 stay as they are.
    void MapTextRequest(int32_t, char*, int32_t) override {}

    // The state chunk (RTASChunk.cpp): the core's state as the XML text of
    // a preset, after the host's 56-byte header. Other ids are the
    // library's. Main thread.
    int32_t GetChunkSize(uint32_t id, int32_t* size) override;
    int32_t GetChunk(uint32_t id, SFicPlugInChunk* chunk) override;
    int32_t SetChunk(uint32_t id, const SFicPlugInChunk* chunk) override;
    int32_t CompareChunk(const SFicPlugInChunk* chunk, bool* equal) override;
    uint32_t GetChunkId() const { return m_chunkId; }

    // The editor view (RTASPluginView.cpp). Main thread.
    void GetViewSize(Rect* size) override;
    CPlugInView* CreateView() override;
    void AttachView(GrafPtr port) override;
    // The helper that places the editor in the host's window, made by the
    // native window layer when the core has an editor; null without one.
    IRTASViewHelper* GetViewHelper() const { return m_viewHelper.get(); }
    void AdoptViewHelper(std::unique_ptr<IRTASViewHelper> helper);
    // The editor took a new size: the library view takes it as its
    // rectangle and the host is asked to resize its window. False, with
    // nothing done, while the host shows no editor.
    bool ResizeHostView(int width, int height);

    // The index of the filter configuration that matches the host's channel
    // counts, or -1.
    int FindHostConfiguration() const;
    void PublishOutputs();
    void ReceiveMIDI(int samples);

    Tavrel::Audio::Plugin::CAudioPluginInternals& GetCore() { return m_core; }
    CRTASParamsAdapter& GetInputAdapters() { return m_inputAdapters; }
    CConstRTASParamsAdapter& GetOutputAdapters() { return m_outputAdapters; }
    int GetInputStreamsCount() const { return m_inputStreamsCount; }
    int GetOutputStreamsCount() const { return m_outputStreamsCount; }
    bool IsSideChainPresent() const { return m_sideChainPresent; }
    // The events of the block being received (emptied by Render).
    int GetBlockEventsCount() const { return m_blockEvents.GetSize(); }
    const Tavrel::Audio::MIDI::CMIDIEvent& GetBlockEvent(int index) const { return m_blockEvents[index]; }

private:
    // A fixed array of streams shown as a list of a chosen length.
    class CStreamsView : public Tavrel::Containers::IVector<Tavrel::Audio::DSP::IAudioStream>
    {
    public:
        void Attach(Tavrel::Audio::DSP::CAudioStream* streams) { m_streams = streams; }
        void SetCount(int count) { m_count = count; }
        int GetCount() const override { return m_count; }
        const Tavrel::Audio::DSP::IAudioStream& GetItem(int index) const override { return m_streams[index]; }
        Tavrel::Audio::DSP::IAudioStream& GetItem(int index) override { return m_streams[index]; }

    private:
        Tavrel::Audio::DSP::CAudioStream* m_streams = nullptr;
        int m_count = 0;
    };

    typedef Tavrel::Core::TDynamicVector<Tavrel::Audio::MIDI::CMIDIEvent, Tavrel::Core::CStepGrowthStrategy,
                                         Tavrel::Core::TEqualOperatorCopier>
        CBlockEvents;
    typedef Tavrel::Containers::TConstVectorAdapter<
        Tavrel::Audio::MIDI::CMIDIEvent, Tavrel::Audio::MIDI::IConstMIDIEvent, CBlockEvents,
        Tavrel::Core::TIdentityConverter<Tavrel::Audio::MIDI::IConstMIDIEvent, Tavrel::Audio::MIDI::CMIDIEvent>>
        CBlockEventsView;

    const Tavrel::Audio::DSP::IIOConfiguration& GetHostConfiguration() const;
    // The core's state as compact XML text; false when writing failed.
    bool SerializeChunkText(Tavrel::Core::CCharString& text) const;
    void OnStateChanged() { IncrementStateChanges(); }

    Tavrel::Audio::Plugin::CAudioPluginInternals m_core;
    CRTASParamsAdapter m_inputAdapters;
    CConstRTASParamsAdapter m_outputAdapters;
    uint32_t m_chunkId;
    Tavrel::System::CCriticalSection m_chunkLock;
    Tavrel::Core::CCharString m_chunkText;
    Tavrel::Audio::DSP::CAudioStream* m_inputStreams;
    Tavrel::Audio::DSP::CAudioStream* m_outputStreams;
    int m_inputStreamsCount;
    int m_outputStreamsCount;
    CStreamsView m_inputView;
    CStreamsView m_outputView;
    float m_zeroSample;
    float m_scratchSample;
    CEffectMIDIOtherBufferedNode* m_midiInput;
    CEffectMIDIRTASBufferedOutputNode* m_midiOutput;
    CTransportAccess* m_transport;
    bool m_midiCreated;
    bool m_controlsDefined;
    SMIDIRecord m_midiBuffer[kMIDIBufferRecords];
    Tavrel::Audio::MIDI::CMIDIEvent m_outputCCEvent;
    Tavrel::Audio::MIDI::CMIDIEvent m_inputEvent;
    CBlockEvents m_blockEvents;
    CBlockEventsView m_blockEventsView;
    Tavrel::Audio::Plugin::CMIDICCMessage m_ccMessage;
    int m_hostOutputCount;
    bool m_sideChainPresent;
    std::vector<CPluginControl*> m_controlTable;
    int16_t* m_pageTable;
    int32_t m_pageTableCount;
    Tavrel::Core::TCommand<CRTASEffectProcess> m_stateListener;
    bool m_stateListenerConnected;
    std::unique_ptr<IRTASViewHelper> m_viewHelper;
};

} // namespace RTASPlugin
} // namespace TavrelExt

#pragma once

// One plug-in instance as the host plug-in library sees it.
//
// CProcess holds what every instance has: its controls (numbered from 1;
// the library owns them), the chunks it registered, the set of control
// identifiers the library keeps apart, the master bypass control, and the
// link to the host's side of the instance (HostConnection.h), to which
// control touches, values, releases and state changes go.
//
// CEffectProcess adds the audio side the host sets up before the first
// Initialize: the effect type, the channel counts of its stem formats, the
// sample rate, the largest block, the side-chain input and the bypass flag.
// CEffectProcessRTAS renders on the host's native engine, CEffectProcessMIDI
// adds the MIDI context (MIDINodes.h). A plug-in's instance class derives
// from both; CEffectProcess is their shared virtual base.
//
// Threads: the host's main thread builds and initialises the instance and
// changes controls; Render runs on the audio thread. Control values, the
// bypass flag and the side-chain input are atomic; the plug-in may touch,
// set and release controls from any thread.

#include "platform/rtas/Chunk.h"
#include "platform/rtas/HostConnection.h"
#include "platform/rtas/MIDINodes.h"
#include "platform/rtas/PlugInView.h"
#include "platform/rtas/PluginControl.h"
#include "platform/rtas/ProcessGroup.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An auxiliary output stem: the outputs from firstChannel (1-based, counted
// over all outputs) in the layout of stemFormat.
struct CAOSInfo
{
    CAOSInfo(int32_t stemFormat, int32_t firstChannel, const char* name, int32_t flags);

    int32_t stemFormat;
    int32_t firstChannel;
    std::string name;
    int32_t flags;
};

// The answer of SendHostRequest when the host cannot take the block.
constexpr int32_t kHostRequestRefused = -20801;

// A new reference by which the host knows an instance (never 0).
int32_t NewHostProcessRef();

class CProcess
{
public:
    CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;
    virtual ~CProcess();

    // Controls. AddControl takes the control over (null is ignored) and
    // answers its number.
    int32_t AddControl(CPluginControl* control);
    int32_t GetControlsCount() const { return static_cast<int32_t>(m_controls.size()); }
    // Null outside 1 .. GetControlsCount().
    CPluginControl* GetControl(int32_t index) const;
    // The plug-in moves a control: the host follows and records the value.
    // Control numbers outside the controls are ignored.
    void SetControlValue(int32_t index, int32_t value);
    void TouchControl(int32_t index);
    void ReleaseControl(int32_t index);
    // The host changed control `index` (or the plug-in reports a value the
    // host does not record): the library stores it as the control's current
    // value. Overrides pass the change on to this in the end.
    virtual void UpdateControlValue(int32_t index, int32_t value);

    // Makes control `index` the instance's bypass switch and keeps its
    // identifier apart with AddReservedControlId.
    void SetBypassControl(int32_t index);
    int32_t GetBypassControl() const { return m_masterBypass; }
    void AddReservedControlId(uint32_t id);
    const std::vector<uint32_t>& GetReservedControlIds() const { return m_controlIdentifiers; }

    // The library's own answer: no table.
    virtual const int16_t* GetControlPageTable(uint32_t type, int32_t* count);

    // Chunks of state the instance keeps with the host.
    void RegisterChunk(uint32_t id, const char* label, int32_t value);
    bool HasChunk(uint32_t id) const;
    // The registered chunk `index` (in the order of registration); false
    // beyond them.
    bool GetChunkInfo(int32_t index, uint32_t& id, std::string& label) const;
    // The host's chunk requests (ProcessChunks.cpp). The library answers
    // them for the chunk ids it knows with an empty chunk (the header
    // alone) and refuses every other id with kChunkUnknownId; an instance
    // overrides them for its own ids and passes the others on.
    virtual int32_t GetChunkSize(uint32_t id, int32_t* size);
    virtual int32_t GetChunk(uint32_t id, SFicPlugInChunk* chunk);
    // The library checks the chunk (a known id, at least the header) and
    // counts it as seen.
    virtual int32_t SetChunk(uint32_t id, const SFicPlugInChunk* chunk);
    // The library finds no difference in a chunk of an id it knows.
    virtual int32_t CompareChunk(const SFicPlugInChunk* chunk, bool* equal);
    // The chunks the library accepted through SetChunk.
    int64_t GetChunksSetCount() const { return m_chunksSet; }

    // The editor view (ProcessViews.cpp). The library view is what
    // CreateView made when the host opened an editor; the library owns it.
    // GetViewSize answers its rectangle (nothing without a view);
    // AttachView hands it the host's port (null: the editor closes).
    virtual void GetViewSize(Rect* size);
    virtual CPlugInView* CreateView();
    virtual void AttachView(GrafPtr port);
    // The host opens an editor: CreateView, kept as the library view (the
    // previous one is deleted). The host closes it: AttachView(null), then
    // the view goes.
    CPlugInView* OpenView();
    void CloseView();
    CPlugInView* GetPlugInView() const { return m_view; }
    // The reference by which the host knows the instance in requests.
    int32_t GetHostProcessRef() const { return m_hostProcessRef; }
    // Hands a parameter block to the host: 0, or kHostRequestRefused
    // without a host or for a block the host cannot take.
    int32_t SendHostRequest(const void* block, int32_t length);

    // Tells the host that the instance's state changed.
    void IncrementStateChanges();

    // The host's side of the instance (null while none is connected).
    CHostConnection* GetHostConnection() const { return m_host; }
    void SetHostConnection(CHostConnection* host) { m_host = host; }

private:
    struct CChunkEntry
    {
        uint32_t id;
        std::string label;
        int32_t value;
    };

    std::vector<CPluginControl*> m_controls;
    std::vector<uint32_t> m_controlIdentifiers;
    std::vector<CChunkEntry> m_chunks;
    int32_t m_masterBypass;
    CHostConnection* m_host;
    int64_t m_chunksSet;
    CPlugInView* m_view;
    int32_t m_hostProcessRef;
};

class CEffectProcess : public virtual CProcess
{
public:
    CEffectProcess();
    ~CEffectProcess() override;

    // Host side, before Initialize: the type the instance was made for, its
    // sample rate, the largest block (0: not told) and whether the host
    // offers MIDI. The channel counts follow the type's stem formats.
    void AttachToHost(const CEffectType& type, int32_t sampleRate, int32_t maxBlockSize, bool midi);

    // The library's own initialisation: declares the controls
    // (DefineControls). 0.
    virtual int32_t Initialize();
    virtual void DefineControls() {}
    // Stores the rate; 0.
    virtual int32_t SetSampleRate(int32_t sampleRate);
    // 0 samples; 0.
    virtual int32_t GetLatency(int32_t* samples);
    // One block on the audio thread: `inputs` holds GetInputsCount() buffers,
    // then the side-chain input when one is connected.
    virtual void Render(float** inputs, float** outputs, int32_t samples) = 0;

    const CEffectType* GetEffectType() const { return m_type; }
    int32_t GetInputStemFormat() const;
    int32_t GetOutputStemFormat() const;
    int32_t GetInputsCount() const { return m_inputs; }
    int32_t GetOutputsCount() const { return m_outputs; }
    int32_t GetSampleRate() const { return m_sampleRate.load(std::memory_order_acquire); }
    // 0 when the host did not tell.
    int32_t GetMaxBlockSize() const { return m_maxBlockSize; }
    bool IsMIDIOffered() const { return m_midiOffered; }

    bool IsBypassed() const { return m_bypassed.load(std::memory_order_acquire); }
    void SetBypassed(bool bypassed) { m_bypassed.store(bypassed, std::memory_order_release); }

    // The host input (1-based) that carries the side chain, 0 for none.
    int32_t GetSideChainInput() const { return m_sideChainInput.load(std::memory_order_acquire); }
    bool IsSideChainConnected() const { return GetSideChainInput() != 0; }
    void SetSideChainInput(int32_t input) { m_sideChainInput.store(input, std::memory_order_release); }

    void AddAuxOutputStem(const CAOSInfo& info) { m_auxOutputs.push_back(info); }
    const std::vector<CAOSInfo>& GetAuxOutputStems() const { return m_auxOutputs; }

private:
    const CEffectType* m_type;
    int32_t m_inputs;
    int32_t m_outputs;
    std::atomic<int32_t> m_sampleRate;
    int32_t m_maxBlockSize;
    bool m_midiOffered;
    std::atomic<bool> m_bypassed;
    std::atomic<int32_t> m_sideChainInput;
    std::vector<CAOSInfo> m_auxOutputs;
};

class CEffectProcessRTAS : public virtual CEffectProcess
{
public:
    CEffectProcessRTAS();
    ~CEffectProcessRTAS() override;

    // Texts the library shows on the host's behalf pass through here first;
    // the library puts texts of kind 5 in upper case, an instance may keep
    // them as they are. `text` holds up to `length` characters.
    virtual void MapTextRequest(int32_t kind, char* text, int32_t length);
};

class CEffectProcessMIDI : public virtual CEffectProcess
{
public:
    CEffectProcessMIDI();
    ~CEffectProcessMIDI() override;

    // Makes the MIDI context when the host offers MIDI: 0, else a negative
    // code (and no context).
    int32_t SetupMIDI();
    // Closes the context to the host: 0. The nodes made over it may be
    // deleted afterwards; the context itself goes with the instance.
    int32_t TearDownMIDI();
    CMIDIContext* GetMIDIContext() const { return m_midiContext; }

private:
    CMIDIContext* m_midiContext;
};

// The transport of one instance's host, as the instance reads it on the
// audio thread (TransportAccess.cpp). Each query answers 0, or
// kTransportQueryUnsupported when the host's transport interface is too old
// for it (then it writes nothing). Without a connected host the queries
// answer the defaults of STransportState.
constexpr int32_t kTransportQueryUnsupported = -20701;

class CTransportAccess
{
public:
    explicit CTransportAccess(const CEffectProcess& process) : m_process(process) {}
    CTransportAccess(const CTransportAccess&) = delete;
    CTransportAccess& operator=(const CTransportAccess&) = delete;

    STransportState Read() const;

    // Beats per minute.
    int32_t GetTempo(double* tempo) const;
    int32_t GetMeter(int32_t* numerator, int32_t* denominator) const;
    int32_t IsPlaying(bool* playing) const;
    // Ticks, 960,000 to the quarter note.
    int32_t GetTickPosition(int64_t* ticks) const;
    int32_t GetLoop(bool* looping, int64_t* startTicks, int64_t* endTicks) const;
    // Samples from the song's start, of the stopped and of the playing
    // transport.
    int32_t GetStoppedSamplePosition(int64_t* samples) const;
    int32_t GetPlayingSamplePosition(int64_t* samples) const;
    // The bar and beat (both from 1) and the ticks into that beat of a
    // sample position. The host knows them for its song position only; any
    // other position fails with kTransportQueryUnsupported.
    int32_t GetBarBeatPosition(int64_t samplePosition, int32_t* bars, int32_t* beats, int64_t* ticksIntoBeat) const;

private:
    const CEffectProcess& m_process;
};

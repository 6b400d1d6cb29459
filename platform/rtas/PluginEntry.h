#pragma once

/* The entry table of a plug-in built on the host's plug-in library: the one
 * symbol such a plug-in exports (TAVREL_RTAS_ENTRY_SYMBOL, a
 * TavrelRTASEntryTable). A host loads the plug-in, looks the table up and
 * reaches everything through it: the process group with its effect types,
 * instances of an effect type, their controls, audio blocks, and the host's
 * own records of each instance (the automation log, the state-change counter,
 * the MIDI queue, the transport and the MIDI the instance sends), and the
 * instance's editor view in a window of the host's.
 *
 * Plain C, fixed-width types: the host shares no C++ object with the plug-in.
 * Every function answers 0 for success and a negative code for a failure
 * (kTavrelRTASError...), unless it says otherwise.
 *
 * Threads: Render runs on the host's audio thread, everything else on its
 * main thread. QueueMIDI and SetTransport prepare the next block; ReadMIDI
 * reads what the blocks sent; none of them runs at the same time as another
 * call for the same instance unless said so. The editor functions run on the
 * main thread of the platform's frameworks, which the host and the plug-in
 * share. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TAVREL_RTAS_ENTRY_SYMBOL "TavrelRTASPluginEntry"
#define TAVREL_RTAS_ENTRY_VERSION 3

enum
{
    kTavrelRTASNoError = 0,
    kTavrelRTASErrorArgument = -1,     /* a null pointer, an index or a size out of range */
    kTavrelRTASErrorFailed = -2,       /* the plug-in could not do it (out of memory, no group) */
    kTavrelRTASErrorBlockTooLarge = -3, /* a block longer than the maximum announced */
    kTavrelRTASErrorBusy = -4,         /* a group that still has instances */
    kTavrelRTASErrorNotSupported = -5  /* no MIDI input, an unknown text */
};

/* The longest name text the table hands out, with its terminating zero. */
#define TAVREL_RTAS_NAME_BYTES 256
/* The most option codes an effect type reports. */
#define TAVREL_RTAS_MAX_OPTIONS 32

typedef struct TavrelRTASGroup TavrelRTASGroup;
typedef struct TavrelRTASInstance TavrelRTASInstance;

typedef struct TavrelRTASModuleInfo
{
    /* How many times the plug-in built its description of supported channel
     * layouts since this copy of the module was loaded. */
    int32_t processInfoBuilds;
    /* How many effects the plug-in built since this copy was loaded. */
    int32_t effectBuilds;
    /* Process groups and instances alive in this copy of the module. */
    int32_t liveGroups;
    int32_t liveInstances;
} TavrelRTASModuleInfo;

typedef struct TavrelRTASGroupInfo
{
    char manufacturerName[TAVREL_RTAS_NAME_BYTES];
    uint32_t manufacturerId;
    /* The plug-in's names, longest first, joined by "\n". */
    char names[TAVREL_RTAS_NAME_BYTES];
    int32_t version;
    int32_t effectTypesCount;
} TavrelRTASGroupInfo;

typedef struct TavrelRTASEffectTypeInfo
{
    uint32_t typeId;
    uint32_t productCode;
    int32_t category;
    /* The host's codes of the channel layouts; -100 is none it knows. */
    int32_t inputStemFormat;
    int32_t outputStemFormat;
    /* The channel counts of those layouts (-1 for an unknown layout). */
    int32_t inputChannels;
    int32_t outputChannels;
    /* The option codes in the order they were added. */
    int32_t optionsCount;
    int32_t options[TAVREL_RTAS_MAX_OPTIONS];
    /* What the type answers to host query 32 (0 when it was not set). */
    int32_t query32;
    char names[TAVREL_RTAS_NAME_BYTES];
} TavrelRTASEffectTypeInfo;

typedef struct TavrelRTASInstanceSetup
{
    int32_t sampleRate;
    /* The longest block the host will render; 0 when it does not say. */
    int32_t maxBlockSize;
    /* 1 when the host offers the instance MIDI. */
    int32_t midi;
} TavrelRTASInstanceSetup;

typedef struct TavrelRTASControlInfo
{
    uint32_t id;
    int32_t steps;
    int32_t continuous;
    int32_t automatable;
    int32_t defaultValue;
    int32_t value;
} TavrelRTASControlInfo;

/* One MIDI event as the host's queues carry it: its time (a sample offset in
 * the block), the count of valid data bytes and up to four of them. */
typedef struct TavrelRTASMIDIRecord
{
    uint32_t time;
    int32_t length;
    uint8_t data[4];
    uint8_t reserved[4];
} TavrelRTASMIDIRecord;

enum
{
    kTavrelRTASAutomationTouch = 1,
    kTavrelRTASAutomationValue = 2,
    kTavrelRTASAutomationRelease = 3
};

/* One entry of an instance's automation log: the host recorded that a
 * control was touched, took a value or was released, at the first frame of
 * the block that was current. */
typedef struct TavrelRTASAutomationEntry
{
    int64_t frame;
    int32_t kind;
    int32_t control;
    int32_t value;
    int32_t reserved;
} TavrelRTASAutomationEntry;

/* The host's transport for the coming blocks. `queries` holds the
 * kTavrelRTASTransport... bits of what the host's transport interface
 * answers (a query left out fails, as on a host whose interface is too old).
 * Positions in ticks count 960,000 to the quarter note; bar and beat count
 * from 1 and, with the ticks into that beat, describe the song position
 * (the playing position while playing, else the stopped one). */
enum
{
    kTavrelRTASTransportTempo = 1 << 0,
    kTavrelRTASTransportMeter = 1 << 1,
    kTavrelRTASTransportPlayState = 1 << 2,
    kTavrelRTASTransportTickPosition = 1 << 3,
    kTavrelRTASTransportLoop = 1 << 4,
    kTavrelRTASTransportSamplePosition = 1 << 5,
    kTavrelRTASTransportBarBeat = 1 << 6,
    kTavrelRTASTransportAll = (1 << 7) - 1
};

typedef struct TavrelRTASTransport
{
    uint32_t queries;
    int32_t numerator;
    int32_t denominator;
    int32_t playing;
    int32_t looping;
    int32_t recording;
    double tempo;
    int64_t playingSamplePosition;
    int64_t stoppedSamplePosition;
    int64_t tickPosition;
    int64_t loopStartTicks;
    int64_t loopEndTicks;
    int32_t bar;
    int32_t beat;
    int64_t ticksIntoBeat;
} TavrelRTASTransport;

/* A view rectangle as the library keeps it (16-bit, in the coordinates of
 * the host window's port). */
typedef struct TavrelRTASViewRect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} TavrelRTASViewRect;

typedef struct TavrelRTASEntryTable
{
    int32_t version;
    /* sizeof(TavrelRTASEntryTable) of the plug-in. */
    int32_t size;

    int32_t (*GetModuleInfo)(TavrelRTASModuleInfo* info);

    /* The plug-in's process group, built and initialised (its effect types
     * declared); null when the plug-in could not build it. */
    TavrelRTASGroup* (*CreateGroup)(void);
    /* Busy while instances of the group live. */
    int32_t (*DeleteGroup)(TavrelRTASGroup* group);
    int32_t (*GetGroupInfo)(const TavrelRTASGroup* group, TavrelRTASGroupInfo* info);
    int32_t (*GetEffectTypeInfo)(const TavrelRTASGroup* group, int32_t index, TavrelRTASEffectTypeInfo* info);

    /* A new instance of effect type `index`, initialised for the setup; null
     * on failure. The channel counts follow the type's stem formats. */
    TavrelRTASInstance* (*CreateInstance)(TavrelRTASGroup* group, int32_t index, const TavrelRTASInstanceSetup* setup);
    int32_t (*DeleteInstance)(TavrelRTASInstance* instance);
    int32_t (*GetInstanceChannels)(const TavrelRTASInstance* instance, int32_t* inputs, int32_t* outputs);

    /* Controls are numbered from 1 to the count. */
    int32_t (*GetControlsCount)(const TavrelRTASInstance* instance);
    int32_t (*GetControlInfo)(const TavrelRTASInstance* instance, int32_t control, TavrelRTASControlInfo* info);
    /* The name in at most `length` characters, into `buffer` of length + 1
     * bytes. */
    int32_t (*GetControlName)(const TavrelRTASInstance* instance, int32_t control, int32_t length, char* buffer);
    /* The text of a control value, as GetControlName. */
    int32_t (*GetControlValueText)(const TavrelRTASInstance* instance, int32_t control, int32_t value, int32_t length,
                                   char* buffer);
    /* The control value of a typed text; kTavrelRTASErrorNotSupported for a
     * text the control does not understand. */
    int32_t (*GetControlValueFromText)(const TavrelRTASInstance* instance, int32_t control, const char* text,
                                       int32_t* value);
    /* The host (its user or its automation) sets a control. */
    int32_t (*SetControlValue)(TavrelRTASInstance* instance, int32_t control, int32_t value);

    /* The host input (1-based position in the inputs of Render, 0: none)
     * that carries the side-chain signal. */
    int32_t (*SetSideChainInput)(TavrelRTASInstance* instance, int32_t input);
    int32_t (*SetSampleRate)(TavrelRTASInstance* instance, int32_t sampleRate);
    int32_t (*GetLatency)(const TavrelRTASInstance* instance, int32_t* samples);

    /* Events for the next block; the count taken (fewer when the queue is
     * full), or kTavrelRTASErrorNotSupported without MIDI input. */
    int32_t (*QueueMIDI)(TavrelRTASInstance* instance, const TavrelRTASMIDIRecord* records, int32_t count);
    int32_t (*SetTransport)(TavrelRTASInstance* instance, const TavrelRTASTransport* transport);

    /* One block: `inputs` holds the instance's inputs, then the side-chain
     * input when one is set; `outputs` its outputs. At most the announced
     * maximum of frames. */
    int32_t (*Render)(TavrelRTASInstance* instance, float** inputs, float** outputs, int32_t frames);

    /* Takes up to `max` entries out of the automation log (the count taken);
     * the host then answers the last value of each control with its echo, as
     * a host whose controls follow the plug-in does. */
    int32_t (*ReadAutomation)(TavrelRTASInstance* instance, TavrelRTASAutomationEntry* entries, int32_t max);
    /* Entries the full log could not keep since the instance was made. */
    int64_t (*GetAutomationDropped)(const TavrelRTASInstance* instance);
    /* How often the plug-in told the host that its state changed. */
    int64_t (*GetStateChangesCount)(const TavrelRTASInstance* instance);
    /* Takes up to `max` events the instance sent (the count taken). */
    int32_t (*ReadMIDI)(TavrelRTASInstance* instance, TavrelRTASMIDIRecord* records, int32_t max);
    /* The control page table of `type` (16-bit values): the count of values
     * written, at most `max`; 0 when the plug-in has none. */
    int32_t (*GetControlPageTable)(const TavrelRTASInstance* instance, uint32_t type, int16_t* values, int32_t max);

    /* State chunks. A chunk is the host's 56-byte header (size at byte 0,
     * chunk id at byte 20, little-endian) and the data (platform/rtas/Chunk.h).
     * The chunks an instance registered, by index from 0: its id and label
     * (into TAVREL_RTAS_NAME_BYTES bytes); kTavrelRTASErrorArgument beyond
     * them. */
    int32_t (*GetChunkInfo)(const TavrelRTASInstance* instance, int32_t index, uint32_t* id, char* label);
    /* The size of chunk `id` as the instance would write it now: the
     * instance's answer (0 or its negative code). */
    int32_t (*GetChunkSize)(TavrelRTASInstance* instance, uint32_t id, int32_t* size);
    /* Writes chunk `id` into `buffer` of `room` bytes: the host's header
     * (the room as size, the id, the rest 0) goes first, then the instance
     * fills it; its answer. kTavrelRTASErrorArgument for a room below the
     * header. */
    int32_t (*GetChunk)(TavrelRTASInstance* instance, uint32_t id, void* buffer, int32_t room);
    /* Hands the chunk of `bytes` bytes (its id at byte 20) to the instance:
     * its answer. kTavrelRTASErrorArgument, before the instance sees it,
     * for fewer bytes than a header or a size field beyond `bytes` (a
     * truncated chunk). */
    int32_t (*SetChunk)(TavrelRTASInstance* instance, const void* chunk, int32_t bytes);
    /* Whether the chunk matches the instance's current state (`equal` 1 or
     * 0), checked as SetChunk checks it; the instance's answer. */
    int32_t (*CompareChunk)(TavrelRTASInstance* instance, const void* chunk, int32_t bytes, int32_t* equal);

    /* The editor. The host shows it in a document window of the older
     * window toolkit (platform/carbon/Windows.h): it opens the instance's
     * view (CreateView), asks the view's size, sizes its window to it,
     * hands the view the window's drawing port (AttachView with the
     * window's GetWindowPort) and, to close the editor, detaches and
     * deletes the view (DeleteView). DeleteInstance closes an open view
     * first.
     *
     * CreateView: kTavrelRTASErrorBusy while a view is open,
     * kTavrelRTASErrorFailed when the instance makes none. */
    int32_t (*CreateView)(TavrelRTASInstance* instance);
    /* The size the editor wants, with top and left 0 (it may be asked
     * before CreateView); all zero for an instance without an editor. */
    int32_t (*GetViewSize)(TavrelRTASInstance* instance, TavrelRTASViewRect* size);
    /* `port` is a CGrafPtr; null detaches the view (the editor closes).
     * kTavrelRTASErrorArgument without an open view. A port of no window
     * leaves everything as it was, without an error. */
    int32_t (*AttachView)(TavrelRTASInstance* instance, void* port);
    /* Detaches and deletes the view; nothing without one. */
    int32_t (*DeleteView)(TavrelRTASInstance* instance);
    /* The host's record of the parameter blocks the instance handed it
     * (a window-resize request, for one): how many since the instance was
     * made (into `count`, when not null) and the last one, of which up to
     * `room` bytes go into `buffer`. Answers the last block's length (0
     * before the first). */
    int32_t (*GetLastHostRequest)(const TavrelRTASInstance* instance, void* buffer, int32_t room, int64_t* count);
} TavrelRTASEntryTable;

#ifdef __cplusplus
}
#endif

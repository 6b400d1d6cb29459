#pragma once

/* The plug-in interface of VST 2 modules, as this system's host and its test
 * plug-ins use it: the effect record a module's entry point returns, the
 * dispatcher and host-callback opcodes, and the records that travel with
 * them (MIDI events, time information, speaker arrangements, pin properties,
 * editor rectangles).
 *
 * The numbers the hosting code relies on (host-callback opcodes, plug-in
 * categories, the language, speaker-arrangement types, SMPTE frame rates)
 * keep their interface values. The dispatcher opcodes, the effect flags, the
 * time-information flags and the event type are this header's own numbers:
 * host and plug-ins only need to agree on them, and both include this file.
 *
 * Plain C (structures, enumerations, function-pointer types), so that a
 * module written in C can include it as well. Sizes are what the compiler
 * makes of the records (sizeof); only the MIDI event keeps a fixed 32 bytes,
 * which plug-ins read from its byteSize. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t VstInt32;
typedef int16_t VstInt16;
typedef intptr_t VstIntPtr;

typedef struct AEffect AEffect;

/* The host callback every entry point receives, and the plug-in's calls. */
typedef VstIntPtr (*audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt);
typedef VstIntPtr (*AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt);
typedef void (*AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float value);
typedef float (*AEffectGetParameterProc)(AEffect* effect, VstInt32 index);
typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);

/* A module's entry point, exported as "VSTPluginMain" or, by older modules,
 * as "main": a new effect, or null. */
typedef AEffect* (*VstPluginMainProc)(audioMasterCallback host);
#define kVstPluginMainEntry "VSTPluginMain"
#define kVstPluginOldMainEntry "main"

/* What a plug-in writes into its effect's magic field. Hosts do not check
 * it. */
#define kEffectMagic ((VstInt32)0x54765374) /* 'TvSt' */

/* The effect record. The plug-in owns it; the host writes resvd1 and resvd2
 * only. */
struct AEffect
{
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    AEffectProcessProc processReplacing;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    /* The host's own fields. */
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    /* Samples of processing delay. */
    VstInt32 initialDelay;
    VstInt32 uniqueID;
};

/* Effect flags. */
enum
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 1,
    effFlagsProgramChunks = 1 << 2,
    effFlagsIsSynth = 1 << 3
};

/* Dispatcher opcodes (the host's calls into the plug-in). */
enum
{
    effOpen = 1,
    effClose = 2,
    effSetProgram = 3,
    effGetProgram = 4,
    effSetProgramName = 5,
    effGetProgramName = 6,
    effGetProgramNameIndexed = 7,
    effGetParamLabel = 8,
    effGetParamDisplay = 9,
    effGetParamName = 10,
    effSetSampleRate = 11,
    effSetBlockSize = 12,
    effMainsChanged = 13,
    effEditGetRect = 14,
    effEditOpen = 15,
    effEditClose = 16,
    effEditIdle = 17,
    effIdle = 18,
    effGetChunk = 19,
    effSetChunk = 20,
    effProcessEvents = 21,
    effGetInputProperties = 22,
    effGetOutputProperties = 23,
    effGetPlugCategory = 24,
    effSetSpeakerArrangement = 25,
    effSetBypass = 26,
    effGetEffectName = 27,
    effGetVendorString = 28,
    effGetProductString = 29,
    effCanDo = 30,
    effGetTailSize = 31,
    effShellGetNextPlugin = 32
};

/* Host-callback opcodes (the plug-in's calls into the host). */
enum
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46
};

/* Languages. */
enum
{
    kVstLangEnglish = 1
};

/* Plug-in categories (effGetPlugCategory). */
enum
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11
};

/* The rectangle of a plug-in's editor, in pixels (effEditGetRect). */
typedef struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
} ERect;

/* Events (effProcessEvents, audioMasterProcessEvents). */
enum
{
    kVstMidiType = 1
};

/* Any event: its type, its size in bytes and its offset in the block. */
typedef struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
} VstEvent;

/* A MIDI message of up to four bytes; 32 bytes in all. */
typedef struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char reserved[4];
} VstMidiEvent;

#ifdef __cplusplus
static_assert(sizeof(VstMidiEvent) == 32, "a MIDI event is 32 bytes");
#else
_Static_assert(sizeof(VstMidiEvent) == 32, "a MIDI event is 32 bytes");
#endif

/* A list of numEvents event pointers; the array continues beyond the two
 * entries declared here as far as the list was made for. */
typedef struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
} VstEvents;

/* The bytes of an event list with room for `count` pointers. */
#define VST_EVENTS_SIZE(count) (offsetof(VstEvents, events) + (size_t)(count) * sizeof(VstEvent*))

/* Transport and timing, as the host fills it for audioMasterGetTime. */
typedef struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
} VstTimeInfo;

/* VstTimeInfo flags. */
enum
{
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstNanosValid = 1 << 4,
    kVstPpqPosValid = 1 << 5,
    kVstTempoValid = 1 << 6,
    kVstBarsValid = 1 << 7,
    kVstCyclePosValid = 1 << 8,
    kVstTimeSigValid = 1 << 9,
    kVstSmpteValid = 1 << 10
};

/* SMPTE frame rates (smpteFrameRate). */
enum
{
    kVstSmpte24fps = 0,
    kVstSmpte25fps = 1,
    kVstSmpte2997fps = 2,
    kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps = 5,
    kVstSmpte239fps = 10,
    kVstSmpte249fps = 11,
    kVstSmpte599fps = 12,
    kVstSmpte60fps = 13
};

/* Speaker arrangements (effSetSpeakerArrangement). */
enum
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1
};

#define kSpeakerUndefined 0x7fffffff

typedef struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    VstInt32 type;
    char future[28];
} VstSpeakerProperties;

/* numChannels speakers; the array continues beyond the eight declared here
 * as far as the record was made for. */
typedef struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;

/* The bytes of an arrangement with room for `count` speakers (never fewer
 * than the eight declared). */
#define VST_SPEAKER_ARRANGEMENT_SIZE(count)                                                                        \
    (offsetof(VstSpeakerArrangement, speakers) + ((size_t)(count) > 8 ? (size_t)(count) : 8) *                     \
                                                     sizeof(VstSpeakerProperties))

/* An input's or an output's description (effGetInputProperties,
 * effGetOutputProperties). */
typedef struct VstPinProperties
{
    char label[64];
    VstInt32 flags;
} VstPinProperties;

#ifdef __cplusplus
}
#endif

#pragma once

/* The binary interface of VST 2.4 plug-in modules, as published: the effect
 * record a module's entry point returns, the dispatcher and host-callback
 * opcodes, the effect flags, and the records that travel with them (events,
 * time information, speaker arrangements, pin and parameter properties,
 * editor rectangles). Every number, field order and size here is the
 * published one, so that modules built by others load; the static asserts
 * at the end hold the layouts (64-bit: the effect record is 192 bytes).
 *
 * Entries marked "deprecated" are no longer used by current plug-ins; they
 * keep their place and number because the ones after them depend on it.
 *
 * Plain C (structures, enumerations, function-pointer types), so that a
 * module written in C can include it as well. */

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
typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                         VstInt32 sampleFrames);

/* A module's entry point, exported as "VSTPluginMain" or, by older modules,
 * as "main": a new effect, or null. */
typedef AEffect* (*VstPluginMainProc)(audioMasterCallback host);
#define kVstPluginMainEntry "VSTPluginMain"
#define kVstPluginOldMainEntry "main"

/* The interface version a 2.4 host reports (audioMasterVersion) and a 2.4
 * plug-in answers (effGetVstVersion). */
#define kVstVersion 2400

/* What a plug-in writes into its effect's magic field: 'VstP'. */
#define kEffectMagic ((VstInt32)0x56737450)

/* The effect record. The plug-in owns it; the host writes resvd1 and resvd2
 * only. */
struct AEffect
{
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; /* deprecated: accumulating processing */
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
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
    VstInt32 realQualities; /* deprecated */
    VstInt32 offQualities;  /* deprecated */
    float ioRatio;          /* deprecated */
    void* object;           /* the plug-in's own object */
    void* user;             /* free for the plug-in's use */
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

/* Effect flags. */
enum
{
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1, /* deprecated */
    effFlagsHasVu = 1 << 2,   /* deprecated */
    effFlagsCanMono = 1 << 3, /* deprecated */
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,   /* deprecated */
    effFlagsExtHasBuffer = 1 << 11, /* deprecated */
    effFlagsCanDoubleReplacing = 1 << 12
};

/* Dispatcher opcodes (the host's calls into the plug-in). */
enum
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9, /* deprecated */
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditDraw = 16,  /* deprecated */
    effEditMouse = 17, /* deprecated */
    effEditKey = 18,   /* deprecated */
    effEditIdle = 19,
    effEditTop = 20,   /* deprecated */
    effEditSleep = 21, /* deprecated */
    effIdentify = 22,  /* deprecated */
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28, /* deprecated */
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,   /* deprecated */
    effConnectInput = 31,  /* deprecated */
    effConnectOutput = 32, /* deprecated */
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,   /* deprecated */
    effGetDestinationBuffer = 37, /* deprecated */
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43, /* deprecated */
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46, /* deprecated */
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,            /* deprecated */
    effGetIcon = 54,         /* deprecated */
    effSetViewPosition = 55, /* deprecated */
    effGetParameterProperties = 56,
    effKeysRequired = 57, /* deprecated */
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79
};

/* Host-callback opcodes (the plug-in's calls into the host). */
enum
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4, /* deprecated */
    audioMasterWantMidi = 6,     /* deprecated */
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,                      /* deprecated */
    audioMasterTempoAt = 10,                     /* deprecated */
    audioMasterGetNumAutomatableParameters = 11, /* deprecated */
    audioMasterGetParameterQuantization = 12,    /* deprecated */
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14, /* deprecated */
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,         /* deprecated */
    audioMasterGetNextPlug = 21,             /* deprecated */
    audioMasterWillReplaceOrAccumulate = 22, /* deprecated */
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,         /* deprecated */
    audioMasterGetOutputSpeakerArrangement = 31, /* deprecated */
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36, /* deprecated */
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,  /* deprecated */
    audioMasterCloseWindow = 40, /* deprecated */
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,                  /* deprecated */
    audioMasterGetChunkFile = 48,              /* deprecated */
    audioMasterGetInputSpeakerArrangement = 49 /* deprecated */
};

/* Process levels (audioMasterGetCurrentProcessLevel). */
enum
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4
};

/* Automation states (audioMasterGetAutomationState). */
enum
{
    kVstAutomationUnsupported = 0,
    kVstAutomationOff = 1,
    kVstAutomationRead = 2,
    kVstAutomationWrite = 3,
    kVstAutomationReadWrite = 4
};

/* Languages. */
enum
{
    kVstLangEnglish = 1,
    kVstLangGerman = 2,
    kVstLangFrench = 3,
    kVstLangItalian = 4,
    kVstLangSpanish = 5,
    kVstLangJapanese = 6
};

/* Processing precisions (effSetProcessPrecision). */
enum
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1
};

/* The sizes of the texts plug-ins write, with their terminating zero. */
enum
{
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100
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
    kPlugCategGenerator = 11,
    kPlugCategMaxCount = 12
};

/* The rectangle of a plug-in's editor, in pixels (effEditGetRect). */
typedef struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
} ERect;

/* Event types (effProcessEvents, audioMasterProcessEvents). */
enum
{
    kVstMidiType = 1,
    kVstAudioType = 2,     /* deprecated */
    kVstVideoType = 3,     /* deprecated */
    kVstParameterType = 4, /* deprecated */
    kVstTriggerType = 5,   /* deprecated */
    kVstSysExType = 6
};

/* Any event: its type, its size in bytes and its offset in the block; 32
 * bytes. */
typedef struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
} VstEvent;

/* VstMidiEvent flags. */
enum
{
    kVstMidiEventIsRealtime = 1 << 0
};

/* A MIDI message of up to three bytes (a fourth is reserved); 32 bytes. */
typedef struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
} VstMidiEvent;

/* A system-exclusive message: dumpBytes bytes at sysexDump. */
typedef struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
} VstMidiSysexEvent;

/* A list of numEvents event pointers. The published record declares two
 * entries, and a list runs on past them as far as the block it lives in was
 * made for: VstEventsSlots reaches the entries through the block's own
 * storage, so that no index goes beyond the declared array. */
typedef struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
} VstEvents;

/* The bytes of an event list with room for `count` pointers (never fewer
 * than the two declared). */
#define VST_EVENTS_SIZE(count)                                                                                     \
    (offsetof(VstEvents, events) + ((size_t)(count) > 2 ? (size_t)(count) : 2) * sizeof(VstEvent*))

/* The entries of an event list, as an array as long as its block. */
static inline VstEvent** VstEventsSlots(VstEvents* list)
{
    return (VstEvent**)((unsigned char*)list + offsetof(VstEvents, events));
}

static inline VstEvent* const* VstEventsConstSlots(const VstEvents* list)
{
    return (VstEvent* const*)((const unsigned char*)list + offsetof(VstEvents, events));
}

/* Transport and timing, as the host fills it for audioMasterGetTime; 88
 * bytes. */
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

/* VstTimeInfo flags; the "valid" ones are also what a plug-in asks for in
 * the value of audioMasterGetTime. */
enum
{
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15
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
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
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
    char name[kVstMaxNameLen];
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

/* VstPinProperties flags. */
enum
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

/* An input's or an output's description (effGetInputProperties,
 * effGetOutputProperties); 128 bytes. */
typedef struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
} VstPinProperties;

/* VstParameterProperties flags. */
enum
{
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6
};

/* A parameter's description (effGetParameterProperties); 152 bytes. */
typedef struct VstParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
} VstParameterProperties;

/* The layouts that modules built by others rely on. */
#ifdef __cplusplus
#define VST_LAYOUT_ASSERT(condition, text) static_assert(condition, text)
#else
#define VST_LAYOUT_ASSERT(condition, text) _Static_assert(condition, text)
#endif

VST_LAYOUT_ASSERT(sizeof(VstEvent) == 32, "an event is 32 bytes");
VST_LAYOUT_ASSERT(sizeof(VstMidiEvent) == 32, "a MIDI event is 32 bytes");
VST_LAYOUT_ASSERT(offsetof(VstMidiEvent, midiData) == 24, "the MIDI bytes at 24");
VST_LAYOUT_ASSERT(sizeof(VstTimeInfo) == 88, "the time information is 88 bytes");
VST_LAYOUT_ASSERT(offsetof(VstTimeInfo, timeSigNumerator) == 64, "the signature at 64");
VST_LAYOUT_ASSERT(offsetof(VstTimeInfo, flags) == 84, "the time flags at 84");
VST_LAYOUT_ASSERT(sizeof(VstPinProperties) == 128, "pin properties are 128 bytes");
VST_LAYOUT_ASSERT(sizeof(VstParameterProperties) == 152, "parameter properties are 152 bytes");
VST_LAYOUT_ASSERT(sizeof(VstSpeakerProperties) == 112, "a speaker is 112 bytes");
VST_LAYOUT_ASSERT(sizeof(ERect) == 8, "a rectangle is 8 bytes");
VST_LAYOUT_ASSERT(offsetof(VstEvents, events) == 2 * sizeof(VstIntPtr), "the event pointers after two words");
#if UINTPTR_MAX > 0xFFFFFFFFu
VST_LAYOUT_ASSERT(sizeof(AEffect) == 192, "the effect record is 192 bytes");
VST_LAYOUT_ASSERT(offsetof(AEffect, dispatcher) == 8, "dispatcher at 8");
VST_LAYOUT_ASSERT(offsetof(AEffect, process) == 16, "the deprecated process at 16");
VST_LAYOUT_ASSERT(offsetof(AEffect, setParameter) == 24, "setParameter at 24");
VST_LAYOUT_ASSERT(offsetof(AEffect, getParameter) == 32, "getParameter at 32");
VST_LAYOUT_ASSERT(offsetof(AEffect, numPrograms) == 40, "numPrograms at 40");
VST_LAYOUT_ASSERT(offsetof(AEffect, flags) == 56, "flags at 56");
VST_LAYOUT_ASSERT(offsetof(AEffect, resvd1) == 64, "resvd1 at 64");
VST_LAYOUT_ASSERT(offsetof(AEffect, initialDelay) == 80, "initialDelay at 80");
VST_LAYOUT_ASSERT(offsetof(AEffect, ioRatio) == 92, "ioRatio at 92");
VST_LAYOUT_ASSERT(offsetof(AEffect, object) == 96, "object at 96");
VST_LAYOUT_ASSERT(offsetof(AEffect, uniqueID) == 112, "uniqueID at 112");
VST_LAYOUT_ASSERT(offsetof(AEffect, version) == 116, "version at 116");
VST_LAYOUT_ASSERT(offsetof(AEffect, processReplacing) == 120, "processReplacing at 120");
VST_LAYOUT_ASSERT(offsetof(AEffect, processDoubleReplacing) == 128, "processDoubleReplacing at 128");
VST_LAYOUT_ASSERT(offsetof(AEffect, future) == 136, "future at 136");
VST_LAYOUT_ASSERT(sizeof(VstMidiSysexEvent) == 48, "a system-exclusive event is 48 bytes");
#endif

#undef VST_LAYOUT_ASSERT

#ifdef __cplusplus
}
#endif

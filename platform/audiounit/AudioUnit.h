#pragma once

// The platform's audio plug-in interface as a host sees it, stood in here:
// the Component Manager (components found by description, opened into
// instances, named), the Resource Manager's 'thng' resources of component
// bundles, the calls a host makes on an audio unit (properties,
// parameters, initialisation, rendering, MIDI), the parameter event
// listener and the host clock, and the call that makes a Carbon view of a
// unit. The numbers (property ids, scopes, flags, units, component types,
// error codes) are the platform's.
//
// Units live in component bundles (NAME.component/Contents/Linux/NAME.so)
// that export one table of components (platform/audiounit/
// AudioUnitImplementation.h); the registry scans the component folders
// <Library>/Audio/Plug-Ins/Components and the folders added to it. Every
// unit call goes to the unit's own implementation.
//
// The event listener delivers on the run loop it was made for, when that
// loop runs in the listener's mode: a notification reaches every listener
// that registered its event, its own sender included; parameter values are
// read when the notification is delivered.
//
// Threads: the registry, the resource maps and the listener table take
// locks of their own; the unit calls take none (a unit answers for its own
// threads).

#include <cstdint>

#include "platform/carbon/HIToolbox.h"
#include "platform/corefoundation/CFArray.h"
#include "platform/corefoundation/CFBundle.h"
#include "platform/corefoundation/CFString.h"
#include "platform/corefoundation/CFURL.h"
#include "platform/corefoundation/RunLoop.h"

extern "C" {

typedef std::uint32_t OSType;
typedef std::uint32_t UInt32;
typedef std::int32_t SInt32;
typedef std::uint16_t UInt16;
typedef std::int16_t SInt16;
typedef std::uint64_t UInt64;
typedef float Float32;
typedef double Float64;
typedef OSStatus ComponentResult;
typedef long Size;

// ---------------------------------------------------------------------------
// Component Manager

struct ComponentDescription
{
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

typedef struct ComponentRecord* Component;
typedef struct ComponentInstanceRecord* ComponentInstance;
typedef ComponentInstance AudioUnit;
typedef ComponentInstance AudioUnitCarbonView;

enum : OSStatus
{
    badComponentInstance = static_cast<OSStatus>(0x80008001u),
    badComponentSelector = static_cast<OSStatus>(0x80008002u),
    memFullErr = -108,
    nilHandleErr = -109,
    resNotFound = -192
};

// The next registered component after `after` (null: the first) whose
// type, subtype and manufacturer equal the description's, a field of 0
// matching any; null when there is none or no description.
Component FindNextComponent(Component after, ComponentDescription* looking);
// The component's description, and its name as a length-prefixed string
// in `name` and an empty one in `info` (handles resized to fit; either may
// be null); paramErr for an unknown component.
OSErr GetComponentInfo(Component component, ComponentDescription* description, char** name, char** info,
                       char** icon);
// A new instance, or null when the component is unknown or its factory
// makes none.
ComponentInstance OpenComponent(Component component);
// Deletes the instance's implementation; badComponentInstance for null.
OSErr CloseComponent(ComponentInstance instance);
// The component an instance was opened from.
Component GetComponentFromInstance(ComponentInstance instance);

// ---------------------------------------------------------------------------
// Memory handles and the Resource Manager

typedef char** Handle;
typedef OSType ResType;
typedef SInt16 ResFileRefNum;
typedef ResFileRefNum CFBundleRefNum;

// A handle of `size` zero bytes; null for a negative size.
Handle NewHandle(Size size);
// Null is ignored.
void DisposeHandle(Handle handle);
// The bytes kept, new ones zero.
void SetHandleSize(Handle handle, Size size);
Size GetHandleSize(Handle handle);
void HLock(Handle handle);
void HUnlock(Handle handle);

// The resource map of a component bundle: one 'thng' resource per entry of
// its component table, in table order. -1 when the bundle exports none.
CFBundleRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle);
void CFBundleCloseBundleResourceMap(CFBundleRef bundle, CFBundleRefNum refNum);
// The map the resource calls below read.
void UseResFile(ResFileRefNum refNum);
ResFileRefNum CurResFile();
SInt16 Count1Resources(ResType type);
// Resource `index` (from 1) of the current map: a handle whose bytes start
// with the component's type, subtype and manufacturer (each an OSType),
// then its flags and mask; null outside the map. Freed by ReleaseResource.
Handle Get1IndResource(ResType type, SInt16 index);
void ReleaseResource(Handle resource);

// ---------------------------------------------------------------------------
// Audio units

typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitRenderActionFlags;
typedef UInt32 AudioUnitParameterUnit;
typedef UInt32 AudioUnitParameterOptions;
typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

constexpr OSType kAudioUnitType_Output = 0x61756f75;            // 'auou'
constexpr OSType kAudioUnitType_MusicDevice = 0x61756d75;       // 'aumu'
constexpr OSType kAudioUnitType_MusicEffect = 0x61756d66;       // 'aumf'
constexpr OSType kAudioUnitType_FormatConverter = 0x61756663;   // 'aufc'
constexpr OSType kAudioUnitType_Effect = 0x61756678;            // 'aufx'
constexpr OSType kAudioUnitType_Mixer = 0x61756d78;             // 'aumx'
constexpr OSType kAudioUnitType_Panner = 0x6175706e;            // 'aupn'
constexpr OSType kAudioUnitType_Generator = 0x6175676e;         // 'augn'
constexpr OSType kAudioUnitType_OfflineEffect = 0x61756f6c;     // 'auol'
constexpr OSType kAudioUnitType_MIDIProcessor = 0x61756d69;     // 'aumi'
constexpr OSType kAudioUnitCarbonViewComponentType = 0x61757677; // 'auvw'
constexpr ResType kComponentResourceType = 0x74686e67;          // 'thng'

enum : AudioUnitScope
{
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2
};

enum : AudioUnitPropertyID
{
    kAudioUnitProperty_ClassInfo = 0,
    kAudioUnitProperty_MakeConnection = 1,
    kAudioUnitProperty_SampleRate = 2,
    kAudioUnitProperty_ParameterList = 3,
    kAudioUnitProperty_ParameterInfo = 4,
    kAudioUnitProperty_StreamFormat = 8,
    kAudioUnitProperty_ElementCount = 11,
    kAudioUnitProperty_Latency = 12,
    kAudioUnitProperty_SupportedNumChannels = 13,
    kAudioUnitProperty_MaximumFramesPerSlice = 14,
    kAudioUnitProperty_ParameterValueStrings = 16,
    kAudioUnitProperty_GetUIComponentList = 18,
    kAudioUnitProperty_TailTime = 20,
    kAudioUnitProperty_BypassEffect = 21,
    kAudioUnitProperty_SetRenderCallback = 23,
    kAudioUnitProperty_FactoryPresets = 24,
    kAudioUnitProperty_HostCallbacks = 27,
    kAudioUnitProperty_CocoaUI = 31,
    kAudioUnitProperty_ParameterStringFromValue = 33,
    kAudioUnitProperty_PresentPreset = 36,
    kAudioUnitProperty_ParameterValueFromString = 38,
    kAudioUnitProperty_MIDIOutputCallback = 48
};

enum : OSStatus
{
    kAudioUnitErr_InvalidProperty = -10879,
    kAudioUnitErr_InvalidParameter = -10878,
    kAudioUnitErr_InvalidElement = -10877,
    kAudioUnitErr_NoConnection = -10876,
    kAudioUnitErr_FailedInitialization = -10875,
    kAudioUnitErr_TooManyFramesToProcess = -10874,
    kAudioUnitErr_FormatNotSupported = -10868,
    kAudioUnitErr_Uninitialized = -10867,
    kAudioUnitErr_InvalidScope = -10866,
    kAudioUnitErr_PropertyNotWritable = -10865,
    kAudioUnitErr_CannotDoInCurrentContext = -10863,
    kAudioUnitErr_InvalidPropertyValue = -10851
};

enum : AudioUnitParameterUnit
{
    kAudioUnitParameterUnit_Generic = 0,
    kAudioUnitParameterUnit_Indexed = 1,
    kAudioUnitParameterUnit_Boolean = 2,
    kAudioUnitParameterUnit_Percent = 3,
    kAudioUnitParameterUnit_Seconds = 4,
    kAudioUnitParameterUnit_SampleFrames = 5,
    kAudioUnitParameterUnit_Phase = 6,
    kAudioUnitParameterUnit_Rate = 7,
    kAudioUnitParameterUnit_Hertz = 8,
    kAudioUnitParameterUnit_Cents = 9,
    kAudioUnitParameterUnit_RelativeSemiTones = 10,
    kAudioUnitParameterUnit_MIDINoteNumber = 11,
    kAudioUnitParameterUnit_MIDIController = 12,
    kAudioUnitParameterUnit_Decibels = 13,
    kAudioUnitParameterUnit_LinearGain = 14,
    kAudioUnitParameterUnit_Degrees = 15,
    kAudioUnitParameterUnit_EqualPowerCrossfade = 16,
    kAudioUnitParameterUnit_MixerFaderCurve1 = 17,
    kAudioUnitParameterUnit_Pan = 18,
    kAudioUnitParameterUnit_Meters = 19,
    kAudioUnitParameterUnit_AbsoluteCents = 20,
    kAudioUnitParameterUnit_Octaves = 21,
    kAudioUnitParameterUnit_BPM = 22,
    kAudioUnitParameterUnit_Beats = 23,
    kAudioUnitParameterUnit_Milliseconds = 24,
    kAudioUnitParameterUnit_Ratio = 25,
    kAudioUnitParameterUnit_CustomUnit = 26
};

enum : AudioUnitParameterOptions
{
    kAudioUnitParameterFlag_CFNameRelease = 0x10,
    kAudioUnitParameterFlag_DisplayLogarithmic = 0x400000,
    kAudioUnitParameterFlag_HasCFNameString = 0x08000000,
    kAudioUnitParameterFlag_IsReadable = 0x40000000,
    kAudioUnitParameterFlag_IsWritable = 0x80000000
};

enum : AudioUnitRenderActionFlags
{
    kAudioUnitRenderAction_OutputIsSilence = 1u << 4
};

enum : AudioFormatID
{
    kAudioFormatLinearPCM = 0x6c70636d // 'lpcm'
};

enum : AudioFormatFlags
{
    kAudioFormatFlagIsFloat = 1u << 0,
    kAudioFormatFlagIsPacked = 1u << 3,
    kAudioFormatFlagIsNonInterleaved = 1u << 5
};

enum : UInt32
{
    kAudioTimeStampSampleTimeValid = 1u << 0,
    kAudioTimeStampHostTimeValid = 1u << 1
};

struct AudioBuffer
{
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
};

struct AudioBufferList
{
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[1]; // mNumberBuffers of them
};

struct SMPTETime
{
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};

struct AudioTimeStamp
{
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
};

struct AudioStreamBasicDescription
{
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};

struct AUChannelInfo
{
    SInt16 inChannels;
    SInt16 outChannels;
};

typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                     AudioBufferList* ioData);
struct AURenderCallbackStruct
{
    AURenderCallback inputProc;
    void* inputProcRefCon;
};

// MIDI packets follow one another without padding: the next one starts
// right after the data of the previous one (10 + length bytes on).
struct __attribute__((packed)) MIDIPacket
{
    UInt64 timeStamp;
    UInt16 length;
    UInt8 data[256];
};
struct __attribute__((packed)) MIDIPacketList
{
    UInt32 numPackets;
    MIDIPacket packet[1];
};

typedef OSStatus (*AUMIDIOutputCallback)(void* userData, const AudioTimeStamp* timeStamp, UInt32 midiOutNum,
                                         const MIDIPacketList* packets);
struct AUMIDIOutputCallbackStruct
{
    AUMIDIOutputCallback midiOutputCallback;
    void* userData;
};

typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* inHostUserData, Float64* outCurrentBeat,
                                                 Float64* outCurrentTempo);
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* inHostUserData, UInt32* outDeltaSampleOffsetToNextBeat,
                                                        Float32* outTimeSig_Numerator,
                                                        UInt32* outTimeSig_Denominator,
                                                        Float64* outCurrentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* inHostUserData, Boolean* outIsPlaying,
                                                   Boolean* outTransportStateChanged,
                                                   Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                   Float64* outCycleStartBeat, Float64* outCycleEndBeat);
struct HostCallbackInfo
{
    void* hostUserData;
    HostCallback_GetBeatAndTempo beatAndTempoProc;
    HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
    HostCallback_GetTransportState transportStateProc;
};

struct AudioUnitParameterInfo
{
    char name[52];
    CFStringRef unitName;
    UInt32 clumpID;
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
};

struct AudioUnitParameterStringFromValue
{
    AudioUnitParameterID inParamID;
    const AudioUnitParameterValue* inValue;
    CFStringRef outString; // a new string, the caller's
};

struct AudioUnitParameterValueFromString
{
    AudioUnitParameterID inParamID;
    CFStringRef inString;
    AudioUnitParameterValue outValue;
};

struct AUPreset
{
    SInt32 presetNumber;
    CFStringRef presetName;
};

// The bundle of the view factory, then the names of its factory classes
// (as many as the property's size holds); the reader releases them all.
struct AudioUnitCocoaViewInfo
{
    CFURLRef mCocoaAUViewBundleLocation;
    CFStringRef mCocoaAUViewClass[1];
};

// The calls go to the unit's implementation; badComponentInstance for null.
ComponentResult AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                         AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable);
ComponentResult AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, void* outData, UInt32* ioDataSize);
ComponentResult AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, const void* inData, UInt32 inDataSize);
ComponentResult AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                                      AudioUnitElement element, AudioUnitParameterValue* outValue);
ComponentResult AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                                      AudioUnitElement element, AudioUnitParameterValue value,
                                      UInt32 bufferOffsetInFrames);
ComponentResult AudioUnitInitialize(AudioUnit unit);
ComponentResult AudioUnitUninitialize(AudioUnit unit);
ComponentResult AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element);
ComponentResult AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags,
                                const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                                AudioBufferList* ioData);
ComponentResult MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2,
                                     UInt32 offsetSampleFrame);
ComponentResult MusicDeviceSysEx(AudioUnit unit, const UInt8* data, UInt32 length);

// The host clock: CLOCK_MONOTONIC in nanoseconds.
UInt64 AudioGetCurrentHostTime();

// ---------------------------------------------------------------------------
// Parameter events

typedef UInt32 AudioUnitEventType;
enum : AudioUnitEventType
{
    kAudioUnitEvent_ParameterValueChange = 0,
    kAudioUnitEvent_BeginParameterChangeGesture = 1,
    kAudioUnitEvent_EndParameterChangeGesture = 2,
    kAudioUnitEvent_PropertyChange = 3
};

struct AudioUnitParameter
{
    AudioUnit mAudioUnit;
    AudioUnitParameterID mParameterID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

struct AudioUnitProperty
{
    AudioUnit mAudioUnit;
    AudioUnitPropertyID mPropertyID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

struct AudioUnitEvent
{
    AudioUnitEventType mEventType;
    union {
        AudioUnitParameter mParameter;
        AudioUnitProperty mProperty;
    } mArgument;
};

typedef struct AUListenerBase* AUEventListenerRef;
typedef void (*AUEventListenerProc)(void* inCallbackRefCon, void* inObject, const AudioUnitEvent* inEvent,
                                    UInt64 inEventHostTime, AudioUnitParameterValue inParameterValue);

// A new listener whose procedure runs on `runLoop` in `mode`; paramErr for
// a null procedure, run loop or out pointer.
OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* userData, CFRunLoopRef runLoop, CFRunLoopMode mode,
                               Float32 notificationInterval, Float32 valueChangeGranularity,
                               AUEventListenerRef* outListener);
OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event);
OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event);
// Notifications queued for the listener and not yet delivered are dropped.
OSStatus AUListenerDispose(AUEventListenerRef listener);
// Queues the event for every listener that registered it.
OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject, const AudioUnitEvent* event);

// ---------------------------------------------------------------------------
// Carbon views

struct Float32Point
{
    Float32 x;
    Float32 y;
};

// Makes the view component's controls for the unit in the window, under
// `parent`; the view's root control goes to `outControl`.
ComponentResult AudioUnitCarbonViewCreate(AudioUnitCarbonView view, AudioUnit unit, WindowRef window,
                                          ControlRef parent, const Float32Point* location, const Float32Point* size,
                                          ControlRef* outControl);

} // extern "C"

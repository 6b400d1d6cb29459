#pragma once

// The audio-plug-in part of the VST3 interface (namespace Steinberg::Vst) as
// this system's host and its test plug-ins use it: the processing component
// with its buses, the audio processor with speaker arrangements and the
// process call's records, the edit controller with its parameters, units and
// programs, MIDI mapping, the host's objects the plug-in talks back to (the
// host application, messages, connection points, the component handler) and
// the event and parameter-change lists of a process call.
//
// The numbers the hosting relies on keep their interface values: the
// parameter flags kIsBypass and kIsProgramChange, the root unit and "no
// program list" ids, the controller numbers of aftertouch and pitch bend,
// the linear knob mode, the speaker bits and arrangements and the four
// "valid" flags of the process context that make 0x2E00. The other values
// are this header's own; host and plug-ins only need to agree on them.

#include "platform/vst3/VST3Base.h"

namespace Steinberg {

class IPlugView;

namespace Vst {

typedef uint32 ParamID;
typedef double ParamValue;
typedef int32 UnitID;
typedef int32 ProgramListID;
typedef int16 CtrlNumber;
typedef int32 MediaType;
typedef int32 BusDirection;
typedef int32 BusType;
typedef int32 KnobMode;
typedef double SampleRate;
typedef int64 TSamples;
typedef double TQuarterNotes;
typedef float Sample32;
typedef double Sample64;
// One bit per speaker.
typedef uint64 Speaker;
typedef uint64 SpeakerArrangement;

// The class categories of a module's factory.
#define kVstAudioEffectClass "Audio Module Class"
#define kVstComponentControllerClass "Component Controller Class"
// The view a controller makes for the host's editor.
#define kEditorViewName "editor"
// The platform type of a native view parent.
#define kPlatformTypeNSView "NSView"

enum MediaTypes : MediaType
{
    kAudio = 0,
    kEvent = 1
};

enum BusDirections : BusDirection
{
    kInput = 0,
    kOutput = 1
};

enum BusTypes : BusType
{
    kMain = 0,
    kAux = 1
};

struct BusInfo
{
    enum BusFlags : uint32
    {
        // The bus is on until the host switches it off.
        kDefaultActive = 1 << 0
    };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};

// Speakers and arrangements.
namespace SpeakerArr {
constexpr Speaker kSpeakerL = 1ull << 0;
constexpr Speaker kSpeakerR = 1ull << 1;
constexpr Speaker kSpeakerC = 1ull << 2;
constexpr Speaker kSpeakerLfe = 1ull << 3;
constexpr Speaker kSpeakerLs = 1ull << 4;
constexpr Speaker kSpeakerRs = 1ull << 5;
constexpr Speaker kSpeakerM = 1ull << 19;

constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = 0x80000;
constexpr SpeakerArrangement kStereo = 0x3;
constexpr SpeakerArrangement k30Cine = 0x7;
constexpr SpeakerArrangement k40Cine = 0x107;
constexpr SpeakerArrangement k50 = 0x37;
constexpr SpeakerArrangement k51 = 0x3F;
constexpr SpeakerArrangement k61Cine = 0x13F;
constexpr SpeakerArrangement k71Cine = 0xFF;
constexpr SpeakerArrangement k90 = 0x2D037;
constexpr SpeakerArrangement k91 = 0x2D03F;
constexpr SpeakerArrangement k101 = 0x2D83F;
constexpr SpeakerArrangement k111 = 0x2F83F;
constexpr SpeakerArrangement k130 = 0x2FE37;
constexpr SpeakerArrangement k131 = 0x2FE3F;
constexpr SpeakerArrangement k222 = 0x7307FFFF;

// The channels of an arrangement: one per speaker bit.
inline int32 getChannelCount(SpeakerArrangement arrangement)
{
    int32 count = 0;
    for (; arrangement != 0; arrangement &= arrangement - 1)
        ++count;
    return count;
}
} // namespace SpeakerArr

// The processing component: buses, their activation, state.
class IComponent : public IPluginBase
{
public:
    // The class of the controller that belongs to this component.
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x184D54E2, 0x2B394547, 0xB08EB3CC, 0xE0831C12);
};

enum ProcessModes : int32
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2
};

enum SymbolicSampleSizes : int32
{
    kSample32 = 0,
    kSample64 = 1
};

// A processor's answer to getTailSamples when its tail never ends.
constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

struct ProcessSetup
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

// The channels of one bus for one process call.
struct AudioBusBuffers
{
    int32 numChannels;
    // Bit c: channel c is silent.
    uint64 silenceFlags;
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

// The transport of one process call.
struct ProcessContext
{
    enum StatesAndFlags : uint32
    {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13
    };

    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    // Nanoseconds of the host's clock.
    int64 systemTime;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
};

// Events of a process call.
struct NoteOnEvent
{
    int16 channel;
    int16 pitch;
    float tuning;
    float velocity;
    int32 length;
    int32 noteId;
};

struct NoteOffEvent
{
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

struct PolyPressureEvent
{
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};

struct Event
{
    enum EventTypes : uint16
    {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kPolyPressureEvent = 2
    };

    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        PolyPressureEvent polyPressure;
    };
};

class IEventList : public FUnknown
{
public:
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x826A4E4D, 0xD5D44CC4, 0xA5A111E8, 0x6375E951);
};

// The points of one parameter in one process call, by sample offset.
class IParamValueQueue : public FUnknown
{
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

    static constexpr TUID iid = STEINBERG_IID(0xD469BDF2, 0xBF3C4928, 0x83AC4AE7, 0x99F562AE);
};

class IParameterChanges : public FUnknown
{
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    // The queue of `id`, made when there is none yet; its index in `index`.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

    static constexpr TUID iid = STEINBERG_IID(0xABBE09E2, 0x9161403A, 0x8A60CCA1, 0x16C67D60);
};

struct ProcessData
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown
{
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arrangement) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

    static constexpr TUID iid = STEINBERG_IID(0x1BAD9629, 0xB5774AAC, 0x9FD9EA14, 0xF7F9723E);
};

// Units and programs.
constexpr UnitID kRootUnitId = 0;
constexpr ProgramListID kNoProgramListId = -1;

struct ParameterInfo
{
    enum ParameterFlags : int32
    {
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // 0: continuous; 1: on or off; n: n + 1 steps.
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

// The plug-in's edits as the host receives them.
class IComponentHandler : public FUnknown
{
public:
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;

    static constexpr TUID iid = STEINBERG_IID(0xAD934DCE, 0x27F64421, 0xAFA327D9, 0x20E74EE0);
};

class IComponentHandler2 : public FUnknown
{
public:
    virtual tresult setDirty(TBool state) = 0;
    virtual tresult requestOpenEditor(FIDString name) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;

    static constexpr TUID iid = STEINBERG_IID(0x8F41C886, 0xBB4C454B, 0x894FD98A, 0xEB9E3365);
};

class IUnitHandler : public FUnknown
{
public:
    virtual tresult notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x5217BF3D, 0x9FC34859, 0xBC6ED9F9, 0xF2B5BC68);
};

class IEditController : public IPluginBase
{
public:
    // The component's state, for the controller to follow.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // A new view (one reference, the caller's), or null.
    virtual IPlugView* createView(FIDString name) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x8C62EF16, 0xF5BA4374, 0xA3060C39, 0xF204DDE0);
};

enum KnobModes : KnobMode
{
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2
};

class IEditController2 : public FUnknown
{
public:
    virtual tresult setKnobMode(KnobMode mode) = 0;

    static constexpr TUID iid = STEINBERG_IID(0xF2742BBE, 0xE02A4BAC, 0xAA647878, 0xC0846B77);
};

struct UnitInfo
{
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    int32 programCount;
};

class IUnitInfo : public FUnknown
{
public:
    virtual int32 getUnitCount() = 0;
    virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x3592408B, 0x448D4018, 0x990C8A0C, 0x385345CA);
};

// Controller numbers beyond the 128 MIDI controllers.
enum ControllerNumbers : CtrlNumber
{
    kAfterTouch = 128,
    kPitchBend = 129
};

class IMidiMapping : public FUnknown
{
public:
    // The parameter a MIDI controller of an event bus and channel moves.
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) = 0;

    static constexpr TUID iid = STEINBERG_IID(0xC1384C53, 0x5AEC4D27, 0xA246B525, 0x056A18E2);
};

// Messages between the component and the controller.
class IAttributeList : public FUnknown
{
public:
    typedef const char* AttrID;
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // Copies into `string` of sizeInBytes bytes.
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // `data` stays the list's, valid while the list is unchanged.
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;

    static constexpr TUID iid = STEINBERG_IID(0xFE8D78EC, 0x6347495D, 0xB63DD092, 0x896ECE17);
};

class IMessage : public FUnknown
{
public:
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    virtual IAttributeList* getAttributes() = 0;

    static constexpr TUID iid = STEINBERG_IID(0xBD565437, 0x61444A3E, 0xA6BCF620, 0xA70BCEAB);
};

class IConnectionPoint : public FUnknown
{
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;

    static constexpr TUID iid = STEINBERG_IID(0xB0BFFB19, 0x3D4C4904, 0xA811C390, 0x5224D7BA);
};

// The host as a plug-in sees it.
class IHostApplication : public FUnknown
{
public:
    virtual tresult getName(String128 name) = 0;
    // A new host object (a message, an attribute list) of class `cid` as
    // interface `iid`.
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;

    static constexpr TUID iid = STEINBERG_IID(0x4B0AF48C, 0x0B9B4248, 0xB4B08DE3, 0x92F6DED5);
};

} // namespace Vst
} // namespace Steinberg

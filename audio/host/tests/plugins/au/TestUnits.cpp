// The Audio Unit test bundles of the hosting tests: one source, built once
// per bundle with TAVREL_AU_TEST_KIND naming what the bundle holds:
//
//   1 units   "Maker: Phaser" ('aufx' 'phsr' 'Tvrl'): any 1 to 8 channels
//             (-1, -1), its own bypass property, a Cocoa view whose factory
//             list names a class that is no factory first;
//             "Tavrel: Gain" ('aufx' 'gain'): stereo (2, 2), output = input
//             x "Gain" (id 0, 0 to 2), latency 1 ms, no bypass of its own,
//             a Carbon view whose list names a missing view component
//             first; "Tavrel: Tone" ('augn' 'tone'): (0, 2), outputs 0.25;
//             "Tavrel: Output" ('auou' 'outp'); "Tavrel: Side" ('aufx'
//             'side'): two input elements (a side chain) and one output,
//             (2, 2), output = the sum of both inputs; "Tavrel: Params"
//             ('aufx' 'parm'): (-2, -4), passes its inputs through,
//             parameters 10 "Choice" (Indexed 1 to 3: A, B, C), 11 "Level"
//             (Decibels, -60 to 12, reads "N dB"), 12 "Active" (Boolean),
//             13 "Cutoff" (Hertz 20 to 20,000, logarithmic, its name as a
//             CF string), 14 "Amount" (custom unit "wdg"), 15 "Depth"
//             (Percent 0 to 100, shown logarithmically), factory presets
//             10 "Soft", 20 "Medium", 30 "Hard" (Level -12, -6, 0), the
//             class info state, both a Cocoa and a Carbon view;
//             "Tavrel: Echo" ('aumi' 'echo'): stereo, passes audio through
//             and sends back every MIDI event it receives at its offset;
//             and the Carbon view component ('auvw' 'gnvw').
//   2 pair    "Pair: Phaser" ('aufx' 'phsr' 'Pair') and an 'auou' unit.
// The units of bundles 2 and 3 answer 130 channel pairs (2, 2).
//   3 names   "Phaser" (no colon), ": Phaser" (colon first) and a unit
//             without a name; the bundle's name comes from its Info.plist.
//
// Every bundle exports the probe (TestUnitProbe.h). The log entries: "open
// NAME", "close NAME", "initialize", "uninitialize", "reset SCOPE ELEMENT",
// "format in|out ELEMENT channels N [refused]", "rate in|out ELEMENT RATE",
// "max frames N", "bypass N", "render bus B frames N", "pull bus B silent
// S", "midi SS D1 D2 at OFFSET", "sysex N", "class info set", "preset N",
// "carbon view".

#include "audio/host/tests/plugins/ColourView.h"
#include "audio/host/tests/plugins/ProbeLog.h"
#include "audio/host/tests/plugins/au/TestUnitProbe.h"
#include "platform/appkit/AppKit.h"
#include "platform/audiounit/AudioUnitImplementation.h"
#include "platform/corefoundation/CFData.h"
#include "platform/corefoundation/CFDictionary.h"
#include "platform/corefoundation/CFNumber.h"
#include "platform/corefoundation/CFPropertyList.h"
#include "platform/objc/Runtime.h"

#include <atomic>
#include <dlfcn.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// C linkage keeps the exported names unmangled, so that dlsym finds them by their plain name, and
// default visibility keeps them exported even if the bundle is built with hidden symbols.
#define TAVREL_EXPORT extern "C" __attribute__((visibility("default")))

using namespace Tavrel::Platform;

namespace {

constexpr OSType kEffect = kAudioUnitType_Effect;
constexpr OSType kVendor = TAVREL_AU_CODE('T', 'v', 'r', 'l');

// One object serves all units of the bundle, so entries of several open units share one log in the
// order of their calls. It holds 512 entries of up to 95 characters plus the terminating zero;
// longer text is cut.
class CProbe : public Tavrel::Testing::TLoggingProbe<Tavrel::Testing::ITestAUProbe, 512, 96>
{
public:
    // Empties the log and its dropped count only. The refusal switch and the view sizes keep their
    // values, so they carry over into the next test of the same process.
    void ClearLog() override { m_log.Clear(); }
    int GetLiveUnitsCount() const override { return live.load(); }
    void SetRefuseStreamFormat(bool refuse) override { refuseFormat.store(refuse); }
    void EditParameter(AudioUnit unit, AudioUnitParameterID id, float value, bool gesture) override;
    void SetCarbonFrame(float width, float height) override
    {
        carbonWidth = width;
        carbonHeight = height;
    }
    void SetCocoaViewSize(float width, float height) override;
    void* GetLastCocoaView() const override { return lastCocoaView; }

    // Raised in the CTestUnit constructor and lowered in its destructor. Carbon view components
    // are not counted.
    std::atomic<int> live{0};
    std::atomic<bool> refuseFormat{false};
    // These are fractions, and HIViewSetFrame takes them unrounded, so the root control's frame is
    // about 512.7 by 300.2 and not whole pixels.
    float carbonWidth = 512.7f;
    float carbonHeight = 300.2f;
    float cocoaWidth = 400.0f;
    float cocoaHeight = 300.0f;
    // Carries one retain of its own, taken in MakeCocoaView and given up when the next view
    // replaces this one.
    id lastCocoaView = nullptr;
};

// The object is created on first use and never deleted, so a unit closed while the process is
// shutting down can still log and lower the live count. Read also uses this function's address to
// find the bundle on disk.
CProbe& Probe()
{
    static CProbe* probe = new CProbe;
    return *probe;
}

// One row of a unit's parameter table. The value starts as the one listed in ConfigOf and is then
// the live value, since each unit changes its own copy of the row.
struct CParam
{
    AudioUnitParameterID id;
    const char* name;
    AudioUnitParameterUnit unit;
    float min, max, value;
    // Only what is special about the parameter goes here; Read adds the readable and writable
    // flags to every row when it reports them.
    UInt32 flags;
};

// Picks the configuration in ConfigOf and, through the stored copy, the branches in Read,
// SetProperty and Render that differ between units.
enum class EKind
{
    kPhaser,
    kGain,
    kTone,
    kOutput,
    kSide,
    kParams,
    kEcho,
    kPlain
};

// The description of a unit as data. It is returned by value, so two open Gain units have separate
// parameter rows and setting one leaves the other alone.
struct CConfig
{
    EKind kind;
    const char* name;
    // Also sizes the callback table and bounds PullInputs. Zero, as for Tone, lets Render run with
    // no input connected.
    int inputElements;
    int outputElements;
    std::vector<AUChannelInfo> channels;
    // When false, both reading and setting the bypass property answer
    // kAudioUnitErr_InvalidProperty, so the unit looks as if it had no bypass.
    bool bypass;
    // In seconds, so Gain's 0.001 is 44.1 frames at 44,100 Hz.
    double latency;
    std::vector<CParam> params;
};

// Each listed kind returns from its case; kPlain leaves the switch and gets the long channel list
// at the end.
CConfig ConfigOf(EKind kind)
{
    switch (kind)
    {
    case EKind::kPhaser:
        return {kind, "Phaser", 1, 1, {{-1, -1}}, true, 0.0, {}};
    case EKind::kGain:
        return {kind, "Gain", 1, 1, {{2, 2}}, false, 0.001,
                {{0, "Gain", kAudioUnitParameterUnit_LinearGain, 0.0f, 2.0f, 1.0f, 0}}};
    case EKind::kTone:
        return {kind, "Tone", 0, 1, {{0, 2}}, false, 0.0, {}};
    case EKind::kOutput:
        return {kind, "Output", 1, 1, {{2, 2}}, false, 0.0, {}};
    case EKind::kSide:
        return {kind, "Side", 2, 1, {{2, 2}}, false, 0.0, {}};
    case EKind::kParams:
        return {kind,
                "Params",
                1,
                1,
                {{-2, -4}},
                false,
                0.0,
                {{10, "Choice", kAudioUnitParameterUnit_Indexed, 1.0f, 3.0f, 1.0f, 0},
                 {11, "Level", kAudioUnitParameterUnit_Decibels, -60.0f, 12.0f, 0.0f, 0},
                 {12, "Active", kAudioUnitParameterUnit_Boolean, 0.0f, 1.0f, 1.0f, 0},
                 {13, "Cutoff", kAudioUnitParameterUnit_Hertz, 20.0f, 20000.0f, 1000.0f,
                  kAudioUnitParameterFlag_DisplayLogarithmic | kAudioUnitParameterFlag_HasCFNameString},
                 {14, "Amount", kAudioUnitParameterUnit_CustomUnit, 0.0f, 10.0f, 5.0f, 0},
                 {15, "Depth", kAudioUnitParameterUnit_Percent, 0.0f, 100.0f, 50.0f,
                  kAudioUnitParameterFlag_DisplayLogarithmic}}};
    case EKind::kEcho:
        return {kind, "Echo", 1, 1, {{2, 2}}, false, 0.0, {}};
    case EKind::kPlain:
        break;
    }
    // More channel pairs than a host reads.
    return {kind, "Plain", 1, 1, std::vector<AUChannelInfo>(130, AUChannelInfo{2, 2}), false, 0.0, {}};
}

const char* ScopeName(AudioUnitScope scope) { return scope == kAudioUnitScope_Input ? "in" : "out"; }

// The common way to return a property of fixed size. On entry the size is the room in the caller's
// buffer, on return the bytes written; if the room is too small, neither buffer nor size changes.
// The type argument decides the byte count, so a call that passes a literal must name it:
// Answer<UInt32> writes 4 bytes, Answer<Float64> writes 8. The value is copied as raw bytes, so it
// must be a plain type.
template <class T>
OSStatus Answer(void* data, UInt32* size, const T& value)
{
    if (*size < sizeof(T))
        return kAudioUnitErr_InvalidPropertyValue;
    std::memcpy(data, &value, sizeof(T));
    *size = sizeof(T);
    return noErr;
}

// The presets of the parameter unit.
AUPreset* Presets()
{
    // Static because the array that Read returns holds pointers to these records and not copies,
    // so they have to outlive the call and the unit.
    static AUPreset presets[] = {{10, CFSTR("Soft")}, {20, CFSTR("Medium")}, {30, CFSTR("Hard")}};
    return presets;
}

// A unit whose behaviour follows from its CConfig. The host's settings arrive through SetProperty
// and are kept in the members; Render later uses them to pull the input into m_input, compute the
// output and, for Echo, send MIDI. Both property getters end in Read, so the size and the data of
// a property come from the same code. Nothing here takes a lock except the log, so calls that
// touch the same members must not overlap.
class CTestUnit : public TavrelAudioComponentImplementation
{
public:
    CTestUnit(EKind kind, AudioUnit self) : m_config(ConfigOf(kind)), m_self(self)
    {
        ++Probe().live;
        Probe().Log("open %s", m_config.name);
        // Read looks formats up with operator[], which would insert an all-zero description for a
        // missing element. Filling eight elements in each scope gives a stereo answer before the
        // host has set anything.
        for (int e = 0; e < 8; ++e)
        {
            m_formats[kAudioUnitScope_Input][e] = Stereo();
            m_formats[kAudioUnitScope_Output][e] = Stereo();
        }
        // One slot more than there are input elements, so the table is not empty even for Tone. A
        // null procedure marks an element as not connected, which PullInputs turns into an error.
        m_callbacks.resize(static_cast<std::size_t>(m_config.inputElements) + 1, AURenderCallbackStruct{nullptr, nullptr});
        // Copied once at opening, so changing the probe's switch later does not affect a unit that
        // is already open.
        m_refuseFormat = Probe().refuseFormat.load();
    }
    ~CTestUnit() override
    {
        Probe().Log("close %s", m_config.name);
        --Probe().live;
    }

    // Finds the size by performing the read into a scratch buffer. 4096 bytes is ample for the
    // answers given here: the longest channel list has 130 pairs of 4 bytes, which is 520 bytes.
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32* size,
                             Boolean* writable) override
    {
        std::vector<UInt8> buffer(4096);
        UInt32 answered = static_cast<UInt32>(buffer.size());
        // The last argument keeps Read from creating Core Foundation objects, which would leak
        // here because the scratch buffer is thrown away.
        OSStatus status = Read(id, scope, element, buffer.data(), &answered, true);
        if (status != noErr)
            return status;
        if (size != nullptr)
            *size = answered;
        if (writable != nullptr)
            *writable = true;
        return noErr;
    }

    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                         UInt32* size) override
    {
        return Read(id, scope, element, data, size, false);
    }

    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         UInt32 size) override;

    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement,
                          AudioUnitParameterValue* value) override
    {
        CParam* param = Find(id);
        // Parameters exist in the global scope only, and the element is ignored. An unknown id and
        // a wrong scope give the same error.
        if (param == nullptr || scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidParameter;
        *value = param->value;
        return noErr;
    }

    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement,
                          AudioUnitParameterValue value, UInt32) override
    {
        CParam* param = Find(id);
        if (param == nullptr || scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidParameter;
        // Neither logs nor tells the listeners. CProbe::EditParameter sends the notifications
        // itself around its call.
        param->value = value;
        return noErr;
    }

    OSStatus Initialize() override
    {
        Probe().Log("initialize");
        // Render refuses to work until this is set, and again after Uninitialize.
        m_initialised = true;
        return noErr;
    }
    OSStatus Uninitialize() override
    {
        Probe().Log("uninitialize");
        m_initialised = false;
        return noErr;
    }
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override
    {
        Probe().Log("reset %u %u", scope, element);
        return noErr;
    }

    OSStatus Render(AudioUnitRenderActionFlags*, const AudioTimeStamp* time, UInt32 bus, UInt32 frames,
                    AudioBufferList* data) override;

    OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) override
    {
        Probe().Log("midi %02X %02X %02X at %u", status, data1, data2, offset);
        // Only Echo keeps events, and at most 64 of them wait for a render; further ones are
        // logged but not sent back. The offset is kept with the bytes so that Render can restore
        // the event's place in the block.
        if (m_config.kind == EKind::kEcho && m_pending.size() < 64)
            m_pending.push_back({static_cast<UInt8>(status), static_cast<UInt8>(data1), static_cast<UInt8>(data2),
                                 offset});
        return noErr;
    }
    OSStatus SysEx(const UInt8*, UInt32 length) override
    {
        Probe().Log("sysex %u", length);
        return noErr;
    }

    AudioUnit GetSelf() const { return m_self; }

private:
    // A received MIDI event on its way from MIDIEvent to the output callback in Render.
    struct CPending
    {
        UInt8 status, data1, data2;
        UInt32 offset;
    };

    static AudioStreamBasicDescription Stereo()
    {
        // The starting format: 44,100 Hz, two channels of 32 bits. A frame is 4 bytes, not 8,
        // because every channel has its own buffer.
        return {44100.0, kAudioFormatLinearPCM, 41, 4, 1, 4, 2, 32, 0};
    }

    // Returns a pointer into m_config.params, or null for an unknown id. The pointer stays good
    // for the unit's life, since the list is not resized after construction.
    CParam* Find(AudioUnitParameterID id)
    {
        for (CParam& param : m_config.params)
            if (param.id == id)
                return &param;
        return nullptr;
    }

    OSStatus Read(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data, UInt32* size,
                  bool sizeOnly);
    OSStatus PullInputs(const AudioTimeStamp* time, UInt32 frames);

    CConfig m_config;
    AudioUnit m_self;
    std::map<AudioUnitScope, std::map<AudioUnitElement, AudioStreamBasicDescription>> m_formats;
    std::vector<AURenderCallbackStruct> m_callbacks;
    AUMIDIOutputCallbackStruct m_midiOutput{nullptr, nullptr};
    HostCallbackInfo m_hostCallbacks{nullptr, nullptr, nullptr, nullptr};
    // The limit until the host sets its own; Render refuses longer blocks.
    UInt32 m_maxFrames = 1024;
    bool m_bypassed = false;
    bool m_initialised = false;
    bool m_refuseFormat = false;
    // Zero is none of the factory numbers 10, 20 and 30, so it reads as no factory preset chosen.
    SInt32 m_preset = 0;
    // Bytes that the unit never interprets. They go out with the class info and are replaced when
    // one is set, which shows whether a state survives saving and loading byte for byte.
    std::vector<UInt8> m_blob{1, 2, 3};
    std::vector<CPending> m_pending;
    // Pulled input: element, channel, frames.
    float m_input[2][8][4096];
};

// Answers both getters. With sizeOnly set, a property that hands out a created object gives a null
// placeholder of the same size, so the size is right and nothing needs releasing. On a real read
// the created strings, arrays, dictionary and URL belong to the caller, who must release them.
OSStatus CTestUnit::Read(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                         UInt32* size, bool sizeOnly)
{
    switch (id)
    {
    case kAudioUnitProperty_ElementCount:
        if (scope == kAudioUnitScope_Global)
            return Answer<UInt32>(data, size, 1);
        // Every scope other than global and input is answered as output.
        return Answer<UInt32>(data, size,
                              static_cast<UInt32>(scope == kAudioUnitScope_Input ? m_config.inputElements
                                                                                 : m_config.outputElements));
    case kAudioUnitProperty_SupportedNumChannels:
    {
        const UInt32 bytes = static_cast<UInt32>(m_config.channels.size() * sizeof(AUChannelInfo));
        if (bytes == 0)
            return kAudioUnitErr_InvalidProperty;
        if (*size < bytes)
            return kAudioUnitErr_InvalidPropertyValue;
        std::memcpy(data, m_config.channels.data(), bytes);
        *size = bytes;
        return noErr;
    }
    case kAudioUnitProperty_StreamFormat:
    {
        const int elements = scope == kAudioUnitScope_Input ? m_config.inputElements : m_config.outputElements;
        // Stops an element the unit lacks from being inserted into the map. Tone has no input
        // elements, so its input element 0 is refused while output element 0 is answered.
        if (scope == kAudioUnitScope_Global || static_cast<int>(element) >= elements)
            return kAudioUnitErr_InvalidElement;
        return Answer(data, size, m_formats[scope][element]);
    }
    case kAudioUnitProperty_SampleRate:
        return Answer<Float64>(data, size, m_formats[scope][element].mSampleRate);
    case kAudioUnitProperty_MaximumFramesPerSlice:
        return Answer<UInt32>(data, size, m_maxFrames);
    case kAudioUnitProperty_Latency:
        return Answer<Float64>(data, size, m_config.latency);
    case kAudioUnitProperty_TailTime:
        // In seconds, like the latency; Gain is the only kind that reports a tail.
        return Answer<Float64>(data, size, m_config.kind == EKind::kGain ? 0.5 : 0.0);
    case kAudioUnitProperty_BypassEffect:
        if (!m_config.bypass)
            return kAudioUnitErr_InvalidProperty;
        return Answer<UInt32>(data, size, m_bypassed ? 1 : 0);
    case kAudioUnitProperty_ParameterList:
    {
        // Having no parameters is a success with size zero, not an error, so a caller sees an
        // empty list.
        if (scope != kAudioUnitScope_Global || m_config.params.empty())
        {
            *size = 0;
            return noErr;
        }
        std::vector<AudioUnitParameterID> ids;
        for (const CParam& param : m_config.params)
            ids.push_back(param.id);
        const UInt32 bytes = static_cast<UInt32>(ids.size() * sizeof(AudioUnitParameterID));
        if (*size < bytes)
            return kAudioUnitErr_InvalidPropertyValue;
        std::memcpy(data, ids.data(), bytes);
        *size = bytes;
        return noErr;
    }
    case kAudioUnitProperty_ParameterInfo:
    {
        // For this property the element argument carries the parameter's id. Cutoff, for example,
        // is asked for as element 13.
        CParam* param = Find(element);
        if (param == nullptr)
            return kAudioUnitErr_InvalidParameter;
        AudioUnitParameterInfo info;
        // Cleared first so that the string fields are null for parameters that set none of them.
        std::memset(&info, 0, sizeof(info));
        std::snprintf(info.name, sizeof(info.name), "%s", param->name);
        info.unit = param->unit;
        info.minValue = param->min;
        info.maxValue = param->max;
        info.defaultValue = param->value;
        info.flags = param->flags | kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
        // The strings are made afresh for each real read, and the release flag tells the caller
        // that they are handed over. A size query leaves them out, since nobody would release
        // them.
        if (!sizeOnly)
        {
            if ((param->flags & kAudioUnitParameterFlag_HasCFNameString) != 0)
            {
                info.cfNameString = CFStringCreateWithCString(nullptr, "Cutoff Frequency", kCFStringEncodingUTF8);
                info.flags |= kAudioUnitParameterFlag_CFNameRelease;
            }
            if (param->unit == kAudioUnitParameterUnit_CustomUnit)
            {
                info.unitName = CFStringCreateWithCString(nullptr, "wdg", kCFStringEncodingUTF8);
                info.flags |= kAudioUnitParameterFlag_CFNameRelease;
            }
        }
        return Answer(data, size, info);
    }
    case kAudioUnitProperty_ParameterValueStrings:
    {
        CParam* param = Find(element);
        // The element is the parameter's id here too. Choice is the only indexed parameter, so any
        // other id answers that the property doesn't exist.
        if (param == nullptr || param->unit != kAudioUnitParameterUnit_Indexed)
            return kAudioUnitErr_InvalidProperty;
        if (sizeOnly)
            return Answer<CFArrayRef>(data, size, nullptr);
        // Three names for the values 1 to 3, lowest first: value 2 is B. The names are constants,
        // so only the array itself is created for the caller.
        const void* names[] = {CFSTR("A"), CFSTR("B"), CFSTR("C")};
        return Answer(data, size, CFArrayCreate(nullptr, names, 3, &kCFTypeArrayCallBacks));
    }
    case kAudioUnitProperty_ParameterStringFromValue:
    {
        // The property is both question and answer: the caller fills in the id and the value, and
        // the text is written into the same record. That is why the record's size is checked
        // before anything in it is read.
        if (m_config.kind != EKind::kParams || *size < sizeof(AudioUnitParameterStringFromValue))
            return kAudioUnitErr_InvalidProperty;
        if (sizeOnly)
            return Answer<AudioUnitParameterStringFromValue>(data, size, {});
        AudioUnitParameterStringFromValue* record = static_cast<AudioUnitParameterStringFromValue*>(data);
        if (record->inParamID != 10 || record->inValue == nullptr)
            return kAudioUnitErr_InvalidParameter;
        char text[32];
        // Gives a text that differs from the value names, so a test can tell which of the two a
        // host shows: 2.0 becomes "#2" here and B in the list. The cast drops any fraction.
        std::snprintf(text, sizeof(text), "#%d", static_cast<int>(*record->inValue));
        record->outString = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        return noErr;
    }
    case kAudioUnitProperty_ParameterValueFromString:
    {
        if (m_config.kind != EKind::kParams || *size < sizeof(AudioUnitParameterValueFromString))
            return kAudioUnitErr_InvalidProperty;
        if (sizeOnly)
            return Answer<AudioUnitParameterValueFromString>(data, size, {});
        AudioUnitParameterValueFromString* record = static_cast<AudioUnitParameterValueFromString*>(data);
        const char* text = CFStringGetCStringPtr(record->inString, kCFStringEncodingUTF8);
        float value = 0.0f;
        char unit[8] = {0};
        // Both a number and the exact unit are required. "-6 dB" converts two fields and gives -6,
        // while "-6" converts one and is refused. The width of 7 leaves room for the terminating
        // zero in the 8-byte buffer.
        if (record->inParamID != 11 || text == nullptr || std::sscanf(text, "%f %7s", &value, unit) != 2 ||
            std::strcmp(unit, "dB") != 0)
            return kAudioUnitErr_InvalidPropertyValue;
        record->outValue = value;
        return noErr;
    }
    case kAudioUnitProperty_FactoryPresets:
    {
        if (m_config.kind != EKind::kParams)
            return kAudioUnitErr_InvalidProperty;
        if (sizeOnly)
            return Answer<CFArrayRef>(data, size, nullptr);
        AUPreset* presets = Presets();
        const void* items[] = {&presets[0], &presets[1], &presets[2]};
        // Null callbacks make this an array of plain pointers: it neither copies nor retains the
        // records, and releasing it leaves them in place.
        return Answer(data, size, CFArrayCreate(nullptr, items, 3, nullptr));
    }
    case kAudioUnitProperty_PresentPreset:
        if (m_config.kind != EKind::kParams)
            return kAudioUnitErr_InvalidProperty;
        // Only the number is reported; the name is null, so a caller that wants it must look the
        // number up in the factory list.
        return Answer<AUPreset>(data, size, {m_preset, nullptr});
    case kAudioUnitProperty_ClassInfo:
    {
        if (m_config.kind != EKind::kParams)
            return kAudioUnitErr_InvalidProperty;
        if (sizeOnly)
            return Answer<CFPropertyListRef>(data, size, nullptr);
        // The state is a dictionary from each parameter's name to its value as a 32-bit float,
        // plus the blob as data. SetProperty looks the same names up, so renaming a parameter in
        // ConfigOf also changes the saved form.
        std::vector<const void*> keys, values;
        for (const CParam& param : m_config.params)
        {
            keys.push_back(CFStringCreateWithCString(nullptr, param.name, kCFStringEncodingUTF8));
            values.push_back(CFNumberCreate(nullptr, kCFNumberFloat32Type, &param.value));
        }
        keys.push_back(CFStringCreateWithCString(nullptr, "blob", kCFStringEncodingUTF8));
        values.push_back(CFDataCreate(nullptr, m_blob.data(), static_cast<CFIndex>(m_blob.size())));
        CFDictionaryRef list = CFDictionaryCreate(nullptr, keys.data(), values.data(),
                                                  static_cast<CFIndex>(keys.size()), &kCFTypeDictionaryKeyCallBacks,
                                                  &kCFTypeDictionaryValueCallBacks);
        // The dictionary retained its keys and values, so the references from creating them are
        // dropped here and it alone keeps them alive.
        for (std::size_t i = 0; i < keys.size(); ++i)
        {
            CFRelease(keys[i]);
            CFRelease(values[i]);
        }
        return Answer<CFPropertyListRef>(data, size, list);
    }
    case kAudioUnitProperty_CocoaUI:
    {
        if (m_config.kind != EKind::kPhaser && m_config.kind != EKind::kParams)
            return kAudioUnitErr_InvalidProperty;
        // The standard record has room for one class name, and this answer carries two, so the
        // size is worked out by hand: one URL and two strings, or 24 bytes with 8-byte pointers.
        const UInt32 bytes = static_cast<UInt32>(sizeof(CFURLRef) + 2 * sizeof(CFStringRef));
        if (*size < bytes)
            return kAudioUnitErr_InvalidPropertyValue;
        *size = bytes;
        if (sizeOnly)
            return noErr;
        Dl_info info{};
        // The bundle folder: three levels above this code.
        std::string path;
        // Asks the loader which file contains Probe, so the path is right wherever the bundle was
        // built or copied.
        if (dladdr(reinterpret_cast<void*>(&Probe), &info) != 0 && info.dli_fname != nullptr)
        {
            path = info.dli_fname;
            // Each round cuts one path component. From X.component/Contents/MacOS/X the three
            // rounds leave X.component.
            for (int i = 0; i < 3; ++i)
                path = path.substr(0, path.rfind('/'));
        }
        AudioUnitCocoaViewInfo* view = static_cast<AudioUnitCocoaViewInfo*>(data);
        CFStringRef folder = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
        view->mCocoaAUViewBundleLocation = CFURLCreateWithFileSystemPath(nullptr, folder, kCFURLPOSIXPathStyle, true);
        CFRelease(folder);
        // A class that exists but makes no views, so a host that takes the first name without
        // checking it gets no view.
        view->mCocoaAUViewClass[0] = CFStringCreateWithCString(nullptr, "NSString", kCFStringEncodingUTF8);
        // The slot right behind the declared array, inside the bytes that the size check above
        // made sure of.
        CFStringRef* second = &view->mCocoaAUViewClass[0] + 1;
        *second = CFStringCreateWithCString(nullptr, "TavrelTestAUViewFactory", kCFStringEncodingUTF8);
        return noErr;
    }
    case kAudioUnitProperty_GetUIComponentList:
    {
        if (m_config.kind != EKind::kGain && m_config.kind != EKind::kParams)
            return kAudioUnitErr_InvalidProperty;
        // The first subtype is in none of the component tables below, so looking it up finds
        // nothing of this bundle. The second is the view component listed in bundle 1, and a host
        // gets to it only by going on after the first.
        const ComponentDescription views[] = {
            {kAudioUnitCarbonViewComponentType, TAVREL_AU_CODE('n', 'o', 'n', 'e'), kVendor, 0, 0},
            {kAudioUnitCarbonViewComponentType, TAVREL_AU_CODE('g', 'n', 'v', 'w'), kVendor, 0, 0}};
        if (*size < sizeof(views))
            return kAudioUnitErr_InvalidPropertyValue;
        std::memcpy(data, views, sizeof(views));
        *size = sizeof(views);
        return noErr;
    }
    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

// Keeps what the host sets. Each case checks the size and the pointer before reading the data, and
// most log the change, so a test can follow the host's set-up call by call.
OSStatus CTestUnit::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                const void* data, UInt32 size)
{
    switch (id)
    {
    case kAudioUnitProperty_StreamFormat:
    {
        if (size < sizeof(AudioStreamBasicDescription) || data == nullptr)
            return kAudioUnitErr_InvalidPropertyValue;
        const AudioStreamBasicDescription* format = static_cast<const AudioStreamBasicDescription*>(data);
        // Only the sample layout that Stereo() describes is accepted. The channel count and the
        // rate are not checked, so a host may set any of them.
        const bool refused = m_refuseFormat || format->mFormatFlags != 41 || format->mBitsPerChannel != 32;
        // Logged before the refusal, so a test also sees the formats a host tried in vain.
        Probe().Log("format %s %u channels %u%s", ScopeName(scope), element, format->mChannelsPerFrame,
                    refused ? " refused" : "");
        if (refused)
            return kAudioUnitErr_FormatNotSupported;
        // Stored per scope and element. PullInputs takes the number of channels to ask for from
        // the input entry.
        m_formats[scope][element] = *format;
        return noErr;
    }
    case kAudioUnitProperty_SampleRate:
        if (size < sizeof(Float64) || data == nullptr)
            return kAudioUnitErr_InvalidPropertyValue;
        // Changes the rate inside the stored format, so a later read of the stream format shows it
        // too.
        m_formats[scope][element].mSampleRate = *static_cast<const Float64*>(data);
        Probe().Log("rate %s %u %.0f", ScopeName(scope), element, *static_cast<const Float64*>(data));
        return noErr;
    case kAudioUnitProperty_MaximumFramesPerSlice:
        if (size < sizeof(UInt32) || data == nullptr)
            return kAudioUnitErr_InvalidPropertyValue;
        m_maxFrames = *static_cast<const UInt32*>(data);
        Probe().Log("max frames %u", m_maxFrames);
        return noErr;
    case kAudioUnitProperty_BypassEffect:
        // Units without a bypass of their own answer as if the property were unknown, which leaves
        // bypassing to the host.
        if (!m_config.bypass || size < sizeof(UInt32) || data == nullptr)
            return kAudioUnitErr_InvalidProperty;
        m_bypassed = *static_cast<const UInt32*>(data) != 0;
        Probe().Log("bypass %d", m_bypassed ? 1 : 0);
        return noErr;
    case kAudioUnitProperty_SetRenderCallback:
        // Keeps the index below within m_callbacks and limits callbacks to real inputs: Side takes
        // elements 0 and 1, Gain only element 0.
        if (scope != kAudioUnitScope_Input || static_cast<int>(element) >= m_config.inputElements ||
            size < sizeof(AURenderCallbackStruct) || data == nullptr)
            return kAudioUnitErr_InvalidElement;
        m_callbacks[element] = *static_cast<const AURenderCallbackStruct*>(data);
        return noErr;
    case kAudioUnitProperty_MIDIOutputCallback:
        if (size < sizeof(AUMIDIOutputCallbackStruct) || data == nullptr)
            return kAudioUnitErr_InvalidPropertyValue;
        m_midiOutput = *static_cast<const AUMIDIOutputCallbackStruct*>(data);
        return noErr;
    case kAudioUnitProperty_HostCallbacks:
        if (size < sizeof(HostCallbackInfo) || data == nullptr)
            return kAudioUnitErr_InvalidPropertyValue;
        m_hostCallbacks = *static_cast<const HostCallbackInfo*>(data);
        return noErr;
    case kAudioUnitProperty_PresentPreset:
    {
        if (m_config.kind != EKind::kParams || size < sizeof(AUPreset) || data == nullptr)
            return kAudioUnitErr_InvalidProperty;
        const SInt32 number = static_cast<const AUPreset*>(data)->presetNumber;
        if (number != 10 && number != 20 && number != 30)
            return kAudioUnitErr_InvalidPropertyValue;
        m_preset = number;
        // A preset moves only Level: 10 gives -12, 20 gives -6 and 30 gives 0. Find can't return
        // null here, because only the parameter unit gets this far and its table has id 11.
        Find(11)->value = number == 10 ? -12.0f : number == 20 ? -6.0f : 0.0f;
        Probe().Log("preset %d", number);
        return noErr;
    }
    case kAudioUnitProperty_ClassInfo:
    {
        if (m_config.kind != EKind::kParams || size < sizeof(CFPropertyListRef) || data == nullptr)
            return kAudioUnitErr_InvalidProperty;
        CFDictionaryRef list = *static_cast<const CFDictionaryRef*>(data);
        // A property list may be of any type, so the type is checked before the value is used as a
        // dictionary.
        if (CFGetTypeID(list) != CFDictionaryGetTypeID())
            return kAudioUnitErr_InvalidPropertyValue;
        for (CParam& param : m_config.params)
        {
            CFStringRef key = CFStringCreateWithCString(nullptr, param.name, kCFStringEncodingUTF8);
            CFTypeRef value = CFDictionaryGetValue(list, key);
            // The value belongs to the dictionary and not to the key, so the key can be released
            // before the value is read.
            CFRelease(key);
            if (CFGetTypeID(value) == CFNumberGetTypeID())
                CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberFloat32Type, &param.value);
        }
        CFTypeRef blob = CFDictionaryGetValue(list, CFSTR("blob"));
        if (CFGetTypeID(blob) == CFDataGetTypeID())
        {
            const UInt8* bytes = CFDataGetBytePtr(static_cast<CFDataRef>(blob));
            m_blob.assign(bytes, bytes + CFDataGetLength(static_cast<CFDataRef>(blob)));
        }
        Probe().Log("class info set");
        return noErr;
    }
    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

// Asks the host for the input of each element in turn and leaves the samples in m_input, indexed
// by element and channel. It stops at the first element that has no callback or whose callback
// fails. With no input elements the loop doesn't run and the result is noErr.
OSStatus CTestUnit::PullInputs(const AudioTimeStamp* time, UInt32 frames)
{
    for (int e = 0; e < m_config.inputElements && e < 2; ++e)
    {
        const UInt32 channels = m_formats[kAudioUnitScope_Input][static_cast<AudioUnitElement>(e)].mChannelsPerFrame;
        // AudioBufferList declares a single buffer at its end. This struct has the same layout
        // with room for eight, so the list can live on the stack and be passed on through the
        // cast.
        struct
        {
            UInt32 count;
            AudioBuffer buffers[8];
        } list;
        // m_input has room for eight channels, so a wider format is pulled for its first eight
        // only.
        list.count = channels < 8 ? channels : 8;
        // One channel per buffer, four bytes per sample: 512 frames make 2048 bytes. The buffers
        // point into m_input, where Render reads them.
        for (UInt32 c = 0; c < list.count; ++c)
            list.buffers[c] = {1, frames * 4, m_input[e][c]};
        AudioUnitRenderActionFlags flags = 0;
        const AURenderCallbackStruct& callback = m_callbacks[static_cast<std::size_t>(e)];
        if (callback.inputProc == nullptr)
            return kAudioUnitErr_NoConnection;
        const OSStatus status = callback.inputProc(callback.inputProcRefCon, &flags, time, static_cast<UInt32>(e),
                                                   frames, reinterpret_cast<AudioBufferList*>(&list));
        // Only inputs after the first are logged, so a main input adds nothing and the entry
        // stands for the side chain. The flag is what the host's callback reported for this pull,
        // logged even if the pull failed.
        if (e > 0)
            Probe().Log("pull bus %d silent %d", e, (flags & kAudioUnitRenderAction_OutputIsSilence) != 0 ? 1 : 0);
        if (status != noErr)
            return status;
    }
    return noErr;
}

// Checks the state and the block's length, pulls the inputs, computes each output channel and last
// sends Echo's waiting events. The call is logged before any check, so refused renders appear in
// the log as well.
OSStatus CTestUnit::Render(AudioUnitRenderActionFlags*, const AudioTimeStamp* time, UInt32 bus, UInt32 frames,
                           AudioBufferList* data)
{
    Probe().Log("render bus %u frames %u", bus, frames);
    if (!m_initialised)
        return kAudioUnitErr_Uninitialized;
    // The second limit is the length of the m_input rows, which holds even if the host set a
    // larger maximum. With a maximum of 8192, a block of 5000 frames is still refused.
    if (frames > m_maxFrames || frames > 4096)
        return kAudioUnitErr_TooManyFramesToProcess;
    // Channels that aren't pulled must read as silence and not as samples of the last block. With
    // a mono input, for instance, the second output channel gets zeros.
    std::memset(m_input, 0, sizeof(m_input));
    const OSStatus pulled = PullInputs(time, frames);
    if (pulled != noErr && m_config.inputElements > 0)
        return pulled;
    float gain = 1.0f;
    // Read once before the loops, so the whole block uses a single gain value.
    if (m_config.kind == EKind::kGain)
        gain = Find(0)->value;
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b)
    {
        float* out = static_cast<float*>(data->mBuffers[b].mData);
        // Output buffers beyond the eighth repeat the eighth input channel, which keeps the index
        // inside m_input.
        const UInt32 c = b < 8 ? b : 7;
        for (UInt32 i = 0; i < frames; ++i)
        {
            // With 0.5 on the main input, Gain at 2 gives 1.0, Side with 0.25 on its second input
            // gives 0.75, and Phaser gives -0.5, or 0.5 when bypassed. Tone ignores the input, and
            // the other kinds pass it through.
            float value = m_input[0][c][i];
            if (m_config.kind == EKind::kTone)
                value = 0.25f;
            else if (m_config.kind == EKind::kSide)
                value += m_input[1][c][i];
            else if (m_config.kind == EKind::kGain)
                value *= gain;
            else if (m_config.kind == EKind::kPhaser && !m_bypassed)
                value = -value;
            out[i] = value;
        }
    }
    // The events go out after the audio is done, in the order they arrived.
    if (m_config.kind == EKind::kEcho && m_midiOutput.midiOutputCallback != nullptr)
    {
        for (const CPending& event : m_pending)
        {
            // Each event gets a list of its own with one packet of three bytes, because the time
            // stamp passed to the callback applies to the whole list.
            MIDIPacketList list;
            std::memset(&list, 0, sizeof(list));
            list.numPackets = 1;
            list.packet[0].timeStamp = 0;
            list.packet[0].length = 3;
            list.packet[0].data[0] = event.status;
            list.packet[0].data[1] = event.data1;
            list.packet[0].data[2] = event.data2;
            AudioTimeStamp at = *time;
            // Puts the event's offset on top of the block's start: offset 12 in a block that
            // starts at sample 1000 gives 1012. The flags then declare only the sample time valid,
            // since the other times copied from the block were not moved.
            at.mSampleTime += event.offset;
            at.mFlags = kAudioTimeStampSampleTimeValid;
            m_midiOutput.midiOutputCallback(m_midiOutput.userData, &at, 0, &list);
        }
        // Without this, the next render would send the same events again.
        m_pending.clear();
    }
    return noErr;
}

// The Carbon view component: one root control of the probe's frame.
class CTestCarbonView : public TavrelAudioComponentImplementation
{
public:
    OSStatus CarbonViewCreate(AudioUnit, WindowRef window, ControlRef, const Float32Point*, const Float32Point*,
                              ControlRef* control) override
    {
        Probe().Log("carbon view");
        // A Carbon Rect lists top, left, bottom, right, so this is 320 wide and 200 high. It
        // serves only to create the control; the probe's frame replaces it below.
        Rect bounds{0, 0, 200, 320};
        if (CreateUserPaneControl(window, &bounds, 0, control) != noErr)
            return paramErr;
        HIRect frame = CGRectMake(0, 0, Probe().carbonWidth, Probe().carbonHeight);
        HIViewSetFrame(*control, &frame);
        // The control starts hidden, so it doesn't appear until someone shows it.
        HIViewSetVisible(*control, false);
        return noErr;
    }
};

// ---------------------------------------------------------------------------
// The Cocoa view factory

constexpr unsigned kCocoaColour = 0x3366CC;

// Called by the host through the Objective-C runtime. It ignores the size the host suggests and
// uses the probe's, so a test decides how large the view is.
id MakeCocoaView(id, SEL, void*, NSSize)
{
    Class viewClass = Tavrel::Testing::ColourViewClass<kCocoaColour>("TavrelTestAUCocoaView");
    const NSRect frame = {{0, 0}, {Probe().cocoaWidth, Probe().cocoaHeight}};
    id view = Send<id>(Send<id>(viewClass, "alloc"), "initWithFrame:", frame);
    // The probe keeps the last view alive, so that a test may resize it
    // after the host let it go.
    Send<void>(view, "retain");
    if (Probe().lastCocoaView != nullptr)
        Send<void>(Probe().lastCocoaView, "release");
    // The new view was retained before the old one was released, and from here on SetCocoaViewSize
    // acts on it.
    Probe().lastCocoaView = view;
    // Creation and the retain above make two references. The autorelease gives back the first, so
    // the host receives a view it must retain to keep, and the second stays with the probe.
    return Send<id>(view, "autorelease");
}

unsigned InterfaceVersion(id, SEL) { return 0; }

// Made when the bundle's code is loaded, like a real factory class.
struct CFactoryClass
{
    // Builds the factory class by hand at run time, since this source has no Objective-C syntax.
    // Read announces it under the same name, so the two strings must match.
    CFactoryClass()
    {
        Protocol* protocol = objc_getProtocol("AUCocoaUIBase");
        // A protocol is known to the runtime only if some loaded code brought it in. If none did,
        // an empty one is registered under that name, so that a check for conformance has
        // something to compare with.
        if (protocol == nullptr)
        {
            protocol = objc_allocateProtocol("AUCocoaUIBase");
            objc_registerProtocol(protocol);
        }
        // Class names are shared by the whole process, and allocating a second class of the same
        // name fails, so an existing one is left as it is.
        if (objc_getClass("TavrelTestAUViewFactory") != nullptr)
            return;
        Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "TavrelTestAUViewFactory", 0);
        AddMethod(cls, "uiViewForAudioUnit:withSize:", &MakeCocoaView);
        AddMethod(cls, "interfaceVersion", &InterfaceVersion);
        class_addProtocol(cls, objc_getProtocol("AUCocoaUIBase"));
        objc_registerClassPair(cls);
    }
};

} // namespace

// Imitates a user's move in the unit's own editor: the value is set first and then announced, so a
// listener that reads the parameter back finds the new value. With a gesture, begin and end events
// enclose the change, as when a knob is pressed, turned and let go.
void CProbe::EditParameter(AudioUnit unit, AudioUnitParameterID id, float value, bool gesture)
{
    AudioUnitEvent event;
    // One event record serves all the notifications; only its type changes between them.
    std::memset(&event, 0, sizeof(event));
    event.mArgument.mParameter = {unit, id, kAudioUnitScope_Global, 0};
    if (gesture)
    {
        event.mEventType = kAudioUnitEvent_BeginParameterChangeGesture;
        // The null listener and object mean that no listener is left out as the sender, so the
        // host hears of the change too.
        AUEventListenerNotify(nullptr, nullptr, &event);
    }
    AudioUnitSetParameter(unit, id, kAudioUnitScope_Global, 0, value, 0);
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    AUEventListenerNotify(nullptr, nullptr, &event);
    if (gesture)
    {
        event.mEventType = kAudioUnitEvent_EndParameterChangeGesture;
        AUEventListenerNotify(nullptr, nullptr, &event);
    }
}

void CProbe::SetCocoaViewSize(float width, float height)
{
    cocoaWidth = width;
    cocoaHeight = height;
    // Also resizes the view made last, while the host may be showing it, which acts like a plug-in
    // changing its own size.
    if (lastCocoaView != nullptr)
        Send<void>(lastCocoaView, "setFrameSize:", NSSize{width, height});
}

namespace {

// A table entry holds a bare function pointer with no room for further data, so the kind is a
// template argument and every kind gets a function of its own.
template <EKind Kind>
TavrelAudioComponentImplementation* MakeUnit(const ComponentDescription*, ComponentInstance instance)
{
    return new CTestUnit(Kind, instance);
}

// Only the table of bundle 1 refers to this, hence the attribute, which silences the warning in
// the other builds.
[[maybe_unused]] TavrelAudioComponentImplementation* MakeCarbonView(const ComponentDescription*, ComponentInstance)
{
    return new CTestCarbonView;
}

#if TAVREL_AU_TEST_KIND == 1
// Its constructor runs while the bundle's code is being loaded, so the class is registered before
// a host can look it up by name. Of the three bundles, only this one has kinds that offer a Cocoa
// view.
const CFactoryClass s_factoryClass;
// A new test unit needs a row here, an EKind value and a case in ConfigOf. The subtype of the last
// row must stay the same as the second one Read lists for the Carbon view.
const TavrelAudioComponentEntry kEntries[] = {
    {kEffect, TAVREL_AU_CODE('p', 'h', 's', 'r'), kVendor, "Maker: Phaser", &MakeUnit<EKind::kPhaser>},
    {kEffect, TAVREL_AU_CODE('g', 'a', 'i', 'n'), kVendor, "Tavrel: Gain", &MakeUnit<EKind::kGain>},
    {kAudioUnitType_Generator, TAVREL_AU_CODE('t', 'o', 'n', 'e'), kVendor, "Tavrel: Tone", &MakeUnit<EKind::kTone>},
    {kAudioUnitType_Output, TAVREL_AU_CODE('o', 'u', 't', 'p'), kVendor, "Tavrel: Output", &MakeUnit<EKind::kOutput>},
    {kEffect, TAVREL_AU_CODE('s', 'i', 'd', 'e'), kVendor, "Tavrel: Side", &MakeUnit<EKind::kSide>},
    {kEffect, TAVREL_AU_CODE('p', 'a', 'r', 'm'), kVendor, "Tavrel: Params", &MakeUnit<EKind::kParams>},
    {kAudioUnitType_MIDIProcessor, TAVREL_AU_CODE('e', 'c', 'h', 'o'), kVendor, "Tavrel: Echo", &MakeUnit<EKind::kEcho>},
    {kAudioUnitCarbonViewComponentType, TAVREL_AU_CODE('g', 'n', 'v', 'w'), kVendor, "Tavrel: Gain View",
     &MakeCarbonView},
};
#elif TAVREL_AU_TEST_KIND == 2
// The effect has the same type and subtype as the Phaser of bundle 1, so only the manufacturer
// code tells the two apart.
const TavrelAudioComponentEntry kEntries[] = {
    {kEffect, TAVREL_AU_CODE('p', 'h', 's', 'r'), TAVREL_AU_CODE('P', 'a', 'i', 'r'), "Pair: Phaser",
     &MakeUnit<EKind::kPlain>},
    {kAudioUnitType_Output, TAVREL_AU_CODE('o', 'u', 't', 'p'), TAVREL_AU_CODE('P', 'a', 'i', 'r'), "Pair: Output",
     &MakeUnit<EKind::kPlain>},
};
#else
// The three rows share type and manufacturer and differ in subtype and name. All of them make the
// same plain unit, which logs itself as Plain whatever name is listed here.
const TavrelAudioComponentEntry kEntries[] = {
    {kEffect, TAVREL_AU_CODE('p', 'l', 'a', 'n'), TAVREL_AU_CODE('N', 'a', 'm', 'e'), "Phaser",
     &MakeUnit<EKind::kPlain>},
    {kEffect, TAVREL_AU_CODE('c', 'o', 'l', 'n'), TAVREL_AU_CODE('N', 'a', 'm', 'e'), ": Phaser",
     &MakeUnit<EKind::kPlain>},
    {kEffect, TAVREL_AU_CODE('e', 'm', 'p', 't'), TAVREL_AU_CODE('N', 'a', 'm', 'e'), "", &MakeUnit<EKind::kPlain>},
};
#endif

// The count is worked out from whichever table was compiled in: 8, 2 or 3 entries.
const TavrelAudioComponentTable kTable = {static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0])), kEntries};

} // namespace

TAVREL_EXPORT const TavrelAudioComponentTable* TavrelAudioComponents() { return &kTable; }

// Hands out the very object the units write to. The lookup name in kTestAUProbeSymbol has to match
// this function's name.
TAVREL_EXPORT Tavrel::Testing::ITestAUProbe* TavrelAUTestProbe() { return &Probe(); }

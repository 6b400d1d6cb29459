#pragma once

// The component side of the audio plug-in interface's stand-in: what a
// component bundle implements and exports.
//
// A bundle's code exports one function, kTavrelAudioComponentsSymbol,
// answering its table: one entry {type, subtype, manufacturer, name,
// factory} per component (units and Carbon view components alike). Opening
// a component calls its factory, which makes the implementation of one
// instance; every call on the instance goes to it, and closing the
// instance deletes it. Calls an implementation does not override answer as
// a unit without that property or capability would.

#include "platform/audiounit/AudioUnit.h"

class TavrelAudioComponentImplementation
{
public:
    virtual ~TavrelAudioComponentImplementation() = default;

    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32*, Boolean*)
    {
        return kAudioUnitErr_InvalidProperty;
    }
    virtual OSStatus GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*, UInt32*)
    {
        return kAudioUnitErr_InvalidProperty;
    }
    virtual OSStatus SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, UInt32)
    {
        return kAudioUnitErr_InvalidProperty;
    }
    virtual OSStatus GetParameter(AudioUnitParameterID, AudioUnitScope, AudioUnitElement, AudioUnitParameterValue*)
    {
        return kAudioUnitErr_InvalidParameter;
    }
    virtual OSStatus SetParameter(AudioUnitParameterID, AudioUnitScope, AudioUnitElement, AudioUnitParameterValue,
                                  UInt32)
    {
        return kAudioUnitErr_InvalidParameter;
    }
    virtual OSStatus Initialize() { return noErr; }
    virtual OSStatus Uninitialize() { return noErr; }
    virtual OSStatus Reset(AudioUnitScope, AudioUnitElement) { return noErr; }
    virtual OSStatus Render(AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32, AudioBufferList*)
    {
        return kAudioUnitErr_NoConnection;
    }
    virtual OSStatus MIDIEvent(UInt32, UInt32, UInt32, UInt32) { return badComponentSelector; }
    virtual OSStatus SysEx(const UInt8*, UInt32) { return badComponentSelector; }
    virtual OSStatus CarbonViewCreate(AudioUnit, WindowRef, ControlRef, const Float32Point*, const Float32Point*,
                                      ControlRef*)
    {
        return badComponentSelector;
    }
};

// Makes the implementation of a new instance (the registry's, deleted when
// the instance is closed), or null to refuse it.
typedef TavrelAudioComponentImplementation* (*TavrelAudioComponentFactory)(const ComponentDescription* description,
                                                                          ComponentInstance instance);

struct TavrelAudioComponentEntry
{
    OSType type;
    OSType subType;
    OSType manufacturer;
    const char* name; // "Vendor: Product", as the platform's names go
    TavrelAudioComponentFactory factory;
};

struct TavrelAudioComponentTable
{
    int count;
    const TavrelAudioComponentEntry* entries;
};

extern "C" typedef const TavrelAudioComponentTable* (*TavrelAudioComponentsProc)();
#define kTavrelAudioComponentsSymbol "TavrelAudioComponents"

namespace Tavrel {
namespace Platform {

// Further folders of component bundles that the registry scans (the
// standard one stays); a folder given twice counts once. The next look-up
// scans again.
void AddAudioComponentFolder(const char* folder);
void RemoveAudioComponentFolder(const char* folder);

} // namespace Platform
} // namespace Tavrel

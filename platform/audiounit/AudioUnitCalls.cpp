// The calls a host makes on an audio unit, handed to the unit's own
// implementation, and the host clock.

#include "platform/audiounit/AudioUnitImplementation.h"

#include <time.h>

namespace Tavrel {
namespace Platform {
// Forwards the C calls a host makes on an audio unit to the implementation object behind the
// instance handle. Each unit or view call looks that object up with GetImplementation and answers
// badComponentInstance when there is none; some then reject null pointers with paramErr, and the
// rest hand their arguments on unchanged. The implementation's own status goes back to the host as
// it is. No state or lock is kept here, so call order and threading are left to the
// implementation. The host clock stands apart and needs no instance.
TavrelAudioComponentImplementation* GetImplementation(ComponentInstance instance);
} // namespace Platform
} // namespace Tavrel

using Tavrel::Platform::GetImplementation;

extern "C" {

ComponentResult AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                         AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    // The two output pointers are not checked here, so an override has to cope with either being
    // null.
    return implementation != nullptr ? implementation->GetPropertyInfo(id, scope, element, outDataSize, outWritable)
                                     : badComponentInstance;
}

ComponentResult AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, void* outData, UInt32* ioDataSize)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    if (implementation == nullptr)
        return badComponentInstance;
    // The instance is tested first, so a null unit with null pointers reports
    // badComponentInstance, not paramErr. Past this line an override can write through both
    // pointers without testing them.
    if (outData == nullptr || ioDataSize == nullptr)
        return paramErr;
    return implementation->GetProperty(id, scope, element, outData, ioDataSize);
}

ComponentResult AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, const void* inData, UInt32 inDataSize)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    // A null inData is passed on with its size; whether that is acceptable depends on the
    // property, so the implementation decides.
    return implementation != nullptr ? implementation->SetProperty(id, scope, element, inData, inDataSize)
                                     : badComponentInstance;
}

ComponentResult AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                                      AudioUnitElement element, AudioUnitParameterValue* outValue)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    if (implementation == nullptr)
        return badComponentInstance;
    // An override can store through outValue without its own null test.
    return outValue != nullptr ? implementation->GetParameter(id, scope, element, outValue) : paramErr;
}

ComponentResult AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                                      AudioUnitElement element, AudioUnitParameterValue value,
                                      UInt32 bufferOffsetInFrames)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    // The frame offset is passed on without being compared with any buffer length.
    return implementation != nullptr ? implementation->SetParameter(id, scope, element, value, bufferOffsetInFrames)
                                     : badComponentInstance;
}

ComponentResult AudioUnitInitialize(AudioUnit unit)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    // Nothing records that the unit was initialized: a second call reaches the implementation
    // again. An implementation without an override answers noErr.
    return implementation != nullptr ? implementation->Initialize() : badComponentInstance;
}

ComponentResult AudioUnitUninitialize(AudioUnit unit)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    return implementation != nullptr ? implementation->Uninitialize() : badComponentInstance;
}

ComponentResult AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    return implementation != nullptr ? implementation->Reset(scope, element) : badComponentInstance;
}

ComponentResult AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags,
                                const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                                AudioBufferList* ioData)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    if (implementation == nullptr)
        return badComponentInstance;
    // The time stamp and buffer list are required, while ioActionFlags may arrive null and must be
    // tested before use. The frame count is not compared with the buffer sizes in ioData.
    if (inTimeStamp == nullptr || ioData == nullptr)
        return paramErr;
    return implementation->Render(ioActionFlags, inTimeStamp, inOutputBusNumber, inNumberFrames, ioData);
}

ComponentResult MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2,
                                     UInt32 offsetSampleFrame)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    // An implementation without MIDI answers badComponentSelector, which a host can tell apart
    // from the badComponentInstance of a null unit.
    return implementation != nullptr ? implementation->MIDIEvent(status, data1, data2, offsetSampleFrame)
                                     : badComponentInstance;
}

ComponentResult MusicDeviceSysEx(AudioUnit unit, const UInt8* data, UInt32 length)
{
    TavrelAudioComponentImplementation* implementation = GetImplementation(unit);
    if (implementation == nullptr)
        return badComponentInstance;
    // Null data is accepted only with length 0: (null, 0) reaches the implementation, (null, 5)
    // gives paramErr.
    return data != nullptr || length == 0 ? implementation->SysEx(data, length) : paramErr;
}

ComponentResult AudioUnitCarbonViewCreate(AudioUnitCarbonView view, AudioUnit unit, WindowRef window,
                                          ControlRef parent, const Float32Point* location, const Float32Point* size,
                                          ControlRef* outControl)
{
    // The view is the instance being called; the unit it will show is only an argument and is
    // passed on unchecked, as are location and size.
    TavrelAudioComponentImplementation* implementation = GetImplementation(view);
    if (implementation == nullptr)
        return badComponentInstance;
    if (outControl == nullptr)
        return paramErr;
    return implementation->CarbonViewCreate(unit, window, parent, location, size, outControl);
}

UInt64 AudioGetCurrentHostTime()
{
    // The monotonic clock does not jump when the wall time is set, so differences between two
    // readings are usable as durations. Its zero point is arbitrary.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Host time is in nanoseconds: 2 s and 5 ns give 2000000005. Widening the seconds before the
    // multiplication keeps the product in 64 bits.
    return static_cast<UInt64>(now.tv_sec) * 1000000000ull + static_cast<UInt64>(now.tv_nsec);
}

} // extern "C"

#pragma once

// The probe every Audio Unit test bundle exports: how a test watches what
// the host did to the bundle's units and makes a unit do what a real one
// does on its own (change a parameter from its editor, resize its view).
// Tests reach it by opening the bundle's code a second time with dlopen and
// looking up kTestAUProbeSymbol; both handles share the code's state.

#include "platform/audiounit/AudioUnit.h"

namespace Tavrel {
namespace Testing {

class ITestAUProbe
{
public:
    // The calls the bundle's units received since the log was cleared,
    // oldest first ("open Gain", "initialize", "render bus 0 frames 512",
    // "midi 90 3C 64 at 12", "format in 0 channels 2 refused", ...; see
    // the bundle's source for every form).
    virtual int GetLogCount() const = 0;
    virtual bool GetLogEntry(int index, char* text, int size) const = 0;
    virtual void ClearLog() = 0;
    virtual int GetDroppedLogCount() const = 0;

    // Instances alive now.
    virtual int GetLiveUnitsCount() const = 0;
    // Units opened from now on refuse every stream format.
    virtual void SetRefuseStreamFormat(bool refuse) = 0;
    // The unit sets a parameter itself, as its editor would, and tells the
    // listeners (a gesture around it when asked).
    virtual void EditParameter(AudioUnit unit, AudioUnitParameterID id, float value, bool gesture) = 0;
    // The frame the next Carbon views' root controls get, and the size of
    // the Cocoa views made from now on (and of the last one made).
    virtual void SetCarbonFrame(float width, float height) = 0;
    virtual void SetCocoaViewSize(float width, float height) = 0;
    // The last Cocoa view made (kept alive by the probe), or null.
    virtual void* GetLastCocoaView() const = 0;

protected:
    ~ITestAUProbe() = default;
};

} // namespace Testing
} // namespace Tavrel

#define kTestAUProbeSymbol "TavrelAUTestProbe"

// Four-character codes of the test units.
#define TAVREL_AU_CODE(a, b, c, d)                                                                                  \
    ((static_cast<OSType>(a) << 24) | (static_cast<OSType>(b) << 16) | (static_cast<OSType>(c) << 8) |              \
     static_cast<OSType>(d))

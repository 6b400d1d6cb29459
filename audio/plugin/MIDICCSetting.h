#pragma once

// The MIDI control-change and automation setting of one parameter: whether
// MIDI moves the parameter (an input) or the parameter is sent as MIDI (an
// output), on which channel and controller, with which message type; whether
// the parameter takes part in host automation; and the response curve,
// minimum and maximum through which a 0..1 control value maps onto the
// parameter (the mapping itself: MIDISettingConversions.h).
//
// Stored record, in the setting's own sub-stream, in this order: "channel"
// (int32), "version" (int32, 3), "number" (int32), "midiEnabled" (bool),
// "automationEnabled" (bool), "curve" (the curve's name, "Log3" ...
// "Exp3"), "min" (double), "max" (double), "type" ("CC", "NoteOnOff" or
// "Note"). Records of version 2 hold one bool "enabled" (MIDI enabled) in
// place of the two flags; version 1 (or no "version") has no "type" either.
//
// Values are kept without a lock, each read and written whole: the audio
// thread reads them while a GUI thread may change them through the setters.
// The changed event is thread-safe; its listeners run on the thread that
// stored the value.

#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ResponseCurves.h"
#include "foundation/containers/Collections.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/core/RelaxedAtomic.h"
#include "foundation/system/MTEventProvider.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

// Message types of a setting.
enum EMIDICCType
{
    kMIDICCTypeControlChange = 0,
    kMIDICCTypeNoteOnOff = 1,
    kMIDICCTypeNote = 2,
    kMIDICCTypeCount = 3
};

// The ranges a setting holds: channels 0 (every channel) to 16, controller
// numbers 0 to 127.
const int kMIDICCMaxChannel = 16;
const int kMIDICCMaxNumber = 127;

// Every setter stores the value and fires the changed event only when it
// differs from the stored one; two doubles differ only when one is less or
// greater than the other, so a NaN never counts as a change. A channel or a
// controller number outside its range is refused: the setting keeps its
// value and fires nothing (skins and dialogs write these numbers unchecked).
class IMIDICCSetting
{
public:
    virtual void SetMIDIEnabled(bool enabled) = 0;
    virtual bool IsMIDIEnabled() const = 0;
    // An EMIDICCType value.
    virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    // MIDI channel 1 to 16; 0 matches every channel.
    virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    // Controller number.
    virtual int GetNumber() const = 0;
    virtual void SetNumber(int number) = 0;
    // Whether host automation applies (read by the host bridge).
    virtual void SetAutomationEnabled(bool enabled) = 0;
    virtual bool IsAutomationEnabled() const = 0;
    // A DataModel::Objects::EParamValueCurve value.
    virtual int GetCurve() const = 0;
    virtual void SetCurve(int curve) = 0;
    // The parameter value at control value 0.
    virtual double GetMin() const = 0;
    virtual void SetMin(double minimum) = 0;
    // The parameter value at control value 1.
    virtual double GetMax() const = 0;
    virtual void SetMax(double maximum) = 0;
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual ~IMIDICCSetting() = default;
};

class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ISerializable
{
public:
    // Channel 0, number 0, MIDI off, automation as `automationDefault`,
    // minimum and maximum 0 (placeholders until the global settings assign
    // the parameter's range), curve "Linear", type control change.
    explicit CMIDICCSetting(bool automationDefault = false);
    // The eight values through the getters. The interface has no automation
    // default: a CMIDICCSetting lends its own, any other setting its current
    // automation flag.
    explicit CMIDICCSetting(const IMIDICCSetting& other);
    // The eight values and the automation default; an own empty event.
    CMIDICCSetting(const CMIDICCSetting& other);
    // The nine values stored directly: no event fires and the listeners stay.
    CMIDICCSetting& operator=(const CMIDICCSetting& other);
    ~CMIDICCSetting() override = default;

    // Channel, number, both flags, minimum, maximum, type and curve, the
    // doubles compared exactly; neither the automation default nor the
    // listeners count.
    bool operator==(const CMIDICCSetting& other) const;
    bool operator!=(const CMIDICCSetting& other) const { return !(*this == other); }

    void SetMIDIEnabled(bool enabled) override;
    bool IsMIDIEnabled() const override { return m_midiEnabled; }
    int GetType() const override { return m_type; }
    void SetType(int type) override;
    int GetChannel() const override { return m_channel; }
    void SetChannel(int channel) override;
    int GetNumber() const override { return m_number; }
    void SetNumber(int number) override;
    void SetAutomationEnabled(bool enabled) override;
    bool IsAutomationEnabled() const override { return m_automationEnabled; }
    int GetCurve() const override { return m_curve; }
    void SetCurve(int curve) override;
    double GetMin() const override { return m_minimum; }
    void SetMin(double minimum) override;
    double GetMax() const override { return m_maximum; }
    void SetMax(double maximum) override;
    Core::IEventProvider& GetChangedEvent() const override { return m_changedEvent; }

    bool GetAutomationDefault() const { return m_automationDefault; }

    // The record of the top of this file. False when a write failed or the
    // curve or type lies outside its names (that entry is then not written).
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads every entry of the record; an absent or unknown entry (a bound
    // that is not a finite number too) leaves its member as it was and
    // makes the result false, except that a full
    // stream without a known curve name sets "Linear". An incremental stream
    // (an undo delta) leaves a curve it does not hold alone, and reads both
    // flags and the type whatever its version says. Fires the changed event
    // once when anything changed.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

private:
    // Read by other threads (the audio thread, a skin's refresh timer) while
    // one thread sets them: each value is read and written whole.
    Core::TRelaxedAtomic<int> m_channel;
    Core::TRelaxedAtomic<int> m_number;
    Core::TRelaxedAtomic<bool> m_midiEnabled;
    Core::TRelaxedAtomic<bool> m_automationEnabled;
    bool m_automationDefault;
    Core::TRelaxedAtomic<double> m_minimum;
    Core::TRelaxedAtomic<double> m_maximum;
    Core::TRelaxedAtomic<int> m_curve;
    Core::TRelaxedAtomic<int> m_type;
    mutable System::CMTEventProvider m_changedEvent;
};

// The setting of an input parameter: automation on by default.
class CInputMIDICCSetting : public CMIDICCSetting
{
public:
    CInputMIDICCSetting() : CMIDICCSetting(true) {}
    explicit CInputMIDICCSetting(const IMIDICCSetting& other) : CMIDICCSetting(other) {}
    CInputMIDICCSetting(const CInputMIDICCSetting& other) = default;
    CInputMIDICCSetting& operator=(const CInputMIDICCSetting& other) = default;
};

// Lists of settings, held by value and seen as vectors of the interface.
typedef Containers::IVector<IMIDICCSetting> IMIDICCSettings;

template <class Setting>
using TMIDICCSettingsStorage = Core::TDynamicVector<Setting, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

// GetStorage().SetSize(count, true) resizes: kept entries keep their values,
// new ones are default settings of the element type.
template <class Setting>
class TMIDICCSettings
    : public CoreUtilities::TDynamicCollection<Setting, IMIDICCSetting, IMIDICCSettings,
                                               TMIDICCSettingsStorage<Setting>>
{
    typedef CoreUtilities::TDynamicCollection<Setting, IMIDICCSetting, IMIDICCSettings,
                                              TMIDICCSettingsStorage<Setting>>
        Base;

public:
    explicit TMIDICCSettings(int count = 0) : Base(count) {}
    TMIDICCSettings(const TMIDICCSettings&) = delete;
    TMIDICCSettings& operator=(const TMIDICCSettings&) = delete;

    void SetCount(int count) { this->m_storage.SetSize(count > 0 ? count : 0, true); }
};

typedef TMIDICCSettings<CMIDICCSetting> CMIDICCSettings;
typedef TMIDICCSettings<CInputMIDICCSetting> CInputMIDICCSettings;

// For every index below the smaller count, sets on the destination element,
// through its setters and in this order: type, channel, MIDI enabled,
// automation enabled, number, curve, maximum, minimum. Counts never change;
// each setter fires its own changed event when its value differs.
void CopyMIDICCSettings(const IMIDICCSettings& source, IMIDICCSettings& destination);

// Brings the minimum and maximum of setting i to what parameter i can take,
// for i below both counts: a bound outside the parameter's range (or an
// infinite one) becomes the parameter's own minimum (or maximum). Only a
// damaged or hand-edited file holds such bounds, and they would map a
// controller to values no parameter has; reading one runs this after the
// records, which refuse bounds that are no finite numbers. The number of
// settings changed.
int KeepMIDICCBoundsInRange(IMIDICCSettings& settings,
                            const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos);

// The stored names: the curve's display name (null outside 0..12) and the
// type's ("CC", "NoteOnOff", "Note"; null outside 0..2), and their indices
// (-1 for an unknown name; names compared exactly).
const char* GetMIDICCTypeName(int type);
int FindMIDICCTypeName(const char* name);
int FindResponseCurveName(const char* name);

// What the settings UI lists for a curve: "Fast 5" ... "Fast 1", "Fast",
// "Linear", "Slow", "Slow 1" ... "Slow 5" for curves 0 to 12 (the fast
// curves rise at the start of the range); null outside 0..12.
const char* GetMIDICCCurveLabel(int curve);

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

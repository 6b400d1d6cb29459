/*
 * Holds the MIDI and automation setting of a parameter, and reads, writes, copies and repairs such
 * settings. The setters compare, store and then notify, so a listener finds the new value in
 * place. DeSerialize and the assignment write the members directly: the first fires at most one
 * event at its end, the second none. Curves and types are held as indices but stored as names,
 * with the Find functions turning names back. A setting does not know its parameter's range, so
 * KeepMIDICCBoundsInRange has to follow the reading of records.
 */
#include "audio/plugin/MIDICCSetting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

// DeSerialize picks its branches by comparing the stored version with 1 and 2, so a change to the
// record's layout needs a new number here and a matching branch there.
const std::int32_t kRecordVersion = 3;
// Indexed by EMIDICCType, so the order must follow the enum. The texts go into stored records:
// renaming one makes older records fail to find their type.
const char* const kTypeNames[kMIDICCTypeCount] = {"CC", "NoteOnOff", "Note"};

bool Differ(double a, double b) { return a < b || a > b; }

// The name read under `key` as an index of `find`; -1 when absent or
// unknown.
int ReadName(const Serialization::IReadDataStream& stream, const char* key, int (*find)(const char*))
{
    char* text = nullptr;
    if (!stream.ReadString(key, text))
        return -1;
    // The search yields an index and keeps no pointer into the text, so the buffer can be freed
    // right after it.
    const int index = find(text);
    delete[] text;
    return index;
}

// Reads one entry into a member; an entry that does not read leaves it.
bool ReadInto(const Serialization::IReadDataStream& stream, const char* key, Core::TRelaxedAtomic<bool>& member)
{
    // Starting from the member's present value means that a read which leaves the local untouched
    // writes the same flag back.
    bool value = member;
    const bool read = stream.ReadBool(key, value);
    member = value;
    return read;
}

// A bound is a number: an infinity or a NaN ("nan" in a damaged file) is
// refused like a text that does not parse. A stored NaN could not be
// replaced again, as no setter counts a NaN as a change.
bool ReadInto(const Serialization::IReadDataStream& stream, const char* key, Core::TRelaxedAtomic<double>& member)
{
    double value = member;
    if (!stream.ReadDouble(key, value) || !std::isfinite(value))
        return false;
    member = value;
    return true;
}

// ReadInto for a number the setting holds only between low and high: a
// stored number outside them leaves the member as it was and fails, as the
// setters refuse it.
bool ReadInRange(const Serialization::IReadDataStream& stream, const char* key, Core::TRelaxedAtomic<int>& member,
                 int low, int high)
{
    // The number is read into a local and checked there, so other threads never see a refused one.
    // For a controller number, 127 is stored while 128 returns false with the old number kept.
    std::int32_t value = member;
    if (!stream.ReadInt32(key, value))
        return false;
    if (value < low || value > high)
        return false;
    member = value;
    return true;
}

} // namespace

const char* GetMIDICCTypeName(int type)
{
    return type >= 0 && type < kMIDICCTypeCount ? kTypeNames[type] : nullptr;
}

int FindMIDICCTypeName(const char* name)
{
    if (name == nullptr)
        return -1;
    // Whole names are compared, case included: "Note" gives 2 although "NoteOnOff" also begins
    // with it, and "note" gives -1.
    for (int i = 0; i < kMIDICCTypeCount; ++i)
        if (std::strcmp(name, kTypeNames[i]) == 0)
            return i;
    return -1;
}

int FindResponseCurveName(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < DataModel::Objects::kParamValueCurveCount; ++i)
    {
        const char* curveName = DataModel::Objects::GetResponseCurveName(static_cast<DataModel::Objects::EParamValueCurve>(i));
        // An index without a name is passed over, since strcmp must not be given a null pointer.
        if (curveName != nullptr && std::strcmp(name, curveName) == 0)
            return i;
    }
    return -1;
}

const char* GetMIDICCCurveLabel(int curve)
{
    // Indexed by curve, with "Linear" at 6 between six fast and six slow labels. These are display
    // texts only: records hold the names from GetResponseCurveName, so rewording a label leaves
    // stored settings readable.
    static const char* const kLabels[DataModel::Objects::kParamValueCurveCount] = {
        "Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1", "Fast",  "Linear",
        "Slow",   "Slow 1", "Slow 2", "Slow 3", "Slow 4", "Slow 5"};
    return curve >= 0 && curve < DataModel::Objects::kParamValueCurveCount ? kLabels[curve] : nullptr;
}

// ---------------------------------------------------------------------------

CMIDICCSetting::CMIDICCSetting(bool automationDefault)
    : m_channel(0),
      m_number(0),
      m_midiEnabled(false),
      m_automationEnabled(automationDefault),
      m_automationDefault(automationDefault),
      m_minimum(0.0),
      m_maximum(0.0),
      m_curve(DataModel::Objects::kParamValueCurveLinear),
      m_type(kMIDICCTypeControlChange)
{
}

CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& other)
    : IMIDICCSetting(),
      Serialization::ISerializable(),
      m_channel(other.GetChannel()),
      m_number(other.GetNumber()),
      m_midiEnabled(other.IsMIDIEnabled()),
      m_automationEnabled(other.IsAutomationEnabled()),
      m_automationDefault(other.IsAutomationEnabled()),
      m_minimum(other.GetMin()),
      m_maximum(other.GetMax()),
      m_curve(other.GetCurve()),
      m_type(other.GetType())
{
    // The initializer took the current automation flag as the default; a CMIDICCSetting replaces
    // it here with its real one. For any other implementation the cast gives null and the flag
    // stands. A static_cast could not go down from a virtual base.
    if (const CMIDICCSetting* setting = dynamic_cast<const CMIDICCSetting*>(&other))
        m_automationDefault = setting->m_automationDefault;
}

CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other)
    : IMIDICCSetting(),
      Serialization::ISerialize(),
      Serialization::IDeSerialize(),
      Serialization::ISerializable(),
      m_channel(other.GetChannel()),
      m_number(other.GetNumber()),
      m_midiEnabled(other.IsMIDIEnabled()),
      m_automationEnabled(other.IsAutomationEnabled()),
      m_automationDefault(other.m_automationDefault),
      m_minimum(other.GetMin()),
      m_maximum(other.GetMax()),
      m_curve(other.GetCurve()),
      m_type(other.GetType())
{
}

// The event is left out on purpose of the member list, so whoever assigns must tell the listeners
// if they need to know. The values are stored one by one, and another thread may read a mix of old
// and new in between.
CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& other)
{
    m_channel = other.m_channel;
    m_number = other.m_number;
    m_midiEnabled = other.m_midiEnabled;
    m_automationEnabled = other.m_automationEnabled;
    m_automationDefault = other.m_automationDefault;
    m_minimum = other.m_minimum;
    m_maximum = other.m_maximum;
    m_curve = other.m_curve;
    m_type = other.m_type;
    return *this;
}

bool CMIDICCSetting::operator==(const CMIDICCSetting& other) const
{
    return m_channel == other.m_channel && m_number == other.m_number && m_midiEnabled == other.m_midiEnabled &&
           m_automationEnabled == other.m_automationEnabled && m_minimum == other.m_minimum &&
           m_maximum == other.m_maximum && m_type == other.m_type && m_curve == other.m_curve;
}

void CMIDICCSetting::SetMIDIEnabled(bool enabled)
{
    if (enabled == m_midiEnabled)
        return;
    m_midiEnabled = enabled;
    m_changedEvent.Notify();
}

void CMIDICCSetting::SetType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_changedEvent.Notify();
}

void CMIDICCSetting::SetChannel(int channel)
{
    if (channel < 0 || channel > kMIDICCMaxChannel || channel == m_channel)
        return;
    m_channel = channel;
    m_changedEvent.Notify();
}

void CMIDICCSetting::SetNumber(int number)
{
    if (number < 0 || number > kMIDICCMaxNumber || number == m_number)
        return;
    m_number = number;
    m_changedEvent.Notify();
}

void CMIDICCSetting::SetAutomationEnabled(bool enabled)
{
    if (enabled == m_automationEnabled)
        return;
    m_automationEnabled = enabled;
    m_changedEvent.Notify();
}

void CMIDICCSetting::SetCurve(int curve)
{
    if (curve == m_curve)
        return;
    m_curve = curve;
    m_changedEvent.Notify();
}

void CMIDICCSetting::SetMin(double minimum)
{
    // The bounds are not compared with each other, so a minimum above the maximum is accepted.
    if (!Differ(minimum, m_minimum))
        return;
    m_minimum = minimum;
    m_changedEvent.Notify();
}

void CMIDICCSetting::SetMax(double maximum)
{
    if (!Differ(maximum, m_maximum))
        return;
    m_maximum = maximum;
    m_changedEvent.Notify();
}

bool CMIDICCSetting::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteInt32("channel", m_channel);
    // The write stands left of the && so that it runs even after an earlier one failed. With the
    // operands swapped, the first failure would suppress all later entries.
    result = stream.WriteInt32("version", kRecordVersion) && result;
    result = stream.WriteInt32("number", m_number) && result;
    result = stream.WriteBool("midiEnabled", m_midiEnabled) && result;
    result = stream.WriteBool("automationEnabled", m_automationEnabled) && result;
    const char* curveName =
        DataModel::Objects::GetResponseCurveName(static_cast<DataModel::Objects::EParamValueCurve>(m_curve.Load()));
    // A null name stops at the first test and never reaches WriteString. The record then lacks its
    // curve, and a full read of it ends with "Linear" and false.
    result = (curveName != nullptr && stream.WriteString("curve", curveName)) && result;
    result = stream.WriteDouble("min", m_minimum) && result;
    result = stream.WriteDouble("max", m_maximum) && result;
    const char* typeName = GetMIDICCTypeName(m_type);
    result = (typeName != nullptr && stream.WriteString("type", typeName)) && result;
    return result;
}

bool CMIDICCSetting::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // The members are written below without their setters, so this copy is what tells at the end
    // whether anything changed.
    const CMIDICCSetting before(*this);
    const bool incremental = stream.IsIncremental();

    // Stays 0 when the record has no version, which leads a full stream through the oldest layout.
    std::int32_t version = 0;
    bool result = stream.ReadInt32("version", version);
    result = ReadInRange(stream, "channel", m_channel, 0, kMIDICCMaxChannel) && result;
    result = ReadInRange(stream, "number", m_number, 0, kMIDICCMaxNumber) && result;

    // A delta may lack the version because it did not change. Without the second test it would
    // count as an old record, and the automation flag would be reset.
    if (version > 2 || incremental)
    {
        result = ReadInto(stream, "midiEnabled", m_midiEnabled) && result;
        result = ReadInto(stream, "automationEnabled", m_automationEnabled) && result;
    }
    else
    {
        result = ReadInto(stream, "enabled", m_midiEnabled) && result;
        // The old single flag says nothing about automation, so the default given at construction
        // applies, not the current flag: true for a CInputMIDICCSetting built without arguments.
        m_automationEnabled = m_automationDefault;
    }

    // An undo delta holds only what changed: a curve it does not name is
    // unchanged, not reset (that would undo every custom curve).
    if (incremental && !stream.HasValue("curve"))
    {
        // False here does not mean that the delta was rejected: the entries it does hold are still
        // taken.
        result = false;
    }
    else
    {
        m_curve = DataModel::Objects::kParamValueCurveLinear;
        const int curve = ReadName(stream, "curve", &FindResponseCurveName);
        if (curve >= 0)
            m_curve = curve;
        else
            result = false;
    }

    result = ReadInto(stream, "min", m_minimum) && result;
    result = ReadInto(stream, "max", m_maximum) && result;

    // A full version 1 record keeps the type the setting already had, and this alone does not make
    // the result false.
    if (version > 1 || incremental)
    {
        const int type = ReadName(stream, "type", &FindMIDICCTypeName);
        if (type >= 0)
            m_type = type;
        else
            result = false;
    }

    // Compared only after the last entry, so listeners meet the complete setting, and a curve that
    // passed through "Linear" back to its old value counts as unchanged.
    if (*this != before)
        m_changedEvent.Notify();
    return result;
}

// ---------------------------------------------------------------------------

void CopyMIDICCSettings(const IMIDICCSettings& source, IMIDICCSettings& destination)
{
    const int count = source.GetCount() < destination.GetCount() ? source.GetCount() : destination.GetCount();
    for (int i = 0; i < count; ++i)
    {
        const IMIDICCSetting& from = source.GetItem(i);
        IMIDICCSetting& to = destination.GetItem(i);
        // Each setter notifies on its own, so a listener called for the type still sees the old
        // channel and number, and one element can fire up to eight times. The destination's
        // automation default is not touched.
        to.SetType(from.GetType());
        to.SetChannel(from.GetChannel());
        to.SetMIDIEnabled(from.IsMIDIEnabled());
        to.SetAutomationEnabled(from.IsAutomationEnabled());
        to.SetNumber(from.GetNumber());
        to.SetCurve(from.GetCurve());
        to.SetMax(from.GetMax());
        to.SetMin(from.GetMin());
    }
}

int KeepMIDICCBoundsInRange(IMIDICCSettings& settings,
                            const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos)
{
    const int count = settings.GetCount() < infos.GetCount() ? settings.GetCount() : infos.GetCount();
    int changed = 0;
    for (int i = 0; i < count; ++i)
    {
        const DataModel::Objects::IConstParamInfo& info = infos.GetItem(i);
        IMIDICCSetting& setting = settings.GetItem(i);
        // A parameter may list its ends in reverse, so they are sorted for the test only. With
        // ends 10 and 0, the range tested is 0 to 10, but a bad minimum becomes 10, the
        // parameter's own.
        const double low = std::min(info.GetMin(), info.GetMax());
        const double high = std::max(info.GetMin(), info.GetMax());
        const auto inRange = [low, high](double value) {
            return std::isfinite(value) && value >= low && value <= high;
        };
        // Both bounds are judged before either is replaced, and a setting counts once however many
        // were bad. With a range of 20 to 20000, a new setting's 0 and 0 become 20 and 20000 and
        // add 1; with a range of 0 to 1 they pass and stay 0 and 0.
        const bool minimum = inRange(setting.GetMin());
        const bool maximum = inRange(setting.GetMax());
        if (!minimum)
            setting.SetMin(info.GetMin());
        if (!maximum)
            setting.SetMax(info.GetMax());
        changed += minimum && maximum ? 0 : 1;
    }
    return changed;
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel

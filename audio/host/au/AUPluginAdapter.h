#pragma once

// Hosted Audio Units as plug-ins of the system: the units a component
// bundle declares, opening one by its description, and the adapter around
// an opened unit (description, audio processor, editor, factory presets,
// saved state).
//
// The state record:
//   "version"            1
//   "bypassed"           the processor's bypass
//   "auId.type", "auId.subType", "auId.manufacturer"
//   "chunk"              the unit's class info as a binary property list,
//                        absent when the unit gives none
// written in that order; writing reports whether every write succeeded.
// Reading applies the bypass, refuses a record of another unit, and hands
// the chunk to the unit's class info; it succeeds when the three ids,
// "bypassed" and "chunk" were there, or when the stream is incremental.
//
// CAUStateData keeps such a record while its unit is not loaded.
//
// Threads: loading, saving, restoring and presets on the thread that loads
// and saves hosted plug-ins; no locks.

#include "audio/dsp/FilterProductInfo.h"
#include "audio/host/HostedPrograms.h"
#include "audio/host/HostedStateRecord.h"
#include "audio/host/au/AUAudioProcessor.h"
#include "audio/plugin/AudioPlugin.h"
#include "audio/plugin/Preset.h"
#include "foundation/core/CharString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace AUHost {

// A component's identity: the first three fields of its description.
struct AUComponentId
{
    OSType type = 0;
    OSType subType = 0;
    OSType manufacturer = 0;

    bool operator==(const AUComponentId& other) const
    {
        return type == other.type && subType == other.subType && manufacturer == other.manufacturer;
    }
    bool operator!=(const AUComponentId& other) const { return !(*this == other); }
    bool IsEmpty() const { return type == 0 && subType == 0 && manufacturer == 0; }
};

// One unit of a bundle.
struct AUComponentEntry
{
    AUComponentId id;
    Core::CCharString name;
};
typedef std::vector<AUComponentEntry> CAUComponentEntries;

// "component", without the dot.
const char* GetAUFileExtension();
// The component folder under the Library of the standard folders
// (<Library>/Audio/Plug-Ins/Components); empty without a Library folder.
std::string GetAUDefaultFolder();

// The effects, music effects, generators, MIDI processors, instruments and
// panners a bundle declares, in its resource order, each with its display
// name (the text after the first ':' of the component's name, else the
// whole name, else the bundle's name, else the file name); none for a path
// that is no bundle.
CAUComponentEntries FindBundleComponents(const char* path);

// A new adapter over the unit (the caller's), or null: an empty id, no such
// component, or one that does not open.
class CAUPluginAdapter;
CAUPluginAdapter* CreateAUPluginAdapter(const AUComponentId& id);

// One factory preset.
class CAUPreset : public virtual Plugin::IPreset
{
public:
    CAUPreset() = default;
    CAUPreset(const CAUPreset& other) = default;
    CAUPreset& operator=(const CAUPreset& other) = default;
    ~CAUPreset() override = default;

    // The name the unit gives the preset's number now, else the last one
    // found.
    const char* GetName() const override;
    // Makes the preset the unit's present one; false without a unit or when
    // the unit refuses it.
    bool Load() override;

    void Set(AudioUnit unit, SInt32 number)
    {
        m_unit = unit;
        m_number = number;
    }
    SInt32 GetNumber() const { return m_number; }

private:
    SInt32 m_number = 0;
    AudioUnit m_unit = nullptr;
    mutable Core::CCharString m_name;
};

typedef PluginHost::THostedPrograms<CAUPreset> CAUPrograms;

class CAUPluginAdapter : public virtual Plugin::IAudioPlugin
{
public:
    static constexpr std::int32_t kStateVersion = 1;

    // Takes over the opened unit.
    CAUPluginAdapter(AudioUnit unit, const char* name, const char* vendor, const AUComponentId& id);
    CAUPluginAdapter(const CAUPluginAdapter&) = delete;
    CAUPluginAdapter& operator=(const CAUPluginAdapter&) = delete;
    // The editor, the presets, then the processor (which closes the unit).
    ~CAUPluginAdapter() override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_description; }
    Plugin::IAudioProcessor& GetAudioProcessor() override { return m_processor; }
    Plugin::IPluginEditor* GetEditor() override { return m_editor; }
    Containers::IVector<Plugin::IPreset>* GetPrograms() override { return &m_programs; }

    CAUAudioProcessor& GetProcessor() { return m_processor; }
    AudioUnit GetUnit() const { return m_unit; }
    const AUComponentId& GetId() const { return m_id; }
    std::int32_t GetReadVersion() const { return m_readVersion; }

private:
    DSP::CFilterProductInfo m_description;
    AudioUnit m_unit;
    AUComponentId m_id;
    CAUAudioProcessor m_processor;
    Plugin::IPluginEditor* m_editor;
    std::int32_t m_readVersion;
    CAUPrograms m_programs;
};

// A saved record kept while its unit is not loaded.
class CAUStateData : public PluginHost::CKeptStateRecord
{
public:
    CAUStateData()
        : CKeptStateRecord({"version", "bypassed", "auId.type", "auId.subType", "auId.manufacturer", "chunk"})
    {
    }

    // Copies the record's six keys; a key absent from a full stream is
    // removed. True when all six were there, else the stream's
    // IsIncremental.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
};

} // namespace AUHost
} // namespace Audio
} // namespace Tavrel

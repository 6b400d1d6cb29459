#pragma once

// A hosted VST plug-in as a plug-in of the system: it owns the open effect
// and the module reference it came from, describes the plug-in, owns its
// audio processor and (when the plug-in has one and the editor library is
// loaded) its editor, offers its programs as presets, and writes and reads
// the plug-in's saved state.
//
// The state record:
//   "version"        2
//   "bypassed"       the processor's bypass
//   "uniqueID"       the effect's unique id
//   "chunk"          plug-ins that keep their state in chunks: the bank
//                    chunk (effGetChunk, index 0)
//   "p0", "p1", ...  the others: every parameter's normalised value
//   "programNumber"  effGetProgram
//   "programName"    effGetProgramName
// written in that order. A plug-in that gives no chunk (a null buffer or
// no bytes) fails the save and writes no "chunk". Reading applies the bypass
// first, stops with a failure at a foreign unique id, then restores the
// chunk (a bank for version 2 and later, a program for version 1), the
// program (version 2 and later) and the parameters, in that order, so that
// a record's program change comes before its parameter values.
//
// CVSTStateData keeps such a record while its plug-in is not loaded, so
// that it survives unchanged.
//
// Construction and teardown run on the thread that loads plug-ins; the
// state is written and read on the thread that saves and restores the
// system's state, without a lock around the plug-in's calls.

#include "audio/dsp/FilterProductInfo.h"
#include "audio/host/HostedPrograms.h"
#include "audio/host/HostedStateRecord.h"
#include "audio/host/vst/VSTAudioProcessor.h"
#include "audio/host/vst/VSTEditor.h"
#include "audio/plugin/AudioPlugin.h"
#include "audio/plugin/Preset.h"
#include "foundation/system/Module.h"
#include "platform/vst/VSTInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tavrel {
namespace Audio {
namespace VSTHost {

// One program of the plug-in.
class CVSTPreset : public virtual Plugin::IPreset
{
public:
    static constexpr int kNameBytes = 96;

    CVSTPreset(AEffect* effect = nullptr, int index = 0);
    CVSTPreset(const CVSTPreset& other);
    CVSTPreset& operator=(const CVSTPreset& other);
    ~CVSTPreset() override = default;

    // The plug-in's name of the program, asked afresh on each call.
    const char* GetName() const override;
    // Selects the program; false for an index beyond the plug-in's programs.
    bool Load() override;

    int GetIndex() const { return m_index; }

private:
    int m_index;
    AEffect* m_effect;
    mutable char m_name[kNameBytes];
};

typedef PluginHost::THostedPrograms<CVSTPreset> CVSTPrograms;

class CVSTPluginAdapter : public virtual Plugin::IAudioPlugin
{
public:
    // The version every record is written with.
    static constexpr std::int32_t kStateVersion = 2;

    // Owns the effect and the module reference from here on. Opens the
    // effect; the host callback serves the plug-in fully once the
    // construction has made the processor (IsReady).
    CVSTPluginAdapter(AEffect* effect, System::BundleHandle bundle, const char* fallbackName);
    CVSTPluginAdapter(const CVSTPluginAdapter&) = delete;
    CVSTPluginAdapter& operator=(const CVSTPluginAdapter&) = delete;
    // Forgets the effect's owner, closes the editor, closes the effect and
    // releases the module reference; nothing calls into the plug-in after.
    ~CVSTPluginAdapter() override;

    // Whether the host callback may serve the effect that names `adapter`.
    static bool IsReady(const CVSTPluginAdapter* adapter);

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // True when the record was restored in full, else the stream's
    // IsIncremental.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
    Plugin::IAudioProcessor& GetAudioProcessor() override { return *m_processor; }
    Plugin::IPluginEditor* GetEditor() override { return m_editor.get(); }
    Containers::IVector<Plugin::IPreset>* GetPrograms() override { return &m_programs; }

    std::int32_t GetUniqueID() const { return m_effect->uniqueID; }
    CVSTAudioProcessor& GetProcessor() { return *m_processor; }
    IVSTEditor* GetVSTEditor() { return m_editor.get(); }
    AEffect* GetEffect() const { return m_effect; }
    std::int32_t GetStateVersion() const { return m_stateVersion; }

    // The framework's category for a plug-in category (and the synth flag).
    static int MapCategory(VstIntPtr category, bool isSynth);

private:
    std::atomic<bool> m_constructed;
    DSP::CFilterProductInfo m_productInfo;
    System::BundleHandle m_bundle;
    AEffect* m_effect;
    std::unique_ptr<CVSTAudioProcessor> m_processor;
    std::unique_ptr<IVSTEditor> m_editor;
    std::int32_t m_stateVersion;
    CVSTPrograms m_programs;
};

// A saved record kept while its plug-in is not loaded.
class CVSTStateData : public PluginHost::CKeptStateRecord
{
public:
    CVSTStateData()
        : CKeptStateRecord({"version", "bypassed", "uniqueID", "chunk", "programNumber", "programName"})
    {
    }

    // Copies the record's keys; a key absent from a full stream is removed.
    // True when "version", "bypassed", "uniqueID" (and, for version 2 and
    // later, "programNumber" and "programName") were there, else the
    // stream's IsIncremental.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
};

} // namespace VSTHost
} // namespace Audio
} // namespace Tavrel

#pragma once

// tavrel-host as a host of the plug-in built for the host plug-in library:
// the plug-in's shared object loaded through the bundle layer and reached
// only through its entry table (platform/rtas/PluginEntry.h).
//
//   tavrel-host plugin list SO
//   tavrel-host plugin controls SO [--type ID]
//   tavrel-host plugin render SO IN OUT [--type ID] [--automation-log FILE]
//               [render options: --set, --automate, --midi, --block, ...]
//   tavrel-host plugin editor SO --snapshot FILE.png    (RTASEditorCommandLine.h)
//
// The render drives the plug-in as the host does: it picks the effect type
// for the file's channels (with a side-chain input when a side-chain file is
// given) or the one --type names, announces the block size as the largest
// it will render, hands every change (starting values, automation, bypass)
// over as a control value, queues each block's MIDI, and after each block
// reads the automation log the plug-in wrote, answering each recorded value
// with its echo as a host whose controls follow the plug-in does. Parameter
// names and value texts are the product's own, read from a plug-in core of
// this build beside the loaded object; the controls of the loaded plug-in
// must match them.
//
// The automation log file has one line per entry: the first frame of the
// block, "touch", "value" or "release", the control number, the parameter
// name and, for a value, the control value and the parameter value, all
// separated by tabs.

#include "audio/dsp/Filter.h"
#include "audio/plugin/PackageInfo.h"
#include "foundation/system/ReplacingFile.h"
#include "platform/rtas/PluginEntry.h"
#include "tools/host/EffectHost.h"
#include "tools/host/PluginHost.h"
#include "tools/host/RTASPluginSession.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TavrelBundle;

namespace Tavrel {
namespace Tools {

// The loaded plug-in and its process group.
class CLoadedRTASPlugin
{
public:
    CLoadedRTASPlugin() = default;
    CLoadedRTASPlugin(const CLoadedRTASPlugin&) = delete;
    CLoadedRTASPlugin& operator=(const CLoadedRTASPlugin&) = delete;
    // Deletes the group and unloads the object.
    ~CLoadedRTASPlugin();

    // Loads the object, finds its entry table and builds the group. False
    // with a message for a file that cannot be loaded, has no entry table,
    // or a table of another version or size.
    bool Open(const std::string& path, std::string& error);
    const TavrelRTASEntryTable& GetTable() const { return *m_table; }
    TavrelRTASGroup* GetGroup() const { return m_group; }
    int GetEffectTypesCount() const;
    bool GetEffectType(int index, TavrelRTASEffectTypeInfo& info) const;
    // The effect type whose id is the four characters `id` (or, written as
    // a number, that number); -1 when there is none.
    int FindEffectType(const std::string& id) const;

private:
    TavrelBundle* m_bundle = nullptr;
    const TavrelRTASEntryTable* m_table = nullptr;
    TavrelRTASGroup* m_group = nullptr;
};

// A four-character code as text: the four characters in quotes when all are
// printable, else the number.
std::string FormatFourCharCode(std::uint32_t code);

// The listing of `plugin list`: the group, then one block per effect type.
std::string FormatEffectTypes(const CLoadedRTASPlugin& plugin);
// The listing of `plugin controls`: one line per control of an instance of
// effect type `typeIndex`, with its control number (from 1, as the host
// counts) and, for the first `inputsCount` controls, the index of the
// parameter as `params` and --set count it (from 0; "output" for the output
// controls after them). False with a message when no instance could be
// made.
bool FormatControls(const CLoadedRTASPlugin& plugin, int typeIndex, int inputsCount, std::string& listing,
                    std::string& error);

class CRTASPluginDriver : public CRenderDriver
{
public:
    CRTASPluginDriver() = default;
    CRTASPluginDriver(const CRTASPluginDriver&) = delete;
    CRTASPluginDriver& operator=(const CRTASPluginDriver&) = delete;
    ~CRTASPluginDriver() override;

    // Loads the plug-in and opens this build's plug-in core for the
    // product's parameter descriptions. `typeId` empty: chosen by channels.
    bool Open(const std::string& path, const std::string& typeId,
              const std::function<Audio::DSP::IFilter*()>& factory, const Audio::Plugin::IPackageInfo* package,
              std::string& error);
    // Entries of the automation log go to this file once the render
    // finished.
    void SetAutomationLogPath(const std::string& path) { m_logPath = path; }
    // The session beside the audio (RTASPluginSession.h): a chunk file
    // restored once the instance is made, the transport the host plays and
    // the file that gets the MIDI the plug-in sends.
    void SetChunkPath(const std::string& path) { m_chunkPath = path; }
    void SetTransport(const CHostTransport& transport)
    {
        m_transport = transport;
        m_hasTransport = true;
    }
    void SetMIDIOutPath(const std::string& path) { m_midiOutPath = path; }
    // A preset the instance starts on, handed over as its chunk (read as
    // render reads it: false with the same messages), and one the state is
    // saved into after the render, as render saves it (started now, so that
    // a path that cannot be written is found before the render).
    // RTASPluginSession.cpp.
    bool LoadPreset(const std::string& path, std::string& error);
    bool OpenSavePreset(const std::string& path, std::string& error);
    const CLoadedRTASPlugin& GetPlugin() const { return m_plugin; }
    // Null before Prepare.
    TavrelRTASInstance* GetInstance() const { return m_instance; }
    // Deletes the instance now (the plug-in stays loaded).
    void ReleaseInstance() { DestroyInstance(); }
    // What a host's main thread does while another thread renders the
    // blocks: takes the plug-in's automation log and answers it, so that
    // the host's controls follow the plug-in. Touches nothing that
    // ProcessBlock uses.
    void FollowPluginControls() { CollectAutomation(); }

    const IConstParamInfos& GetParamInfos() const override;
    bool Prepare(double sampleRate, int channels, bool sideChain, int maxBlockSize,
                 const std::vector<CParameterSetting>& initial, std::string& error) override;
    const CChannelLayout& GetLayout() const override { return m_layout; }
    std::int64_t GetTailLength() const override;
    void SetParameter(int index, double value) override;
    double GetParameter(int index) const override;
    void SetBlockMIDI(const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>* events) override
    {
        m_blockMIDI = events;
    }
    void SetBypass(bool bypass) override;
    void ProcessBlock(const float* const* input, const float* const* sideChain, float* const* output,
                      int frames) override;
    bool AfterBlock(std::int64_t start, int frames, std::string& error) override;
    bool FinishRender(CRenderResult& result, std::string& error) override;
    Audio::DSP::IFilter& GetEffect() const override;

    // The control value the host sends for parameter `index` at `value`.
    std::int32_t ToControlValue(int index, double value) const;
    double FromControlValue(int index, std::int32_t control) const;

private:
    void CollectAutomation();
    void DestroyInstance();
    // RTASPluginSession.cpp.
    bool RestoreChunk(std::string& error);
    bool SavePreset(std::string& error);
    void SendTransport();
    void CollectMIDIOut();
    bool WriteMIDIOut(std::string& error);

    CLoadedRTASPlugin m_plugin;
    CPluginInstance m_local;
    std::string m_typeId;
    std::string m_logPath;
    TavrelRTASInstance* m_instance = nullptr;
    CChannelLayout m_layout;
    int m_maxBlockSize = 0;
    int m_hostInputs = 0;
    int m_hostOutputs = 0;
    bool m_sideChain = false;
    std::vector<double> m_values;
    std::vector<std::vector<float>> m_inputBuffers;
    std::vector<std::vector<float>> m_outputBuffers;
    std::vector<float*> m_inputPointers;
    std::vector<float*> m_outputPointers;
    std::vector<TavrelRTASMIDIRecord> m_records;
    std::vector<TavrelRTASAutomationEntry> m_readBuffer;
    std::vector<TavrelRTASAutomationEntry> m_log;
    const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>* m_blockMIDI = nullptr;
    std::int32_t m_lastRender = 0;
    std::string m_chunkPath;
    CHostTransport m_transport;
    bool m_hasTransport = false;
    std::string m_midiOutPath;
    // The chunk of a preset (header, text, zero); empty: none.
    std::vector<unsigned char> m_presetChunk;
    std::unique_ptr<System::CReplacingFile> m_savePreset;
    std::vector<std::string> m_midiOut;
    double m_sampleRate = 0.0;
    std::int64_t m_framesRendered = 0;
    std::int64_t m_blockStart = 0;
};

// Whether the arguments (after the program name) are a `plugin` command.
bool IsRTASPluginCommand(const std::vector<std::string>& arguments);
std::string GetRTASPluginCommandUsage();
// Runs a `plugin` command; exit codes as RunCommandLine.
int RunRTASPluginCommand(const std::vector<std::string>& arguments,
                         const std::function<Audio::DSP::IFilter*()>& factory,
                         const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err);

} // namespace Tools
} // namespace Tavrel

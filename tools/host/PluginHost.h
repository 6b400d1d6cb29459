#pragma once

// The plug-in as tavrel-host sees it, and the render through it.
//
// A plug-in instance is what a host bridge opens: the product's definition
// around a new effect, a plug-in core over a configuration of this run (so
// that the folder options of every run count: the global settings and the
// plug-in's files are read from there), and the plug-in face over the core,
// whose audio processor carries the host-side parameters ("Bypass", then
// the effect's).
//
// CPluginHost drives that face as an audio host does: after the starting
// values are set on the host-side parameters, Init (without loading the
// defaults again) hands all of them to the effect, so the first block has no
// ramp; a change between blocks glides over the next block; the block's MIDI
// events go with it; output data is published when it is due.

#include "audio/plugin/AudioPluginFromCore.h"
#include "audio/plugin/FilePaths.h"
#include "audio/plugin/MIDILearner.h"
#include "audio/plugin/PluginConfig.h"
#include "foundation/core/Command.h"
#include "foundation/system/ReplacingFile.h"
#include "tools/host/EffectHost.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Tools {

class CPluginInstance
{
public:
    typedef Audio::Plugin::TAudioPluginConfig<Audio::Plugin::CAudioPluginDllFilePaths> CConfig;

    CPluginInstance() = default;
    CPluginInstance(const CPluginInstance&) = delete;
    CPluginInstance& operator=(const CPluginInstance&) = delete;
    // The plug-in goes first: its core refers to the configuration.
    ~CPluginInstance();

    // The product's definition around the effect the factory makes, with
    // `package` as its package description when given. False with a message
    // when no effect could be made.
    bool Open(const std::function<Audio::DSP::IFilter*()>& factory, const Audio::Plugin::IPackageInfo* package,
              std::string& error);

    Audio::Plugin::CAudioPluginFromCore& GetPlugin() const { return *m_plugin; }
    Audio::Plugin::CAudioPluginFromCore::CAudioProcessor& GetProcessor() const { return m_plugin->GetProcessor(); }
    Audio::Plugin::CAudioPluginInternalsBase& GetCore() const { return m_plugin->GetCore(); }
    CConfig& GetConfig() const { return *m_config; }

private:
    std::unique_ptr<CConfig> m_config;
    std::unique_ptr<Audio::Plugin::CAudioPluginFromCore> m_plugin;
};

// Writes the global settings' messages from number `from` on (what their
// load found wrong, what a save did about it) to `err`, one line each as
// "tavrel-host: error: ...", "warning:" or "note:"; the number of messages
// there are.
int PrintSettingsMessages(const Audio::Plugin::CAudioPluginDefaultSettings& settings, std::FILE* err, int from = 0);

// The names with those that several share numbered in order: "A", "B",
// "A" give "A #1", "B", "A #2". A numbered name may still meet a name of its
// own spelling; the names of the product's outputs never do.
std::vector<std::string> NumberSharedNames(const std::vector<std::string>& names);

// The core input parameter of that name ("Bypass" or an effect parameter),
// as FindParameter finds names; -1 when there is none.
int FindPluginParameter(const Audio::Plugin::CAudioPluginInternalsBase& core, const std::string& name);

class CPluginHost : public CRenderDriver
{
public:
    // Opens its own plug-in instance.
    CPluginHost();
    CPluginHost(const CPluginHost&) = delete;
    CPluginHost& operator=(const CPluginHost&) = delete;
    ~CPluginHost() override;

    bool Open(const std::function<Audio::DSP::IFilter*()>& factory, const Audio::Plugin::IPackageInfo* package,
              std::string& error);
    // From the next block on, one line per block that published output
    // data goes to the file: the block's first frame, then "NAME=VALUE" for
    // every output parameter and private output, tab-separated, names that
    // several share numbered (NumberSharedNames). The file appears once the
    // render finished.
    bool OpenOutputReport(const std::string& path, std::string& error);
    // The first control change that reaches the plug-in teaches input
    // parameter `name` its channel and controller (its setting follows MIDI
    // from now on); later ones are not learnt.
    bool LearnController(const std::string& name, std::string& error);
    // Loads a preset file into the plug-in before the render (so that it
    // does not start on the user's default preset): false with a
    // message saying why, and nothing changed, for a file that is not a
    // regular file, cannot be read, is not well-formed XML, nests too deep or
    // holds another document than a preset. The file is parsed once.
    bool LoadPreset(const std::string& path, std::string& error);
    // Once the render is done, the plug-in's state goes into this preset
    // file (written whole, then renamed into place), its program name as it
    // stands: a preset loaded and saved again gives the same text. The file
    // is started now, so that a path that cannot be written is found before
    // the render, not after it: false with a message then.
    bool OpenSavePreset(const std::string& path, std::string& error);

    const IConstParamInfos& GetParamInfos() const override;
    bool Prepare(double sampleRate, int channels, bool sideChain, int maxBlockSize,
                 const std::vector<CParameterSetting>& initial, std::string& error) override;
    const CChannelLayout& GetLayout() const override { return m_layout; }
    std::int64_t GetTailLength() const override;
    // The host-side parameter (through the processor's SetParamValue).
    void SetParameter(int index, double value) override;
    double GetParameter(int index) const override;
    void SetBlockMIDI(const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>* events) override
    {
        m_blockMIDI = events;
    }
    void SetBypass(bool bypass) override;
    void ProcessBlock(const float* const* input, const float* const* sideChain, float* const* output,
                      int frames) override;
    // Reads every published value, as a host's display would.
    void WhileProcessing() override;
    // Waits for a program change the block handed over, and notes one that
    // addressed no program or a preset that did not load.
    bool AfterBlock(std::int64_t start, int frames, std::string& error) override;
    bool FinishRender(CRenderResult& result, std::string& error) override;
    Audio::DSP::IFilter& GetEffect() const override;

    CPluginInstance& GetInstance() { return m_instance; }

private:
    void OnMessageReceived() { m_messagesReceived.fetch_add(1); }
    // The user preset the core started on by itself, or empty.
    std::string FindUserStartPreset() const;

    CPluginInstance m_instance;
    CChannelLayout m_layout;
    int m_maxBlockSize = 0;
    bool m_prepared = false;
    CBlockStaging m_staging;
    const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>* m_blockMIDI = nullptr;
    // The output report.
    std::unique_ptr<System::CReplacingFile> m_report;
    std::vector<std::string> m_reportNames;
    std::int64_t m_publicationsSeen = 0;
    // MIDI learn.
    std::unique_ptr<Audio::Plugin::CMIDILearner> m_learner;
    int m_learnIndex = -1;
    bool m_learned = false;
    std::atomic<int> m_messagesReceived{0};
    Core::TCommand<CPluginHost> m_receivedListener{this, &CPluginHost::OnMessageReceived};
    volatile double m_shown = 0.0;
    std::unique_ptr<System::CReplacingFile> m_savePreset;
    // Program changes: how many the core had applied when last looked at,
    // and what the render should say of them.
    std::int64_t m_programChangesSeen = 0;
    std::vector<std::string> m_notes;
    bool m_presetLoaded = false;
    std::string m_startPreset;
};

// The longest tavrel-host waits after a block for the plug-in to apply a
// program change that the block handed over.
const double kProgramChangeWaitSeconds = 10.0;

} // namespace Tools
} // namespace Tavrel

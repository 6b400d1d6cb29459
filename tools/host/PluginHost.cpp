/*
 * Drives a plug-in instance the way an audio host does, block by block, around an effect that a
 * factory makes. Open comes first, since nearly everything else reaches the core or the processor
 * through the instance it builds. Reports, controller learning and presets are set up next, then
 * Prepare hands over the starting values and notes the core's counters. After a block, AfterBlock
 * compares those counters again to notice program changes and published output data. FinishRender
 * commits the files that were started before the render, so a render that stops early never
 * commits them.
 */
#include "tools/host/PluginHost.h"

#include "audio/plugin/PluginModule.h"
#include "audio/plugin/Presets.h"
#include "foundation/utilities/MemMessageLog.h"
#include "serialization/XMLDataObject.h"
#include "tools/host/AudioFiles.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace Tavrel {
namespace Tools {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string NameOf(const DataModel::Objects::IConstParamInfo& info)
{
    // A null name becomes an empty one, because building a std::string from a null pointer is
    // undefined.
    return info.GetName() != nullptr ? info.GetName() : "";
}

} // namespace

// ---------------------------------------------------------------------------
// CPluginInstance

CPluginInstance::~CPluginInstance()
{
    // The explicit resets keep this order even if the two members are one day declared the other
    // way round.
    m_plugin.reset();
    m_config.reset();
}

bool CPluginInstance::Open(const std::function<Audio::DSP::IFilter*()>& factory,
                           const Audio::Plugin::IPackageInfo* package, std::string& error)
{
    Audio::Plugin::CAudioPluginDefinition definition;
    Audio::Plugin::FillDefinitionFromProduct(definition);
    // An empty factory counts as one that made no effect; calling an empty std::function would
    // throw instead.
    definition.filter = factory ? factory() : nullptr;
    if (definition.filter == nullptr)
    {
        // No plug-in is built on this path that could take the definition's gui over, so it is
        // deleted here.
        delete definition.gui;
        error = "the effect could not be created";
        return false;
    }
    // Without a package the description filled in above stays. This has to be settled before the
    // configuration is made, which is built from definition.packageInfo.
    if (package != nullptr)
        definition.packageInfo = package;
    // When an instance is opened again, the old plug-in must go before the old configuration is
    // replaced, because its core still refers to it.
    m_plugin.reset();
    m_config.reset(new CConfig(definition.packageInfo));
    Audio::Plugin::CAudioPluginInternalsBase* core =
        new Audio::Plugin::CAudioPluginInternalsBase(definition, *m_config);
    m_plugin.reset(new Audio::Plugin::CAudioPluginFromCore("", definition, core));
    return true;
}

std::vector<std::string> NumberSharedNames(const std::vector<std::string>& names)
{
    // Counting runs over the untouched input and only the copy is changed, so a suffix already
    // added cannot disturb later counts. The second count covers the names up to and including i:
    // for "Peak", "Gain", "Peak" it gives 1 at i = 0 and 2 at i = 2, while "Gain" occurs once and
    // stays bare.
    std::vector<std::string> unique = names;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const auto count = std::count(names.begin(), names.end(), names[i]);
        if (count > 1)
            unique[i] += " #" + std::to_string(std::count(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                          names[i]));
    }
    return unique;
}

int PrintSettingsMessages(const Audio::Plugin::CAudioPluginDefaultSettings& settings, std::FILE* err, int from)
{
    // The result is the total, not the number printed, so a caller can pass it as `from` next time
    // and see only what was added. With three messages and from = 2 the third is printed and 3
    // returned; a negative `from` counts as 0.
    CoreUtilities::CMemMessageLog log;
    settings.CopyLoadMessages(log);
    const std::vector<CoreUtilities::CMemMessageLog::CMessage>& messages = log.GetMessages();
    for (std::size_t i = from > 0 ? static_cast<std::size_t>(from) : 0; i < messages.size(); ++i)
    {
        const int type = messages[i].type;
        // A type that is neither error nor warning is shown as a note.
        const char* kind = type == Core::IMessageLog::kError     ? "error"
                           : type == Core::IMessageLog::kWarning ? "warning"
                                                                 : "note";
        std::fprintf(err, "tavrel-host: %s: %s\n", kind, messages[i].text.GetString());
    }
    return static_cast<int>(messages.size());
}

int FindPluginParameter(const Audio::Plugin::CAudioPluginInternalsBase& core, const std::string& name)
{
    // The index counts the core's input parameters, which is also how LearnController addresses
    // the controller settings.
    return FindParameter(core.GetInputParamInfos(), name);
}

// ---------------------------------------------------------------------------
// CPluginHost

CPluginHost::CPluginHost() = default;

CPluginHost::~CPluginHost()
{
    // The listener is a member declared after m_instance and so is destroyed before it. Without
    // the disconnect the core's event would still point at a listener that is gone. The learner
    // was built over the core's message and setting, so it too goes while the instance exists.
    if (m_learner)
        m_instance.GetCore().GetMIDIController().GetLastCCMessage().GetReceivedEvent().DisconnectAll(
            &m_receivedListener);
    m_learner.reset();
    if (m_prepared)
        m_instance.GetProcessor().Deactivate();
}

bool CPluginHost::Open(const std::function<Audio::DSP::IFilter*()>& factory,
                       const Audio::Plugin::IPackageInfo* package, std::string& error)
{
    return m_instance.Open(factory, package, error);
}

bool CPluginHost::OpenOutputReport(const std::string& path, std::string& error)
{
    // The file is held locally until it could be opened, so a failure leaves an earlier report in
    // place.
    std::unique_ptr<System::CReplacingFile> report(new System::CReplacingFile());
    if (!OpenOutputFile(*report, path, false, error))
        return false;
    m_report = std::move(report);
    // Data published before this point is thereby not taken for that of the next block.
    m_publicationsSeen = m_instance.GetProcessor().GetPublicationsCount();
    // The columns' names: the outputs' and the meters', a name that several
    // of them share numbered in order ("Peak(1) #2").
    Audio::Plugin::CAudioPluginInternalsBase& core = m_instance.GetCore();
    // Output parameters first, then the private outputs: AfterBlock writes its values in this same
    // order and takes the names by position, so the two must change together.
    m_reportNames.clear();
    for (int i = 0; i < core.GetOutputParamInfos().GetCount(); ++i)
        m_reportNames.push_back(NameOf(core.GetOutputParamInfos().GetItem(i)));
    for (int i = 0; i < core.GetPrivateOutputParams().GetCount(); ++i)
        m_reportNames.push_back(NameOf(core.GetPrivateOutputParams().GetItem(i).GetInfo()));
    m_reportNames = NumberSharedNames(m_reportNames);
    return true;
}

bool CPluginHost::LearnController(const std::string& name, std::string& error)
{
    Audio::Plugin::CAudioPluginInternalsBase& core = m_instance.GetCore();
    const int index = FindPluginParameter(core, name);
    if (index < 0)
    {
        error = "unknown parameter " + Quoted(name) + " (\"tavrel-host params\" lists them)";
        return false;
    }
    Audio::Plugin::CMIDIController& controller = core.GetMIDIController();
    Audio::Plugin::IMIDICCSetting& setting = controller.GetInputCCSettings().GetItem(index);
    // The setting is switched to control changes and enabled before the learner is attached to it.
    setting.SetType(Audio::Plugin::kMIDICCTypeControlChange);
    setting.SetMIDIEnabled(true);
    m_learnIndex = index;
    m_learner.reset(new Audio::Plugin::CMIDILearner(controller.GetLastCCMessage(), setting, true));
    // The listener only raises an atomic counter; ending the lesson is left to AfterBlock, once
    // the block is done.
    controller.GetLastCCMessage().GetReceivedEvent().Connect(m_receivedListener);
    return true;
}

bool CPluginHost::LoadPreset(const std::string& path, std::string& error)
{
    Core::CCharString refusal;
    if (!m_instance.GetCore().LoadPresetFile(path.c_str(), refusal))
    {
        // The core's refusal continues the sentence begun here, so it has to read on after the
        // path.
        error = "the preset " + Quoted(path) + " " + refusal.GetString();
        return false;
    }
    // Prepare looks at this flag and then names no user preset as the one the render started on.
    m_presetLoaded = true;
    return true;
}

bool CPluginHost::OpenSavePreset(const std::string& path, std::string& error)
{
    std::unique_ptr<System::CReplacingFile> file(new System::CReplacingFile());
    if (!OpenOutputFile(*file, path, false, error))
        return false;
    m_savePreset = std::move(file);
    return true;
}

const IConstParamInfos& CPluginHost::GetParamInfos() const { return m_instance.GetCore().GetInputParamInfos(); }

bool CPluginHost::Prepare(double sampleRate, int channels, bool sideChain, int maxBlockSize,
                          const std::vector<CParameterSetting>& initial, std::string& error)
{
    CChannelLayout layout;
    // The check runs before anything is changed, so a refused setup leaves an earlier preparation
    // working.
    if (!CheckPrepare(GetEffect(), sampleRate, channels, sideChain, maxBlockSize, layout, error))
        return false;
    Audio::Plugin::CAudioPluginFromCore::CAudioProcessor& processor = m_instance.GetProcessor();
    if (m_prepared)
        processor.Deactivate();
    m_prepared = false;
    m_layout = layout;
    m_maxBlockSize = maxBlockSize;

    // The starting values go to the host side first; Init hands every value
    // to the effect at once and does not load the defaults over them.
    for (const CParameterSetting& setting : initial)
        processor.SetParamValue(setting.index, setting.value);
    processor.Init(sampleRate, MakeInitSettings(layout, maxBlockSize));

    m_staging.Prepare(layout, maxBlockSize);
    // The counters are read after Init, so that what loading and starting published or applied is
    // not put down to the first block.
    m_publicationsSeen = processor.GetPublicationsCount();
    m_programChangesSeen = m_instance.GetCore().GetLastProgramChange().count;
    m_startPreset = m_presetLoaded ? std::string() : FindUserStartPreset();
    m_prepared = true;
    return true;
}

std::string CPluginHost::FindUserStartPreset() const
{
    Audio::Plugin::CAudioPluginInternalsBase& core = m_instance.GetCore();
    // The path comes back as an array this caller owns, hence the copy and the delete[], which
    // does nothing for a null pointer.
    char* current = core.GetCurrentPresetFilePath();
    const std::string path = current != nullptr ? current : "";
    delete[] current;
    const char* folder = m_instance.GetConfig().GetFilePaths().GetUserPresetsPath();
    const std::string users = folder != nullptr ? folder : "";
    // A plain prefix test: with the folder "/u/Presets/" the path "/u/Presets/A.preset" is
    // returned and "/lib/B.preset" gives an empty string. An empty folder is ruled out first, as
    // it would be a prefix of whatever path there is.
    return !users.empty() && path.compare(0, users.size(), users) == 0 ? path : std::string();
}

std::int64_t CPluginHost::GetTailLength() const
{
    const Audio::Plugin::IAudioProcessor& processor = m_instance.GetProcessor();
    const int tail = processor.GetTailSize();
    if (tail < 0)
        return -1;
    const int latency = processor.GetLatency();
    // The output comes late by the latency, so the tail ends that much later: a tail of 1000 with
    // a latency of 64 gives 1064. The sum is made in 64 bits so that a very long tail cannot
    // overflow; a negative tail was passed on as -1 above.
    return static_cast<std::int64_t>(tail) + (latency > 0 ? latency : 0);
}

void CPluginHost::SetParameter(int index, double value) { m_instance.GetProcessor().SetParamValue(index, value); }

double CPluginHost::GetParameter(int index) const
{
    const Audio::Plugin::IAudioProcessor::IParams& params = m_instance.GetProcessor().GetParams();
    if (index < 0 || index >= params.GetCount())
        return 0.0;
    return params.GetItem(index).GetValue();
}

void CPluginHost::SetBypass(bool bypass) { m_instance.GetProcessor().SetBypass(bypass); }

void CPluginHost::ProcessBlock(const float* const* input, const float* const* sideChain, float* const* output,
                               int frames)
{
    // A block that does not fit the preparation is ignored and `output` is left untouched.
    if (!m_prepared || frames < 1 || frames > m_maxBlockSize)
        return;
    Audio::DSP::CProcessingBlock block;
    m_staging.Stage(input, sideChain, frames, block);
    // The pointer keeps its value after the block, so a caller with no events for the next one has
    // to set it to null.
    block.midiInput = m_blockMIDI;
    m_instance.GetProcessor().Process(block);
    m_staging.CopyOut(output, frames);
}

void CPluginHost::WhileProcessing()
{
    double sum = 0.0;
    const Audio::Plugin::IAudioProcessor::IParams& params = m_instance.GetProcessor().GetParams();
    for (int i = 0; i < params.GetCount(); ++i)
        sum += params.GetItem(i).GetValue();
    Audio::Plugin::CAudioPluginInternalsBase::CPrivateOutputParams& meters =
        m_instance.GetCore().GetPrivateOutputParams();
    for (int i = 0; i < meters.GetCount(); ++i)
        sum += meters.GetItem(i).GetValue();
    // The sum means nothing in itself. Storing it in a volatile member keeps the compiler from
    // dropping the reads.
    m_shown = sum;
}

bool CPluginHost::AfterBlock(std::int64_t start, int, std::string& error)
{
    Audio::Plugin::CAudioPluginFromCore::CAudioProcessor& processor = m_instance.GetProcessor();
    if (m_learner && m_learner->IsEnabled() && m_messagesReceived.load() > 0)
    {
        // One lesson: the block's last control change was learnt.
        m_learner->SetEnabled(false);
        m_learned = true;
    }
    // A program change the block handed over is applied by the core's own
    // thread; the next block waits for it, so that a render does not depend
    // on timing.
    Audio::Plugin::CAudioPluginInternalsBase& changing = m_instance.GetCore();
    if (changing.IsProgramChangePending())
    {
        // The steady clock is not moved by changes of the system time. The cast is needed because
        // a duration in floating-point seconds does not convert implicitly to the clock's own
        // duration.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(kProgramChangeWaitSeconds));
        while (changing.IsProgramChangePending())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                error = "the plug-in did not apply a program change";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    const Audio::Plugin::CAudioPluginInternalsBase::CProgramChangeOutcome change = changing.GetLastProgramChange();
    // Only the latest outcome is looked at, so several changes within one block give at most one
    // note. An index below 0 means no program was addressed, a preset that failed to load has its
    // own note, and a change that worked is not mentioned.
    if (change.count != m_programChangesSeen)
    {
        m_programChangesSeen = change.count;
        const std::string what = "the program change at frame " + std::to_string(start) + " (bank " +
                                 std::to_string(change.bank) + ", program " + std::to_string(change.program) + ")";
        if (change.index < 0)
            m_notes.push_back(what + " addresses no program (\"tavrel-host programs\" lists them); nothing changed");
        else if (!change.loaded)
            m_notes.push_back(what + " addresses the preset " + Quoted(change.name) +
                              ", which cannot be read; it was skipped");
    }
    const std::int64_t publications = processor.GetPublicationsCount();
    if (!m_report || publications == m_publicationsSeen)
        return true;
    // Several publications during one block still make a single line, with the values as they
    // stand now.
    m_publicationsSeen = publications;

    std::string line = std::to_string(start);
    Audio::Plugin::CAudioPluginInternalsBase& core = m_instance.GetCore();
    const IConstParamInfos& outputs = core.GetOutputParamInfos();
    const Audio::Plugin::IAudioProcessor::IParams& params = processor.GetParams();
    // The processor's parameters hold the inputs first and the outputs behind them: with 12
    // inputs, output 0 is item 12. `column` runs on through both loops to stay in step with
    // m_reportNames.
    const int first = core.GetInputParamInfos().GetCount();
    std::size_t column = 0;
    for (int i = 0; i < outputs.GetCount() && first + i < params.GetCount(); ++i)
        line += "\t" + m_reportNames[column++] + "=" + FormatNumber(params.GetItem(first + i).GetValue());
    Audio::Plugin::CAudioPluginInternalsBase::CPrivateOutputParams& meters = core.GetPrivateOutputParams();
    for (int i = 0; i < meters.GetCount(); ++i)
        line += "\t" + m_reportNames[column++] + "=" + FormatNumber(meters.GetItem(i).GetValue());
    line += "\n";
    if (!m_report->Write(line.data(), line.size()))
    {
        error = "cannot write the output report " + Quoted(m_report->GetPath());
        return false;
    }
    return true;
}

bool CPluginHost::FinishRender(CRenderResult& result, std::string& error)
{
    result.notes.insert(result.notes.end(), m_notes.begin(), m_notes.end());
    result.startPreset = m_startPreset;
    if (m_learned && m_learnIndex >= 0)
    {
        const Audio::Plugin::IMIDICCSetting& setting =
            m_instance.GetCore().GetMIDIController().GetInputCCSettings().GetItem(m_learnIndex);
        result.learned = true;
        result.learnedChannel = setting.GetChannel();
        result.learnedNumber = setting.GetNumber();
    }
    // The report is committed before the preset is written, so a report that fails ends the render
    // without a saved preset.
    if (m_report && !m_report->Commit(error))
        return false;
    if (m_savePreset)
    {
        // The state is taken only now, and so includes what the render itself changed, such as a
        // program change. The commit follows once the whole document was written.
        Serialization::CXmlDataObject xml(Audio::Plugin::kPresetRootElement, Serialization::kXmlModeAttributes);
        if (!m_instance.GetCore().SerializeState(xml) || !xml.SaveToFile(*m_savePreset))
        {
            error = "cannot write the preset " + Quoted(m_savePreset->GetPath());
            return false;
        }
        if (!m_savePreset->Commit(error))
            return false;
    }
    return true;
}

Audio::DSP::IFilter& CPluginHost::GetEffect() const { return *m_instance.GetCore().GetFilter(); }

} // namespace Tools
} // namespace Tavrel

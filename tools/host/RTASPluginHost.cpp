/*
 * Loads a plug-in bundle, calls it through the function table it exports, and runs the `plugin`
 * commands on top of that. CLoadedRTASPlugin holds the bundle and its process group;
 * CRTASPluginDriver makes one instance from them and renders through it. Beside it the driver
 * keeps a local instance of the product, which supplies parameter descriptions, value scales and
 * the tail. Parameters count from 0 here, the plug-in's controls from 1, and values cross over as
 * 32-bit integers. Prepare has to succeed before ProcessBlock does anything, and AfterBlock then
 * picks up what the block left behind.
 */
#include "tools/host/RTASPluginHost.h"

#include "audio/plugin/ValueConversions.h"
#include "foundation/system/ReplacingFile.h"
#include "platform/bundle/Bundle.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/CommandLine.h"
#include "tools/host/GUIModule.h"
#include "tools/host/RTASEditorCommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace Tavrel {
namespace Tools {

namespace {

const char* const kProgram = "tavrel-host";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The library's control value of a travel from 0 to 1.
std::int32_t TravelToControl(double t)
{
    // The negated comparison also catches a NaN and makes it 0; t < 0.0 would let it through to
    // the cast below, where it is undefined.
    if (!(t > 0.0))
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;
    // Spreads the travel over the whole signed 32-bit range: 0 gives -2147483648, 0.5 gives 0 and
    // 1 gives 2147483647. Adding 0.5 before floor rounds to the nearest step for negative results
    // too, where a bare cast would cut towards zero.
    return static_cast<std::int32_t>(std::floor(4294967295.0 * t - 2147483648.0 + 0.5));
}

double ControlToTravel(std::int32_t control)
{
    // The inverse of TravelToControl. The control is widened first, since adding 2147483648 would
    // overflow 32 bits. Both ends come back exactly as 0 and 1; values in between come back to
    // within one step.
    return static_cast<double>(static_cast<std::int64_t>(control) + 2147483648LL) / 4294967295.0;
}

std::string JoinLines(const char* names, const char* separator)
{
    // The names arrive as one text with a line each. "Gain\nGn" joined with " | " gives "Gain |
    // Gn", and a null pointer gives an empty text.
    std::string text(names != nullptr ? names : "");
    std::string joined;
    for (char c : text)
    {
        if (c == '\n')
            joined += separator;
        else
            joined += c;
    }
    return joined;
}

std::string ControlName(const TavrelRTASEntryTable& table, const TavrelRTASInstance* instance, int control,
                        int length)
{
    // One byte more than the length the plug-in is told, all zero, so a name that uses the full
    // length still ends properly. A control whose name cannot be had gives an empty string, which
    // leaves its column in the listing.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    if (table.GetControlName(instance, control, length, buffer.data()) != kTavrelRTASNoError)
        return std::string();
    return std::string(buffer.data());
}

const char* AutomationKindName(std::int32_t kind)
{
    switch (kind)
    {
    case kTavrelRTASAutomationTouch:
        return "touch";
    case kTavrelRTASAutomationValue:
        return "value";
    case kTavrelRTASAutomationRelease:
        return "release";
    default:
        return "unknown";
    }
}

} // namespace

std::string FormatFourCharCode(std::uint32_t code)
{
    char text[5];
    bool printable = true;
    for (int i = 0; i < 4; ++i)
    {
        // The highest byte comes first: 0x41424344 reads as 'ABCD'. One byte outside 0x20 to 0x7e
        // is enough for the whole code to be given as a decimal number instead, so 1 becomes "1".
        const unsigned char c = static_cast<unsigned char>((code >> (24 - 8 * i)) & 0xffu);
        printable = printable && c >= 0x20 && c < 0x7f;
        text[i] = static_cast<char>(c);
    }
    text[4] = '\0';
    if (printable)
        return std::string("'") + text + "'";
    return std::to_string(code);
}

// ---------------------------------------------------------------------------
// CLoadedRTASPlugin

CLoadedRTASPlugin::~CLoadedRTASPlugin()
{
    // The group is deleted through a function that lives in the bundle's code, so it must go
    // before the bundle is released.
    if (m_group != nullptr)
        m_table->DeleteGroup(m_group);
    TavrelBundleRelease(m_bundle);
}

bool CLoadedRTASPlugin::Open(const std::string& path, std::string& error)
{
    m_bundle = TavrelBundleCreate(path.c_str());
    if (m_bundle == nullptr)
    {
        error = "the plug-in " + Quoted(path) + " cannot be loaded: there is no such file or folder";
        return false;
    }
    if (!TavrelBundleLoadExecutable(m_bundle))
    {
        // Asked twice: without a buffer for the length of the message, then for its text. The
        // extra character holds the terminator, and the resize to the returned length drops it
        // again.
        std::string reason(TavrelBundleCopyLoadError(m_bundle, nullptr, 0) + 1, '\0');
        reason.resize(TavrelBundleCopyLoadError(m_bundle, &reason[0], reason.size()));
        error = "the plug-in " + Quoted(path) + " cannot be loaded: " + reason;
        return false;
    }
    m_table = static_cast<const TavrelRTASEntryTable*>(
        TavrelBundleGetFunctionPointerForName(m_bundle, TAVREL_RTAS_ENTRY_SYMBOL));
    if (m_table == nullptr)
    {
        error = Quoted(path) + " has no plug-in entry table";
        return false;
    }
    // Both are checked before a function of the table is called. With another layout the pointers
    // would be read from the wrong places.
    if (m_table->version != TAVREL_RTAS_ENTRY_VERSION ||
        m_table->size != static_cast<std::int32_t>(sizeof(TavrelRTASEntryTable)))
    {
        error = "the plug-in entry table of " + Quoted(path) + " has another version";
        // A table that did not pass is forgotten, so that nothing can call through it later.
        m_table = nullptr;
        return false;
    }
    m_group = m_table->CreateGroup();
    if (m_group == nullptr)
    {
        error = "the plug-in " + Quoted(path) + " could not build its process group";
        return false;
    }
    return true;
}

int CLoadedRTASPlugin::GetEffectTypesCount() const
{
    TavrelRTASGroupInfo info;
    // A group that cannot be read counts as having no types, so loops over the types simply do not
    // run.
    if (m_table->GetGroupInfo(m_group, &info) != kTavrelRTASNoError)
        return 0;
    return info.effectTypesCount;
}

bool CLoadedRTASPlugin::GetEffectType(int index, TavrelRTASEffectTypeInfo& info) const
{
    return m_table->GetEffectTypeInfo(m_group, index, &info) == kTavrelRTASNoError;
}

int CLoadedRTASPlugin::FindEffectType(const std::string& id) const
{
    for (int i = 0; i < GetEffectTypesCount(); ++i)
    {
        TavrelRTASEffectTypeInfo info;
        if (!GetEffectType(i, info))
            continue;
        const std::string code = FormatFourCharCode(info.typeId);
        // Three spellings are taken: the code as listings print it, the same without its quotes,
        // and the plain number. For 0x41424344 these are 'ABCD', ABCD and 1094861636. The first
        // type that matches wins, and one whose description cannot be read is passed over.
        if (code == id || code == "'" + id + "'" || std::to_string(info.typeId) == id)
            return i;
    }
    return -1;
}

std::string FormatEffectTypes(const CLoadedRTASPlugin& plugin)
{
    const TavrelRTASEntryTable& table = plugin.GetTable();
    TavrelRTASGroupInfo group;
    table.GetGroupInfo(plugin.GetGroup(), &group);
    std::string text;
    text += "manufacturer\t" + std::string(group.manufacturerName) + "\t" + FormatFourCharCode(group.manufacturerId) +
            "\n";
    text += "names\t" + JoinLines(group.names, " | ") + "\n";
    text += "version\t" + std::to_string(group.version) + "\n";
    text += "effect types\t" + std::to_string(group.effectTypesCount) + "\n";
    for (int i = 0; i < group.effectTypesCount; ++i)
    {
        TavrelRTASEffectTypeInfo type;
        // An unreadable type is left out but keeps its number, so the others are still listed
        // under their real index.
        if (!plugin.GetEffectType(i, type))
            continue;
        bool sideChain = false;
        std::string options;
        for (int o = 0; o < type.optionsCount; ++o)
        {
            options += (o > 0 ? "," : "") + std::to_string(type.options[o]);
            // An entry of 5 among the options is how a side-chain input is recognised;
            // CRTASPluginDriver::Prepare uses the same test to choose a type.
            sideChain = sideChain || type.options[o] == 5;
        }
        text += "type " + std::to_string(i) + "\t" + FormatFourCharCode(type.typeId) + "\tproduct " +
                FormatFourCharCode(type.productCode) + "\tcategory " + std::to_string(type.category) + "\n";
        text += "  inputs\t" + std::to_string(type.inputChannels) + " (stem " + std::to_string(type.inputStemFormat) +
                ")" + (sideChain ? " + side chain" : "") + "\n";
        text += "  outputs\t" + std::to_string(type.outputChannels) + " (stem " +
                std::to_string(type.outputStemFormat) + ")\n";
        text += "  options\t" + options + "\n";
        text += "  query 32\t" + std::to_string(type.query32) + "\n";
        text += "  names\t" + JoinLines(type.names, " | ") + "\n";
    }
    return text;
}

bool FormatControls(const CLoadedRTASPlugin& plugin, int typeIndex, int inputsCount, std::string& listing,
                    std::string& error)
{
    const TavrelRTASEntryTable& table = plugin.GetTable();
    // The controls can only be asked of an instance, so one is made just for the listing. Nothing
    // between here and DeleteInstance returns early, and a new exit in between would have to
    // delete it too.
    const TavrelRTASInstanceSetup setup = {44100, 512, 0};
    TavrelRTASInstance* instance = table.CreateInstance(plugin.GetGroup(), typeIndex, &setup);
    if (instance == nullptr)
    {
        error = "the plug-in could not make an instance of effect type " + std::to_string(typeIndex);
        return false;
    }
    // The host's control numbers count from 1; beside them the index that
    // params, --set and the presets give the parameter, from 0.
    listing = "control\tparameter\tid\tname\tshort names\tsteps\tcontinuous\n";
    const int count = table.GetControlsCount(instance);
    for (int control = 1; control <= count; ++control)
    {
        TavrelRTASControlInfo info;
        if (table.GetControlInfo(instance, control, &info) != kTavrelRTASNoError)
            continue;
        // Controls up to inputsCount are the input parameters, the rest are outputs. With 10
        // inputs control 1 is parameter 0, control 10 is parameter 9 and control 11 is listed as
        // "output".
        const std::string parameter = control <= inputsCount ? std::to_string(control - 1) : "output";
        // The name is asked for at 31 characters and then at 12, 8 and 4, which shows how the
        // plug-in shortens it for narrower displays.
        listing += std::to_string(control) + "\t" + parameter + "\t" + FormatFourCharCode(info.id) + "\t" +
                   ControlName(table, instance, control, 31) + "\t" + ControlName(table, instance, control, 12) + "/" +
                   ControlName(table, instance, control, 8) + "/" + ControlName(table, instance, control, 4) + "\t" +
                   std::to_string(info.steps) + "\t" + (info.continuous != 0 ? "yes" : "no") + "\n";
    }
    table.DeleteInstance(instance);
    return true;
}

// ---------------------------------------------------------------------------
// CRTASPluginDriver

CRTASPluginDriver::~CRTASPluginDriver() { DestroyInstance(); }

void CRTASPluginDriver::DestroyInstance()
{
    // The pointer is cleared afterwards, so a second call does nothing. The destructor calls this
    // while m_plugin still exists, since the instance belongs to that plug-in's group.
    if (m_instance != nullptr)
        m_plugin.GetTable().DeleteInstance(m_instance);
    m_instance = nullptr;
}

bool CRTASPluginDriver::Open(const std::string& path, const std::string& typeId,
                             const std::function<Audio::DSP::IFilter*()>& factory,
                             const Audio::Plugin::IPackageInfo* package, std::string& error)
{
    m_typeId = typeId;
    if (!m_plugin.Open(path, error))
        return false;
    // Checked already here, so that a mistyped type is reported before a render is prepared.
    if (!typeId.empty() && m_plugin.FindEffectType(typeId) < 0)
    {
        error = "the plug-in has no effect type " + Quoted(typeId);
        return false;
    }
    if (!m_local.Open(factory, package, error))
        return false;
    // One value for each input parameter of the product, starting on the defaults. The
    // descriptions come from m_local, so it has to be open by now; the size of m_values is later
    // the bound for parameter indexes.
    m_values.clear();
    const IConstParamInfos& infos = GetParamInfos();
    for (int i = 0; i < infos.GetCount(); ++i)
        m_values.push_back(infos.GetItem(i).GetDefault());
    return true;
}

const IConstParamInfos& CRTASPluginDriver::GetParamInfos() const { return m_local.GetCore().GetInputParamInfos(); }

Audio::DSP::IFilter& CRTASPluginDriver::GetEffect() const { return *m_local.GetCore().GetFilter(); }

std::int32_t CRTASPluginDriver::ToControlValue(int index, double value) const
{
    const Audio::Plugin::IMIDICCSettings& settings = m_local.GetCore().GetMIDIController().GetInputCCSettings();
    const DataModel::Objects::IConstParamInfo& info = GetParamInfos().GetItem(index);
    // A parameter without a controller setting is scaled linearly: in a range from -60 to 0 the
    // value -15 has the travel 45 / 60 = 0.75. A range of no width gives 0 rather than a division
    // by zero.
    if (index >= settings.GetCount())
        return TravelToControl(info.GetMax() != info.GetMin() ? (value - info.GetMin()) / (info.GetMax() - info.GetMin())
                                                              : 0.0);
    return TravelToControl(Audio::Plugin::ParamValueToControl(info, settings.GetItem(index), value));
}

double CRTASPluginDriver::FromControlValue(int index, std::int32_t control) const
{
    const Audio::Plugin::IMIDICCSettings& settings = m_local.GetCore().GetMIDIController().GetInputCCSettings();
    const DataModel::Objects::IConstParamInfo& info = GetParamInfos().GetItem(index);
    const double t = ControlToTravel(control);
    // The scale is chosen by the same test as in ToControlValue, and has to be, so that a value is
    // read back on the scale it was sent on.
    if (index >= settings.GetCount())
        return info.GetMin() + (info.GetMax() - info.GetMin()) * t;
    return Audio::Plugin::ControlToParamValue(info, settings.GetItem(index), t);
}

bool CRTASPluginDriver::Prepare(double sampleRate, int channels, bool sideChain, int maxBlockSize,
                                const std::vector<CParameterSetting>& initial, std::string& error)
{
    const TavrelRTASEntryTable& table = m_plugin.GetTable();
    CChannelLayout layout;
    if (!CheckPrepare(GetEffect(), sampleRate, channels, sideChain, maxBlockSize, layout, error))
        return false;
    // The instance setup takes the rate as an integer. A rate of 44100.5 would become 44100
    // without a word and the render would run at another rate than asked, so it is refused.
    const int rate = static_cast<int>(sampleRate);
    if (static_cast<double>(rate) != sampleRate)
    {
        error = "the plug-in takes whole-number sample rates only";
        return false;
    }

    // The effect type: the one asked for, else the one for the channels,
    // with a side-chain input exactly when a side-chain signal is given
    // (or, without one, any).
    int typeIndex = m_typeId.empty() ? -1 : m_plugin.FindEffectType(m_typeId);
    if (typeIndex < 0)
    {
        int fallback = -1;
        for (int i = 0; i < m_plugin.GetEffectTypesCount() && typeIndex < 0; ++i)
        {
            TavrelRTASEffectTypeInfo info;
            if (!m_plugin.GetEffectType(i, info) || info.inputChannels != channels || info.outputChannels != channels)
                continue;
            const bool hasSideChain = std::find(info.options, info.options + info.optionsCount, 5) !=
                                      info.options + info.optionsCount;
            // The first exact match ends the loop. A type with a side-chain input is remembered
            // only when no side-chain signal is given, and used if no exact match turns up. The
            // other way round there is no fallback: a given signal never goes to a type that
            // cannot take it.
            if (hasSideChain == sideChain)
                typeIndex = i;
            else if (!sideChain && fallback < 0)
                fallback = i;
        }
        if (typeIndex < 0)
            typeIndex = fallback;
        if (typeIndex < 0)
        {
            error = "the plug-in has no effect type for " + std::to_string(channels) + " channels" +
                    (sideChain ? " with a side-chain input" : "");
            return false;
        }
    }
    TavrelRTASEffectTypeInfo type;
    m_plugin.GetEffectType(typeIndex, type);
    const bool typeSideChain =
        std::find(type.options, type.options + type.optionsCount, 5) != type.options + type.optionsCount;
    // This and the next check matter for a type that was asked for by name; one chosen by the loop
    // above already fits. A type with a side-chain input is accepted without a signal for it.
    if (type.inputChannels != channels || type.outputChannels != channels)
    {
        error = "effect type " + FormatFourCharCode(type.typeId) + " is not for " + std::to_string(channels) +
                " channels";
        return false;
    }
    if (sideChain && !typeSideChain)
    {
        error = "effect type " + FormatFourCharCode(type.typeId) + " has no side-chain input";
        return false;
    }

    // The old instance goes only after the setup was accepted. If no new one can be made,
    // m_instance stays null and ProcessBlock and SetParameter do nothing.
    DestroyInstance();
    const TavrelRTASInstanceSetup setup = {rate, maxBlockSize, 1};
    m_instance = table.CreateInstance(m_plugin.GetGroup(), typeIndex, &setup);
    if (m_instance == nullptr)
    {
        error = "the plug-in could not make an instance of effect type " + FormatFourCharCode(type.typeId);
        return false;
    }
    m_sampleRate = sampleRate;
    m_framesRendered = 0;
    m_midiOut.clear();
    const int inputsCount = GetParamInfos().GetCount();
    const int outputsCount = m_local.GetCore().GetOutputParamInfos().GetCount();
    // A control's number is worked out from the local product's parameter index, inputs first and
    // outputs after them. With another count the numbers would reach the wrong controls.
    if (table.GetControlsCount(m_instance) != inputsCount + outputsCount)
    {
        error = "the plug-in's controls are not those of this product";
        return false;
    }
    table.GetInstanceChannels(m_instance, &m_hostInputs, &m_hostOutputs);
    m_sideChain = sideChain;
    // The side chain is the input right after the main ones. With two main inputs it is number 3
    // for the plug-in and index 2 among the buffers below.
    if (sideChain)
        table.SetSideChainInput(m_instance, m_hostInputs + 1);
    m_layout = layout;
    m_maxBlockSize = maxBlockSize;

    // Values left over from an earlier preparation are dropped, since the new instance does not
    // know them.
    for (int i = 0; i < inputsCount; ++i)
        m_values[static_cast<std::size_t>(i)] = GetParamInfos().GetItem(i).GetDefault();
    // Room for the automation log before anything records into it: what a
    // restored chunk recorded is read (and echoed) before the values set
    // over it, never after them.
    m_records.reserve(4096);
    // CollectAutomation passes this buffer's size to the plug-in, so it needs its room before the
    // first call.
    m_readBuffer.resize(256);
    // A chunk first, as a session restores, then the values set over it.
    if (!RestoreChunk(error))
        return false;
    // Brings the restored values into m_values, so that parameters not set below are reported as
    // the chunk left them.
    CollectAutomation();
    for (const CParameterSetting& setting : initial)
        SetParameter(setting.index, setting.value);
    if (!initial.empty() || !m_chunkPath.empty() || !m_presetChunk.empty())
    {
        // A restart at the rate hands the starting values to the effect
        // at once, as a restored session starts on them, instead of
        // gliding to them over the first block.
        table.SetSampleRate(m_instance, rate == 1 ? 2 : rate - 1);
        table.SetSampleRate(m_instance, rate);
    }
    // Reads what setting the values recorded, so that the first AfterBlock starts from an empty
    // record.
    CollectAutomation();

    // The local processor only answers the tail for this setup.
    m_local.GetProcessor().Init(sampleRate, MakeInitSettings(layout, maxBlockSize));

    const int inputs = m_hostInputs + (sideChain ? 1 : 0);
    m_inputBuffers.assign(static_cast<std::size_t>(inputs), std::vector<float>(maxBlockSize, 0.0f));
    m_outputBuffers.assign(static_cast<std::size_t>(m_hostOutputs), std::vector<float>(maxBlockSize, 0.0f));
    // The pointers are taken once the buffers have their final size. They stay valid because
    // ProcessBlock only writes into the buffers; a new size means rebuilding both lists, as
    // happens here.
    m_inputPointers.clear();
    m_outputPointers.clear();
    for (std::vector<float>& buffer : m_inputBuffers)
        m_inputPointers.push_back(buffer.data());
    for (std::vector<float>& buffer : m_outputBuffers)
        m_outputPointers.push_back(buffer.data());
    return true;
}

std::int64_t CRTASPluginDriver::GetTailLength() const
{
    const int tail = m_local.GetProcessor().GetTailSize();
    if (tail < 0)
        return -1;
    // The latency is the loaded instance's own, while the tail comes from the local processor. It
    // starts at 0, so without an instance nothing is added; a negative tail was passed on as -1.
    std::int32_t latency = 0;
    if (m_instance != nullptr)
        m_plugin.GetTable().GetLatency(m_instance, &latency);
    return static_cast<std::int64_t>(tail) + (latency > 0 ? latency : 0);
}

void CRTASPluginDriver::SetParameter(int index, double value)
{
    if (index < 0 || index >= static_cast<int>(m_values.size()) || m_instance == nullptr)
        return;
    const DataModel::Objects::IConstParamInfo& info = GetParamInfos().GetItem(index);
    // The value is clamped before it is stored, so GetParameter answers what was really sent: 12
    // in a range up to 10 is kept as 10. An index out of range, or a call before there is an
    // instance, is ignored.
    value = std::min(std::max(value, info.GetMin()), info.GetMax());
    m_values[static_cast<std::size_t>(index)] = value;
    // The plug-in counts its controls from 1, so parameter 3 is control 4.
    m_plugin.GetTable().SetControlValue(m_instance, index + 1, ToControlValue(index, value));
}

double CRTASPluginDriver::GetParameter(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_values.size()))
        return 0.0;
    return m_values[static_cast<std::size_t>(index)];
}

// Bypass is the first input parameter of the core, so it travels as an ordinary control value.
void CRTASPluginDriver::SetBypass(bool bypass) { SetParameter(0, bypass ? 1.0 : 0.0); }

void CRTASPluginDriver::ProcessBlock(const float* const* input, const float* const* sideChain, float* const* output,
                                     int frames)
{
    const TavrelRTASEntryTable& table = m_plugin.GetTable();
    if (m_instance == nullptr || frames < 1 || frames > m_maxBlockSize)
        return;
    // Clearing keeps the room reserved in Prepare, so a block with a usual number of events needs
    // no allocation here.
    m_records.clear();
    if (m_blockMIDI != nullptr)
    {
        for (int i = 0; i < m_blockMIDI->GetCount(); ++i)
        {
            const Audio::MIDI::IConstMIDIEvent& event = m_blockMIDI->GetItem(i);
            TavrelRTASMIDIRecord record;
            // Zeroed first, so that the data bytes a short event does not fill, and the fields not
            // set here, have a defined value.
            std::memset(&record, 0, sizeof(record));
            const double time = event.GetTime();
            // Fractions of a frame are cut off, so 12.7 becomes 12. A negative time becomes 0,
            // because converting a negative double to an unsigned integer is undefined.
            record.time = time > 0.0 ? static_cast<std::uint32_t>(time) : 0u;
            record.length = event.GetLength();
            const std::uint8_t* data = event.GetData();
            // The record has room for four bytes. A longer event keeps its full length in the
            // record but only its first four bytes of data.
            for (int b = 0; b < 4 && data != nullptr && b < event.GetLength(); ++b)
                record.data[b] = data[b];
            m_records.push_back(record);
        }
        // The events belong to this block alone; without this they would be sent again with the
        // next one.
        m_blockMIDI = nullptr;
    }
    // Queued ahead of Render, so that the plug-in has the events when it renders the block they
    // belong to.
    if (!m_records.empty())
        table.QueueMIDI(m_instance, m_records.data(), static_cast<std::int32_t>(m_records.size()));

    const int channels = m_layout.channels;
    for (int c = 0; c < m_hostInputs; ++c)
    {
        float* buffer = m_inputPointers[static_cast<std::size_t>(c)];
        // The instance may have more inputs than the render has channels. The extra ones get
        // silence, since their buffers would otherwise still hold old samples.
        if (c < channels)
            std::copy(input[c], input[c] + frames, buffer);
        else
            std::fill(buffer, buffer + frames, 0.0f);
    }
    if (m_sideChain)
    {
        // Index m_hostInputs is the buffer after the main inputs, as announced in Prepare. A
        // missing signal is replaced by silence instead of leaving the previous block there.
        float* buffer = m_inputPointers[static_cast<std::size_t>(m_hostInputs)];
        if (sideChain != nullptr && sideChain[0] != nullptr)
            std::copy(sideChain[0], sideChain[0] + frames, buffer);
        else
            std::fill(buffer, buffer + frames, 0.0f);
    }
    SendTransport();
    // This method cannot report a failure, so the result is kept for AfterBlock to turn into an
    // error.
    m_lastRender = table.Render(m_instance, m_inputPointers.data(), m_outputPointers.data(), frames);
    // Taken before the count moves on: with blocks of 512 frames the second starts at 512 while
    // the count goes to 1024.
    m_blockStart = m_framesRendered;
    m_framesRendered += frames;
    for (int c = 0; c < channels; ++c)
    {
        // Channels the instance has no output for are silenced, and outputs beyond the render's
        // channels are dropped.
        if (c < m_hostOutputs)
            std::copy(m_outputPointers[static_cast<std::size_t>(c)], m_outputPointers[static_cast<std::size_t>(c)] + frames,
                      output[c]);
        else
            std::fill(output[c], output[c] + frames, 0.0f);
    }
}

void CRTASPluginDriver::CollectAutomation()
{
    const TavrelRTASEntryTable& table = m_plugin.GetTable();
    // Reads on until the plug-in has nothing more to give. With room for 256 entries a backlog of
    // 600 could come as 256, 256 and 88, followed by an empty read that ends the loop.
    for (;;)
    {
        const std::int32_t count =
            table.ReadAutomation(m_instance, m_readBuffer.data(), static_cast<std::int32_t>(m_readBuffer.size()));
        if (count <= 0)
            break;
        for (std::int32_t i = 0; i < count; ++i)
        {
            const TavrelRTASAutomationEntry& entry = m_readBuffer[static_cast<std::size_t>(i)];
            const int index = entry.control - 1;
            // Only value entries of input parameters change m_values. Touches, releases and the
            // outputs' controls, which lie beyond its end, reach the log alone.
            if (entry.kind == kTavrelRTASAutomationValue && index >= 0 && index < static_cast<int>(m_values.size()))
                m_values[static_cast<std::size_t>(index)] = FromControlValue(index, entry.value);
            // Entries are kept only when a log was asked for, so that a long render does not pile
            // them up for nothing.
            if (!m_logPath.empty())
                m_log.push_back(entry);
        }
    }
}

bool CRTASPluginDriver::AfterBlock(std::int64_t, int, std::string& error)
{
    // After a refused block nothing is collected; the render ends with the plug-in's own error
    // number in the message.
    if (m_lastRender != kTavrelRTASNoError)
    {
        error = "the plug-in refused a block (" + std::to_string(m_lastRender) + ")";
        return false;
    }
    CollectAutomation();
    CollectMIDIOut();
    return true;
}

bool CRTASPluginDriver::FinishRender(CRenderResult&, std::string& error)
{
    // A last look for automation and MIDI that the plug-in recorded since the final block.
    CollectAutomation();
    CollectMIDIOut();
    // The log comes last, so trouble with the MIDI file or the preset ends the render before a log
    // is written.
    if (!WriteMIDIOut(error) || !SavePreset(error))
        return false;
    if (m_logPath.empty())
        return true;
    std::string text;
    const IConstParamInfos& infos = GetParamInfos();
    const int outputs = m_local.GetCore().GetOutputParamInfos().GetCount();
    for (const TavrelRTASAutomationEntry& entry : m_log)
    {
        const int index = entry.control - 1;
        std::string name;
        // Control numbers are laid out as inputs and then outputs: with 10 inputs control 11 has
        // index 10 and is output 0. A number beyond both leaves the name empty but keeps its
        // column.
        if (index >= 0 && index < infos.GetCount())
            name = infos.GetItem(index).GetName();
        else if (index >= infos.GetCount() && index < infos.GetCount() + outputs)
            name = m_local.GetCore().GetOutputParamInfos().GetItem(index - infos.GetCount()).GetName();
        text += std::to_string(entry.frame) + "\t" + AutomationKindName(entry.kind) + "\t" +
                std::to_string(entry.control) + "\t" + name;
        // Touches and releases end after the name. A value adds the raw control value and, for an
        // input parameter, the same value in the parameter's own scale; an output has the raw one
        // only.
        if (entry.kind == kTavrelRTASAutomationValue)
        {
            text += "\t" + std::to_string(entry.value);
            if (index >= 0 && index < infos.GetCount())
                text += "\t" + FormatNumber(FromControlValue(index, entry.value));
        }
        text += "\n";
    }
    // The text is complete before the file is opened, and the file counts as written only once
    // Commit succeeded.
    System::CReplacingFile file;
    if (!OpenOutputFile(file, m_logPath, false, error))
        return false;
    if (!file.Write(text.data(), text.size()))
    {
        error = "the automation log " + Quoted(m_logPath) + " could not be written";
        return false;
    }
    return file.Commit(error);
}

// ---------------------------------------------------------------------------
// The command

bool IsRTASPluginCommand(const std::vector<std::string>& arguments)
{
    return !arguments.empty() && arguments[0] == "plugin";
}

std::string GetRTASPluginCommandUsage()
{
    // The usage lines of the chunk, editor and export commands are inserted between this command's
    // own lines and the descriptions, so that the whole syntax stands together at the top.
    return "  tavrel-host plugin list SO\n"
           "  tavrel-host plugin controls SO [--type ID]\n"
           "  tavrel-host plugin render SO IN OUT [--type ID] [--automation-log FILE]\n"
           "              [--sidechain FILE] [--set \"NAME=VALUE\" ...] [--block N] [--tail]\n"
           "              [--automate FRAME:NAME=VALUE ...] [--midi FILE] [--bypass-from FRAME] [--threads]\n"
           "              [--preset FILE | --chunk FILE] [--save-preset FILE] [--quiet]\n"
           "              [--transport \"tempo=120,meter=4/4,playing=1,pos=0[,loop=4:12]\"] [--midi-out FILE]\n" +
           GetRTASChunkCommandUsage() + GetRTASEditorCommandUsage() + GetRTASExportCommandUsage() +
           "list      the process group and its effect types: ids, stems, options\n"
           "controls  one line per host control: its number (from 1, as the host counts), the parameter's\n"
           "          index as params and --set count it (from 0; \"output\" for a meter), id, names, steps\n"
           "render    renders through the loaded plug-in as a host does, with the render options of the\n"
           "          plug-in engine (not --learn, --report-outputs, --print-params); --set applies over\n"
           "          --chunk or --preset for the whole render; --automation-log writes what the plug-in\n"
           "          recorded, --midi-out the MIDI it sent\n"
           "chunk     save: the chunk an instance saves (\"-\": the standard output); compare: restores A,\n"
           "          prints \"equal\" or \"different\" for B and exits 0, 1 (or 2 on trouble) as cmp does\n"
           "editor    the plug-in's editor as a picture (--snapshot) or on the display\n"
           "export-factory  saves every factory program as a preset of the user's\n";
}

namespace {

int UsageError(std::FILE* err, const std::string& error) { return ReportUsageError(err, error, "plugin"); }

// Takes "--NAME VALUE" (once) out of the arguments.
bool TakeOption(std::vector<std::string>& arguments, const std::string& name, std::string& value, std::string& error)
{
    // Works on the argument list itself: from "a", "--type", "X", "b" it takes X as the value and
    // leaves "a", "b". The argument after the name is taken as its value whatever it looks like.
    bool found = false;
    for (std::size_t i = 0; i < arguments.size();)
    {
        if (arguments[i] != name)
        {
            ++i;
            continue;
        }
        if (found)
        {
            error = name + " is given twice";
            return false;
        }
        // An empty value is refused too, so for the caller an empty string means that the option
        // was not given.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
        {
            error = name + " needs a value";
            return false;
        }
        value = arguments[i + 1];
        // The index stays where it is, because the argument after the removed pair has moved into
        // its place. Going on after the first find is what discovers an option given twice.
        arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                        arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        found = true;
    }
    return true;
}

} // namespace

int RunRTASPluginCommand(const std::vector<std::string>& allArguments,
                         const std::function<Audio::DSP::IFilter*()>& factory,
                         const Audio::Plugin::IPackageInfo* package, std::FILE* out, std::FILE* err)
{
    // The first argument is the word "plugin", which IsRTASPluginCommand has to have confirmed:
    // with an empty list this range would be invalid.
    std::vector<std::string> arguments(allArguments.begin() + 1, allArguments.end());
    // These three commands read their own arguments, so they branch off before options are taken
    // out of the list below.
    if (IsRTASChunkCommand(arguments))
        return RunRTASChunkCommand(arguments, factory, package, out, err);
    if (IsRTASEditorCommand(arguments))
        return RunRTASEditorCommand(arguments, factory, package, out, err);
    if (IsRTASExportCommand(arguments))
        return RunRTASExportCommand(arguments, factory, package, out, err);
    std::string error;
    if (arguments.size() < 2)
        return UsageError(err, "plugin takes a command (list, controls, render, chunk, editor or export-factory) and a plug-in file");
    const std::string command = arguments[0];
    const std::string path = arguments[1];
    arguments.erase(arguments.begin(), arguments.begin() + 2);

    std::string typeId;
    std::string logPath;
    std::string chunkPath;
    std::string transportText;
    std::string midiOutPath;
    // Taken out for whichever command follows, then refused below where they do not belong. That
    // way the message names the option instead of calling it an unexpected argument.
    if (!TakeOption(arguments, "--type", typeId, error) || !TakeOption(arguments, "--automation-log", logPath, error) ||
        !TakeOption(arguments, "--chunk", chunkPath, error) || !TakeOption(arguments, "--transport", transportText, error) ||
        !TakeOption(arguments, "--midi-out", midiOutPath, error))
        return UsageError(err, error);
    if (command != "render" && (!chunkPath.empty() || !transportText.empty() || !midiOutPath.empty()))
        return UsageError(err, "--chunk, --transport and --midi-out are options of plugin render");
    CHostTransport transport;
    // Parsed before the plug-in is loaded, so that a mistake in the text is a usage error straight
    // away.
    if (!transportText.empty() && !ParseHostTransport(transportText, transport, error))
        return UsageError(err, error);

    if (command == "list" || command == "controls")
    {
        if (!arguments.empty())
            return UsageError(err, "unexpected argument " + Quoted(arguments[0]));
        if (command == "list" && (!typeId.empty() || !logPath.empty()))
            return UsageError(err, "plugin list takes no options");
        if (command == "controls" && !logPath.empty())
            return UsageError(err, "plugin controls takes no --automation-log");
        CLoadedRTASPlugin plugin;
        if (!plugin.Open(path, error))
        {
            std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
            return kExitFailure;
        }
        std::string listing;
        if (command == "list")
        {
            listing = FormatEffectTypes(plugin);
        }
        else
        {
            // Without --type the controls of the first effect type are listed.
            const int typeIndex = typeId.empty() ? 0 : plugin.FindEffectType(typeId);
            if (typeIndex < 0)
            {
                std::fprintf(err, "%s: the plug-in has no effect type %s\n", kProgram, Quoted(typeId).c_str());
                return kExitFailure;
            }
            // The parameters' count is the product's, as for its names.
            CPluginInstance product;
            // The order matters: FormatControls is given the count from the product's core, which
            // exists only after Open succeeded.
            if (!product.Open(factory, package, error) ||
                !FormatControls(plugin, typeIndex, product.GetCore().GetInputParamInfos().GetCount(), listing, error))
            {
                std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
                return kExitFailure;
            }
        }
        std::fputs(listing.c_str(), out);
        return kExitSuccess;
    }
    if (command != "render")
        return UsageError(err, "unknown plugin command " + Quoted(command));

    // What is left is put together again as an ordinary render command, so that the shared parser
    // handles the options both kinds of render have in common.
    std::vector<std::string> renderArguments;
    renderArguments.push_back("render");
    renderArguments.insert(renderArguments.end(), arguments.begin(), arguments.end());
    CCommandLine commandLine;
    if (!ParseCommandLine(renderArguments, commandLine, error))
        return UsageError(err, error);
    const CRenderOptions& options = commandLine.render;
    if (options.engine != kEnginePlugin)
        return UsageError(err, "plugin render always renders through the plug-in");
    if (!options.learnName.empty() || !options.reportPath.empty() || commandLine.printParams)
        return UsageError(err, "plugin render takes no --learn, --report-outputs or --print-params");
    if (!options.presetPath.empty() && !chunkPath.empty())
        return UsageError(err, "--preset and --chunk both give the state to start on: one of them");
    // Pointers to the four output paths, used twice: here to refuse two outputs that would mix on
    // the standard output, and after the render to decide where the closing line goes.
    const std::string* outputs[] = {&options.outputPath, &options.savePresetPath, &logPath, &midiOutPath};
    if (std::count_if(std::begin(outputs), std::end(outputs), [](const std::string* p) { return *p == "-"; }) > 1)
        return UsageError(err, "only one output can be the standard output (\"-\")");

    // The presets are read and written by this build's core as render does,
    // with the model their state carries.
    const bool presets = !options.presetPath.empty() || !options.savePresetPath.empty();
    if (presets && !UsePluginModel(error))
        return ReportCommandError(err, error, kExitFailure);
    CRenderResult result;
    bool presetRefused = false;
    bool ok = false;
    {
        // The block ends the progress line's life before an error or a note is written to the same
        // stream.
        CProgressLine progress(err, ShowsProgress(isatty(fileno(err)) == 1, commandLine.quiet));
        ok = RenderThroughDriver(
            [&](std::string& why) -> CRenderDriver* {
                // Held by a unique_ptr so that the early returns free it; release then hands the
                // finished driver to RenderThroughDriver.
                std::unique_ptr<CRTASPluginDriver> driver(new CRTASPluginDriver());
                if (!driver->Open(path, typeId, factory, package, why))
                    return nullptr;
                driver->SetAutomationLogPath(logPath);
                driver->SetChunkPath(chunkPath);
                if (!transportText.empty())
                    driver->SetTransport(transport);
                driver->SetMIDIOutPath(midiOutPath);
                if (!options.presetPath.empty() && !driver->LoadPreset(options.presetPath, why))
                {
                    // A null driver alone does not tell why it failed. The flag lets a refused
                    // preset have an exit code of its own.
                    presetRefused = true;
                    return nullptr;
                }
                // The file is started after the preset was accepted, so a refused preset never
                // gets as far as opening an output.
                if (!options.savePresetPath.empty() && !driver->OpenSavePreset(options.savePresetPath, why))
                    return nullptr;
                return driver.release();
            },
            CReplacedSamplesCounter(), options, result, error,
            [&progress](std::int64_t done, std::int64_t total) { progress.Update(done, total); });
    }
    if (!ok)
        return ReportCommandError(err, error, presetRefused ? kExitPresetRefused : kExitFailure);
    for (const std::string& note : result.notes)
        std::fprintf(err, "%s: note: %s\n", kProgram, note.c_str());
    // When rendered data goes to the standard output, the closing line moves to the error stream
    // so that it does not end up inside that data.
    const bool toStandardOutput = std::any_of(std::begin(outputs), std::end(outputs),
                                              [](const std::string* p) { return IsStandardOutput(*p); });
    std::FILE* report = toStandardOutput ? err : out;
    std::fprintf(report, "Rendered %lld frames through the plug-in to %s\n",
                 static_cast<long long>(result.framesWritten),
                 options.outputPath == kStandardStream ? "the standard output" : options.outputPath.c_str());
    // Output may still sit in the buffer, and a full disk or a closed pipe can show only when it
    // is flushed, so the exit code depends on that.
    return std::fflush(report) == 0 ? kExitSuccess : kExitFailure;
}

} // namespace Tools
} // namespace Tavrel

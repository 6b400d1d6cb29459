/*
 * Describes the plug-in to the library: its names, its effect types for each channel layout, and
 * the callback that creates instances. CreateProcessGroup first builds one effect, once per
 * process, to learn its I/O layouts, then makes a group that refers to them. DeclareEffectTypes
 * turns each supported layout into up to two types, one per stem kind, each with its own code. The
 * effect used for learning is kept under a mutex until TakeModuleFilter hands it out; later calls
 * build new ones.
 */
#include "formats/rtas/RTASProcessGroup.h"

#include "audio/plugin/ChannelCounts.h"
#include "audio/plugin/ProductHooks.h"
#include "formats/rtas/RTASEffectProcess.h"
#include "foundation/utilities/FourCharCode.h"
#include "foundation/utilities/TextShortening.h"
#include "platform/rtas/PluginHooks.h"

#include <memory>
#include <mutex>

namespace TavrelExt {
namespace RTASPlugin {

using Tavrel::Audio::DSP::IIOConfiguration;
using Tavrel::Core::CCharString;

namespace {

// Must stay apart from -1, which is a regular answer of GetStemFormat, for example for zero
// channels.
const int32_t kUnsupportedStem = -100;

void ReplaceAll(CCharString& text, const char* const (*pairs)[2], int count)
{
    for (int i = 0; i < count; ++i)
        text.Replace(pairs[i][0], pairs[i][1]);
}

CCharString Shortened(const CCharString& text, int length)
{
    return Tavrel::CoreUtilities::ShortenText(text, length, true);
}

// The configuration `index` of a process info: the alternative when there
// is one, else the main configuration.
const IIOConfiguration& ConfigurationAt(const Tavrel::Audio::DSP::IProcessInfo& info, int index)
{
    const Tavrel::Containers::IVector<IIOConfiguration>& list = info.GetIOConfigurations();
    if (index >= 0 && index < list.GetCount())
        return list.GetItem(index);
    return info;
}

// With buses, every bus must fit the kind, not just the first one that sets the stem formats.
// Without buses the plain channel counts decide, after defaults have been resolved.
bool KindSupported(const IIOConfiguration& configuration, int kind)
{
    const int inputBuses = configuration.GetInputBusses().GetCount();
    const int outputBuses = configuration.GetOutputBusses().GetCount();
    if (inputBuses > 0 || outputBuses > 0)
    {
        for (int i = 0; i < inputBuses; ++i)
            if (GetStemFormat(configuration.GetInputBusses().GetItem(i).GetChannelsCount(), kind) == kUnsupportedStem)
                return false;
        for (int i = 0; i < outputBuses; ++i)
        {
            const int channels = configuration.GetOutputBusses().GetItem(i).GetChannelsCount();
            // Accepts the same counts as GetStemFormat: up to 8 channels for kind 0, and 4, 6 or 7
            // for kind 1.
            if (kind == 0 ? channels >= 9 : (channels != 4 && channels != 6 && channels != 7))
                return false;
        }
        return true;
    }
    int inputs = configuration.GetInputs().GetCount();
    int outputs = configuration.GetOutputs().GetCount();
    Tavrel::Audio::Plugin::ResolveDefaultChannelCounts(inputs, outputs);
    return GetStemFormat(inputs, kind) != kUnsupportedStem && GetStemFormat(outputs, kind) != kUnsupportedStem;
}

// Process-wide: the product effect's I/O layouts, learnt once per module.
std::once_flag g_processInfoOnce;
std::unique_ptr<Tavrel::Audio::DSP::CProcessInfo> g_processInfo;
// Null until BuildModuleProcessInfo has run. It points into g_processInfo, which is not replaced
// after that.
const Tavrel::Audio::DSP::IProcessInfo* g_processInfoFace = nullptr;

// The effect the layouts were learnt from, untouched, until the first
// instance takes it: the module builds one effect per instance.
std::mutex g_moduleFilterMutex;
std::unique_ptr<Tavrel::Audio::DSP::IFilter> g_moduleFilter;

Tavrel::Audio::DSP::IFilter* BuildPluginFilter()
{
    Tavrel::Audio::DSP::IFilter* filter = CreatePluginFilter();
    // Only effects that were really built are noted; a null result goes to the caller unchanged.
    if (filter != nullptr)
        NoteEffectBuilt();
    return filter;
}

void BuildModuleProcessInfo()
{
    std::unique_ptr<Tavrel::Audio::DSP::IFilter> filter(BuildPluginFilter());
    if (filter)
        g_processInfo.reset(new Tavrel::Audio::DSP::CProcessInfo(filter->GetProcessInfo()));
    else
        g_processInfo.reset(new Tavrel::Audio::DSP::CProcessInfo());
    g_processInfoFace = g_processInfo.get();
    NoteProcessInfoBuilt();
    std::lock_guard<std::mutex> lock(g_moduleFilterMutex);
    g_moduleFilter = std::move(filter);
}

} // namespace

// Maps a channel count to the library's stem format within a kind. The same count can differ
// between kinds: 6 channels give 6 for kind 0 and 7 for kind 1, while 2 channels give 1 for kind 0
// and are unsupported for kind 1.
int32_t GetStemFormat(int channels, int kind)
{
    static const int32_t kOrdinary[] = {-1, 0, 1, 2, 3, 5, 6, 8, 10};
    switch (kind)
    {
    case 0:
        return channels >= 0 && channels <= 8 ? kOrdinary[channels] : kUnsupportedStem;
    case 1:
        switch (channels)
        {
        case 4:
            return 4;
        case 6:
            return 7;
        case 7:
            return 9;
        default:
            return kUnsupportedStem;
        }
    case 2:
        return kUnsupportedStem;
    default:
        return -1;
    }
}

int32_t GetHostCategory(int category)
{
    static const int32_t kCategories[] = {0, 2, 8192, 1, 8192, 64, 16, 8, 32, 0, 2048, 2048, 0, 0, 0};
    // The upper bound matches the table's 15 entries and must change with it. Category 5 gives 64;
    // anything outside 0 to 14 gives 0.
    return category >= 0 && category <= 14 ? kCategories[category] : 0;
}

CCharString BuildPluginNames(const Tavrel::Audio::DSP::IConstFilterProductInfo& productInfo)
{
    // The forms with a leading space come first, so that the space goes with the tag: "Echo
    // (Mono)" becomes "Echo M". If "(Mono)" were replaced first, two spaces would remain.
    static const char* const kLongTags[][2] = {{" (Stereo)", ""}, {" (Mono)", " M"}, {" (Dual)", " Dual"},
                                               {"(Stereo)", ""},  {"(Mono)", " M"},  {"(Dual)", " Dual"}};
    static const char* const kShortTags[][2] = {{" (Stereo)", ""}, {" (Mono)", ""}, {" (Dual)", " Dual"},
                                                {"(Stereo)", ""},  {"(Mono)", ""},  {"(Dual)", " Dual"}};
    CCharString name(productInfo.GetName());
    ReplaceAll(name, kLongTags, 6);
    CCharString shortName(productInfo.GetShortName());
    ReplaceAll(shortName, kShortTags, 6);

    // The result is one string of five names split by line breaks: the long name cut to 31
    // characters, then the short name cut to 16, 12, 8 and 4.
    CCharString names = Shortened(name, 31);
    for (int length : {16, 12, 8, 4})
    {
        names.Append("\n");
        names.Append(Shortened(shortName, length));
    }
    return names;
}

// ---------------------------------------------------------------------------
// CRTASProcessGroup

CRTASProcessGroup::CRTASProcessGroup(uint32_t productCode, TEffectProcessCreator creationCallback,
                                     const Tavrel::Audio::DSP::IConstFilterProductInfo& productInfo,
                                     const Tavrel::Audio::DSP::IProcessInfo& processInfo, int32_t version)
    : m_creationCallback(creationCallback),
      m_productCode(productCode),
      m_productInfo(productInfo),
      m_processInfo(processInfo),
      m_extraMonoType(false),
      m_plainNumberTypeIds(false)
{
    SetManufacturer(GetPluginProductInfo().GetVendor(), GetManufacturerCode());
    SetPluginNamesAndVersion(BuildPluginNames(m_productInfo).GetString(), version);
}

CRTASProcessGroup::~CRTASProcessGroup() = default;

uint32_t CRTASProcessGroup::MakeTypeId(int code) const
{
    return m_plainNumberTypeIds ? static_cast<uint32_t>(code) : Tavrel::CoreUtilities::IntToFourCharCode(code);
}

void CRTASProcessGroup::ConfigureEffectType(CEffectType& type) const
{
    type.SetTypeNames(BuildPluginNames(m_productInfo).GetString());
    type.SetQueryAnswer(32, 6);
    for (int32_t option : {8, 48, 55, 60})
        type.AddOptionCode(option);
    type.SetProcessCreator(m_creationCallback);
}

void CRTASProcessGroup::DeclareEffectTypes()
{
    const Tavrel::Core::Array<int> list = Tavrel::Audio::Plugin::GetSupportedChannelConfigurations(m_processInfo);
    // At least 1 even without alternatives: with 0, both kinds of configuration 0 would get the
    // plain code 0.
    const int count = m_processInfo.GetIOConfigurations().GetCount() > 0
                          ? m_processInfo.GetIOConfigurations().GetCount()
                          : 1;
    if (list.GetSize() == 0)
        return;
    const int32_t category = GetHostCategory(m_productInfo.GetCategory());
    int lastCode = -1;
    for (int entry = 0; entry < list.GetSize(); ++entry)
    {
        const int c = list[entry];
        const IIOConfiguration& configuration = ConfigurationAt(m_processInfo, c);
        int inputs = configuration.GetInputs().GetCount();
        int outputs = configuration.GetOutputs().GetCount();
        // The first bus overrides the plain counts and sets the stem format; a second bus only
        // adds an option code below.
        if (configuration.GetOutputBusses().GetCount() > 0)
            outputs = configuration.GetOutputBusses().GetItem(0).GetChannelsCount();
        if (configuration.GetInputBusses().GetCount() > 0)
            inputs = configuration.GetInputBusses().GetItem(0).GetChannelsCount();
        Tavrel::Audio::Plugin::ResolveDefaultChannelCounts(inputs, outputs);
        for (int kind = 0; kind <= 1; ++kind)
        {
            if (!KindSupported(configuration, kind))
                continue;
            // Gives each pair of configuration and kind its own code, provided c stays below
            // count. With count 3, c 2 and kind 1, the plain form gives 5 and the other form 21.
            const int code = m_plainNumberTypeIds ? kind * count + c : c * 10 + kind;
            std::unique_ptr<CEffectTypeRTAS> type(new CEffectTypeRTAS(MakeTypeId(code), m_productCode, category));
            ConfigureEffectType(*type);
            type->SetStemFormats(GetStemFormat(inputs, kind), GetStemFormat(outputs, kind), 0);
            if (configuration.GetInputBusses().GetCount() >= 2)
                type->AddOptionCode(5);
            if (configuration.GetOutputBusses().GetCount() >= 2)
                type->AddOptionCode(41);
            // The pointer is released only here, so a failure while the type is being set up still
            // frees it.
            AddEffectType(type.release());
            lastCode = code;
        }
    }
    // Adds a mono type beside a single layout that is not already one in, one out. Its code
    // follows the last one used: after codes 0 and 1 it gets 2, and 0 if neither kind was
    // supported. Stem format 0 is what one channel of kind 0 maps to.
    if (list.GetSize() == 1 && m_extraMonoType)
    {
        int inputs = 0;
        int outputs = 0;
        Tavrel::Audio::Plugin::GetConfigurationChannelCounts(m_processInfo, inputs, outputs);
        if (inputs != 1 || outputs != 1)
        {
            const int code = lastCode + 1;
            std::unique_ptr<CEffectTypeRTAS> type(new CEffectTypeRTAS(MakeTypeId(code), m_productCode, category));
            ConfigureEffectType(*type);
            type->SetStemFormats(0, 0, 0);
            AddEffectType(type.release());
        }
    }
}

// ---------------------------------------------------------------------------
// Creation

const Tavrel::Audio::DSP::IProcessInfo* GetModuleProcessInfo() { return g_processInfoFace; }

Tavrel::Audio::DSP::IFilter* TakeModuleFilter()
{
    {
        // The inner block ends the lock before a new effect is built, so other callers do not wait
        // for that. The first caller gets the kept effect and owns it; release leaves the holder
        // empty, so later callers fall through.
        std::lock_guard<std::mutex> lock(g_moduleFilterMutex);
        if (g_moduleFilter)
            return g_moduleFilter.release();
    }
    return BuildPluginFilter();
}

CProcessGroup* CreateProcessGroup()
{
    // Must come before g_processInfoFace is dereferenced below. Later calls skip the build and
    // share the same layouts; if the build throws, the next call tries again.
    std::call_once(g_processInfoOnce, BuildModuleProcessInfo);
    CRTASProcessGroup* group = new CRTASProcessGroup(GetProductCode(), CreateEffectProcess, GetPluginProductInfo(),
                                                     *g_processInfoFace, 1);
    // Both settings start as false and are read by DeclareEffectTypes, so they have to be in place
    // before the types are declared.
    group->SetExtraMonoType(HasMonoEffectType());
    group->SetPlainNumberTypeIds(GetPluginOptions().numericEffectTypeIds);
    return group;
}

CEffectProcess* CreateEffectProcess()
{
    // A constructor that fails frees what it built; the failure goes on.
    CRTASEffectProcess* process = new CRTASEffectProcess();
    return process;
}

} // namespace RTASPlugin
} // namespace TavrelExt

// The library's entry calls this hook and nothing else.
CProcessGroup* NewRTASProcessGroup() { return TavrelExt::RTASPlugin::CreateProcessGroup(); }

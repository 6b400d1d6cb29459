#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "audio/plugin/HostSideParams.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/PluginInternals.h"
#include "audio/plugin/PluginModule.h"
#include "bench/ScratchUserRoot.h"
#include "effect/ProductDefinition.h"
#include "serialization/XMLReadDataObject.h"

#include <sys/stat.h>

// What a user's own files cost the plug-in: scanning a presets folder of
// many presets (every instance does it when it is created), and reading a
// state whose one element carries a very large number of attributes, as a
// preset file and as the text of a host's state chunk.

namespace {

using Tavrel::Audio::Plugin::CAudioPluginDefinition;
using Tavrel::Audio::Plugin::CAudioPluginDllFilePaths;
using Tavrel::Audio::Plugin::CAudioPluginInternalsBase;
using Tavrel::Audio::Plugin::CHostSideParams;
using Tavrel::Audio::Plugin::CPresetFolder;
using Tavrel::Audio::Plugin::CXMLPresetFiles;
using Tavrel::Audio::Plugin::TAudioPluginConfig;

// A scratch folder of its own, removed afterwards.
struct CScratchFolder
{
    CScratchFolder()
    {
        char pattern[] = "/tmp/tavrel-bench-presets-XXXXXX";
        path = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~CScratchFolder()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
};

bool WriteText(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

void BM_ScanPresetsFolder(benchmark::State& state)
{
    CScratchFolder folder;
    const int count = static_cast<int>(state.range(0));
    const std::string preset = "<?xml version=\"1.0\"?>\n<Preset version=\"4\"/>\n";
    char name[64];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(name, sizeof name, "/Preset %05d.preset", i);
        if (!WriteText(folder.path + name, preset))
        {
            state.SkipWithError("cannot write the presets");
            return;
        }
    }
    for (auto _ : state)
    {
        CPresetFolder tree("User Presets");
        CXMLPresetFiles files;
        const int found =
            CAudioPluginInternalsBase::ScanPresetFolder(folder.path.c_str(), tree, files, nullptr, 0, nullptr);
        if (found != count)
            state.SkipWithError("the scan missed presets");
        benchmark::DoNotOptimize(files.GetCount());
    }
    state.SetLabel(std::to_string(count) + " presets in one folder");
}
BENCHMARK(BM_ScanPresetsFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

// The effect's core over the scratch user folders, connected to host-side
// parameters as a host connects it.
struct CCore
{
    CCore()
    {
        CAudioPluginDefinition definition;
        Tavrel::Audio::Plugin::FillDefinitionFromProduct(definition);
        definition.filter = CreatePluginFilter();
        config.reset(new TAudioPluginConfig<CAudioPluginDllFilePaths>(definition.packageInfo));
        core.reset(new CAudioPluginInternalsBase(definition, *config));
        host.reset(new CHostSideParams(core->GetInputParamInfos(), core->GetOutputParamInfos()));
        core->ConnectHost(&host->GetInputs(), &host->GetOutputs(), nullptr, nullptr);
    }
    ~CCore()
    {
        core.reset();
        host.reset();
        config.reset();
    }

    Tavrel::Bench::CScratchUserRoot root;
    std::unique_ptr<TAudioPluginConfig<CAudioPluginDllFilePaths>> config;
    std::unique_ptr<CHostSideParams> host;
    std::unique_ptr<CAudioPluginInternalsBase> core;
};

// A state whose "inputParams" element holds `attributes` attributes: the
// count and p0, p1, ... (about 13 bytes each).
std::string WideState(int attributes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<Preset version=\"4\" progName=\"Wide\" MIDIInputDefault=\"1\" MIDIOutputDefault=\"1\">\n"
                       "    <inputParams count=\"" +
                       std::to_string(attributes - 1) + "\"";
    for (int i = 0; i < attributes - 1; ++i)
        text += " p" + std::to_string(i) + "=\"0.25\"";
    text += "/>\n    <inputStrings/>\n    <inputCurves/>\n    <inputSurfaces/>\n    <inputCustomProperties/>\n"
            "    <model/>\n</Preset>\n";
    return text;
}

void BM_LoadWidePreset(benchmark::State& state)
{
    CCore core;
    CScratchFolder folder;
    const std::string text = WideState(static_cast<int>(state.range(0)));
    const std::string path = folder.path + "/Wide.preset";
    if (!WriteText(path, text))
    {
        state.SkipWithError("cannot write the preset");
        return;
    }
    for (auto _ : state)
    {
        if (!core.core->LoadPreset(path.c_str()))
            state.SkipWithError("the preset was refused");
    }
    state.SetLabel(std::to_string(text.size() / 1024) + " KiB, " + std::to_string(state.range(0)) +
                   " attributes on one element");
}
BENCHMARK(BM_LoadWidePreset)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the bridge does with the text of a chunk the host sets.
bool ReadChunkText(CAudioPluginInternalsBase& core, const std::string& text)
{
    Tavrel::Serialization::CXmlReadDataObject xml;
    if (!xml.LoadFromString(text.c_str(), text.size()) || !Tavrel::Audio::Plugin::IsStateDocument(xml, nullptr))
        return false;
    return core.DeSerializeState(xml);
}

void BM_LoadWideChunkText(benchmark::State& state)
{
    CCore core;
    const std::string text = WideState(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        if (!ReadChunkText(*core.core, text))
            state.SkipWithError("the chunk was refused");
    }
    state.SetLabel(std::to_string(text.size() / 1024) + " KiB, " + std::to_string(state.range(0)) +
                   " attributes on one element");
}
BENCHMARK(BM_LoadWideChunkText)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/ScratchCore.h"
#include "serialization/XMLReadDataObject.h"

// What a user's own files cost the plug-in: scanning a presets folder of
// many presets (every instance does it when it is created), and reading a
// state whose one element carries a very large number of attributes, as a
// preset file and as the text of a host's state chunk.

namespace {

using Tavrel::Audio::Plugin::CAudioPluginInternalsBase;
using Tavrel::Audio::Plugin::CPresetFolder;
using Tavrel::Audio::Plugin::CXMLPresetFiles;
using Tavrel::Bench::CScratchCore;
using Tavrel::Bench::CScratchUserRoot;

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
    CScratchUserRoot folder;
    const int count = static_cast<int>(state.range(0));
    const std::string preset = "<?xml version=\"1.0\"?>\n<Preset version=\"4\"/>\n";
    char name[64];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(name, sizeof name, "/Preset %05d.preset", i);
        if (!WriteText(folder.GetPath() + name, preset))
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
            CAudioPluginInternalsBase::ScanPresetFolder(folder.GetPath().c_str(), tree, files, nullptr, 0, nullptr);
        if (found != count)
            state.SkipWithError("the scan missed presets");
        benchmark::DoNotOptimize(files.GetCount());
    }
    state.SetLabel(std::to_string(count) + " presets in one folder");
}
BENCHMARK(BM_ScanPresetsFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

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
    CScratchCore core;
    const std::string text = WideState(static_cast<int>(state.range(0)));
    const std::string path = core.root.GetPath() + "/Wide.preset";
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
    CScratchCore core;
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

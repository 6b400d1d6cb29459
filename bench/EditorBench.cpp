#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/dsp/AudioStreams.h"
#include "audio/plugin/AudioPluginFromCore.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/PluginModule.h"
#include "bench/ScratchUserRoot.h"
#include "editor/AudioPluginSkinGUI.h"
#include "effect/ProductDefinition.h"
#include "platform/appkit/AppKit.h"
#include "platform/corefoundation/AutoreleasePool.h"
#include "platform/corefoundation/Clock.h"
#include "platform/testing/Driver.h"
#include "platform/testing/Events.h"

// The effect's editor with its factory skin, drawn into the offscreen
// backing image of a host window: the time from making the editor to its
// first complete picture (goal: under 300 ms), and one redraw while a loud
// sine plays and every meter, level text and spectrum moves (goal: under
// 5 ms): the refresh timers handing the new values to the widgets and the
// display pass that repaints what they invalidated.
//
// The editor is the one the product's editor hook returns. The hook itself
// is not linked into the benchmarks: its presence would give every core
// built from the product's definition here an editor of its own.

namespace {

using namespace Tavrel;
using Audio::Plugin::CAudioPluginDefinition;
using Audio::Plugin::CAudioPluginDllFilePaths;
using Audio::Plugin::CAudioPluginFromCore;
using Audio::Plugin::CAudioPluginInternalsBase;
using Audio::Plugin::TAudioPluginConfig;

const double kSampleRate = 44100.0;
const int kFrames = 512;
// What the host window gives the editor: the skin fits inside.
const int kWindowWidth = 1024;
const int kWindowHeight = 720;

// Runs what is queued on the main run loop.
void Drain()
{
    while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, true) == kCFRunLoopRunHandledSource)
    {
    }
}

// The product's plug-in over a scratch user root, with a shown host window
// for its editor, on virtual time so that the editor's refresh timers fire
// when the benchmark lets time pass.
struct CEditorScene
{
    CEditorScene()
    {
        Platform::SetVirtualClock(true, 0.0);
        pool = Platform::AutoreleasePoolPush();
        CAudioPluginDefinition definition;
        Audio::Plugin::FillDefinitionFromProduct(definition);
        definition.filter = CreatePluginFilter();
        config.reset(new TAudioPluginConfig<CAudioPluginDllFilePaths>(definition.packageInfo));
        plugin.reset(new CAudioPluginFromCore("", definition, new CAudioPluginInternalsBase(definition, *config)));
        Audio::DSP::CAudioInitSettings settings;
        settings.maxBlockSize = kFrames;
        plugin->GetProcessor().Init(kSampleRate, settings);
        window = Platform::Testing::MakeHostWindow(kWindowWidth, kWindowHeight);
    }
    ~CEditorScene()
    {
        CloseEditor();
        Platform::Send<void>(window, "close");
        window->Release();
        Drain();
        plugin.reset();
        config.reset();
        Platform::AutoreleasePoolPop(pool);
        Platform::SetVirtualClock(false);
    }
    CEditorScene(const CEditorScene&) = delete;
    CEditorScene& operator=(const CEditorScene&) = delete;

    // Makes the editor, opens it in the host window as a host does and lets
    // the window's display pass draw it whole.
    void OpenEditor()
    {
        editor.reset(Audio::Plugin::CreateAudioPluginSkinGUI());
        editor->SetConnections(&plugin->GetCore().GetConnections());
        editor->Open(window->GetContentView());
        editor->SetVisible(true);
        Drain();
        Platform::Send<void>(window, "displayIfNeeded");
    }
    void CloseEditor()
    {
        if (editor == nullptr)
            return;
        editor->Close();
        editor->SetConnections(nullptr);
        editor.reset();
        Drain();
    }

    Bench::CScratchUserRoot root;
    void* pool = nullptr;
    std::unique_ptr<TAudioPluginConfig<CAudioPluginDllFilePaths>> config;
    std::unique_ptr<CAudioPluginFromCore> plugin;
    NSWindow* window = nullptr;
    std::unique_ptr<Audio::Plugin::IPluginGUI> editor;
};

void BM_EditorFirstDraw(benchmark::State& state)
{
    CEditorScene scene;
    for (auto _ : state)
    {
        scene.OpenEditor();
        state.PauseTiming();
        if (scene.editor->GetSize().width <= 0)
            state.SkipWithError("the editor has no size: its skin did not load");
        scene.CloseEditor();
        state.ResumeTiming();
    }
    state.SetLabel("factory skin, made, loaded and drawn");
}
BENCHMARK(BM_EditorFirstDraw)->Unit(benchmark::kMillisecond);

// Stereo blocks of a sine, continuous from block to block, whose
// frequency and level the caller moves between redraws so that every meter
// and spectrum changes.
class CSineBlocks
{
public:
    CSineBlocks() : m_inputs(2), m_outputs(2)
    {
        for (int c = 0; c < 2; ++c)
        {
            m_in[c].resize(kFrames);
            m_out[c].resize(kFrames);
            m_inPointers[c] = m_in[c].data();
            m_outPointers[c] = m_out[c].data();
        }
        m_inputs.SetBuffers(m_inPointers, kFrames);
        m_outputs.SetBuffers(m_outPointers, kFrames);
        m_block.inputs = &m_inputs;
        m_block.outputs = &m_outputs;
        m_block.samplesCount = kFrames;
    }

    void Set(double frequency, double amplitude)
    {
        m_step = 2.0 * M_PI * frequency / kSampleRate;
        m_amplitude = amplitude;
    }

    // The next block, through the plug-in.
    void Process(CAudioPluginFromCore::CAudioProcessor& processor)
    {
        for (int i = 0; i < kFrames; ++i)
        {
            const float value = static_cast<float>(m_amplitude * std::sin(m_phase));
            m_in[0][i] = value;
            m_in[1][i] = value;
            m_phase = std::fmod(m_phase + m_step, 2.0 * M_PI);
        }
        processor.Process(m_block);
    }

private:
    double m_phase = 0.0;
    double m_step = 0.0;
    double m_amplitude = 1.0;
    std::vector<float> m_in[2];
    std::vector<float> m_out[2];
    float* m_inPointers[2];
    float* m_outPointers[2];
    Audio::DSP::CAudioStreams m_inputs;
    Audio::DSP::CAudioStreams m_outputs;
    Audio::DSP::CProcessingBlock m_block;
};

// The parameter of that name, set to `value` as a host sets it.
void SetParam(CAudioPluginFromCore& plugin, const char* name, double value)
{
    auto& params = plugin.GetProcessor().GetParams();
    for (int i = 0; i < params.GetCount(); ++i)
        if (std::string(params.GetItem(i).GetInfo().GetName()) == name)
            plugin.GetProcessor().SetParamValue(i, value);
}

void BM_EditorRedrawWhilePlaying(benchmark::State& state)
{
    CEditorScene scene;
    // Both spectra on, and some drive: every display has something to show.
    SetParam(*scene.plugin, "Pre Analysis", 1.0);
    SetParam(*scene.plugin, "Post Analysis", 1.0);
    SetParam(*scene.plugin, "Drive", 4.0);
    scene.OpenEditor();
    CSineBlocks sine;
    // A publication of the outputs per redraw: the blocks of one refresh
    // period of the product, and that much time for the editor's timers.
    const double period = 1.0 / GetDefaultOutputDataRefreshRate();
    const int blocks = static_cast<int>(std::ceil(period * kSampleRate / kFrames));
    const int milliseconds = static_cast<int>(std::ceil(1000.0 * blocks * kFrames / kSampleRate));
    // From redraw to redraw the sine steps through 16 frequencies from
    // 110 Hz to 7 kHz, at 0 dBFS and 12 dB below in turn.
    int redraw = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        sine.Set(110.0 * std::pow(2.0, (redraw % 16) * 6.0 / 15.0), redraw % 2 == 0 ? 1.0 : 0.25);
        ++redraw;
        for (int b = 0; b < blocks; ++b)
            sine.Process(scene.plugin->GetProcessor());
        state.ResumeTiming();
        // The timers hand the new levels and curves to the widgets, which ask
        // for their parts to be drawn again; then the display pass.
        Platform::Testing::Advance(milliseconds);
        Platform::Send<void>(scene.window, "displayIfNeeded");
    }
    state.SetLabel("a sine moving in level and frequency, both spectra on");
}
BENCHMARK(BM_EditorRedrawWhilePlaying)->Unit(benchmark::kMillisecond);

} // namespace

/*
 * Both benchmarks push the same CBlock, filled once with sine waves, through Process, so their
 * times can be compared. CPlugin assembles a whole plug-in over a scratch user root, while
 * BM_EffectBlock initialises a bare filter from the same factory. All building happens before the
 * timed loops, which hold only the Process call and, in the automated run, the feeding of one
 * parameter and one MIDI event.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/dsp/AudioStreams.h"
#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/plugin/AudioPluginFromCore.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/PluginModule.h"
#include "bench/ScratchUserRoot.h"
#include "effect/ProductDefinition.h"

// One 512-frame stereo block of the effect at 44.1 kHz, through the plug-in
// face (bypass manager, hand-over of the host's changes, MIDI control,
// output publication when due) and, for comparison, through the effect
// alone: the difference is what the plug-in costs a host per block.

namespace {

using Tavrel::Audio::Plugin::CAudioPluginDefinition;
using Tavrel::Audio::Plugin::CAudioPluginDllFilePaths;
using Tavrel::Audio::Plugin::CAudioPluginFromCore;
using Tavrel::Audio::Plugin::CAudioPluginInternalsBase;
using Tavrel::Audio::Plugin::TAudioPluginConfig;

const int kFrames = 512;

// The block points at this object's own streams, so a copied CBlock would still refer to the
// original's members. Keep it in place once built.
struct CBlock
{
    CBlock() : inputs(2), outputs(2)
    {
        for (int c = 0; c < 2; ++c)
        {
            in[c].resize(kFrames);
            out[c].resize(kFrames);
            // Peaks at 0.5. Channel 0 repeats about every 200 frames (2 pi / 0.0314), near 220 Hz
            // at 44.1 kHz, and channel 1 runs at twice that.
            for (int i = 0; i < kFrames; ++i)
                in[c][i] = static_cast<float>(0.5 * std::sin(0.0314 * i * (c + 1)));
            // Taken only after the resize, which may move the storage.
            inPointers[c] = in[c].data();
            outPointers[c] = out[c].data();
        }
        inputs.SetBuffers(inPointers, kFrames);
        outputs.SetBuffers(outPointers, kFrames);
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.samplesCount = kFrames;
    }

    std::vector<float> in[2];
    std::vector<float> out[2];
    float* inPointers[2];
    float* outPointers[2];
    Tavrel::Audio::DSP::CAudioStreams inputs;
    Tavrel::Audio::DSP::CAudioStreams outputs;
    Tavrel::Audio::DSP::CProcessingBlock block;
};

struct CPlugin
{
    CPlugin()
    {
        CAudioPluginDefinition definition;
        Tavrel::Audio::Plugin::FillDefinitionFromProduct(definition);
        definition.filter = CreatePluginFilter();
        config.reset(new TAudioPluginConfig<CAudioPluginDllFilePaths>(definition.packageInfo));
        plugin.reset(new CAudioPluginFromCore("", definition, new CAudioPluginInternalsBase(definition, *config)));
        Tavrel::Audio::DSP::CAudioInitSettings settings;
        settings.maxBlockSize = kFrames;
        plugin->GetProcessor().Init(44100.0, settings);
    }
    ~CPlugin()
    {
        // The internals were given *config, so the plug-in goes before it. The root, declared
        // first, is destroyed last and removes the folder once both are gone.
        plugin.reset();
        config.reset();
    }

    Tavrel::Bench::CScratchUserRoot root;
    std::unique_ptr<TAudioPluginConfig<CAudioPluginDllFilePaths>> config;
    std::unique_ptr<CAudioPluginFromCore> plugin;
};

void BM_PluginBlock(benchmark::State& state)
{
    CPlugin plugin;
    CBlock block;
    const bool automated = state.range(0) != 0;
    Tavrel::Audio::MIDI::CBufferMIDITarget events(2);
    Tavrel::Audio::MIDI::CMIDIEvent controlChange;
    // Status 0xB0 is a control change on the first MIDI channel, and controller 7 is channel
    // volume.
    controlChange.GetData()[0] = 0xB0;
    controlChange.GetData()[1] = 7;
    CAudioPluginFromCore::CAudioProcessor& processor = plugin.plugin->GetProcessor();
    int k = 0;
    for (auto _ : state)
    {
        if (automated)
        {
            // A host change and a control change every block.
            processor.SetParamValue(60, (k % 11) * 0.5);
            // The modulo keeps the data byte within MIDI's 0 to 127. At k = 130 the parameter gets
            // 9 * 0.5 = 4.5 and the controller 2; both differ from the previous block's values.
            controlChange.GetData()[2] = static_cast<uint8_t>(k % 128);
            // Without this the buffer would gather one more event per block.
            events.Clear();
            events.SendEvent(controlChange);
            block.block.midiInput = &events.GetEvents();
        }
        processor.Process(block.block);
        ++k;
    }
    // Items are frames, so the reported rate is frames per second.
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetLabel(automated ? "plug-in, automation and MIDI every block" : "plug-in, nothing changing");
}
BENCHMARK(BM_PluginBlock)->Arg(0)->Arg(1);

void BM_EffectBlock(benchmark::State& state)
{
    std::unique_ptr<Tavrel::Audio::DSP::IFilter> effect(CreatePluginFilter());
    Tavrel::Audio::DSP::CAudioInitSettings settings;
    settings.maxBlockSize = kFrames;
    settings.applyDefaults = true;
    effect->Init(44100.0, settings);
    CBlock block;
    for (auto _ : state)
        effect->Process(block.block);
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetLabel("the effect alone");
}
BENCHMARK(BM_EffectBlock);

} // namespace

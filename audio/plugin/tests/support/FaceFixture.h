#pragma once

// A plug-in face over a core around a test filter, with a configuration of
// the test's own under a fresh user root and data folder: the factory
// presets are the data folder's "Presets", the user presets the configured
// user presets folder.

#include "audio/dsp/MIDIEventBuffer.h"
#include "audio/plugin/AudioPluginFromCore.h"
#include "audio/plugin/PluginConfig.h"
#include "audio/plugin/tests/support/CoreTestSupport.h"
#include "audio/plugin/tests/support/PluginTestSupport.h"
#include "serialization/XMLDataObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Tavrel {
namespace Audio {
namespace Plugin {
namespace Testing {

class CFaceFixture : public UserRootTest
{
protected:
    typedef TAudioPluginConfig<CAudioPluginDllFilePaths> CConfig;

    void SetUp() override
    {
        UserRootTest::SetUp();
        config.reset(new CConfig(&package));
        std::filesystem::create_directories(FactoryFolder());
    }
    void TearDown() override
    {
        plugin.reset();
        config.reset();
        UserRootTest::TearDown();
    }

    // Builds (or builds again) the face; the factory presets are scanned now.
    CTestFilter* Build(const CTestFilterShape& shape = CTestFilterShape()) { return BuildWith(new CTestFilter(shape)); }
    // Over that filter, which the plug-in owns; `shape`, when given, changes
    // the definition before the core is made (an editor, options, another
    // package).
    CTestFilter* BuildWith(CTestFilter* filter,
                           const std::function<void(CAudioPluginDefinition&)>& shape = nullptr)
    {
        plugin.reset();
        CAudioPluginDefinition definition;
        definition.filter = filter;
        definition.packageInfo = &package;
        if (shape)
            shape(definition);
        plugin.reset(new CAudioPluginFromCore("test", definition, new CAudioPluginInternalsBase(definition, *config)));
        return filter;
    }

    CAudioPluginFromCore::CAudioProcessor& Processor() { return plugin->GetProcessor(); }
    CAudioPluginInternalsBase& Core() { return plugin->GetCore(); }
    double Param(int index) { return Processor().GetParams().GetItem(index).GetValue(); }
    void SetParam(int index, double value) { Processor().SetParamValue(index, value); }

    std::string FactoryFolder() const { return config->GetFilePaths().GetFactoryPresetsPath(); }
    std::string UserFolder() const { return config->GetFilePaths().GetUserPresetsPath(); }

    // The state written into a "Preset" document, as text.
    std::string StateText()
    {
        Serialization::CXmlDataObject xml("Preset", Serialization::kXmlModeAttributes);
        Core().Serialize(xml);
        char* text = nullptr;
        xml.PrintToString(text);
        return Take(text);
    }
    // Reads a state from text (a full stream).
    void ReadState(const std::string& text)
    {
        Serialization::CXmlDataObject xml("Preset", Serialization::kXmlModeAttributes);
        ASSERT_TRUE(xml.LoadFromString(text.c_str(), text.size()));
        EXPECT_TRUE(Core().DeSerialize(xml));
    }

    // One block of `frames` without audio, carrying the events.
    void RunMIDI(const MIDI::CBufferMIDITarget& events, int frames = 64)
    {
        DSP::CProcessingBlock block;
        block.samplesCount = frames;
        block.midiInput = &events.GetEvents();
        Processor().Process(block);
    }

    // Waits until the core applied a program change handed over by a block.
    bool WaitForProgramChange()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Core().IsProgramChangePending())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    CPackageInfo package{"Orvane Audio", "Test Product", ""};
    std::unique_ptr<CConfig> config;
    std::unique_ptr<CAudioPluginFromCore> plugin;
};

inline MIDI::CMIDIEvent MakeControlChange(int channel, int number, int value)
{
    MIDI::CMIDIEvent event;
    event.SetLength(3);
    event.GetData()[0] = static_cast<uint8_t>(0xB0 | (channel - 1));
    event.GetData()[1] = static_cast<uint8_t>(number);
    event.GetData()[2] = static_cast<uint8_t>(value);
    return event;
}

inline MIDI::CMIDIEvent MakeProgramChange(int channel, int program)
{
    MIDI::CMIDIEvent event;
    event.SetLength(2);
    event.GetData()[0] = static_cast<uint8_t>(0xC0 | (channel - 1));
    event.GetData()[1] = static_cast<uint8_t>(program);
    return event;
}

// A preset file holding only the value of host parameter 1 (the filter's
// first parameter); every other value goes to its default on loading.
inline std::string PresetWithFirstParam(double value)
{
    return "<?xml version=\"1.0\"?>\n<Preset version=\"4\"><inputParams count=\"3\" p1=\"" + std::to_string(value) +
           "\"/></Preset>\n";
}

} // namespace Testing
} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
